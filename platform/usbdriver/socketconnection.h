#ifndef VERDALO_SOCKETCONNECTION_H
#define VERDALO_SOCKETCONNECTION_H

#include "usbdriver.h"

#include <QByteArray>

#include <deque>
#include <memory>

namespace Verdalo {
namespace UsbDriver {

// The message form on the socket: a type byte, a u16 LE payload length and
// the payload.
namespace SocketMessage {
constexpr char Request = 'Q';
constexpr char Answer = 'q';
constexpr int HeaderSize = 3;
constexpr int RequestHeadSize = 8; // u32 code, u32 output capacity
constexpr int AnswerHeadSize = 8;  // u32 status, u32 bytes returned
constexpr int MaxPayload = 0xFFFF;
} // namespace SocketMessage

// One request sent on a connection and waiting for its answer.
struct SocketRequestSlot
{
    uchar* out = nullptr; // null once the caller has let go of the request
    quint32 outCapacity = 0;
    bool done = false;
    bool succeeded = false;
    quint32 bytesReturned = 0;
};

// A connection to one simulated device: sends requests and matches the
// answers, which arrive in request order, to the requests still waiting.
class SocketConnection : public std::enable_shared_from_this<SocketConnection>
{
public:
    explicit SocketConnection(int fd);
    ~SocketConnection();
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // Sends one request; null when it could not be sent.
    std::shared_ptr<SocketRequestSlot> send(const QByteArray& payload, uchar* out, quint32 outCapacity);
    // True when a send failed because the simulator took in nothing for
    // the socket's send time-out.
    bool sendTimedOut() const { return sendTimeOut; }
    // Reads answers until slot is done or ms milliseconds have passed
    // (negative: no limit). True when the slot is done.
    bool waitFor(const SocketRequestSlot& slot, int ms);
    // Ends the connection; every waiting request fails.
    void shutDown();

private:
    bool readAnswers(int ms);
    bool takeAnswer();
    void failAll();

    int fd;
    bool sendTimeOut = false;
    QByteArray inbox;
    std::deque<std::shared_ptr<SocketRequestSlot>> waiting;
};

} // namespace UsbDriver
} // namespace Verdalo

#endif
