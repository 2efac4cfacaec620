#include "cx3usbpacket.h"

#include <cstring>

QByteArray Cx3USBPacket::build(quint16 code, quint32 sequence, const uchar* payload, int length)
{
    length = qBound(0, length, 0xFFFF);
    const int padded = length + (length & 1);
    QByteArray packet(HeaderSize + padded, '\0');
    uchar* bytes = reinterpret_cast<uchar*>(packet.data());
    write32(bytes, Magic);
    write16(bytes + LengthOffset, quint16(length));
    write16(bytes + CodeOffset, code);
    write32(bytes + SequenceOffset, sequence);
    if (length > 0 && payload)
        memcpy(bytes + HeaderSize, payload, size_t(length));
    write16(bytes + ChecksumOffset, checksum(bytes, packet.size()));
    return packet;
}

quint16 Cx3USBPacket::checksum(const uchar* data, int length)
{
    quint32 sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2)
        sum += quint32(data[i] | (data[i + 1] << 8));
    if (i < length)
        sum += data[i];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QByteArray Cx3USBPacket::stuff(const QByteArray& packet)
{
    QByteArray wire;
    wire.reserve(packet.size() * 2 + 2);
    for (char byte : packet) {
        wire.append(byte);
        if (uchar(byte) == Escape)
            wire.append('\0');
    }
    wire.append(char(Escape));
    wire.append(char(Escape));
    return wire;
}

bool Cx3USBPacket::isValid(const uchar* packet, int received)
{
    if (received < HeaderSize || read32(packet) != Magic)
        return false;
    const int length = payloadLength(packet);
    if (received != HeaderSize + length + (length & 1))
        return false;
    return checksum(packet, received) == 0;
}

Cx3USBUnstuffer::Result Cx3USBUnstuffer::take(uchar byte)
{
    if (!escaped && byte == Cx3USBPacket::Escape) {
        escaped = true;
        return More;
    }
    if (escaped) {
        escaped = false;
        if (byte == Cx3USBPacket::Escape)
            return Complete;
        byte = Cx3USBPacket::Escape;
    }
    if (count >= capacity)
        return Overflow;
    buffer[count++] = byte;
    return More;
}
