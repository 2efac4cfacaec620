/*
 * Creates the streak effect in the member inherited from BaseFrame and shows the notice in place
 * of controls.
 */
#include "streakeffectframe.h"

#include "streakeffect.h"
#include "standinnotice.h"

StreakEffectFrame::StreakEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    effect = new StreakEffect(this);
    showStandInNotice(this, tr("Streak"));
}

QString StreakEffectFrame::startMessage()
{
    return tr("Running Streak Effect");
}
