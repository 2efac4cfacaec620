#ifndef VERDALO_SIM_FAKEDRIVERTETHERPOD_H
#define VERDALO_SIM_FAKEDRIVERTETHERPOD_H

#include "tetherpodbox.h"

namespace Verdalo {
namespace Testing {

class FakeUsbDevice;
class FakeUsbDriver;

// A USB DMX box behind the in-process fake driver: the device's
// descriptors (the vendor id given, product 0x206D, one bulk IN and one
// bulk OUT pipe) and the box answering what the host writes.
class FakeDriverTetherpod
{
public:
    FakeDriverTetherpod(FakeUsbDriver& driver, quint64 serial, quint16 vendorId);

    TetherpodBox box;
    // The bytes of the host's last write, as they arrived.
    QByteArray lastWrite;

    FakeUsbDevice& device() { return *slot; }
    // Moves the box to another of the driver's devices, as when boxes are
    // plugged into other ports; that device answers for this box from now on.
    void plugInto(FakeUsbDevice& device);

    static void describe(FakeUsbDevice& device, quint16 vendorId, quint16 productId);

private:
    FakeUsbDevice* slot = nullptr;
};

} // namespace Testing
} // namespace Verdalo

#endif
