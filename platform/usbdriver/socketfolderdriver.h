#ifndef VERDALO_SOCKETFOLDERDRIVER_H
#define VERDALO_SOCKETFOLDERDRIVER_H

#include "usbdriver.h"

#include <QHash>

#include <memory>

namespace Verdalo {
namespace UsbDriver {

class SocketConnection;

// The driver's backend for simulators run as programs: the device
// interfaces are the Unix stream sockets "*.sock" of one folder, in name
// order, and a handle is a connection to one of them. Each request travels
// as the message 'Q' (type byte, u16 LE payload length, payload: u32 code,
// u32 output capacity, the input bytes; a direct transfer sends its request
// block followed by the caller's buffer) and is answered, once it completes,
// by 'q' (u32 status, 0 for success; u32 bytes returned; output bytes).
// Answers come in the order of the requests, so every request pends until
// its answer arrives. A simulator that stops reading its socket cannot hold
// a connection or a request being sent for longer than the synchronous
// bound.
class SocketFolderDriver : public Driver
{
public:
    SocketFolderDriver(const QString& folder, const QUuid& servedClass);
    ~SocketFolderDriver() override;

    QStringList deviceInterfaces(const QUuid& interfaceClass) override;
    Handle open(const QString& path) override;
    bool close(Handle handle) override;
    Outcome start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                  quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending, int boundMs) override;

    // Every wait for a simulated device ends after ms at the latest (tests
    // whose devices never answer keep their waits short); negative: no cap.
    void setLongestWaitMs(int ms) { longestWaitMs = ms; }
    // The waits a device let run out: unanswered requests, and connections
    // or requests the device would not take in time.
    int timeOuts() const { return *timedOut; }

private:
    int sendBoundMs() const;

    QString folder;
    QUuid servedClass;
    int longestWaitMs = -1;
    std::shared_ptr<int> timedOut = std::make_shared<int>(0);
    QHash<Handle, std::shared_ptr<SocketConnection>> connections;
    Handle nextHandle = 1;
};

} // namespace UsbDriver
} // namespace Verdalo

#endif
