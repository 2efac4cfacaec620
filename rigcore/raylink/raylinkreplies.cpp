// The reply side of the Raylink endpoint: every datagram the socket delivers
// is decoded here and turned into one of the endpoint's signals. Supplies
// and anything else on the network can send any bytes, so each field is read
// only after checking that the datagram actually holds it.

#include "raylink/raylink.h"

#include "raylink/raylinkwire.h"
#include "raylink/rsocket.h"
#include "rigcorelogging.h"

#include <cstring>

namespace ZRRigcore {

using namespace RaylinkWire;

namespace {

const int TypeFieldEnd = TypeOffset + 2;

// The bytes each reply must hold for the fields read at fixed offsets.
qint64 minimumLength(RaylinkPacketType type)
{
    switch (type) {
    case RaylinkPacketType::DiscoverResponse:
    case RaylinkPacketType::DiscoverEOResponse:
        return 32;
    case RaylinkPacketType::DiscoverPortsResponse:
    case RaylinkPacketType::BlinkScanResponse:
    case RaylinkPacketType::BlinkScan2Response:
        return 16;
    case RaylinkPacketType::DeviceVariableReply:
    case RaylinkPacketType::GetArrayReply:
    case RaylinkPacketType::BEBlinkScanResponse:
        return 20;
    case RaylinkPacketType::BlinkEEReadResponse:
        return 19;
    case RaylinkPacketType::CAScanResponse:
        return 14;
    default:
        return -1; // not a reply this endpoint reads
    }
}

// Names the sender: a device in the field that answers with a broken
// layout is found by its address.
void reportShortReply(quint16 type, qint64 length, quint32 sender)
{
    qCWarning(lcRaylink).noquote() << QStringLiteral("Raylink: dropped short reply of type 0x%1 (%2 bytes) from %3")
                              .arg(type, 4, 16, QLatin1Char('0'))
                              .arg(length)
                              .arg(QHostAddress(sender).toString());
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

} // namespace

void Raylink::checkSocket()
{
    char buffer[ReceiveBufferSize];
    QHostAddress sender;
    qint64 received = 0;
    while (socket->receive(buffer, sizeof(buffer), &sender, &received))
        dispatchDatagram(reinterpret_cast<const uchar*>(buffer), received, sender);
}

void Raylink::dispatchDatagram(const uchar* data, qint64 length, const QHostAddress& sender)
{
    // The socket never delivers more than its buffer; the decoders' scratch
    // space is sized for that.
    length = qMin<qint64>(length, ReceiveBufferSize);
    if (length < TypeFieldEnd) {
        qCWarning(lcRaylink).noquote() << QStringLiteral("Raylink: dropped datagram of %1 bytes without a packet type").arg(length);
        return;
    }
    const quint16 typeCode = getU16(data + TypeOffset);
    const RaylinkPacketType type = static_cast<RaylinkPacketType>(typeCode);
    const qint64 needed = minimumLength(type);
    if (needed < 0)
        return;
    if (length < needed) {
        reportShortReply(typeCode, length, sender.toIPv4Address());
        return;
    }

    const quint32 senderIp = sender.toIPv4Address();
    const quint32 addressWord = getAddress(data + AddressWordOffset);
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
        emit signalDeviceVariableReply(senderIp, getU16(data + 12), getU32(data + 16));
        break;
    case RaylinkPacketType::GetArrayReply:
        dispatchGetArrayReply(data, length, senderIp);
        break;
    case RaylinkPacketType::BlinkScanResponse:
        emit signalBlinkScanResponse(addressWord, getU32(data + 12));
        break;
    case RaylinkPacketType::BlinkEEReadResponse:
        emit signalBlinkEEReadResponse(senderIp, getU32(data + 12), data[16], data[18]);
        break;
    case RaylinkPacketType::BEBlinkScanResponse: {
        // The 48-bit serial travels least significant byte first.
        uchar serial[6];
        for (int i = 0; i < 6; ++i)
            serial[i] = data[19 - i];
        emit signalBEBlinkScanResponse(addressWord, data[12], serial);
        break;
    }
    case RaylinkPacketType::CAScanResponse:
        emit signalCAScanResponse(addressWord, data[12], data[13]);
        break;
    case RaylinkPacketType::BlinkScan2Response:
        dispatchBlinkScan2Response(data, length);
        break;
    default:
        break;
    }
}

void Raylink::dispatchDiscoverResponse(const uchar* data, qint64 length, bool asEOResponse)
{
    char mac[6];
    std::memcpy(mac, data + 16, sizeof(mac));
    const quint32 ip = getAddress(data + 12);
    const quint16 version = getU16(data + 22);
    const quint32 serial = getU32(data + 24);
    const quint32 universe = getU32(data + 28);

    // The id text starts right after the version text's NUL; a datagram that
    // ends inside the version text has no id text.
    char versionText[MaxReplyText + 1];
    char idText[MaxReplyText + 1];
    const qint64 textsStart = 32;
    const qint64 versionBytes = copyText(data + textsStart, length - textsStart, versionText);
    copyText(data + textsStart + versionBytes, length - textsStart - versionBytes, idText);

    if (asEOResponse)
        emit signalDiscoverEOResponse(mac, ip, serial, version, universe, versionText, idText);
    else
        emit signalDiscoverResponse(mac, ip, serial, version, universe, versionText, idText);
}

void Raylink::dispatchDiscoverPortsResponse(const uchar* data, qint64 length, quint32 sender)
{
    const int EntriesStart = 16;
    const int EntrySize = 8;
    const uchar count = data[12];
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
    const int ValuesStart = 20;
    const quint16 count = getU16(data + 18);
    if (length < ValuesStart + qint64(count) * 4) {
        reportShortReply(quint16(RaylinkPacketType::GetArrayReply), length, sender);
        return;
    }
    QVector<quint32> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = getU32(data + ValuesStart + 4 * i);
    emit signalGetArrayReply(sender, getU16(data + 12), values);
}

void Raylink::dispatchBlinkScan2Response(const uchar* data, qint64 length)
{
    const int EntriesStart = 16;
    const int EntryHeaderSize = 4;
    const quint32 ip = getAddress(data + AddressWordOffset);
    const uchar declared = data[12];
    const uchar more = data[13];

    // Every value lies inside the datagram, so this many always suffice.
    quint32 values[(ReceiveBufferSize - EntriesStart) / 4];
    BlinkScan2_Reply_Entry entries[256];
    int decoded = 0;
    int valuesUsed = 0;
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
        qCWarning(lcRaylink).noquote() << QStringLiteral("Raylink: dropped %1 of %2 BlinkScan2 entries running past the end of "
                                             "the reply (%3 bytes)")
                                  .arg(declared - decoded)
                                  .arg(declared)
                                  .arg(length);
    }
    emit signalBlinkScan2Response(ip, uchar(decoded), more, entries);
}

} // namespace ZRRigcore
