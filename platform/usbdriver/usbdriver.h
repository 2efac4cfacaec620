#ifndef VERDALO_USBDRIVER_H
#define VERDALO_USBDRIVER_H

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <memory>

namespace Verdalo {
namespace UsbDriver {

using Handle = qint64;
constexpr Handle InvalidHandle = -1;

// A registration for device notifications; 0 is none.
using Notification = quintptr;
// A window that would receive device notifications; 0 is none.
using Window = quintptr;

enum class Outcome {
    Completed, // done at once; the byte count is known
    Failed,    // refused or failed at once
    Pending,   // still running; wait on the pending request
};

enum class WaitResult { Signalled, TimedOut, Failed };

// An I/O-control request that did not complete at once. The buffers given to
// start() must stay valid while the request lives; once it is destroyed the
// driver writes nothing more into them.
class PendingRequest
{
public:
    virtual ~PendingRequest();

    // Blocks for at most ms milliseconds (a negative value: until done).
    virtual WaitResult wait(int ms) = 0;
    // The outcome without waiting: false while still running or when the
    // request failed; bytesReturned is the driver's count either way.
    virtual bool result(quint32* bytesReturned) = 0;
};

// The generic USB driver's interface as the device library sees it: the
// device interfaces of a class, opening one, I/O-control requests on the
// handle that complete at once or pend, and closing. Each backend answers
// the same codes and request block (usbdrivercodes.h, usbrequestblock.h).
class Driver
{
public:
    virtual ~Driver();

    // Paths of the present device interfaces of the class, in enumeration
    // order.
    virtual QStringList deviceInterfaces(const QUuid& interfaceClass) = 0;
    // InvalidHandle when the path cannot be opened.
    virtual Handle open(const QString& path) = 0;
    virtual bool close(Handle handle) = 0;

    // Starts an I/O-control request. in and out may be the same buffer. A
    // driver that completes requests at once may block for up to boundMs
    // milliseconds (0: without limit) and stores the byte count in
    // *bytesReturned; a request that pends is handed back in *pending.
    virtual Outcome start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out,
                          quint32 outCapacity, quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending,
                          int boundMs) = 0;

    // Device notifications. No backend here delivers any: registering gives
    // none, unless a backend says otherwise.
    virtual Notification registerInterfaceNotification(Window window, const QUuid& interfaceClass);
    virtual Notification registerHandleNotification(Window window, Handle handle);
    virtual bool unregisterNotification(Notification notification);

    // A request that the caller waits for: it blocks until the request is
    // done, and for at most SynchronousBoundMs when the driver lets it pend.
    // *unanswered (when given) tells whether the bound ran out first.
    bool request(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                 quint32* bytesReturned, bool* unanswered = nullptr);
    static constexpr int SynchronousBoundMs = 10000;

    // The driver installed for the whole process (null: none installed, the
    // device library picks its own). Returns the one it replaces; the
    // caller keeps ownership.
    static Driver* install(Driver* driver);
    static Driver* installed();

protected:
    // Answers a request for a value of width bytes (little-endian) in the
    // caller's buffer; false when the buffer cannot hold it.
    static bool answerValue(uchar* out, quint32 outCapacity, quint32 value, quint32 width, quint32* bytesReturned);
};

} // namespace UsbDriver
} // namespace Verdalo

#endif
