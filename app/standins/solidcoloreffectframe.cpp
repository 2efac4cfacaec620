/*
 * Creates the fixed colour effect in the member inherited from BaseFrame and shows the notice
 * where controls would be.
 */
#include "solidcoloreffectframe.h"

#include "solidcoloreffect.h"
#include "standinnotice.h"

SolidColorEffectFrame::SolidColorEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    effect = new SolidColorEffect(this);
    showStandInNotice(this, tr("Fixed Color"));
}

QString SolidColorEffectFrame::startMessage()
{
    return tr("Running Fixed Color Effect");
}
