#ifndef VERDALO_SERIALNUMBERFRAME_H
#define VERDALO_SERIALNUMBERFRAME_H

#include "baseframe.h"

#include <QString>

// Stand-in for the serial-number frame: it keeps no rows, so its list is
// always empty and nothing is imported or programmed.
class SerialNumberFrame : public BaseFrame
{
    Q_OBJECT

public:
    SerialNumberFrame(DeviceManager* deviceManager, QWidget* parent);

    QString startMessage() override;

    // Empty: there are no rows.
    QString toCsv();

public Q_SLOTS:
    void handleNewSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                      QString ipAddress);
    void handleNewControllerSelected(bool is_allSupplies) override;

Q_SIGNALS:
    void logMessage(QString msg);
    void useTimer(bool useIt);
};

#endif
