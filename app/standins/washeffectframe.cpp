/*
 * Creates the wash effect that the frame's effect pointer holds, and shows a notice instead of
 * controls.
 */
#include "washeffectframe.h"

#include "washeffect.h"
#include "standinnotice.h"

WashEffectFrame::WashEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    effect = new WashEffect(this);
    showStandInNotice(this, tr("Color Wash"));
}

QString WashEffectFrame::startMessage()
{
    return tr("Running Color Wash Effect");
}
