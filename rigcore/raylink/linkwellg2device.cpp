/*
 * Keeps four settings of one controller in a table-driven store, so that property reads become
 * lookups by index and property writes become requests. Replies come in through
 * handleGetValueReply, which finds the row by its read id and hands the value to the store. The
 * Raylink version is the one value with a side effect: its setter and its reply both go through
 * followRaylinkVersion, so the protocol follows whichever came last.
 */
#include "raylink/linkwellg2device.h"

namespace ZRRigcore {

namespace {

// Each enumerator is the index of a row in Variables, so the two must keep the same order:
// PowerTime is 2 and finds the row with id 82.
enum Variable { PowerMode, DmxMode, PowerTime, RaylinkVersion };

const DeviceVariables::Entry Variables[] = {
    {"powerMode", QMetaType::Double, 255, 81, 81, true},
    {"dmxMode", QMetaType::Double, 255, 80, 80, true},
    {"powerTime", QMetaType::LongLong, 0, 82, 82, true},
    {"raylinkVersion", QMetaType::Double, 1, 83, 83, true},
};

// Version 2 of the controller speaks Raylink protocol 2; every other
// version protocol 1.
const qint64 SecondProtocolVersion = 2;

} // namespace

LinkwellG2Device::LinkwellG2Device(QObject* parent)
    : RaylinkDevice(parent)
    , variables(Variables)
{
    setDeviceType(DeviceType, false);
}

qreal LinkwellG2Device::queriedFlag(int index) const
{
    return variables.queried(index) ? 1.0 : 0.0;
}

qreal LinkwellG2Device::powerMode() const { return variables.real(PowerMode); }
qreal LinkwellG2Device::powerModeQueried() const { return queriedFlag(PowerMode); }
bool LinkwellG2Device::setPowerMode(qreal value) { return variables.writeTruncated(*this, PowerMode, value); }

qreal LinkwellG2Device::dmxMode() const { return variables.real(DmxMode); }
qreal LinkwellG2Device::dmxModeQueried() const { return queriedFlag(DmxMode); }
bool LinkwellG2Device::setDmxMode(qreal value) { return variables.writeTruncated(*this, DmxMode, value); }

qlonglong LinkwellG2Device::powerTime() const { return variables.integer(PowerTime); }
qreal LinkwellG2Device::powerTimeQueried() const { return queriedFlag(PowerTime); }
bool LinkwellG2Device::setPowerTime(qlonglong value)
{
    return variables.write(*this, PowerTime, static_cast<quint64>(value));
}

qreal LinkwellG2Device::raylinkVersion() const { return variables.real(RaylinkVersion); }
qreal LinkwellG2Device::raylinkVersionQueried() const { return queriedFlag(RaylinkVersion); }

bool LinkwellG2Device::setRaylinkVersion(qreal value)
{
    // The controller takes the whole number the request carries.
    const qint64 version = DeviceVariables::truncated(value);
    const bool sent = variables.write(*this, RaylinkVersion, static_cast<quint64>(version));
    // The protocol changes whatever the write returned; sent only tells the caller about the
    // request.
    followRaylinkVersion(version);
    return sent;
}

void LinkwellG2Device::followRaylinkVersion(qint64 version)
{
    setProtocolVersion(version == SecondProtocolVersion ? 2 : 1, false);
}

void LinkwellG2Device::handleGetValueReply(quint16 valueID, quint32 value)
{
    const int index = variables.indexOfReadId(valueID);
    if (index < 0)
        return;
    // The protocol is switched before the store takes the value. A reported 2 selects protocol 2,
    // while 0, 1 or 3 selects protocol 1.
    if (index == RaylinkVersion)
        followRaylinkVersion(value);
    variables.take(*this, index, value);
}

QString LinkwellG2Device::toString()
{
    return tr("LinkwellG2Device: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
