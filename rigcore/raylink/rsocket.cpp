#include "raylink/rsocket.h"

#include "addresstext.h"
#include "raylink/datagrambatch.h"
#include "raylink/raylinkprotocol.h"
#include "rigcorelogging.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include <QElapsedTimer>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#endif

namespace ZRRigcore {

namespace {

// A full send buffer refuses a datagram or a batch only for the moment.
bool momentarilyFull(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
}

} // namespace

RSocket::RSocket(QObject* parent)
    : QUdpSocket(parent)
    , broadcastAddr(QHostAddress::Broadcast)
    , netmaskValue(0)
    , sendsDirectly(false)
    , readsDirectly(false)
    , systemDropCount(0)
    , lossEvents(0)
    , arrivedAtMs(0)
    , cachedText{}
    , cachedDestination(0)
    , cachedReadable(false)
    , descriptor(-1)
    , sendBufferAsked(0)
    , waitWindowStartNs(0)
    , waitedInWindowNs(0)
    , refusedCount(0)
{
    closing = connect(this, &QIODevice::aboutToClose, this, [this] { descriptor = -1; });
    if (!bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        qCWarning(lcRaylink).nospace().noquote() << "RSocket failed to bind to port: " << errorString();
    else
        setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    interfaceAddress = QUdpSocket::localAddress();
    noteBinding();
}

RSocket::~RSocket()
{
    // The socket's own destructor closes it, when this part of it is gone.
    disconnect(closing);
}

void RSocket::noteBinding()
{
    descriptor = int(socketDescriptor());
    const bool bound = state() == QAbstractSocket::BoundState && descriptor != -1;
    sendsDirectly = bound && QUdpSocket::localAddress().protocol() == QAbstractSocket::IPv4Protocol;
    readsDirectly = false;
    // A new socket counts its drops from zero, and what waited in the old
    // one's queue is gone: a loss for whoever awaited an answer there.
    systemDropCount = 0;
    ++lossEvents;
    // A new binding is a new socket, with the system's send buffer.
    sendBufferAsked = 0;
#if defined(Q_OS_LINUX) && defined(SO_RXQ_OVFL)
    // With this option every datagram read carries the system's count of
    // the datagrams it dropped on this socket so far (once there are any);
    // with the second, the time it arrived, which a reader that was busy
    // reads late.
    const int on = 1;
    readsDirectly = bound && ::setsockopt(descriptor, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
    if (readsDirectly)
        ::setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on);
#endif
}

qint64 RSocket::monotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

#ifdef Q_OS_UNIX
qint64 RSocket::arrivalFromStamp(const timeval& stamp)
{
    // The stamp is on the wall clock; what counts is how long ago it was.
    timespec wall;
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const qint64 ageMs = (qint64(wall.tv_sec) - qint64(stamp.tv_sec)) * 1000
                         + (qint64(wall.tv_nsec) / 1000000 - qint64(stamp.tv_usec) / 1000);
    const qint64 now = monotonicMs();
    // A wall clock set back meanwhile would put the arrival in the future.
    return ageMs > 0 ? now - ageMs : now;
}
#endif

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
        for (;;) {
            sent = ::sendto(int(socketDescriptor()), data, size_t(length), 0,
                            reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
            if (sent >= 0)
                break;
            if (errno == EINTR)
                continue;
            // A full send buffer only means "not yet".
            if (momentarilyFull(errno) && waitForRoom())
                continue;
            break;
        }
        if (sent < 0) {
            const int error = errno;
            setSocketError(error == EMSGSIZE ? QAbstractSocket::DatagramTooLargeError : QAbstractSocket::NetworkError);
            setErrorString(qt_error_string(error));
            noteRefused(1, errorString());
            return false;
        }
        return true;
    }
#endif
    if (writeDatagram(data, length, QHostAddress(address), RaylinkWire::Port) == -1) {
        noteRefused(1, errorString());
        return false;
    }
    return true;
}

RIGCORE_TICK_PATH void RSocket::reserveSendBuffer(qint64 bytes)
{
    if (bytes <= sendBufferAsked || socketDescriptor() == -1)
        return;
    // The socket option is an int; asking for more than it holds is asking
    // for the most the system allows anyway.
    const qint64 asked = qMin<qint64>(bytes, std::numeric_limits<int>::max());
    setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(asked));
    sendBufferAsked = asked;
}

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

bool RSocket::waitForRoom()
{
#ifdef Q_OS_UNIX
    const qint64 started = monotonicNs();
    if (started - waitWindowStartNs >= qint64(WaitWindowMs) * 1000000) {
        waitWindowStartNs = started;
        waitedInWindowNs = 0;
    }
    const qint64 left = qint64(WaitBudgetMs) * 1000000 - waitedInWindowNs;
    if (left <= 0)
        return false;
    pollfd socket = {int(socketDescriptor()), POLLOUT, 0};
    // Rounded up: a wait shorter than a millisecond would end at once.
    const int ready = ::poll(&socket, 1, int((left + 999999) / 1000000));
    waitedInWindowNs += monotonicNs() - started;
    return ready > 0 && (socket.revents & POLLOUT);
#else
    return false;
#endif
}

void RSocket::noteRefused(int datagrams, const QString& why)
{
    if (datagrams <= 0)
        return;
    refusedCount += quint64(datagrams);
    const QString line = QStringLiteral("RSocket write error: ") + why;
    refusals.write(line, line, datagrams);
}

bool RSocket::broadcast(const char* data, qint64 length)
{
    return sendTo(broadcastAddr.toString().toLatin1().constData(), data, length);
}

bool RSocket::receiveDirectly(char* buffer, qint64 size, QHostAddress* sender, qint64* received)
{
#if defined(Q_OS_LINUX) && defined(SO_RXQ_OVFL)
    if (!readsDirectly)
        return false;
    sockaddr_storage from;
    iovec data = {buffer, size_t(size)};
    // Room for every control message the socket may carry: the drop count
    // and the arrival time asked for here, and the address and hop-count
    // messages the socket's own layer turns on (IPv4 and IPv6 forms). A read
    // whose messages did not all fit is told by MSG_CTRUNC.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32)) + CMSG_SPACE(sizeof(timeval))
                                  + CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(in6_pktinfo))
                                  + 2 * CMSG_SPACE(sizeof(int))];
    msghdr message = {};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t length;
    do {
        length = ::recvmsg(int(socketDescriptor()), &message, MSG_DONTWAIT);
    } while (length < 0 && errno == EINTR);
    if (length < 0)
        return false;
    arrivedAtMs = monotonicMs();
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET)
            continue;
        if (header->cmsg_type == SO_RXQ_OVFL && header->cmsg_len >= CMSG_LEN(sizeof(quint32))) {
            quint32 count = 0;
            std::memcpy(&count, CMSG_DATA(header), sizeof count);
            if (count != systemDropCount) {
                systemDropCount = count;
                ++lossEvents;
            }
        } else if (header->cmsg_type == SO_TIMESTAMP && header->cmsg_len >= CMSG_LEN(sizeof(timeval))) {
            timeval stamp;
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            arrivedAtMs = arrivalFromStamp(stamp);
        }
    }
    // The drop count may have been among the messages that did not fit:
    // whether datagrams were lost is then unknown, which counts as a loss.
    if (message.msg_flags & MSG_CTRUNC)
        ++lossEvents;
    if (sender)
        *sender = QHostAddress(reinterpret_cast<const sockaddr*>(&from));
    *received = length;
    return true;
#else
    Q_UNUSED(buffer)
    Q_UNUSED(size)
    Q_UNUSED(sender)
    Q_UNUSED(received)
    return false;
#endif
}

namespace {

#ifdef Q_OS_LINUX
bool systemKnowsSegments(int descriptor)
{
    int segmentSize = 0;
    socklen_t length = sizeof segmentSize;
    return ::getsockopt(descriptor, SOL_UDP, UDP_SEGMENT, &segmentSize, &length) == 0;
}

RSocket::BatchSend batchSend = ::sendmmsg;
RSocket::SegmentCheck segmentCheck = systemKnowsSegments;
// Set once the system has refused a batch where a lone datagram went: the
// call is missing or forbidden, and every batch would only cost a failed
// call before its datagrams go one by one.
std::atomic<bool> batchesRefused{false};

// What is known of segmented messages. Refused is set once the system has
// refused one whose datagrams then went unsegmented: the option is missing,
// or the route's device cannot finish the datagrams' checksums for it, and
// every segmented batch would cost a failed call before going unsegmented.
enum Segments { NotAskedYet, Taken, Refused };
std::atomic<int> segments{NotAskedYet};

void refuseSegments(const QString& why)
{
    segments = Refused;
    qCDebug(lcRaylink).nospace().noquote() << "RSocket: segmented sends refused (" << why
                                           << "); sending every datagram as a message of its own";
}

RIGCORE_TICK_PATH bool segmentsTaken(int descriptor)
{
    const int known = segments.load(std::memory_order_relaxed);
    if (known != NotAskedYet)
        return known == Taken;
    if (!segmentCheck(descriptor)) {
        refuseSegments(QStringLiteral("the system does not know them"));
        return false;
    }
    segments = Taken;
    return true;
}
#else
RSocket::BatchSend batchSend = nullptr;
RSocket::SegmentCheck segmentCheck = nullptr;
std::atomic<bool> batchesRefused{true};
#endif

} // namespace

RSocket::BatchSend RSocket::installBatchSend(BatchSend call)
{
    const BatchSend previous = batchSend;
#ifdef Q_OS_LINUX
    batchSend = call ? call : ::sendmmsg;
    batchesRefused = false;
    segments = NotAskedYet;
#else
    batchSend = call;
    batchesRefused = call == nullptr;
#endif
    return previous;
}

RSocket::SegmentCheck RSocket::installSegmentCheck(SegmentCheck check)
{
    const SegmentCheck previous = segmentCheck;
#ifdef Q_OS_LINUX
    segmentCheck = check ? check : systemKnowsSegments;
    segments = NotAskedYet;
#else
    segmentCheck = check;
#endif
    return previous;
}

RIGCORE_TICK_PATH int RSocket::sendEach(const OutgoingDatagram* datagrams, int count)
{
    int taken = 0;
    int next = 0;
#ifdef Q_OS_LINUX
    DatagramBatch batch;
    // After the system refused a batch's segmented first message: the error,
    // while the batch goes again unsegmented. If its first datagram goes
    // that way, segmenting was what the system refused.
    bool resendingUnsegmented = false;
    int segmentedError = 0;
    while (next < count && sendsDirectly && !batchesRefused.load(std::memory_order_relaxed)) {
        const int batched = qMin(count - next, int(MaxBatch));
        batch.fill(datagrams + next, batched, !resendingUnsegmented && segmentsTaken(descriptor));
        const int messages = batch.messageCount();
        int sent;
        do {
            sent = batchSend(descriptor, batch.messages(), unsigned(messages), 0);
        } while (sent < 0 && errno == EINTR);
        if (sent > 0) {
            if (resendingUnsegmented && !momentarilyFull(segmentedError))
                refuseSegments(qt_error_string(segmentedError));
            resendingUnsegmented = false;
            // Usually the whole batch went: the count of its datagrams is
            // known without a look at the messages, which the system call
            // has pushed out of the cache.
            const int went = sent == messages ? batched : batch.datagramsIn(sent);
            taken += went;
            next += went;
            continue;
        }
        const int error = sent < 0 ? errno : 0;
        if (batch.firstIsSegmented()) {
            resendingUnsegmented = true;
            segmentedError = error;
            continue;
        }
        resendingUnsegmented = false;
        if (momentarilyFull(error)) {
            // The send buffer is full: the batch goes again once the system
            // has taken more. Only a datagram that still finds no room
            // within the wait budget is dropped.
            if (!waitForRoom()) {
                noteRefused(1, qt_error_string(error));
                ++next;
            }
            continue;
        }
        // The batch's first datagram did not go. On its own it takes the way
        // of every other datagram, which sends it or reports why not; if it
        // goes that way, the system refuses batches as such.
        const bool alone = sendTo(datagrams[next].destination, datagrams[next].data, datagrams[next].length);
        if (alone) {
            ++taken;
            batchesRefused = true;
            qCDebug(lcRaylink).nospace().noquote() << "RSocket: batched sends refused (" << qt_error_string(error)
                                                   << "); sending one datagram at a time";
        }
        ++next;
    }
#endif
    for (; next < count; ++next) {
        if (sendTo(datagrams[next].destination, datagrams[next].data, datagrams[next].length))
            ++taken;
    }
    return taken;
}

bool RSocket::receive(char* buffer, qint64 size, QHostAddress* sender, qint64* received)
{
    *received = 0;
    if (receiveDirectly(buffer, size, sender, received))
        return true;
    arrivedAtMs = monotonicMs();
    // Nothing there (or a read error, which the socket's own read reports):
    // the socket's own read ends its wait for a read, as described above,
    // and takes a datagram that arrived in between.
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
