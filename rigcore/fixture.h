/*
 * Holds the last known settings of a fixture and offers them through getters and read-only Qt
 * properties. Bytes enter through handleSignalBlinkEEReadResponse, which filters them by supply
 * and serial, and complete values leave through updatedFixture. The properties have no NOTIFY
 * signal, so a listener has to follow updatedFixture instead. A getter returns its default, or an
 * old value, while its queried flag is false, so the flag should be checked first. Clearing a flag
 * neither changes the value nor starts a new read; whoever clears it has to ask for the byte
 * again.
 */
#ifndef ZRRIGCORE_FIXTURE_H
#define ZRRIGCORE_FIXTURE_H

#include "rigcoreexport.h"

#include "fixtureeeprom.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace ZRRigcore {

// One fixture behind an output, named by its 64-bit serial number. It mirrors
// the settings that the fixture keeps in its EEPROM, each with a flag that
// tells whether the value has been read, and turns the EEPROM bytes that a
// Raylink supply reports into those values and into updatedFixture signals.
// The device that discovered the fixture is its Qt parent.
class RIGCORE_EXPORT Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint64 fixture_firmware_version READ firmwareVersion)
    Q_PROPERTY(bool fixture_firmware_version_queried READ firmwareVersionQueried)
    Q_PROPERTY(quint64 serial_number READ serialNumber)
    Q_PROPERTY(quint16 dmx_address READ dmxAddress)
    Q_PROPERTY(bool dmx_address_queried READ dmxAddressQueried)
    Q_PROPERTY(bool multi_channel_mode READ multiChannelMode)
    Q_PROPERTY(bool multi_channel_mode_queried READ multiChannelModeQueried)
    Q_PROPERTY(bool sixteen_bit_mode READ sixteenBitMode)
    Q_PROPERTY(bool sixteen_bit_mode_queried READ sixteenBitModeQueried)
    Q_PROPERTY(bool tk_enabled READ tkEnabled)
    Q_PROPERTY(bool tk_enabled_queried READ tkEnabledQueried)
    Q_PROPERTY(quint32 temperature_mode READ temperatureMode)
    Q_PROPERTY(bool temperature_mode_queried READ temperatureModeQueried)
    Q_PROPERTY(qint32 num_channels READ numChannels)
    Q_PROPERTY(bool num_channels_queried READ numChannelsQueried)
    Q_PROPERTY(qint32 led_mode READ ledMode)
    Q_PROPERTY(bool led_mode_queried READ ledModeQueried)
    Q_PROPERTY(bool led_speed_enabled READ ledSpeedEnabled)
    Q_PROPERTY(bool led_speed_enabled_queried READ ledSpeedEnabledQueried)
    Q_PROPERTY(qint32 curve_type READ curveType)
    Q_PROPERTY(bool curve_type_queried READ curveTypeQueried)
    Q_PROPERTY(qint32 ui_unlock_time READ uiUnlockTime)
    Q_PROPERTY(bool ui_unlock_time_queried READ uiUnlockTimeQueried)
    Q_PROPERTY(qint32 led_speed READ ledSpeed)
    Q_PROPERTY(bool led_speed_queried READ ledSpeedQueried)
    Q_PROPERTY(qint32 fixed_red READ fixedRed)
    Q_PROPERTY(bool fixed_red_queried READ fixedRedQueried)
    Q_PROPERTY(qint32 fixed_green READ fixedGreen)
    Q_PROPERTY(bool fixed_green_queried READ fixedGreenQueried)
    Q_PROPERTY(qint32 fixed_blue READ fixedBlue)
    Q_PROPERTY(bool fixed_blue_queried READ fixedBlueQueried)
    Q_PROPERTY(qint32 fixed_amber READ fixedAmber)
    Q_PROPERTY(bool fixed_amber_queried READ fixedAmberQueried)
    Q_PROPERTY(qint32 fixed_white READ fixedWhite)
    Q_PROPERTY(bool fixed_white_queried READ fixedWhiteQueried)
    Q_PROPERTY(quint32 startup_red READ startupRed)
    Q_PROPERTY(bool startup_red_queried READ startupRedQueried)
    Q_PROPERTY(quint32 startup_green READ startupGreen)
    Q_PROPERTY(bool startup_green_queried READ startupGreenQueried)
    Q_PROPERTY(quint32 startup_blue READ startupBlue)
    Q_PROPERTY(bool startup_blue_queried READ startupBlueQueried)
    Q_PROPERTY(quint32 startup_warm_white READ startupWarmWhite)
    Q_PROPERTY(bool startup_warm_white_queried READ startupWarmWhiteQueried)
    Q_PROPERTY(quint32 startup_cool_white READ startupCoolWhite)
    Q_PROPERTY(bool startup_cool_white_queried READ startupCoolWhiteQueried)

public:
    // Size of the gamut arrays and limit for the channel arguments: valid channels run from 0 to
    // GamutChannels - 1.
    static const int GamutChannels = FixtureEeprom::GamutChannels;

    // Reads nothing from the fixture: every setting starts at its default with its flag false. sn
    // keeps all 64 bits, because a nonzero upper half marks a fixture that takes no EEPROM
    // replies.
    Fixture(QObject* parent, int devUID, int outputIndex, quint64 sn);

    // Only passed on in updatedFixture; replies are matched by serial and supply address, not by
    // this number.
    int devUID() const { return deviceUid; }
    int outputIndex() const { return outputIdx; }
    quint64 serialNumber() const { return serial; }

    // Wider than its source: the value comes from a single EEPROM byte, so it lies between 0 and
    // 255.
    quint64 firmwareVersion() const { return firmware_version; }
    bool firmwareVersionQueried() const { return firmware_version_queried; }
    void clearFirmwareVersionQueried() { firmware_version_queried = false; }

    // Changes only when the low byte arrives, so a half-finished read still returns the previous
    // address.
    quint16 dmxAddress() const { return dmx_address; }
    bool dmxAddressQueried() const { return dmx_address_queried; }
    void clearDmxAddressQueried() { dmx_address_queried = false; }

    bool multiChannelMode() const { return multi_channel_mode; }
    bool multiChannelModeQueried() const { return multi_channel_mode_queried; }
    void clearMultiChannelModeQueried() { multi_channel_mode_queried = false; }

    // Already the logical value: the EEPROM byte 0 gives true, any other byte false. Callers must
    // not invert it again.
    bool sixteenBitMode() const { return sixteen_bit_mode; }
    bool sixteenBitModeQueried() const { return sixteen_bit_mode_queried; }
    void clearSixteenBitModeQueried() { sixteen_bit_mode_queried = false; }

    // Has no clear method of its own; only clearAllQueried makes this flag false again.
    bool tkEnabled() const { return tk_enabled; }
    bool tkEnabledQueried() const { return tk_enabled_queried; }

    // The raw EEPROM byte, with no conversion to a colour temperature.
    quint32 temperatureMode() const { return temperature_mode; }
    bool temperatureModeQueried() const { return temperature_mode_queried; }
    void clearTemperatureModeQueried() { temperature_mode_queried = false; }

    // Returns 5 until the byte has been read, so the number looks plausible even when
    // numChannelsQueried is false.
    qint32 numChannels() const { return num_channels; }
    bool numChannelsQueried() const { return num_channels_queried; }
    void clearNumChannelsQueried() { num_channels_queried = false; }

    qint32 ledMode() const { return led_mode; }
    bool ledModeQueried() const { return led_mode_queried; }
    void clearLedModeQueried() { led_mode_queried = false; }

    // Separate from ledSpeed, which has its own byte and flag: reading one says nothing about
    // whether the other is up to date.
    bool ledSpeedEnabled() const { return led_speed_enabled; }
    bool ledSpeedEnabledQueried() const { return led_speed_enabled_queried; }
    void clearLedSpeedEnabledQueried() { led_speed_enabled_queried = false; }

    qint32 curveType() const { return curve_type; }
    bool curveTypeQueried() const { return curve_type_queried; }
    void clearCurveTypeQueried() { curve_type_queried = false; }

    qint32 uiUnlockTime() const { return ui_unlock_time; }
    bool uiUnlockTimeQueried() const { return ui_unlock_time_queried; }
    void clearUiUnlockTimeQueried() { ui_unlock_time_queried = false; }

    qint32 ledSpeed() const { return led_speed; }
    bool ledSpeedQueried() const { return led_speed_queried; }
    void clearLedSpeedQueried() { led_speed_queried = false; }

    // The fixed colours are raw bytes from 0 to 255. Each has its own flag, so a set of five may
    // be partly read; check all five before using them together.
    qint32 fixedRed() const { return fixed_red; }
    bool fixedRedQueried() const { return fixed_red_queried; }
    void clearFixedRedQueried() { fixed_red_queried = false; }
    qint32 fixedGreen() const { return fixed_green; }
    bool fixedGreenQueried() const { return fixed_green_queried; }
    void clearFixedGreenQueried() { fixed_green_queried = false; }
    qint32 fixedBlue() const { return fixed_blue; }
    bool fixedBlueQueried() const { return fixed_blue_queried; }
    void clearFixedBlueQueried() { fixed_blue_queried = false; }
    qint32 fixedAmber() const { return fixed_amber; }
    bool fixedAmberQueried() const { return fixed_amber_queried; }
    void clearFixedAmberQueried() { fixed_amber_queried = false; }
    qint32 fixedWhite() const { return fixed_white; }
    bool fixedWhiteQueried() const { return fixed_white_queried; }
    void clearFixedWhiteQueried() { fixed_white_queried = false; }

    // The start-up colours are raw bytes too, but unsigned here and in updatedFixture, unlike the
    // fixed colours.
    quint32 startupRed() const { return startup_red; }
    bool startupRedQueried() const { return startup_red_queried; }
    void clearStartupRedQueried() { startup_red_queried = false; }
    quint32 startupGreen() const { return startup_green; }
    bool startupGreenQueried() const { return startup_green_queried; }
    void clearStartupGreenQueried() { startup_green_queried = false; }
    quint32 startupBlue() const { return startup_blue; }
    bool startupBlueQueried() const { return startup_blue_queried; }
    void clearStartupBlueQueried() { startup_blue_queried = false; }
    // Same byte as inputMode, so one reply updates both values and sets both flags.
    quint32 startupWarmWhite() const { return startup_warm_white; }
    bool startupWarmWhiteQueried() const { return startup_warm_white_queried; }
    void clearStartupWarmWhiteQueried() { startup_warm_white_queried = false; }
    quint32 startupCoolWhite() const { return startup_cool_white; }
    bool startupCoolWhiteQueried() const { return startup_cool_white_queried; }
    void clearStartupCoolWhiteQueried() { startup_cool_white_queried = false; }

    // The input mode shares its EEPROM byte with the warm white start-up
    // colour but has no property of its own.
    quint8 inputMode() const { return input_mode; }
    // Clearing this flag leaves the warm white one as it is, although the next reply sets both.
    bool inputModeQueried() const { return input_mode_queried; }
    void clearInputModeQueried() { input_mode_queried = false; }

    // The gamut getters return 0 for a channel out of range. During a read they can return a word
    // with only its high byte renewed, since bytes are stored as they arrive.
    quint16 measuredGamutX(int channel) const;
    quint16 measuredGamutY(int channel) const;
    quint16 measuredGamutZ(int channel) const;
    // True once any one channel has been completed, not when all of them have. To follow single
    // channels, listen for their updatedFixture signals.
    bool measuredGamutQueried() const { return measured_gamut_queried; }
    void clearMeasuredGamutQueried() { measured_gamut_queried = false; }
    // Sets one channel's values directly, silently and without marking them as queried. A channel
    // of GamutChannels or more has no effect.
    void setMeasuredGamut(uchar channel, quint16 X, quint16 Y, quint16 Z);

    // Flags that a change of settings on the fixture makes stale. The
    // temperature mode, TK enable and UI unlock time keep theirs.
    void clearQueriedValues();
    // Every flag, after a factory reset of the fixture.
    void clearAllQueried();

    // Only emits: it neither stores the value nor checks that name is a known property. Callers
    // that change a setting must update the stored value separately.
    void emitUpdatedFixture(const QString& name, const QVariant& value);

Q_SIGNALS:
    // propertyValue holds a bool, int or uint, depending on the setting. Gamut values come as
    // three signals per channel, with the channel number at the end of the name, such as
    // measured_gamut_X0.
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);
    // Emitted between the bytes of a gamut channel. The receiver has to read eepromAddress and
    // bring the reply back to handleSignalBlinkEEReadResponse; without that reply the channel
    // stays incomplete and nothing is announced.
    void requestNextByte(quint64 sn, quint8 eepromAddress);

public Q_SLOTS:
    // One byte of the fixture's EEPROM as a supply reported it; taken only
    // from the supply the fixture sits behind and for its own serial.
    void handleSignalBlinkEEReadResponse(quint32 ip, quint32 sn, uchar addr, uchar b);

private:
    // True only for a serial that fits in 32 bits and equals sn, under a Device parent whose
    // nonzero address equals ip.
    bool acceptsReplyFrom(quint32 ip, quint32 sn) const;
    // addr must lie in the gamut range: the channel index is computed from it and used unchecked.
    void takeMeasuredGamutByte(uchar addr, uchar b);
    // Expects an addr outside the gamut range; one that belongs to no known setting is ignored.
    void storeByte(uchar addr, uchar b);

    int deviceUid;
    int outputIdx;
    quint64 serial;

    quint64 firmware_version = 0;
    bool firmware_version_queried = false;
    quint16 dmx_address = 0;
    bool dmx_address_queried = false;
    // High byte of a DMX address whose low byte is still to come. Clearing the queried flag
    // doesn't reset it, so a new read has to start with the high byte again.
    uchar dmxAddressHigh = 0;
    bool multi_channel_mode = false;
    bool multi_channel_mode_queried = false;
    bool sixteen_bit_mode = false;
    bool sixteen_bit_mode_queried = false;
    bool tk_enabled = false;
    bool tk_enabled_queried = false;
    quint32 temperature_mode = 0;
    bool temperature_mode_queried = false;
    // Not every default is 0: this one, ui_unlock_time, led_speed and input_mode start at other
    // values, which the getters return until a byte is read.
    qint32 num_channels = 5;
    bool num_channels_queried = false;
    qint32 led_mode = 0;
    bool led_mode_queried = false;
    bool led_speed_enabled = false;
    bool led_speed_enabled_queried = false;
    qint32 curve_type = 0;
    bool curve_type_queried = false;
    qint32 ui_unlock_time = 1;
    bool ui_unlock_time_queried = false;
    qint32 led_speed = 1;
    bool led_speed_queried = false;
    qint32 fixed_red = 0;
    bool fixed_red_queried = false;
    qint32 fixed_green = 0;
    bool fixed_green_queried = false;
    qint32 fixed_blue = 0;
    bool fixed_blue_queried = false;
    qint32 fixed_amber = 0;
    bool fixed_amber_queried = false;
    qint32 fixed_white = 0;
    bool fixed_white_queried = false;
    quint32 startup_red = 0;
    bool startup_red_queried = false;
    quint32 startup_green = 0;
    bool startup_green_queried = false;
    quint32 startup_blue = 0;
    bool startup_blue_queried = false;
    quint32 startup_warm_white = 0;
    bool startup_warm_white_queried = false;
    quint32 startup_cool_white = 0;
    bool startup_cool_white_queried = false;
    // 255 is also a value the byte itself can have, so only input_mode_queried tells an unread
    // mode from a read one.
    quint8 input_mode = 255;
    bool input_mode_queried = false;

    // Indexed by channel; the same index in the three arrays belongs together. Incoming bytes are
    // merged straight into these words, with no separate buffer for a read in progress.
    quint16 gamutX[GamutChannels] = {};
    quint16 gamutY[GamutChannels] = {};
    quint16 gamutZ[GamutChannels] = {};
    bool measured_gamut_queried = false;
};

} // namespace ZRRigcore

#endif
