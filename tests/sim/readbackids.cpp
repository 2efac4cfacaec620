#include "readbackids.h"

namespace Verdalo {
namespace Testing {

namespace {

struct IdPair
{
    quint16 write;
    quint16 read;
};

// Kept apart from the device library's own tables on purpose: a simulated
// device that took the library's ids could never show them wrong.
const IdPair FlarionIds[] = {
    {337, 349}, // color_control_mode
    {336, 348}, // resolution
    {339, 350}, // color_rainbow_brightness
    {344, 355}, // master_mode
    {341, 352}, // master_mode_output
    {342, 353}, // send_raylink_version
    {343, 354}, // raylink_num_ports
    {346, 357}, // dmx_trigger
    {345, 356}, // dmx_trigger_slot
    {347, 358}, // intensity_channel
};

const IdPair PellisIds[] = {
    {16, 22}, // pixel_size
    {17, 23}, // base_light_number
    {2, 9},   // temp_lower
    {3, 10},  // temp_upper
};

template <size_t N>
quint16 lookUp(const IdPair (&pairs)[N], quint16 writeId)
{
    for (const IdPair& pair : pairs) {
        if (pair.write == writeId)
            return pair.read;
    }
    return writeId;
}

bool isFlarion(quint8 type)
{
    return type == 0x10 || type == 0x89;
}

bool isPellis(quint8 type)
{
    switch (type) {
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x6B:
    case 0x6C:
    case 0x6D:
    case 0x6F:
        return true;
    default:
        return false;
    }
}

} // namespace

quint16 readBackId(quint32 serial, quint16 writeId)
{
    const quint8 type = quint8(serial >> 24);
    if (isFlarion(type))
        return lookUp(FlarionIds, writeId);
    if (isPellis(type))
        return lookUp(PellisIds, writeId);
    return writeId;
}

} // namespace Testing
} // namespace Verdalo
