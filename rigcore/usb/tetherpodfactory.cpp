#include "usb/tetherpodfactory.h"

#include "rigcore.h"
#include "rigcorelogging.h"
#include "usb/tetherpoddevice.h"
#include "usb/tetherpodhandle.h"

#include <vector>

namespace ZRRigcore {

TetherpodFactory::TetherpodFactory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
{
}

TetherpodDevice* TetherpodFactory::createDevice(quint64 sn, TetherpodHandle& handle)
{
    auto* device = new TetherpodDevice(this);
    devices.insert(sn, device);
    device->setSerialNumber(sn, false);
    device->setHandle(std::move(handle), false);
    device->discoverPorts();
    device->setDiscovered(true, false);
    facade->addDevice(device);
    connect(device, &Device::deviceFault, facade, &Rigcore::handleDeviceFault);
    return device;
}

bool TetherpodFactory::queryDevices()
{
    // Handles left here when the call returns are closed with the list.
    std::vector<TetherpodHandle> handles = TetherpodDevice::enumerate();

    for (TetherpodDevice* device : qAsConst(devices)) {
        if (!device->isConnected())
            device->setDiscovered(false, true);
    }

    for (TetherpodHandle& handle : handles) {
        const quint64 sn = handle.readSerialNumber();
        TetherpodDevice* device = devices.value(sn, nullptr);
        if (!device) {
            createDevice(sn, handle);
        } else if (!device->isConnected()) {
            // The box may have moved to another index: a device that is not
            // using its link takes the one just opened, so a later connect
            // opens this box and no other.
            device->setHandle(std::move(handle), false);
        }
        device = devices.value(sn, nullptr);
        if (!device) {
            qCDebug(lcRigcore).noquote() << "handleDiscoverResponse: failed to find or create TetherpodDevice";
            return false;
        }
        device->setDiscovered(true, true);
    }
    return true;
}

} // namespace ZRRigcore
