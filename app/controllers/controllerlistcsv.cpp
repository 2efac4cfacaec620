/*
 * Builds the controller list as one CSV string: a heading, an empty line, then a row per device in
 * the order the manager lists the ids.
 */
#include "controllers/controllerlistcsv.h"

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"

QString ControllerListCsv::text(DeviceManager& manager)
{
    QString csv = QStringLiteral("Controller Name,Serial Number / IP Address \n\n");
    const QList<int> uids = manager.listDevicesIDs();
    for (int uid : uids) {
        // USB devices are identified by serial number, all others by their ip property, so the
        // second column holds either.
        if (manager.getDeviceProperty(uid, QStringLiteral("interface_type")).toUInt() == InterfaceType::Usb)
            csv += manager.getProductName(uid) + QLatin1Char(',') + manager.getSerialNumberString(uid);
        else
            csv += manager.getDeviceProperty(uid, QStringLiteral("name")).toString() + QLatin1Char(',')
                + manager.getDeviceProperty(uid, QStringLiteral("ip")).toString();
        csv += QLatin1Char('\n');
    }
    return csv;
}
