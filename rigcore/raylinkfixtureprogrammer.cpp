/*
 * Turns fixture settings into EEPROM byte writes and sends them as DMX frames through a Raylink
 * endpoint. A program method picks the address and byte, writeByte wraps them with the fixture's
 * serial number, sendPacket adds command and check byte, and sendFrame hands the result to the
 * endpoint. None of these calls unlock, so entering the mode is up to the caller. Success means
 * only that the frames were sent, since no answer from a fixture is read here. The pauses between
 * frames make each call slow.
 */
#include "raylinkfixtureprogrammer.h"

#include "protocolsettings.h"
#include "raylink.h"
#include "sleeper.h"
#include "zrdmxprotocol.h"

#include <QDebug>

#include <cstring>

namespace ZRRigcore {

namespace P = ZRDMXProtocol;

namespace {

// The fixtures need these pauses to take a frame in before the next one.
const int EntrySends = 5;
// Applied after each of the five entry frames, so a full unlock takes at least 250 ms.
const int EntryWaitMs = 50;
// Paid for every byte: a DMX address costs 400 ms and one gamut channel 1.2 s.
const int WriteWaitMs = 200;
const int SaveWaitMs = 100;

// The start code carries the payload length above 0x80, so no longer payload
// can be described to the fixture.
const int MaxPacketPayload = 0xFF - P::AdvancedModeStartCodeBase;

// The value at offset 14 of every DmxOut the programmer sends.
const quint16 DmxOutValue = 0;

// EEPROM addresses of the settings, each the one the fixture reads the
// same value from.
const quint16 MultiChModeAddress = 0x35;
// The address is 16 bits wide and is stored high byte first, in two neighbouring cells.
const quint16 DmxAddressHigh = 0x40;
const quint16 DmxAddressLow = 0x41;
const quint16 InputModeAddress = 0x63;
const quint16 SixteenBitModeAddress = 0x6E;
const quint16 LpFIREnableAddress = 0x33;
const quint16 TemperatureModeAddress = 0x6C;
const quint16 DimCurveTypeAddress = 0x6D;
const quint16 UiUnlockTimeAddress = 0xCB;
const quint16 NumChannelsAddress = 0xC0;
const quint16 LEDmodeAddress = 0xC1;
const quint16 LEDspeedAddress = 0xC2;
const quint16 FixedRedAddress = 0xC4;
const quint16 FixedGreenAddress = 0xC5;
const quint16 FixedBlueAddress = 0xC6;
const quint16 FixedAmberAddress = 0xC7;
const quint16 FixedWhiteAddress = 0xC8;
const quint16 StartupRedAddress = 0x43;
const quint16 StartupGreenAddress = 0x44;
const quint16 StartupBlueAddress = 0x45;
// The warm white start-up colour shares its byte with the input mode.
const quint16 StartupWarmWhiteAddress = 0x63;
const quint16 StartupCoolWhiteAddress = 0x64;
const quint16 FactoryResetAddress = 0xCA;
// Start of a table with six bytes per channel: channel 0 fills 0x90 to 0x95 and channel 1 begins
// at 0x96.
const quint16 MeasuredGamutAddress = 0x90;
const int MeasuredGamutBytesPerChannel = 6;

} // namespace

// Keeps the low 32 bits, most significant byte first: 0x12345678 becomes 12 34 56 78. Whatever
// lies above bit 31 is lost, so two serial numbers that differ only there give the same bytes.
RaylinkFixtureProgrammer::SerialBytes RaylinkFixtureProgrammer::serialBytes(quint64 sn)
{
    SerialBytes bytes;
    P::putBigEndian32(bytes.data(), static_cast<quint32>(sn));
    return bytes;
}

RaylinkFixtureProgrammer::RaylinkFixtureProgrammer(const char* address, Raylink* endpoint)
    : addressText(address)
    , endpoint(endpoint)
{
}

// Without an endpoint this returns false, so each operation built on it fails rather than crashes.
bool RaylinkFixtureProgrammer::sendFrame(quint8 startCode, const uchar* payload, int length)
{
    return endpoint && endpoint->dmxOut(addressText.constData(), startCode, DmxOutValue, payload, length);
}

// Repeats one and the same frame and gives up at the first that cannot be sent.
bool RaylinkFixtureProgrammer::unlock()
{
    const QByteArray unlockPayload = ProtocolSettings::fixtureUnlockPayload();
    const auto* payload = reinterpret_cast<const uchar*>(unlockPayload.constData());
    for (int i = 0; i < EntrySends; ++i) {
        if (!sendFrame(P::EntryStartCode, payload, unlockPayload.size()))
            return false;
        // Also runs after the last frame, so the first packet that follows keeps its distance too.
        Verdalo::Sleeper::wait(EntryWaitMs);
    }
    return true;
}

// The payload is the command, the check byte and then the data. The length is checked before the
// buffer is touched, because both the buffer and the start code have room for MaxPacketPayload
// bytes and no more. No data at all is valid, and then the pointer may be null, as in reset().
bool RaylinkFixtureProgrammer::sendPacket(uchar command, const uchar* data, int length)
{
    const int payloadLength = P::CommandDataOffset + length;
    if (length < 0 || payloadLength > MaxPacketPayload || (length > 0 && !data)) {
        qDebug().nospace() << "RaylinkFixtureProgrammer: refused a packet with " << length << " data bytes";
        return false;
    }
    uchar payload[MaxPacketPayload];
    payload[P::CommandOffset] = command;
    // The check byte is computed over a range that includes its own place, so that place needs a
    // fixed value first. Otherwise the result would depend on what was left on the stack.
    payload[P::CheckByteOffset] = 0;
    if (length > 0)
        std::memcpy(payload + P::CommandDataOffset, data, size_t(length));
    payload[P::CheckByteOffset] = P::advancedModeCheckByte(payload, payloadLength);
    return sendFrame(P::advancedModeStartCode(payloadLength), payload, payloadLength);
}

// The data part holds the address, a length, the serial number and one value, in big-endian order.
bool RaylinkFixtureProgrammer::writeByte(const SerialBytes& sn, quint16 address, uchar value)
{
    // Command data offsets are payload offsets less the command and check byte.
    const int base = P::CommandDataOffset;
    // Sized so that the value is the last byte, which requires WriteDataOffset to stay the highest
    // of the write offsets.
    uchar data[P::WriteDataOffset - P::CommandDataOffset + 1];
    P::putBigEndian16(data + P::WriteAddressOffset - base, address);
    // The length is 1 because longer settings are sent as several single-byte writes by
    // writeChain.
    P::putBigEndian16(data + P::WriteLengthOffset - base, 1);
    std::memcpy(data + P::WriteSerialOffset - base, sn.data(), sn.size());
    data[P::WriteDataOffset - base] = value;
    const bool sent = sendPacket(P::CommandWriteEeprom, data, int(sizeof(data)));
    // The fixture is given its time whether or not the frame went out.
    Verdalo::Sleeper::wait(WriteWaitMs);
    return sent;
}

// The packet holds only the sector number. With no serial number in it, nothing here narrows the
// save to one fixture.
bool RaylinkFixtureProgrammer::saveSector(uchar sector)
{
    const bool sent = sendPacket(P::CommandSaveSector, &sector, 1);
    Verdalo::Sleeper::wait(SaveWaitMs);
    return sent;
}

// Carries no serial number either, and unlike the writes it does not wait afterwards.
bool RaylinkFixtureProgrammer::reset()
{
    return sendPacket(P::CommandReset, nullptr, 0);
}

// Sends the writes in order and stops at the first failure. Those already sent are not taken back,
// so a false result can leave a setting half changed.
bool RaylinkFixtureProgrammer::writeChain(const SerialBytes& sn, const ByteWrite* writes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!writeByte(sn, writes[i].address, writes[i].value))
            return false;
    }
    return true;
}

bool RaylinkFixtureProgrammer::programMultiChMode(const SerialBytes& sn, bool on)
{
    return writeByte(sn, MultiChModeAddress, on ? 1 : 0);
}

// Address 300 is 0x012C, so 0x01 goes to 0x40 and 0x2C to 0x41.
bool RaylinkFixtureProgrammer::programDMXAddress(const SerialBytes& sn, quint16 address)
{
    const ByteWrite writes[] = {
        {DmxAddressHigh, uchar(address >> 8)},
        {DmxAddressLow, uchar(address)},
    };
    return writeChain(sn, writes, 2);
}

bool RaylinkFixtureProgrammer::programInputMode(const SerialBytes& sn, uchar mode)
{
    return writeByte(sn, InputModeAddress, mode);
}

bool RaylinkFixtureProgrammer::program16BitMode(const SerialBytes& sn, bool on)
{
    // The fixture keeps this flag inverted.
    return writeByte(sn, SixteenBitModeAddress, on ? 0 : 1);
}

bool RaylinkFixtureProgrammer::programLpFIREnable(const SerialBytes& sn, bool on)
{
    return writeByte(sn, LpFIREnableAddress, on ? 1 : 0);
}

// Only the low eight bits are stored: -1 would be written as 255.
bool RaylinkFixtureProgrammer::programTemperatureMode(const SerialBytes& sn, int mode)
{
    return writeByte(sn, TemperatureModeAddress, uchar(mode));
}

bool RaylinkFixtureProgrammer::programDimCurveType(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, DimCurveTypeAddress, value);
}

bool RaylinkFixtureProgrammer::programUiUnlockTime(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, UiUnlockTimeAddress, value);
}

bool RaylinkFixtureProgrammer::programNumChannels(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, NumChannelsAddress, value);
}

bool RaylinkFixtureProgrammer::programLEDmode(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, LEDmodeAddress, value);
}

bool RaylinkFixtureProgrammer::programLEDspeed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, LEDspeedAddress, value);
}

bool RaylinkFixtureProgrammer::programFixedRed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, FixedRedAddress, value);
}

bool RaylinkFixtureProgrammer::programFixedGreen(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, FixedGreenAddress, value);
}

bool RaylinkFixtureProgrammer::programFixedBlue(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, FixedBlueAddress, value);
}

bool RaylinkFixtureProgrammer::programFixedAmber(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, FixedAmberAddress, value);
}

bool RaylinkFixtureProgrammer::programFixedWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, FixedWhiteAddress, value);
}

bool RaylinkFixtureProgrammer::programStartupRed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, StartupRedAddress, value);
}

bool RaylinkFixtureProgrammer::programStartupGreen(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, StartupGreenAddress, value);
}

bool RaylinkFixtureProgrammer::programStartupBlue(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, StartupBlueAddress, value);
}

// Writes the same cell as programInputMode, so whichever of the two is called last decides its
// content.
bool RaylinkFixtureProgrammer::programStartupWarmWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, StartupWarmWhiteAddress, value);
}

bool RaylinkFixtureProgrammer::programStartupCoolWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, StartupCoolWhiteAddress, value);
}

bool RaylinkFixtureProgrammer::programFactoryReset(const SerialBytes& sn)
{
    return writeByte(sn, FactoryResetAddress, 0);
}

bool RaylinkFixtureProgrammer::programMeasuredGamut(const SerialBytes& sn, uchar channel, quint16 X, quint16 Y,
                                                    quint16 Z)
{
    // Every address lies below 0x100: a channel beyond the table wraps.
    const int first = MeasuredGamutAddress + MeasuredGamutBytesPerChannel * channel;
    const quint16 words[3] = {X, Y, Z};
    ByteWrite writes[MeasuredGamutBytesPerChannel];
    for (int k = 0; k < MeasuredGamutBytesPerChannel; ++k) {
        const quint16 word = words[k / 2];
        // For channel 18 the sums run from 252 to 257, so its last two bytes land at 0 and 1.
        writes[k].address = quint16((first + k) % 256);
        // Even k takes the high byte and odd k the low one. For k = 3 the word is words[1], which
        // is Y, and its low byte is written.
        writes[k].value = (k % 2 == 0) ? uchar(word >> 8) : uchar(word);
    }
    return writeChain(sn, writes, MeasuredGamutBytesPerChannel);
}

} // namespace ZRRigcore
