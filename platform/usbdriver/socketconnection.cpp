/*
 * Carries requests to a simulated device over one stream socket and pairs the answers with them by
 * order alone: send appends a slot to the waiting queue, and takeAnswer completes the one at the
 * front. Nothing is read in the background; bytes move from socket to inbox to slot while a caller
 * is in waitFor. Broken framing or a lost peer ends in shutDown, which fails whatever still waits.
 */
#include "socketconnection.h"

#include "usbrequestblock.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Verdalo {
namespace UsbDriver {

SocketConnection::SocketConnection(int fd)
    : fd(fd)
{
}

SocketConnection::~SocketConnection()
{
    shutDown();
}

std::shared_ptr<SocketRequestSlot> SocketConnection::send(const QByteArray& payload, uchar* out, quint32 outCapacity)
{
    if (fd < 0 || payload.size() > SocketMessage::MaxPayload)
        return nullptr;
    QByteArray message(SocketMessage::HeaderSize, '\0');
    message[0] = SocketMessage::Request;
    // A payload of 300 bytes gets the length bytes 0x2C 0x01.
    writeLe16(reinterpret_cast<uchar*>(message.data()) + 1, static_cast<quint16>(payload.size()));
    message.append(payload);
    qint64 sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent, static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // Part of the message may already be out, and the peer could not find the next message
        // boundary, so the connection ends. errno is read before shutDown, whose close call may
        // change it.
        if (n <= 0) {
            sendTimeOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            shutDown();
            return nullptr;
        }
        sent += n;
    }
    auto slot = std::make_shared<SocketRequestSlot>();
    slot->out = out;
    slot->outCapacity = outCapacity;
    waiting.push_back(slot);
    return slot;
}

bool SocketConnection::waitFor(const SocketRequestSlot& slot, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // A closed connection has failed every request it held, so the loop
    // ends there too.
    while (!slot.done && fd >= 0) {
        // One answer is taken per round; it may belong to an earlier request, so slot is checked
        // again before more is read.
        if (takeAnswer())
            continue;
        int left = -1;
        if (ms >= 0) {
            // The remaining time is worked out anew each round, since readAnswers may return
            // early: 30 ms into a wait of 100, 70 are left.
            left = ms - static_cast<int>(elapsed.elapsed());
            if (left <= 0)
                return false;
        }
        readAnswers(left);
    }
    return slot.done;
}

bool SocketConnection::readAnswers(int ms)
{
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR)
        return false;
    if (ready <= 0)
        return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return false;
    if (n <= 0) {
        // The simulator went away: nothing it owed will come.
        shutDown();
        return false;
    }
    inbox.append(chunk, static_cast<int>(n));
    return true;
}

// True means the state changed and the caller should look again, also when the connection was
// closed; false means more bytes are needed.
bool SocketConnection::takeAnswer()
{
    if (inbox.size() < SocketMessage::HeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(inbox.constData());
    const int payloadLength = readLe16(bytes + 1);
    if (inbox.at(0) != SocketMessage::Answer || payloadLength < SocketMessage::AnswerHeadSize || waiting.empty()) {
        qDebug() << "USB driver socket: unexpected answer, connection closed.";
        shutDown();
        return true;
    }
    if (inbox.size() < SocketMessage::HeaderSize + payloadLength)
        return false;
    const uchar* payload = bytes + SocketMessage::HeaderSize;
    const quint32 status = readLe32(payload);
    const quint32 count = readLe32(payload + 4);
    const quint32 outputLength = static_cast<quint32>(payloadLength - SocketMessage::AnswerHeadSize);
    std::shared_ptr<SocketRequestSlot> slot = waiting.front();
    waiting.pop_front();
    slot->done = true;
    // An oversized answer fails its own request and is still removed from inbox whole, so the
    // following answers stay aligned.
    if (outputLength > slot->outCapacity) {
        qDebug() << "USB driver socket: answer longer than the request's buffer, dropped.";
        slot->succeeded = false;
    } else {
        if (slot->out && outputLength > 0)
            std::memcpy(slot->out, payload + SocketMessage::AnswerHeadSize, outputLength);
        slot->succeeded = status == 0;
        slot->bytesReturned = qMin(count, slot->outCapacity);
    }
    // payload points into inbox, so this comes after the last use of it.
    inbox.remove(0, SocketMessage::HeaderSize + payloadLength);
    return true;
}

void SocketConnection::failAll()
{
    for (const auto& slot : waiting)
        slot->done = true;
    waiting.clear();
}

void SocketConnection::shutDown()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    inbox.clear();
    failAll();
}

} // namespace UsbDriver
} // namespace Verdalo
