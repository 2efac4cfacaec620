/*
 * Picks one driver for the process by a fixed order of preference and builds the simulated or real
 * one on first use.
 */
#include "usb/usbdriverselection.h"

#include "libusbdriver.h"
#include "protocolsettings.h"
#include "socketfolderdriver.h"
#include "usb/usbdriverdevice.h"

#include <QFile>

namespace ZRRigcore {

const char* const UsbDriverBusVariable = "VERDALO_USB_DRIVER_BUS";

Verdalo::UsbDriver::Driver& processUsbDriver()
{
    // Asked on every call, so an installed driver takes precedence even after another was built.
    if (Verdalo::UsbDriver::Driver* installed = Verdalo::UsbDriver::Driver::installed())
        return *installed;
    const QByteArray folder = qgetenv(UsbDriverBusVariable);
    if (!folder.isEmpty()) {
        // Being static, it keeps the folder of its first use, even if the variable later names
        // another.
        static Verdalo::UsbDriver::SocketFolderDriver simulated(QFile::decodeName(folder),
                                                                UsbDriverDevice::DriverInterfaceClass);
        return simulated;
    }
    static Verdalo::UsbDriver::LibusbDriver real(UsbDriverDevice::DriverInterfaceClass,
                                                 [] { return ProtocolSettings::makerUsbVendorId(); });
    return real;
}

} // namespace ZRRigcore
