/*
 * Makes the start-up colour writable by reaching slots the Pellis supply already keeps, through
 * its protected stored and write; no table or reply handling is needed here.
 */
#include "raylink/nqkdpellisdevice.h"

namespace ZRRigcore {

NQKDPellisDevice::NQKDPellisDevice(QObject* parent)
    : KDPellisDevice(parent)
{
    // DeviceType is this class's own 3, which hides the inherited 2.
    setDeviceType(DeviceType, false);
}

qlonglong NQKDPellisDevice::startupRed() const { return stored(StartupRed); }
bool NQKDPellisDevice::setStartupRed(qlonglong value) { return write(StartupRed, value); }
qlonglong NQKDPellisDevice::startupGreen() const { return stored(StartupGreen); }
bool NQKDPellisDevice::setStartupGreen(qlonglong value) { return write(StartupGreen, value); }
qlonglong NQKDPellisDevice::startupBlue() const { return stored(StartupBlue); }
bool NQKDPellisDevice::setStartupBlue(qlonglong value) { return write(StartupBlue, value); }

QString NQKDPellisDevice::toString()
{
    return tr("nQKDPellisDevice: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
