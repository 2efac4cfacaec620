#ifndef ZRRIGCORE_USBDRIVERSELECTION_H
#define ZRRIGCORE_USBDRIVERSELECTION_H

#include "rigcoreexport.h"

#include "usbdriver.h"

namespace ZRRigcore {

// The environment variable naming a folder of simulated devices' sockets.
extern RIGCORE_EXPORT const char* const UsbDriverBusVariable;

// The driver the device library talks to: the one installed for the
// process, else the simulated devices of the folder that
// VERDALO_USB_DRIVER_BUS names, else the user-space driver on the real USB
// devices of the maker's vendor id.
RIGCORE_EXPORT Verdalo::UsbDriver::Driver& processUsbDriver();

} // namespace ZRRigcore

#endif
