#ifndef VERDALO_TESTDMXFRAME_H
#define VERDALO_TESTDMXFRAME_H

#include "baseframe.h"

// Stand-in for the channel test frame: plays its effect with the effect's
// default parameters and has none of the frame's controls yet.
class TestDmxFrame : public BaseFrame
{
    Q_OBJECT

public:
    TestDmxFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;
};

#endif
