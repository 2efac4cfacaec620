#ifndef POCKETLINK_CX3USBPACKET_H
#define POCKETLINK_CX3USBPACKET_H

#include "pocketlinkexport.h"

#include <QByteArray>
#include <QtGlobal>

// The show player's packet on the wire: a 16-byte header (magic, payload
// length, command or reply code, checksum, 0, sequence number; little-endian),
// the payload and, when the payload is odd, one zero pad byte. On the wire
// every 0xBC is followed by 0x00 and the packet ends with 0xBC 0xBC.
class POCKETLINK_EXPORT Cx3USBPacket
{
public:
    static const quint32 Magic = 0x5A75626F;
    static const int HeaderSize = 16;
    static const int LengthOffset = 4;
    static const int CodeOffset = 6;
    static const int ChecksumOffset = 8;
    static const int SequenceOffset = 12;
    static const uchar Escape = 0xBC;
    static const quint16 AckCode = 0x101;
    static const quint16 ReplyOffset = 0x100;

    // The packet, pad byte included, with its checksum filled in.
    static QByteArray build(quint16 code, quint32 sequence, const uchar* payload, int length);
    // The size of the packet a payload of length bytes makes, pad included.
    static int packetSize(int length);
    // Builds the packet into packet, which holds packetSize(length) bytes, and
    // returns its size.
    static int build(uchar* packet, quint16 code, quint32 sequence, const uchar* payload, int length);
    // The Internet checksum (RFC 1071) over little-endian 16-bit words, an odd
    // last byte taken with a zero after it.
    static quint16 checksum(const uchar* data, int length);
    // The packet as it goes on the wire, end marker included.
    static QByteArray stuff(const QByteArray& packet);
    // The most bytes a packet of size bytes takes on the wire.
    static constexpr int wireCapacity(int size) { return size * 2 + 2; }
    // Stuffs size bytes of packet into wire, which holds wireCapacity(size)
    // bytes, and returns the number of wire bytes.
    static int stuff(const uchar* packet, int size, uchar* wire);
    // A packet is valid with a whole header, the magic, a payload length that
    // matches what arrived (with the pad) and a checksum over it all of 0.
    static bool isValid(const uchar* packet, int received);

    static quint16 payloadLength(const uchar* packet) { return read16(packet + LengthOffset); }
    static quint16 code(const uchar* packet) { return read16(packet + CodeOffset); }
    static quint32 sequence(const uchar* packet) { return read32(packet + SequenceOffset); }
    static const uchar* payload(const uchar* packet) { return packet + HeaderSize; }

    static quint16 read16(const uchar* bytes) { return quint16(bytes[0] | (bytes[1] << 8)); }
    static quint32 read32(const uchar* bytes)
    {
        return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
    }
    static void write16(uchar* bytes, quint16 value)
    {
        bytes[0] = uchar(value);
        bytes[1] = uchar(value >> 8);
    }
    static void write32(uchar* bytes, quint32 value)
    {
        write16(bytes, quint16(value));
        write16(bytes + 2, quint16(value >> 16));
    }
};

// Takes wire bytes one at a time and rebuilds the packet: 0xBC followed by
// anything but 0xBC is one 0xBC (the next byte dropped), 0xBC 0xBC ends it.
// Bytes beyond the capacity are refused rather than stored.
class POCKETLINK_EXPORT Cx3USBUnstuffer
{
public:
    enum Result { More, Complete, Overflow };

    Cx3USBUnstuffer(uchar* buffer, int capacity) : buffer(buffer), capacity(capacity) {}

    Result take(uchar byte);
    // Takes bytes up to the first that completes or overflows the packet, as
    // that many single takes would; *used is the number taken. Plain runs
    // between escape bytes are copied whole.
    Result take(const uchar* bytes, int length, int* used);
    int size() const { return count; }

private:
    uchar* buffer;
    int capacity;
    int count = 0;
    bool escaped = false;
};

#endif
