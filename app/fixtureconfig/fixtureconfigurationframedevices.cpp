/*
 * Turns the properties that a controller reports into label texts and matching editor settings.
 * readDeviceValues starts the reads for a controller type, and the answers come back one by one
 * through handleUpdatedDevice, which picks the branch by property name and leaves most conversions
 * to showItem and showListedItem. Some answers depend on others: the startup colours are collected
 * until blue arrives, the number of segments limits the segment sizes on offer, and the input mode
 * and the DMX trigger share one warning label.
 */
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "fixtureconfig/interpolatevalue.h"
#include "fixtureconfig/pellisbrightness.h"

#include <QCoreApplication>

#include <initializer_list>
#include <utility>

// The device pages' current values: the Pellis supplies and the Flarion HXT
// answer one property per reply, which presets the editor beside each
// label, so that Program writes only what the user changed.

namespace {

// Also the mark by which addFlarionStoredEffectItem recognises the extra item, so the text added
// and the text compared must stay the same.
const char* const StoredShowText = "Stored Show";

// Fan revolutions of the lowest and highest of the page's ten levels.
const qint64 SlowestFan = 1100;
// From 1100 to 2520 are 1420 revolutions over nine steps, about 158 per level.
const qint64 FastestFan = 2520;
// Levels count from 1 and combo items from 0, hence the step - 1 where the speed is shown.
const qint64 LowestFanLevel = 1;
const qint64 HighestFanLevel = 10;

using ValueToItem = std::pair<qint64, int>;

// Index rule: item v of the combo box, "unknown" and the first item
// otherwise. True when the value was shown.
bool showItem(QComboBox* combo, QLabel* label, const QVariant& value, qint64 offset = 0)
{
    // The offset serves properties that count from 1: with -1 the value 1 is item 0, and the value
    // 0 becomes -1 and so "unknown". An invalid value also converts to 0, so only isValid() keeps
    // it from passing as the first item.
    const qint64 index = value.toLongLong() + offset;
    if (value.isValid() && index >= 0 && index < combo->count()) {
        label->setText(combo->itemText(int(index)));
        combo->setCurrentIndex(int(index));
        return true;
    }
    label->setText(FixtureConfigurationFrame::tr("unknown"));
    combo->setCurrentIndex(0);
    return false;
}

// Table rule: the item that a listed device value stands for. An invalid
// value reads 0 and so counts as 0 unless zeroNeedsValid. A value whose item
// the combo box does not offer now (the segment sizes follow the number of
// segments) is unknown as well.
void showListedItem(QComboBox* combo, QLabel* label, const QVariant& value, std::initializer_list<ValueToItem> items,
                    bool zeroNeedsValid = false)
{
    // Converted once for all entries; text that is not a number gives 0, just as an invalid value
    // does.
    const qint64 deviceValue = value.toLongLong();
    for (const ValueToItem& entry : items) {
        // Thus an invalid color_control_mode shows the item for 0, while an invalid led_curve,
        // which passes true, reads "unknown".
        if (entry.first != deviceValue || (deviceValue == 0 && zeroNeedsValid && !value.isValid()))
            continue;
        // Leaves the loop for the "unknown" lines below. With three sizes on offer, a segment size
        // of 6 maps to item 3, which is not there.
        if (entry.second >= combo->count())
            break;
        label->setText(combo->itemText(entry.second));
        combo->setCurrentIndex(entry.second);
        return;
    }
    label->setText(FixtureConfigurationFrame::tr("unknown"));
    combo->setCurrentIndex(0);
}

// Bounds the value while it still has 64 bits; casting first could wrap a huge number into the
// valid range. The label beside the box shows the number unbounded, so the two can differ.
void setSpinValue(QSpinBox* spin, qint64 value)
{
    spin->setValue(int(qBound<qint64>(spin->minimum(), value, spin->maximum())));
}

} // namespace

void FixtureConfigurationFrame::readCurrentDeviceProperty(QString propertyName)
{
    deviceManager->readCurrentDeviceProperty(propertyName);
}

// Can be called with every answer: the item is added only if it is not already last, and removed
// only if the last item carries the stored text, so the regular effects stay.
void FixtureConfigurationFrame::addFlarionStoredEffectItem(bool add)
{
    QComboBox* effects = ui.mirelEffectsComboBox;
    const bool present = effects->count() > 0 && effects->itemText(effects->count() - 1) == QLatin1String(StoredShowText);
    if (add && !present)
        effects->addItem(QString::fromLatin1(StoredShowText));
    else if (!add && present)
        effects->removeItem(effects->count() - 1);
}

// Adds and removes only at the end, so the remaining sizes keep the indexes that the
// pixel_per_segment table relies on.
void FixtureConfigurationFrame::setSegmentSizeItemCount(int count)
{
    QComboBox* sizes = ui.mirelPixelSegmentComboBox;
    // At least one size remains, and no more than the full list holds; segmentSizeItems must
    // therefore not be empty.
    count = qBound(1, count, segmentSizeItems.size());
    while (sizes->count() > count)
        sizes->removeItem(sizes->count() - 1);
    // The current count is the index of the next missing entry: going from 2 to 4 items adds
    // entries 2 and 3.
    while (sizes->count() < count)
        sizes->addItem(segmentSizeItems.at(sizes->count()));
}

// Every branch either returns at once or goes on to the processEvents() at the end. Names without
// a branch change nothing.
void FixtureConfigurationFrame::handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue)
{
    const QString& name = propertyName;
    const QVariant& value = propertyValue;
    // Worked out before the check of the uid, because these two answers light the port of any
    // supply, not just the selected one.
    const bool lightsSupply = name == QLatin1String("base_light_number") || name == QLatin1String("pixel_size");

    // Every write of a Program All or Reset All echoes as an answer of its
    // own device: only the selected controller's answers may fill the
    // labels and editors that the next Program compares with. A supply
    // that answers is still lit, whichever it is.
    if (uid != deviceManager->getCurrentDeviceUID()) {
        if (lightsSupply)
            lightUpVMQPort(uid, LightUpGreen, 0, true);
        return;
    }

    if (name == QLatin1String("base_light_number")) {
        // The device counts lights from 0 and the page from 1, so 0 is shown as 1. Both Pellis
        // pages are filled, whichever of them is in use.
        const qint64 number = value.toLongLong() + 1;
        ui.baseLightNumberLabel->setText(QString::number(number));
        setSpinValue(ui.baseLightNumberSpinBox, number);
        ui.baseNQPellisLightNumberLabel->setText(QString::number(number));
        setSpinValue(ui.nQPellisLightNumberSpinBox, number);
        lightUpVMQPort(uid, LightUpGreen, 0, true);
    } else if (name == QLatin1String("pixel_size")) {
        const qint64 size = value.toLongLong();
        ui.pixelResolutionLabel->setText(QString::number(size));
        setSpinValue(ui.resolutionSpinBox, size);
        ui.pixelNQPellisResolutionLabel->setText(QString::number(size));
        setSpinValue(ui.nQPellisResolutionSpinBox, size);
        lightUpVMQPort(uid, LightUpGreen, 0, true);
    } else if (name == QLatin1String("startup_red")) {
        // Red and green are only kept; the blue branch makes use of them.
        readStartupRed = value.toFloat();
        return;
    } else if (name == QLatin1String("startup_green")) {
        readStartupGreen = value.toFloat();
        return;
    } else if (name == QLatin1String("startup_blue")) {
        readStartupBlue = value.toFloat();
        // A negative level means not read yet. Blue completes the set, so red and green have to
        // arrive before it; if one is missing, the old brightness stays on the page.
        if (readStartupRed >= 0 && readStartupGreen >= 0 && readStartupBlue >= 0) {
            // The brightness comes from red and green alone; blue only has to be present.
            const int brightness = pellisBrightnessFromLevels(readStartupRed, readStartupGreen);
            ui.brightnessNQPellisLabel->setText(QString::number(brightness));
            ui.nQPellisBrightnessSpinBox->setValue(brightness);
        }
        return;
    } else if (name == QLatin1String("dmx_offset")) {
        showCurrentDmxAddress(true, quint16(value.toLongLong()));
        return;
    } else if (name == QLatin1String("fan_speed")) {
        // The ends map to levels 1 and 10, so 1100 selects item 0 and 2520 item 9. A step outside
        // the items of the box reads "unknown".
        const int step = interpolateValue(value.toLongLong(), SlowestFan, LowestFanLevel, FastestFan, HighestFanLevel);
        QComboBox* speeds = ui.mirelFanSpeedComboBox;
        if (step >= 1 && step - 1 < speeds->count()) {
            ui.mirelCurrentFanSpeedLabel->setText(speeds->itemText(step - 1));
            speeds->setCurrentIndex(step - 1);
        } else {
            ui.mirelCurrentFanSpeedLabel->setText(tr("unknown"));
            speeds->setCurrentIndex(0);
        }
    } else if (name == QLatin1String("fan_mode")) {
        showItem(ui.mirelFanModeComboBox, ui.mirelCurrentFanModeLabel, value);
    } else if (name == QLatin1String("current_show")) {
        const qint64 show = value.toLongLong();
        QComboBox* effects = ui.mirelEffectsComboBox;
        // Needs isValid() because an invalid value converts to 0 too; the other shows cannot be
        // mistaken in that way.
        if (value.isValid() && show == 0) {
            ui.mirelCurrentEffectLabel->setText(effects->itemText(0));
            addFlarionStoredEffectItem(false);
            effects->setCurrentIndex(0);
        } else if (show == 2 || show == 3) {
            // Shows 2 and 3 are items 1 and 2; the numbers do not follow the order of the box.
            const int item = show == 2 ? 1 : 2;
            ui.mirelCurrentEffectLabel->setText(effects->itemText(item));
            addFlarionStoredEffectItem(false);
            effects->setCurrentIndex(item);
        } else if (show == 7 || show == 8) {
            // Shows 7 and 8 share the extra item, which is in the box only while one of them is
            // reported; any other answer removes it.
            addFlarionStoredEffectItem(true);
            effects->setCurrentIndex(effects->count() - 1);
            // Read after the selection, when the new item is the current one.
            ui.mirelCurrentEffectLabel->setText(effects->currentText());
        } else {
            addFlarionStoredEffectItem(false);
            ui.mirelCurrentEffectLabel->setText(tr("unknown"));
            effects->setCurrentIndex(0);
        }
    } else if (name == QLatin1String("color_control_mode")) {
        // Each item covers two device modes, so 2 and 3 both show item 1, and the page does not
        // tell which of them was reported.
        showListedItem(ui.mirelNumChannelsSomboBox, ui.mirelCurrentChanelNumLabel, value,
                       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}});
    } else if (name == QLatin1String("resolution")) {
        showItem(ui.resolutionCombo, ui.currentResolution, value);
    } else if (name == QLatin1String("segmentNum")) {
        const qint64 segments = value.toLongLong();
        // The sizes offered are those no larger than the number of segments: 6 segments leave 1,
        // 2, 3 and 6, which makes 4 items. One segment or an unlisted number leaves a single size.
        int sizes = 1;
        for (const ValueToItem& entry : {ValueToItem{2, 2}, ValueToItem{3, 3}, ValueToItem{6, 4}, ValueToItem{9, 5},
                                         ValueToItem{18, 6}}) {
            if (value.isValid() && segments == entry.first)
                sizes = entry.second;
        }
        // A pixel_per_segment answer is checked against this item count, so it has to be handled
        // after this one to be shown correctly.
        setSegmentSizeItemCount(sizes);
        // Repeats 1, which the table above leaves out because it needs no more than the default
        // size.
        const bool listed = value.isValid()
                            && (segments == 1 || segments == 2 || segments == 3 || segments == 6 || segments == 9
                                || segments == 18);
        ui.mirelCurrentNumSegmentsLabel->setText(listed ? QString::number(segments) : tr("unknown"));
    } else if (name == QLatin1String("pixel_per_segment")) {
        showListedItem(ui.mirelPixelSegmentComboBox, ui.mirelCurrentPixelPerSegmentLabel, value,
                       {{1, 0}, {2, 1}, {3, 2}, {6, 3}, {9, 4}, {18, 5}});
    } else if (name == QLatin1String("led_speed")) {
        showItem(ui.mirelTransitionComboBox, ui.mirelCurrentSpeedLabel, value);
    } else if (name == QLatin1String("led_curve")) {
        // The first two curves are swapped between device and box: 0 is item 1 and 1 is item 0.
        showListedItem(ui.mirelDimmingCurveComboBox, ui.mirelCurrentCurveLabel, value, {{0, 1}, {1, 0}, {2, 2}},
                       true);
    } else if (name == QLatin1String("show_input")) {
        const qint64 input = value.toLongLong();
        // The trigger's state is taken from its label, so that text has to equal the item's text
        // exactly. The warning is due when the input mode is item 0 or the trigger is item 1.
        const bool triggerOn = ui.currentFlarionHXTDMXTrigger->text() == ui.flarionHXTDMXTrigger->itemText(1);
        const bool shown = value.isValid() && input >= 0 && input < ui.mirelInputModeComboBox->count();
        // An input that cannot be shown says nothing about the mode, so the trigger alone decides.
        if (!shown)
            ui.flarionHXTWarningLabel->setVisible(triggerOn);
        showItem(ui.mirelInputModeComboBox, ui.currentMirelInputModeLabel, value);
        if (shown)
            ui.flarionHXTWarningLabel->setVisible(input == 0 || triggerOn);
    } else if (name == QLatin1String("ui_display_timeout")) {
        showListedItem(ui.mirelDisplayTimeoutCombobox, ui.mirelCurrentDisplayTimeoutLabel, value,
                       {{15, 0}, {30, 1}, {60, 2}, {120, 3}});
    } else if (name == QLatin1String("segment_order")) {
        showItem(ui.mirelSegmentOrderComboBox, ui.mirelCurrentSegmentOrder, value);
    } else if (name == QLatin1String("ui_flip")) {
        showItem(ui.mirelDisplayOrientationComboBox, ui.mirelCurrentUiFlip, value);
    } else if (name == QLatin1String("master_mode")) {
        showItem(ui.flarionHXTMasterMode, ui.currentFlarionHXTMasterMode, value);
    } else if (name == QLatin1String("master_mode_output")) {
        // The master output, the Raylink version and the number of ports all count from 1, hence
        // the offset of -1.
        showItem(ui.flarionHXTMasterOutput, ui.currentFlarionHXTMasterOutput, value, -1);
    } else if (name == QLatin1String("send_raylink_version")) {
        showItem(ui.flarionHXTSendRaylink, ui.currentFlarionHXTSendRaylink, value, -1);
    } else if (name == QLatin1String("raylink_num_ports")) {
        showItem(ui.flarionHXTRaylinkPorts, ui.currentFlarionHXTRaylinkPorts, value, -1);
    } else if (name == QLatin1String("dmx_trigger")) {
        const qint64 trigger = value.toLongLong();
        // Counterpart of the show_input branch: each of the two reads the other's label, so the
        // warning comes out the same whichever answer arrives last.
        const bool standalone = ui.currentMirelInputModeLabel->text() == ui.mirelInputModeComboBox->itemText(0);
        const bool shown = value.isValid() && trigger >= 0 && trigger < ui.flarionHXTDMXTrigger->count();
        if (!shown)
            ui.flarionHXTWarningLabel->setVisible(standalone);
        showItem(ui.flarionHXTDMXTrigger, ui.currentFlarionHXTDMXTrigger, value);
        if (shown)
            ui.flarionHXTWarningLabel->setVisible(trigger == 1 || standalone);
    } else if (name == QLatin1String("dmx_trigger_slot")) {
        // Slots count from 0 on the device and from 1 here. One past the editor's maximum is not
        // bounded as in setSpinValue but reads "unknown" and sets the editor to 1.
        const qint64 slot = value.toLongLong() + 1;
        if (value.isValid() && slot >= 1 && slot <= ui.flarionHXTTriggerSlot->maximum()) {
            ui.currentFlarionHXTTriggerSlot->setText(QString::number(slot));
            ui.flarionHXTTriggerSlot->setValue(int(slot));
        } else {
            ui.currentFlarionHXTTriggerSlot->setText(tr("unknown"));
            ui.flarionHXTTriggerSlot->setValue(1);
        }
    } else if (name == QLatin1String("intensity_channel")) {
        showItem(ui.flarionHXTIntensityChannel, ui.currentFlarionHXTIntensityChannel, value);
    } else {
        return;
    }
    // Paints each value as it arrives. Further answers may be delivered from here, so this method
    // can be entered again before it returns.
    QCoreApplication::processEvents();
}

// The result does not tell whether a read was started: the first supply type is read as well, yet
// gives false. Types without a branch are not read.
bool FixtureConfigurationFrame::readDeviceValues(int deviceType, int uid)
{
    if (deviceType == int(DeviceType::PellisSupply)) {
        on_readPellisButton_clicked();
        // Lights the port as soon as the read has been asked for; the base_light_number and
        // pixel_size answers light it again.
        lightUpVMQPort(uid, LightUpGreen, 0, true);
        return false;
    }
    if (deviceType == int(DeviceType::PellisSupplyB)) {
        on_readNQPellisButton_clicked();
        lightUpVMQPort(uid, LightUpGreen, 0, true);
        return true;
    }
    if (deviceType == int(DeviceType::FlarionHXT)) {
        // The resolution tab's read, which for this controller asks the
        // device property.
        ui.currentResolution->setText(tr("unknown"));
        // Its answer comes back under the name "resolution" and replaces the "unknown" set just
        // above.
        deviceManager->readCurrentDeviceProperty(QStringLiteral("resolution"));
        on_readMirelPushButton_clicked();
        lightUpVMQPort(uid, LightUpGreen, 0, true);
        return true;
    }
    return false;
}
