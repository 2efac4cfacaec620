/*
 * Turns serial ports into registered player devices. A discovery first closes the devices it
 * already has and marks them undiscovered, then opens each port with matching USB ids just long
 * enough to read a descriptor. The serial in it decides the rest: a key already in the hash
 * updates that device and discards the probe, while a new key makes the probe itself the device.
 * New devices reach the facade after the port loop, and devices still undiscovered are dealt with
 * last.
 */
#include "usb/vpxfactory.h"

#include "protocolsettings.h"
#include "rigcore.h"
#include "rigcorelogging.h"
#include "serialportlist.h"
#include "usb/vpxdevice.h"

#include <QList>

#include <memory>

namespace ZRRigcore {

namespace {

void writeLine(const QString& line)
{
    qCDebug(lcRigcore).noquote() << line;
}

bool isPlayerPort(const Verdalo::SerialPortEntry& port, quint16 vendorId)
{
    return port.hasUsbIds && port.productId == VpxFactory::ProductId && port.vendorId == vendorId
        && !port.portName.isEmpty();
}

} // namespace

VpxFactory::VpxFactory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
{
}

// The text is read in base 16, so "100" gives 256. Text that does not parse, or a value beyond 64
// bits, gives 0.
quint64 VpxFactory::keyOf(const QString& serialText)
{
    bool ok = false;
    const quint64 key = serialText.toULongLong(&ok, 16);
    return ok ? key : 0;
}

// True says only that the port opened: the serial may still be empty, so the caller tests it as
// well.
bool VpxFactory::probe(VpxDevice& device, Descriptor& descriptor)
{
    if (device.USBConnect() != 1)
        return false;
    QString product;
    QString productionDate;
    device.readDescriptor(descriptor.serial, product, productionDate, descriptor.firmware);
    device.USBDisconnect();
    return true;
}

void VpxFactory::takeKnown(VpxDevice* device, const QString& portName, const Descriptor& descriptor, bool reconnect)
{
    // A player plugged into another port is reached there from now on; an
    // open link stays where it is.
    if (!device->isConnected() && device->portName() != portName)
        device->setSerialPort(portName);
    device->setSerialText(descriptor.serial);
    // The serial number is the same text read in base 10: "100" is number 100 but key 256, and
    // "1A" is number 0 with key 26.
    bool decimal = false;
    const quint64 sn = descriptor.serial.toULongLong(&decimal, 10);
    device->setSerialNumber(decimal ? sn : 0, true);
    device->setDiscovered(true, false);
    if (reconnect)
        device->USBConnect();
    device->setFirmwareVersion(VpxDevice::firmwareNumber(descriptor.firmware), true);
}

void VpxFactory::adopt(VpxDevice* probe, quint64 key, const Descriptor& descriptor)
{
    devices.insert(key, probe);
    probe->setSerialText(descriptor.serial);
    bool decimal = false;
    const quint64 sn = descriptor.serial.toULongLong(&decimal, 10);
    probe->setSerialNumber(decimal ? sn : 0, true);
    probe->setFirmwareVersion(VpxDevice::firmwareNumber(descriptor.firmware), true);
    probe->discoverPorts();
    probe->setDiscovered(true, false);
    connect(probe, &Device::deviceFault, facade, &Rigcore::handleDeviceFault);
}

bool VpxFactory::queryDevices()
{
    writeLine(QStringLiteral("\r\n"));
    writeLine(QStringLiteral("--"));
    writeLine(QStringLiteral("ZRRigcore::VpxFactory::queryDevices"));

    VpxDevice* connectedBefore = nullptr;
    for (VpxDevice* device : qAsConst(devices)) {
        // The link has to be noted before it is closed, since it decides below which device is
        // reopened or reports a fault.
        if (device->isConnected())
            connectedBefore = device;
        device->USBDisconnect();
        device->setDiscovered(false, true);
    }

    const QList<Verdalo::SerialPortEntry> ports = Verdalo::SerialPortList::available();
    writeLine(QStringLiteral("List of ports: %1").arg(ports.size()));

    const quint16 vendorId = ProtocolSettings::makerUsbVendorId();
    QList<VpxDevice*> created;
    for (const Verdalo::SerialPortEntry& port : ports) {
        if (!isPlayerPort(port, vendorId))
            continue;
        // Unless it is released after adoption, the probe is destroyed at the end of this pass; an
        // adopted one is left to its parent, this factory.
        std::unique_ptr<VpxDevice> probeDevice(new VpxDevice(this));
        probeDevice->setSerialPort(port.portName);
        Descriptor descriptor;
        quint64 key = 0;
        if (probe(*probeDevice, descriptor) && !descriptor.serial.isEmpty()) {
            key = keyOf(descriptor.serial);
            if (VpxDevice* known = devices.value(key, nullptr))
                takeKnown(known, port.portName, descriptor, known == connectedBefore);
            else {
                adopt(probeDevice.get(), key, descriptor);
                created.append(probeDevice.release());
            }
        }
        if (descriptor.serial.isEmpty() || !devices.contains(key))
            writeLine(QStringLiteral("handleDiscoverResponse: failed to find or create VpxDevice"));
    }

    for (VpxDevice* device : qAsConst(created))
        facade->addDevice(device);

    for (VpxDevice* device : qAsConst(devices)) {
        if (device->getDiscovered())
            continue;
        // Of the players that did not turn up again, only the one noted as connected before
        // reports a fault.
        if (device == connectedBefore)
            device->emitCommFault();
        device->clearReadDeviceProperty();
    }
    return !created.isEmpty();
}

} // namespace ZRRigcore
