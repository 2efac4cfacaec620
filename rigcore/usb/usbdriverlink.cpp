/*
 * Passes requests of a device and its endpoints to the driver as long as the handle is open.
 * Closing it, from whichever side, makes later requests fail here.
 */
#include "usb/usbdriverlink.h"

#include <QDebug>

namespace ZRRigcore {

using namespace Verdalo::UsbDriver;

UsbDriverLink::UsbDriverLink(Driver& driver)
    : usbDriver(driver)
{
}

void UsbDriverLink::attach(Handle openHandle)
{
    handle = openHandle;
    handleNotification = 0;
}

// Fails with 0 bytes when the handle is closed. An unanswered request closes the handle before
// returning, so callers should check isOpen after a series of requests.
bool UsbDriverLink::request(quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                            quint32* bytesReturned)
{
    *bytesReturned = 0;
    if (!isOpen())
        return false;
    bool unanswered = false;
    const bool ok = usbDriver.request(handle, code, in, inLength, out, outCapacity, bytesReturned, &unanswered);
    if (unanswered) {
        qDebug() << "USB device left a request unanswered, handle closed.";
        closeHandle();
    }
    return ok;
}

Outcome UsbDriverLink::start(quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                             quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending, int boundMs)
{
    *bytesReturned = 0;
    if (!isOpen())
        return Outcome::Failed;
    return usbDriver.start(handle, code, in, inLength, out, outCapacity, bytesReturned, pending, boundMs);
}

bool UsbDriverLink::closeHandle()
{
    if (!isOpen())
        return true;
    if (handleNotification != 0 && !usbDriver.unregisterNotification(handleNotification)) {
        qDebug() << "Failed to close the handle notification handle.";
        return false;
    }
    // Cleared before the handle is closed, so that a second attempt after a failed close does not
    // unregister the same notification twice.
    handleNotification = 0;
    if (!usbDriver.close(handle)) {
        qDebug() << "Failed to close handle to driver.";
        return false;
    }
    handle = InvalidHandle;
    return true;
}

} // namespace ZRRigcore
