#include "raylink/rsocket.h"

#include "addresstext.h"
#include "raylink/raylinkprotocol.h"
#include "rigcorelogging.h"

#include <cstring>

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
    , cachedText{}
{
    if (!bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        qCWarning(lcRaylink).nospace().noquote() << "RSocket failed to bind to port: " << errorString();
    else
        setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    interfaceAddress = QUdpSocket::localAddress();
}

bool RSocket::bindToInterface(QNetworkAddressEntry& entry)
{
    disconnectFromHost();
    if (state() != QAbstractSocket::UnconnectedState)
        waitForDisconnected(30000);

    if (!bind(entry.ip(), 0)) {
        qCWarning(lcRaylink).nospace().noquote() << "bind failed: " << errorString();
        return false;
    }
    setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    broadcastAddr = entry.broadcast();
    interfaceAddress = entry.ip();
    netmaskValue = entry.netmask().toIPv4Address();
    return true;
}

const QHostAddress& RSocket::destinationFor(const char* address)
{
    const size_t length = address ? std::strlen(address) : 0;
    const bool cacheable = address && length < sizeof(cachedText);
    if (cacheable && std::memcmp(cachedText, address, length + 1) == 0)
        return cachedDestination;

    QHostAddress& destination = cacheable ? cachedDestination : uncachedDestination;
    quint32 value = 0;
    if (Verdalo::Net::parseAddressText(address, &value))
        destination.setAddress(value);
    else
        destination.clear();
    if (cacheable)
        std::memcpy(cachedText, address, length + 1);
    return destination;
}

bool RSocket::sendTo(const char* address, const char* data, qint64 length)
{
    const QHostAddress& destination = destinationFor(address);
    // The system would take a missing address for this host itself, so an
    // unreadable text is refused here like a send the socket refuses.
    if (destination.isNull()) {
        qCWarning(lcRaylink).nospace().noquote() << "RSocket write error: unreadable address \""
                                     << QString::fromLatin1(address ? address : "") << "\"";
        return false;
    }
    if (writeDatagram(data, length, destination, RaylinkWire::Port) == -1) {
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
    if (!hasPendingDatagrams())
        return false;
    const qint64 length = readDatagram(buffer, size, sender);
    if (length < 0) {
        qCWarning(lcRaylink).nospace().noquote() << "RSocket read error: " << errorString();
        return false;
    }
    *received = length;
    return true;
}

} // namespace ZRRigcore
