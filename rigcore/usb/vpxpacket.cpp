/*
 * Packs a body behind a header of little-endian 16-bit words and reads such headers back. The
 * checksum is a one's complement sum over the packet with its own field counted as zero, so the
 * same function serves to fill the field and to verify it.
 */
#include "usb/vpxpacket.h"

namespace ZRRigcore {

namespace {

quint16 wordAt(const QByteArray& bytes, int offset)
{
    return static_cast<quint16>(quint8(bytes.at(offset)) | (quint16(quint8(bytes.at(offset + 1))) << 8));
}

void putWord(QByteArray& bytes, int offset, quint16 value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

} // namespace

QByteArray VpxPacket::build(const QByteArray& body, quint16 kind, quint16 marker)
{
    QByteArray packet(HeaderSize, '\0');
    putWord(packet, KindOffset, kind);
    putWord(packet, MarkerOffset, marker);
    putWord(packet, LengthOffset, static_cast<quint16>(HeaderSize + body.size()));
    packet.append(body);
    // The sum covers the length and the body, so it is taken once both are in place.
    putWord(packet, ChecksumOffset, checksum(packet));
    return packet;
}

quint16 VpxPacket::checksum(const QByteArray& packet)
{
    quint32 sum = 0;
    const int size = packet.size();
    for (int offset = 0; offset < size; offset += 2) {
        quint16 word = 0;
        if (offset == ChecksumOffset)
            word = 0;
        else if (offset + 1 < size)
            word = wordAt(packet, offset);
        else
            word = static_cast<quint16>(quint8(packet.at(offset)) << 8);
        sum += word;
        // The carry is added back in at once: 0xFFFF + 0x0002 = 0x10001 folds to 0x0002.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<quint16>(~sum & 0xFFFF);
}

bool VpxPacket::checksumMatches(const QByteArray& packet)
{
    if (packet.size() < HeaderSize)
        return false;
    quint16 received = wordAt(packet, ChecksumOffset);
    // Zero has two forms in one's complement, so a received 0xFFFF is compared as 0.
    if (received == 0xFFFF)
        received = 0;
    return received == checksum(packet);
}

VpxPacket::Header VpxPacket::parseHeader(const QByteArray& bytes)
{
    Header header;
    // Too few bytes give a default Header, not a partly filled one.
    if (bytes.size() < HeaderSize)
        return header;
    header.kind = wordAt(bytes, KindOffset);
    header.marker = wordAt(bytes, MarkerOffset);
    header.totalLength = wordAt(bytes, LengthOffset);
    header.checksum = wordAt(bytes, ChecksumOffset);
    return header;
}

} // namespace ZRRigcore
