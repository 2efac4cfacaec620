// The Pivella and Orvelle pages of the fixture configuration frame: one
// design over two sets of widgets. Dimming curve, transition speed (the
// fixture's LED mode), colour control mode (its channel count) and the
// start-up colour levels, read and programmed into the selected fixture.

#include "common/fixtureclassifiers.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"
#include "fixtureconfig/familyprogramming.h"
#include "fixtureconfig/fixtureconfigurationframe.h"

#include <QCoreApplication>

using FamilyProgramming::BusyCursor;
using FamilyProgramming::curveItem;
using FamilyProgramming::curveValue;
using FamilyProgramming::upperHex;

namespace {

// Pause after each read request, so that the requests of one page do not go out all at once.
const int ReadWaitMs = 15;

using FamilyProgramming::ByteRead;
using FamilyProgramming::ByteWrite;
using FamilyProgramming::readByte;
using FamilyProgramming::writeByte;

// The Pivella control mode items stand for the channel counts 1 and 4.
const int PivellaRgb3 = 1;
const int PivellaRgb3Sync = 4;

// What each setting of either page is read and written with, in
// programming order; the Pivella page has the first six.
struct StartupOperation
{
    // Both take the manager and the fixture's serial number, which lets one loop serve settings
    // that use different DeviceManager methods.
    ByteRead read;
    ByteWrite write;
    // Stored untranslated and passed through tr() when the summary is built. The trailing ": "
    // lets the setting's text follow directly.
    const char* caption;
};
// The position in this table is the setting's index everywhere below: the lists in
// programOnePivella and programOneOrvelle must keep the same order, or a value goes out through
// the wrong operation. Index 2 is the channel count, for example, and index 3 start-up red. The
// two white levels stand last so that the Pivella page can simply stop after six.
const StartupOperation Operations[] = {
    {&readByte<&DeviceManager::fixtureReadDimCurveType>, &writeByte<&DeviceManager::fixtureProgramDimCurveType>,
     QT_TR_NOOP("Fixture Dimming Curve: ")},
    {&readByte<&DeviceManager::fixtureReadLEDmode>, &writeByte<&DeviceManager::fixtureProgramLEDmode>,
     QT_TR_NOOP("LED Transition Speed: ")},
    {&readByte<&DeviceManager::fixtureReadNumChannels>, &writeByte<&DeviceManager::fixtureProgramNumChannels>,
     QT_TR_NOOP("Color Control Mode: ")},
    {&readByte<&DeviceManager::fixtureReadStartupRed>, &writeByte<&DeviceManager::fixtureProgramStartupRed>,
     QT_TR_NOOP("Startup Red: ")},
    {&readByte<&DeviceManager::fixtureReadStartupGreen>, &writeByte<&DeviceManager::fixtureProgramStartupGreen>,
     QT_TR_NOOP("Startup Green: ")},
    {&readByte<&DeviceManager::fixtureReadStartupBlue>, &writeByte<&DeviceManager::fixtureProgramStartupBlue>,
     QT_TR_NOOP("Startup Blue: ")},
    {&readByte<&DeviceManager::fixtureReadStartupWarmWhite>, &writeByte<&DeviceManager::fixtureProgramStartupWarmWhite>,
     QT_TR_NOOP("Startup Warm White: ")},
    {&readByte<&DeviceManager::fixtureReadStartupCoolWhite>, &writeByte<&DeviceManager::fixtureProgramStartupCoolWhite>,
     QT_TR_NOOP("Startup Cool White: ")},
};

// The widgets of one setting: its current label and a combo box or a spin
// box.
struct StartupSetting
{
    // Shows the last value read, or "unknown". programSettings compares it as text, so it is state
    // and not just display.
    QLabel* current;
    // One of combo and spin is set and the other is null. The functions below test spin first and
    // use combo without a check when spin is null.
    QComboBox* combo;
    QSpinBox* spin;
};

// Indexes into Operations of the two settings whose combo item is not always the byte to write;
// they must move with the table.
const int CurveSetting = 0;
const int ControlModeSetting = 2;

// The value a setting writes; false when there is none to write.
bool settingValue(const StartupSetting& setting, int index, bool pivella, quint8& value)
{
    if (setting.spin) {
        // The fixture takes one byte, so the cast keeps only the low eight bits: 255 passes
        // unchanged, while 256 would become 0.
        value = quint8(setting.spin->value());
        return true;
    }
    const int item = setting.combo->currentIndex();
    // The Pivella items stand for channel counts, so item 0 writes 1 and item 1 writes 4. On the
    // Orvelle page this setting falls through and writes the item number itself.
    if (index == ControlModeSetting && pivella) {
        value = quint8(item == 0 ? PivellaRgb3 : PivellaRgb3Sync);
        return true;
    }
    // A combo box without a selection reports -1. The caller then skips the setting and leaves its
    // label alone.
    if (item < 0)
        return false;
    // curveValue turns the item into the fixture's curve number, the opposite way to curveItem in
    // showCurve. For the remaining combo boxes the item number is the value, so item 2 writes 2.
    value = index == CurveSetting ? curveValue(item) : quint8(item);
    return true;
}

QString settingText(const StartupSetting& setting)
{
    // Must read exactly like the text the show functions put in the label, or an unchanged setting
    // counts as different. QSpinBox::text() includes any prefix or suffix while showLevel writes
    // the bare number, so the spin boxes have to do without them.
    return setting.spin ? setting.spin->text() : setting.combo->currentText();
}

// Writes the settings that differ from what was read (all of them with
// program-all) and returns the summary of what was written.
QString programSettings(DeviceManager& manager, quint64 sn, const QList<StartupSetting>& settings, bool all,
                        bool pivella)
{
    QString summary;
    for (int i = 0; i < settings.size(); ++i) {
        const StartupSetting& setting = settings.at(i);
        // "unknown" matches no number, so a level that has not been read is written as well.
        if (!all && settingText(setting) == setting.current->text())
            continue;
        quint8 value = 0;
        if (!settingValue(setting, i, pivella, value))
            continue;
        Operations[i].write(manager, sn, value);
        // The old reading no longer holds after the write. With "unknown" in place, a second press
        // writes the setting again unless it has been read in between.
        setting.current->setText(FixtureConfigurationFrame::tr("unknown"));
        if (!summary.isEmpty())
            summary += FixtureConfigurationFrame::tr(", ");
        // Lets the changed label be painted before the next setting is written.
        QCoreApplication::processEvents();
        // Two changed settings give, for example, "Fixture Dimming Curve: Linear, Startup Red:
        // 10". An empty result tells the caller that nothing was written.
        summary += FixtureConfigurationFrame::tr(Operations[i].caption) + settingText(setting);
    }
    return summary;
}

// Requests the first count entries of Operations in table order, so count must not exceed the
// table's eight. Nothing is returned here; the values reach the page through the showCurrent
// methods.
void readSettings(DeviceManager& manager, quint64 sn, int count)
{
    for (int i = 0; i < count; ++i) {
        Operations[i].read(manager, sn);
        msleep(ReadWaitMs);
    }
}

// Curve: 0 shows "Linear", 1 "Normal", 2 "Tungsten"; anything else changes
// nothing at all.
void showCurve(QLabel* label, QComboBox* combo, bool known, int curve)
{
    if (!known) {
        label->setText(FixtureConfigurationFrame::tr("unknown"));
        return;
    }
    if (curve < 0 || curve > 2)
        return;
    // The combo box moves to the value read and the label copies its text, so both agree and a
    // following Program skips the curve until the user picks another.
    combo->setCurrentIndex(curveItem(curve));
    label->setText(combo->currentText());
}

// The item of the value; a value beyond the list leaves no item and an
// empty label.
void showIndex(QLabel* label, QComboBox* combo, bool known, int value)
{
    if (!known) {
        label->setText(FixtureConfigurationFrame::tr("unknown"));
        return;
    }
    // As with the curve, the label takes its text from the combo box, which keeps the two equal
    // for the comparison in programSettings.
    combo->setCurrentIndex(value);
    label->setText(combo->currentText());
}

void showLevel(QLabel* label, QSpinBox* spin, bool known, int value)
{
    if (!known) {
        label->setText(FixtureConfigurationFrame::tr("unknown"));
        return;
    }
    label->setText(QString::number(value));
    // QSpinBox limits the value to its range while the label keeps the figure as read. For a level
    // outside the range the two differ, and Program then writes the limited value.
    spin->setValue(value);
}

QString modelName(quint64 sn)
{
    return ProductResourceLibrary::instance().fixtureModelName(sn);
}

} // namespace

// Displays ----------------------------------------------------------------------

void FixtureConfigurationFrame::showCurrentPivellaCurve(bool known, int curve)
{
    showCurve(ui.currentPivellaDimmingCurveLabel, ui.pivellaDimmingCurveComboBox, known, curve);
}

void FixtureConfigurationFrame::showCurrentPivellaSpeed(bool known, int speed)
{
    showIndex(ui.currentPivellaSpeedLabel, ui.pivellaTransitionComboBox, known, speed);
}

void FixtureConfigurationFrame::showCurrentPivellaControlMode(bool known, int mode)
{
    if (!known) {
        ui.currentPivellaControlModeLabel->setText(tr("unknown"));
        return;
    }
    // Only the counts 1 and 4 have an item. For any other count both the label and the combo box
    // keep what they showed.
    if (mode != PivellaRgb3 && mode != PivellaRgb3Sync)
        return;
    // The reverse of the mapping in settingValue: 1 selects item 0 and 4 selects item 1.
    ui.pivellaControlModeComboBox->setCurrentIndex(mode == PivellaRgb3 ? 0 : 1);
    ui.currentPivellaControlModeLabel->setText(ui.pivellaControlModeComboBox->currentText());
}

void FixtureConfigurationFrame::showCurrentPivellaStartupRed(bool known, int value)
{
    showLevel(ui.currentPivellaRedLabel, ui.pivellaRedSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentPivellaStartupGreen(bool known, int value)
{
    showLevel(ui.currentPivellaGreenLabel, ui.pivellaGreenSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentPivellaStartupBlue(bool known, int value)
{
    showLevel(ui.currentPivellaBlueLabel, ui.pivellaBlueSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentOrvelleCurve(bool known, int curve)
{
    showCurve(ui.orvelleCurrentDimmingCurveLabel, ui.orvelleDimmingCurveComboBox, known, curve);
}

void FixtureConfigurationFrame::showCurrentOrvelleSpeed(bool known, int speed)
{
    showIndex(ui.orvelleCurrentSpeedLabel, ui.orvelleTransitionComboBox, known, speed);
}

void FixtureConfigurationFrame::showCurrentOrvelleControlMode(bool known, int mode)
{
    // Here the fixture's value is the item number itself, so the shared index display is enough
    // and no channel count needs translating.
    showIndex(ui.orvelleCurrentControlModeLabel, ui.orvelleControlModeComboBox, known, mode);
}

void FixtureConfigurationFrame::showCurrentOrvelleStartupRed(bool known, int value)
{
    showLevel(ui.orvelleCurrentRedLabel, ui.orvelleRedSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentOrvelleStartupGreen(bool known, int value)
{
    showLevel(ui.orvelleCurrentGreenLabel, ui.orvelleGreenSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentOrvelleStartupBlue(bool known, int value)
{
    showLevel(ui.orvelleCurrentBlueLabel, ui.orvelleBlueSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentOrvelleStartupWarmWhite(bool known, int value)
{
    showLevel(ui.orvelleCurrentWarmWhiteLabel, ui.orvelleWarmWhiteSpinBox, known, value);
}

void FixtureConfigurationFrame::showCurrentOrvelleStartupCoolWhite(bool known, int value)
{
    showLevel(ui.orvelleCurrentCoolWhiteLabel, ui.orvelleCoolWhiteSpinBox, known, value);
}

void FixtureConfigurationFrame::clearPivellaValues()
{
    for (QLabel* label : {ui.currentPivellaDimmingCurveLabel, ui.currentPivellaSpeedLabel,
                          ui.currentPivellaControlModeLabel, ui.currentPivellaRedLabel, ui.currentPivellaGreenLabel,
                          ui.currentPivellaBlueLabel})
        label->setText(tr("unknown"));
    // Paints the cleared labels before the caller starts its reads and their pauses.
    // clearOrvelleValues leaves this step to its caller.
    QCoreApplication::processEvents();
}

void FixtureConfigurationFrame::clearOrvelleValues()
{
    for (QLabel* label : {ui.orvelleCurrentDimmingCurveLabel, ui.orvelleCurrentSpeedLabel,
                          ui.orvelleCurrentControlModeLabel, ui.orvelleCurrentRedLabel, ui.orvelleCurrentGreenLabel,
                          ui.orvelleCurrentBlueLabel, ui.orvelleCurrentWarmWhiteLabel, ui.orvelleCurrentCoolWhiteLabel})
        label->setText(tr("unknown"));
}

// Read -------------------------------------------------------------------------

void FixtureConfigurationFrame::on_pivellaReadButton_clicked()
{
    quint64 sn = 0;
    // Without a selected serial number the slot ends before clearing, so the labels keep their
    // readings.
    if (!getSelectedSerial(sn))
        return;
    clearPivellaValues();
    // Six is the number of settings on the Pivella page and has to match the list in
    // programOnePivella.
    readSettings(*deviceManager, sn, 6);
}

void FixtureConfigurationFrame::on_orvelleReadButton_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    clearOrvelleValues();
    QCoreApplication::processEvents();
    // Eight takes in the warm and cool white levels, which only the Orvelle page has.
    readSettings(*deviceManager, sn, 8);
}

// Programming --------------------------------------------------------------------

void FixtureConfigurationFrame::programOnePivella(quint64 sn)
{
    // The entries follow the order of Operations, and each gives the label, the combo box and the
    // spin box, with nullptr for the kind of widget it does not have.
    const QList<StartupSetting> settings{
        {ui.currentPivellaDimmingCurveLabel, ui.pivellaDimmingCurveComboBox, nullptr},
        {ui.currentPivellaSpeedLabel, ui.pivellaTransitionComboBox, nullptr},
        {ui.currentPivellaControlModeLabel, ui.pivellaControlModeComboBox, nullptr},
        {ui.currentPivellaRedLabel, nullptr, ui.pivellaRedSpinBox},
        {ui.currentPivellaGreenLabel, nullptr, ui.pivellaGreenSpinBox},
        {ui.currentPivellaBlueLabel, nullptr, ui.pivellaBlueSpinBox},
    };
    // A box that is ticked but disabled does not count. runStartupPageProgram applies the same
    // test, so its single path writes only the differing settings.
    const bool all = ui.pivellaProgramAllCheckBox->isEnabled() && ui.pivellaProgramAllCheckBox->isChecked();
    const QString summary = programSettings(*deviceManager, sn, settings, all, true);
    if (!summary.isEmpty())
        Q_EMIT logMessage(tr("nQ Pivella %1 programmed to %2").arg(upperHex(sn), summary));
}

void FixtureConfigurationFrame::programOneOrvelle(quint64 sn)
{
    // Same order as Operations, here using all eight entries.
    const QList<StartupSetting> settings{
        {ui.orvelleCurrentDimmingCurveLabel, ui.orvelleDimmingCurveComboBox, nullptr},
        {ui.orvelleCurrentSpeedLabel, ui.orvelleTransitionComboBox, nullptr},
        {ui.orvelleCurrentControlModeLabel, ui.orvelleControlModeComboBox, nullptr},
        {ui.orvelleCurrentRedLabel, nullptr, ui.orvelleRedSpinBox},
        {ui.orvelleCurrentGreenLabel, nullptr, ui.orvelleGreenSpinBox},
        {ui.orvelleCurrentBlueLabel, nullptr, ui.orvelleBlueSpinBox},
        {ui.orvelleCurrentWarmWhiteLabel, nullptr, ui.orvelleWarmWhiteSpinBox},
        {ui.orvelleCurrentCoolWhiteLabel, nullptr, ui.orvelleCoolWhiteSpinBox},
    };
    const bool all = ui.orvelleProgramAllCheckBox->isEnabled() && ui.orvelleProgramAllCheckBox->isChecked();
    const QString summary = programSettings(*deviceManager, sn, settings, all, false);
    if (!summary.isEmpty())
        Q_EMIT logMessage(tr("Vivra Orvelle %1 programmed to %2").arg(upperHex(sn), summary));
}

namespace {

// Program all of a family that no serial number belongs to: no listed
// fixture is programmed, the selected one still settles, is reset three
// times and lights green.
template <typename ProgramOne>
void programAllOfFamily(DeviceManager& manager, QComboBox* list, quint64 selected, ProgramOne programOne)
{
    for (int i = 0; i < list->count(); ++i) {
        // The serial number is taken from the item's user data and not from its visible text.
        const quint64 sn = list->itemData(i, Qt::UserRole).toULongLong();
        if (returnFalse(sn))
            programOne(sn);
    }
    // The wait has to come before the reset, which restarts the fixture only after the programming
    // time has passed.
    sleepProgramming();
    FamilyProgramming::resetFixture(manager, selected, 3);
    manager.identifyFixture(selected);
}

} // namespace

void FixtureConfigurationFrame::programAllPivella()
{
    // Lives until the function returns, so the early return below ends the busy cursor too.
    const BusyCursor busy;
    enterAdvancedModeIfNeeded();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        return;
    // The callback runs only within this call, so capturing this is enough. The selected serial
    // number is passed separately because the closing reset and identification go to that fixture
    // alone.
    programAllOfFamily(*deviceManager, ui.serialCombo, selected, [this](quint64 sn) { programOnePivella(sn); });
    Q_EMIT logMessage(tr("Done programming all %1").arg(modelName(selected)));
}

void FixtureConfigurationFrame::programAllOrvelle()
{
    const BusyCursor busy;
    enterAdvancedModeIfNeeded();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        return;
    programAllOfFamily(*deviceManager, ui.serialCombo, selected, [this](quint64 sn) { programOneOrvelle(sn); });
    Q_EMIT logMessage(tr("Done programming all %1").arg(modelName(selected)));
}

void FixtureConfigurationFrame::runStartupPageProgram(bool pivella, QPushButton* readButton, QCheckBox* programAll,
                                                      const QString& title, const QString& question)
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // Must be saved before the next line disables the buttons, otherwise the Read button would
    // always come back disabled.
    const bool readEnabled = readButton->isEnabled();
    setButtonsEnabled(false, false);
    if (programAll->isEnabled() && programAll->isChecked()) {
        // Cancelling skips the programming but still reaches the last line, which gives the
        // buttons back.
        if (askYesCancel(this, title, question)) {
            rgbawPickerRequested = false;
            if (pivella)
                programAllPivella();
            else
                programAllOrvelle();
        }
    } else {
        enterAdvancedModeIfNeeded();
        if (pivella)
            programOnePivella(sn);
        else
            programOneOrvelle(sn);
        // The wait, one reset and the identification follow even when no setting differed and
        // nothing was written.
        sleepProgramming();
        deviceManager->fixtureReset(sn);
        deviceManager->identifyFixture(sn);
    }
    // The Read button returns to the state it had on entry and is not simply enabled.
    setButtonsEnabled(true, readEnabled);
}

void FixtureConfigurationFrame::on_pivellaProgramButton_clicked()
{
    // The flag, the Read button and the check box must belong to the same page, because
    // programOnePivella looks at its own page's check box again.
    runStartupPageProgram(true, ui.pivellaReadButton, ui.pivellaProgramAllCheckBox,
                          tr("Programming Vivra Pivella Fixture"),
                          tr("Are you sure you want to program ALL discovered Vivra Pivella fixtures?"));
}

void FixtureConfigurationFrame::on_orvelleProgramButton_clicked()
{
    runStartupPageProgram(false, ui.orvelleReadButton, ui.orvelleProgramAllCheckBox, tr("Programming Orvelle Fixture"),
                          tr("Are you sure you want to program ALL discovered Orvelle fixtures?"));
}
