/*
 * Talks to one box through a strict exchange: transact frames a command, writes it to the bulk OUT
 * endpoint and then reads one reply from the bulk IN endpoint. The serial, version and DMX calls
 * go through it and differ only in the payload they build and how they judge the reply. The frame
 * and received buffers belong to the handle and are reused by each command, so two commands on one
 * handle must not overlap. Closing keeps the driver device object, which lets ensureOpen open it
 * again at the stored index.
 */
#include "usb/tetherpodhandle.h"

#include "usb/usbbulkendpoint.h"
#include "usb/usbdriverdevice.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ZRRigcore {

using namespace TetherpodProtocol;

TetherpodHandle::TetherpodHandle() = default;

TetherpodHandle::TetherpodHandle(int deviceIndex, std::unique_ptr<UsbDriverDevice> device)
    : index(deviceIndex)
    , driverDevice(std::move(device))
{
}

TetherpodHandle::~TetherpodHandle() = default;

TetherpodHandle::TetherpodHandle(TetherpodHandle&& other) noexcept
    : index(other.index)
    , driverDevice(std::move(other.driverDevice))
{
    // The emptied handle gives up its index too, so it cannot name a box it no longer holds.
    other.index = -1;
}

TetherpodHandle& TetherpodHandle::operator=(TetherpodHandle&& other) noexcept
{
    if (this != &other) {
        // The driver device held so far is closed as it goes.
        driverDevice = std::move(other.driverDevice);
        index = other.index;
        other.index = -1;
    }
    return *this;
}

bool TetherpodHandle::isOpen() const
{
    return driverDevice && driverDevice->isOpen();
}

bool TetherpodHandle::transact(uchar command, const uchar* payload, int payloadLength, uchar* reply, int& replyLength)
{
    // The room is saved before replyLength is zeroed, so each early return below reports no data.
    const int room = replyLength;
    replyLength = 0;
    if (!isOpen() || payloadLength < 0 || payloadLength > MaxPayload || (payloadLength > 0 && !payload))
        return false;
    UsbBulkEndpoint* out = driverDevice->bulkOutEndpoint();
    UsbBulkEndpoint* in = driverDevice->bulkInEndpoint();
    if (!out || !in)
        return false;

    // ReadSerialNumber without payload becomes the 7 bytes AA AA 01 00 C1 3E FF: the sum is 0xC2
    // and the checksum 0xFF3E, low byte first.
    const int frameSize = buildFrame(command, payload, payloadLength, frame.data());
    int written = frameSize;
    out->setTimeout(WriteTimeoutMs);
    if (!out->transfer(frame.data(), written) || written != frameSize)
        return false;

    int got = MaxReply;
    in->setTimeout(ReadTimeoutMs);
    if (!in->transfer(received.data(), got) || got < MinReply)
        return false;
    // The length is the box's word: it is held to what arrived and to the
    // caller's room before anything is copied.
    const int length = qint16(quint16(received[0] | (received[1] << 8)));
    // With 10 bytes received, at most 8 can be data, because the length field takes the first two.
    if (length > room || length > got - ReplyHeaderSize)
        return false;
    if (length > 0) {
        if (!reply)
            return false;
        std::memcpy(reply, received.data() + ReplyHeaderSize, size_t(length));
        replyLength = length;
    }
    return true;
}

quint64 TetherpodHandle::readSerialNumber()
{
    if (!isOpen())
        return std::numeric_limits<quint64>::max();
    uchar reply[SerialRoom] = {};
    int length = SerialRoom;
    // The stand-by serial differs per index, so silent boxes stay apart in a table keyed by
    // serial.
    if (!transact(ReadSerialNumber, nullptr, 0, reply, length))
        return quint64(index) + 1;
    // Bytes past the eighth would shift beyond 64 bits: only the first
    // eight make the serial.
    quint64 serial = 0;
    // The reply is little-endian, so the loop runs from the last byte down: 01 02 gives 0x0201. A
    // short reply leaves the upper bytes zero.
    for (int i = std::min(length, SerialBytes) - 1; i >= 0; --i)
        serial = (serial << 8) | reply[i];
    return serial;
}

QString TetherpodHandle::readVersionText()
{
    uchar reply[VersionRoom] = {};
    int length = VersionRoom;
    // A reply of 6 bytes gives 4 characters; one of 2 bytes has no text.
    if (!transact(ReadVersion, nullptr, 0, reply, length) || length <= VersionTextOffset)
        return QStringLiteral("0.0.0");
    return QString::fromLatin1(reinterpret_cast<const char*>(reply) + VersionTextOffset, length - VersionTextOffset);
}

bool TetherpodHandle::sendDmx(uchar startCode, const uchar* data, int length)
{
    if (length < 0 || length > MaxChannels || (length > 0 && !data))
        return false;
    uchar payload[MaxPayload];
    payload[0] = startCode;
    if (length > 0)
        std::memcpy(payload + 1, data, size_t(length));
    uchar reply[DmxReplyRoom] = {};
    int replyLength = DmxReplyRoom;
    // The start code adds one byte, so 512 channels fill MaxPayload exactly. Acceptance needs at
    // least two reply bytes, the first of them zero.
    return transact(SendDmx, payload, length + 1, reply, replyLength) && replyLength >= 2 && reply[0] == 0;
}

bool TetherpodHandle::ensureOpen()
{
    if (!driverDevice)
        return false;
    if (driverDevice->isOpen())
        return true;
    // open takes an 8-bit index; without the range check 256 would wrap to 0 and open another
    // device.
    return index >= 0 && index <= std::numeric_limits<quint8>::max() && driverDevice->open(quint8(index));
}

void TetherpodHandle::closeDevice()
{
    if (isOpen())
        driverDevice->close();
}

} // namespace ZRRigcore
