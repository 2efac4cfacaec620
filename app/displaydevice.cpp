/*
 * Holds the description of one device as set at construction, and supplies a placeholder form for
 * devices that are not there.
 */
#include "displaydevice.h"

#include "productresourcelibrary.h"

namespace {

const quint32 UsbInterface = 2;

} // namespace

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

// The placeholder starts as fake and undiscovered with uid -1; a derived class replaces these
// values in its own constructor body.
DisplayDevice::DisplayDevice(QObject* parent)
    : DisplayDevice(QString(), -1, true, ProductResourceLibrary::NoProductCode, UsbInterface, 0, false, parent)
{
}

DisplayDevice::~DisplayDevice() = default;
