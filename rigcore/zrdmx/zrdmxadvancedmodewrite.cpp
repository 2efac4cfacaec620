/*
 * Assembles an EEPROM write from a ten-byte header and its data. An address or serial changed
 * after setData() needs another updateChecksum().
 */
#include "zrdmx/zrdmxadvancedmodewrite.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_AdvancedModeWrite::ZRDMX_AdvancedModeWrite(QObject* parent)
    : ZRDMX_AdvancedModePacket(parent)
{
    resizePayload(ZRDMXProtocol::WriteDataOffset);
    setCommand(ZRDMXProtocol::CommandWriteEeprom);
}

void ZRDMX_AdvancedModeWrite::setAddress(ushort address)
{
    setBigEndian16(ZRDMXProtocol::WriteAddressOffset, address);
}

void ZRDMX_AdvancedModeWrite::setSerialNumber(uint sn)
{
    setBigEndian32(ZRDMXProtocol::WriteSerialOffset, sn);
}

bool ZRDMX_AdvancedModeWrite::setData(const uchar* bytes, ushort length)
{
    if (length > ZRDMXProtocol::WriteMaxDataLength || (length > 0 && !bytes))
        return false;
    // Sets the exact length, so a shorter second call drops the first one's tail. Four data bytes
    // make 14 in all and start code 0x8E.
    resizePayload(ZRDMXProtocol::WriteDataOffset + length);
    setBytes(ZRDMXProtocol::WriteDataOffset, bytes, length);
    setBigEndian16(ZRDMXProtocol::WriteLengthOffset, length);
    complete();
    return true;
}

} // namespace ZRRigcore
