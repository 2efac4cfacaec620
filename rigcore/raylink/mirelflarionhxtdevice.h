/*
 * Offers the fixture's settings as Qt properties over a single DeviceVariables store. A getter
 * reads one slot of the store and a setter goes through the private write; both name the slot by a
 * Variable enumerator, never by a wire id. Replies take the other way in: handleGetValueReply gets
 * a wire id and passes it to the store. The enumerators are row numbers of the table in the source
 * file, so the enum and that table have to change together.
 */
#ifndef ZRRIGCORE_MIRELFLARIONHXTDEVICE_H
#define ZRRIGCORE_MIRELFLARIONHXTDEVICE_H

#include "rigcoreexport.h"

#include "raylink/devicevariables.h"
#include "raylink/raylinkdevice.h"

namespace ZRRigcore {

// The Flarion HXT pixel fixture, a Raylink device itself. Its segments,
// shows, colours, colour wash and rainbow effects, fan, display and master
// mode are device variables; several of them are read under other ids than
// they are written. Every reply is announced, changed or not, since the
// effect pages show what the fixture reports each time they ask.
class RIGCORE_EXPORT MirelFlarionHXTDevice : public RaylinkDevice
{
    Q_OBJECT
    Q_PROPERTY(quint32 color_control_mode READ colorControlMode WRITE setColorControlMode)
    Q_PROPERTY(quint32 segmentNum READ segmentNum)
    Q_PROPERTY(quint32 pixel_per_segment READ pixelPerSegment WRITE setPixelPerSegment)
    Q_PROPERTY(quint32 show_input READ showInput WRITE setShowInput)
    Q_PROPERTY(quint32 ui_display_timeout READ uiDisplayTimeout WRITE setUiDisplayTimeout)
    Q_PROPERTY(quint32 led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(quint32 led_curve READ ledCurve WRITE setLedCurve)
    Q_PROPERTY(quint32 ui_flip READ uiFlip WRITE setUiFlip)
    Q_PROPERTY(quint32 segment_order READ segmentOrder WRITE setSegmentOrder)
    Q_PROPERTY(quint32 dmx_offset READ dmxOffset WRITE setDmxOffset)
    Q_PROPERTY(quint32 resolution READ resolution WRITE setResolution)
    Q_PROPERTY(quint32 fan_speed READ fanSpeed WRITE setFanSpeed)
    Q_PROPERTY(quint32 fan_mode READ fanMode WRITE setFanMode)
    Q_PROPERTY(quint32 current_show READ currentShow WRITE setCurrentShow)
    Q_PROPERTY(quint32 fixed_color_red READ fixedColorRed WRITE setFixedColorRed)
    Q_PROPERTY(quint32 fixed_color_green READ fixedColorGreen WRITE setFixedColorGreen)
    Q_PROPERTY(quint32 fixed_color_blue READ fixedColorBlue WRITE setFixedColorBlue)
    Q_PROPERTY(quint32 fixed_color_amber READ fixedColorAmber WRITE setFixedColorAmber)
    Q_PROPERTY(quint32 fixed_color_white READ fixedColorWhite WRITE setFixedColorWhite)
    Q_PROPERTY(quint32 color_wash_speed READ colorWashSpeed WRITE setColorWashSpeed)
    Q_PROPERTY(quint32 color_wash_direction READ colorWashDirection WRITE setColorWashDirection)
    Q_PROPERTY(quint32 color_wash_saturation READ colorWashSaturation WRITE setColorWashSaturation)
    Q_PROPERTY(quint32 color_wash_brightness READ colorWashBrightness WRITE setColorWashBrightness)
    Q_PROPERTY(quint32 color_rainbow_brightness READ colorRainbowBrightness WRITE setColorRainbowBrightness)
    Q_PROPERTY(quint32 color_rainbow_speed READ colorRainbowSpeed WRITE setColorRainbowSpeed)
    Q_PROPERTY(quint32 color_rainbow_direction READ colorRainbowDirection WRITE setColorRainbowDirection)
    Q_PROPERTY(quint32 color_rainbow_saturation READ colorRainbowSaturation WRITE setColorRainbowSaturation)
    Q_PROPERTY(quint32 color_rainbow_width READ colorRainbowWidth WRITE setColorRainbowWidth)
    Q_PROPERTY(quint32 master_mode READ masterMode WRITE setMasterMode)
    Q_PROPERTY(quint32 master_mode_output READ masterModeOutput WRITE setMasterModeOutput)
    Q_PROPERTY(quint32 send_raylink_version READ sendRaylinkVersion WRITE setSendRaylinkVersion)
    Q_PROPERTY(quint32 raylink_num_ports READ raylinkNumPorts WRITE setRaylinkNumPorts)
    Q_PROPERTY(quint32 dmx_trigger READ dmxTrigger WRITE setDmxTrigger)
    Q_PROPERTY(quint32 dmx_trigger_slot READ dmxTriggerSlot WRITE setDmxTriggerSlot)
    Q_PROPERTY(quint32 intensity_channel READ intensityChannel WRITE setIntensityChannel)

public:
    // The constructor passes this number to setDeviceType. The Linkwell controller uses 9 there
    // and the Pellis supplies use 2 and 3.
    static const quint32 DeviceType = 10;

    explicit MirelFlarionHXTDevice(QObject* parent = nullptr);

    // The getters ask only the store and give it no device, so reading a property does not by
    // itself query the fixture.
    quint32 colorControlMode() const { return variables.stored(ColorControlMode); }
    // The setters return what DeviceVariables::write returned. This variable is written under id
    // 337 but read under 349.
    bool setColorControlMode(quint32 value) { return write(ColorControlMode, value); }
    // There is no setter because the table marks this row NotWritable; adding one would first need
    // a write id in that row.
    quint32 segmentNum() const { return variables.stored(SegmentNum); }
    quint32 pixelPerSegment() const { return variables.stored(PixelPerSegment); }
    bool setPixelPerSegment(quint32 value) { return write(PixelPerSegment, value); }
    quint32 showInput() const { return variables.stored(ShowInput); }
    bool setShowInput(quint32 value) { return write(ShowInput, value); }
    quint32 uiDisplayTimeout() const { return variables.stored(UiDisplayTimeout); }
    bool setUiDisplayTimeout(quint32 value) { return write(UiDisplayTimeout, value); }
    quint32 ledSpeed() const { return variables.stored(LedSpeed); }
    bool setLedSpeed(quint32 value) { return write(LedSpeed, value); }
    quint32 ledCurve() const { return variables.stored(LedCurve); }
    bool setLedCurve(quint32 value) { return write(LedCurve, value); }
    // This row has id 330 and the segment order after it has 329. The rows are not sorted by id,
    // and sorting them would break the match with the enum.
    quint32 uiFlip() const { return variables.stored(UiFlip); }
    bool setUiFlip(quint32 value) { return write(UiFlip, value); }
    quint32 segmentOrder() const { return variables.stored(SegmentOrder); }
    bool setSegmentOrder(quint32 value) { return write(SegmentOrder, value); }
    // The id is 28, far from the 300s that the other variables use.
    quint32 dmxOffset() const { return variables.stored(DmxOffset); }
    bool setDmxOffset(quint32 value) { return write(DmxOffset, value); }
    // Read under 348 and written under 336, a distance of 12, as for the colour control mode.
    quint32 resolution() const { return variables.stored(Resolution); }
    bool setResolution(quint32 value) { return write(Resolution, value); }
    quint32 fanSpeed() const { return variables.stored(FanSpeed); }
    bool setFanSpeed(quint32 value) { return write(FanSpeed, value); }
    quint32 fanMode() const { return variables.stored(FanMode); }
    bool setFanMode(quint32 value) { return write(FanMode, value); }
    quint32 currentShow() const { return variables.stored(CurrentShow); }
    bool setCurrentShow(quint32 value) { return write(CurrentShow, value); }
    // A fixed colour is five separate variables with ids 312 to 316, in the order red, green,
    // blue, amber, white. Setting a whole colour therefore takes five calls, each with its own
    // result, and some may succeed while others fail.
    quint32 fixedColorRed() const { return variables.stored(FixedColorRed); }
    bool setFixedColorRed(quint32 value) { return write(FixedColorRed, value); }
    quint32 fixedColorGreen() const { return variables.stored(FixedColorGreen); }
    bool setFixedColorGreen(quint32 value) { return write(FixedColorGreen, value); }
    quint32 fixedColorBlue() const { return variables.stored(FixedColorBlue); }
    bool setFixedColorBlue(quint32 value) { return write(FixedColorBlue, value); }
    quint32 fixedColorAmber() const { return variables.stored(FixedColorAmber); }
    bool setFixedColorAmber(quint32 value) { return write(FixedColorAmber, value); }
    quint32 fixedColorWhite() const { return variables.stored(FixedColorWhite); }
    bool setFixedColorWhite(quint32 value) { return write(FixedColorWhite, value); }
    // Speed, direction and saturation of the wash have ids 317 to 319, but its brightness has 311,
    // so the id cannot be worked out from the position.
    quint32 colorWashSpeed() const { return variables.stored(ColorWashSpeed); }
    bool setColorWashSpeed(quint32 value) { return write(ColorWashSpeed, value); }
    quint32 colorWashDirection() const { return variables.stored(ColorWashDirection); }
    bool setColorWashDirection(quint32 value) { return write(ColorWashDirection, value); }
    quint32 colorWashSaturation() const { return variables.stored(ColorWashSaturation); }
    bool setColorWashSaturation(quint32 value) { return write(ColorWashSaturation, value); }
    quint32 colorWashBrightness() const { return variables.stored(ColorWashBrightness); }
    bool setColorWashBrightness(quint32 value) { return write(ColorWashBrightness, value); }
    // The only rainbow variable with two ids: read under 350 and written under 339. The other four
    // use one id each, from 320 to 323.
    quint32 colorRainbowBrightness() const { return variables.stored(ColorRainbowBrightness); }
    bool setColorRainbowBrightness(quint32 value) { return write(ColorRainbowBrightness, value); }
    quint32 colorRainbowSpeed() const { return variables.stored(ColorRainbowSpeed); }
    bool setColorRainbowSpeed(quint32 value) { return write(ColorRainbowSpeed, value); }
    quint32 colorRainbowDirection() const { return variables.stored(ColorRainbowDirection); }
    bool setColorRainbowDirection(quint32 value) { return write(ColorRainbowDirection, value); }
    quint32 colorRainbowSaturation() const { return variables.stored(ColorRainbowSaturation); }
    bool setColorRainbowSaturation(quint32 value) { return write(ColorRainbowSaturation, value); }
    quint32 colorRainbowWidth() const { return variables.stored(ColorRainbowWidth); }
    bool setColorRainbowWidth(quint32 value) { return write(ColorRainbowWidth, value); }
    // From the master mode to the intensity channel, each read id is 11 above the write id, here
    // 355 and 344. This does not hold for the whole table: for the resolution the distance is 12.
    quint32 masterMode() const { return variables.stored(MasterMode); }
    bool setMasterMode(quint32 value) { return write(MasterMode, value); }
    quint32 masterModeOutput() const { return variables.stored(MasterModeOutput); }
    bool setMasterModeOutput(quint32 value) { return write(MasterModeOutput, value); }
    // Setting this writes the variable and nothing more. It does not change the protocol used for
    // the device's output, as LinkwellG2Device::setRaylinkVersion does.
    quint32 sendRaylinkVersion() const { return variables.stored(SendRaylinkVersion); }
    bool setSendRaylinkVersion(quint32 value) { return write(SendRaylinkVersion, value); }
    quint32 raylinkNumPorts() const { return variables.stored(RaylinkNumPorts); }
    bool setRaylinkNumPorts(quint32 value) { return write(RaylinkNumPorts, value); }
    // The trigger is read under 357 and its slot under 356, so the ids run against the order of
    // the enumerators.
    quint32 dmxTrigger() const { return variables.stored(DmxTrigger); }
    bool setDmxTrigger(quint32 value) { return write(DmxTrigger, value); }
    quint32 dmxTriggerSlot() const { return variables.stored(DmxTriggerSlot); }
    bool setDmxTriggerSlot(quint32 value) { return write(DmxTriggerSlot, value); }
    quint32 intensityChannel() const { return variables.stored(IntensityChannel); }
    bool setIntensityChannel(quint32 value) { return write(IntensityChannel, value); }

public Q_SLOTS:
    // valueID is matched against read ids, so a resolution reply is expected under 348 and not
    // under the 336 it is written with.
    void handleGetValueReply(quint16 valueID, quint32 value) override;
    QString toString() override;

private:
    // Values count up from 0 and serve directly as row indexes: Resolution is 10, and row 10 of
    // the table is "resolution". An enumerator put in the middle without its row would shift all
    // later ones onto their neighbours' ids.
    enum Variable {
        ColorControlMode,
        SegmentNum,
        PixelPerSegment,
        ShowInput,
        UiDisplayTimeout,
        LedSpeed,
        LedCurve,
        UiFlip,
        SegmentOrder,
        DmxOffset,
        Resolution,
        FanSpeed,
        FanMode,
        CurrentShow,
        // The five colours take 14 to 18, in the same order as their rows.
        FixedColorRed,
        FixedColorGreen,
        FixedColorBlue,
        FixedColorAmber,
        FixedColorWhite,
        ColorWashSpeed,
        ColorWashDirection,
        ColorWashSaturation,
        ColorWashBrightness,
        // Brightness comes first here, at 23, while in the wash group it comes last, at 22; the
        // rows follow the same order.
        ColorRainbowBrightness,
        ColorRainbowSpeed,
        ColorRainbowDirection,
        ColorRainbowSaturation,
        ColorRainbowWidth,
        MasterMode,
        MasterModeOutput,
        SendRaylinkVersion,
        RaylinkNumPorts,
        DmxTrigger,
        DmxTriggerSlot,
        // The last value is 34, so the table must have 35 rows. A new variable is easiest to add
        // after this one, since no existing index moves.
        IntensityChannel
    };

    // The parameter is a Variable and not an int, so a setter that passed a wire id such as 337
    // would not compile.
    bool write(Variable variable, quint32 value);

    // The single store behind all the getters and setters, also fed by the replies.
    DeviceVariables variables;
};

} // namespace ZRRigcore

#endif
