// The device box: the selected controller's identity, and its name, IP
// address and universe set from the frame.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/overridecursorguard.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/deviceaddress.h"
#include "supplyconfig/devicevalue.h"
#include "ui_vmqconfigurationframe.h"

#include <algorithm>

namespace {

// A controller takes its new address only after it has restarted its
// network interface.
const int NewAddressSettleSeconds = 8;

// Names travel as Latin-1 text: anything else would arrive as "?".
bool isLatin1(const QString& text)
{
    // Compares UTF-16 units, so U+00FF passes while U+0141 is refused, as is any character stored
    // as a surrogate pair. An empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

// Shows the current controller's properties, reading a missing universe as 0. Setting the address
// text also runs ipTextChanged, so this decides whether the set address button can be used.
void VMQConfigurationFrame::fillDeviceInfo()
{
    if (deviceManager->getCurrentDeviceUID() == DeviceManager::AllSuppliesUid)
        return;
    ui->name->setText(deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString());
    // The beginning of a long name is what tells controllers apart.
    ui->name->setCursorPosition(0);
    ui->serialNumberLabel->setText(
        deviceManager->getCurrentDeviceProperty(QStringLiteral("serial_number_string")).toString().toUpper());

    const bool usb = quint32(SupplyConfig::deviceNumber(deviceManager->getCurrentDeviceProperty(
                         QStringLiteral("interface_type"))))
        == InterfaceType::Usb;
    if (usb) {
        // A USB controller has no network settings. The fields are overwritten all the same, or
        // they would still show those of the controller selected before.
        ui->address->setText(tr("not applicable"));
        ui->universeSpinBox->setValue(0);
        ui->macLabel->setText(tr("not applicable"));
        ui->protocolLabel->setText(tr("not applicable"));
        return;
    }
    ui->address->setText(deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString());
    // A controller the library knows no address of has nothing to reach.
    const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    // The outcome is shown by hasReachableDevice, the slot connected to the manager's
    // deviceIsReachable signal.
    if (!ip.isEmpty())
        deviceManager->checkIpReachable(ip);
    ui->universeSpinBox->setValue(
        SupplyConfig::deviceNumber(deviceManager->getCurrentDeviceProperty(QStringLiteral("universe"))));
    ui->macLabel->setText(deviceManager->getCurrentDeviceProperty(QStringLiteral("mac_address")).toString());
    ui->protocolLabel->setText(
        tr("Raylink v%1").arg(deviceManager->getCurrentDeviceProperty(QStringLiteral("protocol_version")).toString()));
}

// Shows the address in black when the controller answers and in red when it does not. Only an
// unreachable one takes the keyboard focus, with the cursor at the start, ready for a correction.
void VMQConfigurationFrame::hasReachableDevice(bool isReachable)
{
    QPalette palette = ui->address->palette();
    // Setting all colour groups keeps the colour visible while the field is disabled or its window
    // is inactive.
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(isReachable ? QColor(0, 0, 0) : QColor(255, 0, 0)));
    ui->address->setPalette(palette);
    if (!isReachable) {
        ui->address->setFocus();
        ui->address->setCursorPosition(0);
    }
}

void VMQConfigurationFrame::ipTextChanged(QString text)
{
    ui->setAddressButton->setEnabled(SupplyConfig::DeviceAddress::isUsable(text));
}

void VMQConfigurationFrame::on_setNameButton_clicked()
{
    // Read before the change, because the log lines name the controller by its old name.
    const QString oldName = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
    const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    deviceManager->setRestoreLastPort(false);
    const QString newName = ui->name->text();
    if (!isLatin1(newName)) {
        Q_EMIT logMessage(tr("ERROR: %1 (%2) cannot be given the name %3: a name can hold only Latin-1 characters")
                              .arg(oldName, ip, newName));
        return;
    }
    // The flash is reached only when this succeeds, so full white tells the installer that the
    // name was accepted.
    if (!deviceManager->setCurrentDeviceProperty(QStringLiteral("name"), newName)) {
        Q_EMIT logMessage(tr("ERROR: %1 (%2) could not be given the name %3").arg(oldName, ip, newName));
        return;
    }
    Q_EMIT logMessage(tr("%1 (%2) was given the name %3").arg(oldName, ip, newName));
    flashSelectedDevice();
}

// Sends the address in canonical form, waits for the controller to settle, and only then flashes
// it and logs the change. The old address is read first, since the log line shows both.
void VMQConfigurationFrame::on_setAddressButton_clicked()
{
    const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
    const QString oldAddress = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    const QString typed = ui->address->text();
    deviceManager->setRestoreLastPort(false);
    // The canonical text is what the duplicate check compares, what is sent
    // and what the log shows.
    const QString newAddress = SupplyConfig::DeviceAddress::canonical(typed);
    if (newAddress.isEmpty()) {
        // Logs the text as typed, because the canonical form is empty here.
        Q_EMIT logMessage(tr("%1 is not a valid IP address, not setting address").arg(typed));
        return;
    }
    // A refused address ends here, so the wait, the flash and the success line below all stand for
    // an accepted change.
    if (!deviceManager->setCurrentDeviceIP(newAddress))
        return;
    {
        OverrideCursorGuard busy(Qt::WaitCursor);
        // The flash has to follow this wait: started earlier, its three seconds would be over
        // before the eight needed for the new address.
        sleepSeconds(NewAddressSettleSeconds);
    }
    flashSelectedDevice();
    Q_EMIT logMessage(tr("%1 (%2) IP address was set to %3").arg(name, oldAddress, newAddress));
}

// The name and address do not change with the universe, so they can be read after the write, for
// the error line here or by logDeviceMessage on success.
void VMQConfigurationFrame::on_setUniverseButton_clicked()
{
    deviceManager->setRestoreLastPort(false);
    const int universe = ui->universeSpinBox->value();
    if (!deviceManager->setCurrentDeviceProperty(QStringLiteral("universe"), universe)) {
        const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
        const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
        Q_EMIT logMessage(tr("ERROR: %1 (%2) could not have its universe set to %3").arg(name, ip).arg(universe));
        return;
    }
    logDeviceMessage(tr("had its universe set to %1").arg(universe));
    flashSelectedDevice();
}

void VMQConfigurationFrame::logDeviceMessage(const QString& text)
{
    const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
    const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    // One arg call fills all three places in a single pass, so a name that contains "%2" is shown
    // as it is.
    Q_EMIT logMessage(tr("%1 (%2) %3").arg(name, ip, text));
}
