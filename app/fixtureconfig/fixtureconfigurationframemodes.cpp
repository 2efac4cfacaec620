/*
 * Reads and programs three settings, resolution, multi-channel mode and temperature mode, for the
 * selected serial or for listed ones. A program button takes the choice from its combo box, clears
 * the shown value and hands over to a programOne or programAll method. Those enter advanced mode,
 * send the setting through the setFixture methods and end in settleResetAndIdentify, which waits,
 * resets and identifies. A Flarion HXT leaves this path: its resolution is written as a property,
 * with neither advanced mode nor resets. The handlers disable the buttons first and enable them
 * last, passing on the read button's earlier state.
 */
#include "common/fixtureclassifiers.h"
#include "common/overridecursorguard.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"
#include "fixtureconfig/fixtureconfigurationframe.h"

#include <QCoreApplication>

// Resolution, multi-channel and temperature modes: read back into the
// "current" labels and programmed into the selected fixture or every listed
// one. A Flarion HXT controller takes the resolution as its own property.

namespace {

// Used after each resolution write to a Flarion HXT, and also as the one wait for firmware replies
// in programAllResolutions.
const int FlarionWaitSeconds = 2;
const int GreenMode = 2;
// Fixtures of model code 0x72 take a resolution only from this firmware on.
const int FirstResolutionFirmware = 3;

QString lowerHex(quint64 sn)
{
    return QString::number(sn, 16);
}

} // namespace

// Display ---------------------------------------------------------------------
// (showCurrentResolution, showCurrentMultiChMode and showCurrentTemperatureMode
// live with the current values.)

// Reads -----------------------------------------------------------------------

void FixtureConfigurationFrame::on_readResolutionButton_clicked()
{
    // Clearing comes first, so that a missing selection or a failed read leaves no old value on
    // display.
    showCurrentResolution(false, false);
    if (currentDeviceType() == int(DeviceType::FlarionHXT)) {
        // Only sends the request; nothing is shown from here, and no serial needs to be selected.
        deviceManager->readCurrentDeviceProperty(QStringLiteral("resolution"));
        return;
    }
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    bool sixteenBit = false;
    // The read stands first in the condition so that it is sent whatever the other two tests say.
    // Its result is shown from here only for an RDM UID on a USB controller; otherwise the display
    // stays as cleared above.
    if (deviceManager->fixtureRead16BitMode(sn, sixteenBit) && isRdmUid(sn) && isUsbController())
        showCurrentResolution(true, sixteenBit);
}

void FixtureConfigurationFrame::on_readTalvoModeButton_clicked()
{
    showCurrentMultiChMode(false, false);
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    bool halfFixture = false;
    if (deviceManager->fixtureReadMultiChMode(sn, halfFixture) && isRdmUid(sn) && isUsbController())
        showCurrentMultiChMode(true, halfFixture);
}

void FixtureConfigurationFrame::on_readTemperatureModeButton_clicked()
{
    showCurrentTemperatureMode(false, 0);
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    int mode = 0;
    if (deviceManager->fixtureReadTemperatureMode(sn, mode) && isRdmUid(sn) && isUsbController())
        showCurrentTemperatureMode(true, mode);
}

// One serial ------------------------------------------------------------------

void FixtureConfigurationFrame::setFixture16BitMode(quint64 sn, bool sixteenBit)
{
    // Neither waits nor resets, so that a loop can send to many serials in a row. The caller has
    // to finish with settleResetAndIdentify.
    deviceManager->fixtureProgram16BitMode(sn, sixteenBit);
    Q_EMIT logMessage(sixteenBit ? tr("Set serial number %1 to 16-bit mode").arg(lowerHex(sn))
                                 : tr("Set serial number %1 to 8-bit mode").arg(lowerHex(sn)));
}

void FixtureConfigurationFrame::setFixtureMultiChMode(quint64 sn, bool halfFixture)
{
    deviceManager->fixtureProgramMultiChMode(sn, halfFixture);
    Q_EMIT logMessage(halfFixture ? tr("Set serial number %1 to half fixture mode").arg(lowerHex(sn))
                                  : tr("Set serial number %1 to full fixture mode").arg(lowerHex(sn)));
}

void FixtureConfigurationFrame::setFixtureTemperatureMode(quint64 sn, int mode)
{
    deviceManager->fixtureProgramTemperatureMode(sn, mode);
    // The mode is the index in the combo box, so the same number gives both the value sent and the
    // name in the log.
    Q_EMIT logMessage(tr("%1 was programmed to %2 mode")
                          .arg(lowerHex(sn).toUpper(), ui.temperatureModeComboBox->itemText(mode)));
}

// The end of every programming of a setting: the fixtures take the new
// setting at their restart, and the selected one lights green.
void FixtureConfigurationFrame::settleResetAndIdentify(quint64 sn, int resets)
{
    // The wait has to precede the resets, or a fixture could restart before it has stored the
    // setting. Callers ask for three resets, except programOneTemperatureMode, which asks for one.
    sleepProgramming();
    for (int i = 0; i < resets; ++i)
        deviceManager->fixtureReset(sn);
    deviceManager->identifyFixture(sn);
    focusSerialEntry();
}

// Program one -----------------------------------------------------------------

void FixtureConfigurationFrame::programOneTalvoMode(bool halfFixture)
{
    quint64 sn = 0;
    // Leaves before the cursor changes or advanced mode is entered, so a press without a selection
    // has no effect on the fixtures.
    if (!getSelectedSerial(sn))
        return;
    OverrideCursorGuard busy(Qt::WaitCursor);
    enterAdvancedModeIfNeeded();
    setFixtureMultiChMode(sn, halfFixture);
    settleResetAndIdentify(sn, 3);
}

void FixtureConfigurationFrame::programOneTemperatureMode(int mode)
{
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    OverrideCursorGuard busy(Qt::WaitCursor);
    enterAdvancedModeIfNeeded();
    setFixtureTemperatureMode(sn, mode);
    settleResetAndIdentify(sn, 1);
}

void FixtureConfigurationFrame::programOneResolution(bool sixteenBit)
{
    const bool flarion = currentDeviceType() == int(DeviceType::FlarionHXT);
    quint64 sn = 0;
    // A Flarion HXT goes on without a serial, because it is addressed by its device uid; sn is not
    // used on that branch.
    if (!getSelectedSerial(sn) && !flarion)
        return;
    OverrideCursorGuard busy(Qt::WaitCursor);
    if (flarion) {
        const int uid = deviceManager->getCurrentDeviceUID();
        // Writes the index itself, 0 or 1, while sixteenBit only picks the log text. They agree
        // because the button handler derives sixteenBit from the same combo box.
        deviceManager->setDeviceProperty(uid, QStringLiteral("resolution"), ui.resolutionCombo->currentIndex());
        sleepSeconds(FlarionWaitSeconds);
        const QString device = deviceManager->currentControllerText();
        Q_EMIT logMessage(sixteenBit ? tr("%1 was programmed to 16-bit mode").arg(device)
                                     : tr("%1 was programmed to 8-bit mode").arg(device));
        lightUpVMQPort(uid, GreenMode, 0, true);
        return;
    }
    enterAdvancedModeIfNeeded();
    setFixture16BitMode(sn, sixteenBit);
    settleResetAndIdentify(sn, 3);
}

// Program all -----------------------------------------------------------------

void FixtureConfigurationFrame::programAllTalvoModes(bool halfFixture)
{
    OverrideCursorGuard busy(Qt::WaitCursor);
    enterAdvancedModeIfNeeded();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        return;
    // Bits 24-31 name the model only in the maker's serials; an RDM UID may
    // carry any value there.
    const quint32 model = fixtureTypeByte(selected);
    for (int i = 0; i < ui.serialCombo->count(); ++i) {
        const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        // For a selected serial 0x72001234 the model is 0x72, and the other listed serials with
        // 0x72 in that byte are programmed too. RDM UIDs are passed over even if the byte happens
        // to match.
        if (!isRdmUid(sn) && fixtureTypeByte(sn) == model)
            setFixtureMultiChMode(sn, halfFixture);
    }
    settleResetAndIdentify(selected, 3);
}

void FixtureConfigurationFrame::programAllTemperatureModes(int mode)
{
    OverrideCursorGuard busy(Qt::WaitCursor);
    enterAdvancedModeIfNeeded();
    quint64 selected = 0;
    if (!getSelectedSerial(selected))
        return;
    // Both the selected serial and each listed one must be of this type, so a list of mixed
    // fixtures is programmed only in part.
    if (isFixtureType8A(selected)) {
        for (int i = 0; i < ui.serialCombo->count(); ++i) {
            const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
            if (isFixtureType8A(sn))
                setFixtureTemperatureMode(sn, mode);
        }
    }
    settleResetAndIdentify(selected, 3);
}

void FixtureConfigurationFrame::programAllResolutions(bool sixteenBit)
{
    OverrideCursorGuard busy(Qt::WaitCursor);
    // The button handler has already taken its own copy of this state before disabling anything,
    // and its closing call comes after the one at the end of this method, so the handler's copy
    // decides the final state.
    const bool readEnabled = ui.readResolutionButton->isEnabled();
    setButtonsEnabled(false, false);
    const QString chosen = ui.resolutionCombo->itemText(sixteenBit ? 1 : 0);

    if (currentDeviceType() == int(DeviceType::FlarionHXT)) {
        const int index = ui.resolutionCombo->currentIndex();
        for (const int uid : devicesLastFirst(DeviceType::FlarionHXT)) {
            deviceManager->setDeviceProperty(uid, QStringLiteral("resolution"), index);
            // The wait is per device, so five devices take ten seconds before the closing wait
            // begins.
            sleepSeconds(FlarionWaitSeconds);
            const QString device = deviceManager->updateStrForEthernetDevice(uid, deviceManager->getDeviceName(uid));
            Q_EMIT logMessage(index != 0 ? tr("%1 was programmed to 16-bit mode").arg(device)
                                         : tr("%1 was programmed to 8-bit mode").arg(device));
        }
        sleepProgramming();
        lightUpVMQPort(deviceManager->getCurrentDeviceUID(), GreenMode, 0, true);
        Q_EMIT logMessage(tr("Done programming all Flarion HXT to %1 mode").arg(chosen));
    } else {
        // A copy of the serials, so that the firmware pass and the programming pass cover the same
        // fixtures even if the combo box changes during the waits.
        QList<quint64> listed;
        for (int i = 0; i < ui.serialCombo->count(); ++i)
            listed << ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        const bool raylink = currentInterfaceType() == int(InterfaceType::Raylink);
        int requested = 0;
        for (const quint64 sn : qAsConst(listed)) {
            // Asks only for versions that have not been queried yet, and only on a Raylink
            // interface, so a repeated run normally goes straight to programming.
            if (DeviceManager::isFixtureType72(sn) && raylink
                && !deviceManager->getFixtureProperty(sn, QStringLiteral("fixture_firmware_version_queried"))
                        .toBool()) {
                // Needed only as an argument: the second pass takes the version from the fixture's
                // properties, after the replies have had time to arrive.
                quint16 version = 0;
                deviceManager->fixtureReadFirmwareVersion(sn, version);
                ++requested;
            }
        }
        // One wait serves all requests together, and it is skipped if none was sent.
        if (requested > 0)
            sleepSeconds(FlarionWaitSeconds);
        enterAdvancedModeIfNeeded();
        for (const quint64 sn : qAsConst(listed)) {
            // A version without a value converts to 0 and so counts as too old: 3 is programmed,
            // while 2 or an unanswered query is skipped. This holds on other interfaces as well,
            // where no query was sent.
            if (DeviceManager::isFixtureType72(sn)
                && deviceManager->getFixtureProperty(sn, QStringLiteral("fixture_firmware_version")).toInt()
                       < FirstResolutionFirmware)
                continue;
            if (isResolutionProgrammable(sn))
                setFixture16BitMode(sn, sixteenBit);
        }
        quint64 selected = 0;
        getSelectedSerial(selected);
        settleResetAndIdentify(selected, 3);
        Q_EMIT logMessage(tr("Done programming all fixtures to %1").arg(chosen));
    }
    setButtonsEnabled(true, readEnabled);
}

// Program buttons -------------------------------------------------------------

void FixtureConfigurationFrame::on_programResolutionButton_clicked()
{
    // Has to be read before the next line, which may change it; the closing call hands it back on
    // each path, a cancelled question included.
    const bool readEnabled = ui.readResolutionButton->isEnabled();
    setButtonsEnabled(false, false);
    QCoreApplication::processEvents();
    const bool sixteenBit = ui.resolutionCombo->currentIndex() != 0;
    // A disabled box can still be checked, so both states are tested; otherwise a choice that no
    // longer applies would program the whole list.
    if (ui.programAllResolutionCheckBox->isEnabled() && ui.programAllResolutionCheckBox->isChecked()) {
        if (askYesCancel(this, tr("Programming Resolution"),
                         tr("Are you sure you want to program ALL discovered fixtures that have an adjustable "
                            "resolution?"))) {
            // Cleared only after the answer, so that cancelling leaves the shown value in place.
            showCurrentResolution(false, false);
            programAllResolutions(sixteenBit);
        }
    } else {
        showCurrentResolution(false, false);
        programOneResolution(sixteenBit);
    }
    setButtonsEnabled(true, readEnabled);
}

void FixtureConfigurationFrame::on_programTalvoModeButton_clicked()
{
    const bool readEnabled = ui.readTalvoModeButton->isEnabled();
    setButtonsEnabled(false, false);
    const bool halfFixture = ui.modeCombo->currentIndex() != 0;
    if (ui.programAllTalvoModesCheckBox->isEnabled() && ui.programAllTalvoModesCheckBox->isChecked()) {
        quint64 sn = 0;
        // The selection is tested before the question, since the question names its model. Without
        // a selection nothing is asked or programmed, and the shown mode stays.
        if (getSelectedSerial(sn)
            && askYesCancel(this, tr("Programming Talvo Mode"),
                            tr("Are you sure you want to program ALL discovered %1 fixtures that can be set to half "
                               "or full fixture mode?")
                                .arg(ProductResourceLibrary::instance().fixtureModelName(sn)))) {
            showCurrentMultiChMode(false, false);
            programAllTalvoModes(halfFixture);
        }
    } else {
        showCurrentMultiChMode(false, false);
        programOneTalvoMode(halfFixture);
    }
    setButtonsEnabled(true, readEnabled);
}

void FixtureConfigurationFrame::on_programTemperatureModeButton_clicked()
{
    const bool readEnabled = ui.readTemperatureModeButton->isEnabled();
    setButtonsEnabled(false, false);
    // The index is used as the mode number, so the order of the combo box items is part of what is
    // sent to the fixture.
    const int mode = ui.temperatureModeComboBox->currentIndex();
    if (ui.programAllTKLorvanCheckBox->isEnabled() && ui.programAllTKLorvanCheckBox->isChecked()) {
        quint64 sn = 0;
        if (getSelectedSerial(sn)) {
            const QString model = ProductResourceLibrary::instance().fixtureModelName(sn);
            if (askYesCancel(this, tr("Programming %1 Input Mode").arg(model),
                             tr("Are you sure you want to program ALL discovered %1 to \n%2 Input Mode?")
                                 .arg(model, ui.temperatureModeComboBox->currentText()))) {
                showCurrentTemperatureMode(false, 0);
                programAllTemperatureModes(mode);
            }
        }
    } else {
        // The single path asks no question, so the shown mode is cleared at once;
        // programOneTemperatureMode then ends without effect if no serial is selected.
        showCurrentTemperatureMode(false, 0);
        programOneTemperatureMode(mode);
    }
    setButtonsEnabled(true, readEnabled);
}
