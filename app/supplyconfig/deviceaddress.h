#ifndef VERDALO_DEVICEADDRESS_H
#define VERDALO_DEVICEADDRESS_H

#include <QString>

namespace SupplyConfig {

// An IPv4 address typed for a Raylink controller. Each of the four groups is
// read as a decimal number 0 to 255, whatever its leading zeros: the usual
// address parsers read "010" as octal 8, which would send the controller
// somewhere else than the installer typed. Addresses a device cannot have
// (0.x.x.x, loopback 127.x.x.x, multicast and above) are refused.
class DeviceAddress
{
public:
    // The address in its canonical form ("10.1.0.77" for
    // "010.001.000.077"); empty when text is no usable device address.
    static QString canonical(const QString& text);
    static bool isUsable(const QString& text) { return !canonical(text).isEmpty(); }
};

} // namespace SupplyConfig

#endif
