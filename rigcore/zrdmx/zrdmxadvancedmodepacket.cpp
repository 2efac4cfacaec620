/*
 * Finishes advanced-mode frames by deriving the check byte and start code from the payload.
 */
#include "zrdmx/zrdmxadvancedmodepacket.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_AdvancedModePacket::ZRDMX_AdvancedModePacket(QObject* parent)
    : ZRDMX(parent)
{
}

void ZRDMX_AdvancedModePacket::setCommand(uchar command)
{
    setByte(ZRDMXProtocol::CommandOffset, command);
}

void ZRDMX_AdvancedModePacket::updateChecksum()
{
    setByte(ZRDMXProtocol::CheckByteOffset, 0);
    setByte(ZRDMXProtocol::CheckByteOffset, ZRDMXProtocol::advancedModeCheckByte(data(), size()));
}

void ZRDMX_AdvancedModePacket::complete()
{
    // The check byte comes first because writing it may lengthen the payload, which the start code
    // counts: a lone command grows to two bytes, giving 0x82.
    updateChecksum();
    setStartCode(ZRDMXProtocol::advancedModeStartCode(size()));
}

} // namespace ZRRigcore
