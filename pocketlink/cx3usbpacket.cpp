/*
 * Turns requests into wire bytes and wire bytes back into packets. Going out, build lays out
 * header, payload and checksum, and stuff then escapes the result and adds the end marker. Coming
 * in, Cx3USBUnstuffer undoes the escaping into the caller's buffer until it reports Complete, and
 * isValid then checks the packet. The header fields may be relied on only after that check.
 */
#include "cx3usbpacket.h"

#include <cstring>

// The pad keeps the size even: 4 payload bytes give 20, 5 give 22. Lengths outside 0 to 65535 are
// clamped, because the header's length field has 16 bits.
int Cx3USBPacket::packetSize(int length)
{
    length = qBound(0, length, 0xFFFF);
    return HeaderSize + length + (length & 1);
}

int Cx3USBPacket::build(uchar* packet, quint16 code, quint32 sequence, const uchar* payload, int length)
{
    length = qBound(0, length, 0xFFFF);
    const int size = packetSize(length);
    write32(packet, Magic);
    write16(packet + LengthOffset, quint16(length));
    write16(packet + CodeOffset, code);
    // The checksum field must be 0 while the sum is taken, and the two bytes after it stay 0.
    write16(packet + ChecksumOffset, 0);
    write16(packet + ChecksumOffset + 2, 0);
    write32(packet + SequenceOffset, sequence);
    // A null payload with a length sends that many zero bytes.
    if (length > 0 && payload)
        memcpy(packet + HeaderSize, payload, size_t(length));
    else if (length > 0)
        memset(packet + HeaderSize, 0, size_t(length));
    if (length & 1)
        packet[size - 1] = 0;
    write16(packet + ChecksumOffset, checksum(packet, size));
    return size;
}

QByteArray Cx3USBPacket::build(quint16 code, quint32 sequence, const uchar* payload, int length)
{
    QByteArray packet(packetSize(length), Qt::Uninitialized);
    build(reinterpret_cast<uchar*>(packet.data()), code, sequence, payload, length);
    return packet;
}

quint16 Cx3USBPacket::checksum(const uchar* data, int length)
{
    // 64 bits wide, so the carries of the 32-bit additions are kept for the folding.
    quint64 sum = 0;
    int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Two little-endian words at a time: the wider sum folds to the same
    // 16 bits, and file reads check kilobytes per packet.
    for (; i + 4 <= length; i += 4) {
        quint32 words = 0;
        memcpy(&words, data + i, sizeof words);
        sum += words;
    }
#endif
    for (; i + 1 < length; i += 2)
        sum += quint32(data[i] | (data[i + 1] << 8));
    if (i < length)
        sum += data[i];
    // Carries are added back in at the low end until none is left. The bytes 01 00 02 00 sum to
    // 0x20001, fold to 3 and give 0xFFFC.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// The bytes 41 BC 42 become 41 BC 00 42 BC BC. The zero after an escape within the packet keeps it
// from being read as the end marker.
int Cx3USBPacket::stuff(const uchar* packet, int size, uchar* wire)
{
    // Escapes are rare in real frames: copy the runs between them whole.
    uchar* out = wire;
    const uchar* in = packet;
    const uchar* const end = packet + qMax(0, size);
    while (in < end) {
        const void* found = memchr(in, Escape, size_t(end - in));
        // The run includes the escape byte itself, so only the zero remains to be added.
        const uchar* runEnd = found ? static_cast<const uchar*>(found) + 1 : end;
        memcpy(out, in, size_t(runEnd - in));
        out += runEnd - in;
        in = runEnd;
        if (found)
            *out++ = 0;
    }
    *out++ = Escape;
    *out++ = Escape;
    return int(out - wire);
}

QByteArray Cx3USBPacket::stuff(const QByteArray& packet)
{
    QByteArray wire(wireCapacity(packet.size()), Qt::Uninitialized);
    wire.resize(stuff(reinterpret_cast<const uchar*>(packet.constData()), packet.size(),
                      reinterpret_cast<uchar*>(wire.data())));
    return wire;
}

// The length test comes first, as the header fields cannot be read from fewer than 16 bytes.
bool Cx3USBPacket::isValid(const uchar* packet, int received)
{
    if (received < HeaderSize || read32(packet) != Magic)
        return false;
    const int length = payloadLength(packet);
    if (received != HeaderSize + length + (length & 1))
        return false;
    // The sum includes the stored checksum, which brings an intact packet to 0.
    return checksum(packet, received) == 0;
}

// An escape is held back until the next byte tells whether it was data or the first half of the
// end marker. Nothing resets count, so each packet needs a new object.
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

// The escape state outlives the call, so a chunk may end between the two bytes of a pair. After
// Complete or Overflow, bytes from *used on have not been looked at.
Cx3USBUnstuffer::Result Cx3USBUnstuffer::take(const uchar* bytes, int length, int* used)
{
    int at = 0;
    while (at < length) {
        if (!escaped) {
            const void* found = memchr(bytes + at, Cx3USBPacket::Escape, size_t(length - at));
            const int plainEnd = found ? int(static_cast<const uchar*>(found) - bytes) : length;
            const int run = plainEnd - at;
            if (run > 0) {
                const int room = capacity - count;
                if (run > room) {
                    // The byte past the room is the one refused.
                    memcpy(buffer + count, bytes + at, size_t(room));
                    count = capacity;
                    *used = at + room + 1;
                    return Overflow;
                }
                memcpy(buffer + count, bytes + at, size_t(run));
                count += run;
                at = plainEnd;
                continue;
            }
        }
        // Reached only at an escape or at the byte after one; the single take decides what the
        // pair means.
        const Result result = take(bytes[at++]);
        if (result != More) {
            *used = at;
            return result;
        }
    }
    *used = length;
    return More;
}
