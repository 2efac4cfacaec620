/*
 * Builds devices from supply configurations and passes the endpoint's replies on to them.
 * createDevice() and answerDiscovery() both go through fill(), so a new device and a rediscovered
 * one get the same values. Replies come in as endpoint signals and find their device through
 * deviceByIp(), which searches the devices created here; a reply from an address none of them has
 * is ignored.
 */
#include "standinfactory.h"

#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"

#include <QHostAddress>

namespace Verdalo {
namespace Testing {

StandInFactory::StandInFactory(ZRRigcore::Raylink* endpoint, QObject* parent)
    : QObject(parent)
    , endpoint(endpoint)
{
    connect(endpoint, &ZRRigcore::Raylink::signalDiscoverPortsResponse, this,
            &StandInFactory::handleDiscoverPortsResponse);
    connect(endpoint, &ZRRigcore::Raylink::signalDeviceVariableReply, this,
            &StandInFactory::handleDeviceVariableReply);
}

ZRRigcore::RaylinkDevice* StandInFactory::createDevice(const SupplyConfig& supply)
{
    auto* device = new ZRRigcore::RaylinkDevice(this);
    connect(device, &ZRRigcore::RaylinkDevice::updatedFixture, this, &StandInFactory::updatedFixture);
    device->setRaylink(endpoint);
    fill(device, supply);
    known.append(device);
    return device;
}

void StandInFactory::fill(ZRRigcore::RaylinkDevice* device, const SupplyConfig& supply)
{
    // Pads with zeros or cuts to exactly six bytes, because setMacBytes() gets a bare pointer
    // without a length: 02 52 becomes 02 52 00 00 00 00.
    const QByteArray mac = supply.mac.leftJustified(6, '\0', true);
    device->setIp(supply.address, false);
    device->setMacBytes(mac.constData());
    device->setMacAddress(QString::fromLatin1(mac.toHex(':').toUpper()), false);
    device->setSerialNumber(supply.serial, false);
    device->setProtocolVersion(supply.protocolVersion, false);
    device->setUniverseValue(supply.universe, false);
    device->setVersionString(QString::fromLatin1(supply.versionText), false);
    device->setIdString(QString::fromLatin1(supply.name), false);
    device->setDiscovered(true, false);
}

void StandInFactory::startDiscovery()
{
    for (ZRRigcore::RaylinkDevice* device : known) {
        device->disconnectFixtures();
        device->setDiscovered(false, true);
    }
}

void StandInFactory::answerDiscovery(ZRRigcore::RaylinkDevice* device, const SupplyConfig& supply)
{
    fill(device, supply);
    device->discoverPorts();
}

ZRRigcore::RaylinkDevice* StandInFactory::deviceByIp(quint32 ip) const
{
    const QString text = QHostAddress(ip).toString();
    for (ZRRigcore::RaylinkDevice* device : known) {
        if (device->ipText() == text)
            return device;
    }
    return nullptr;
}

void StandInFactory::handleDiscoverPortsResponse(quint32 ip, uchar portcount, uchar* portnums, uchar* porttypes)
{
    ZRRigcore::RaylinkDevice* device = deviceByIp(ip);
    if (!device)
        return;
    // Only protocol 2 has DiscoverPorts, so the reply itself settles the version, whatever fill()
    // set before.
    device->setProtocolVersion(2, false);
    for (int i = 0; i < portcount; ++i)
        device->setPortTypeForPortNumber(portnums[i], porttypes[i], false);
    device->setDiscovered(true, false);
    device->emitUpdated();
}

void StandInFactory::handleDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value)
{
    if (ZRRigcore::RaylinkDevice* device = deviceByIp(ip))
        device->handleGetValueReply(valueID, value);
}

} // namespace Testing
} // namespace Verdalo
