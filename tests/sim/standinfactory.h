#ifndef VERDALO_SIM_STANDINFACTORY_H
#define VERDALO_SIM_STANDINFACTORY_H

#include "supplyconfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace ZRRigcore {
class Raylink;
class RaylinkDevice;
}

namespace Verdalo {
namespace Testing {

// What a Raylink device needs of its factory, for tests that drive devices
// without the real one: it is the devices' parent, declares the signal the
// fixtures relay their values to, and routes the endpoint's replies that
// concern a whole device (outputs, device variables) to the device with the
// sender's address. Discovery is driven by the test: startDiscovery() and
// answerDiscovery() do what the factory does when a discovery starts and
// when a supply's reply arrives.
class StandInFactory : public QObject
{
    Q_OBJECT

public:
    explicit StandInFactory(ZRRigcore::Raylink* endpoint, QObject* parent = nullptr);

    // A new device, child of this stand-in, given the endpoint and filled
    // from the supply's configuration as from its discovery reply (without
    // the outputs; answerDiscovery builds those).
    ZRRigcore::RaylinkDevice* createDevice(const SupplyConfig& supply);
    // Every device stops its fixtures and is marked undiscovered.
    void startDiscovery();
    // The supply's discovery reply has arrived for this device: it is filled
    // again, marked discovered, and rebuilds its outputs.
    void answerDiscovery(ZRRigcore::RaylinkDevice* device, const SupplyConfig& supply);

    QList<ZRRigcore::RaylinkDevice*> devices() const { return known; }

Q_SIGNALS:
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);

private Q_SLOTS:
    void handleDiscoverPortsResponse(quint32 ip, uchar portcount, uchar* portnums, uchar* porttypes);
    void handleDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value);

private:
    void fill(ZRRigcore::RaylinkDevice* device, const SupplyConfig& supply);
    ZRRigcore::RaylinkDevice* deviceByIp(quint32 ip) const;

    ZRRigcore::Raylink* endpoint;
    QList<ZRRigcore::RaylinkDevice*> known;
};

} // namespace Testing
} // namespace Verdalo

#endif
