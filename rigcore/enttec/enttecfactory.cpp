/*
 * Turns the FTDI chips that are plugged in into registered devices. A query first marks the
 * unconnected devices as undiscovered, then opens each supported interface with the factory's own
 * engine and asks for its serial. An unknown serial gets a new device, which is handed to the
 * facade; a known one is marked as found again. The engine lets go of one interface before it
 * opens the next, as it holds a single handle.
 */
#include "enttec/enttecfactory.h"

#include "enttec/enttecdevice.h"
#include "rigcore.h"
#include "rigcorelogging.h"

namespace ZRRigcore {

namespace {

// Spent once for each interface that queryDevices manages to open, whatever becomes of it: three
// free interfaces add 300 ms to a query.
const int ReleaseWaitMs = 100;

} // namespace

EnttecFactory::EnttecFactory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
    , engine(EnttecDevice::InitialPeriodMs)
{
    connect(this, &EnttecFactory::updatedFixture, facade, &Rigcore::updatedFixture);
}

void EnttecFactory::handleDiscoveredFixture(quint64 sn)
{
    facade->_addFixture(0, sn);
}

void EnttecFactory::releaseInterface()
{
    engine.purgeBuffers();
    Device::sleepMs(ReleaseWaitMs);
    engine.closeDevice();
}

// The engine still holds the new interface open: its firmware version is
// read before it is released.
EnttecDevice* EnttecFactory::createDevice(quint64 sn)
{
    EnttecDevice* device = new EnttecDevice(this);
    qCDebug(lcRigcore).noquote()
        << QStringLiteral("UID %1 - FTDI device found with sn: %2").arg(device->getUid()).arg(Device::formatSerialNumber(sn));
    device->setFirmwareVersion(engine.getFirmwareVersion(), true);
    // Must follow the firmware query and precede discoverPorts: the device talks through an engine
    // of its own, which could not open an interface still held here.
    releaseInterface();
    device->setSerialNumber(sn, true);
    devices.insert(sn, device);
    device->discoverPorts();
    device->setDiscovered(true, false);
    facade->addDevice(device);
    connect(device, &Device::deviceFault, facade, &Rigcore::handleDeviceFault);
    connect(device, &EnttecDevice::discoveredRDMFixture, this, &EnttecFactory::handleDiscoveredFixture);
    connect(device, &EnttecDevice::progressHasBeenMade, facade, &Rigcore::progressHasBeenMade);
    return device;
}

bool EnttecFactory::queryDevices()
{
    // Connected devices are passed over because their interface will refuse to open below, so
    // nothing would mark them as found again.
    for (EnttecDevice* device : qAsConst(devices)) {
        if (!device->isConnected())
            device->setDiscovered(false, true);
    }

    const int count = engine.getDeviceCount();
    if (count == 0)
        return false;

    bool created = false;
    for (int index = 0; index < count; ++index) {
        if (!engine.isSupportedDescription(index))
            continue;
        // A connected interface is held by its device and ends here.
        if (!engine.openDevice(index)) {
            qCDebug(lcRigcore).noquote() << QStringLiteral("Unable to open device %1 because it is busy.").arg(index);
            continue;
        }
        const quint64 sn = engine.getSerialNumber();
        if (sn == 0) {
            releaseInterface();
            continue;
        }
        if (!devices.contains(sn)) {
            createDevice(sn);
            created = true;
        } else {
            releaseInterface();
        }
        EnttecDevice* device = devices.value(sn, nullptr);
        if (!device) {
            qCDebug(lcRigcore).noquote() << "queryDevices: failed to find or create EnttecDevice";
            return false;
        }
        device->setDiscovered(true, true);
    }
    return created;
}

} // namespace ZRRigcore
