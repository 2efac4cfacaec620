/*
 * Changes settings stored in a fixture by sending it command packets as DmxOut frames through the
 * Raylink endpoint. Each program method turns a setting into one or more single-byte writes;
 * writeByte adds the serial number, sendPacket adds the command and check byte, and sendFrame
 * hands the frame to the endpoint. Unlocking, saving a sector and resetting are separate calls,
 * and nothing here enforces their order, so the caller must arrange them around the writes. A true
 * result means the frames were sent, not that the fixture took them, since no reply is read.
 */
#include "raylink/raylinkfixtureprogrammer.h"

#include "fixtureeeprom.h"
#include "protocolsettings.h"
#include "raylink/raylink.h"
#include "rigcorelogging.h"
#include "sleeper.h"
#include "zrdmx/zrdmxprotocol.h"

#include <cstring>

namespace ZRRigcore {

namespace P = ZRDMXProtocol;

namespace {

// The fixtures need these pauses to take a frame in before the next one.
const int EntrySends = 5;
// With five sends, unlocking takes at least 250 ms.
const int EntryWaitMs = 50;
// Spent on each byte, so a two-byte setting such as the DMX address takes at least 400 ms.
const int WriteWaitMs = 200;
const int SaveWaitMs = 100;

// The start code carries the payload length above 0x80, so no longer payload
// can be described to the fixture.
const int MaxPacketPayload = 0xFF - P::AdvancedModeStartCodeBase;

// The value at offset 14 of every DmxOut the programmer sends.
const quint16 DmxOutValue = 0;

using FixtureEeprom::Setting;

// Where the fixture keeps a setting: the same byte it is read back from.
constexpr quint16 at(Setting setting)
{
    // For a setting of several bytes this is the first one; FixtureEeprom::lastAddress gives the
    // last.
    return FixtureEeprom::address(setting);
}

} // namespace

// Keeps the low 32 bits, highest byte first: 0x12345678 becomes 12 34 56 78. Higher bits of the
// serial are dropped.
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

// Every frame leaves through here, so a null endpoint makes each operation report failure instead
// of crashing.
bool RaylinkFixtureProgrammer::sendFrame(quint8 startCode, const uchar* payload, int length)
{
    return endpoint && endpoint->dmxOut(addressText.constData(), startCode, DmxOutValue, payload, length);
}

bool RaylinkFixtureProgrammer::unlock()
{
    // Held in a local so that the pointer taken from it stays valid through all the sends.
    const QByteArray unlockPayload = ProtocolSettings::fixtureUnlockPayload();
    const auto* payload = reinterpret_cast<const uchar*>(unlockPayload.constData());
    // The pause also follows the last send, so the first command after unlocking does not come too
    // early. A failed send ends the sequence at once.
    for (int i = 0; i < EntrySends; ++i) {
        if (!sendFrame(P::EntryStartCode, payload, unlockPayload.size()))
            return false;
        Verdalo::Sleeper::wait(EntryWaitMs);
    }
    return true;
}

// Builds command, check byte and data in a stack buffer. The length is tested before anything is
// copied, because the buffer holds just MaxPacketPayload bytes and a negative length would turn
// into a huge size_t.
bool RaylinkFixtureProgrammer::sendPacket(uchar command, const uchar* data, int length)
{
    const int payloadLength = P::CommandDataOffset + length;
    if (length < 0 || payloadLength > MaxPacketPayload || (length > 0 && !data)) {
        qCDebug(lcRaylink).nospace() << "RaylinkFixtureProgrammer: refused a packet with " << length << " data bytes";
        return false;
    }
    uchar payload[MaxPacketPayload];
    payload[P::CommandOffset] = command;
    // The check byte is computed over a payload that includes its own place, so that place must
    // hold a fixed value first; left unset, the result would vary from packet to packet.
    payload[P::CheckByteOffset] = 0;
    if (length > 0)
        std::memcpy(payload + P::CommandDataOffset, data, size_t(length));
    // Has to follow the copy, since the data bytes count towards the check byte.
    payload[P::CheckByteOffset] = P::advancedModeCheckByte(payload, payloadLength);
    return sendFrame(P::advancedModeStartCode(payloadLength), payload, payloadLength);
}

// The packet holds the address, a length, the serial number and the value, each placed by its
// protocol offset.
bool RaylinkFixtureProgrammer::writeByte(const SerialBytes& sn, quint16 address, uchar value)
{
    // Command data offsets are payload offsets less the command and check byte.
    const int base = P::CommandDataOffset;
    // Sized to end right after the single value byte, the last field of the packet.
    uchar data[P::WriteDataOffset - P::CommandDataOffset + 1];
    P::putBigEndian16(data + P::WriteAddressOffset - base, address);
    // The length field is always 1, as longer settings are split into one packet per byte by
    // writeChain.
    P::putBigEndian16(data + P::WriteLengthOffset - base, 1);
    std::memcpy(data + P::WriteSerialOffset - base, sn.data(), sn.size());
    data[P::WriteDataOffset - base] = value;
    const bool sent = sendPacket(P::CommandWriteEeprom, data, int(sizeof(data)));
    // The fixture is given its time whether or not the frame went out.
    Verdalo::Sleeper::wait(WriteWaitMs);
    return sent;
}

// Waits after a failed send too, as writeByte does. The packet names a sector but no serial
// number, so it does not single out a fixture.
bool RaylinkFixtureProgrammer::saveSector(uchar sector)
{
    const bool sent = sendPacket(P::CommandSaveSector, &sector, 1);
    Verdalo::Sleeper::wait(SaveWaitMs);
    return sent;
}

// Carries no data, so the payload is just the command and check byte. Unlike the write and save
// calls it returns without a pause.
bool RaylinkFixtureProgrammer::reset()
{
    return sendPacket(P::CommandReset, nullptr, 0);
}

// Writes in array order and stops at the first failure. Bytes already sent are not taken back, so
// a false result can leave a setting partly changed. A count of 0 succeeds without sending.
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
    return writeByte(sn, at(Setting::MultiChannelMode), on ? 1 : 0);
}

// The high byte goes first: address 300 is 0x012C, sent as 0x01 and then 0x2C.
bool RaylinkFixtureProgrammer::programDMXAddress(const SerialBytes& sn, quint16 address)
{
    const ByteWrite writes[] = {
        {at(Setting::DmxAddress), uchar(address >> 8)},
        {FixtureEeprom::lastAddress(Setting::DmxAddress), uchar(address)},
    };
    return writeChain(sn, writes, 2);
}

// The mode is passed on as given; like the other one-byte setters below, this one does no range
// check.
bool RaylinkFixtureProgrammer::programInputMode(const SerialBytes& sn, uchar mode)
{
    return writeByte(sn, at(Setting::InputMode), mode);
}

bool RaylinkFixtureProgrammer::program16BitMode(const SerialBytes& sn, bool on)
{
    // The fixture keeps this flag inverted.
    return writeByte(sn, at(Setting::SixteenBitMode), on ? 0 : 1);
}

// The byte written is the LedSpeedEnabled switch; the speed itself is a separate setting, written
// by programLEDspeed.
bool RaylinkFixtureProgrammer::programLpFIREnable(const SerialBytes& sn, bool on)
{
    return writeByte(sn, at(Setting::LedSpeedEnabled), on ? 1 : 0);
}

// Just the low byte of mode is kept, so 256 would be written as 0.
bool RaylinkFixtureProgrammer::programTemperatureMode(const SerialBytes& sn, int mode)
{
    return writeByte(sn, at(Setting::TemperatureMode), uchar(mode));
}

bool RaylinkFixtureProgrammer::programDimCurveType(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::CurveType), value);
}

bool RaylinkFixtureProgrammer::programUiUnlockTime(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::UiUnlockTime), value);
}

bool RaylinkFixtureProgrammer::programNumChannels(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::NumChannels), value);
}

bool RaylinkFixtureProgrammer::programLEDmode(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::LedMode), value);
}

bool RaylinkFixtureProgrammer::programLEDspeed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::LedSpeed), value);
}

// Each fixed colour is its own byte and its own write, so setting all five takes five calls and at
// least a second of pauses.
bool RaylinkFixtureProgrammer::programFixedRed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::FixedRed), value);
}

bool RaylinkFixtureProgrammer::programFixedGreen(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::FixedGreen), value);
}

bool RaylinkFixtureProgrammer::programFixedBlue(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::FixedBlue), value);
}

bool RaylinkFixtureProgrammer::programFixedAmber(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::FixedAmber), value);
}

bool RaylinkFixtureProgrammer::programFixedWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::FixedWhite), value);
}

// The startup colours are stored apart from the fixed ones and have warm and cool white in place
// of amber and white.
bool RaylinkFixtureProgrammer::programStartupRed(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::StartupRed), value);
}

bool RaylinkFixtureProgrammer::programStartupGreen(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::StartupGreen), value);
}

bool RaylinkFixtureProgrammer::programStartupBlue(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::StartupBlue), value);
}

bool RaylinkFixtureProgrammer::programStartupWarmWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::StartupWarmWhite), value);
}

bool RaylinkFixtureProgrammer::programStartupCoolWhite(const SerialBytes& sn, uchar value)
{
    return writeByte(sn, at(Setting::StartupCoolWhite), value);
}

// An ordinary write of 0 to the FactoryReset byte. It sends no reset command; reset() does that.
bool RaylinkFixtureProgrammer::programFactoryReset(const SerialBytes& sn)
{
    return writeByte(sn, at(Setting::FactoryReset), 0);
}

bool RaylinkFixtureProgrammer::programMeasuredGamut(const SerialBytes& sn, uchar channel, quint16 X, quint16 Y,
                                                    quint16 Z)
{
    // Every address lies below 0x100: a channel beyond the table wraps.
    const int first = at(Setting::MeasuredGamut) + FixtureEeprom::GamutBytesPerChannel * channel;
    // The three words limit GamutBytesPerChannel to 6, since the loop below picks a word by k / 2.
    const quint16 words[3] = {X, Y, Z};
    ByteWrite writes[FixtureEeprom::GamutBytesPerChannel];
    for (int k = 0; k < FixtureEeprom::GamutBytesPerChannel; ++k) {
        // Even k takes a word's high byte and odd k its low one: with X 0x1234 and Y 0x5678, k = 0
        // gives 0x12, k = 1 gives 0x34 and k = 3 gives 0x78.
        const quint16 word = words[k / 2];
        // The wrap is applied to each byte, so a channel's bytes can straddle the end: a sum of
        // 258 becomes address 2.
        writes[k].address = quint16((first + k) % 256);
        writes[k].value = (k % 2 == 0) ? uchar(word >> 8) : uchar(word);
    }
    return writeChain(sn, writes, FixtureEeprom::GamutBytesPerChannel);
}

} // namespace ZRRigcore
