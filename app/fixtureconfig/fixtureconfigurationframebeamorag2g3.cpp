// The Beamora G2 and tK Beamora G3 pages of the fixture configuration
// frame: dimming curve, LED transition speed and (G3) input mode, read and
// programmed into the selected fixture or every listed one of the family.

#include "common/fixtureclassifiers.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"
#include "fixtureconfig/familyprogramming.h"
#include "fixtureconfig/fixtureconfigurationframe.h"

#include <QCoreApplication>

using FamilyProgramming::BusyCursor;
using FamilyProgramming::comboChanged;
using FamilyProgramming::curveItem;
using FamilyProgramming::curveValue;
using FamilyProgramming::upperHex;

namespace {

// Pause after each read request, in milliseconds, before the next one goes out.
const int ReadWaitMs = 200;

QString modelName(quint64 sn)
{
    return ProductResourceLibrary::instance().fixtureModelName(sn);
}

// The item's text in the label, then the item selected; "unknown" alone
// while the value is not known.
void showItem(QLabel* label, QComboBox* combo, bool known, int item)
{
    // An unknown value leaves the selection of the combo box alone, so a choice made there
    // survives the clearing before a read.
    if (!known) {
        // A free function has no tr of its own; going through the class keeps the text in the
        // frame's translation context.
        label->setText(FixtureConfigurationFrame::tr("unknown"));
        return;
    }
    label->setText(combo->itemText(item));
    // For an item beyond the list Qt selects nothing, and the current index becomes -1.
    combo->setCurrentIndex(item);
}

} // namespace

// Displays. The G2 page only shows what the fixture holds; the G3 page also
// selects it. No range check: a value beyond the list shows an empty text.

void FixtureConfigurationFrame::showCurrentG2Curve(bool known, int curve)
{
    // The stored curve value is not the list position: curveItem maps it for display, and
    // curveValue maps the position back when programming.
    ui.currentG2CurveLabel->setText(known ? ui.dimmingG2CurveComboBox->itemText(curveItem(curve)) : tr("unknown"));
}

// Unlike the curve, the speed serves directly as the item index, and programOneG2 writes the index
// back unchanged.
void FixtureConfigurationFrame::showCurrentG2Speed(bool known, int speed)
{
    ui.currentG2SpeedLabel->setText(known ? ui.g2TransitionComboBox->itemText(speed) : tr("unknown"));
}

// Label and combo box are set together, since programOneBeamoraG3 later passes both to
// comboChanged to decide whether the curve has to be written.
void FixtureConfigurationFrame::showCurrentBeamoraG3Curve(bool known, int curve)
{
    showItem(ui.currentBeamoraG3CurveLabel, ui.dimmingBeamoraG3CurveComboBox, known, curveItem(curve));
}

void FixtureConfigurationFrame::showCurrentBeamoraG3Speed(bool known, int speed)
{
    showItem(ui.currentBeamoraG3SpeedLabel, ui.beamoraG3TransitionComboBox, known, speed);
}

void FixtureConfigurationFrame::showCurrentBeamoraG3InputMode(bool known, int mode)
{
    showItem(ui.currentBeamoraG3InputModeLabel, ui.beamoraG3InputModeComboBox, known, mode);
}

// Read -------------------------------------------------------------------------

void FixtureConfigurationFrame::on_readG2Button_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // Both labels go to "unknown" before the requests, so an old value is not taken for a fresh
    // answer.
    showCurrentG2Curve(false, 0);
    showCurrentG2Speed(false, 0);
    // Paints the cleared labels now; the waits below block the GUI thread.
    QCoreApplication::processEvents();
    quint8 value = 0;
    // The local value only satisfies the signature and is not shown from here. The labels change
    // when showCurrentG2Curve and showCurrentG2Speed are called with a known value.
    deviceManager->fixtureReadDimCurveType(sn, value);
    msleep(ReadWaitMs);
    deviceManager->fixtureReadLEDspeed(sn, value);
    msleep(ReadWaitMs);
}

// Same sequence as the G2 read with the input mode as a third request, so it blocks for at least 3
// * 200 = 600 ms.
void FixtureConfigurationFrame::on_readTKBeamoraG3Button_clicked()
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    showCurrentBeamoraG3Curve(false, 0);
    showCurrentBeamoraG3Speed(false, 0);
    showCurrentBeamoraG3InputMode(false, 0);
    QCoreApplication::processEvents();
    quint8 value = 0;
    deviceManager->fixtureReadDimCurveType(sn, value);
    msleep(ReadWaitMs);
    deviceManager->fixtureReadLEDspeed(sn, value);
    msleep(ReadWaitMs);
    int mode = 0;
    // The input mode of this page is read and programmed as the fixture's temperature mode.
    deviceManager->fixtureReadTemperatureMode(sn, mode);
    msleep(ReadWaitMs);
}

// Programming --------------------------------------------------------------------

void FixtureConfigurationFrame::programOneG2(quint64 sn)
{
    // Both settings always; a combo box without a current item (a stored
    // index beyond its list) has no value to write.
    const int curve = ui.dimmingG2CurveComboBox->currentIndex();
    if (curve >= 0)
        deviceManager->fixtureProgramDimCurveType(sn, curveValue(curve));
    // The index is -1 without a current item, and the cast to quint8 would turn that into 255.
    const int speed = ui.g2TransitionComboBox->currentIndex();
    if (speed >= 0)
        deviceManager->fixtureProgramLEDspeed(sn, quint8(speed));
    Q_EMIT logMessage(tr("%1 %2 programmed to %3, %4")
                          .arg(modelName(sn), upperHex(sn),
                               tr("Dimming Curve: ") + ui.dimmingG2CurveComboBox->currentText(),
                               tr("LED Transition Speed: ") + ui.g2TransitionComboBox->currentText()));
}

// Writes only the settings that comboChanged picks and builds the log text from them. Each written
// setting turns its label to "unknown", because the shown value is no longer the one known to be
// in the fixture. If curve and input mode are written, the text reads "Dimming Curve: ..., Input
// Mode: ...".
void FixtureConfigurationFrame::programOneBeamoraG3(quint64 sn)
{
    const bool all = ui.programAllBeamoraG3CheckBox->isEnabled() && ui.programAllBeamoraG3CheckBox->isChecked();
    QString summary;
    if (comboChanged(all, ui.dimmingBeamoraG3CurveComboBox, ui.currentBeamoraG3CurveLabel)) {
        deviceManager->fixtureProgramDimCurveType(sn, curveValue(ui.dimmingBeamoraG3CurveComboBox->currentIndex()));
        ui.currentBeamoraG3CurveLabel->setText(tr("unknown"));
        summary += tr("Dimming Curve: ") + ui.dimmingBeamoraG3CurveComboBox->currentText();
    }
    if (comboChanged(all, ui.beamoraG3TransitionComboBox, ui.currentBeamoraG3SpeedLabel)) {
        deviceManager->fixtureProgramLEDspeed(sn, quint8(ui.beamoraG3TransitionComboBox->currentIndex()));
        ui.currentBeamoraG3SpeedLabel->setText(tr("unknown"));
        // The separator is added only after an earlier part, so the text never starts with a comma
        // when the curve was skipped.
        if (!summary.isEmpty())
            summary += tr(", ");
        QCoreApplication::processEvents();
        summary += tr("LED Transition Speed: ") + ui.beamoraG3TransitionComboBox->currentText();
    }
    if (comboChanged(all, ui.beamoraG3InputModeComboBox, ui.currentBeamoraG3InputModeLabel)) {
        deviceManager->fixtureProgramTemperatureMode(sn, ui.beamoraG3InputModeComboBox->currentIndex());
        ui.currentBeamoraG3InputModeLabel->setText(tr("unknown"));
        if (!summary.isEmpty())
            summary += tr(", ");
        QCoreApplication::processEvents();
        summary += tr("Input Mode: ") + ui.beamoraG3InputModeComboBox->currentText();
    }
    // An empty summary means that no setting was written, so nothing is logged.
    if (!summary.isEmpty())
        Q_EMIT logMessage(tr("tK Beamora %1 programmed to %2").arg(upperHex(sn), summary));
}

// Shared run for both families: the family test picks the listed serial numbers and programOne
// writes each of them. The wait, the reset with a count of 3 and the identify come once after the
// whole run and use the selected fixture, so a selection is required before anything is written.
void FixtureConfigurationFrame::programAllOfModel(bool (*family)(quint64),
                                                  const std::function<void(quint64)>& programOne)
{
    // Lives until the method ends, so the early return below gives the cursor back as well.
    const BusyCursor busy;
    enterAdvancedModeIfNeeded();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        return;
    FamilyProgramming::forEachListed(ui.serialCombo, family, programOne);
    sleepProgramming();
    FamilyProgramming::resetFixture(*deviceManager, selected, 3);
    deviceManager->identifyFixture(selected);
    Q_EMIT logMessage(tr("Done programming all %1").arg(modelName(selected)));
}

void FixtureConfigurationFrame::programAllG2()
{
    // The family test takes in type 87 as well as class 1003, so the run can cover fixtures of
    // both, while the messages name the model of the selected one.
    programAllOfModel(isFixtureType87OrClass1003, [this](quint64 sn) { programOneG2(sn); });
}

void FixtureConfigurationFrame::programAllBeamoraG3()
{
    programAllOfModel(isFixtureClass1001, [this](quint64 sn) { programOneBeamoraG3(sn); });
}

void FixtureConfigurationFrame::on_programG2Button_clicked()
{
    // Taken before the buttons are switched off, then restored at the end. Between the two
    // setButtonsEnabled calls there is no return, so a missing selection or a cancelled question
    // also reaches the restoring call.
    const bool readEnabled = ui.readG2Button->isEnabled();
    setButtonsEnabled(false, false);
    quint64 sn = 0;
    if (getSelectedSerial(sn)) {
        if (ui.programAllG2CheckBox->isEnabled() && ui.programAllG2CheckBox->isChecked()) {
            const QString name = modelName(sn);
            if (askYesCancel(this, tr("Programming %1").arg(name),
                             tr("Are you sure you want to program ALL discovered %1 fixtures?").arg(name))) {
                // Cleared only after the user agrees; a cancel keeps the values on display.
                showCurrentG2Curve(false, 0);
                showCurrentG2Speed(false, 0);
                programAllG2();
            }
        } else {
            showCurrentG2Curve(false, 0);
            showCurrentG2Speed(false, 0);
            // The order matters: advanced mode comes before the writes, and the reset only after
            // the programming wait, so that the fixture is not restarted while it may still be
            // storing the settings.
            enterAdvancedModeIfNeeded();
            programOneG2(sn);
            sleepProgramming();
            deviceManager->fixtureReset(sn);
            deviceManager->identifyFixture(sn);
        }
    }
    setButtonsEnabled(true, readEnabled);
}

// Follows the G2 button except that the labels are not cleared here. programOneBeamoraG3 still
// needs them for comboChanged, and clearing them first would lose the values that the combo boxes
// are compared with.
void FixtureConfigurationFrame::on_programTKBeamoraG3Button_clicked()
{
    const bool readEnabled = ui.readTKBeamoraG3Button->isEnabled();
    setButtonsEnabled(false, false);
    quint64 sn = 0;
    if (getSelectedSerial(sn)) {
        if (ui.programAllBeamoraG3CheckBox->isEnabled() && ui.programAllBeamoraG3CheckBox->isChecked()) {
            const QString name = modelName(sn);
            if (askYesCancel(this, tr("Programming %1").arg(name),
                             tr("Are you sure you want to program ALL discovered %1 fixtures?").arg(name)))
                programAllBeamoraG3();
        } else {
            // Settings left unchanged are not written, but the wait, reset and identify still
            // follow.
            enterAdvancedModeIfNeeded();
            programOneBeamoraG3(sn);
            sleepProgramming();
            deviceManager->fixtureReset(sn);
            deviceManager->identifyFixture(sn);
        }
    }
    setButtonsEnabled(true, readEnabled);
}
