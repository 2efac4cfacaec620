#ifndef VERDALO_VMQCONFIGURATIONFRAME_H
#define VERDALO_VMQCONFIGURATIONFRAME_H

#include "baseframe.h"

// Stand-in for the supply and controller configuration frame: no effect,
// no node count table, none of the frame's controls yet.
class VMQConfigurationFrame : public BaseFrame
{
    Q_OBJECT

public:
    VMQConfigurationFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;

    // There is never a node count table to close.
    void closeNodeCountTable();

Q_SIGNALS:
    void logMessage(QString msg);
    void disableButtonsForLWg2(bool disable);
    void useTimer(bool useIt);
};

#endif
