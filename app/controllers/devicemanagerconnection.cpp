// Selecting a controller, a placeholder or All Supplies; opening and closing
// USB connections; USB faults; the reachability of Raylink addresses and the
// change of a controller's address; the picture and the product page.

#include "common/applogging.h"
#include "common/settingskeys.h"
#include "controllers/devicemanager.h"

#include "ui_devicemanager.h"

#include "common/prompts.h"
#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "controllers/productresourcelibrary.h"
#include "controllers/rigcoreinterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QSettings>
#include <QUrl>

namespace {

const QString ResourcePathPrefix = QStringLiteral(":/VerdaloPro/Resources/");

// The fault ids with which the USB controllers report that they are gone:
// show player, Enttec-protocol interface, USB DMX box, compact controller.
bool isUsbLossFault(quint32 faultID)
{
    return faultID == 1 || faultID == 17 || faultID == 49 || faultID == 51;
}

} // namespace

// Selection -----------------------------------------------------------------

void DeviceManager::handleDeviceChanged(int uid)
{
    // The stored output is restored only for the automatic connections,
    // never after the user picked a controller.
    restoreLastPort = false;
    connectToController(uid);
}

void DeviceManager::connectToController(int uID)
{
    Q_EMIT useTimer(false);
    ui->firmwareVersionLabel->clear();
    if (QSettings().value(DeviceManagerKeys::SendBlackWhenChangingSupplies, DeviceManagerKeys::DefaultSendBlackWhenChangingSupplies).toBool())
        sendBlackToAll();
    paused = true;

    // allSupplies still describes the previous selection: this closes the
    // previous controller, or every USB controller after All Supplies.
    if (uID < AllSuppliesUid)
        disconnectFromAllSupplies(false);
    controllerConnected = false;

    ProductResourceLibrary& library = ProductResourceLibrary::instance();
    library.setImagePathPrefix(ResourcePathPrefix);
    currentUid = uID;
    allSupplies = uID == AllSuppliesUid;
    const quint32 interfaceType = getInterfaceType(uID);

    if (isFakeDevice(uID)) {
        updateFakeDeviceInfo(&library);
    } else {
        updateControllerImage(allSupplies ? QString() : library.imageFileNameOf(currentUid, this));
        ui->infoButton->setEnabled(true);
        if (allSupplies) {
            connectToAllSupplies();
            showControllerText(QString(), true);
        } else {
            // The list must not open in the middle of a selection.
            ui->deviceCtrlsWidget->setPopupDisabled(true);
            QString text = displayText(uID);
            if (interfaceType == InterfaceType::Usb) {
                connectToUSBDevice(uID);
            } else {
                setFirmwareStr(uID);
                controllerConnected = isDeviceDiscovered(uID);
            }
            if (!controllerConnected && !text.contains(notConnectedSuffix())) {
                text += notConnectedSuffix();
                showControllerText(text, false);
            }
            if (controllerConnected) {
                if (displayText(uID) == text)
                    showControllerText(text, false);
                if (interfaceType == InterfaceType::Usb && getDeviceType(uID) == int(DeviceType::PortivaPro))
                    checkForPVProUpdates(uID);
                else if (interfaceType == InterfaceType::Raylink)
                    Q_EMIT logAppend(tr("Connecting to %1").arg(text));
                updatePortsMenu(uID);
                if (restoreLastPort)
                    ui->portCtrlsWidget->setPortIndex(QSettings().value(DeviceManagerKeys::PortIndex, DeviceManagerKeys::DefaultPortIndex).toInt());
            }
            ui->deviceCtrlsWidget->setPopupDisabled(false);
        }
    }

    Q_EMIT disableButtonsForLWg2(false);
    Q_EMIT enableCenterFrame(controllerConnected);
    Q_EMIT prepareForUpdateDmxControlsStatus(controllerConnected);
    if (!allSupplies)
        ui->portCtrlsWidget->setEnabled(controllerConnected);
    if (!isFakeDevice(currentUid))
        Q_EMIT newControllerSelected(allSupplies);

    if (controllerConnected) {
        if (!allSupplies) {
            switch (getCurrentDeviceProperty(QStringLiteral("device_type")).toUInt()) {
            case DeviceType::LinkwellPro:
                // The answers come back as property values.
                readCurrentDeviceProperty(QStringLiteral("dmxMode"));
                readCurrentDeviceProperty(QStringLiteral("powerMode"));
                break;
            case DeviceType::VivraPlayer:
                QApplication::setOverrideCursor(Qt::WaitCursor);
                setCurrentDeviceProperty(QStringLiteral("vpx_playback"), QStringList{QStringLiteral("passthrough")});
                QApplication::restoreOverrideCursor();
                break;
            default:
                Q_EMIT disableButtonsForLWg2(false);
                break;
            }
            Q_EMIT prepareFrame(false, false);
        }
        if (getInterfaceType(currentUid) == InterfaceType::Raylink)
            checkCurrentDeviceReachable();
    }

    paused = false;
    Q_EMIT useTimer(true);
}

// USB connections -----------------------------------------------------------

bool DeviceManager::openUsbConnection(int uid)
{
    const bool opened = rigcoreInterface->usbConnect(uid);
    if (opened)
        reportedUnavailable.remove(uid);
    return opened;
}

// Opening another controller (a player programmed in turn, say) says
// nothing about the current one, whose output must go on or stay stopped.
// Under All Supplies one more open controller is enough to send.
void DeviceManager::noteConnection(int uID, bool opened)
{
    if (uID == currentUid)
        controllerConnected = opened;
    else if (currentUid == AllSuppliesUid && opened)
        controllerConnected = true;
}

void DeviceManager::connectToUSBDevice(int uID)
{
    if (isFakeDevice(uID))
        return;
    if (getDeviceProperty(uID, QStringLiteral("connected")).toBool()) {
        noteConnection(uID, true);
        reportedUnavailable.remove(uID);
        setFirmwareStr(uID);
        Q_EMIT logAppend(tr("Already connected to %1").arg(getDeviceName(uID)));
    } else if (isDeviceDiscovered(uID)) {
        const bool opened = openUsbConnection(uID);
        noteConnection(uID, opened);
        Q_EMIT logAppend(tr("Connecting to %1").arg(setFirmwareStr(uID)));
        if (opened && uID == currentUid)
            checkForCX3Updates(uID);
    } else if (getInterfaceType(uID) == InterfaceType::Usb) {
        reportUnavailable(uID);
    }
}

void DeviceManager::disconnectFromUSBDevice(int uID, bool alwaysDisconnect)
{
    Q_UNUSED(alwaysDisconnect)
    if (isFakeDevice(uID))
        return;
    if (getDeviceType(uID) == int(DeviceType::VivraPlayer)) {
        // A player left in pass-through would stay dark without the
        // program: hand it back to its own effect first.
        QCoreApplication::processEvents();
        rigcoreInterface->setDeviceProperty(uID, QStringLiteral("vpx_playback"),
                                            QStringList{QStringLiteral("active_effect")});
        QCoreApplication::processEvents();
    }
    // A Portiva Pro whose firmware update is on offer stays open.
    if (getInterfaceType(uID) == InterfaceType::Usb && isDeviceDiscovered(uID)
        && getDeviceProperty(uID, QStringLiteral("connected")).toBool() && uID != pvProUpdateUid) {
        rigcoreInterface->usbDisconnect(uID);
        Q_EMIT logAppend(tr("- Disconnecting from %1").arg(getDeviceName(uID)));
    }
}

void DeviceManager::connectVivraPlayerToProgram(int uid)
{
    rigcoreInterface->setDeviceProperty(uid, QStringLiteral("vpx_playback"), QStringList{QStringLiteral("passthrough")});
}

void DeviceManager::connectToAllSupplies()
{
    int total = 0;
    int connected = 0;
    bool usbConnected = false;
    const QList<int> uids = deviceUids;
    for (const int uid : uids) {
        if (getInterfaceType(uid) == InterfaceType::Usb) {
            // Opening USB controllers takes a while.
            if (!usbConnected)
                Q_EMIT logAppend(tr("Just a moment..."));
            ++total;
            bool open = getDeviceProperty(uid, QStringLiteral("connected")).toBool();
            if (!open && isDeviceDiscovered(uid))
                open = openUsbConnection(uid);
            if (open) {
                ++connected;
                usbConnected = true;
                if (getDeviceType(uid) == int(DeviceType::VivraPlayer))
                    connectVivraPlayerToProgram(uid);
            }
        } else if (isDeviceDiscovered(uid)) {
            ++total;
            ++connected;
        }
    }
    Q_EMIT logAppend(tr("Connected to %1/%2 devices").arg(connected).arg(total));
    controllerConnected = connected >= 1;
    if (!controllerConnected)
        return;
    Q_EMIT prepareFrame(false, allSupplies);
    ui->portCtrlsWidget->setEnabled(true);
    updatePortsMenu(currentUid);
}

void DeviceManager::disconnectFromAllSupplies(bool alwaysDisconnect)
{
    if (!allSupplies) {
        disconnectFromUSBDevice(currentUid, alwaysDisconnect);
        return;
    }
    const QList<int> uids = deviceUids;
    for (const int uid : uids)
        disconnectFromUSBDevice(uid, alwaysDisconnect);
}

// Faults --------------------------------------------------------------------

void DeviceManager::reportUnavailable(int uid)
{
    reportedUnavailable.insert(uid);
    if (!closing) {
        Verdalo::Prompts::critical(this, tr("Rigcore Update"),
                                   tr("%1 is no longer available (ID: %2)").arg(getDeviceName(uid)).arg(uid),
                                   QMessageBox::Ok);
    }
    setDeviceAsUnavailable(uid);
}

void DeviceManager::handleDeviceFault(qint32 uID, quint32 faultID)
{
    if (getInterfaceType(uID) != InterfaceType::Usb || !isUsbLossFault(faultID))
        return;
    // A lost controller keeps failing, on every effect tick that reaches it,
    // also while the box waits for the user: one box per loss is enough.
    if (reportedUnavailable.contains(uID)) {
        setDeviceAsUnavailable(uID);
        return;
    }
    reportUnavailable(uID);
}

void DeviceManager::updateUnavailableDescriptor(int uid, const QString& text)
{
    if (DisplayDevice* descriptor = displayDeviceByUid.value(uid)) {
        descriptor->setName(text);
        descriptor->setDiscovered(false);
    }
}

void DeviceManager::setDeviceAsUnavailable(int uID)
{
    if (uID != currentUid)
        return;
    const QString name = getDeviceName(uID);
    if (currentControllerText().contains(name)) {
        const QString text = name + notConnectedSuffix();
        showControllerText(text, allSupplies);
        updateUnavailableDescriptor(uID, text);
    }
    ui->portCtrlsWidget->setEnabled(false);
    currentUid = NoControllerUid;
    controllerConnected = false;
    ui->dmxRangeCtrlsWidget->setEnabled(false);
    Q_EMIT enableCenterFrame(false);
}

// Reachability and addresses --------------------------------------------------

bool DeviceManager::checkIpReachable(const QString& ip)
{
    if (rigcoreInterface->isIpReachable(ip)) {
        Q_EMIT deviceIsReachable(true);
    } else {
        Q_EMIT deviceIsReachable(false);
        Q_EMIT logAppend(tr("*  %1 might not be reachable through the current network settings").arg(ip));
    }
    return true;
}

bool DeviceManager::checkCurrentDeviceReachable()
{
    if (getInterfaceType(currentUid) != InterfaceType::Raylink)
        return true;
    return checkIpReachable(getDeviceProperty(currentUid, QStringLiteral("ip")).toString());
}

bool DeviceManager::setCurrentDeviceIP(QString ipAddress)
{
    if (uidByIp.contains(ipAddress)) {
        Verdalo::Prompts::information(
            this, tr("Duplicate IP addresses"),
            tr("This IP address is already in use!\nPlease choose another IP address and try again."),
            QMessageBox::Ok);
        return false;
    }
    checkIpReachable(ipAddress);
    const QString oldAddress = getDeviceProperty(currentUid, QStringLiteral("ip")).toString();
    // The address table follows the controller only once it was told its
    // new address; otherwise the old address would look free.
    if (!rigcoreInterface->setDeviceProperty(currentUid, QStringLiteral("ip"), ipAddress)) {
        Q_EMIT logAppend(tr("ERROR: the IP address of %1 could not be set to %2").arg(getDeviceName(currentUid), ipAddress));
        return false;
    }
    uidByIp.remove(oldAddress);
    uidByIp.insert(ipAddress, currentUid);
    return true;
}

// Picture and product page ----------------------------------------------------

void DeviceManager::updateControllerImage(const QString& path)
{
    if (path.isEmpty())
        ui->controllerImageLabel->clear();
    else
        ui->controllerImageLabel->setPixmap(QPixmap(path));
}

void DeviceManager::updateFakeDeviceInfo(ProductResourceLibrary* library)
{
    if (!isFakeDevice(currentUid) || !library)
        return;
    ui->infoButton->setEnabled(true);
    const quint16 productType = getDeviceType(currentUid) == int(DeviceType::Cuebox3)
        ? ProductResourceLibrary::Cuebox3Code
        : ProductResourceLibrary::PortivaProCode;
    updateControllerImage(library->imageFileName(productType));
    ui->portCtrlsWidget->setEnabled(false);
    showControllerText(displayText(currentUid), allSupplies);
}

bool DeviceManager::openWebPage(const QString& url)
{
    const QUrl page(url, QUrl::StrictMode);
    const QString scheme = page.scheme().toLower();
    // Addresses come from version files and settings: only web pages are
    // handed to the desktop, never a local file or a program to run.
    if (!page.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The address itself may carry credentials: only its scheme is told.
        if (!url.isEmpty())
            qCDebug(lcApp).noquote() << QStringLiteral("Not opening a page of scheme \"%1\": only http and https pages are opened")
                                      .arg(page.scheme());
        return false;
    }
    paused = true;
    const bool opened = Verdalo::Prompts::openUrl(page);
    paused = false;
    return opened;
}

void DeviceManager::on_infoButton_clicked()
{
    const ProductResourceLibrary& library = ProductResourceLibrary::instance();
    QString url;
    if (isFakeDevice(currentUid)) {
        url = library.productPageUrl(quint16(getDeviceProperty(currentUid, QStringLiteral("productType")).toUInt()));
    } else if (getDeviceType(currentUid) == int(DeviceType::PellisSupplyB)) {
        const QString host = QSettings()
                                 .value(QLatin1String(ProductResourceLibrary::ProductSiteHostKey),
                                        QLatin1String(ProductResourceLibrary::DefaultProductSiteHost))
                                 .toString();
        url = QStringLiteral("http://") + host + QStringLiteral("/ls/orvane/");
    } else {
        url = library.productPageUrlOf(currentUid, this);
    }
    openWebPage(url);
}
