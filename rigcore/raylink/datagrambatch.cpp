/*
 * Lays datagrams out as the mmsghdr array of a sendmmsg call, in fixed arrays inside the object.
 * fill() restarts both counters and walks the datagrams in order, each one either opening a
 * message or growing the last; datagramsIn() and firstIsSegmented() read the per-message counts
 * afterwards. The headers point into the object's own arrays and at the caller's payload bytes, so
 * until the send is done the batch must stay where it is and the payloads must stay alive.
 */
#include "raylink/datagrambatch.h"

#ifdef Q_OS_LINUX
#include "raylink/raylinkprotocol.h"

#include <arpa/inet.h>

#include <cstring>

namespace ZRRigcore {

RIGCORE_TICK_PATH void DatagramBatch::fill(const RSocket::OutgoingDatagram* datagrams, int count, bool segmenting)
{
    messagesFilled = 0;
    piecesFilled = 0;
    for (int i = 0; i < qMin(count, int(RSocket::MaxBatch)); ++i) {
        const RSocket::OutgoingDatagram& datagram = datagrams[i];
        if (segmenting && messagesFilled > 0) {
            const int last = messagesFilled - 1;
            // Comparing with the direct neighbour is enough: a message only grows by datagrams
            // equal to the one before, so its whole run shares one destination and length.
            const RSocket::OutgoingDatagram& previous = datagrams[i - 1];
            const bool sameRun = previous.destination == datagram.destination && previous.length == datagram.length;
            // The segment size is 16 bits wide and 0 means no segmenting.
            const bool cuttable = datagram.length > 0 && datagram.length <= 0xFFFF;
            // With 1472-byte datagrams 44 fit (64768 bytes) and the 45th (66240) opens a new
            // message, the limit being 65507. The product is 64-bit because the length has not
            // been bounded on its own here.
            const bool fits = qint64(carried[last] + 1) * datagram.length <= MaxMessageBytes;
            if (sameRun && cuttable && fits) {
                addSegment(datagram);
                continue;
            }
        }
        startMessage(datagram);
    }
}

RIGCORE_TICK_PATH void DatagramBatch::startMessage(const RSocket::OutgoingDatagram& datagram)
{
    const int index = messagesFilled++;
    sockaddr_in& destination = destinations[index];
    std::memset(&destination, 0, sizeof destination);
    destination.sin_family = AF_INET;
    destination.sin_port = htons(RaylinkWire::Port);
    destination.sin_addr.s_addr = htonl(datagram.destination);

    iovec& piece = pieces[piecesFilled++];
    piece.iov_base = const_cast<char*>(datagram.data);
    piece.iov_len = size_t(datagram.length);

    mmsghdr& message = messageList[index];
    // Also drops the control pointer of an earlier fill, so a message with one datagram asks for
    // no segmenting.
    std::memset(&message, 0, sizeof message);
    message.msg_hdr.msg_name = &destination;
    message.msg_hdr.msg_namelen = sizeof destination;
    message.msg_hdr.msg_iov = &piece;
    message.msg_hdr.msg_iovlen = 1;
    carried[index] = 1;
}

RIGCORE_TICK_PATH void DatagramBatch::addSegment(const RSocket::OutgoingDatagram& datagram)
{
    const int index = messagesFilled - 1;
    mmsghdr& message = messageList[index];
    iovec& lastPiece = pieces[piecesFilled - 1];
    if (static_cast<const char*>(lastPiece.iov_base) + lastPiece.iov_len == datagram.data) {
        lastPiece.iov_len += size_t(datagram.length);
    } else {
        // Each datagram adds at most one piece, so the pieces array cannot outgrow MaxBatch.
        iovec& piece = pieces[piecesFilled++];
        piece.iov_base = const_cast<char*>(datagram.data);
        piece.iov_len = size_t(datagram.length);
        ++message.msg_hdr.msg_iovlen;
    }

    // True only when the second datagram joins (the count goes from 1 to 2); later ones share the
    // length already written.
    if (carried[index]++ == 1) {
        SegmentControl& control = controls[index];
        std::memset(&control, 0, sizeof control);
        message.msg_hdr.msg_control = control.bytes;
        message.msg_hdr.msg_controllen = sizeof control.bytes;
        cmsghdr* header = CMSG_FIRSTHDR(&message.msg_hdr);
        header->cmsg_level = SOL_UDP;
        header->cmsg_type = UDP_SEGMENT;
        header->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
        const std::uint16_t segmentSize = std::uint16_t(datagram.length);
        std::memcpy(CMSG_DATA(header), &segmentSize, sizeof segmentSize);
    }
}

RIGCORE_TICK_PATH int DatagramBatch::datagramsIn(int sentMessages) const
{
    int datagrams = 0;
    // A failed send's -1 runs no iteration and gives 0.
    for (int i = 0; i < qMin(sentMessages, messagesFilled); ++i)
        datagrams += carried[i];
    return datagrams;
}

RIGCORE_TICK_PATH bool DatagramBatch::firstIsSegmented() const
{
    return messagesFilled > 0 && carried[0] > 1;
}

} // namespace ZRRigcore

#endif // Q_OS_LINUX
