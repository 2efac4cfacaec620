#ifndef VERDALO_CONTROLLERLISTCSV_H
#define VERDALO_CONTROLLERLISTCSV_H

#include <QString>

class DeviceManager;

// The list of controllers the user can save: a header, then one line per
// controller the manager knows, in its order: a USB controller by product
// name and serial number, any other by name and IP address.
class ControllerListCsv
{
public:
    static QString text(DeviceManager& manager);
};

#endif
