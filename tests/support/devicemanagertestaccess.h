#ifndef VERDALO_TESTS_DEVICEMANAGERTESTACCESS_H
#define VERDALO_TESTS_DEVICEMANAGERTESTACCESS_H

#include "controllers/devicemanager.h"
#include "controllers/displaydevice.h"
#include "controllers/rigcoreinterface.h"

#include <QList>
#include <QString>

// Puts the controller manager into a selection state directly, the way
// discovery and the selection of a controller leave it, so the operations
// that depend on the selection can be tested on their own.
class DeviceManagerTestAccess
{
public:
    // The controllers discovery has announced, in order.
    static void setKnownControllers(DeviceManager& manager, const QList<int>& uids) { manager.deviceUids = uids; }

    // uid may be a real uid, a placeholder, DeviceManager::AllSuppliesUid
    // or DeviceManager::NoControllerUid.
    static void select(DeviceManager& manager, int uid, bool connected)
    {
        manager.currentUid = uid;
        manager.allSupplies = uid == DeviceManager::AllSuppliesUid;
        manager.controllerConnected = connected;
    }

    // The outputs as the port controls last delivered them.
    static void selectOutputs(DeviceManager& manager, int portIndex, bool allPorts)
    {
        manager.currentPortIndex = portIndex;
        manager.allPorts = allPorts;
    }

    // A controller in the list the bar offers, as discovery enters it. The
    // manager owns its descriptors: pass one made with new.
    static void listController(DeviceManager& manager, DisplayDevice* device)
    {
        manager.displayDevices.append(device);
        manager.displayDeviceByUid.insert(device->uid(), device);
    }

    static void enterAddress(DeviceManager& manager, const QString& ip, int uid) { manager.uidByIp.insert(ip, uid); }
    static bool knowsAddress(const DeviceManager& manager, const QString& ip) { return manager.uidByIp.contains(ip); }
    static void setFirmwareUpdateUid(DeviceManager& manager, int uid) { manager.pvProUpdateUid = uid; }

    static bool isConnected(const DeviceManager& manager) { return manager.controllerConnected; }
    static int firmwareUpdateUid(const DeviceManager& manager) { return manager.pvProUpdateUid; }
    static qulonglong ethernetRevision(DeviceManager& manager, int uid) { return manager.getEthernetFWRevision(uid); }
    static void setClosing(DeviceManager& manager) { manager.closing = true; }

    static int currentPortIndex(const DeviceManager& manager) { return manager.currentPortIndex; }
    static bool allPorts(const DeviceManager& manager) { return manager.allPorts; }
    static bool allSupplies(const DeviceManager& manager) { return manager.allSupplies; }
    static bool skipsFlarionHXT(const DeviceManager& manager) { return manager.skipFlarionHXT; }
    static bool restoresLastPort(const DeviceManager& manager) { return manager.restoreLastPort; }
    static bool isClosing(const DeviceManager& manager) { return manager.closing; }
    // The library's fixture reports reach the manager as start-up connects
    // them, without the rest of start-up.
    static void passFixtureReports(DeviceManager& manager)
    {
        QObject::connect(manager.getRigcoreInterface(), &RigcoreInterface::discoveredFixture, &manager,
                         &DeviceManager::handleDiscoveredFixture);
    }
};

#endif
