// The Linkwell Pro tab: DMX mode, power mode, power-off delay and, from
// firmware 10 on, the Raylink protocol version, for the current controller
// or every known Linkwell Pro.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/questionbox.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/controllerkind.h"
#include "supplyconfig/controlslock.h"
#include "supplyconfig/linkwellprosettings.h"
#include "ui_vmqconfigurationframe.h"

#include <QStringList>

using namespace SupplyConfig::LinkwellPro;

// Writes the choices on the Linkwell Pro tab to one controller or, once the user confirms, to each
// Linkwell Pro in the device list, and asks the current controller for its settings. Both ways of
// programming end in programOneLWPro, which takes the values from the widgets but the name,
// address and firmware from the controller given by uid. It pauses the device manager around its
// writes, so callers need not. The widgets are shared with the read-back code, which fills them
// from reported values, so a read changes what the next Program writes.
void VMQConfigurationFrame::programOneLWPro(int uid)
{
    const QString name = deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString();
    const QString ip = deviceManager->getDeviceProperty(uid, QStringLiteral("ip")).toString();
    // The tab may still be enabled from a controller of another class; its
    // values mean nothing to anything but a Linkwell Pro.
    if (!SupplyConfig::ControllerKind::linkwellProAt(*deviceManager, uid)) {
        Q_EMIT logMessage(tr("ERROR: %1 (%2) is not a Linkwell Pro; nothing was programmed").arg(name, ip));
        return;
    }

    // The check above returns before this point, so a rejected controller leaves the paused state
    // as it was. A return added below here would have to lift the pause first.
    deviceManager->setPaused(true);
    QStringList refused;
    // A refused property does not stop the writes after it; its name is kept for the log line at
    // the end.
    auto write = [&](const QString& property, int value) {
        if (!deviceManager->setDeviceProperty(uid, property, value))
            refused << property;
    };

    const int powerIndex = ui->powerModeComboBox->currentIndex();
    // The combo box gives -1 when nothing is selected. This test also keeps the index inside the
    // PowerModes table, and without a known mode neither powerTime nor powerMode is written.
    const bool knownPowerMode = powerIndex >= 0 && powerIndex < PowerModeCount;
    QString delayText;
    if (knownPowerMode && PowerModes[powerIndex].hasDelay) {
        delayText = QString::number(ui->minSpinBox->value()) + tr(" min.");
        // The spin box holds minutes and the property seconds; showDeviceValue divides by the same
        // constant on the way back.
        write(QStringLiteral("powerTime"), ui->minSpinBox->value() * SecondsPerMinute);
    }

    QString dmxText = tr("DMX mode unchanged");
    // Neither button is checked after a controller reported an unknown mode. Then dmxMode is not
    // written and the log says it is unchanged.
    if (ui->normalModeRadioButton->isChecked()) {
        write(QStringLiteral("dmxMode"), DmxMode::Normal);
        dmxText = tr("normal DMX mode");
    } else if (ui->passThroughRadioButton->isChecked()) {
        write(QStringLiteral("dmxMode"), DmxMode::BackwardCompatible);
        dmxText = tr("backwards compatible DMX mode");
    }

    QString powerText;
    if (knownPowerMode) {
        write(QStringLiteral("powerMode"), PowerModes[powerIndex].value);
        switch (powerIndex) {
        case PowerEnabledIndex:
            powerText = tr("enable power mode");
            break;
        case PowerDisabledIndex:
            powerText = tr("disable power mode");
            break;
        case OffAfterNoDataIndex:
            powerText = tr("turn off after no data mode") + QStringLiteral(" for ") + delayText;
            break;
        default:
            powerText = tr("turn off after black data mode") + QStringLiteral(" for ") + delayText;
            break;
        }
    }

    const int firmware = parseFirmwareVersion(deviceManager->getDeviceProperty(uid, QStringLiteral("version_string")));
    QString programmed;
    if (firmware < FirstProtocolChoiceFirmware) {
        // Passing the strings to one arg() call replaces the markers in a single pass, so a "%1"
        // inside a controller's name is not taken for a marker.
        programmed = tr("%1 (%2) was programmed to %3 and %4").arg(name, ip, dmxText, powerText);
    } else {
        const QString versionText = ui->protocolVersionComboBox->currentText();
        // The items stand for versions counted from 1: index 0 writes 1, index 1 writes 2.
        const int version = ui->protocolVersionComboBox->currentIndex() + 1;
        write(QStringLiteral("raylinkVersion"), version);
        // The device box shows the current controller only.
        if (uid == deviceManager->getCurrentDeviceUID())
            ui->protocolLabel->setText(tr("Raylink v%1").arg(version));
        programmed = tr("%1 (%2) was programmed to %3, %4 and %5").arg(name, ip, dmxText, powerText, versionText);
    }

    if (refused.isEmpty())
        Q_EMIT logMessage(programmed);
    else
        Q_EMIT logMessage(tr("ERROR: %1 (%2) was not programmed: %3 refused")
                              .arg(name, ip, refused.join(QStringLiteral(", "))));
    deviceManager->setPaused(false);
}

void VMQConfigurationFrame::programAllLWPro()
{
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered Linkwell Pro.\n\nAre you "
                         "sure you want to continue?")))
        return;
    const QList<int> uids = deviceManager->listDevicesIDs();
    // Controllers of other classes are skipped here without a word; programOneLWPro would log an
    // error for each of them.
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        if (SupplyConfig::ControllerKind::linkwellProAt(*deviceManager, *uid))
            programOneLWPro(*uid);
    }
    Q_EMIT logMessage(tr("Done programming all Linkwell Pro"));
}

void VMQConfigurationFrame::on_readLWProButton_pressed()
{
    const bool choosesProtocol =
        parseFirmwareVersion(deviceManager->getCurrentDeviceProperty(QStringLiteral("version_string")))
        >= FirstProtocolChoiceFirmware;
    // Visibility is settled before the reads because showDeviceValue drops a reported
    // raylinkVersion while the combo box is hidden.
    ui->protocolVersionLabel->setVisible(choosesProtocol);
    ui->protocolVersionComboBox->setVisible(choosesProtocol);
    deviceManager->readCurrentDeviceProperty(QStringLiteral("dmxMode"));
    deviceManager->readCurrentDeviceProperty(QStringLiteral("powerMode"));
    deviceManager->readCurrentDeviceProperty(QStringLiteral("powerTime"));
    if (choosesProtocol)
        deviceManager->readCurrentDeviceProperty(QStringLiteral("raylinkVersion"));
}

void VMQConfigurationFrame::on_programLWProButton_pressed()
{
    {
        // The inner block ends the lock's life before the signal and the warning update below,
        // which run after programming has finished.
        const ControlsLock lock(ui->linkwellProTab);
        if (ui->programAllLWProCheckBox->isChecked())
            programAllLWPro();
        else
            programOneLWPro(deviceManager->getCurrentDeviceUID());
    }
    Q_EMIT disableButtonsForLWg2(ui->passThroughRadioButton->isChecked()
                                 || ui->powerModeComboBox->currentIndex() == PowerDisabledIndex);
    flashSelectedDevice();
    updateLWProWarning();
}

void VMQConfigurationFrame::on_powerModeComboBox_currentIndexChanged(int index)
{
    // Only the two modes that switch off after a wait use the minutes, so the field is disabled
    // for the others and for no selection (-1).
    enablePowerTime(index == OffAfterNoDataIndex || index == OffAfterBlackDataIndex);
}
