#ifndef ZRRIGCORE_ZRDMXPROTOCOL_H
#define ZRRIGCORE_ZRDMXPROTOCOL_H

#include <QByteArray>
#include <QtGlobal>

namespace ZRRigcore {

// The byte layout of the DMX-level programming frames that the maker's
// fixtures read instead of channel data. Every builder of these frames (the
// packet classes, the Raylink fixture programmer, the USB device base) takes
// its start codes, command codes, offsets and check rules from here, so the
// fixtures see the same bytes whichever controller sends them. The waits
// between frames differ between the senders and are not part of this.
//
// The unlock payload of the entry frame and the boot-load request marker are
// settings (ProtocolSettings), not constants.
namespace ZRDMXProtocol {

// A frame never carries more than one DMX universe of payload.
const int MaxPayloadLength = 512;

// Entry frame: puts every fixture on the output into advanced mode.
const quint8 EntryStartCode = 0x7A;

// Advanced-mode frames: command, check byte, command data. The start code
// carries the payload length.
const quint8 AdvancedModeStartCodeBase = 0x80;
const quint8 CommandReset = 0;
const quint8 CommandWriteEeprom = 3;
const quint8 CommandSaveSector = 10;
const int CommandOffset = 0;
const int CheckByteOffset = 1;
const int CommandDataOffset = 2;
// The fixture accepts a frame whose payload bytes add up to this, modulo 256.
const quint8 CheckByteTotal = 0xAA;

// Save sector: the sector number follows the check byte.
const int SaveSectorOffset = 2;

// EEPROM write: address, data length and the fixture serial's lower 32 bits,
// all big-endian, then the data bytes.
const int WriteAddressOffset = 2;
const int WriteLengthOffset = 4;
const int WriteSerialOffset = 6;
const int WriteDataOffset = 10;
const int WriteMaxDataLength = 32;

// Boot-loader frames: fixed length, zero-filled, a 16-bit checksum last.
const quint8 BootLoadStartCode = 0x66;
const quint8 BootLoadCypressPSoCStartCode = 0x67;
const int BootLoadShortPayloadLength = 73;
const int BootLoadLongPayloadLength = 265;
const quint8 BootLoadCommandStart = 1;
const quint8 BootLoadCommandWrite = 2;
const quint8 BootLoadCommandDone = 3;
const int BootLoadSerialOffset = 0;
const int BootLoadCommandOffset = 4;
const int BootLoadAddressOffset = 5;
const int BootLoadIntelHexDataOffset = 7;
const int BootLoadPSoCDataLengthOffset = 7;
const int BootLoadPSoCBlockPartOffset = 8;
const int BootLoadPSoCDataOffset = 9;
const int BootLoadChecksumLength = 2;

// Identify frame: the fixture with the serial named lights in the colour
// given (and, for a fixture with several cells, at the cell x, y); the
// others ignore it. Serial's lower 32 bits big-endian, four 0xFF, r, g, b,
// then x and y only when both are given.
const quint8 IdentifyStartCode = 0xDE;
const int IdentifyFrameSize = 11;
const int IdentifyFrameWithPosition = 13;
const int IdentifyNoPosition = -1;

inline quint8 advancedModeStartCode(int payloadLength)
{
    return static_cast<quint8>(AdvancedModeStartCodeBase + payloadLength);
}

// The check byte for an advanced-mode payload: what makes the sum of every
// payload byte equal CheckByteTotal. The byte at CheckByteOffset itself is
// not counted, whatever it holds.
inline quint8 advancedModeCheckByte(const quint8* payload, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; ++i) {
        if (i != CheckByteOffset)
            sum += payload[i];
    }
    return static_cast<quint8>(CheckByteTotal - sum);
}

// A complete advanced-mode payload: command, check byte, command data. It is
// sent with advancedModeStartCode(payload length).
inline QByteArray advancedModePayload(quint8 command, const quint8* data, int length)
{
    QByteArray payload;
    payload.reserve(CommandDataOffset + length);
    payload.append(static_cast<char>(command));
    payload.append('\0');
    if (length > 0)
        payload.append(reinterpret_cast<const char*>(data), length);
    payload[CheckByteOffset] = static_cast<char>(
        advancedModeCheckByte(reinterpret_cast<const quint8*>(payload.constData()), payload.size()));
    return payload;
}

// The boot-loader checksum of the bytes before it: the two's complement of
// their 16-bit sum, so that the sum of those bytes and the checksum word is 0.
inline quint16 bootLoadChecksum(const quint8* bytes, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<quint16>(sum + bytes[i]);
    return static_cast<quint16>(0x10000 - sum);
}

inline void putBigEndian16(quint8* at, quint16 value)
{
    at[0] = static_cast<quint8>(value >> 8);
    at[1] = static_cast<quint8>(value);
}

inline void putBigEndian32(quint8* at, quint32 value)
{
    at[0] = static_cast<quint8>(value >> 24);
    at[1] = static_cast<quint8>(value >> 16);
    at[2] = static_cast<quint8>(value >> 8);
    at[3] = static_cast<quint8>(value);
}

// Fills frame (IdentifyFrameWithPosition bytes) and returns its length.
inline int identifyFrame(quint8* frame, quint64 sn, int red, int green, int blue, int x, int y)
{
    putBigEndian32(frame, static_cast<quint32>(sn));
    for (int i = 4; i < 8; ++i)
        frame[i] = 0xFF;
    frame[8] = static_cast<quint8>(red);
    frame[9] = static_cast<quint8>(green);
    frame[10] = static_cast<quint8>(blue);
    if (x == IdentifyNoPosition || y == IdentifyNoPosition)
        return IdentifyFrameSize;
    frame[11] = static_cast<quint8>(x);
    frame[12] = static_cast<quint8>(y);
    return IdentifyFrameWithPosition;
}

// The colour a fixture is identified in when none is asked for.
const int IdentifyDefaultRed = 0;
const int IdentifyDefaultGreen = 255;
const int IdentifyDefaultBlue = 0;

} // namespace ZRDMXProtocol
} // namespace ZRRigcore

#endif
