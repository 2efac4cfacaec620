/*
 * Mirrors the settings of a KDPellisDevice on top of the fixed fixture answers of its base. The
 * accessors go through stored() and write(), which pass the enumerator on as the row number of the
 * table below. A set value shows up in its getter only after the device has reported it through
 * handleGetValueReply().
 */
#include "raylink/kdpellisdevice.h"

namespace ZRRigcore {

namespace {

// In the order of KDPellisDevice::Variable. The start-up colours have no
// read flag.
const DeviceVariables::Entry Variables[] = {
    {"pixel_size", QMetaType::LongLong, 0, 22, 16, true},
    {"base_light_number", QMetaType::LongLong, 0, 23, 17, true},
    {"temp_lower", QMetaType::LongLong, 0, 9, 2, true},
    {"temp_upper", QMetaType::LongLong, 0, 10, 3, true},
    {"startup_red", QMetaType::LongLong, 0, 500, 500, false},
    {"startup_green", QMetaType::LongLong, 0, 501, 501, false},
    {"startup_blue", QMetaType::LongLong, 0, 502, 502, false},
};

} // namespace

KDPellisDevice::KDPellisDevice(QObject* parent)
    : FixedAnswerSupply(parent)
    , variables(Variables)
{
    setDeviceType(DeviceType, false);
}

qlonglong KDPellisDevice::stored(Variable variable) const
{
    // Widened from an unsigned 32-bit value, so the result lies between 0 and 4294967295 and is
    // never negative.
    return variables.integer(variable);
}

bool KDPellisDevice::write(Variable variable, qlonglong value)
{
    // A negative value wraps in the cast. The device keeps the low 32 bits, so a -1 that it
    // accepts and reports comes back as 4294967295.
    return variables.write(*this, variable, static_cast<quint64>(value));
}

qlonglong KDPellisDevice::pixelSize() const { return stored(PixelSize); }
bool KDPellisDevice::pixelSizeQueried() const { return variables.queried(PixelSize); }
// Written under id 16 but reported under 22; the first four rows all use separate ids for the two
// directions.
bool KDPellisDevice::setPixelSize(qlonglong value) { return write(PixelSize, value); }

qlonglong KDPellisDevice::baseLightNumber() const { return stored(BaseLightNumber); }
bool KDPellisDevice::baseLightNumberQueried() const { return variables.queried(BaseLightNumber); }
bool KDPellisDevice::setBaseLightNumber(qlonglong value) { return write(BaseLightNumber, value); }

qlonglong KDPellisDevice::tempLower() const { return stored(TempLower); }
bool KDPellisDevice::tempLowerQueried() const { return variables.queried(TempLower); }
bool KDPellisDevice::setTempLower(qlonglong value) { return write(TempLower, value); }

qlonglong KDPellisDevice::tempUpper() const { return stored(TempUpper); }
bool KDPellisDevice::tempUpperQueried() const { return variables.queried(TempUpper); }
bool KDPellisDevice::setTempUpper(qlonglong value) { return write(TempUpper, value); }

void KDPellisDevice::handleGetValueReply(quint16 valueID, quint32 value)
{
    // Start-up colours arrive here too, under the same ids they are written to; they are stored
    // and announced, but raise no flag.
    variables.takeReply(*this, valueID, value);
}

QString KDPellisDevice::toString()
{
    return tr("KDPellisDevice: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
