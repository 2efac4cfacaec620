/*
 * Turns EEPROM bytes, reported one at a time, into a fixture's stored settings. A byte must first
 * match the fixture's serial and its supply's network address; its own address then sends it
 * either to the gamut assembly, which builds 16-bit words over several replies, or to a switch for
 * the other settings. Once a value is complete, its queried flag is set and then updatedFixture
 * goes out. Values wider than a byte are announced only when their last byte arrives, so their
 * bytes must come in ascending address order.
 */
#include "fixture.h"

#include "device.h"
#include "fixtureeeprom.h"
#include "rigcorelogging.h"


namespace ZRRigcore {

namespace {

using FixtureEeprom::Setting;

// Both bounds are inclusive. takeMeasuredGamutByte does no range check of its own and relies on
// them to stay inside the gamut arrays.
const uchar FirstGamutAddress = FixtureEeprom::address(Setting::MeasuredGamut);
const uchar LastGamutAddress = FixtureEeprom::lastAddress(Setting::MeasuredGamut);
const int GamutBytesPerChannel = FixtureEeprom::GamutBytesPerChannel;

// Has to be constexpr because its results serve as case labels in storeByte and in the
// static_assert below.
constexpr uchar at(Setting setting)
{
    return FixtureEeprom::address(setting);
}

// One byte carries both: the fixture announces it under both names.
static_assert(at(Setting::InputMode) == at(Setting::StartupWarmWhite), "input mode and warm white share a byte");

// Takes the announced name from the setting's FixtureEeprom entry, so storeByte spells out no
// property names of its own.
QString propertyOf(Setting setting)
{
    return QLatin1String(FixtureEeprom::entry(setting).property);
}

} // namespace

// The parent should be the Device that the fixture sits behind: acceptsReplyFrom reads the
// supply's address from it, and with another parent, or none, every EEPROM reply is refused.
Fixture::Fixture(QObject* parent, int devUID, int outputIndex, quint64 sn)
    : QObject(parent)
    , deviceUid(devUID)
    , outputIdx(outputIndex)
    , serial(sn)
{
}

// An out-of-range channel gives 0, which is also the value before a reading, so 0 alone doesn't
// tell the two apart.
quint16 Fixture::measuredGamutX(int channel) const
{
    return (channel >= 0 && channel < GamutChannels) ? gamutX[channel] : 0;
}

quint16 Fixture::measuredGamutY(int channel) const
{
    return (channel >= 0 && channel < GamutChannels) ? gamutY[channel] : 0;
}

quint16 Fixture::measuredGamutZ(int channel) const
{
    return (channel >= 0 && channel < GamutChannels) ? gamutZ[channel] : 0;
}

// Stores the three words without setting measured_gamut_queried or emitting a signal;
// takeMeasuredGamutByte adds both once a channel is complete. A channel beyond the arrays is
// ignored.
void Fixture::setMeasuredGamut(uchar channel, quint16 X, quint16 Y, quint16 Z)
{
    if (channel >= GamutChannels)
        return;
    gamutX[channel] = X;
    gamutY[channel] = Y;
    gamutZ[channel] = Z;
}

// Resets flags only: the values stay as last read, and the getters keep returning them until new
// bytes arrive. No signal goes out.
void Fixture::clearQueriedValues()
{
    firmware_version_queried = false;
    dmx_address_queried = false;
    multi_channel_mode_queried = false;
    sixteen_bit_mode_queried = false;
    num_channels_queried = false;
    led_mode_queried = false;
    led_speed_queried = false;
    led_speed_enabled_queried = false;
    curve_type_queried = false;
    fixed_red_queried = false;
    fixed_green_queried = false;
    fixed_blue_queried = false;
    fixed_amber_queried = false;
    fixed_white_queried = false;
    startup_red_queried = false;
    startup_green_queried = false;
    startup_blue_queried = false;
    startup_warm_white_queried = false;
    startup_cool_white_queried = false;
    input_mode_queried = false;
    measured_gamut_queried = false;
}

void Fixture::clearAllQueried()
{
    clearQueriedValues();
    temperature_mode_queried = false;
    tk_enabled_queried = false;
    ui_unlock_time_queried = false;
}

// Adds the fixture's identity to a change, so that one slot can serve many fixtures. The output
// index is narrowed to eight bits for the signal.
void Fixture::emitUpdatedFixture(const QString& name, const QVariant& value)
{
    Q_EMIT updatedFixture(deviceUid, static_cast<quint8>(outputIdx), serial, name, value);
}

// Replies carry a 32-bit serial, so a wider one is ruled out before the comparison. Otherwise
// serial 0x100000005 would be cut to 5 and take the bytes meant for fixture 5.
bool Fixture::acceptsReplyFrom(quint32 ip, quint32 sn) const
{
    // RDM fixtures are never read through EEPROM replies.
    if ((serial >> 32) != 0)
        return false;
    if (sn != static_cast<quint32>(serial))
        return false;
    // The endpoint hands every reply of every supply to every fixture: only
    // the supply that this fixture sits behind may change its values.
    const Device* device = qobject_cast<const Device*>(parent());
    if (!device)
        return false;
    // An address of 0 matches nothing, not even a reply that also carries 0.
    const quint32 own = device->networkAddress();
    return own != 0 && own == ip;
}

void Fixture::handleSignalBlinkEEReadResponse(quint32 ip, quint32 sn, uchar addr, uchar b)
{
    if (!acceptsReplyFrom(ip, sn))
        return;
    if (addr >= FirstGamutAddress && addr <= LastGamutAddress)
        takeMeasuredGamutByte(addr, b);
    else
        storeByte(addr, b);
}

// Each channel is three words, X, Y and Z, high byte first. With six bytes a channel, offset 9
// gives channel 1 and part 3: part / 2 = 1 selects Y, and the odd part means its low byte.
void Fixture::takeMeasuredGamutByte(uchar addr, uchar b)
{
    const int offset = addr - FirstGamutAddress;
    const int channel = offset / GamutBytesPerChannel;
    const int part = offset % GamutBytesPerChannel;

    quint16* word = nullptr;
    switch (part / 2) {
    case 0: word = &gamutX[channel]; break;
    case 1: word = &gamutY[channel]; break;
    default: word = &gamutZ[channel]; break;
    }
    // Replaces one half of the word and keeps the other: from 0x1234, the high byte 0xAB gives
    // 0xAB34, and the low byte 0xCD then completes 0xABCD. In between, a getter returns the mix.
    if (part % 2 == 0)
        *word = static_cast<quint16>((*word & 0x00FF) | (b << 8));
    else
        *word = static_cast<quint16>((*word & 0xFF00) | b);

    // The read drives itself to the end of the channel: each byte but the last asks for the
    // following address. It stops there, so the next channel needs a request from elsewhere.
    if (part != GamutBytesPerChannel - 1) {
        Q_EMIT requestNextByte(serial, static_cast<quint8>(addr + 1));
        return;
    }

    setMeasuredGamut(static_cast<uchar>(channel), gamutX[channel], gamutY[channel], gamutZ[channel]);
    // One flag covers all channels, and the last byte of any of them sets it. It is set before the
    // signals, so a directly connected slot already sees the flag and all three words.
    measured_gamut_queried = true;
    const QString digit = QString::number(channel);
    emitUpdatedFixture(QStringLiteral("measured_gamut_X") + digit, int(gamutX[channel]));
    emitUpdatedFixture(QStringLiteral("measured_gamut_Y") + digit, int(gamutY[channel]));
    emitUpdatedFixture(QStringLiteral("measured_gamut_Z") + digit, int(gamutZ[channel]));
    qCDebug(lcRigcore) << "Measured gamut channel" << channel << "X:" << gamutX[channel] << "Y:" << gamutY[channel]
             << "Z:" << gamutZ[channel];
}

// Each complete value is stored and flagged before its signal, so a directly connected slot can
// read it back through the getter. The signal goes out even when the value hasn't changed.
void Fixture::storeByte(uchar addr, uchar b)
{
    switch (addr) {
    case at(Setting::FirmwareVersion):
        firmware_version = b;
        firmware_version_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FirmwareVersion), int(b));
        break;
    case at(Setting::DmxAddress):
        // The address is complete only when its low byte arrives.
        dmxAddressHigh = b;
        break;
    case FixtureEeprom::lastAddress(Setting::DmxAddress):
        // Combines with the high byte kept from the earlier reply: 1 and 44 give 1 * 256 + 44 =
        // 300.
        dmx_address = static_cast<quint16>(dmxAddressHigh * 256 + b);
        dmx_address_queried = true;
        emitUpdatedFixture(propertyOf(Setting::DmxAddress), int(dmx_address));
        break;
    case at(Setting::MultiChannelMode):
        // Only 1 means on; any other byte, such as 2, reads as off. TkEnabled and LedSpeedEnabled
        // instead take every nonzero byte as on.
        multi_channel_mode = (b == 1);
        multi_channel_mode_queried = true;
        emitUpdatedFixture(propertyOf(Setting::MultiChannelMode), multi_channel_mode);
        break;
    case at(Setting::SixteenBitMode):
        // Stored inverted on the fixture.
        sixteen_bit_mode = (b == 0);
        sixteen_bit_mode_queried = true;
        emitUpdatedFixture(propertyOf(Setting::SixteenBitMode), sixteen_bit_mode);
        break;
    case at(Setting::TkEnabled):
        tk_enabled = (b != 0);
        tk_enabled_queried = true;
        emitUpdatedFixture(propertyOf(Setting::TkEnabled), tk_enabled);
        break;
    case at(Setting::TemperatureMode):
        temperature_mode = b;
        temperature_mode_queried = true;
        // Sent as uint to match the quint32 property; the qint32 settings send int. A slot that
        // checks the QVariant's type sees the difference.
        emitUpdatedFixture(propertyOf(Setting::TemperatureMode), uint(b));
        break;
    case at(Setting::NumChannels):
        num_channels = b;
        num_channels_queried = true;
        emitUpdatedFixture(propertyOf(Setting::NumChannels), int(b));
        break;
    case at(Setting::LedMode):
        led_mode = b;
        led_mode_queried = true;
        emitUpdatedFixture(propertyOf(Setting::LedMode), int(b));
        break;
    case at(Setting::LedSpeedEnabled):
        led_speed_enabled = (b != 0);
        led_speed_enabled_queried = true;
        emitUpdatedFixture(propertyOf(Setting::LedSpeedEnabled), led_speed_enabled);
        break;
    case at(Setting::CurveType):
        curve_type = b;
        curve_type_queried = true;
        emitUpdatedFixture(propertyOf(Setting::CurveType), int(b));
        break;
    case at(Setting::UiUnlockTime):
        ui_unlock_time = b;
        ui_unlock_time_queried = true;
        emitUpdatedFixture(propertyOf(Setting::UiUnlockTime), int(b));
        break;
    case at(Setting::LedSpeed):
        led_speed = b;
        led_speed_queried = true;
        emitUpdatedFixture(propertyOf(Setting::LedSpeed), int(b));
        break;
    case at(Setting::FixedRed):
        fixed_red = b;
        fixed_red_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FixedRed), int(b));
        break;
    case at(Setting::FixedGreen):
        fixed_green = b;
        fixed_green_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FixedGreen), int(b));
        break;
    case at(Setting::FixedBlue):
        fixed_blue = b;
        fixed_blue_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FixedBlue), int(b));
        break;
    case at(Setting::FixedAmber):
        fixed_amber = b;
        fixed_amber_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FixedAmber), int(b));
        break;
    case at(Setting::FixedWhite):
        fixed_white = b;
        fixed_white_queried = true;
        emitUpdatedFixture(propertyOf(Setting::FixedWhite), int(b));
        break;
    case at(Setting::StartupRed):
        startup_red = b;
        startup_red_queried = true;
        emitUpdatedFixture(propertyOf(Setting::StartupRed), uint(b));
        break;
    case at(Setting::StartupGreen):
        startup_green = b;
        startup_green_queried = true;
        emitUpdatedFixture(propertyOf(Setting::StartupGreen), uint(b));
        break;
    case at(Setting::StartupBlue):
        startup_blue = b;
        startup_blue_queried = true;
        emitUpdatedFixture(propertyOf(Setting::StartupBlue), uint(b));
        break;
    case at(Setting::InputMode): // also Setting::StartupWarmWhite
        // One byte, two meanings: the input mode and the warm white start-up
        // colour. Both are announced, the input mode first.
        input_mode = b;
        input_mode_queried = true;
        emitUpdatedFixture(propertyOf(Setting::InputMode), int(b));
        startup_warm_white = b;
        startup_warm_white_queried = true;
        emitUpdatedFixture(propertyOf(Setting::StartupWarmWhite), uint(b));
        break;
    case at(Setting::StartupCoolWhite):
        startup_cool_white = b;
        startup_cool_white_queried = true;
        emitUpdatedFixture(propertyOf(Setting::StartupCoolWhite), uint(b));
        break;
    // Bytes at other addresses are dropped without a flag or a signal.
    default:
        break;
    }
}

} // namespace ZRRigcore
