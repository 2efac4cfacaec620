/*
 * Drains a UDP socket into ReceivedDatagram values and decodes fields from their raw bytes.
 * takeAll builds one value per valid read and passes it to the caller's handler at once. The two
 * parse functions check type and length against a fixed header before they fill a frame, so their
 * direct byte reads stay in bounds, while the offset readers check for themselves.
 */
#include "receiveddatagram.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

namespace Verdalo {
namespace Testing {

namespace {
const quint16 DmxOutType = 0x0101;
const quint16 PortOutType = 0x0108;
const int DmxOutHeader = 21;
const int PortOutHeader = 24;
const qint64 LargestDatagram = 65536;
} // namespace

void ReceivedDatagram::takeAll(QUdpSocket& socket, int receiver, const std::function<void(ReceivedDatagram&)>& handle)
{
    do {
        // Without a size, a read on an empty socket returns before it reads,
        // and the socket stays waiting for a read: the size of the largest
        // datagram makes it read.
        const qint64 size = socket.pendingDatagramSize();
        const QNetworkDatagram incoming = socket.receiveDatagram(size >= 0 ? size : LargestDatagram);
        // In a do-while loop, continue goes to the condition, so a failed read does not leave
        // later datagrams waiting.
        if (!incoming.isValid())
            continue;
        ReceivedDatagram datagram;
        datagram.data = incoming.data();
        datagram.sender = incoming.senderAddress();
        datagram.senderPort = quint16(incoming.senderPort());
        datagram.destination = incoming.destinationAddress();
        datagram.receiver = receiver;
        // The handler gets a reference to a local that ends with this round, so it must copy what
        // it wants to keep.
        handle(datagram);
    } while (socket.hasPendingDatagrams());
}

int ReceivedDatagram::type() const
{
    // The type fills bytes 6 and 7, so eight bytes are the least that can hold it.
    return data.size() >= 8 ? int(u16At(6)) : -1;
}

quint16 ReceivedDatagram::u16At(int offset) const
{
    if (offset < 0 || offset + 2 > data.size())
        return 0;
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 ReceivedDatagram::u32At(int offset) const
{
    if (offset < 0 || offset + 4 > data.size())
        return 0;
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint32 ReceivedDatagram::addressAt(int offset) const
{
    if (offset < 0 || offset + 4 > data.size())
        return 0;
    // Bytes 10, 0, 0, 1 give 0x0A000001.
    return qFromBigEndian<quint32>(data.constData() + offset);
}

bool DmxOutFrame::parse(const ReceivedDatagram& datagram, DmxOutFrame* frame)
{
    if (datagram.type() != DmxOutType || datagram.data.size() < DmxOutHeader)
        return false;
    frame->receiver = datagram.receiver;
    frame->port = quint8(datagram.data.at(12));
    frame->flags = quint8(datagram.data.at(13));
    frame->value = datagram.u16At(14);
    frame->universe = datagram.u32At(16);
    frame->startCode = quint8(datagram.data.at(20));
    // A datagram of 533 bytes leaves 512 channels, one of 21 leaves none.
    frame->channels = datagram.data.mid(DmxOutHeader);
    return true;
}

bool PortOutFrame::parse(const ReceivedDatagram& datagram, PortOutFrame* frame)
{
    if (datagram.type() != PortOutType || datagram.data.size() < PortOutHeader)
        return false;
    frame->receiver = datagram.receiver;
    frame->universe = datagram.u32At(12);
    frame->port = quint8(datagram.data.at(16));
    frame->flags = datagram.u16At(18);
    // Not checked against the size of channels, so the two can differ.
    frame->length = datagram.u16At(20);
    frame->startCode = datagram.u16At(22);
    frame->channels = datagram.data.mid(PortOutHeader);
    return true;
}

} // namespace Testing
} // namespace Verdalo
