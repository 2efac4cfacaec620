/*
 * Presents the sockets of a folder as devices and forwards requests to them. A device's path is
 * its socket file; open connects to it and files the connection under a new handle, and start
 * sends a packed request and hands back a pending object without waiting for the answer. Connects
 * and sends that run out of time are counted in timedOut, which is passed on to the pending
 * requests as well.
 */
#include "socketfolderdriver.h"

#include "socketconnection.h"
#include "socketpendingrequest.h"
#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Verdalo {
namespace UsbDriver {

SocketFolderDriver::SocketFolderDriver(const QString& folder, const QUuid& servedClass)
    : folder(folder)
    , servedClass(servedClass)
{
}

SocketFolderDriver::~SocketFolderDriver()
{
    for (const auto& connection : qAsConst(connections))
        connection->shutDown();
}

QStringList SocketFolderDriver::deviceInterfaces(const QUuid& interfaceClass)
{
    QStringList paths;
    if (interfaceClass != servedClass || folder.isEmpty())
        return paths;
    // Qt counts sockets as system files, so QDir::System is what lets them into the list; sorting
    // by name gives a steady order.
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.sock")},
                                                              QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

Handle SocketFolderDriver::open(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave a byte for the closing zero, which the zeroed address supplies; a longer
    // path is refused rather than cut.
    if (encoded.isEmpty() || encoded.size() >= static_cast<int>(sizeof address.sun_path))
        return InvalidHandle;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return InvalidHandle;
    // A simulator that takes in no connection (its queue is full) or no
    // bytes (its socket's buffer is full) would block these calls for good.
    const int bound = sendBoundMs();
    timeval limit{};
    // A bound of 2500 ms becomes 2 seconds and 500000 microseconds.
    limit.tv_sec = bound / 1000;
    limit.tv_usec = (bound % 1000) * 1000;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        ::close(fd);
        return InvalidHandle;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // With the send time-out set, a connect that runs out of time gives one of these codes;
        // errno is tested before close can change it.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS)
            ++*timedOut;
        ::close(fd);
        return InvalidHandle;
    }
    const Handle handle = nextHandle++;
    connections.insert(handle, std::make_shared<SocketConnection>(fd));
    return handle;
}

bool SocketFolderDriver::close(Handle handle)
{
    const auto connection = connections.take(handle);
    if (!connection)
        return false;
    // The explicit shutDown fails requests still waiting at once, even if something else still
    // shares the connection.
    connection->shutDown();
    return true;
}

Outcome SocketFolderDriver::start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out,
                                  quint32 outCapacity, quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending,
                                  int)
{
    *bytesReturned = 0;
    const auto connection = connections.value(handle);
    if (!connection)
        return Outcome::Failed;
    // A direct transfer hands the simulator the caller's buffer as well, so
    // an OUT transfer carries its data.
    const bool direct = code == Code::DirectTransfer;
    // The sum is formed in 64 bits so that large lengths cannot wrap: 8 head bytes, 40 of input
    // and, for a direct transfer, 512 of buffer make 560.
    const quint64 payloadLength = SocketMessage::RequestHeadSize + quint64(inLength) + (direct ? outCapacity : 0);
    if (payloadLength > quint64(SocketMessage::MaxPayload) || (inLength > 0 && !in)
        || (outCapacity > 0 && !out))
        return Outcome::Failed;
    QByteArray payload(SocketMessage::RequestHeadSize, '\0');
    writeLe32(reinterpret_cast<uchar*>(payload.data()), code);
    writeLe32(reinterpret_cast<uchar*>(payload.data()) + 4, outCapacity);
    payload.append(reinterpret_cast<const char*>(in), static_cast<int>(inLength));
    if (direct)
        payload.append(reinterpret_cast<const char*>(out), static_cast<int>(outCapacity));
    // out goes along because the answer is written straight into it later, when the slot is
    // completed.
    auto slot = connection->send(payload, out, outCapacity);
    if (!slot) {
        if (connection->sendTimedOut())
            ++*timedOut;
        return Outcome::Failed;
    }
    *pending = std::make_unique<SocketPendingRequest>(connection, slot, longestWaitMs, timedOut);
    return Outcome::Pending;
}

int SocketFolderDriver::sendBoundMs() const
{
    // A longestWaitMs above 0 can shorten the bound but not lengthen it.
    return longestWaitMs > 0 ? qMin(longestWaitMs, SynchronousBoundMs) : SynchronousBoundMs;
}

} // namespace UsbDriver
} // namespace Verdalo
