// Values that controllers report back: the Linkwell Pro and Omnibridge
// settings, the fixtures a discovery finds, and the Linkwell Pro warning
// that follows from them.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/overridecursorguard.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/devicevalue.h"
#include "supplyconfig/linkwellprosettings.h"
#include "ui_vmqconfigurationframe.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTableWidget>

using namespace SupplyConfig::LinkwellPro;

namespace {

// Bit 0 of a USB controller's capabilities: it reports each fixture found.
const int ReportsFixtures = 0x1;

// A reported value as far as the spin box goes.
int withinRange(const QSpinBox* box, qint64 value)
{
    // The bounding is done in 64 bits and the conversion to int comes last, so a very large value
    // ends at the maximum instead of wrapping. In a box limited to 1 to 100, 250 gives 100 and 0
    // gives 1.
    return int(qBound<qint64>(box->minimum(), value, box->maximum()));
}

// The item that shows a reported 1-based number; -1 (no current item) when
// the box has none for it.
int itemOfNumber(const QComboBox* box, qint64 number)
{
    // In a box with four items, 1 gives index 0 and 4 gives index 3, while 0 and 5 both give -1.
    // The range is checked before the conversion to int, so a wide number cannot wrap into a valid
    // index.
    const qint64 index = number - 1;
    return index >= 0 && index < box->count() ? int(index) : -1;
}

} // namespace

// Shows a value only if it comes from the current controller, then refreshes what depends on the
// widgets. The order matters: the signal and the warning read the radio button and combo box that
// showDeviceValue may just have changed.
void VMQConfigurationFrame::handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue)
{
    // A late answer of a controller selected before, or of one a script
    // asked, must not become the values the next Program writes.
    if (uid == deviceManager->getCurrentDeviceUID())
        showDeviceValue(propertyName, SupplyConfig::deviceWideNumber(propertyValue));

    // This tests the current controller's type, not the sender's, because the buttons and the
    // warning describe the current controller.
    if (quint32(SupplyConfig::deviceNumber(deviceManager->getCurrentDeviceProperty(QStringLiteral("device_type"))))
        == DeviceType::LinkwellPro) {
        Q_EMIT disableButtonsForLWg2(ui->passThroughRadioButton->isChecked()
                                     || ui->powerModeComboBox->currentIndex() == PowerDisabledIndex);
        updateLWProWarning();
    }
}

void VMQConfigurationFrame::showDeviceValue(const QString& propertyName, qint64 value)
{
    // The explicit enablePowerTime calls below are needed because Qt sends currentIndexChanged
    // only when the index really changes; a report that matches the selected mode would otherwise
    // leave the minutes field as it was.
    if (propertyName == QLatin1String("powerMode")) {
        switch (value) {
        case PowerMode::Enabled:
            ui->powerModeComboBox->setCurrentIndex(PowerEnabledIndex);
            enablePowerTime(false);
            break;
        case PowerMode::Disabled:
            ui->powerModeComboBox->setCurrentIndex(PowerDisabledIndex);
            enablePowerTime(false);
            break;
        case PowerMode::OffAfterNoData:
            ui->powerModeComboBox->setCurrentIndex(OffAfterNoDataIndex);
            enablePowerTime(true);
            break;
        case PowerMode::OffAfterBlackData:
            ui->powerModeComboBox->setCurrentIndex(OffAfterBlackDataIndex);
            enablePowerTime(true);
            break;
        default:
            ui->powerModeComboBox->setCurrentIndex(PowerEnabledIndex);
            enablePowerTime(false);
            ui->lumavetNodeCountButton->setEnabled(false);
            break;
        }
    } else if (propertyName == QLatin1String("dmxMode")) {
        if (value == DmxMode::Normal) {
            ui->normalModeRadioButton->setChecked(true);
        } else if (value == DmxMode::BackwardCompatible) {
            ui->passThroughRadioButton->setChecked(true);
        } else {
            // An exclusive group keeps one button checked; neither mode is
            // known here.
            ui->DMXbuttonGroup->setExclusive(false);
            // With both buttons off, programOneLWPro leaves dmxMode alone, so an unknown mode is
            // not overwritten until the user picks one.
            ui->normalModeRadioButton->setChecked(false);
            ui->passThroughRadioButton->setChecked(false);
            ui->DMXbuttonGroup->setExclusive(true);
        }
    } else if (propertyName == QLatin1String("powerTime")) {
        // The division drops any part of a minute, so two and a half minutes shows as 2, and the
        // result is then held within the spin box's limits.
        ui->minSpinBox->setValue(withinRange(ui->minSpinBox, value / SecondsPerMinute));
    } else if (propertyName == QLatin1String("raylinkVersion")) {
        // Only firmware that shows the protocol choice reports a version
        // the frame can program back.
        if (ui->protocolVersionComboBox->isHidden())
            return;
        // Any number other than 2 is shown as version 1, which keeps the index at 0 or 1.
        const int version = value == 2 ? 2 : 1;
        ui->protocolVersionComboBox->setCurrentIndex(version - 1);
        ui->protocolLabel->setText(tr("Raylink v%1").arg(version));
    } else if (propertyName == QLatin1String("raylink_version")) {
        // A number without an item clears the selection, and omnibridgeValuesChosen then refuses
        // to program until one is picked. The label copies the combo box's text, so it has to be
        // set second.
        ui->raylinkVersionComboBox->setCurrentIndex(itemOfNumber(ui->raylinkVersionComboBox, value));
        ui->currentRaylinkVersionLabel->setText(ui->raylinkVersionComboBox->currentText());
    } else if (propertyName == QLatin1String("dmx_offset")) {
        // The property counts from 0 and the tab from 1, so a reported 0 appears as 1. The label
        // shows the reported number even where the spin box has to limit it.
        ui->currentDMXOffsetLabel->setText(QString::number(value + 1));
        ui->dmxOffsetSpinBox->setValue(withinRange(ui->dmxOffsetSpinBox, value + 1));
    } else if (propertyName == QLatin1String("num_ports")) {
        ui->numberOfPortsComboBox->setCurrentIndex(itemOfNumber(ui->numberOfPortsComboBox, value));
        ui->currentNumberOfPortsLabel->setText(ui->numberOfPortsComboBox->currentText());
    } else if (propertyName == QLatin1String("numLights")) {
        ui->currentNumberOfLightsLabel->setText(QString::number(value));
        ui->numberOfLightsSpinBox->setValue(withinRange(ui->numberOfLightsSpinBox, value));
    }
}

void VMQConfigurationFrame::enablePowerTime(bool enable)
{
    ui->minSpinBox->setEnabled(enable);
    ui->labelNoData->setEnabled(enable);
}

// Derives the warning, the colors and the node count button from the widgets alone, so it can be
// called after a report as well as after programming. It starts by hiding the message, and each
// condition that holds shows it again.
void VMQConfigurationFrame::updateLWProWarning()
{
    QPalette red;
    // Only the Active color group is set, so the red is meant for the time the window is active.
    red.setColor(QPalette::Active, QPalette::WindowText, QColor(255, 0, 0));
    QPalette black;
    black.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 0));

    ui->warningMsg->hide();
    const bool powerDisabled = ui->powerModeComboBox->currentIndex() == PowerDisabledIndex;
    if (powerDisabled) {
        ui->label_21->setPalette(red);
        ui->warningMsg->setText(tr("* Verdalo Pro is disabled because Linkwell Pro is in Disable Power mode"));
        ui->warningMsg->show();
    } else {
        ui->label_21->setPalette(black);
    }
    const bool backwardCompatible = ui->passThroughRadioButton->isChecked();
    if (backwardCompatible) {
        ui->passThroughRadioButton->setPalette(red);
        // If both conditions hold, this text replaces the power mode one, while both red markings
        // stay.
        ui->warningMsg->setText(tr("* Verdalo Pro is disabled because Linkwell Pro is in Backward Compatible mode"));
        ui->warningMsg->show();
    } else {
        ui->passThroughRadioButton->setPalette(black);
    }
    // Either condition alone is enough to disable the node count button.
    ui->lumavetNodeCountButton->setEnabled(!backwardCompatible && !powerDisabled);
}

void VMQConfigurationFrame::clearCurrentValues()
{
    using Form = Ui::VMQConfigurationFrameClass;
    // The table holds pointers to members, not to widgets, so one static copy serves any instance
    // of the frame. It reaches beyond the Omnibridge labels: a label missing from it would keep
    // its old value when the others are cleared.
    static QLabel* Form::*const labels[] = {
        &Form::currentRaylinkVersionLabel, &Form::currentDMXOffsetLabel, &Form::currentNumberOfPortsLabel,
        &Form::currentNumberOfLightsLabel, &Form::currenVivraPlayerShow, &Form::currentFixedHue,
        &Form::currentFixedSat, &Form::currentFixedIntst, &Form::currentWhiteMode, &Form::currentWhiteTemperature,
        &Form::currentWhiteIntensity, &Form::currentRandColDuration, &Form::currentRandColFade,
        &Form::currentRandColSaturation, &Form::currentRandColIntensity, &Form::currentWashSpeed,
        &Form::currentWashDirection, &Form::currentWashSaturation, &Form::currentWashIntensity,
        &Form::currentChasingSpeed, &Form::currentChasingDirection, &Form::currentChasingSaturation,
        &Form::currentChasingIntensity, &Form::currentChasingWidth, &Form::currentCustomColorCount,
        &Form::currentCustomColor1, &Form::currentCustomColor2, &Form::currentCustomColor3,
        &Form::currentCustomColor4, &Form::currentCustomColor5, &Form::currentCustomColor6,
        &Form::currentCustomFade, &Form::currentCustomRainbowSpeed, &Form::currentCustomDirection,
        &Form::currentCustomWidth,
    };
    for (const auto label : labels)
        ((*ui).*label)->setText(tr("unknown"));
}

// Counts fixtures one at a time in the first row of the node count window, for controllers that
// report each fixture found. The running count lives only in the cell's text, so a new window
// starts again from "unknown".
void VMQConfigurationFrame::handleDiscoveredFixture(quint64 sn)
{
    Q_UNUSED(sn)
    const int capabilities =
        SupplyConfig::deviceNumber(deviceManager->getCurrentDeviceProperty(QStringLiteral("capabilities")));
    const int interfaceType =
        SupplyConfig::deviceNumber(deviceManager->getCurrentDeviceProperty(QStringLiteral("interface_type")));
    // Without an open window there is nothing to fill. The capability test looks at bit 0 alone: 3
    // & 1 is 1 and goes on, 2 & 1 is 0 and returns.
    if (!nodeCountTable || interfaceType == 0 || (capabilities & ReportsFixtures) == 0)
        return;
    if (nodeCountTable->rowCount() < 1)
        return;

    // The old text must be read before setItem, because the table deletes the item that is
    // replaced. "unknown" does not parse as a number and counts as 0, so the first fixture shows 1
    // and the next 2.
    const QTableWidgetItem* shown = nodeCountTable->item(0, 1);
    bool isNumber = false;
    const int count = shown ? shown->text().toInt(&isNumber) : 0;
    nodeCountTable->setItem(0, 0, nodeCountCell(QStringLiteral("1")));
    nodeCountTable->setItem(0, 1, nodeCountCell(QString::number((isNumber ? count : 0) + 1)));
    // Lets the new count be painted while discovery goes on. The events handled here may close the
    // window, so the table must not be used after this call.
    QCoreApplication::processEvents();
    discoveryCursor.reset();
}
