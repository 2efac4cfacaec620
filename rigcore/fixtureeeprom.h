#ifndef ZRRIGCORE_FIXTUREEEPROM_H
#define ZRRIGCORE_FIXTUREEEPROM_H

#include <QtGlobal>

#include <cstddef>

namespace ZRRigcore {

// Where the maker's fixtures keep their settings in EEPROM: one row per
// setting with its address, its size in bytes and the fixture property that
// announces it. The fixture model stores the bytes it is sent by these
// addresses, the device asks for them by these addresses, and the fixture
// programmer writes them there; all three read this table, so a setting
// cannot be written in one place and read from another.
namespace FixtureEeprom {

enum class Setting {
    FirmwareVersion,
    LedSpeedEnabled, // the fixture's low-pass filter switch
    TkEnabled,
    MultiChannelMode,
    DmxAddress,      // high byte first
    StartupRed,
    StartupGreen,
    StartupBlue,
    InputMode,       // shares its byte with StartupWarmWhite
    StartupWarmWhite,
    StartupCoolWhite,
    TemperatureMode,
    CurveType,
    SixteenBitMode,  // stored inverted: 0 means on
    MeasuredGamut,   // X, Y, Z per channel, 16 bits each, high byte first
    NumChannels,
    LedMode,
    LedSpeed,
    FixedRed,
    FixedGreen,
    FixedBlue,
    FixedAmber,
    FixedWhite,
    FactoryReset,    // written only
    UiUnlockTime,
};

struct Entry
{
    Setting setting;
    quint8 address;
    quint8 size;
    // The name the fixture announces the value under; null for the factory
    // reset, which is never read back, and for the measured gamut, which is
    // announced per channel and axis ("measured_gamut_X0").
    const char* property;
};

constexpr int GamutChannels = 8;
constexpr int GamutBytesPerChannel = 6;

constexpr Entry Table[] = {
    {Setting::FirmwareVersion, 0x05, 1, "fixture_firmware_version"},
    {Setting::LedSpeedEnabled, 0x33, 1, "led_speed_enabled"},
    {Setting::TkEnabled, 0x34, 1, "tk_enabled"},
    {Setting::MultiChannelMode, 0x35, 1, "multi_channel_mode"},
    {Setting::DmxAddress, 0x40, 2, "dmx_address"},
    {Setting::StartupRed, 0x43, 1, "fixture_startup_red"},
    {Setting::StartupGreen, 0x44, 1, "fixture_startup_green"},
    {Setting::StartupBlue, 0x45, 1, "fixture_startup_blue"},
    {Setting::InputMode, 0x63, 1, "input_mode"},
    {Setting::StartupWarmWhite, 0x63, 1, "fixture_startup_warm_white"},
    {Setting::StartupCoolWhite, 0x64, 1, "fixture_startup_cool_white"},
    {Setting::TemperatureMode, 0x6C, 1, "temperature_mode"},
    {Setting::CurveType, 0x6D, 1, "curve_type"},
    {Setting::SixteenBitMode, 0x6E, 1, "sixteen_bit_mode"},
    {Setting::MeasuredGamut, 0x90, GamutChannels * GamutBytesPerChannel, nullptr},
    {Setting::NumChannels, 0xC0, 1, "num_channels"},
    {Setting::LedMode, 0xC1, 1, "led_mode"},
    {Setting::LedSpeed, 0xC2, 1, "led_speed"},
    {Setting::FixedRed, 0xC4, 1, "fixed_red"},
    {Setting::FixedGreen, 0xC5, 1, "fixed_green"},
    {Setting::FixedBlue, 0xC6, 1, "fixed_blue"},
    {Setting::FixedAmber, 0xC7, 1, "fixed_amber"},
    {Setting::FixedWhite, 0xC8, 1, "fixed_white"},
    {Setting::FactoryReset, 0xCA, 1, nullptr},
    {Setting::UiUnlockTime, 0xCB, 1, "ui_unlock_time"},
};

constexpr const Entry& entry(Setting setting)
{
    for (const Entry& row : Table) {
        if (row.setting == setting)
            return row;
    }
    return Table[0];
}

// The setting's first byte.
constexpr quint8 address(Setting setting)
{
    return entry(setting).address;
}

constexpr quint8 lastAddress(Setting setting)
{
    return quint8(entry(setting).address + entry(setting).size - 1);
}

// The first byte of a measured gamut channel; a channel beyond the table
// wraps within the EEPROM's 256 bytes, as the fixtures do.
constexpr quint8 gamutChannelAddress(int channel)
{
    return quint8((address(Setting::MeasuredGamut) + GamutBytesPerChannel * channel) % 256);
}

} // namespace FixtureEeprom

} // namespace ZRRigcore

#endif
