#include "raylink/rsocket.h"

#include "addresstext.h"
#include "raylink/raylinkprotocol.h"
#include "rigcorelogging.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace ZRRigcore {

namespace {
// A discovery makes every supply on the network answer at once; the
// system's default receive buffer holds only a few hundred replies, so a
// large installation would lose some. The kernel caps the request at what
// the system allows.
const int ReceiveBufferBytes = 4 << 20;
}

RSocket::RSocket(QObject* parent)
    : QUdpSocket(parent)
    , broadcastAddr(QHostAddress::Broadcast)
    , netmaskValue(0)
    , sendsDirectly(false)
    , cachedText{}
    , cachedDestination(0)
    , cachedReadable(false)
{
    if (!bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        qCWarning(lcRaylink).nospace().noquote() << "RSocket failed to bind to port: " << errorString();
    else
        setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    interfaceAddress = QUdpSocket::localAddress();
    noteBinding();
}

void RSocket::noteBinding()
{
    sendsDirectly = state() == QAbstractSocket::BoundState && socketDescriptor() != -1
        && QUdpSocket::localAddress().protocol() == QAbstractSocket::IPv4Protocol;
}

bool RSocket::bindToInterface(QNetworkAddressEntry& entry)
{
    disconnectFromHost();
    if (state() != QAbstractSocket::UnconnectedState)
        waitForDisconnected(30000);

    if (!bind(entry.ip(), 0)) {
        noteBinding();
        qCWarning(lcRaylink).nospace().noquote() << "bind failed: " << errorString();
        return false;
    }
    noteBinding();
    setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    broadcastAddr = entry.broadcast();
    interfaceAddress = entry.ip();
    netmaskValue = entry.netmask().toIPv4Address();
    return true;
}

bool RSocket::destinationFor(const char* address, quint32* destination)
{
    const size_t length = address ? std::strlen(address) : 0;
    const bool cacheable = address && length < sizeof(cachedText);
    if (cacheable && std::memcmp(cachedText, address, length + 1) == 0) {
        *destination = cachedDestination;
        return cachedReadable;
    }
    const bool readable = Verdalo::Net::parseAddressText(address, destination);
    if (cacheable) {
        std::memcpy(cachedText, address, length + 1);
        cachedDestination = *destination;
        cachedReadable = readable;
    }
    return readable;
}

bool RSocket::sendTo(const char* address, const char* data, qint64 length)
{
    quint32 destination = 0;
    // The system would take a missing address for this host itself, so an
    // unreadable text is refused here like a send the socket refuses.
    if (!destinationFor(address, &destination)) {
        qCWarning(lcRaylink).nospace().noquote() << "RSocket write error: unreadable address \""
                                     << QString::fromLatin1(address ? address : "") << "\"";
        return false;
    }
    return sendTo(destination, data, length);
}

bool RSocket::sendTo(quint32 address, const char* data, qint64 length)
{
#ifdef Q_OS_UNIX
    if (sendsDirectly) {
        sockaddr_in destination;
        std::memset(&destination, 0, sizeof destination);
        destination.sin_family = AF_INET;
        destination.sin_port = htons(RaylinkWire::Port);
        destination.sin_addr.s_addr = htonl(address);
        ssize_t sent;
        do {
            sent = ::sendto(int(socketDescriptor()), data, size_t(length), 0,
                            reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            const int error = errno;
            setSocketError(error == EMSGSIZE ? QAbstractSocket::DatagramTooLargeError : QAbstractSocket::NetworkError);
            setErrorString(qt_error_string(error));
            qCWarning(lcRaylink).nospace().noquote() << "RSocket write error: " << errorString();
            return false;
        }
        return true;
    }
#endif
    if (writeDatagram(data, length, QHostAddress(address), RaylinkWire::Port) == -1) {
        qCWarning(lcRaylink).nospace().noquote() << "RSocket write error: " << errorString();
        return false;
    }
    return true;
}

bool RSocket::broadcast(const char* data, qint64 length)
{
    return sendTo(broadcastAddr.toString().toLatin1().constData(), data, length);
}

bool RSocket::receive(char* buffer, qint64 size, QHostAddress* sender, qint64* received)
{
    *received = 0;
    const qint64 length = readDatagram(buffer, size, sender);
    if (length < 0) {
        // An empty socket answers with a temporary error: not a fault.
        if (error() != QAbstractSocket::TemporaryError)
            qCWarning(lcRaylink).nospace().noquote() << "RSocket read error: " << errorString();
        return false;
    }
    *received = length;
    return true;
}

} // namespace ZRRigcore
