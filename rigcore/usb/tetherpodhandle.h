#ifndef ZRRIGCORE_TETHERPODHANDLE_H
#define ZRRIGCORE_TETHERPODHANDLE_H

#include "rigcoreexport.h"

#include "usb/tetherpodprotocol.h"

#include <QString>

#include <array>
#include <memory>

namespace ZRRigcore {

class UsbDriverDevice;

// The link to one USB DMX box: the box's position among the driver's
// devices when it was enumerated and the driver device opened there. The
// handle owns the driver device; letting go of the handle closes it.
class RIGCORE_EXPORT TetherpodHandle
{
public:
    TetherpodHandle();
    TetherpodHandle(int deviceIndex, std::unique_ptr<UsbDriverDevice> device);
    ~TetherpodHandle();
    TetherpodHandle(TetherpodHandle&& other) noexcept;
    TetherpodHandle& operator=(TetherpodHandle&& other) noexcept;
    TetherpodHandle(const TetherpodHandle&) = delete;
    TetherpodHandle& operator=(const TetherpodHandle&) = delete;

    int deviceIndex() const { return index; }
    bool isOpen() const;

    // One command and its reply. replyLength is the room in reply on the
    // way in and the reply's data length on the way out (0 on failure).
    bool transact(uchar command, const uchar* payload, int payloadLength, uchar* reply, int& replyLength);
    // All ones while closed; the device index plus 1 when the box does not
    // answer.
    quint64 readSerialNumber();
    // "0.0.0" when the box gives no text.
    QString readVersionText();
    // One DMX frame (or programming packet) of up to MaxChannels bytes;
    // true when the box took it.
    bool sendDmx(uchar startCode, const uchar* data, int length);
    // Opens the driver device at the stored index when it is closed.
    bool ensureOpen();
    void closeDevice();

private:
    int index = -1;
    std::unique_ptr<UsbDriverDevice> driverDevice;
    // A frame and its reply never need more than these.
    std::array<uchar, TetherpodProtocol::MaxFrame> frame{};
    std::array<uchar, TetherpodProtocol::MaxReply> received{};
};

} // namespace ZRRigcore

#endif
