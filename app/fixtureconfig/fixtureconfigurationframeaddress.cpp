/*
 * Reads and programs the start address of the selected fixture, of all listed fixtures or of
 * Flarion HXT devices, and shows and sets the RDM personality. Both program buttons turn their
 * spin box value into a zero-based address and hand it to programAddress, which picks one of three
 * paths: Flarion offsets, all listed fixtures, or the selected one. The fixture paths check the
 * channel limit, enter advanced mode, program through programOneAddress and then reset and
 * identify. Addresses stay zero-based inside the code and gain one wherever a DMX address is shown
 * or logged. The serial combo box and the current device of deviceManager are the shared state
 * that decides the target.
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

// The DMX address and light number tabs, the RDM tab and the programming
// that drives them. A programming blocks the GUI thread for its fixed waits;
// the bracket of setButtonsEnabled keeps the buttons off and the effect
// output paused for that time, on every way out.

namespace {

// Highest one-based channel. It bounds the sum of channel count and zero-based address, and also
// the one-based value of the DMX spin box.
const int LastDmxChannel = 512;
// Spacing of light numbers and the default size of a fixture. Light number 5 starts at zero-based
// address 3 * (5 - 1) = 12, which is DMX address 13.
const int ChannelsPerLight = 3;
const int FlarionOffsetWaitSeconds = 1;
const int GreenMode = 2;

// Log lines use lower case; the serial number sent with newSerialNumberMapping uses upperHex
// instead.
QString lowerHex(quint64 sn)
{
    return QString::number(sn, 16);
}

QString upperHex(quint64 sn)
{
    return QString::number(sn, 16).toUpper();
}

} // namespace

void FixtureConfigurationFrame::on_readDmxAddressButton_clicked()
{
    readDmxAddress();
}

void FixtureConfigurationFrame::on_readLightNumberButton_clicked()
{
    readDmxAddress();
}

void FixtureConfigurationFrame::readDmxAddress()
{
    // Clears the old value first, so a failed or late answer leaves no stale address on display.
    showCurrentDmxAddress(false, 0);
    if (currentDeviceType() == int(DeviceType::FlarionHXT)) {
        // The device answers with an updated "dmx_offset".
        deviceManager->readCurrentDeviceProperty(QStringLiteral("dmx_offset"));
        return;
    }
    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // The address is shown at once only when the call succeeds for an RDM UID on a USB controller;
    // in other cases the display stays cleared here.
    quint16 address = 0;
    // A fixture behind a Raylink supply answers later with a reply.
    if (deviceManager->fixtureReadDMXAddress(sn, address) && isRdmUid(sn) && isUsbController())
        showCurrentDmxAddress(true, address);
}

// Works out how many DMX channels the fixture takes up. A fixed count from the library wins,
// except for class 1001 and type 8A, whose size follows their modes. Otherwise a base of 1, 2 or 3
// is doubled for multi channel mode and again for sixteen bit mode: 3 channels with both modes on
// give 3 * 2 * 2 = 12.
int FixtureConfigurationFrame::channelCount(quint64 sn)
{
    int count = ProductResourceLibrary::instance().fixedChannelCount(sn);
    const bool modeDependent = isFixtureClass1001(sn) || isFixtureType8A(sn);
    // A count of -1 means that the library has no fixed number for this serial number.
    if (count != -1 && !modeDependent)
        return count;
    const auto property = [&](const char* name) {
        return deviceManager->getFixtureProperty(sn, QString::fromLatin1(name));
    };
    count = ChannelsPerLight;
    // The queried flag matters because a property that was never set also converts to 0, which
    // would look like temperature mode 0 and shrink the count to 2. Until the mode has been read,
    // the default of 3 stands.
    if (isFixtureClass1004(sn))
        count = 1;
    else if (modeDependent && property("temperature_mode_queried").toBool() && property("temperature_mode").toInt() == 0)
        count = 2;
    if (property("multi_channel_mode").toInt() != 0)
        count *= 2;
    if (property("sixteen_bit_mode").toInt() != 0)
        count *= 2;
    return count;
}

// Returns true when programming may go on, either because the fixture fits or because the user
// accepts the overflow. The zero-based address plus the count is the one-based last channel: 3
// channels at address 509 end on 512 and pass, while address 510 would end on 513 and brings up
// the question.
bool FixtureConfigurationFrame::confirmChannelLimit(quint64 sn, quint16 address)
{
    const int count = channelCount(sn);
    if (count + int(address) <= LastDmxChannel)
        return true;
    return askYesCancel(this, tr("DMX Buffer Limit"),
                        tr("%1 occupies %2 DMX channels. Setting its address to %3 will overflow the end of a DMX "
                           "buffer.\n\nAre you sure you want to program it to this address?")
                            .arg(ProductResourceLibrary::instance().fixtureModelName(sn))
                            .arg(count)
                            .arg(int(address) + 1));
}

// Logs, announces and programs one fixture. The address is zero-based in both modes; dmxMode
// changes only the wording of the log line. The result in ok is that of the programming call
// alone, and each call overwrites it.
void FixtureConfigurationFrame::programOneAddress(quint64 sn, quint16 address, bool dmxMode, bool* ok,
                                                  QString fixtureName)
{
    if (dmxMode)
        Q_EMIT logMessage(tr("Programming serial number %1 to DMX address %2.").arg(lowerHex(sn)).arg(address + 1));
    else
        Q_EMIT logMessage(tr("Programming serial number %1 to light number %2.")
                              .arg(lowerHex(sn))
                              .arg(address / ChannelsPerLight + 1));

    const int uid = deviceManager->getCurrentDeviceUID();
    QString supply;
    QString ip;
    // With a USB controller the ip slot of the mapping carries the controller's serial number
    // text, since its name and address are not taken from the device properties.
    if (isUsbController()) {
        supply = deviceManager->getProductName(uid);
        ip = deviceManager->getSerialNumberString(uid);
    } else {
        supply = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
        ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    }
    // The list learns of the fixture whatever the programming's outcome.
    Q_EMIT newSerialNumberMapping(upperHex(sn), QString::number(address + 1), supply, fixtureName, ip);
    // Lets pending events run, so the log line and the list can be painted before the programming
    // call holds up the GUI thread.
    QCoreApplication::processEvents();
    *ok = deviceManager->fixtureProgramDMXAddress(sn, address);
}

bool FixtureConfigurationFrame::resetFixtureThreeTimes(quint64 sn)
{
    // The fixture may miss one reset while it restarts; only the first
    // answer tells whether the command went out.
    const bool result = deviceManager->fixtureReset(sn);
    deviceManager->fixtureReset(sn);
    deviceManager->fixtureReset(sn);
    return result;
}

// Moves the spin box of the visible tab on to the next fixture, if its check box asks for it. A
// DMX step that would pass channel 512 is dropped, not clamped: 510 plus 3 is 513, so the value
// stays at 510.
void FixtureConfigurationFrame::autoIncrementAddress()
{
    switch (ui.addressingTab->currentIndex()) {
    case DmxAddressTab:
        if (ui.incrementDmxCheckBox->isChecked()) {
            const int next = ui.dmxSpin->value() + ui.incrementDmxSpin->value();
            if (next <= LastDmxChannel)
                ui.dmxSpin->setValue(next);
        }
        break;
    case LightNumberTab:
        if (ui.incrementLightNumberCheckBox->isChecked())
            ui.lightNumberSpin->setValue(ui.lightNumberSpin->value() + 1);
        break;
    default:
        break;
    }
}

void FixtureConfigurationFrame::on_incrementDmxCheckBox_stateChanged(int state)
{
    ui.incrementDmxSpin->setEnabled(state == Qt::Checked);
}

void FixtureConfigurationFrame::on_programDmxAddressButton_clicked()
{
    // The state has to be taken before the buttons go off, because afterwards it would read as
    // disabled. It is handed back at the end so that the read button returns to what it was.
    const bool readEnabled = ui.readDmxAddressButton->isEnabled();
    setButtonsEnabled(false, false);
    QCoreApplication::processEvents();
    // The spin box counts from 1, the programming from 0.
    programAddress(quint16(ui.dmxSpin->value() - 1), true);
    setButtonsEnabled(true, readEnabled);
}

void FixtureConfigurationFrame::on_programLightNumberButton_clicked()
{
    const bool readEnabled = ui.readLightNumberButton->isEnabled();
    setButtonsEnabled(false, false);
    showCurrentDmxAddress(false, 0);
    programAddress(quint16(ChannelsPerLight * (ui.lightNumberSpin->value() - 1)), false);
    setButtonsEnabled(true, readEnabled);
}

// Chooses the path. The Flarion test comes first because those devices take their address as a
// device property and not through a fixture serial number, so neither the serial list nor the
// selection applies to them.
void FixtureConfigurationFrame::programAddress(quint16 address, bool dmxMode)
{
    // A check mark on a disabled box does not count.
    const bool all = ui.programAllDMXcheckBox->isEnabled() && ui.programAllDMXcheckBox->isChecked();
    if (currentDeviceType() == int(DeviceType::FlarionHXT)) {
        programFlarionOffsets(address, dmxMode, all);
        return;
    }
    if (all) {
        programAllToAddress(address, dmxMode);
        return;
    }

    quint64 sn = 0;
    if (!getSelectedSerial(sn))
        return;
    // Asked before the display is cleared, so that a cancel leaves everything as it was.
    if (!confirmChannelLimit(sn, address))
        return;
    showCurrentDmxAddress(false, 0);
    OverrideCursorGuard busy(Qt::WaitCursor);
    // The three results are collected and judged together after the wait. A failed step does not
    // stop the later ones, and the log gets a single problem line.
    const bool advancedOk = enterAdvancedModeIfNeeded();
    bool programmedOk = false;
    programOneAddress(sn, address, dmxMode, &programmedOk, ProductResourceLibrary::instance().fixtureModelName(sn));
    const bool resetOk = resetFixtureThreeTimes(sn);
    sleepProgramming();
    if (!advancedOk || !programmedOk || !resetOk)
        Q_EMIT logMessage(tr("There was a problem programming serial number %1").arg(lowerHex(sn)));
    deviceManager->identifyFixture(sn);
    autoIncrementAddress();
    focusSerialEntry();
}

// Gives every listed fixture the same address. After the general question, each fixture that would
// run past the last channel brings its own question, and a refusal leaves out only that fixture.
void FixtureConfigurationFrame::programAllToAddress(quint16 address, bool dmxMode)
{
    if (!askYesCancel(this, tr("Programming DMX Address"),
                      tr("Are you sure you want to program ALL discovered fixtures to DMX address %1?")
                          .arg(address + 1)))
        return;
    // The serial numbers are copied out before programming starts, because programOneAddress
    // processes events and the combo box could change under the loop.
    QList<quint64> fixtures;
    for (int i = 0; i < ui.serialCombo->count(); ++i) {
        const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        if (confirmChannelLimit(sn, address))
            fixtures << sn;
    }
    if (fixtures.isEmpty())
        return;

    showCurrentDmxAddress(false, 0);
    OverrideCursorGuard busy(Qt::WaitCursor);
    bool programmedOk = true;
    const bool advancedOk = enterAdvancedModeIfNeeded();
    for (const quint64 sn : qAsConst(fixtures)) {
        programOneAddress(sn, address, dmxMode, &programmedOk, ProductResourceLibrary::instance().fixtureModelName(sn));
        // Stopping here keeps the failure: the next call would overwrite programmedOk with its own
        // result and the final message could report success.
        if (!programmedOk)
            break;
    }
    quint64 selected = 0;
    getSelectedSerial(selected);
    const bool resetOk = resetFixtureThreeTimes(selected);
    deviceManager->identifyFixture(selected);
    if (advancedOk && programmedOk && resetOk)
        Q_EMIT logMessage(tr("Done programming all fixtures to DMX address %1").arg(address + 1));
    else
        Q_EMIT logMessage(tr("A problem occurred while programming the fixtures to DMX address %1").arg(address + 1));
}

// Writes the address as the "dmx_offset" property, to each Flarion HXT or only to the current
// device. The value is zero-based, so DMX address 1 is stored as 0.
void FixtureConfigurationFrame::programFlarionOffsets(quint16 address, bool dmxMode, bool all)
{
    const auto programmedLine = [&](const QString& device) {
        return dmxMode ? tr("%1 was programmed to DMX address %2.").arg(device).arg(address + 1)
                       : tr("%1 was programmed to light number %2.").arg(device).arg(address / ChannelsPerLight + 1);
    };
    if (all
        && !askYesCancel(this, tr("Programming DMX Address"),
                         tr("Are you sure you want to program ALL discovered Flarion HXT to DMX address %1?")
                             .arg(address + 1)))
        return;

    showCurrentDmxAddress(false, 0);
    OverrideCursorGuard busy(Qt::WaitCursor);
    const QString offset = QStringLiteral("dmx_offset");
    if (all) {
        for (const int uid : devicesLastFirst(DeviceType::FlarionHXT)) {
            deviceManager->setDeviceProperty(uid, offset, int(address));
            // The wait is taken per device, so four devices hold the GUI thread for at least four
            // seconds.
            sleepSeconds(FlarionOffsetWaitSeconds);
            Q_EMIT logMessage(
                programmedLine(deviceManager->updateStrForEthernetDevice(uid, deviceManager->getDeviceName(uid))));
        }
        Q_EMIT logMessage(tr("Done programming all Flarion HXT to DMX address %1.").arg(address + 1));
    } else {
        deviceManager->setDeviceProperty(deviceManager->getCurrentDeviceUID(), offset, int(address));
        sleepSeconds(FlarionOffsetWaitSeconds);
        Q_EMIT logMessage(programmedLine(deviceManager->currentControllerText()));
    }
    lightUpVMQPort(deviceManager->getCurrentDeviceUID(), GreenMode, 0, true);
    autoIncrementAddress();
}

// Fills the RDM tab for one fixture. Personalities count from 1 and combo items from 0, so
// personality 3 of 5 selects item 2, and 6 of 5 selects nothing. An empty list leaves the combo
// box empty and returns before the set button is enabled.
void FixtureConfigurationFrame::showRdmInfo(quint64 sn)
{
    QString manufacturer = deviceManager->getFixtureManufacturerDescription(sn);
    if (manufacturer.isEmpty())
        manufacturer = tr("unknown");
    ui.RDM_Mfg_Label->setText(manufacturer);
    ui.RDM_Model_Label->setText(tr("%1: %2")
                                    .arg(deviceManager->getFixtureModelID(sn))
                                    .arg(deviceManager->getFixtureModelDescription(sn)));
    const QStringList personalities = deviceManager->getFixturePersonalityList(sn);
    const int personality = deviceManager->getFixturePersonality(sn);
    ui.RDM_Personalities_Combo->clear();
    if (personalities.isEmpty())
        return;
    // Adding to an empty combo box makes Qt select the first item, so a personality of 0 leaves
    // that one selected.
    ui.RDM_Personalities_Combo->addItems(personalities);
    // A personality the list does not hold selects no item.
    if (personality > personalities.size())
        ui.RDM_Personalities_Combo->setCurrentIndex(-1);
    else if (personality > 0)
        ui.RDM_Personalities_Combo->setCurrentIndex(personality - 1);
    ui.RDM_PersonalitySet_Button->setEnabled(true);
}

void FixtureConfigurationFrame::on_RDM_PersonalitySet_Button_clicked()
{
    quint64 sn = 0;
    // Checked before the buttons go off, so this return has nothing to restore.
    if (!getSelectedSerial(sn))
        return;
    const bool readEnabled = ui.readDmxAddressButton->isEnabled();
    setButtonsEnabled(false, false);
    const int index = ui.RDM_Personalities_Combo->currentIndex();
    // Without a selected item the index is -1 and nothing is sent; the buttons still come back on
    // below.
    if (index >= 0) {
        // The list read back after the reset is shorter when the fixture
        // does not answer; the chosen item names the personality then.
        const QString chosen = ui.RDM_Personalities_Combo->itemText(index);
        // Turns the item index back into the personality number that counts from 1.
        deviceManager->setFixturePersonality(sn, index + 1);
        deviceManager->fixtureReset(sn);
        const QStringList personalities = deviceManager->getFixturePersonalityList(sn);
        const QString name = index < personalities.size() ? personalities.at(index) : chosen;
        Q_EMIT logMessage(tr("Set serial number %1 to personality %2.").arg(lowerHex(sn), name));
    }
    setButtonsEnabled(true, readEnabled);
}
