#ifndef ZRRIGCORE_ZRDMXADVANCEDMODEWRITE_H
#define ZRRIGCORE_ZRDMXADVANCEDMODEWRITE_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxadvancedmodepacket.h"

namespace ZRRigcore {

// Writes up to 32 bytes into the EEPROM of the one fixture whose serial it
// names. Set address and serial first: setData sets the start code and the
// check byte, so it completes the frame.
class RIGCORE_EXPORT ZRDMX_AdvancedModeWrite : public ZRDMX_AdvancedModePacket
{
    Q_OBJECT

public:
    explicit ZRDMX_AdvancedModeWrite(QObject* parent = nullptr);

    void setAddress(ushort address);
    void setSerialNumber(uint sn);
    // Refuses more than 32 bytes and leaves the frame as it was.
    bool setData(const uchar* bytes, ushort length);
};

} // namespace ZRRigcore

#endif
