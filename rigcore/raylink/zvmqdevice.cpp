/*
 * Presents the supply's state values as a table that maps each variable to the id it is read with.
 * A reply enters through handleGetValueReply, which finds the row for its id, drops replies that
 * bring nothing new and hands the rest to the variable store. Fixture reads take a separate path:
 * two are answered with constants and one goes to the general Raylink implementation.
 */
#include "raylink/zvmqdevice.h"

namespace ZRRigcore {

namespace {

// In the order of ZVMQDevice::Variable: read ids 1 to 17.
const DeviceVariables::Entry Variables[] = {
    {"current_probe", QMetaType::LongLong, 0, 1, DeviceVariables::NotWritable, true},
    {"driver_temp", QMetaType::LongLong, 0, 2, DeviceVariables::NotWritable, true},
    {"rx_overrun", QMetaType::LongLong, 0, 3, DeviceVariables::NotWritable, true},
    {"rtl_ncr", QMetaType::LongLong, 0, 4, DeviceVariables::NotWritable, true},
    {"rtl_cntr0", QMetaType::LongLong, 0, 5, DeviceVariables::NotWritable, true},
    {"rtl_cntr1", QMetaType::LongLong, 0, 6, DeviceVariables::NotWritable, true},
    {"rtl_cntr2", QMetaType::LongLong, 0, 7, DeviceVariables::NotWritable, true},
    {"driver_output", QMetaType::LongLong, 0, 8, DeviceVariables::NotWritable, true},
    {"temp_lower", QMetaType::LongLong, 0, 9, DeviceVariables::NotWritable, true},
    {"temp_upper", QMetaType::LongLong, 0, 10, DeviceVariables::NotWritable, true},
    {"temp_rate", QMetaType::LongLong, 0, 11, DeviceVariables::NotWritable, true},
    {"max_blink_serials", QMetaType::LongLong, 0, 12, DeviceVariables::NotWritable, true},
    {"data_packet_counter", QMetaType::LongLong, 0, 13, DeviceVariables::NotWritable, true},
    {"fault_flags", QMetaType::LongLong, 0, 14, DeviceVariables::NotWritable, true},
    {"blink_threshold", QMetaType::LongLong, 0, 15, DeviceVariables::NotWritable, true},
    {"psu_voltage", QMetaType::LongLong, 0, 16, DeviceVariables::NotWritable, true},
    {"num_ports", QMetaType::LongLong, 0, 17, DeviceVariables::NotWritable, true},
};

// A negative number, so it cannot be taken for a mode that fits the one byte a fixture stores.
const int UnknownTemperatureMode = -1;

} // namespace

ZVMQDevice::ZVMQDevice(QObject* parent)
    : FixedAnswerSupply(parent)
    , variables(Variables)
{
    setDeviceType(DeviceType, false);
}

// The output and serial number are unnamed because the answer depends on neither.
bool ZVMQDevice::fixtureReadFirmwareVersion(int, quint64, quint16& version)
{
    return fixedAnswer(version, 0);
}

bool ZVMQDevice::fixtureReadTemperatureMode(int, quint64, int& mode)
{
    return fixedAnswer(mode, UnknownTemperatureMode);
}

// Naming RaylinkDevice steps over FixedAnswerSupply, the direct base, so the general
// implementation runs here.
bool ZVMQDevice::fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value)
{
    return RaylinkDevice::fixtureReadUiUnlockTime(idx, sn, value);
}

void ZVMQDevice::handleGetValueReply(quint16 valueID, quint32 value)
{
    // Ids outside the table give a negative index and are dropped before it can be used. Id 14
    // gives the fault_flags row, index 13.
    const int index = variables.indexOfReadId(valueID);
    if (index < 0)
        return;
    // The configuration frame polls these values; only news is announced.
    // A first reply is news even when it equals the initial 0: a supply
    // without faults reports fault flags 0, and that must show as read.
    if (variables.queried(index) && variables.stored(index) == value)
        return;
    // Must come after the comparison above, which needs the old value.
    variables.take(*this, index, value);
}

QString ZVMQDevice::toString()
{
    return tr("zVMQDevice: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
