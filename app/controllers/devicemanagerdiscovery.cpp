// How the controller manager learns of controllers and keeps the controller
// list: the bridge's announcements, the refresh button, the natural-sort
// order of the list, and the automatic connection after a discovery.

#include "common/settingskeys.h"
#include "controllers/devicemanager.h"

#include "ui_devicemanager.h"

#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "controllers/productresourcelibrary.h"
#include "controllers/rigcoreinterface.h"

#include <QComboBox>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

// Numbers are written with ten digits, enough for any 32-bit value.
const int NumberWidth = 10;

bool sortByIp()
{
    return QSettings().value(DeviceManagerKeys::SortByIp, DeviceManagerKeys::DefaultSortByIp).toBool();
}

// The serial number a USB controller carries behind the ": " of its name;
// empty when the name is not of that form.
QString usbSerialOf(const QString& name)
{
    const QStringList parts = name.split(QStringLiteral(": "));
    return parts.size() == 2 ? parts.at(1) : QString();
}

} // namespace

QString DeviceManager::displayText(int uid)
{
    return updateStrForEthernetDevice(uid, getDeviceName(uid));
}

void DeviceManager::showControllerText(const QString& text, bool showAllSupplies)
{
    ui->deviceCtrlsWidget->setCurrentControllerText(text, showAllSupplies);
}

// Natural sort ----------------------------------------------------------------

QString DeviceManager::naturalSortKey(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    QString key = text.simplified();
    int position = 0;
    for (;;) {
        const QRegularExpressionMatch run = digits.match(key, position);
        if (!run.hasMatch())
            break;
        bool converted = false;
        const uint number = run.captured(1).toUInt(&converted);
        if (converted) {
            key.replace(run.capturedStart(1), run.capturedLength(1),
                        QStringLiteral("%1").arg(number, NumberWidth, 10, QLatin1Char('0')));
            key = key.toUpper();
        }
        // A run too long for a number is left as it is, and the search goes
        // on inside it.
        position = run.capturedStart(1) + NumberWidth;
    }
    return key;
}

void DeviceManager::rebuildControllerList()
{
    // The combo box keeps the descriptors it was handed until its next
    // refill: the old ones are deleted only after it has the new list.
    const QList<DisplayDevice*> previous = displayDevices;
    displayDevices.clear();
    displayDeviceByUid.clear();
    sortKeys.clear();

    const bool byIp = sortByIp();
    for (const int uid : qAsConst(deviceUids)) {
        QString key;
        if (byIp) {
            if (getInterfaceType(uid) == InterfaceType::Raylink)
                key = naturalSortKey(getDeviceProperty(uid, QStringLiteral("ip")).toString());
            else
                key = naturalSortKey(getDeviceName(uid).right(8));
            if (key.isEmpty())
                continue;
        } else {
            key = naturalSortKey(displayText(uid));
        }
        sortKeys.append(qMakePair(key, uid));
    }
    // Controllers with equal keys (two supplies of the same name) are all
    // listed, in the order of their uids.
    std::sort(sortKeys.begin(), sortKeys.end());

    for (const quint32 interfaceType : {InterfaceType::Usb, InterfaceType::Raylink}) {
        for (const auto& entry : qAsConst(sortKeys)) {
            const int uid = entry.second;
            if (getInterfaceType(uid) != interfaceType)
                continue;
            const bool discovered = isDeviceDiscovered(uid);
            QString text = displayText(uid);
            if (!discovered)
                text += notConnectedSuffix();
            auto* descriptor = new DisplayDevice(text, uid, false, ProductResourceLibrary::NoProductCode,
                                                 interfaceType, getDeviceType(uid), discovered, nullptr);
            displayDevices.append(descriptor);
            displayDeviceByUid.insert(uid, descriptor);
        }
    }
    ui->deviceCtrlsWidget->setDisplayDevices(displayDevices);
    qDeleteAll(previous);
}

void DeviceManager::handleRequestDevicesInfo(int devCount)
{
    const bool byIp = sortByIp();
    if (devCount != displayDevices.size() || byIp != sortedByIp) {
        rebuildControllerList();
        sortedByIp = byIp;
    }
    ui->deviceCtrlsWidget->setDisplayDevices(displayDevices);
}

// Announcements ---------------------------------------------------------------

bool DeviceManager::isLastSupply(int uid, quint32 interfaceType)
{
    QSettings settings;
    const quint32 lastInterface = settings.value(DeviceManagerKeys::LastSupplyInterface, 0).toUInt();
    if (interfaceType != lastInterface)
        return false;
    // Compared whole: a stored 10.0.0.1 must not pick the supply at
    // 10.0.0.12 that happens to answer first.
    if (interfaceType == InterfaceType::Raylink) {
        const QString wanted = settings.value(DeviceManagerKeys::LastSupplyIp, QString()).toString();
        return !wanted.isEmpty() && getDeviceProperty(uid, QStringLiteral("ip")).toString() == wanted;
    }
    if (interfaceType == InterfaceType::Usb) {
        const QString wanted = settings.value(DeviceManagerKeys::LastSupplySn, QString()).toString();
        return !wanted.isEmpty() && usbSerialOf(getDeviceName(uid)) == wanted;
    }
    return false;
}

void DeviceManager::handleDiscoveredDevice(int uID)
{
    const QString text = displayText(uID);
    const quint32 interfaceType = getInterfaceType(uID);
    const bool real = !isFakeDevice(uID);

    if (real && !deviceUids.contains(uID)) {
        deviceUids.append(uID);
        // Listed at the end until the next rebuild sorts it in.
        auto* descriptor = new DisplayDevice(text, uID, false, ProductResourceLibrary::NoProductCode, interfaceType,
                                             getDeviceType(uID), true, nullptr);
        displayDevices.append(descriptor);
        displayDeviceByUid.insert(uID, descriptor);
        if (interfaceType == InterfaceType::Raylink)
            uidByIp.insert(getDeviceProperty(uID, QStringLiteral("ip")).toString(), uID);
    }
    if (!real)
        ui->deviceCtrlsWidget->addPlaceholder(uID, text, getDeviceType(uID));

    if (!lastSupplySearchDone && real && isLastSupply(uID, interfaceType))
        connectToLastSupply(uID);

    if (!firstDeviceConnected && real && !controllerConnected) {
        firstDeviceConnected = true;
        connectToController(uID);
    }

    if (currentUid == AllSuppliesUid && interfaceType == InterfaceType::Usb)
        connectToUSBDevice(uID);
}

void DeviceManager::connectToLastSupply(int uID)
{
    lastSupplySearchDone = true;
    firstDeviceConnected = true;
    connectToController(uID);
}

void DeviceManager::handleUpdatedDevice(int uid)
{
    const quint32 interfaceType = getInterfaceType(uid);
    const bool discovered = isDeviceDiscovered(uid);
    DisplayDevice* descriptor = displayDeviceByUid.value(uid);
    if (descriptor)
        descriptor->setDiscovered(discovered);
    QString text = displayText(uid);

    if (interfaceType == InterfaceType::Raylink) {
        if (uid == currentUid) {
            if (discovered) {
                if (!frameRefreshed)
                    Q_EMIT refreshFrame();
                frameRefreshed = true;
                Q_EMIT enableCenterFrame(true);
                Q_EMIT prepareForUpdateDmxControlsStatus(true);
                setFirmwareStr(uid);
                controllerConnected = true;
            } else {
                // The effect output keeps going to the supply's address:
                // it may answer again.
                text += notConnectedSuffix();
                Q_EMIT enableCenterFrame(false);
                ui->portCtrlsWidget->setEnabled(false);
                Q_EMIT prepareForUpdateDmxControlsStatus(false);
                frameRefreshed = false;
            }
            showControllerText(text, allSupplies);
        }
        if (descriptor)
            descriptor->setName(text);
    } else if (interfaceType == InterfaceType::Usb) {
        if (discovered) {
            if (currentControllerText().contains(text))
                connectToController(uid);
            if (currentUid == AllSuppliesUid)
                connectToUSBDevice(uid);
            if (controllerConnected && uid == currentUid) {
                Q_EMIT refreshFrame();
                setFirmwareStr(uid);
            }
        } else if (!text.contains(notConnectedSuffix())) {
            text += notConnectedSuffix();
            if (descriptor)
                descriptor->setName(text);
        }
    }

    // The output list of a controller that stopped answering stays
    // disabled until it answers again.
    if (uid == currentUid && discovered)
        enablePorts(uid);
    Q_EMIT updateDevice(uid);
}

void DeviceManager::handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue)
{
    const bool linkwellPro = getCurrentDeviceProperty(QStringLiteral("device_type")).toUInt() == DeviceType::LinkwellPro;
    if (linkwellPro
        && (propertyName.compare(QLatin1String("powerMode"), Qt::CaseInsensitive) == 0
            || propertyName.compare(QLatin1String("dmxMode"), Qt::CaseInsensitive) == 0)) {
        const int mode = propertyValue.toInt();
        const bool disable = mode == 171 || mode == 1;
        Q_EMIT disableButtonsForLWg2(disable);
        if (disable)
            Q_EMIT selectVMQFrame();
    }
    Q_EMIT updatedDevice(uid, propertyName, propertyValue);
}

void DeviceManager::handleDiscoveredFixture(quint32 ipAddress, quint64 serialNum)
{
    if (getInterfaceType(currentUid) != InterfaceType::Usb) {
        // Only fixtures behind the selected supply are of interest.
        const QHostAddress address(getCurrentDeviceProperty(QStringLiteral("ip")).toString());
        bool isIpv4 = false;
        const quint32 currentAddress = address.toIPv4Address(&isIpv4);
        if ((isIpv4 ? currentAddress : 0) != ipAddress)
            return;
    }
    Q_EMIT discoveredFixture(serialNum);
}

// Refresh -------------------------------------------------------------------

void DeviceManager::on_refreshButton_clicked()
{
    restoreLastPort = false;
    uidByIp.clear();
    controllerConnected = false;
    Q_EMIT logAppend(tr("Refreshing device list"));
    if (auto* combo = ui->deviceCtrlsWidget->findChild<QComboBox*>(QStringLiteral("controllers_comboBox")))
        combo->setFocus();
    firstDeviceConnected = false;
    lastSupplySearchDone = true;
    frameRefreshed = false;
    const QString shownText = currentControllerText();
    Q_EMIT clearMapperList(false);

    const int selected = currentUid;
    disconnectFromAllSupplies(true);
    rigcoreInterface->queryDevices(false);
    rebuildControllerList();

    // A controller connected automatically meanwhile is the selection now.
    const int uid = controllerConnected ? currentUid : selected;
    if (isFakeDevice(uid)) {
        showControllerText(shownText, allSupplies);
        return;
    }
    QString text = displayText(uid);
    if (currentUid == AllSuppliesUid) {
        controllerConnected = true;
    } else if (isDeviceDiscovered(uid)) {
        enablePorts(uid);
        // Filling the output list lets events run: the controller may be
        // gone again.
        if (isDeviceDiscovered(uid)) {
            controllerConnected = true;
            Q_EMIT enableCenterFrame(true);
        } else {
            text += notConnectedSuffix();
        }
    } else {
        text += notConnectedSuffix();
    }
    showControllerText(text, allSupplies);
}
