#ifndef VERDALO_STREAKEFFECTFRAME_H
#define VERDALO_STREAKEFFECTFRAME_H

#include "baseframe.h"

// Stand-in for the streak frame: plays its effect with the effect's
// default parameters and has none of the frame's controls yet.
class StreakEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    StreakEffectFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;
};

#endif
