// The effect editors of the Vivra Player tab: colour swatches and pickers,
// the duration rules and the white temperature.

#include "supplyconfig/vmqconfigurationframe.h"

#include "lighttests/colorpickerdialog.h"
#include "supplyconfig/vpxeditortable.h"
#include "supplyconfig/vpxunits.h"

using SupplyConfig::VpxColorEditors;
using SupplyConfig::VpxDurationEditors;
using SupplyConfig::paintSwatch;

namespace {

// Links the colour, duration and white temperature inputs of the tab so that a change in one
// widget reaches the others. Colour boxes and duration boxes are reached through tables of member
// pointers into ui, so one integer picks a whole group of widgets. A colour box change repaints
// its swatch, and a picker sends its values back into the boxes by widget name. Duration changes
// pass through rules that keep the time above zero and lock the smaller units at the hours limit.
// The temperature slider and spin box mirror each other and take their colour from an image.
const QString TemperatureScalePath = QStringLiteral(":/VerdaloPro/Resources/TempScale.png");

} // namespace

void VMQConfigurationFrame::adjustColorEditor(int editor)
{
    // The fields are pointers to members of ui, so editor must be a valid index of the table. The
    // colour is built from all three boxes together, whichever of them changed.
    const SupplyConfig::VpxColorEditor& fields = VpxColorEditors[editor];
    paintSwatch((*ui).*fields.swatch,
                SupplyConfig::VpxUnits::editorColor(((*ui).*fields.hue)->value(), ((*ui).*fields.saturation)->value(),
                                                    ((*ui).*fields.intensity)->value()));
}

// The numbered colours use their own number as the table index, and the loops that program and
// read the custom rainbow rely on the same numbering.
void VMQConfigurationFrame::adjustProgramFixedColor() { adjustColorEditor(SupplyConfig::FixedColorEditor); }
void VMQConfigurationFrame::adjustProgramColor1() { adjustColorEditor(1); }
void VMQConfigurationFrame::adjustProgramColor2() { adjustColorEditor(2); }
void VMQConfigurationFrame::adjustProgramColor3() { adjustColorEditor(3); }
void VMQConfigurationFrame::adjustProgramColor4() { adjustColorEditor(4); }
void VMQConfigurationFrame::adjustProgramColor5() { adjustColorEditor(5); }
void VMQConfigurationFrame::adjustProgramColor6() { adjustColorEditor(6); }

// These names follow Qt's on_object_signal pattern for automatic connection, so a spin box and its
// slot have to be renamed together. The new value is ignored because the swatch needs all three
// boxes.
void VMQConfigurationFrame::on_fixedHueSpinBox_valueChanged(int) { adjustProgramFixedColor(); }
void VMQConfigurationFrame::on_fixedSatSpinBox_valueChanged(int) { adjustProgramFixedColor(); }
void VMQConfigurationFrame::on_fixedIntstSpinBox_valueChanged(int) { adjustProgramFixedColor(); }
void VMQConfigurationFrame::on_color1HueSpinBox_valueChanged(int) { adjustProgramColor1(); }
void VMQConfigurationFrame::on_color1SatSpinBox_valueChanged(int) { adjustProgramColor1(); }
void VMQConfigurationFrame::on_color1IntstSpinBox_valueChanged(int) { adjustProgramColor1(); }
void VMQConfigurationFrame::on_color2HueSpinBox_valueChanged(int) { adjustProgramColor2(); }
void VMQConfigurationFrame::on_color2SatSpinBox_valueChanged(int) { adjustProgramColor2(); }
void VMQConfigurationFrame::on_color2IntstSpinBox_valueChanged(int) { adjustProgramColor2(); }
void VMQConfigurationFrame::on_color3HueSpinBox_valueChanged(int) { adjustProgramColor3(); }
void VMQConfigurationFrame::on_color3SatSpinBox_valueChanged(int) { adjustProgramColor3(); }
void VMQConfigurationFrame::on_color3IntstSpinBox_valueChanged(int) { adjustProgramColor3(); }
void VMQConfigurationFrame::on_color4HueSpinBox_valueChanged(int) { adjustProgramColor4(); }
void VMQConfigurationFrame::on_color4SatSpinBox_valueChanged(int) { adjustProgramColor4(); }
void VMQConfigurationFrame::on_color4IntstSpinBox_valueChanged(int) { adjustProgramColor4(); }
void VMQConfigurationFrame::on_color5HueSpinBox_valueChanged(int) { adjustProgramColor5(); }
void VMQConfigurationFrame::on_color5SatSpinBox_valueChanged(int) { adjustProgramColor5(); }
void VMQConfigurationFrame::on_color5IntstSpinBox_valueChanged(int) { adjustProgramColor5(); }
void VMQConfigurationFrame::on_color6HueSpinBox_valueChanged(int) { adjustProgramColor6(); }
void VMQConfigurationFrame::on_color6SatSpinBox_valueChanged(int) { adjustProgramColor6(); }
void VMQConfigurationFrame::on_color6IntstSpinBox_valueChanged(int) { adjustProgramColor6(); }

// The picker starts from the numbers now in the boxes. Its changes come back later through
// handleHSIChanged, which finds the editor by the object name of the widget in fields.picker.
void VMQConfigurationFrame::openColorPicker(int editor)
{
    const SupplyConfig::VpxColorEditor& fields = VpxColorEditors[editor];
    auto* picker = new ColorPickerDialog((*ui).*fields.picker, ((*ui).*fields.hue)->value(),
                                         ((*ui).*fields.saturation)->value(), ((*ui).*fields.intensity)->value());
    // show() returns at once, unlike exec(), so the modal flag is what blocks the other windows
    // while the picker is open.
    picker->setModal(true);
    // Nothing else owns a parentless picker: it goes when it is done, and
    // the frame closes the ones still open when it goes itself.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ColorPickerDialog::valuesChanged, this, &VMQConfigurationFrame::handleHSIChanged);
    // Entries that have become null are dropped before each addition, so the list does not keep
    // collecting them.
    colorPickers.removeAll(nullptr);
    colorPickers.append(picker);
    picker->show();
}

void VMQConfigurationFrame::on_fixedColorPushButton_clicked() { openColorPicker(SupplyConfig::FixedColorEditor); }
void VMQConfigurationFrame::on_pickCustomColor1Button_clicked() { openColorPicker(1); }
void VMQConfigurationFrame::on_pickCustomColor2Button_clicked() { openColorPicker(2); }
void VMQConfigurationFrame::on_pickCustomColor3Button_clicked() { openColorPicker(3); }
void VMQConfigurationFrame::on_pickCustomColor4Button_clicked() { openColorPicker(4); }
void VMQConfigurationFrame::on_pickCustomColor5Button_clicked() { openColorPicker(5); }
void VMQConfigurationFrame::on_pickCustomColor6Button_clicked() { openColorPicker(6); }

// Finds the editor whose picker widget has the given object name and copies the three values into
// its boxes. A name that matches no entry changes nothing, so the object names must stay distinct.
void VMQConfigurationFrame::handleHSIChanged(QString name, int hue, int saturation, int brightness)
{
    for (const SupplyConfig::VpxColorEditor& fields : VpxColorEditors) {
        if (((*ui).*fields.picker)->objectName() != name)
            continue;
        ((*ui).*fields.hue)->setValue(hue);
        ((*ui).*fields.saturation)->setValue(saturation);
        ((*ui).*fields.intensity)->setValue(brightness);
        // setValue signals only a real change, and its slots may paint a mix of old and new values
        // on the way. This last call leaves the swatch with the complete colour from the picker.
        paintSwatch((*ui).*fields.swatch, SupplyConfig::VpxUnits::editorColor(hue, saturation, brightness));
        return;
    }
}

// The top hour value stands alone: minutes and seconds are set to 0 and disabled, so the total
// cannot pass it. With a box maximum of 24, choosing 24 from 23/59/10 gives 24/0/0, and going back
// to 23 enables the parts again but leaves them at 0.
void VMQConfigurationFrame::applyHoursRule(int editor, int hours)
{
    const SupplyConfig::VpxDurationEditor& fields = VpxDurationEditors[editor];
    QSpinBox* hoursBox = (*ui).*fields.hours;
    // The limit comes from the box itself, so changing the maximum in the form moves the rule with
    // it.
    const bool fullDay = hours == hoursBox->maximum();
    for (QWidget* part : {static_cast<QWidget*>((*ui).*fields.minutes), static_cast<QWidget*>((*ui).*fields.seconds),
                          static_cast<QWidget*>((*ui).*fields.minutesLabel),
                          static_cast<QWidget*>((*ui).*fields.secondsLabel)})
        part->setEnabled(!fullDay);
    // Setting the zeros fires the minute and second slots as well. They leave the zeros alone
    // because the hours box already holds its maximum.
    if (fullDay) {
        ((*ui).*fields.minutes)->setValue(0);
        ((*ui).*fields.seconds)->setValue(0);
    } else {
        // Hours going from 1 to 0 while the other parts are 0 would leave no duration at all.
        keepDurationAboveZero(editor);
    }
}

// Makes one second the shortest duration. Going from 0/1/0 to 0/0/0 ends at 0/0/1; that setValue
// runs the seconds slot again, which finds a non-zero part and stops.
void VMQConfigurationFrame::keepDurationAboveZero(int editor)
{
    const SupplyConfig::VpxDurationEditor& fields = VpxDurationEditors[editor];
    if (((*ui).*fields.hours)->value() == 0 && ((*ui).*fields.minutes)->value() == 0
        && ((*ui).*fields.seconds)->value() == 0)
        ((*ui).*fields.seconds)->setValue(1);
}

// Only the hours slots apply the full day rule, and they pass the new value on for the comparison
// with the maximum.
void VMQConfigurationFrame::on_randomHrSpinBox_valueChanged(int value) { applyHoursRule(SupplyConfig::RandomColorDuration, value); }
void VMQConfigurationFrame::on_washHrSpinBox_valueChanged(int value) { applyHoursRule(SupplyConfig::ColorWashDuration, value); }
void VMQConfigurationFrame::on_rainbowHrSpinBox_valueChanged(int value) { applyHoursRule(SupplyConfig::RainbowDuration, value); }
void VMQConfigurationFrame::on_customRainbowHrSpinBox_valueChanged(int value) { applyHoursRule(SupplyConfig::CustomRainbowDuration, value); }
// Minutes and seconds can only break the rule against a zero duration, so their slots skip the
// hours check.
void VMQConfigurationFrame::on_randomMinSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::RandomColorDuration); }
void VMQConfigurationFrame::on_washMinSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::ColorWashDuration); }
void VMQConfigurationFrame::on_rainbowMinSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::RainbowDuration); }
void VMQConfigurationFrame::on_customRainbowMinSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::CustomRainbowDuration); }
void VMQConfigurationFrame::on_randomSecSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::RandomColorDuration); }
void VMQConfigurationFrame::on_washSecSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::ColorWashDuration); }
void VMQConfigurationFrame::on_rainbowSecSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::RainbowDuration); }
void VMQConfigurationFrame::on_customRainbowSecSpinBox_valueChanged(int) { keepDurationAboveZero(SupplyConfig::CustomRainbowDuration); }

void VMQConfigurationFrame::on_whiteTemperatureSpinBox_valueChanged(int value)
{
    // The slider's slot does the painting, so a typed value and a dragged one end in the same
    // place.
    ui->whiteTemperatureSlider->setValue(value);
}

void VMQConfigurationFrame::on_whiteTemperatureSlider_valueChanged(int value)
{
    // Stops the spin box from sending the value back to the slider for as long as this slot runs.
    const QSignalBlocker blocker(ui->whiteTemperatureSpinBox);
    ui->whiteTemperatureSpinBox->setValue(value);
    const QColor color = temperatureColor(value);
    // A temperature without a colour leaves the swatch as it was.
    if (color.isValid())
        paintSwatch(ui->whiteTemperatureColor, color);
}

// Uses the temperature directly as a row number of the scale image. An image 100 rows high covers
// 0 to 99, and 100 gives an invalid colour, which callers have to check for.
QColor VMQConfigurationFrame::temperatureColor(int temperature)
{
    // The image is loaded on first use and kept. If loading fails it stays null with a height of
    // 0, so each call returns an invalid colour and the next one tries the load again.
    if (temperatureScale.isNull())
        temperatureScale.load(TemperatureScalePath);
    if (temperature < 0 || temperature >= temperatureScale.height())
        return QColor();
    // Only the leftmost column is sampled, so the scale has to run from top to bottom.
    return temperatureScale.pixelColor(0, temperature);
}

// The argument is inverted: true turns the buttons off. Calls are not counted, so the last one
// decides.
void VMQConfigurationFrame::disableReadProgramButtonsForVPX(bool disable)
{
    ui->readVivraPlayerButton->setEnabled(!disable);
    ui->programVivraPlayerButton->setEnabled(!disable);
    ui->resetVPXButton->setEnabled(!disable);
}
