#ifndef VERDALO_TESTS_VPXLINK_H
#define VERDALO_TESTS_VPXLINK_H

#include "usb/vpxdevice.h"
#include "vpxplayersimulator.h"

#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// A simulated player and a device connected to it through its terminal.
struct VpxLink {
    VpxPlayerSimulator player;
    ZRRigcore::VpxDevice device;

    VpxLink()
    {
        if (!player.start())
            qFatal("no pseudo-terminal");
        device.setSerialPort(player.portPath());
    }
    bool connect() { return device.USBConnect() == 1; }
};

} // namespace Testing
} // namespace Verdalo

#endif
