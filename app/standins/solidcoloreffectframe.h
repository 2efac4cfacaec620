#ifndef VERDALO_SOLIDCOLOREFFECTFRAME_H
#define VERDALO_SOLIDCOLOREFFECTFRAME_H

#include "baseframe.h"

// Stand-in for the fixed colour frame: plays its effect with the effect's
// default parameters and has none of the frame's controls yet.
class SolidColorEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    SolidColorEffectFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;

Q_SIGNALS:
    void logMessage(QString msg);
};

#endif
