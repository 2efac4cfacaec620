#ifndef ZRRIGCORE_DATAGRAMBATCH_H
#define ZRRIGCORE_DATAGRAMBATCH_H

#include "raylink/rsocket.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>

// The socket option and message header that ask for a segmented send, as
// the kernel numbers them, for C libraries that do not name them yet.
#ifndef SOL_UDP
#define SOL_UDP 17
#endif
#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif

namespace ZRRigcore {

// The messages of one batch call (sendmmsg) for up to RSocket::MaxBatch
// datagrams, in their order. Segmented, a run of datagrams that go to the
// same destination with the same length shares one message that asks the
// system to cut it into datagrams of that length (UDP_SEGMENT): on the wire
// they are the same datagrams, but the system walks its send path once for
// the run instead of once per datagram. Unsegmented, every datagram is a
// message of its own.
class DatagramBatch
{
public:
    // The most one IPv4 UDP message can carry: 0xFFFF less the IP and UDP
    // headers. A segmented message stays within it.
    static constexpr int MaxMessageBytes = 0xFFFF - 20 - 8;

    // Puts count (at most RSocket::MaxBatch) datagrams into the messages.
    void fill(const RSocket::OutgoingDatagram* datagrams, int count, bool segmenting);

    mmsghdr* messages() { return messageList; }
    int messageCount() const { return messagesFilled; }
    // How many datagrams the first sentMessages messages carry.
    int datagramsIn(int sentMessages) const;
    // Whether the first message carries more than one datagram.
    bool firstIsSegmented() const;

private:
    // Starts the message of datagram, without segments.
    void startMessage(const RSocket::OutgoingDatagram& datagram);
    // Adds datagram to the message before it; its bytes often follow the
    // previous datagram's in memory, and then they extend its piece.
    void addSegment(const RSocket::OutgoingDatagram& datagram);

    union SegmentControl {
        char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
        cmsghdr alignment;
    };

    mmsghdr messageList[RSocket::MaxBatch];
    sockaddr_in destinations[RSocket::MaxBatch];
    SegmentControl controls[RSocket::MaxBatch];
    iovec pieces[RSocket::MaxBatch];
    // Datagrams in each message.
    int carried[RSocket::MaxBatch];
    int messagesFilled = 0;
    int piecesFilled = 0;
};

} // namespace ZRRigcore

#endif // Q_OS_LINUX

#endif
