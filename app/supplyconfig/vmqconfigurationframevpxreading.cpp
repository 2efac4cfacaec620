// Reading the compact player's active effect and its stored effect lists
// into the Vivra Player tab.

#include "supplyconfig/vmqconfigurationframe.h"

#include "controllers/devicemanager.h"
#include "supplyconfig/vpxeditortable.h"
#include "supplyconfig/vpxpropertylist.h"
#include "supplyconfig/vpxunits.h"

#include <QCoreApplication>
#include <QDebug>

using SupplyConfig::VpxColorEditors;
using SupplyConfig::VpxDurationEditors;
using SupplyConfig::VpxPropertyList;
using SupplyConfig::VpxUnits;
using SupplyConfig::paintSwatch;

namespace {

// Element counts of the lists as the player reports them.
const int PlaybackElements = 1;
// Hue, saturation and intensity, in this order.
const int FixedColorElements = 3;
const int FixedWhiteElements = 3;
// A duration, a word, a saturation and an intensity; the colour wash uses the same layout.
const int RandomColorElements = 4;
const int ColorWashElements = 4;
// The four elements of the timed effects with the width added at the end.
const int RainbowElements = 5;
// The colour count at 0, six colours at 1 to 6, then fade, duration, direction and width at 7 to
// 10.
const int CustomRainbowElements = 11;

} // namespace

void VMQConfigurationFrame::on_readVivraPlayerButton_clicked()
{
    // The library keeps what it read once; the button shows what the
    // player holds now.
    deviceManager->clearReadCurrentDeviceProperties();
    // readVPXPlayback enables the pages again at its end, whether or not it got a usable answer.
    ui->vpxEffectsStackedWidget->setEnabled(false);
    readVPXPlayback();
}

// Clears the tab, asks the current player for its active effect and lets the selection handler
// load that effect's list. If the playback is not usable, the selection stays as it was and the
// fields stay cleared, but the controls are still enabled again.
void VMQConfigurationFrame::readVPXPlayback()
{
    disableReadProgramButtonsForVPX(true);
    clearCurrentValues();
    // Shows the cleared fields before the device is asked.
    QCoreApplication::processEvents();

    const QString property = QStringLiteral("vpx_playback");
    const VpxPropertyList playback(property, deviceManager->getCurrentDeviceProperty(property));
    if (playback.holds(PlaybackElements)) {
        // The handler is called by hand below. Relying on the signal would skip the reload
        // whenever the active effect is the one already selected, as no index change would be
        // reported; blocking it avoids loading twice otherwise.
        const QSignalBlocker blocker(ui->vivraPlayerShow);
        // An unknown key gives -1, which clears the selection and leaves the label empty.
        ui->vivraPlayerShow->setCurrentIndex(effectKeys.indexOf(playback.text(0)));
        ui->currenVivraPlayerShow->setText(ui->vivraPlayerShow->currentText());
        on_vivraPlayerShow_currentIndexChanged(ui->vivraPlayerShow->currentIndex());
    }
    disableReadProgramButtonsForVPX(false);
    ui->vpxEffectsStackedWidget->setEnabled(true);
    QCoreApplication::processEvents();
}

// Shows the page of the chosen effect and loads its stored list, both when the user picks an entry
// and when readVPXPlayback calls it. The index serves as entry, page and effect number at once, so
// the order of the pages, the entries, effectKeys and the show constants must agree.
void VMQConfigurationFrame::on_vivraPlayerShow_currentIndexChanged(int index)
{
    using namespace SupplyConfig;
    // With -1, or an index beyond the last page, the present page stays in view.
    if (index >= 0 && index < ui->vpxEffectsStackedWidget->count())
        ui->vpxEffectsStackedWidget->setCurrentIndex(index);
    switch (index) {
    case FixedColorShow:
        readVPXFixedColor();
        break;
    case FixedWhiteShow:
        readVPXFixedWhite();
        break;
    case RandomColorShow:
        readVPXRandomColor();
        break;
    case ColorWashShow:
        readVPXColorWash();
        break;
    case RainbowWashShow:
        readVPXChasingRainbow();
        break;
    case ChasingShow:
        readVPXCustomRainbow();
        break;
    default:
        break;
    }
}

// Like the other list readers, it returns early on a list it cannot use, and the fields stay as
// the caller left them.
void VMQConfigurationFrame::readVPXFixedColor()
{
    const QString property = QStringLiteral("vpx_fixed_color_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(FixedColorElements))
        return;
    const int hue = list.number(0);
    const int saturation = list.number(1);
    const int intensity = list.number(2);
    ui->fixedHueSpinBox->setValue(VpxUnits::hueToDegrees(hue));
    // The label copies the box text, so it shows the value after conversion and after any limit
    // the box applies.
    ui->currentFixedHue->setText(ui->fixedHueSpinBox->text());
    showPercent(ui->fixedSatSpinBox, saturation, ui->currentFixedSat);
    showPercent(ui->fixedIntstSpinBox, intensity, ui->currentFixedIntst);
    // Built from the raw numbers rather than the converted ones. The setValue calls above can fire
    // slots that paint from the boxes, so the swatches are painted last.
    const QColor color = VpxUnits::playerColor(hue, saturation, intensity);
    paintSwatch(ui->currentFixedColor, color);
    paintSwatch(ui->programFixedColor, color);
}

void VMQConfigurationFrame::readVPXFixedWhite()
{
    const QString property = QStringLiteral("vpx_fixed_white_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(FixedWhiteElements))
        return;
    // A mode that is not among the keys selects nothing and leaves the label empty.
    ui->whiteModeComboBox->setCurrentIndex(whiteModeKeys.indexOf(list.text(0)));
    ui->currentWhiteMode->setText(ui->whiteModeComboBox->currentText());
    ui->currentWhiteTemperature->setText(list.text(1));
    const int temperature = list.number(1);
    ui->whiteTemperatureSpinBox->setValue(temperature);
    // Called directly because setValue is silent when the number has not changed, and the swatch
    // has to be painted in that case too.
    on_whiteTemperatureSlider_valueChanged(temperature);
    const QColor shade = temperatureColor(temperature);
    // A temperature outside the scale has no colour, so the swatch is left alone.
    if (shade.isValid())
        paintSwatch(ui->currentWhiteTemperatureColor, shade);
    showPercent(ui->whiteInensitySpinBox, list.number(2), ui->currentWhiteIntensity);
    QCoreApplication::processEvents();
}

void VMQConfigurationFrame::readVPXRandomColor()
{
    const QString property = QStringLiteral("vpx_random_color_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(RandomColorElements))
        return;
    // The indexes follow the order in which timedEffect in programOneVPX builds its list.
    showDuration(SupplyConfig::RandomColorDuration, list.number(0), ui->currentRandColDuration);
    selectByWord(ui->randColFadeComboBox, list.text(1), ui->currentRandColFade);
    showPercent(ui->randColSaturationSpinBox, list.number(2), ui->currentRandColSaturation);
    showPercent(ui->randColIntensitySpinBox, list.number(3), ui->currentRandColIntensity);
    QCoreApplication::processEvents();
}

void VMQConfigurationFrame::readVPXColorWash()
{
    const QString property = QStringLiteral("vpx_color_wash_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(ColorWashElements))
        return;
    qDebug().noquote() << QStringLiteral("\n\n\n *** color wash ") + list.elements().join(QLatin1Char(' '));
    showDuration(SupplyConfig::ColorWashDuration, list.number(0), ui->currentWashSpeed);
    selectByWord(ui->washDirectionComboBox, list.text(1), ui->currentWashDirection);
    showPercent(ui->washSaturationSpinBox, list.number(2), ui->currentWashSaturation);
    showPercent(ui->washIntenstiySpinBox, list.number(3), ui->currentWashIntensity);
    QCoreApplication::processEvents();
}

void VMQConfigurationFrame::readVPXChasingRainbow()
{
    const QString property = QStringLiteral("vpx_chasing_rainbow_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(RainbowElements))
        return;
    showDuration(SupplyConfig::RainbowDuration, list.number(0), ui->currentChasingSpeed);
    selectByWord(ui->chasingDirectionComboBox, list.text(1), ui->currentChasingDirection);
    showPercent(ui->chasingWashSaturationSpinBox, list.number(2), ui->currentChasingSaturation);
    showPercent(ui->chasingIntensitySpinBox, list.number(3), ui->currentChasingIntensity);
    // The label shows the width exactly as the player reported it, while the box may limit it to
    // its own range.
    ui->currentChasingWidth->setText(list.text(4));
    ui->chasingWidthSpinBox->setValue(list.number(4));
    QCoreApplication::processEvents();
}

void VMQConfigurationFrame::readVPXCustomRainbow()
{
    const QString property = QStringLiteral("vpx_custom_rainbow_properties");
    const VpxPropertyList list(property, deviceManager->getCurrentDeviceProperty(property));
    if (!list.holds(CustomRainbowElements))
        return;
    ui->currentCustomColorCount->setText(list.text(0));
    // The count must match an entry exactly; a partial match as in selectByWord could take 1 for
    // 10. Without a match the selection becomes empty.
    ui->customColorCountComboBox->setCurrentIndex(ui->customColorCountComboBox->findText(list.text(0), Qt::MatchExactly | Qt::MatchCaseSensitive));

    // The count occupies element 0, so colour n is element n and also entry n of the editor table.
    for (int colour = 1; colour <= SupplyConfig::CustomColorCount; ++colour) {
        const SupplyConfig::VpxColorEditor& editor = VpxColorEditors[colour];
        const VpxPropertyList::Color read = list.color(colour);
        const QColor color = VpxUnits::playerColor(read.hue, read.saturation, read.intensity);
        paintSwatch((*ui).*editor.readSwatch, color);
        // The setValue calls below can repaint this swatch from the converted box values;
        // readSwatch keeps the colour as the player reported it.
        paintSwatch((*ui).*editor.swatch, color);
        const int degrees = VpxUnits::hueToDegrees(read.hue);
        const int saturation = VpxUnits::byteToPercent(read.saturation);
        const int intensity = VpxUnits::byteToPercent(read.intensity);
        ((*ui).*editor.hue)->setValue(degrees);
        ((*ui).*editor.saturation)->setValue(saturation);
        ((*ui).*editor.intensity)->setValue(intensity);
        ((*ui).*editor.readLabel)
            ->setText(QStringLiteral("[%1,%2,%3]").arg(degrees).arg(saturation).arg(intensity));
    }

    // The remaining settings start at 7, behind the count and the six colours.
    selectByWord(ui->customFadeComboBox, list.text(7), ui->currentCustomFade);
    showDuration(SupplyConfig::CustomRainbowDuration, list.number(8), ui->currentCustomRainbowSpeed);
    selectByWord(ui->customDirectionComboBox, list.text(9), ui->currentCustomDirection);
    ui->customWidthSpinBox->setValue(list.number(10));
    ui->currentCustomWidth->setText(list.text(10));
    QCoreApplication::processEvents();
}

// Reading the text back from the box gives the label the same rounding, limits and suffix as the
// editor.
void VMQConfigurationFrame::showPercent(QSpinBox* box, int value, QLabel* label)
{
    box->setValue(VpxUnits::byteToPercent(value));
    label->setText(box->text());
}

// Splits seconds into the three boxes: 3725 gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725
// % 60 = 5 seconds. The boxes fire their slots on the way, so a change to 0/0/0 ends as 0/0/1.
void VMQConfigurationFrame::showDuration(int editor, int seconds, QLabel* label)
{
    const SupplyConfig::VpxDurationEditor& fields = VpxDurationEditors[editor];
    QSpinBox* hours = (*ui).*fields.hours;
    QSpinBox* minutes = (*ui).*fields.minutes;
    QSpinBox* secs = (*ui).*fields.seconds;
    hours->setValue(seconds / 3600);
    // Uses the hours the box accepted rather than the computed ones, so the minutes fit what is
    // displayed.
    minutes->setValue((seconds - hours->value() * 3600) / 60);
    secs->setValue(seconds % 60);
    // Built from the boxes, so the label includes any correction their slots have made.
    label->setText(QStringLiteral("%1hr %2min %3sec").arg(hours->value()).arg(minutes->value()).arg(secs->value()));
}

// Selects the first entry that contains the word, ignoring case: "left" would find "Turn Left". An
// empty word is contained in any text and therefore picks the first entry.
void VMQConfigurationFrame::selectByWord(QComboBox* box, const QString& word, QLabel* label)
{
    int found = -1;
    for (int i = 0; i < box->count() && found < 0; ++i) {
        if (box->itemText(i).contains(word, Qt::CaseInsensitive))
            found = i;
    }
    // With no match the index is -1, which empties box and label; programOneVPX then treats the
    // field as missing.
    box->setCurrentIndex(found);
    label->setText(box->currentText());
}
