#ifndef ZRRIGCORE_ZRDMXBOOTLOADWRITEINTELHEX_H
#define ZRRIGCORE_ZRDMXBOOTLOADWRITEINTELHEX_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxbootloadpacket.h"

namespace ZRRigcore {

// One block of an Intel HEX firmware image for the fixture named by its
// serial: the target address and up to 64 (short form) or 256 (long form)
// data bytes. Set the fields, then updateChecksum().
class RIGCORE_EXPORT ZRDMX_BootLoadWriteIntelHex : public ZRDMX_BootLoadPacket
{
    Q_OBJECT

public:
    ZRDMX_BootLoadWriteIntelHex(QObject* parent, bool shortPacket);

    void setAddress(ushort address);
    // Data that would run into the checksum is refused whole, with a
    // diagnostic line: a cut-off block of firmware would be flashed as if it were
    // complete.
    virtual bool setData(const char* bytes, int length);

    // How many data bytes fit before the checksum.
    virtual int dataCapacity() const;

protected:
    bool copyData(int offset, const char* bytes, int length, const char* label);
    int dataCapacityFrom(int offset) const;
};

} // namespace ZRRigcore

#endif
