// The Beamora HXT page of the fixture configuration frame: its current
// values, Read, the LED mode with the fixed-colour button and the RGBAW
// dialog, and programming or resetting one or every listed Beamora HXT.

#include "common/fixtureclassifiers.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/familyprogramming.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "fixtureconfig/rgbawdialog.h"

#include <QCoreApplication>
#include <QTimer>

using FamilyProgramming::BusyCursor;
using FamilyProgramming::comboChanged;
using FamilyProgramming::upperHex;

namespace {

// Read sends ten requests and pauses after each one, so a press holds the page for about two
// seconds.
const int ReadWaitMs = 200;
// Starts after the last request's own 200 ms wait, so without a white reply the dialog opens about
// 450 ms after that request.
const int PickerTimeoutMs = 250;
// Serves both as the item index in ledModeComboBox and as the byte sent to the fixture, so the
// order of the box's items cannot change on its own.
const int FixedColorMode = 1;

using FamilyProgramming::ByteRead;
using FamilyProgramming::ByteWrite;
using FamilyProgramming::readByte;
using FamilyProgramming::writeByte;

// The fixed colours in the order they are read, shown and programmed.
struct FixedColor
{
    // Name under which the value is stored per fixture; queried() derives the matching flag from
    // it.
    const char* property;
    ByteRead read;
    ByteWrite write;
    // Only marked for translation here; tr() is applied when the log line is built.
    const char* caption;
};
// The row order is also the argument order of showRGBAWPicker and programFixedColors. White has to
// stay last: handleFixedWhiteReply takes its reply as the end of the reading and looks up only the
// rows before it.
const FixedColor FixedColors[] = {
    {"fixed_red", &readByte<&DeviceManager::fixtureReadFixedRed>, &writeByte<&DeviceManager::fixtureProgramFixedRed>,
     QT_TR_NOOP("red: ")},
    {"fixed_green", &readByte<&DeviceManager::fixtureReadFixedGreen>,
     &writeByte<&DeviceManager::fixtureProgramFixedGreen>, QT_TR_NOOP("green: ")},
    {"fixed_blue", &readByte<&DeviceManager::fixtureReadFixedBlue>, &writeByte<&DeviceManager::fixtureProgramFixedBlue>,
     QT_TR_NOOP("blue: ")},
    {"fixed_amber", &readByte<&DeviceManager::fixtureReadFixedAmber>,
     &writeByte<&DeviceManager::fixtureProgramFixedAmber>, QT_TR_NOOP("amber: ")},
    {"fixed_white", &readByte<&DeviceManager::fixtureReadFixedWhite>,
     &writeByte<&DeviceManager::fixtureProgramFixedWhite>, QT_TR_NOOP("white: ")},
};
// Has to equal the number of rows above, since the loops index FixedColors and the value arrays
// with it.
const int FixedColorCount = 5;

// Items 0, 1 and 2 stand for 1, 2 and 5 seconds, the reverse of showCurrentHXTUnlockTime. Every
// other index, including -1 for no selection, gives 5.
quint8 unlockSeconds(int item)
{
    return quint8(item == 0 ? 1 : item == 1 ? 2 : 5);
}

// "fixed_red" becomes "fixed_red_queried", the flag that tells a value that was read from one that
// was never asked for.
QString queried(const char* property)
{
    return QString::fromLatin1(property) + QStringLiteral("_queried");
}

} // namespace

// Displays -------------------------------------------------------------------

void FixtureConfigurationFrame::showCurrentHXTLedMode(bool known, int mode, quint64 sn)
{
    // The warning follows mode even when known is false, and it also shows for a fixture that this
    // page itself put into fixed mode, whatever mode is passed.
    ui.hxtWarningLabel->setVisible(mode == FixedColorMode || fixedModeList.contains(sn));
    // The mode number is the item index. A number without an item reads "unknown" and leaves the
    // selection of the box alone.
    if (known && mode >= 0 && mode < ui.ledModeComboBox->count()) {
        ui.currentLEDmodeLabel->setText(ui.ledModeComboBox->itemText(mode));
        ui.ledModeComboBox->setCurrentIndex(mode);
    } else {
        ui.currentLEDmodeLabel->setText(tr("unknown"));
    }
}

// The device's curve number is not used as an item index: curveItem translates it, and
// programOneBeamoraHXT goes back with curveValue. The range check is made on the device number,
// before the translation.
void FixtureConfigurationFrame::showCurrentHXTCurve(bool known, int curve)
{
    if (known && curve >= 0 && curve < ui.dimmingCurveComboBox->count()) {
        const int item = FamilyProgramming::curveItem(curve);
        ui.currentCurveLabel->setText(ui.dimmingCurveComboBox->itemText(item));
        ui.dimmingCurveComboBox->setCurrentIndex(item);
    } else {
        ui.currentCurveLabel->setText(tr("unknown"));
    }
}

// The speed number equals the item index in both directions, so adding or moving items in the box
// changes what gets programmed.
void FixtureConfigurationFrame::showCurrentHXTSpeed(bool known, int speed)
{
    if (known && speed >= 0 && speed < ui.hxtTransitionComboBox->count()) {
        ui.currentSpeedLabel->setText(ui.hxtTransitionComboBox->itemText(speed));
        ui.hxtTransitionComboBox->setCurrentIndex(speed);
    } else {
        ui.currentSpeedLabel->setText(tr("unknown"));
    }
}

// The value arrives as the property num_channels and goes out through fixtureProgramNumChannels,
// in both cases as the plain item index.
void FixtureConfigurationFrame::showCurrentHXTResolution(bool known, int mode)
{
    if (known && mode >= 0 && mode < ui.hxtResolutionCombo->count()) {
        ui.currentResolutionLabel->setText(ui.hxtResolutionCombo->itemText(mode));
        ui.hxtResolutionCombo->setCurrentIndex(mode);
    } else {
        ui.currentResolutionLabel->setText(tr("unknown"));
    }
}

void FixtureConfigurationFrame::showCurrentHXTUnlockTime(bool known, int seconds)
{
    // Only 1, 2 and 5 seconds have an item; 3 seconds, for instance, gives -1 and so reads
    // "unknown".
    const int item = seconds == 1 ? 0 : seconds == 2 ? 1 : seconds == 5 ? 2 : -1;
    if (known && item >= 0) {
        ui.currentUnlockLabel->setText(ui.unlockComboBox->itemText(item));
        ui.unlockComboBox->setCurrentIndex(item);
    } else {
        ui.currentUnlockLabel->setText(tr("unknown"));
    }
}

// Resets the labels but not the combo boxes, so the user's choices survive.
void FixtureConfigurationFrame::clearHXTValues()
{
    ui.hxtWarningLabel->hide();
    // Withdraws a pending request for the dialog, so that a white reply to an ordinary Read does
    // not open it.
    rgbawPickerRequested = false;
    for (QLabel* label : {ui.currentLEDmodeLabel, ui.currentCurveLabel, ui.currentSpeedLabel,
                          ui.currentResolutionLabel, ui.currentUnlockLabel})
        label->setText(tr("unknown"));
}

// Read and the fixed-colour dialog ----------------------------------------------

void FixtureConfigurationFrame::on_readHXTButton_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    showCurrentHXTLedMode(false, 0, sn);
    clearHXTValues();
    // Lets the "unknown" labels be painted before the loop below starts waiting.
    QCoreApplication::processEvents();
    // These calls only send requests. The values are shown when the replies reach showFamilyValue,
    // so nothing can be used straight after the loop.
    const ByteRead reads[]
        = {&readByte<&DeviceManager::fixtureReadDimCurveType>, &readByte<&DeviceManager::fixtureReadLEDspeed>,
           &readByte<&DeviceManager::fixtureReadFixedRed>,     &readByte<&DeviceManager::fixtureReadFixedGreen>,
           &readByte<&DeviceManager::fixtureReadFixedBlue>,    &readByte<&DeviceManager::fixtureReadFixedAmber>,
           &readByte<&DeviceManager::fixtureReadFixedWhite>,   &readByte<&DeviceManager::fixtureReadLEDmode>,
           &readByte<&DeviceManager::fixtureReadNumChannels>,  &readByte<&DeviceManager::fixtureReadUiUnlockTime>};
    for (ByteRead read : reads) {
        read(*deviceManager, sn);
        msleep(ReadWaitMs);
    }
}

// The colour button belongs to the fixed mode alone; any other item, or -1 for an empty box, hides
// it.
void FixtureConfigurationFrame::on_ledModeComboBox_currentIndexChanged(int index)
{
    ui.rgbawColorsPushButton->setVisible(index == FixedColorMode);
}

void FixtureConfigurationFrame::on_rgbawColorsPushButton_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // No read is sent over these connections, the same ones that hxtReadAllowed rules out. Five
    // times -1 opens the dialog with "unknown" texts at once.
    if (isUsbController() || currentDeviceType() == int(DeviceType::Omnibridge)) {
        showRGBAWPicker(-1, -1, -1, -1, -1, sn);
        return;
    }
    // Has to be set before the first read goes out, because handleFixedWhiteReply ignores a reply
    // that arrives while it is false.
    rgbawPickerRequested = true;
    int values[FixedColorCount] = {255, 255, 255, 255, 255};
    for (int i = 0; i < FixedColorCount; ++i) {
        // A colour that was read before is taken from the stored property. If only green is
        // missing, one request and one 200 ms wait are enough.
        if (deviceManager->getFixtureProperty(sn, queried(FixedColors[i].property)).toBool()) {
            values[i] = deviceManager->getFixtureProperty(sn, QString::fromLatin1(FixedColors[i].property)).toInt();
        } else {
            rgbawReadPending = true;
            FixedColors[i].read(*deviceManager, sn);
            msleep(ReadWaitMs);
        }
    }
    if (rgbawReadPending) {
        // Whichever comes first opens the dialog: the white reply or this.
        QTimer::singleShot(PickerTimeoutMs, this, &FixtureConfigurationFrame::timeOutShowRGBAWPicker);
        return;
    }
    showRGBAWPicker(values[0], values[1], values[2], values[3], values[4], sn);
}

// Fallback for when no white reply comes. A white reply clears rgbawReadPending, so this returns;
// if this runs first, showRGBAWPicker clears the request and a late white reply is ignored. Either
// way one request opens one dialog.
void FixtureConfigurationFrame::timeOutShowRGBAWPicker()
{
    if (!rgbawReadPending)
        return;
    rgbawReadPending = false;
    // The serial is looked up afresh, since the selection may have changed while the timer ran.
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        sn = 0;
    // The colours may all have arrived without a white reply (white was
    // known before): show them rather than "unknown".
    int values[FixedColorCount] = {-1, -1, -1, -1, -1};
    // All or nothing: with four of the five colours known the values stay -1, and the dialog shows
    // "unknown" for each.
    bool allKnown = true;
    for (int i = 0; i < FixedColorCount; ++i)
        allKnown = allKnown && deviceManager->getFixtureProperty(sn, queried(FixedColors[i].property)).toBool();
    if (allKnown) {
        for (int i = 0; i < FixedColorCount; ++i)
            values[i] = deviceManager->getFixtureProperty(sn, QString::fromLatin1(FixedColors[i].property)).toInt();
    }
    showRGBAWPicker(values[0], values[1], values[2], values[3], values[4], sn);
}

// Called for fixed_white values from showFamilyValue, whoever asked for them; without a request
// from the colour button nothing happens. White comes from the reply itself, the other four from
// the stored properties.
void FixtureConfigurationFrame::handleFixedWhiteReply(quint64 sn, int white)
{
    if (!rgbawPickerRequested)
        return;
    rgbawReadPending = false;
    int values[FixedColorCount - 1];
    for (int i = 0; i < FixedColorCount - 1; ++i)
        values[i] = deviceManager->getFixtureProperty(sn, QString::fromLatin1(FixedColors[i].property)).toInt();
    showRGBAWPicker(values[0], values[1], values[2], values[3], white, sn);
}

// The direct call, the white reply and the timeout all end here. A single -1 turns all five texts
// into "unknown": 255, 255, -1, 0, 0 shows no number at all.
void FixtureConfigurationFrame::showRGBAWPicker(int fixedRed, int fixedGreen, int fixedBlue, int fixedAmber,
                                                int fixedWhite, quint64 serialNum)
{
    // Cleared before the dialog exists, so that a later white reply cannot open a second one.
    rgbawPickerRequested = false;
    const bool limited = isUsbController() || ui.serialNumberTab->currentIndex() != DiscoverTab
                         || currentDeviceType() == int(DeviceType::Omnibridge);
    const int values[] = {fixedRed, fixedGreen, fixedBlue, fixedAmber, fixedWhite};
    // isHidden() asks whether the label itself was hidden. isVisible() would also be false while
    // the page around it is not on screen. A raised warning makes stored colours count as unknown.
    bool unknown = !ui.hxtWarningLabel->isHidden();
    for (int value : values)
        unknown = unknown || value == -1;
    QStringList texts;
    for (int value : values)
        texts << (unknown ? tr("unknown") : QString::number(value));
    auto* dialog = new RGBAWDialog(deviceManager, this, texts.at(0), texts.at(1), texts.at(2), texts.at(3),
                                   texts.at(4), serialNum, limited);
    // show() does not wait for the user, so the callers carry on while the dialog is open.
    dialog->show();
}

// A value of -1 leaves that colour as it is, while 0 is a real level and is written. With red 10,
// green -1 and blue 0, red and blue are sent. If all five are -1, not even the mode is changed.
void FixtureConfigurationFrame::programFixedColors(quint64 sn, int red, int green, int blue, int amber, int white)
{
    const int values[] = {red, green, blue, amber, white};
    bool any = false;
    for (int value : values)
        any = any || value != -1;
    if (!any)
        return;
    deviceManager->fixtureProgramLEDmode(sn, FixedColorMode);
    // From now on hxtReadAllowed is false for this fixture and the warning stays up, until another
    // mode is programmed or the fixture is reset.
    fixedModeList.append(sn);
    setButtonsEnabled(true, false);
    ui.hxtWarningLabel->show();
    // The mode was sent but not read back, so the label does not claim it.
    ui.currentLEDmodeLabel->setText(tr("unknown"));

    QString summary;
    for (int i = 0; i < FixedColorCount; ++i) {
        if (values[i] == -1)
            continue;
        // The cast keeps only the low byte, so the values have to lie between 0 and 255; 256 would
        // be written as 0.
        FixedColors[i].write(*deviceManager, sn, quint8(values[i]));
        if (!summary.isEmpty())
            summary += tr(", ");
        // Lets the page repaint between two colours. Other handlers may run here as well, so no
        // step should rely on the page staying unchanged.
        if (i > 0)
            QCoreApplication::processEvents();
        summary += tr(FixedColors[i].caption) + QString::number(values[i]);
    }
    Q_EMIT logMessage(tr("Beamora HXT %1 programmed to Fixed mode - %2").arg(upperHex(sn), summary));
}

void FixtureConfigurationFrame::programAllBeamoraHXTColors(int red, int green, int blue, int amber, int white)
{
    // Goes by the serial stored with each item rather than by its text, and passes over fixtures
    // of other types. The -1 rule of programFixedColors applies to each fixture.
    for (int i = 0; i < ui.serialCombo->count(); ++i) {
        const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        if (isFixtureType80(sn))
            programFixedColors(sn, red, green, blue, amber, white);
    }
    Q_EMIT logMessage(tr("Done programming all Beamora HXT RGBAW colors"));
}

// Programming and reset -----------------------------------------------------------

void FixtureConfigurationFrame::programOneBeamoraHXT(quint64 sn)
{
    // A tick that remains on a disabled check box does not count; the button handlers use the same
    // test.
    const bool all = ui.programAllHXTCheckBox->isEnabled() && ui.programAllHXTCheckBox->isChecked();
    QString summary;
    // The mode is kept out of the table below because it also has to update the warning and
    // fixedModeList.
    if (comboChanged(all, ui.ledModeComboBox, ui.currentLEDmodeLabel)) {
        const int mode = ui.ledModeComboBox->currentIndex();
        ui.hxtWarningLabel->setVisible(mode == FixedColorMode);
        deviceManager->fixtureProgramLEDmode(sn, quint8(mode));
        if (mode == FixedColorMode) {
            if (!fixedModeList.contains(sn))
                fixedModeList.append(sn);
        } else {
            // programFixedColors appends without looking for the serial first, so it can be listed
            // more than once; removeAll takes out every copy.
            fixedModeList.removeAll(sn);
        }
        ui.currentLEDmodeLabel->setText(tr("unknown"));
        summary += tr("Fixture Mode: ") + ui.ledModeComboBox->currentText();
    }

    // One row describes a setting that needs no more than a write and a label. The value function
    // exists because the item index is not always the byte to send: unlock item 2 sends 5.
    struct Setting
    {
        QComboBox* combo;
        QLabel* current;
        ByteWrite write;
        // A plain function pointer, so a lambda used here cannot capture anything.
        quint8 (*value)(int item);
        const char* caption;
    };
    const Setting settings[] = {
        {ui.dimmingCurveComboBox, ui.currentCurveLabel, &writeByte<&DeviceManager::fixtureProgramDimCurveType>,
         FamilyProgramming::curveValue, QT_TR_NOOP("Dimming Curve: ")},
        {ui.hxtTransitionComboBox, ui.currentSpeedLabel, &writeByte<&DeviceManager::fixtureProgramLEDspeed>,
         [](int item) { return quint8(item); }, QT_TR_NOOP("LED Transition Speed: ")},
        {ui.hxtResolutionCombo, ui.currentResolutionLabel, &writeByte<&DeviceManager::fixtureProgramNumChannels>,
         [](int item) { return quint8(item); }, QT_TR_NOOP("Color Control Mode: ")},
        {ui.unlockComboBox, ui.currentUnlockLabel, &writeByte<&DeviceManager::fixtureProgramUiUnlockTime>, unlockSeconds,
         QT_TR_NOOP("UI Unlock Time: ")},
    };
    for (const Setting& setting : settings) {
        // Settings that do not count as changed are neither written nor named in the log line.
        if (!comboChanged(all, setting.combo, setting.current))
            continue;
        setting.write(*deviceManager, sn, setting.value(setting.combo->currentIndex()));
        setting.current->setText(tr("unknown"));
        if (!summary.isEmpty())
            summary += tr(", ");
        QCoreApplication::processEvents();
        summary += tr(setting.caption) + setting.combo->currentText();
    }
    // An empty summary means that nothing was written, so nothing is logged.
    if (!summary.isEmpty())
        Q_EMIT logMessage(tr("Beamora HXT %1 programmed to %2").arg(upperHex(sn), summary));
}

// Shared course of Program All and Reset All. Advanced mode is entered once before the steps and
// left to sleepProgramming once after them, so a step must do neither. The reset and the identify
// call follow at the end, not per fixture.
void FixtureConfigurationFrame::runOnAllBeamoraHXT(const std::function<void(quint64)>& step, const QString& doneLine)
{
    // Has to be a named local: it then lives until the function returns, while an unnamed
    // temporary would be gone before the first step.
    const BusyCursor busy;
    enterAdvancedModeIfNeeded();
    FamilyProgramming::forEachListed(ui.serialCombo, isFixtureType80, step);
    sleepProgramming();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        selected = 0;
    FamilyProgramming::resetFixture(*deviceManager, selected, 3);
    deviceManager->identifyFixture(selected);
    Q_EMIT logMessage(doneLine);
}

void FixtureConfigurationFrame::programAllBeamoraHXT()
{
    // programOneBeamoraHXT looks at the check box itself, so the step needs no extra argument.
    runOnAllBeamoraHXT([this](quint64 sn) { programOneBeamoraHXT(sn); }, tr("Done programming all Beamora HXT"));
}

// Touches neither labels nor boxes, so both callers run makeCurrentValuesUnknown first. Entering
// advanced mode, sleepProgramming and the fixture reset are also left to the callers.
void FixtureConfigurationFrame::resetOneBeamoraHXT(quint64 sn)
{
    deviceManager->fixtureProgramDMXAddress(sn, 0);
    deviceManager->fixtureProgram16BitMode(sn, false);
    deviceManager->fixtureProgramLEDspeed(sn, 0);
    deviceManager->fixtureProgramDimCurveType(sn, 1);
    // One second, which the page shows as item 0 of the unlock box.
    deviceManager->fixtureProgramUiUnlockTime(sn, 1);
    deviceManager->fixtureProgramLEDmode(sn, 0);
    deviceManager->fixtureProgramNumChannels(sn, 0);
    for (const FixedColor& color : FixedColors)
        color.write(*deviceManager, sn, 0);
    // Mode 0 was written above, so the fixture no longer counts as fixed and may be read again.
    fixedModeList.removeAll(sn);
    Q_EMIT logMessage(tr("Beamora HXT %1 was reset to its factory settings").arg(upperHex(sn)));
}

void FixtureConfigurationFrame::resetAllBeamoraHXT()
{
    runOnAllBeamoraHXT([this](quint64 sn) { resetOneBeamoraHXT(sn); }, tr("Done resetting all Beamora HXT"));
}

// Decides the second argument of setButtonsEnabled once programming or resetting is over.
bool FixtureConfigurationFrame::hxtReadAllowed(quint64 sn)
{
    return !isUsbController() && !fixedModeList.contains(sn) && currentDeviceType() != int(DeviceType::Omnibridge);
}

void FixtureConfigurationFrame::on_programHXTButton_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // The buttons stay off during the run, because programOneBeamoraHXT processes events and a
    // second click could otherwise start another run inside the first.
    setButtonsEnabled(false, false);
    if (ui.programAllHXTCheckBox->isEnabled() && ui.programAllHXTCheckBox->isChecked()) {
        if (askYesCancel(this, tr("Programming Beamora HXT"),
                         tr("Are you sure you want to program ALL discovered Beamora HXT fixtures?"))) {
            ui.hxtWarningLabel->hide();
            rgbawPickerRequested = false;
            programAllBeamoraHXT();
        }
    } else {
        ui.hxtWarningLabel->hide();
        rgbawPickerRequested = false;
        // Mode, writes, sleep, reset and identify have to stay in this order; the branch for all
        // fixtures gets the same order from runOnAllBeamoraHXT.
        enterAdvancedModeIfNeeded();
        programOneBeamoraHXT(sn);
        sleepProgramming();
        deviceManager->fixtureReset(sn);
        deviceManager->identifyFixture(sn);
    }
    // Asked only now because programming may have changed fixedModeList: after choosing the fixed
    // mode the result is false. A cancelled question also ends here, so the buttons come back.
    setButtonsEnabled(true, hxtReadAllowed(sn));
}

void FixtureConfigurationFrame::on_resetBeamoraHXTButton_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    setButtonsEnabled(false, false);
    if (ui.programAllHXTCheckBox->isEnabled() && ui.programAllHXTCheckBox->isChecked()) {
        if (askYesCancel(this, tr("Resetting All Beamora HXT"),
                         tr("Are you sure you want to reset all properties for ALL discovered Beamora HXT "
                            "fixtures?"))) {
            ui.hxtWarningLabel->hide();
            rgbawPickerRequested = false;
            // Done before the writes, since resetOneBeamoraHXT leaves the old values on the page.
            makeCurrentValuesUnknown();
            resetAllBeamoraHXT();
        }
    } else if (askYesCancel(this, tr("Resetting Beamora HXT"),
                            tr("Are you sure you want to reset all properties for Beamora HXT %1?").arg(upperHex(sn)))) {
        ui.hxtWarningLabel->hide();
        rgbawPickerRequested = false;
        makeCurrentValuesUnknown();
        // Needed in this branch only; the one for all fixtures enters advanced mode inside
        // runOnAllBeamoraHXT.
        enterAdvancedModeIfNeeded();
        resetOneBeamoraHXT(sn);
        sleepProgramming();
        deviceManager->fixtureReset(sn);
        deviceManager->identifyFixture(sn);
    }
    setButtonsEnabled(true, hxtReadAllowed(sn));
}
