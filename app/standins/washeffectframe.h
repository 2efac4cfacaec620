#ifndef VERDALO_WASHEFFECTFRAME_H
#define VERDALO_WASHEFFECTFRAME_H

#include "baseframe.h"

// Stand-in for the colour wash frame: plays its effect with the effect's
// default parameters and has none of the frame's controls yet.
class WashEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    WashEffectFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;
};

#endif
