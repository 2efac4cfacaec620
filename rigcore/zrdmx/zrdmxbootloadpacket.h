#ifndef ZRRIGCORE_ZRDMXBOOTLOADPACKET_H
#define ZRRIGCORE_ZRDMXBOOTLOADPACKET_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmx.h"

namespace ZRRigcore {

// A boot-loader frame of fixed length, zero-filled, addressed to one fixture
// by its serial and closed by a 16-bit checksum. updateChecksum() comes last,
// after every field is written.
class RIGCORE_EXPORT ZRDMX_BootLoadPacket : public ZRDMX
{
    Q_OBJECT

public:
    // The short form (73 bytes) or the long form (265 bytes).
    ZRDMX_BootLoadPacket(QObject* parent, bool shortPacket);

    void setSerialNumber(uint sn);
    void setCommand(uchar command);
    ushort updateChecksum();
};

} // namespace ZRRigcore

#endif
