#ifndef VERDALO_TESTS_CONTROLLERBAR_H
#define VERDALO_TESTS_CONTROLLERBAR_H

#include "controllers/devicectrlsmanager.h"
#include "controllers/devicemanager.h"
#include "controllers/displaydevice.h"
#include "controllers/portctrlsmanager.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>

// What the controller manager's bar shows, read from its real widgets.
namespace ControllerBar {

inline QComboBox* controllerCombo(DeviceManager& manager)
{
    return manager.findChild<QComboBox*>(QStringLiteral("controllers_comboBox"));
}

// The texts of the controller list's entries, separators as "".
inline QStringList entries(DeviceManager& manager)
{
    QStringList texts;
    QComboBox* combo = controllerCombo(manager);
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The open popup of the controller list asks for the list again.
inline void openControllerList(DeviceManager& manager)
{
    manager.findChild<DeviceCtrlsManager*>(QStringLiteral("deviceCtrlsWidget"))->handlePrepareList();
}

inline QStringList listedNames(DeviceManager& manager)
{
    QStringList names;
    for (const DisplayDevice* device : manager.getDisplayDevices())
        names << device->name();
    return names;
}

inline PortCtrlsManager* ports(DeviceManager& manager)
{
    return manager.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
}

inline QLabel* firmwareLabel(DeviceManager& manager)
{
    return manager.findChild<QLabel*>(QStringLiteral("firmwareVersionLabel"));
}

inline QLabel* picture(DeviceManager& manager)
{
    return manager.findChild<QLabel*>(QStringLiteral("controllerImageLabel"));
}

} // namespace ControllerBar

#endif
