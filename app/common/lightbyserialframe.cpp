/*
 * Packs a serial number, its match masks and a colour into one frame; the shorter overload is the
 * lit case.
 */
#include "common/lightbyserialframe.h"

namespace LightBySerialFrame {

QByteArray build(quint64 sn, bool mask1, bool mask2, bool mask3, bool mask4)
{
    return build(sn, true, mask1, mask2, mask3, mask4);
}

QByteArray build(quint64 sn, bool on, bool mask1, bool mask2, bool mask3, bool mask4)
{
    const auto mask = [](bool matched) { return char(matched ? 0xFF : 0x00); };
    QByteArray frame(Size, '\0');
    // 0x8A012345 becomes 8A 01 23 45; bits above the low 32 are dropped.
    frame[0] = char((sn >> 24) & 0xFF);
    frame[1] = char((sn >> 16) & 0xFF);
    frame[2] = char((sn >> 8) & 0xFF);
    frame[3] = char(sn & 0xFF);
    frame[4] = mask(mask1);
    frame[5] = mask(mask2);
    frame[6] = mask(mask3);
    frame[7] = mask(mask4);
    frame[8] = char(0x00);
    // Only green follows the switch, so darkening still sends a full frame with the same matching
    // bytes.
    frame[9] = char(on ? 0xFF : 0x00);
    frame[10] = char(0x00);
    return frame;
}

} // namespace LightBySerialFrame
