#ifndef ZRRIGCORE_USBDRIVERLINK_H
#define ZRRIGCORE_USBDRIVERLINK_H

#include "rigcoreexport.h"

#include "usbdriver.h"

namespace ZRRigcore {

// The open handle of one driver device, shared by the device and its
// endpoints: every request goes through it, and once the handle is closed
// (by the device, by a transfer the driver would not let go of, or by a
// request the device left unanswered for the whole bound) every request
// fails without reaching the driver: a device that stopped answering costs
// one time-out, not one per request.
class RIGCORE_EXPORT UsbDriverLink
{
public:
    explicit UsbDriverLink(Verdalo::UsbDriver::Driver& driver);

    Verdalo::UsbDriver::Driver& driver() const { return usbDriver; }
    bool isOpen() const { return handle != Verdalo::UsbDriver::InvalidHandle; }
    Verdalo::UsbDriver::Handle currentHandle() const { return handle; }

    void attach(Verdalo::UsbDriver::Handle openHandle);
    void setHandleNotification(Verdalo::UsbDriver::Notification notification) { handleNotification = notification; }
    bool hasHandleNotification() const { return handleNotification != 0; }

    // A request the caller waits for.
    bool request(quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                 quint32* bytesReturned);
    Verdalo::UsbDriver::Outcome start(quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                                      quint32* bytesReturned, std::unique_ptr<Verdalo::UsbDriver::PendingRequest>* pending,
                                      int boundMs);

    // Unregisters the handle notification and closes the handle. A step
    // that fails writes its line and leaves the handle as it is.
    bool closeHandle();

private:
    Verdalo::UsbDriver::Driver& usbDriver;
    Verdalo::UsbDriver::Handle handle = Verdalo::UsbDriver::InvalidHandle;
    Verdalo::UsbDriver::Notification handleNotification = 0;
};

} // namespace ZRRigcore

#endif
