/*
 * Exposes four settings of a Raylink to DMX converter by forwarding every getter, setter and flag
 * operation to one DeviceVariables object, with the table below deciding types and ids. A setter
 * only sends a request; the getter keeps its old value until handleGetValueReply() brings a new
 * one.
 */
#include "raylink/dmxethernetconverter.h"

namespace ZRRigcore {

namespace {

// These enumerators index the table below, so both must keep the same order and length.
enum Variable { NumLights, NumPorts, DmxOffset, RaylinkVersion };

// The converter reads its output count under another id than it takes it.
// Its flags are set when a value arrives, as on the other models, so that
// a value that has been read can be told from the initial one.
const DeviceVariables::Entry Variables[] = {
    {"numLights", QMetaType::Double, 170, 601, 601, true},
    {"num_ports", QMetaType::Double, 16, 17, 9, true},
    {"dmx_offset", QMetaType::Double, 0, 28, 28, true},
    {"raylink_version", QMetaType::Double, 1, 600, 600, true},
};

} // namespace

DMXEthernetConverter::DMXEthernetConverter(QObject* parent)
    : RaylinkDevice(parent)
    , variables(Variables)
{
    setDeviceType(DeviceType, false);
}

qreal DMXEthernetConverter::getNumlights() const { return variables.real(NumLights); }
// Setting 150.9 sends 150. The result tells about the request, not whether the converter took the
// value, and the read flag is down afterwards.
bool DMXEthernetConverter::setNumlights(qreal value) { return variables.writeTruncated(*this, NumLights, value); }
bool DMXEthernetConverter::getNumlightsQueried() const { return variables.queried(NumLights); }
// Clears only the flag and keeps the value, so a caller can clear it, ask the device again and see
// from the flag when the answer has come.
void DMXEthernetConverter::clearNumlightsQueried() { variables.setQueried(NumLights, false); }

qreal DMXEthernetConverter::getNumPorts() const { return variables.real(NumPorts); }
// Goes out under id 9, while the reply that refreshes the value arrives under id 17.
bool DMXEthernetConverter::setNumPorts(qreal value) { return variables.writeTruncated(*this, NumPorts, value); }
bool DMXEthernetConverter::getNumPortsQueried() const { return variables.queried(NumPorts); }
void DMXEthernetConverter::clearNumPortsQueried() { variables.setQueried(NumPorts, false); }

qreal DMXEthernetConverter::getDMXOffset() const { return variables.real(DmxOffset); }
bool DMXEthernetConverter::setDMXOffset(qreal value) { return variables.writeTruncated(*this, DmxOffset, value); }
bool DMXEthernetConverter::getDMXOffsetQueried() const { return variables.queried(DmxOffset); }
void DMXEthernetConverter::clearDMXOffsetQueried() { variables.setQueried(DmxOffset, false); }

qreal DMXEthernetConverter::getRaylinkVersion() const { return variables.real(RaylinkVersion); }
bool DMXEthernetConverter::setRaylinkVersion(qreal value)
{
    return variables.writeTruncated(*this, RaylinkVersion, value);
}
bool DMXEthernetConverter::getRaylinkVersionQueried() const { return variables.queried(RaylinkVersion); }
void DMXEthernetConverter::clearRaylinkVersionQueried() { variables.setQueried(RaylinkVersion, false); }

void DMXEthernetConverter::handleGetValueReply(quint16 valueID, quint32 value)
{
    // A reply under an id outside the table changes nothing and announces nothing.
    variables.takeReply(*this, valueID, value);
}

QString DMXEthernetConverter::toString()
{
    // Both texts go in with one arg() call, so a "%2" inside a device name is not replaced.
    return tr("Raylink To DMX Converter : %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
