#ifndef VERDALO_CONTROLLERKIND_H
#define VERDALO_CONTROLLERKIND_H

#include <QString>

class DeviceManager;

namespace SupplyConfig {

// The tabs of the supply configuration frame, by the index the form gives
// them.
enum Tab { VmqComboTab = 0, VmqTab = 1, LinkwellProTab = 2, OmnibridgeTab = 3, VivraPlayerTab = 4, TabCount = 5 };

// What the selected controller is, as far as the supply configuration
// cares: which of its tabs can configure it, which one to show first, and
// whether the device box may change it. Values that cannot be read count
// as 0, so an unreadable controller has no usable tab.
class ControllerKind
{
public:
    ControllerKind(int interfaceType, int deviceType, const QString& versionText, int capabilities);

    // The current controller's values, read through the controller manager.
    static ControllerKind ofCurrentController(DeviceManager& manager);

    bool hasUsableTab() const { return usb || linkwellPro || omnibridge; }
    bool isTabEnabled(int tab) const;
    int firstTab() const;
    // Name, address and universe are Raylink settings.
    bool isDeviceBoxEditable() const { return !usb; }
    bool canCountNodes() const;
    bool isVivraPlayer() const { return vivraPlayer; }
    bool isLinkwellPro() const { return linkwellPro; }
    bool isOmnibridge() const { return omnibridge; }

    // Whether any known controller is one the Linkwell Pro or Omnibridge
    // settings suit: the single programs and Program All ask the same. The
    // firmware of an Omnibridge is read only for that class.
    static bool linkwellProAt(DeviceManager& manager, int uid);
    static bool omnibridgeAt(DeviceManager& manager, int uid);

private:
    int deviceType;
    int capabilities;
    bool usb;
    bool linkwellPro;
    // Only an Omnibridge from firmware 5 on has the settings the tab writes.
    bool omnibridge;
    bool vivraPlayer;
};

} // namespace SupplyConfig

#endif
