// Closing USB connections, the reachability of Raylink addresses and the
// change of a controller's address.

#include "devicemanager.h"

#include "devicecodes.h"
#include "prompts.h"
#include "rigcoreinterface.h"

#include <QCoreApplication>

// A fake device, one that is not a discovered and connected USB device, and the uid held in
// pvProUpdateUid all end here without a disconnect. The player's hand-back comes before those
// tests, so it is sent whichever of them fails later.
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

void DeviceManager::disconnectFromAllSupplies(bool alwaysDisconnect)
{
    if (!allSupplies) {
        disconnectFromUSBDevice(currentUid, alwaysDisconnect);
        return;
    }
    // A copy is walked because disconnectFromUSBDevice can run the event loop, and a handler that
    // changed deviceUids there would upset a loop over the member itself.
    const QList<int> uids = deviceUids;
    for (const int uid : uids)
        disconnectFromUSBDevice(uid, alwaysDisconnect);
}

// The answer goes out through deviceIsReachable, with a log line when it is no. The return value
// is true both ways, so a caller gets no verdict from it.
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
    // Controllers on other interfaces are not tested: the result is true and no signal is sent.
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
    // The old address has to be read and its key dropped before the last line overwrites the
    // property, which is where that key comes from.
    uidByIp.remove(getDeviceProperty(currentUid, QStringLiteral("ip")).toString());
    uidByIp.insert(ipAddress, currentUid);
    return rigcoreInterface->setDeviceProperty(currentUid, QStringLiteral("ip"), ipAddress);
}
