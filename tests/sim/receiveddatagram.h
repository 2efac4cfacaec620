#ifndef VERDALO_SIM_RECEIVEDDATAGRAM_H
#define VERDALO_SIM_RECEIVEDDATAGRAM_H

#include <QByteArray>
#include <QHostAddress>
#include <QtGlobal>

#include <functional>

class QUdpSocket;

namespace Verdalo {
namespace Testing {

// A datagram as the simulator received it, kept byte for byte.
struct ReceivedDatagram
{
    // receiver: ListenerIndex for the broadcast listener on 0.0.0.0:6038,
    // else the index of the supply whose socket received it.
    static const int ListenerIndex = -1;

    // Takes every datagram waiting on the socket, in order, handing each to
    // handle. The first read is made even when the socket's peek finds
    // nothing: the event loop can wake a socket with nothing to read, and a
    // socket whose wake-up is not followed by a read never signals again.
    static void takeAll(QUdpSocket& socket, int receiver, const std::function<void(ReceivedDatagram&)>& handle);

    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
    QHostAddress destination;
    int receiver = ListenerIndex;

    // The Raylink packet type, -1 when the datagram is too short to hold one.
    int type() const;
    // Little-endian fields and network-order addresses at an offset; 0 when
    // the datagram is too short.
    quint16 u16At(int offset) const;
    quint32 u32At(int offset) const;
    quint32 addressAt(int offset) const;
};

// A DmxOut as a supply received it.
struct DmxOutFrame
{
    int receiver = ReceivedDatagram::ListenerIndex;
    quint8 port = 0;
    quint8 flags = 0;
    quint16 value = 0;      // the 16-bit field at offset 14
    quint32 universe = 0;
    quint8 startCode = 0;
    QByteArray channels;

    // False when the datagram is no DmxOut or too short for its header.
    static bool parse(const ReceivedDatagram& datagram, DmxOutFrame* frame);
};

// A PortOut as a supply received it.
struct PortOutFrame
{
    int receiver = ReceivedDatagram::ListenerIndex;
    quint32 universe = 0;
    quint8 port = 0;
    quint16 flags = 0;
    quint16 length = 0;     // the length field as sent
    quint16 startCode = 0;
    QByteArray channels;    // the bytes after the header

    static bool parse(const ReceivedDatagram& datagram, PortOutFrame* frame);
};

} // namespace Testing
} // namespace Verdalo

#endif
