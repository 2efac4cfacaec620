/*
 * Turns a controller's interface type, device type, version text and capabilities into yes-or-no
 * answers for the configuration tabs. ofCurrentController reads the four properties and hands them
 * to the constructor, which decides the kind once; the tab and node count questions then look only
 * at the stored results. linkwellProAt and omnibridgeAt apply the same tests to a controller given
 * by its uid.
 */
#include "supplyconfig/controllerkind.h"

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/devicevalue.h"
#include "supplyconfig/firmwarenumber.h"

#include <QVariant>

namespace SupplyConfig {

namespace {

const int FirstOmnibridgeFirmware = 5;
// Bit 0 of a USB controller's capabilities: it can discover fixtures.
const int CanDiscoverFixtures = 0x1;

} // namespace

// An Omnibridge whose version text yields 4, or 0 because it cannot be read, does not count as one
// here.
ControllerKind::ControllerKind(int interfaceType, int type, const QString& versionText, int caps)
    : deviceType(type)
    , capabilities(caps)
    , usb(quint32(interfaceType) == InterfaceType::Usb)
    , linkwellPro(quint32(type) == DeviceType::LinkwellPro)
    , omnibridge(quint32(type) == DeviceType::Omnibridge
                 && firmwareMajorNumber(versionText) >= FirstOmnibridgeFirmware)
    , vivraPlayer(quint32(type) == DeviceType::VivraPlayer)
{
}

ControllerKind ControllerKind::ofCurrentController(DeviceManager& manager)
{
    return ControllerKind(deviceNumber(manager.getCurrentDeviceProperty(QStringLiteral("interface_type"))),
                          deviceNumber(manager.getCurrentDeviceProperty(QStringLiteral("device_type"))),
                          manager.getCurrentDeviceProperty(QStringLiteral("version_string")).toString(),
                          deviceNumber(manager.getCurrentDeviceProperty(QStringLiteral("capabilities"))));
}

bool ControllerKind::linkwellProAt(DeviceManager& manager, int uid)
{
    return quint32(deviceNumber(manager.getDeviceProperty(uid, QStringLiteral("device_type"))))
        == DeviceType::LinkwellPro;
}

bool ControllerKind::omnibridgeAt(DeviceManager& manager, int uid)
{
    if (quint32(deviceNumber(manager.getDeviceProperty(uid, QStringLiteral("device_type")))) != DeviceType::Omnibridge)
        return false;
    return firmwareMajorNumber(manager.getDeviceProperty(uid, QStringLiteral("version_string")).toString())
        >= FirstOmnibridgeFirmware;
}

bool ControllerKind::isTabEnabled(int tab) const
{
    switch (tab) {
    case VmqComboTab:
    case VmqTab:
        return usb && !vivraPlayer;
    case LinkwellProTab:
        return linkwellPro;
    case OmnibridgeTab:
        return omnibridge;
    case VivraPlayerTab:
        return vivraPlayer;
    default:
        return false;
    }
}

// Tests the kinds in tab order, so a USB Linkwell Pro opens on VmqComboTab although its own tab is
// enabled too. The last return is only a fallback index: isTabEnabled refuses that tab without
// USB.
int ControllerKind::firstTab() const
{
    if (usb && !vivraPlayer)
        return VmqComboTab;
    if (linkwellPro)
        return LinkwellProTab;
    if (omnibridge)
        return OmnibridgeTab;
    if (vivraPlayer)
        return VivraPlayerTab;
    return VmqComboTab;
}

// Over USB the capability bit decides: 3 allows counting, 2 does not. Otherwise the device type is
// compared, not the omnibridge flag, so an Omnibridge below firmware 5 is excluded as well.
bool ControllerKind::canCountNodes() const
{
    if (usb)
        return (capabilities & CanDiscoverFixtures) != 0;
    return quint32(deviceType) != DeviceType::Omnibridge;
}

} // namespace SupplyConfig
