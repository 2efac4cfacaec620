#ifndef VERDALO_FIXTURECONFIGURATIONFRAME_H
#define VERDALO_FIXTURECONFIGURATIONFRAME_H

#include "baseframe.h"

#include <QList>
#include <QString>
#include <QVariant>

// Stand-in for the fixture configuration frame: it keeps only whether it
// is active, never has a wait dialog or serial numbers, and lights nothing.
class FixtureConfigurationFrame : public BaseFrame
{
    Q_OBJECT

public:
    FixtureConfigurationFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;
    // Becoming current activates the frame, leaving it deactivates it.
    void prepareFrame(bool takeFocus, bool is_allSupplies) override;
    void leaveFrame() override;

    void clearSerialCombo();
    bool isWaitDialogShown() const;
    void closeWaitDialog();
    // The fixtures set to fixed LED mode in this run: none.
    QList<quint64> fixedModeSerials() const;

    // The frame reacts to the controller manager's fixture news only while
    // this is set; the main window clears it while the address map is open.
    bool frameActive;

public Q_SLOTS:
    void lightUpVMQPort(int uid, int mode, int port, bool allPorts);
    void lightUpVMQPort(int uid, int mode);

Q_SIGNALS:
    void logMessage(QString msg);
    void newSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                QString ipAddress);
    void clearMapperList(bool clear);
};

#endif
