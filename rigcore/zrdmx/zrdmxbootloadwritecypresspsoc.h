#ifndef ZRRIGCORE_ZRDMXBOOTLOADWRITECYPRESSPSOC_H
#define ZRRIGCORE_ZRDMXBOOTLOADWRITECYPRESSPSOC_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxbootloadwriteintelhex.h"

namespace ZRRigcore {

// One part of a flash block for fixtures with a Cypress PSoC controller:
// always the long form, with its own start code. The block number goes
// through setAddress; the data start after the length and block-part bytes,
// up to 254 of them. Set the fields, then updateChecksum().
class RIGCORE_EXPORT ZRDMX_BootLoadWriteCypressPSoC : public ZRDMX_BootLoadWriteIntelHex
{
    Q_OBJECT

public:
    explicit ZRDMX_BootLoadWriteCypressPSoC(QObject* parent = nullptr);

    bool setData(const char* bytes, int length) override;
    void setDataLength(uchar length);
    void setBlockPart(uchar part);

    int dataCapacity() const override;
};

} // namespace ZRRigcore

#endif
