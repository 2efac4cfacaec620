/*
 * Fills an entry of the controller list, either from given values or as a fake USB entry, and lets
 * a derived class rewrite its fields in place as a placeholder.
 */
#include "controllers/displaydevice.h"

#include "controllers/devicecodes.h"
#include "controllers/productresourcelibrary.h"

DisplayDevice::DisplayDevice(const QString& name, int uid, bool isFake, int productType, quint32 interfaceType,
                             int deviceType, bool isDiscovered, QObject* parent)
    : QObject(parent)
    , deviceName(name)
    , deviceUid(uid)
    , product(productType)
    , type(deviceType)
    , busType(interfaceType)
    , discovered(isDiscovered)
    , fake(isFake)
{
}

// Starts out fake and undiscovered with uid -1, an identity describePlaceholder can replace later.
DisplayDevice::DisplayDevice(QObject* parent)
    : DisplayDevice(QString(), -1, true, ProductResourceLibrary::NoProductCode, InterfaceType::Usb, 0, false, parent)
{
}

DisplayDevice::~DisplayDevice() = default;

void DisplayDevice::describePlaceholder(int uid, const QString& name, int productType, int deviceType)
{
    deviceUid = uid;
    deviceName = name;
    product = productType;
    type = deviceType;
    busType = InterfaceType::Usb;
    fake = true;
    discovered = false;
}
