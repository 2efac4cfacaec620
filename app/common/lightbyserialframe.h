#ifndef VERDALO_LIGHTBYSERIALFRAME_H
#define VERDALO_LIGHTBYSERIALFRAME_H

#include <QByteArray>
#include <QtGlobal>

// The DMX frame that lights green (or darkens) every fixture whose serial
// number matches under the masks: the four bytes of the low 32 bits, most
// significant first; a mask byte per serial byte (0xFF takes part in the
// match, 0x00 matches anything); red, green, blue.
namespace LightBySerialFrame {

const uint StartCode = 222;
const int Size = 11;

QByteArray build(quint64 sn, bool mask1, bool mask2, bool mask3, bool mask4);
// The same with green 0xFF when on and 0x00 when off.
QByteArray build(quint64 sn, bool on, bool mask1, bool mask2, bool mask3, bool mask4);

} // namespace LightBySerialFrame

#endif
