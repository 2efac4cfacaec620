/*
 * Programs and identifies DMX fixtures by sending frames with special start codes through
 * sendBufferByPortIndex, the same route that carries channel data. A setting becomes one or more
 * single-byte EEPROM writes, each wrapped in an advanced-mode payload, sent by
 * sendProgrammingFrame and followed by a wait. Nothing comes back from the fixture on this path,
 * so true means that the frames were sent, not that the fixture stored them. For the same reason
 * the fixture reads and the RDM calls send nothing and report failure.
 */
#include "usb/usbdevice.h"

#include "fixtureeeprom.h"
#include "protocolsettings.h"
#include "zrdmx/zrdmxprotocol.h"

#include <QByteArray>

namespace ZRRigcore {

namespace {

using FixtureEeprom::Setting;

// The answer of the single-byte reads that the USB path cannot make.
const uchar UnreadByte = 0xFF;

} // namespace

USBDevice::USBDevice(QObject* parent)
    : Device(parent)
{
}

void USBDevice::setConnected(bool on)
{
    // Only the flag changes here: no link is opened or closed and no update is emitted.
    connected = on;
}

bool USBDevice::sendRDMPacket(const uchar*, int)
{
    return false;
}

bool USBDevice::sendRDMDiscoveryPacket(const uchar*, int)
{
    return false;
}

int USBDevice::readRDMReply(uchar*, quint16& length)
{
    // The length is cleared so that a caller does not take old buffer content for a reply.
    length = 0;
    return NoRdmReply;
}

void USBDevice::setSerialNumber(quint64 sn, bool emitUpdated)
{
    // The serial is stored before the update goes out, so a listener that asks for it gets the new
    // one. Setting the same serial again still emits.
    serial = sn;
    if (emitUpdated)
        Device::emitUpdated();
}

quint64 USBDevice::serialNumber() const
{
    return serial;
}

bool USBDevice::sendProgrammingFrame(int portIndex, uint startCode, const QByteArray& payload)
{
    const bool sent = sendBufferByPortIndex(portIndex, startCode, reinterpret_cast<const uchar*>(payload.constData()),
                                            payload.size());
    // The wait follows a failed send as well. Settings of several bytes pay it for each byte, so a
    // full gamut write waits six times.
    sleepMs(ProgrammingWaitMs);
    return sent;
}

bool USBDevice::writeFixtureEEPROMByte(quint64 sn, int portIndex, ushort address, uchar value)
{
    using namespace ZRDMXProtocol;
    // Command data: address, byte count 1, serial, the byte.
    quint8 data[WriteDataOffset - CommandDataOffset + 1];
    // The protocol offsets count from the start of the packet, while data begins at the command
    // data, hence the subtraction in each line.
    putBigEndian16(data + WriteAddressOffset - CommandDataOffset, address);
    putBigEndian16(data + WriteLengthOffset - CommandDataOffset, 1);
    // Only the low 32 bits of the serial travel in the frame: 0x100000005 is sent as 5.
    putBigEndian32(data + WriteSerialOffset - CommandDataOffset, static_cast<quint32>(sn));
    data[WriteDataOffset - CommandDataOffset] = value;
    const QByteArray payload = advancedModePayload(CommandWriteEeprom, data, int(sizeof data));
    // The start code depends on the payload size, so the payload has to be complete first.
    return sendProgrammingFrame(portIndex, advancedModeStartCode(payload.size()), payload);
}

bool USBDevice::fixtureEnterAdvancedMode(int idx)
{
    // This frame uses its own entry start code instead of one derived from the payload size.
    return sendProgrammingFrame(idx, ZRDMXProtocol::EntryStartCode, ProtocolSettings::fixtureUnlockPayload());
}

bool USBDevice::fixtureSaveSector(int idx, quint64, uchar sector)
{
    using namespace ZRDMXProtocol;
    // The sector number is the whole command data. The serial is not sent, so the frame does not
    // single out a fixture.
    const QByteArray payload = advancedModePayload(CommandSaveSector, &sector, 1);
    return sendProgrammingFrame(idx, advancedModeStartCode(payload.size()), payload);
}

bool USBDevice::fixtureReset(int idx, quint64)
{
    using namespace ZRDMXProtocol;
    // Reset carries no command data, and here too the serial is left out.
    const QByteArray payload = advancedModePayload(CommandReset, nullptr, 0);
    return sendProgrammingFrame(idx, advancedModeStartCode(payload.size()), payload);
}

bool USBDevice::identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y)
{
    // Identify is live output, not programming: no wait follows it.
    uchar frame[ZRDMXProtocol::IdentifyFrameWithPosition];
    // The buffer has room for the form with a position; the returned length, not the buffer size,
    // decides how much is sent.
    const int length = ZRDMXProtocol::identifyFrame(frame, sn, red, green, blue, x, y);
    return sendBufferByPortIndex(idx, ZRDMXProtocol::IdentifyStartCode, frame, length);
}

bool USBDevice::identifyFixture(int idx, quint64 sn)
{
    // Uses the default colour and marks both coordinates as absent.
    return identifyFixture(idx, sn, ZRDMXProtocol::IdentifyDefaultRed, ZRDMXProtocol::IdentifyDefaultGreen,
                           ZRDMXProtocol::IdentifyDefaultBlue, ZRDMXProtocol::IdentifyNoPosition,
                           ZRDMXProtocol::IdentifyNoPosition);
}

bool USBDevice::fixtureProgramDMXAddress(int idx, quint64 sn, int address)
{
    // The high byte goes to the lower EEPROM address: 300 is 0x012C, so 0x01 is written first and
    // 0x2C at the next address. If the second write fails, the first is not undone.
    const ushort high = FixtureEeprom::address(Setting::DmxAddress);
    if (!writeFixtureEEPROMByte(sn, idx, high, static_cast<uchar>(address >> 8)))
        return false;
    return writeFixtureEEPROMByte(sn, idx, ushort(high + 1), static_cast<uchar>(address));
}

bool USBDevice::fixtureProgramMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z)
{
    // The channel's six bytes lie in a row from base: X, Y, Z, each high byte first. An X of
    // 0x1234 puts 0x12 at base and 0x34 at base + 1.
    const quint8 base = FixtureEeprom::gamutChannelAddress(channel);
    const quint16 axes[] = {X, Y, Z};
    int offset = 0;
    for (quint16 axis : axes) {
        for (uchar byte : {static_cast<uchar>(axis >> 8), static_cast<uchar>(axis)}) {
            // The first failed write ends the sequence; bytes already sent stay as they are.
            if (!writeFixtureEEPROMByte(sn, idx, quint8(base + offset), byte))
                return false;
            ++offset;
        }
    }
    return true;
}

// Defines a setter that writes one byte. The expression is evaluated inside the generated method,
// so it must refer to the parameter as value.
#define USB_PROGRAM_BYTE(operation, setting, type, expression)                                    \
    bool USBDevice::operation(int idx, quint64 sn, type value)                                    \
    {                                                                                             \
        return writeFixtureEEPROMByte(sn, idx, FixtureEeprom::address(setting), (expression));    \
    }

// The expression column holds the conversion to the stored byte. Flags become 0 or 1, and the
// temperature mode keeps only its low 8 bits, so 256 would be stored as 0.
USB_PROGRAM_BYTE(fixtureProgramInputMode, Setting::InputMode, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramMultiChMode, Setting::MultiChannelMode, bool, value ? 1 : 0)
USB_PROGRAM_BYTE(fixtureProgramTemperatureMode, Setting::TemperatureMode, int, static_cast<uchar>(value))
// Stored inverted in the fixture: 0 means 16-bit on.
USB_PROGRAM_BYTE(fixtureProgram16BitMode, Setting::SixteenBitMode, bool, value ? 0 : 1)
USB_PROGRAM_BYTE(fixtureProgramNumChannels, Setting::NumChannels, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramLEDmode, Setting::LedMode, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramFixedRed, Setting::FixedRed, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramFixedGreen, Setting::FixedGreen, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramFixedBlue, Setting::FixedBlue, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramFixedAmber, Setting::FixedAmber, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramFixedWhite, Setting::FixedWhite, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramDimCurveType, Setting::CurveType, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramUiUnlockTime, Setting::UiUnlockTime, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramLpFIREnable, Setting::LedSpeedEnabled, bool, value ? 1 : 0)
USB_PROGRAM_BYTE(fixtureProgramLEDspeed, Setting::LedSpeed, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramStartupRed, Setting::StartupRed, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramStartupGreen, Setting::StartupGreen, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramStartupBlue, Setting::StartupBlue, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramStartupWarmWhite, Setting::StartupWarmWhite, uchar, value)
USB_PROGRAM_BYTE(fixtureProgramStartupCoolWhite, Setting::StartupCoolWhite, uchar, value)

#undef USB_PROGRAM_BYTE

// The reads: nothing is sent. Some set their output to a "no value" answer
// so a caller that ignores the result still sees no stale value.
bool USBDevice::fixtureReadFirmwareVersion(int, quint64, quint16& version)
{
    version = 0;
    return false;
}

bool USBDevice::fixtureReadDMXAddress(int, quint64, quint16& address)
{
    address = 0;
    return false;
}

bool USBDevice::fixtureReadMeasuredGamutXYZ(int, quint64, uchar, quint16&, quint16&, quint16&)
{
    // The three outputs are left untouched, so the caller must check the result before using them.
    return false;
}

bool USBDevice::fixtureReadInputMode(int, quint64, uchar& mode)
{
    // This byte read answers 0, unlike those that go through refuseByteRead and answer 0xFF.
    mode = 0;
    return false;
}

bool USBDevice::fixtureRead16BitMode(int, quint64, bool& on)
{
    on = false;
    return false;
}

bool USBDevice::fixtureReadLpFIREnable(int, quint64, bool& value)
{
    value = false;
    return false;
}

bool USBDevice::fixtureReadMultiChMode(int, quint64, bool&)
{
    // The output keeps whatever the caller had in it; the two reads that follow behave the same
    // way.
    return false;
}

bool USBDevice::fixtureReadTemperatureMode(int, quint64, int&)
{
    return false;
}

bool USBDevice::fixtureReadTKEnable(int, quint64, bool&)
{
    return false;
}

bool USBDevice::refuseByteRead(uchar& value)
{
    // 0xFF is also a value that a byte can really hold, so only the false result tells that
    // nothing was read.
    value = UnreadByte;
    return false;
}

// Defines a byte read that ignores port and serial and hands its output to refuseByteRead, so the
// methods listed below share one answer.
#define USB_REFUSE_BYTE_READ(operation)                          \
    bool USBDevice::operation(int, quint64, uchar& value)        \
    {                                                            \
        return refuseByteRead(value);                            \
    }

USB_REFUSE_BYTE_READ(fixtureReadNumChannels)
USB_REFUSE_BYTE_READ(fixtureReadLEDmode)
USB_REFUSE_BYTE_READ(fixtureReadFixedRed)
USB_REFUSE_BYTE_READ(fixtureReadFixedGreen)
USB_REFUSE_BYTE_READ(fixtureReadFixedBlue)
USB_REFUSE_BYTE_READ(fixtureReadFixedAmber)
USB_REFUSE_BYTE_READ(fixtureReadFixedWhite)
USB_REFUSE_BYTE_READ(fixtureReadDimCurveType)
USB_REFUSE_BYTE_READ(fixtureReadUiUnlockTime)
USB_REFUSE_BYTE_READ(fixtureReadLEDspeed)
USB_REFUSE_BYTE_READ(fixtureReadStartupRed)
USB_REFUSE_BYTE_READ(fixtureReadStartupGreen)
USB_REFUSE_BYTE_READ(fixtureReadStartupBlue)
USB_REFUSE_BYTE_READ(fixtureReadStartupWarmWhite)
USB_REFUSE_BYTE_READ(fixtureReadStartupCoolWhite)

#undef USB_REFUSE_BYTE_READ

bool USBDevice::resetDeviceToFactorySettings()
{
    // No factory reset is sent to the box; the caller is told that it did not happen.
    return false;
}

bool USBDevice::fixtureResetToFactorySettings(int, quint64)
{
    // The fixture is sent nothing either, unlike fixtureReset, which does send a command.
    return false;
}

} // namespace ZRRigcore
