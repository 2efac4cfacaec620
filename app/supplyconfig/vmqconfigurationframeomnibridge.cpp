// The Omnibridge tab: Raylink mode, DMX base address, number of ports and
// lights per port, for the current controller or every known Omnibridge
// whose firmware has these settings.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/questionbox.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/controllerkind.h"
#include "supplyconfig/controlslock.h"
#include "ui_vmqconfigurationframe.h"

#include <QStringList>

// Writes the four Omnibridge settings to one controller or, once the user confirms, to each
// suitable controller in the device list, and reads them back for the current one. Unlike its
// Linkwell Pro counterpart, programOneOBX does not pause the device manager; its callers set the
// pause, clear the displayed current values, and lift the pause afterwards. Combo boxes can be
// left without a selection by a read, so omnibridgeValuesChosen has to pass before the first
// write.
void VMQConfigurationFrame::programOneOBX(int uid)
{
    const QString name = deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString();
    const QString ip = deviceManager->getDeviceProperty(uid, QStringLiteral("ip")).toString();
    if (!SupplyConfig::ControllerKind::omnibridgeAt(*deviceManager, uid)) {
        Q_EMIT logMessage(
            tr("ERROR: %1 (%2) is not an Omnibridge with firmware 5 or later; nothing was programmed").arg(name, ip));
        return;
    }
    if (!omnibridgeValuesChosen(QStringLiteral("%1 (%2)").arg(name, ip)))
        return;

    QStringList refused;
    auto write = [&](const QString& property, int value) {
        if (!deviceManager->setDeviceProperty(uid, property, value))
            refused << property;
    };
    // The installer counts DMX addresses from 1, the property from 0.
    write(QStringLiteral("raylink_version"), ui->raylinkVersionComboBox->currentIndex() + 1);
    // Address 1 in the spin box is written as 0, and 512 would be written as 511. The log line
    // below gives the number as entered.
    write(QStringLiteral("dmx_offset"), ui->dmxOffsetSpinBox->value() - 1);
    write(QStringLiteral("num_ports"), ui->numberOfPortsComboBox->currentIndex() + 1);
    write(QStringLiteral("numLights"), ui->numberOfLightsSpinBox->value());

    // The four writes are attempted whatever the earlier ones returned, so this one message names
    // each refused property.
    if (!refused.isEmpty()) {
        Q_EMIT logMessage(tr("ERROR: %1 (%2) was not programmed: %3 refused")
                              .arg(name, ip, refused.join(QStringLiteral(", "))));
        return;
    }
    Q_EMIT logMessage(tr("%1 (%2) was programmed to Raylink Mode: %3, DMX Base Address: %4, Number of Ports: %5 and "
                         "Lights per Port: %6")
                          .arg(name, ip, ui->raylinkVersionComboBox->currentText(),
                               QString::number(ui->dmxOffsetSpinBox->value()), ui->numberOfPortsComboBox->currentText(),
                               QString::number(ui->numberOfLightsSpinBox->value())));
}

void VMQConfigurationFrame::programAllOBX()
{
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered Omnibridges.\n\nAre you "
                         "sure you want to continue?")))
        return;
    // Asking once before the loop gives a single error for a missing value instead of one per
    // controller, and leaves the displayed values untouched.
    if (!omnibridgeValuesChosen(tr("Program All")))
        return;
    // One pause spans the whole loop, so programOneOBX can return early for a controller without
    // having to lift it.
    deviceManager->setPaused(true);
    clearCurrentValues();
    const QList<int> uids = deviceManager->listDevicesIDs();
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        if (SupplyConfig::ControllerKind::omnibridgeAt(*deviceManager, *uid))
            programOneOBX(*uid);
    }
    deviceManager->setPaused(false);
    Q_EMIT logMessage(tr("Done programming all Omnibridges"));
}

void VMQConfigurationFrame::on_readOmnibridgeButton_clicked()
{
    // Clearing comes before the requests, so a property that gets no answer stays "unknown"
    // instead of showing an old value.
    clearCurrentValues();
    for (const char* property : {"raylink_version", "dmx_offset", "num_ports", "numLights"})
        deviceManager->readCurrentDeviceProperty(QString::fromLatin1(property));
}

void VMQConfigurationFrame::on_programOmnibridgeButton_clicked()
{
    {
        const ControlsLock lock(ui->omnibridgeTab);
        if (ui->programAllOBXCheckBox->isChecked()) {
            programAllOBX();
        } else {
            // This branch does the pausing and clearing that programAllOBX does for itself in the
            // other one.
            deviceManager->setPaused(true);
            clearCurrentValues();
            programOneOBX(deviceManager->getCurrentDeviceUID());
            deviceManager->setPaused(false);
        }
    }
    flashSelectedDevice();
}

// Checks just the two combo boxes, since a spin box always holds a number. The controller text is
// used only to begin the error message, which is why Program All can pass its own title.
bool VMQConfigurationFrame::omnibridgeValuesChosen(const QString& controller)
{
    // A read that reported a value outside the combo boxes leaves them
    // without an item; index + 1 would then write 0.
    QStringList missing;
    if (ui->raylinkVersionComboBox->currentIndex() < 0)
        missing << tr("Raylink Mode");
    if (ui->numberOfPortsComboBox->currentIndex() < 0)
        missing << tr("Number of Ports");
    if (missing.isEmpty())
        return true;
    Q_EMIT logMessage(tr("ERROR: %1 has no value for %2; nothing was programmed")
                          .arg(controller, missing.join(tr(" and "))));
    return false;
}
