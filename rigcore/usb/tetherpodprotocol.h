#ifndef ZRRIGCORE_TETHERPODPROTOCOL_H
#define ZRRIGCORE_TETHERPODPROTOCOL_H

#include <QtGlobal>

// The USB DMX box's command frame and reply, shared by the device and the
// box's simulator.
//
// Command (host to box), little-endian:
//   AA AA, length (payload + 1, 16 bits), command, payload, checksum (16 bits)
// The checksum is the two's complement of the sum of the length, command and
// payload bytes, so checksum + sum == 0 modulo 65536.
// Reply (box to host): length L (signed 16 bits), then L data bytes.
namespace ZRRigcore {
namespace TetherpodProtocol {

constexpr quint16 ProductId = 0x206D;

constexpr uchar FrameMark = 0xAA;
constexpr int LengthOffset = 2;
constexpr int CommandOffset = 4;
constexpr int PayloadOffset = 5;
constexpr int ChecksumSize = 2;
constexpr int FrameOverhead = PayloadOffset + ChecksumSize;
constexpr int MaxChannels = 512;
// The start code and a whole universe.
constexpr int MaxPayload = 1 + MaxChannels;
constexpr int MaxFrame = FrameOverhead + MaxPayload;

constexpr int ReplyHeaderSize = 2;
constexpr int MinReply = 4;
constexpr int MaxReply = 516;

enum Command : uchar {
    ReadSerialNumber = 0xC1,
    ReadVersion = 0xC2,
    SendDmx = 0xA0,
};

// Room the host gives each command's reply data.
constexpr int SerialRoom = 16;
constexpr int VersionRoom = 16;
constexpr int DmxReplyRoom = 4;
// Bytes of the serial-number reply that make the 64-bit serial.
constexpr int SerialBytes = 8;
// Bytes ahead of the version text in the version reply.
constexpr int VersionTextOffset = 2;

constexpr quint32 WriteTimeoutMs = 50;
constexpr quint32 ReadTimeoutMs = 100;

// The checksum over bytes (length, command and payload).
inline quint16 checksum(const uchar* bytes, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + bytes[i]);
    return quint16(0x10000 - sum);
}

// Writes the command frame into frame (room for MaxFrame bytes) and returns
// its size; payloadLength must lie in 0..MaxPayload.
inline int buildFrame(uchar command, const uchar* payload, int payloadLength, uchar* frame)
{
    const quint16 length = quint16(payloadLength + 1);
    frame[0] = FrameMark;
    frame[1] = FrameMark;
    frame[LengthOffset] = uchar(length & 0xFF);
    frame[LengthOffset + 1] = uchar(length >> 8);
    frame[CommandOffset] = command;
    for (int i = 0; i < payloadLength; ++i)
        frame[PayloadOffset + i] = payload[i];
    const int summed = PayloadOffset + payloadLength;
    const quint16 check = checksum(frame + LengthOffset, summed - LengthOffset);
    frame[summed] = uchar(check & 0xFF);
    frame[summed + 1] = uchar(check >> 8);
    return summed + ChecksumSize;
}

} // namespace TetherpodProtocol
} // namespace ZRRigcore

#endif
