// The reply side of the Raylink endpoint: every datagram the socket delivers
// is decoded here and turned into one of the endpoint's signals. Supplies
// and anything else on the network can send any bytes, so each field is read
// only after checking that the datagram actually holds it.

#include "raylink/raylink.h"

#include "raylink/raylinkwire.h"
#include "raylink/rsocket.h"
#include "rigcorelogging.h"

#include <cstring>
#include <utility>

namespace ZRRigcore {

using namespace RaylinkWire;
namespace L = RaylinkReplyLayout;

namespace {

const int TypeFieldEnd = TypeOffset + 2;
const int DatagramsPerPass = 64;

// The bytes each reply must hold for the fields read at fixed offsets.
qint64 minimumLength(RaylinkPacketType type)
{
    switch (type) {
    case RaylinkPacketType::DiscoverResponse:
    case RaylinkPacketType::DiscoverEOResponse:
        return L::DiscoverResponse::MinLength;
    case RaylinkPacketType::DiscoverPortsResponse:
        return L::DiscoverPortsResponse::MinLength;
    case RaylinkPacketType::BlinkScanResponse:
        return L::BlinkScanResponse::MinLength;
    case RaylinkPacketType::BlinkScan2Response:
        return L::BlinkScan2Response::MinLength;
    case RaylinkPacketType::DeviceVariableReply:
        return L::DeviceVariableReply::MinLength;
    case RaylinkPacketType::GetArrayReply:
        return L::GetArrayReply::MinLength;
    case RaylinkPacketType::BEBlinkScanResponse:
        return L::BEBlinkScanResponse::MinLength;
    case RaylinkPacketType::BlinkEEReadResponse:
        return L::BlinkEEReadResponse::MinLength;
    case RaylinkPacketType::CAScanResponse:
        return L::CAScanResponse::MinLength;
    default:
        return -1; // not a reply this endpoint reads
    }
}

// Copies a NUL-terminated text that may end with the datagram instead,
// keeping at most MaxReplyText characters. Returns the bytes the text takes
// in the datagram, its NUL included when there is one.
qint64 copyText(const uchar* text, qint64 available, char* copy)
{
    const void* nul = available > 0 ? std::memchr(text, 0, size_t(available)) : nullptr;
    const qint64 textLength = nul ? static_cast<const uchar*>(nul) - text : available;
    const qint64 kept = qMin<qint64>(textLength, MaxReplyText);
    if (kept > 0)
        std::memcpy(copy, text, size_t(kept));
    copy[kept] = '\0';
    return nul ? textLength + 1 : textLength;
}

// Replies that carry the replying device's address in the address word.
bool namesDeviceInAddressWord(RaylinkPacketType type)
{
    switch (type) {
    case RaylinkPacketType::DiscoverPortsResponse:
    case RaylinkPacketType::BlinkScanResponse:
    case RaylinkPacketType::BEBlinkScanResponse:
    case RaylinkPacketType::CAScanResponse:
    case RaylinkPacketType::BlinkScan2Response:
        return true;
    default:
        return false;
    }
}

QString typeText(quint16 type)
{
    return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

} // namespace

quint32 Raylink::replySender() const
{
    return sender;
}

qint64 Raylink::replyArrivedMs() const
{
    // A reply handed over without the socket arrived just now.
    return arrival >= 0 ? arrival : RSocket::monotonicMs();
}

bool Raylink::repliesWaiting() const
{
    return socket->hasPendingDatagrams();
}

bool Raylink::readingScanList() const
{
    return inScanList;
}

quint32 Raylink::receiveDropMark() const
{
    return socket->dropMark();
}

bool Raylink::droppedSince(quint32 mark) const
{
    return socket->droppedSince(mark);
}

void Raylink::reportDroppedReply(const QString& kind, const QString& line)
{
    droppedReplies.write(kind, line);
}

// Names the sender: a device in the field that answers with a broken
// layout is found by its address.
void Raylink::reportShortReply(quint16 type, qint64 length, quint32 from)
{
    reportDroppedReply(QStringLiteral("short %1").arg(type),
                       QStringLiteral("Raylink: dropped short reply of type %1 (%2 bytes) from %3")
                           .arg(typeText(type))
                           .arg(length)
                           .arg(QHostAddress(from).toString()));
}

bool Raylink::fromNamedDevice(quint16 type, quint32 addressWord, quint32 from)
{
    // Any host can put a supply's address in a datagram; only the supply
    // itself sends from it.
    if (addressWord == from)
        return true;
    reportDroppedReply(QStringLiteral("foreign %1").arg(type),
                       QStringLiteral("Raylink: dropped reply of type %1 from %2 speaking for %3")
                           .arg(typeText(type), QHostAddress(from).toString(), QHostAddress(addressWord).toString()));
    return false;
}

void Raylink::checkSocket()
{
    char buffer[ReceiveBufferSize];
    QHostAddress from;
    qint64 received = 0;
    // A host that sends without pause must not hold the thread in this loop:
    // the effect timer and the window run on it too. After a batch the rest
    // waits for the next turn of the event loop. A pass that ends short of
    // the batch has read until the socket was empty, which keeps the socket
    // signalling (RSocket::receive); one that ends at the batch goes on from
    // a queued call, also when nothing seems pending now: the socket signals
    // again only after a read has found it empty, and the socket's own
    // signal may have been spent while a listener ran the event loop during
    // the batch.
    int taken = 0;
    while (taken < DatagramsPerPass && socket->receive(buffer, sizeof(buffer), &from, &received)) {
        ++taken;
        // Kept per reply, as the sender is: a receiver may read again.
        const qint64 previousArrival = std::exchange(arrival, socket->lastArrivalMs());
        dispatchDatagram(reinterpret_cast<const uchar*>(buffer), received, from);
        arrival = previousArrival;
    }
    if (taken == DatagramsPerPass && !continuationQueued) {
        continuationQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                continuationQueued = false;
                checkSocket();
            },
            Qt::QueuedConnection);
    }
}

void Raylink::dispatchDatagram(const uchar* data, qint64 length, const QHostAddress& from)
{
    // The socket never delivers more than its buffer; the decoders' scratch
    // space is sized for that.
    length = qMin<qint64>(length, ReceiveBufferSize);
    if (length < TypeFieldEnd) {
        reportDroppedReply(QStringLiteral("untyped"),
                           QStringLiteral("Raylink: dropped datagram of %1 bytes without a packet type").arg(length));
        return;
    }
    const quint16 typeCode = getU16(data + TypeOffset);
    const RaylinkPacketType type = static_cast<RaylinkPacketType>(typeCode);
    const qint64 needed = minimumLength(type);
    if (needed < 0)
        return;
    if (length < needed) {
        reportShortReply(typeCode, length, from.toIPv4Address());
        return;
    }

    bool fromIPv4 = false;
    const quint32 senderIp = from.toIPv4Address(&fromIPv4);
    if (!fromIPv4) {
        // Raylink speaks IPv4 only: such a sender cannot be any device.
        reportDroppedReply(QStringLiteral("not IPv4"),
                           QStringLiteral("Raylink: dropped reply of type %1 from %2").arg(typeText(typeCode), from.toString()));
        return;
    }
    const quint32 addressWord = getAddress(data + AddressWordOffset);
    if (namesDeviceInAddressWord(type) && !fromNamedDevice(typeCode, addressWord, senderIp))
        return;
    // Replies are dispatched one at a time; a receiver that reads the
    // socket again only queues the next one.
    const quint32 previousSender = std::exchange(sender, senderIp);
    switch (type) {
    case RaylinkPacketType::DiscoverResponse:
        dispatchDiscoverResponse(data, length, false);
        break;
    case RaylinkPacketType::DiscoverEOResponse:
        dispatchDiscoverResponse(data, length, true);
        break;
    case RaylinkPacketType::DiscoverPortsResponse:
        dispatchDiscoverPortsResponse(data, length, senderIp);
        break;
    case RaylinkPacketType::DeviceVariableReply:
        emit signalDeviceVariableReply(senderIp, getU16(data + L::DeviceVariableReply::ValueId),
                                       getU32(data + L::DeviceVariableReply::Value));
        break;
    case RaylinkPacketType::GetArrayReply:
        dispatchGetArrayReply(data, length, senderIp);
        break;
    case RaylinkPacketType::BlinkScanResponse:
        emit signalBlinkScanResponse(addressWord, getU32(data + L::BlinkScanResponse::Serial));
        break;
    case RaylinkPacketType::BlinkEEReadResponse:
        emit signalBlinkEEReadResponse(senderIp, getU32(data + L::BlinkEEReadResponse::Serial),
                                       data[L::BlinkEEReadResponse::EepromAddress], data[L::BlinkEEReadResponse::Value]);
        break;
    case RaylinkPacketType::BEBlinkScanResponse: {
        // The 48-bit serial travels least significant byte first.
        uchar serial[L::BEBlinkScanResponse::SerialSize];
        for (int i = 0; i < L::BEBlinkScanResponse::SerialSize; ++i)
            serial[i] = data[L::BEBlinkScanResponse::Serial + L::BEBlinkScanResponse::SerialSize - 1 - i];
        emit signalBEBlinkScanResponse(addressWord, data[L::BEBlinkScanResponse::Kind], serial);
        break;
    }
    case RaylinkPacketType::CAScanResponse:
        emit signalCAScanResponse(addressWord, data[L::CAScanResponse::FirstCount],
                                  data[L::CAScanResponse::SecondCount]);
        break;
    case RaylinkPacketType::BlinkScan2Response:
        dispatchBlinkScan2Response(data, length);
        break;
    default:
        break;
    }
    sender = previousSender;
}

void Raylink::dispatchDiscoverResponse(const uchar* data, qint64 length, bool asEOResponse)
{
    namespace Layout = L::DiscoverResponse;
    char mac[6];
    std::memcpy(mac, data + Layout::Mac, sizeof(mac));
    const quint32 ip = getAddress(data + Layout::Address);
    const quint16 version = getU16(data + Layout::Version);
    const quint32 serial = getU32(data + Layout::Serial);
    const quint32 universe = getU32(data + Layout::Universe);

    // The id text starts right after the version text's NUL; a datagram that
    // ends inside the version text has no id text.
    char versionText[MaxReplyText + 1];
    char idText[MaxReplyText + 1];
    const qint64 textsStart = Layout::Texts;
    const qint64 versionBytes = copyText(data + textsStart, length - textsStart, versionText);
    copyText(data + textsStart + versionBytes, length - textsStart - versionBytes, idText);

    if (asEOResponse)
        emit signalDiscoverEOResponse(mac, ip, serial, version, universe, versionText, idText);
    else
        emit signalDiscoverResponse(mac, ip, serial, version, universe, versionText, idText);
}

void Raylink::dispatchDiscoverPortsResponse(const uchar* data, qint64 length, quint32 sender)
{
    const int EntriesStart = L::DiscoverPortsResponse::Entries;
    const int EntrySize = L::DiscoverPortsResponse::EntrySize;
    const uchar count = data[L::DiscoverPortsResponse::Count];
    if (length < EntriesStart + qint64(count) * EntrySize) {
        reportShortReply(quint16(RaylinkPacketType::DiscoverPortsResponse), length, sender);
        return;
    }
    uchar numbers[256];
    uchar types[256];
    for (int i = 0; i < count; ++i) {
        numbers[i] = data[EntriesStart + i * EntrySize];
        types[i] = data[EntriesStart + i * EntrySize + 1];
    }
    emit signalDiscoverPortsResponse(getAddress(data + AddressWordOffset), count, numbers, types);
}

void Raylink::dispatchGetArrayReply(const uchar* data, qint64 length, quint32 sender)
{
    const int ValuesStart = L::GetArrayReply::Values;
    const quint16 count = getU16(data + L::GetArrayReply::Count);
    if (length < ValuesStart + qint64(count) * 4) {
        reportShortReply(quint16(RaylinkPacketType::GetArrayReply), length, sender);
        return;
    }
    QVector<quint32> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = getU32(data + ValuesStart + 4 * i);
    emit signalGetArrayReply(sender, getU16(data + L::GetArrayReply::ValueId), values);
}

void Raylink::dispatchBlinkScan2Response(const uchar* data, qint64 length)
{
    const int EntriesStart = L::BlinkScan2Response::Entries;
    const int EntryHeaderSize = L::BlinkScan2Response::EntryHeaderSize;
    const quint32 ip = getAddress(data + AddressWordOffset);
    const uchar declared = data[L::BlinkScan2Response::EntryCount];
    const uchar more = data[L::BlinkScan2Response::More];

    // Every value lies inside the datagram, so this many always suffice.
    quint32 values[(ReceiveBufferSize - EntriesStart) / 4];
    BlinkScan2_Reply_Entry entries[256];
    int decoded = 0;
    int valuesUsed = 0;
    const bool previouslyInList = std::exchange(inScanList, true);
    qint64 offset = EntriesStart;
    for (; decoded < declared; ++decoded) {
        if (offset + EntryHeaderSize > length)
            break;
        const uchar listBytes = data[offset + 2];
        if (offset + EntryHeaderSize + listBytes > length)
            break;
        BlinkScan2_Reply_Entry& entry = entries[decoded];
        entry.port = data[offset];
        entry.kind = data[offset + 1];
        entry.count = quint8(listBytes / 4);
        entry.items = values + valuesUsed;
        for (int i = 0; i < entry.count; ++i)
            entry.items[i] = getU32(data + offset + EntryHeaderSize + 4 * i);
        valuesUsed += entry.count;
        offset += EntryHeaderSize + listBytes;

        if (entry.kind == BlinkScan2SerialList)
            emit signalBlinkScan2SNResponse(ip, entry.port, entry.count, entry.items);
        else if (entry.kind == BlinkScan2FixtureSizeList)
            emit signalBlinkScan2CAResponse(ip, entry.port, entry.count, entry.items);
    }
    if (decoded < declared) {
        reportDroppedReply(QStringLiteral("scan list overrun"),
                           QStringLiteral("Raylink: dropped %1 of %2 BlinkScan2 entries running past the end of the reply (%3 bytes)")
                               .arg(declared - decoded)
                               .arg(declared)
                               .arg(length));
    }
    inScanList = previouslyInList;
    emit signalBlinkScan2Response(ip, uchar(decoded), more, entries);
}

} // namespace ZRRigcore
