/*
 * Matches the attached show players by serial to the devices in the hash and creates a device for
 * each serial not yet there. queryDevices first marks the unconnected devices undiscovered, then
 * marks every listed one discovered, so those left unmarked are the ones the listing did not show.
 * The listed protocol objects are freed on return; a device fetches its own when it connects.
 */
#include "usb/cx3factory.h"

#include "ccx3usbinterface.h"
#include "cx3protocolvalues.h"
#include "protocolsettings.h"
#include "rigcore.h"
#include "rigcorelogging.h"
#include "usb/cx3device.h"

#include <memory>
#include <vector>

namespace ZRRigcore {

Cx3Factory::Cx3Factory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
{
}

Cx3Device* Cx3Factory::createDevice(quint64 sn)
{
    Cx3Device* device = new Cx3Device(this);
    qCDebug(lcRigcore).noquote()
        << QStringLiteral("UID %1 - Cuebox3 device found with sn: %2").arg(device->getUid()).arg(Device::formatSerialNumber(sn));
    devices.insert(sn, device);
    device->setSerialNumber(sn, false);
    device->setLibraryVersion(QString::fromLatin1(CCx3USBInterface::getLibraryVersion()), false);
    device->discoverPorts();
    device->setDiscovered(true, false);
    // Registered only after the serial, ports and discovered mark are set, so the facade receives
    // a filled-in device.
    facade->addDevice(device);
    connect(device, &Device::deviceFault, facade, &Rigcore::handleDeviceFault);
    return device;
}

void Cx3Factory::passProtocolValues()
{
    Cx3ProtocolValues::setIdentityPrefix(ProtocolSettings::showplayerIdentityPrefix());
    Cx3ProtocolValues::setBootloaderEraseArgument(ProtocolSettings::bootloaderEraseArgument().toLatin1());
}

bool Cx3Factory::queryDevices()
{
    for (Cx3Device* device : qAsConst(devices)) {
        // A connected device keeps its mark even if the listing does not show it.
        if (!device->isConnected())
            device->setDiscovered(false, true);
    }

    std::vector<CCx3USBInterface*> raw;
    Cx3Factory::passProtocolValues();
    CCx3USBInterface::getControllerList(raw);
    // The listing only names the show players; none of its entries is kept.
    std::vector<std::unique_ptr<CCx3USBInterface>> list;
    // Owned from here on, so the early return below frees the entries too.
    for (CCx3USBInterface* entry : raw)
        list.emplace_back(entry);

    bool created = false;
    for (const auto& entry : list) {
        const quint64 sn = entry->getSerialNumber();
        Cx3Device* device = devices.value(sn, nullptr);
        if (!device) {
            device = createDevice(sn);
            created = true;
        }
        if (!device) {
            qCDebug(lcRigcore).noquote() << "handleDiscoverResponse: failed to find or create Cx3Device";
            return false;
        }
        device->setDiscovered(true, true);
    }
    return created;
}

} // namespace ZRRigcore
