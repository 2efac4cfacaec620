#ifndef VERDALO_DMXMAPCONTROLLER_H
#define VERDALO_DMXMAPCONTROLLER_H

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

#include <memory>

class DeviceManager;
class QWidget;

// Stand-in for the address map's controller. Its window holds no map and
// sends nothing; it only opens where the main window asks and reports its
// closing, so the output goes back to the main window as it will with the
// real map.
class DmxMapController : public QObject
{
    Q_OBJECT

public:
    DmxMapController(DeviceManager* deviceManager, QObject* parent);
    ~DmxMapController() override;

    void showMap(QRect geometry, QPoint position);
    // There are no fixtures to remove.
    void removeFixtures(QList<quint64> serials);

public Q_SLOTS:
    void handleDiscoveredFixture(quint64 inSerialNum);
    void handleUpdatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName,
                              QVariant propertyValue);
    void handleProgressHasBeenMade();
    void handleNewControllerSelected(bool inIsAllSupplies);

Q_SIGNALS:
    void logMessage(QString msg);
    void dmxMapFinished();
    void newSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                QString ipAddress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DeviceManager* deviceManager;
    // A top-level window of its own, deleted with the controller.
    std::unique_ptr<QWidget> mapWindow;
};

#endif
