/*
 * Describes the fixture's variables in one constant table and passes writes and replies on to the
 * store built over it. A row gives the property name, the value's type, the id it is read under
 * and the id it is written under, so a new variable needs a row here and an enumerator at the same
 * position. The two ids can differ: resolution is read as 348 and written as 336.
 */
#include "raylink/mirelflarionhxtdevice.h"

namespace ZRRigcore {

namespace {

// In the order of MirelFlarionHXTDevice::Variable. The fixture keeps no
// read flags.
const DeviceVariables::Entry Variables[] = {
    {"color_control_mode", QMetaType::UInt, 0, 349, 337, false},
    {"segmentNum", QMetaType::UInt, 0, 301, DeviceVariables::NotWritable, false},
    {"pixel_per_segment", QMetaType::UInt, 0, 302, 302, false},
    {"show_input", QMetaType::UInt, 0, 310, 310, false},
    {"ui_display_timeout", QMetaType::UInt, 0, 325, 325, false},
    {"led_speed", QMetaType::UInt, 0, 326, 326, false},
    {"led_curve", QMetaType::UInt, 0, 328, 328, false},
    {"ui_flip", QMetaType::UInt, 0, 330, 330, false},
    {"segment_order", QMetaType::UInt, 0, 329, 329, false},
    {"dmx_offset", QMetaType::UInt, 0, 28, 28, false},
    {"resolution", QMetaType::UInt, 0, 348, 336, false},
    {"fan_speed", QMetaType::UInt, 0, 332, 332, false},
    {"fan_mode", QMetaType::UInt, 0, 308, 308, false},
    {"current_show", QMetaType::UInt, 0, 327, 327, false},
    {"fixed_color_red", QMetaType::UInt, 0, 312, 312, false},
    {"fixed_color_green", QMetaType::UInt, 0, 313, 313, false},
    {"fixed_color_blue", QMetaType::UInt, 0, 314, 314, false},
    {"fixed_color_amber", QMetaType::UInt, 0, 315, 315, false},
    {"fixed_color_white", QMetaType::UInt, 0, 316, 316, false},
    {"color_wash_speed", QMetaType::UInt, 0, 317, 317, false},
    {"color_wash_direction", QMetaType::UInt, 0, 318, 318, false},
    {"color_wash_saturation", QMetaType::UInt, 0, 319, 319, false},
    {"color_wash_brightness", QMetaType::UInt, 0, 311, 311, false},
    {"color_rainbow_brightness", QMetaType::UInt, 0, 350, 339, false},
    {"color_rainbow_speed", QMetaType::UInt, 0, 320, 320, false},
    {"color_rainbow_direction", QMetaType::UInt, 0, 321, 321, false},
    {"color_rainbow_saturation", QMetaType::UInt, 0, 322, 322, false},
    {"color_rainbow_width", QMetaType::UInt, 0, 323, 323, false},
    {"master_mode", QMetaType::UInt, 0, 355, 344, false},
    {"master_mode_output", QMetaType::UInt, 0, 352, 341, false},
    {"send_raylink_version", QMetaType::UInt, 0, 353, 342, false},
    {"raylink_num_ports", QMetaType::UInt, 0, 354, 343, false},
    {"dmx_trigger", QMetaType::UInt, 0, 357, 346, false},
    {"dmx_trigger_slot", QMetaType::UInt, 0, 356, 345, false},
    {"intensity_channel", QMetaType::UInt, 0, 358, 347, false},
};

} // namespace

// The table has static storage, so it outlives every device whose store is built over it.
MirelFlarionHXTDevice::MirelFlarionHXTDevice(QObject* parent)
    : RaylinkDevice(parent)
    , variables(Variables)
{
    setDeviceType(DeviceType, false);
}

// The enumerator converts to the row index, and the store gets the device along with it.
// SegmentNum has no write id in its row, and no setter passes it here.
bool MirelFlarionHXTDevice::write(Variable variable, quint32 value)
{
    return variables.write(*this, variable, value);
}

void MirelFlarionHXTDevice::handleGetValueReply(quint16 valueID, quint32 value)
{
    // Id and value go on together, with no lookup or side effect here, unlike LinkwellG2Device,
    // which needs the index to spot its version.
    variables.takeReply(*this, valueID, value);
}

QString MirelFlarionHXTDevice::toString()
{
    return tr("MirelFlarion HXT: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
