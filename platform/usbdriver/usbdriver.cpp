/*
 * Gives callers a blocking request on top of the backends' start(), and keeps the one driver
 * pointer shared by the whole process. Only a request that start() leaves pending is waited for
 * and then asked for its result. The notification defaults do nothing and suit a backend that
 * delivers none.
 */
#include "usbdriver.h"

namespace Verdalo {
namespace UsbDriver {

namespace {
Driver* installedDriver = nullptr;
}

PendingRequest::~PendingRequest() = default;

Driver::~Driver()
{
    // A driver that was already replaced can be destroyed without disturbing its successor, while
    // destroying the installed one leaves null instead of a dangling pointer.
    if (installedDriver == this)
        installedDriver = nullptr;
}

Notification Driver::registerInterfaceNotification(Window, const QUuid&)
{
    return 0;
}

Notification Driver::registerHandleNotification(Window, Handle)
{
    return 0;
}

bool Driver::unregisterNotification(Notification)
{
    return true;
}

bool Driver::request(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                     quint32* bytesReturned, bool* unanswered)
{
    *bytesReturned = 0;
    if (unanswered)
        *unanswered = false;
    std::unique_ptr<PendingRequest> pending;
    switch (start(handle, code, in, inLength, out, outCapacity, bytesReturned, &pending, SynchronousBoundMs)) {
    case Outcome::Completed:
        return true;
    case Outcome::Failed:
        return false;
    case Outcome::Pending:
        break;
    }
    if (!pending)
        return false;
    // Returning destroys the pending request, so after a timeout the backend writes nothing more
    // into the caller's buffers.
    switch (pending->wait(SynchronousBoundMs)) {
    case WaitResult::Signalled:
        return pending->result(bytesReturned);
    case WaitResult::TimedOut:
        if (unanswered)
            *unanswered = true;
        return false;
    case WaitResult::Failed:
        break;
    }
    return false;
}

bool Driver::answerValue(uchar* out, quint32 outCapacity, quint32 value, quint32 width, quint32* bytesReturned)
{
    // A width above 4 would shift a 32-bit value by 32 bits or more, which is undefined.
    if (!out || outCapacity < width || width > 4)
        return false;
    for (quint32 i = 0; i < width; ++i)
        out[i] = static_cast<uchar>((value >> (8 * i)) & 0xFF);
    *bytesReturned = width;
    return true;
}

Driver* Driver::install(Driver* driver)
{
    Driver* previous = installedDriver;
    installedDriver = driver;
    return previous;
}

Driver* Driver::installed()
{
    return installedDriver;
}

} // namespace UsbDriver
} // namespace Verdalo
