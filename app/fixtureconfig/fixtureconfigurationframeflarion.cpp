/*
 * Drives the settings page of one kind of device: it reads named properties into labels, turns the
 * editors' choices into property values and writes them to the selected device or to all listed
 * ones, with fixed waits between commands. A read clears the labels, asks for the properties and
 * starts a timer that asks once more where a label still says "unknown". A program press runs from
 * prepareFlarionHXTValues, which fills a value map and a log text, to setCurrentDeviceProperty,
 * which the effect dialog's signal also reaches. Resets write the map from factoryValues instead.
 * Firmware below 16 has no master block, so several steps depend on the version.
 */
#include "common/overridecursorguard.h"
#include "common/prompts.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "fixtureconfig/flarioneffectsconfigwidget.h"
#include "fixtureconfig/interpolatevalue.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

// The Flarion HXT page: the fixture is a Raylink device itself, and its
// settings are named properties of that device, read one reply at a time
// and written with fixed pacing.

namespace {

// Milliseconds. With one device each write is followed by a full second. With many, 100 ms follow
// each write and a second follows each key, so the same device still gets its next key no sooner
// than 1100 ms later.
const int ReadWaitMs = 15;
const int RetryAfterMs = 1000;
const int OneDeviceWriteWaitMs = 1000;
const int AllDevicesWriteWaitMs = 100;
const int AfterKeyPassWaitMs = 1000;
// Tests against this are "less than", so version 16 itself already has the master block.
const int MasterBlockFirmware = 16;

// Compared with the current text of the effect combo box, so it has to match that item's text
// exactly.
const char* const StoredShowText = "Stored Show";
const char* const DeviceName = "Flarion HXT";

// Fan levels 1 to 10 stand for these revolutions.
const qint64 SlowestFan = 1100;
const qint64 FastestFan = 2520;
const qint64 LowestFanLevel = 1;
const qint64 HighestFanLevel = 10;

// The values of the page's editors as the device takes them; -1 where an
// item stands for no value.
enum Coding { ByIndex, IndexPlusOne, EffectCode, ColorModeCode, CurveCode, SegmentSizeCode, TimeoutCode, FanCode,
              SlotMinusOne };

// Turns an editor's position, a combo index or the spin box value, into the number the device
// stores. Callers must keep a negative index away: IndexPlusOne would turn -1 into 0 and CurveCode
// would turn it into 2, both of which look like real values.
int deviceValue(Coding coding, int index)
{
    static const int effects[] = {0, 2, 3};
    static const int colorModes[] = {0, 2, 4};
    static const int segmentSizes[] = {1, 2, 3, 6, 9, 18};
    static const int timeouts[] = {15, 30, 60, 120};
    // The size is passed by hand and has to follow the table's length. An item beyond the table
    // gives -1, which the caller takes as nothing to write.
    const auto fromTable = [index](const int* table, int size) { return index >= 0 && index < size ? table[index] : -1; };
    switch (coding) {
    case ByIndex:
        return index;
    case IndexPlusOne:
        return index + 1;
    case EffectCode:
        return fromTable(effects, 3);
    case ColorModeCode:
        return fromTable(colorModes, 3);
    case CurveCode:
        // The first two items are swapped against the device's numbers: item 0 is sent as 1, item
        // 1 as 0, and whatever follows as 2.
        return index == 0 ? 1 : index == 1 ? 0 : 2;
    case SegmentSizeCode:
        return fromTable(segmentSizes, 6);
    case TimeoutCode:
        return fromTable(timeouts, 4);
    case FanCode:
        // Items count from 0 but levels from 1, hence the + 1: item 0 is level 1 at 1100
        // revolutions, item 9 is level 10 at 2520.
        return interpolateValue(index + 1, LowestFanLevel, SlowestFan, HighestFanLevel, FastestFan);
    case SlotMinusOne:
        // The spin box counts slots from 1 and the device from 0, so 1 is sent as 0 and 512 as
        // 511. A spin box value of 0 gives -1 and is not written.
        return index - 1;
    }
    return -1;
}

// Every property a reset writes, with its factory value, in key order.
QMap<QString, int> factoryValues()
{
    // QMap sorts by key, so the writes follow the alphabet whatever the order of these lines. The
    // device name is not here because it is text; both resets write it separately, before these
    // values. A new property of the master block must also be known to isVersionGatedKey, or older
    // firmware will be sent it.
    return {
        {QStringLiteral("color_control_mode"), 0},
        {QStringLiteral("color_rainbow_brightness"), 255},
        {QStringLiteral("color_rainbow_direction"), 0},
        {QStringLiteral("color_rainbow_saturation"), 255},
        {QStringLiteral("color_rainbow_speed"), 2},
        {QStringLiteral("color_rainbow_width"), 10},
        {QStringLiteral("color_wash_brightness"), 255},
        {QStringLiteral("color_wash_direction"), 0},
        {QStringLiteral("color_wash_saturation"), 255},
        {QStringLiteral("color_wash_speed"), 2},
        {QStringLiteral("current_show"), 0},
        {QStringLiteral("dmx_offset"), 0},
        {QStringLiteral("dmx_trigger"), 0},
        {QStringLiteral("dmx_trigger_slot"), 0},
        {QStringLiteral("fan_mode"), 1},
        {QStringLiteral("fan_speed"), interpolateValue(HighestFanLevel, LowestFanLevel, SlowestFan, HighestFanLevel, FastestFan)},
        {QStringLiteral("fixed_color_amber"), 0},
        {QStringLiteral("fixed_color_blue"), 0},
        {QStringLiteral("fixed_color_green"), 0},
        {QStringLiteral("fixed_color_red"), 255},
        {QStringLiteral("fixed_color_white"), 0},
        {QStringLiteral("intensity_channel"), 0},
        {QStringLiteral("led_curve"), 1},
        {QStringLiteral("led_speed"), 0},
        {QStringLiteral("master_mode"), 0},
        {QStringLiteral("master_mode_output"), 2},
        {QStringLiteral("pixel_per_segment"), 1},
        {QStringLiteral("raylink_num_ports"), 1},
        {QStringLiteral("resolution"), 0},
        {QStringLiteral("segment_order"), 0},
        {QStringLiteral("send_raylink_version"), 1},
        {QStringLiteral("show_input"), 1},
        {QStringLiteral("ui_display_timeout"), 30},
        {QStringLiteral("ui_flip"), 0},
    };
}

} // namespace

// Reading ----------------------------------------------------------------------

void FixtureConfigurationFrame::readFlarionProperties(std::initializer_list<const char*> properties)
{
    // The gap follows each request, the last one included, so consecutive calls keep the same
    // pacing. Thirteen properties take about 195 ms.
    for (const char* property : properties) {
        deviceManager->readCurrentDeviceProperty(QString::fromLatin1(property));
        msleep(ReadWaitMs);
    }
}

void FixtureConfigurationFrame::on_readMirelPushButton_clicked()
{
    // Has to come before the requests: the timer handler takes a label that still says "unknown"
    // as a property without an answer, and an old value left standing would hide a lost reply.
    clearMirelFlarionValues();
    readFlarionProperties({"color_control_mode", "dmx_offset", "current_show", "segmentNum", "pixel_per_segment",
                           "led_speed", "led_curve", "show_input", "ui_display_timeout", "segment_order", "ui_flip",
                           "fan_mode", "fan_speed"});
    const int firmware =
        firmwareMajorVersion(deviceManager->getCurrentDeviceProperty(QStringLiteral("version_string")));
    // Hiding the widget does more than tidy the page: prepareFlarionHXTValues later looks at
    // whether it is hidden to decide if the master block's settings are programmed.
    if (firmware < MasterBlockFirmware) {
        ui.flarionHXTWidget->hide();
        ui.flarionHXTWarningLabel->setText(
            tr("Your Flarion HXT has Standalone Input Source so the fixture might not receive light data"));
    } else {
        ui.flarionHXTWidget->show();
        // Only the wording is chosen here. Whether the label shows is decided when settings are
        // programmed or reset.
        ui.flarionHXTWarningLabel->setText(tr("Your Flarion HXT has Standalone Input Source or DMX Trigger On so the "
                                              "fixture might not receive light data"));
        readFlarionProperties({"master_mode", "master_mode_output", "send_raylink_version", "raylink_num_ports",
                               "dmx_trigger", "dmx_trigger_slot", "intensity_channel"});
    }
    // Starting a running timer begins its interval anew, so a second press of the button gives its
    // own requests the full second to be answered.
    flarionHXTReadTimer->start(RetryAfterMs);
}

void FixtureConfigurationFrame::flarionHXTreadTimerTimeOut()
{
    // Makes the timer fire once per read however it was set up. A property that stays silent after
    // the second request is not asked for again until the next read.
    flarionHXTReadTimer->stop();
    const auto askAgain = [this](const char* property, const QLabel* label) {
        // The label itself is the record of what has been answered, so this text has to be the
        // same translated "unknown" that prepareFlarionHXTValues puts there. Answered properties
        // cost neither a request nor a wait.
        if (label->text() == tr("unknown")) {
            deviceManager->readCurrentDeviceProperty(QString::fromLatin1(property));
            msleep(ReadWaitMs);
        }
    };
    askAgain("color_control_mode", ui.mirelCurrentChanelNumLabel);
    askAgain("current_show", ui.mirelCurrentEffectLabel);
    askAgain("segmentNum", ui.mirelCurrentNumSegmentsLabel);
    askAgain("pixel_per_segment", ui.mirelCurrentPixelPerSegmentLabel);
    askAgain("led_speed", ui.mirelCurrentSpeedLabel);
    askAgain("led_curve", ui.mirelCurrentCurveLabel);
    askAgain("show_input", ui.currentMirelInputModeLabel);
    askAgain("ui_display_timeout", ui.mirelCurrentDisplayTimeoutLabel);
    askAgain("segment_order", ui.mirelCurrentSegmentOrder);
    askAgain("ui_flip", ui.mirelCurrentUiFlip);
    askAgain("fan_mode", ui.mirelCurrentFanModeLabel);
    askAgain("fan_speed", ui.mirelCurrentFanSpeedLabel);
    const int firmware =
        firmwareMajorVersion(deviceManager->getCurrentDeviceProperty(QStringLiteral("version_string")));
    // Devices without the master block would leave its labels unanswered, so asking again would
    // only add traffic and delay.
    if (firmware < MasterBlockFirmware)
        return;
    askAgain("master_mode", ui.currentFlarionHXTMasterMode);
    askAgain("master_mode_output", ui.currentFlarionHXTMasterOutput);
    askAgain("send_raylink_version", ui.currentFlarionHXTSendRaylink);
    askAgain("raylink_num_ports", ui.currentFlarionHXTRaylinkPorts);
    askAgain("dmx_trigger", ui.currentFlarionHXTDMXTrigger);
    askAgain("dmx_trigger_slot", ui.currentFlarionHXTTriggerSlot);
    askAgain("intensity_channel", ui.currentFlarionHXTIntensityChannel);
}

// The values to program ---------------------------------------------------------

void FixtureConfigurationFrame::prepareFlarionHXTValues(QMap<QString, int>& changeValues, QString& programmedValues)
{
    // One row ties a property to its editor, its label, its coding and its log caption. Exactly
    // one of combo and spin is set; the loop below takes the spin box whenever combo is null,
    // without a further check.
    struct PageSetting
    {
        const char* property;
        QComboBox* combo; // or the trigger address spin box below
        QSpinBox* spin;
        QLabel* label;
        Coding coding;
        const char* caption;
        bool masterBlock;
    };
    // The row order is the order of the log text, not of the writes, which follow the map's keys.
    // Keep the masterBlock rows last: programAllFlarion shortens the text for older firmware by
    // cutting everything from a block caption onwards. QT_TR_NOOP only marks the captions for
    // translation; tr() is applied when they are used.
    const PageSetting settings[] = {
        {"current_show", ui.mirelEffectsComboBox, nullptr, ui.mirelCurrentEffectLabel, EffectCode,
         QT_TR_NOOP("Effect: "), false},
        {"show_input", ui.mirelInputModeComboBox, nullptr, ui.currentMirelInputModeLabel, ByIndex,
         QT_TR_NOOP("Input Source: "), false},
        {"color_control_mode", ui.mirelNumChannelsSomboBox, nullptr, ui.mirelCurrentChanelNumLabel, ColorModeCode,
         QT_TR_NOOP("Color Control Mode: "), false},
        {"led_curve", ui.mirelDimmingCurveComboBox, nullptr, ui.mirelCurrentCurveLabel, CurveCode,
         QT_TR_NOOP("Dimming Curve: "), false},
        {"led_speed", ui.mirelTransitionComboBox, nullptr, ui.mirelCurrentSpeedLabel, ByIndex,
         QT_TR_NOOP("Transition Speed: "), false},
        {"pixel_per_segment", ui.mirelPixelSegmentComboBox, nullptr, ui.mirelCurrentPixelPerSegmentLabel,
         SegmentSizeCode, QT_TR_NOOP("Segment Size: "), false},
        {"segment_order", ui.mirelSegmentOrderComboBox, nullptr, ui.mirelCurrentSegmentOrder, ByIndex,
         QT_TR_NOOP("Segment Order: "), false},
        {"ui_flip", ui.mirelDisplayOrientationComboBox, nullptr, ui.mirelCurrentUiFlip, ByIndex,
         QT_TR_NOOP("Flip Display: "), false},
        {"ui_display_timeout", ui.mirelDisplayTimeoutCombobox, nullptr, ui.mirelCurrentDisplayTimeoutLabel,
         TimeoutCode, QT_TR_NOOP("Display Timeout: "), false},
        {"fan_mode", ui.mirelFanModeComboBox, nullptr, ui.mirelCurrentFanModeLabel, ByIndex,
         QT_TR_NOOP("Fan Mode: "), false},
        {"fan_speed", ui.mirelFanSpeedComboBox, nullptr, ui.mirelCurrentFanSpeedLabel, FanCode,
         QT_TR_NOOP("Constant Fan Speed: "), false},
        {"master_mode", ui.flarionHXTMasterMode, nullptr, ui.currentFlarionHXTMasterMode, ByIndex,
         QT_TR_NOOP("Master/Slave Mode: "), true},
        {"master_mode_output", ui.flarionHXTMasterOutput, nullptr, ui.currentFlarionHXTMasterOutput, IndexPlusOne,
         QT_TR_NOOP("Master Mode Output: "), true},
        {"send_raylink_version", ui.flarionHXTSendRaylink, nullptr, ui.currentFlarionHXTSendRaylink, IndexPlusOne,
         QT_TR_NOOP("Raylink Output Mode: "), true},
        {"raylink_num_ports", ui.flarionHXTRaylinkPorts, nullptr, ui.currentFlarionHXTRaylinkPorts, IndexPlusOne,
         QT_TR_NOOP("Raylink Output Num Ports: "), true},
        {"dmx_trigger", ui.flarionHXTDMXTrigger, nullptr, ui.currentFlarionHXTDMXTrigger, ByIndex,
         QT_TR_NOOP("DMX Trigger: "), true},
        {"dmx_trigger_slot", nullptr, ui.flarionHXTTriggerSlot, ui.currentFlarionHXTTriggerSlot, SlotMinusOne,
         QT_TR_NOOP("DMX Trigger Address: "), true},
        {"intensity_channel", ui.flarionHXTIntensityChannel, nullptr, ui.currentFlarionHXTIntensityChannel, ByIndex,
         QT_TR_NOOP("Intensity Channel: "), true},
    };

    // Both flags are taken once, before the loop, because processEvents below can let the user
    // change the page halfway through.
    const bool all = ui.programAllFlarionCheckBox->isChecked();
    // isHidden tells of an explicit hide, as done by the read. isVisible would also be false while
    // a parent is not on screen, and the block would be dropped by mistake.
    const bool masterBlockShown = !ui.flarionHXTWidget->isHidden();
    for (const PageSetting& setting : settings) {
        if (setting.masterBlock && !masterBlockShown)
            continue;
        const QString text = setting.combo ? setting.combo->currentText() : setting.spin->text();
        const bool effect = setting.combo == ui.mirelEffectsComboBox;
        // The Stored Show item is not one of the effects that can be sent, so it is left out of
        // both the map and the log text; programAllFlarion tells the user so.
        if (effect && text == QLatin1String(StoredShowText))
            continue;
        // For one device, only settings that differ from the last value shown are written. This
        // compares texts, so the labels have to use the wording of the editors' items. A label
        // saying "unknown" differs from the choice and gets written. For all devices the label
        // says nothing about the others, so nothing is skipped.
        if (!all && text == setting.label->text())
            continue;
        // A combo box without a current item stands for no value.
        const int index = setting.combo ? setting.combo->currentIndex() : setting.spin->value();
        const int value = index < 0 ? -1 : deviceValue(setting.coding, index);

        // The shown value is out of date once the write goes out. With all devices the labels stay
        // for now, since the user may still cancel in programAllFlarion, which clears them only
        // after the answer.
        if (!all)
            setting.label->setText(tr("unknown"));
        if (value >= 0)
            changeValues.insert(QString::fromLatin1(setting.property), value);
        if (effect)
            addFlarionStoredEffectItem(false);
        // The separator goes before each entry but the first, so the text has no trailing comma.
        // programAllFlarion relies on ", " when it trims its shortened copy.
        if (!programmedValues.isEmpty())
            programmedValues += QStringLiteral(", ");
        QCoreApplication::processEvents();
        programmedValues += tr(setting.caption) + text;
    }
    // Matches the two cases the warning label names: item 0 of the input source, or item 1 of the
    // DMX trigger while the block is shown. The result is kept in a member because the methods
    // that show the label run later.
    showLightDataWarning = ui.mirelInputModeComboBox->currentIndex() == 0
                           || (masterBlockShown && ui.flarionHXTDMXTrigger->currentIndex() == 1);
}

// Programming ---------------------------------------------------------------------

bool FixtureConfigurationFrame::isVersionGatedKey(const QString& key) const
{
    // The page offers the master mode only from firmware 16 on, like the
    // other keys of its block.
    return key == QLatin1String("master_mode") || flarionHXTPropertyKeys.contains(key);
}

int FixtureConfigurationFrame::deviceFirmwareNumber(int uid)
{
    return firmwareMajorVersion(deviceManager->getDeviceProperty(uid, QStringLiteral("version_string")));
}

QList<FixtureConfigurationFrame::FlarionDevice> FixtureConfigurationFrame::darkenAllFlarionDevices()
{
    // The firmware is taken together with the uid, so the log lines and the writes that use this
    // list agree on which devices get the master block.
    QList<FlarionDevice> devices;
    for (const int uid : devicesLastFirst(DeviceType::FlarionHXT))
        devices.append({uid, deviceFirmwareNumber(uid)});
    for (const FlarionDevice& device : qAsConst(devices))
        lightUpVMQPort(device.uid, LightUpDark, 0, true);
    // One wait covers the whole list, giving the devices time to take the light command before
    // property writes begin.
    sleepSeconds(1);
    return devices;
}

void FixtureConfigurationFrame::writeToFlarionDevices(const QMap<QString, int>& values,
                                                      const QList<FlarionDevice>& devices)
{
    // Key by key across the devices; the master block only reaches those
    // whose firmware has it.
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        // Depends on the key alone, so it is worked out once per pass and not once per device.
        const bool gated = isVersionGatedKey(value.key());
        for (const FlarionDevice& device : devices) {
            if (gated && device.firmware < MasterBlockFirmware)
                continue;
            deviceManager->setDeviceProperty(device.uid, value.key(), value.value());
            msleep(AllDevicesWriteWaitMs);
        }
        // Runs after each key, even if the firmware test skipped all devices. A reset of five
        // devices with firmware 16 takes 34 keys x (5 x 100 ms + 1000 ms), about 51 seconds.
        msleep(AfterKeyPassWaitMs);
    }
}

// Without withReset the reset button keeps the state it has, so the call that disables and the
// call that enables again have to pass the same flag.
void FixtureConfigurationFrame::setFlarionButtonsEnabled(bool enabled, bool withReset)
{
    ui.readMirelPushButton->setEnabled(enabled);
    ui.programMirelPushButton->setEnabled(enabled);
    if (withReset)
        ui.resetFlarionHXTButton->setEnabled(enabled);
}

void FixtureConfigurationFrame::on_programMirelPushButton_clicked()
{
    // Starts from a known state; prepareFlarionHXTValues then sets it from the editors.
    showLightDataWarning = false;
    QMap<QString, int> changeValues;
    QString programmedValues;
    prepareFlarionHXTValues(changeValues, programmedValues);
    setCurrentDeviceProperty(ui.programAllFlarionCheckBox->isChecked(), changeValues, programmedValues);
}

void FixtureConfigurationFrame::setCurrentDeviceProperty(bool all, QMap<QString, int> changeValues,
                                                         QString programmedValues)
{
    // The text, not the map, tells whether anything was chosen. A press with no changed setting
    // ends here, before buttons, cursor or device are touched.
    if (programmedValues.isEmpty())
        return;
    if (all) {
        programAllFlarion(changeValues, programmedValues);
        return;
    }
    // Taken once, so that all writes and the final light go to the same device even if the
    // selection changes while events are processed.
    const int uid = deviceManager->getCurrentDeviceUID();
    {
        const OverrideCursorGuard busy(Qt::WaitCursor);
        setFlarionButtonsEnabled(false, false);
        // Lets the wait cursor and the disabled buttons be drawn before the long row of waits:
        // three changed settings already take three seconds, plus one before the green light.
        QCoreApplication::processEvents();
        ui.flarionHXTWarningLabel->setVisible(showLightDataWarning);
        for (auto change = changeValues.constBegin(); change != changeValues.constEnd(); ++change) {
            deviceManager->setDeviceProperty(uid, change.key(), change.value());
            msleep(OneDeviceWriteWaitMs);
        }
        Q_EMIT logMessage(tr("Programming ") + deviceManager->currentControllerText() + tr("  to - ")
                          + programmedValues);
        sleepSeconds(1);
        lightUpVMQPort(uid, LightUpGreen, 0, true);
    }
    setFlarionButtonsEnabled(true, false);
}

void FixtureConfigurationFrame::programAllFlarion(const QMap<QString, int>& changeValues,
                                                  const QString& programmedValues)
{
    QString exception;
    if (ui.mirelEffectsComboBox->currentText() == QLatin1String(StoredShowText))
        exception = tr("\n\n*Exception: because the Effect is %1, the Effect property will not be programmed by this "
                       "action.")
                        .arg(QString::fromLatin1(StoredShowText));
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered Flarion HXT.%1\n\nAre you "
                         "sure you want to continue? ")
                          .arg(exception)))
        return;
    // The page's own captions never contain this text, so a match means that the values came from
    // elsewhere. Then only the signal goes out, which on_configureEffectButton_clicked connects to
    // the dialog, and the page's labels keep their values. The test hangs on the literal wording,
    // so a renamed caption has to be changed here too.
    if (programmedValues.contains(QLatin1String("Chasing Rainbow width:")))
        Q_EMIT clearFlarionHXTFixedColorValues();
    else
        clearMirelFlarionValues();
    QCoreApplication::processEvents();

    {
        const OverrideCursorGuard busy(Qt::WaitCursor);
        setFlarionButtonsEnabled(false, false);
        QCoreApplication::processEvents();
        ui.flarionHXTWarningLabel->setVisible(showLightDataWarning);

        const QList<FlarionDevice> devices = darkenAllFlarionDevices();

        // Devices below firmware 16 are not given the master block: their
        // log line ends before its first caption.
        int cut = -1;
        // Stops at the first caption of the list that occurs, not at the leftmost one in the text.
        // The list therefore has to run in the order in which prepareFlarionHXTValues adds the
        // captions.
        for (const QString& caption : qAsConst(flarionHXTPropertyCaptions)) {
            cut = programmedValues.indexOf(caption);
            if (cut >= 0)
                break;
        }
        QString olderFirmwareText = programmedValues;
        if (cut >= 0) {
            // If the text is "Effect: A, " followed by the caption, cut is 11; left(11) keeps
            // "Effect: A, " and chopping two characters leaves "Effect: A". A caption at position
            // 0 leaves an empty text.
            olderFirmwareText = programmedValues.left(cut);
            if (olderFirmwareText.endsWith(QLatin1String(", ")))
                olderFirmwareText.chop(2);
        }
        // These lines are logged before the writes start; the "Done programming" line marks their
        // end.
        for (const FlarionDevice& device : qAsConst(devices)) {
            const QString name =
                deviceManager->updateStrForEthernetDevice(device.uid, deviceManager->getDeviceName(device.uid));
            Q_EMIT logMessage(tr("Programming ") + name + tr("  to - ")
                              + (device.firmware < MasterBlockFirmware ? olderFirmwareText : programmedValues));
        }
        QCoreApplication::processEvents();

        writeToFlarionDevices(changeValues, devices);
        sleepSeconds(1);
        // Green goes to the currently selected device alone, not to the whole list.
        lightUpVMQPort(deviceManager->getCurrentDeviceUID(), LightUpGreen, 0, true);
    }
    setFlarionButtonsEnabled(true, false);
    Q_EMIT logMessage(tr("Done programming all Flarion HXT"));
}

// Reset ---------------------------------------------------------------------------

void FixtureConfigurationFrame::on_resetFlarionHXTButton_clicked()
{
    if (ui.programAllFlarionCheckBox->isChecked())
        resetAllFlarion();
    else
        resetOneFlarion();
}

void FixtureConfigurationFrame::resetOneFlarion()
{
    const QMap<QString, int> factory = factoryValues();
    if (!askYesCancel(this, tr("Reset Properties"),
                      tr("Proceeding with this action will reset all properties for \n%1.\nAre you sure you want to "
                         "continue? ")
                          .arg(deviceManager->currentControllerText())))
        return;
    {
        const OverrideCursorGuard busy(Qt::WaitCursor);
        setFlarionButtonsEnabled(false, true);
        QCoreApplication::processEvents();
        Q_EMIT clearFlarionHXTFixedColorValues();
        clearMirelFlarionValues();
        Q_EMIT logMessage(tr("Resetting ") + deviceManager->currentControllerText());

        const int uid = deviceManager->getCurrentDeviceUID();
        // Comes first and apart from the map, whose values are numbers. With firmware 16 the whole
        // reset takes about 36 seconds: the name, 34 keys and the closing wait, at one second
        // each.
        deviceManager->setDeviceProperty(uid, QStringLiteral("name"), QString::fromLatin1(DeviceName));
        msleep(OneDeviceWriteWaitMs);
        const int firmware =
            firmwareMajorVersion(deviceManager->getCurrentDeviceProperty(QStringLiteral("version_string")));
        for (auto entry = factory.constBegin(); entry != factory.constEnd(); ++entry) {
            // The same rule as in writeToFlarionDevices, which is not used here because one device
            // needs the longer wait after each write.
            if (isVersionGatedKey(entry.key()) && firmware < MasterBlockFirmware)
                continue;
            deviceManager->setDeviceProperty(uid, entry.key(), entry.value());
            msleep(OneDeviceWriteWaitMs);
        }
        // The factory values are input source 1 and DMX trigger 0, so neither case the warning
        // stands for applies any more.
        ui.flarionHXTWarningLabel->hide();
        sleepSeconds(1);
        lightUpVMQPort(uid, LightUpGreen, 0, true);
    }
    setFlarionButtonsEnabled(true, true);
}

void FixtureConfigurationFrame::resetAllFlarion()
{
    const QMap<QString, int> factory = factoryValues();
    if (!askYesCancel(this, tr("Reset All Properties"),
                      tr("Proceeding with this action will reset all properties for ALL of the discovered Flarion "
                         "HXT.\nAre you sure you want to continue? ")))
        return;
    Q_EMIT clearFlarionHXTFixedColorValues();
    clearMirelFlarionValues();
    QCoreApplication::processEvents();
    {
        const OverrideCursorGuard busy(Qt::WaitCursor);
        setFlarionButtonsEnabled(false, true);
        QCoreApplication::processEvents();
        ui.flarionHXTWarningLabel->hide();

        const QList<FlarionDevice> devices = darkenAllFlarionDevices();
        for (const FlarionDevice& device : qAsConst(devices)) {
            Q_EMIT logMessage(tr("Resetting ")
                              + deviceManager->updateStrForEthernetDevice(device.uid,
                                                                          deviceManager->getDeviceName(device.uid)));
            // Names go out without a wait in between, as each device gets just one; the single
            // pause after the loop separates them from the first key.
            deviceManager->setDeviceProperty(device.uid, QStringLiteral("name"), QString::fromLatin1(DeviceName));
        }
        QCoreApplication::processEvents();
        msleep(OneDeviceWriteWaitMs);
        writeToFlarionDevices(factory, devices);
        sleepSeconds(1);
        lightUpVMQPort(deviceManager->getCurrentDeviceUID(), LightUpGreen, 0, true);
    }
    setFlarionButtonsEnabled(true, true);
    Q_EMIT logMessage(tr("Done resetting all Flarion HXT"));
}

// The effect dialog ----------------------------------------------------------------

void FixtureConfigurationFrame::on_configureEffectButton_clicked()
{
    // The dialog has no parent and is owned here, so it is destroyed on return. Qt drops its
    // connections at that moment, which is why nothing is disconnected.
    const auto dialog = std::make_unique<FlarionEffectsConfigWidget>(nullptr);
    dialog->setDeviceUid(deviceManager->getCurrentDeviceUID());
    connect(deviceManager, &DeviceManager::updatedDevice, dialog.get(),
            &FlarionEffectsConfigWidget::handleUpdatedDevice);
    connect(dialog.get(), &FlarionEffectsConfigWidget::readCurrentDeviceProperty, this,
            &FixtureConfigurationFrame::readCurrentDeviceProperty);
    // Values set in the dialog take the same way as those of the page, including the question
    // before all devices are programmed.
    connect(dialog.get(), &FlarionEffectsConfigWidget::setCurrentDeviceProperty, this,
            &FixtureConfigurationFrame::setCurrentDeviceProperty);
    connect(this, &FixtureConfigurationFrame::clearFlarionHXTFixedColorValues, dialog.get(),
            &FlarionEffectsConfigWidget::handleClearFlarionHXTFixedColorValues);
    // Comes after the connections, since the read asks through the dialog's signals and its
    // answers arrive through updatedDevice; any earlier, both would be lost.
    dialog->on_mirelEffectReadButton_clicked();
    Verdalo::Prompts::exec(dialog.get());
}
