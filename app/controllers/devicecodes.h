#ifndef VERDALO_DEVICECODES_H
#define VERDALO_DEVICECODES_H

#include <QtGlobal>

// The codes under which the device library reports what a controller is:
// its interface_type and device_type properties.
namespace InterfaceType {
const quint32 Raylink = 1;
const quint32 Usb = 2;
} // namespace InterfaceType

namespace DeviceType {
// The two Raylink supplies that drive Pellis Kordane fixtures.
const quint32 PellisSupply = 2;
const quint32 PellisSupplyB = 3;
const quint32 Cuebox3 = 5;
const quint32 VivraPlayer = 6;
const quint32 PortivaPro = 7;
const quint32 Tetherpod = 8;
const quint32 LinkwellPro = 9;
const quint32 FlarionHXT = 10;
const quint32 Omnibridge = 11;
} // namespace DeviceType

#endif
