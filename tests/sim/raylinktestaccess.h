#ifndef VERDALO_SIM_RAYLINKTESTACCESS_H
#define VERDALO_SIM_RAYLINKTESTACCESS_H

#include "raylink/raylink.h"
#include "raylink/rsocket.h"

#include <QByteArray>
#include <QHostAddress>

#include <cstring>
#include <memory>

#include <linux/net_tstamp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ZRRigcore {

// Hands a datagram to the endpoint's reply decoder as if its socket had just
// received it. The bytes are copied into a heap block of exactly the
// datagram's size, so that under AddressSanitizer any read past the end of
// the datagram is reported rather than landing in a larger buffer.
class RaylinkTestAccess
{
public:
    static void deliver(Raylink& endpoint, const QByteArray& datagram, const QHostAddress& sender)
    {
        const int size = datagram.size();
        std::unique_ptr<uchar[]> exact(new uchar[size > 0 ? size : 1]);
        if (size > 0)
            std::memcpy(exact.get(), datagram.constData(), size_t(size));
        // An empty datagram gets a pointer whose first byte is already past
        // the data: a one-byte block read at offset 0 would go unnoticed, so
        // hand over the end of the block instead.
        const uchar* data = size > 0 ? exact.get() : exact.get() + 1;
        endpoint.dispatchDatagram(data, size, sender);
    }

    // Every line about a dropped datagram is written, none held back as
    // in a flood: for tests that check the line of each datagram.
    static void writeEveryDropLine(Raylink& endpoint) { endpoint.droppedReplies = DroppedReplyLog(0); }

    // How many bytes of datagrams not yet read the endpoint's socket holds.
    static int receiveBufferSize(Raylink& endpoint)
    {
        return endpoint.socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    }

    // A queue that holds only a few datagrams: a burst sent while the
    // endpoint does not read overflows it, so the system drops datagrams
    // whenever a test wants it to.
    static void setReceiveBufferSize(Raylink& endpoint, int bytes)
    {
        endpoint.socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
    }

    // Asks the system for more control messages with every datagram than
    // the endpoint's reads have room for (the type of service, the original
    // destination, a second kind of time stamp). False when it refuses.
    static bool addControlMessages(Raylink& endpoint)
    {
        const int descriptor = int(endpoint.socket->socketDescriptor());
        const int on = 1;
        const int stamps = SOF_TIMESTAMPING_RX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE;
        return ::setsockopt(descriptor, IPPROTO_IP, IP_RECVTOS, &on, sizeof on) == 0
               && ::setsockopt(descriptor, IPPROTO_IP, IP_RECVORIGDSTADDR, &on, sizeof on) == 0
               && ::setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMPING, &stamps, sizeof stamps) == 0;
    }

    // The port the endpoint's socket is bound to now.
    static quint16 localPort(Raylink& endpoint) { return endpoint.socket->localPort(); }

    // From now on the system refuses every datagram the endpoint sends, as
    // it does when the network goes away under the program; replies are
    // still received. (Closing the socket would not do: Qt binds a closed
    // UDP socket again on the next send.) On an unconnected UDP socket the
    // call reports ENOTCONN, yet the shutdown takes effect.
    static void refuseSends(Raylink& endpoint)
    {
        ::shutdown(int(endpoint.socket->socketDescriptor()), SHUT_WR);
    }
};

} // namespace ZRRigcore

#endif
