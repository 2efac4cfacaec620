/*
 * Makes one of the fake driver's devices look and answer like the box. describe() stores the
 * descriptors and plugInto() installs a write hook that feeds the host's bytes to the box and
 * queues its answer on the bulk IN pipe. The constructor does both for a new device; a later
 * plugInto() leaves the descriptors of the device it is given as they are.
 */
#include "fakedrivertetherpod.h"

#include "fakeusbdevice.h"
#include "fakeusbdriver.h"

namespace Verdalo {
namespace Testing {

namespace {

void appendLe16(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

QByteArray text(const QString& value)
{
    QByteArray d;
    d.append(char(2 + 2 * value.size())).append(char(3));
    for (QChar c : value)
        appendLe16(d, c.unicode());
    return d;
}

} // namespace

FakeDriverTetherpod::FakeDriverTetherpod(FakeUsbDriver& driver, quint64 serial, quint16 vendorId)
    : box(serial)
{
    FakeUsbDevice& added = driver.addDevice();
    describe(added, vendorId, TetherpodBox::ProductId);
    plugInto(added);
}

void FakeDriverTetherpod::plugInto(FakeUsbDevice& device)
{
    slot = &device;
    // Drops input still queued on the device, so the host cannot read it as this box's answer.
    device.inData.remove(TetherpodBox::BulkIn);
    // The hook holds a bare pointer and a reference, so this object must not move or die while the
    // host can still write to the device.
    device.onWrite = [this, &device](quint8 address, const QByteArray& bytes) {
        if (address != TetherpodBox::BulkOut)
            return;
        lastWrite = bytes;
        device.inData[TetherpodBox::BulkIn].append(box.take(bytes));
    };
}

void FakeDriverTetherpod::describe(FakeUsbDevice& device, quint16 vendorId, quint16 productId)
{
    QByteArray d;
    d.append(char(18)).append(char(1));
    appendLe16(d, 0x0200);
    d.append(char(0xFF)).append(char(0)).append(char(0)).append(char(64));
    appendLe16(d, vendorId);
    appendLe16(d, productId);
    appendLe16(d, 0x0100);
    // String 1 is the maker and 2 the product; the 0 means the descriptor names no serial string.
    d.append(char(1)).append(char(2)).append(char(0)).append(char(1));
    device.descriptors[FakeUsbDevice::descriptorKey(1, 0)] = d;
    device.descriptors[FakeUsbDevice::descriptorKey(3, 0)] = QByteArray::fromHex("04030904");
    device.descriptors[FakeUsbDevice::descriptorKey(3, 1)] = text(QStringLiteral("Simulated maker"));
    device.descriptors[FakeUsbDevice::descriptorKey(3, 2)] = text(QStringLiteral("Tetherpod"));

    QByteArray body;
    body.append(char(9)).append(char(4)).append(char(0)).append(char(0)).append(char(2));
    body.append(char(0xFF)).append(char(0)).append(char(0)).append(char(0));
    // Gives the two endpoints announced in the interface descriptor above.
    for (quint8 address : {TetherpodBox::BulkIn, TetherpodBox::BulkOut}) {
        body.append(char(7)).append(char(5)).append(char(address)).append(char(2));
        appendLe16(body, 512);
        body.append(char(0));
    }
    QByteArray configuration;
    configuration.append(char(9)).append(char(2));
    // The total covers header and body: 9 + 23 = 32.
    appendLe16(configuration, quint16(9 + body.size()));
    configuration.append(char(1)).append(char(1)).append(char(0)).append(char(0x80)).append(char(50));
    device.descriptors[FakeUsbDevice::descriptorKey(2, 0)] = configuration + body;
}

} // namespace Testing
} // namespace Verdalo
