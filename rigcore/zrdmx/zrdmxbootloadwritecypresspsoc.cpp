/*
 * Adapts the Intel HEX write frame to flash block parts by moving the data two bytes further on,
 * which makes room for the length and part fields.
 */
#include "zrdmx/zrdmxbootloadwritecypresspsoc.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_BootLoadWriteCypressPSoC::ZRDMX_BootLoadWriteCypressPSoC(QObject* parent)
    : ZRDMX_BootLoadWriteIntelHex(parent, false)
{
    // Must follow the base constructor, which has already set the general boot-loader start code.
    setStartCode(ZRDMXProtocol::BootLoadCypressPSoCStartCode);
}

bool ZRDMX_BootLoadWriteCypressPSoC::setData(const char* bytes, int length)
{
    return copyData(ZRDMXProtocol::BootLoadPSoCDataOffset, bytes, length, "ZRDMX_BootLoadWriteCypressPSoC::setData");
}

// setData() does not fill this field, so the caller sets it separately.
void ZRDMX_BootLoadWriteCypressPSoC::setDataLength(uchar length)
{
    setByte(ZRDMXProtocol::BootLoadPSoCDataLengthOffset, length);
}

void ZRDMX_BootLoadWriteCypressPSoC::setBlockPart(uchar part)
{
    setByte(ZRDMXProtocol::BootLoadPSoCBlockPartOffset, part);
}

int ZRDMX_BootLoadWriteCypressPSoC::dataCapacity() const
{
    return dataCapacityFrom(ZRDMXProtocol::BootLoadPSoCDataOffset);
}

} // namespace ZRRigcore
