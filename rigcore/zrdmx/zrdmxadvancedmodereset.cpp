/*
 * Builds a two-byte reset payload, command 0 and check byte 0xAA, under start code 0x82.
 */
#include "zrdmx/zrdmxadvancedmodereset.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_AdvancedModeReset::ZRDMX_AdvancedModeReset(QObject* parent)
    : ZRDMX_AdvancedModePacket(parent)
{
    setCommand(ZRDMXProtocol::CommandReset);
    complete();
}

} // namespace ZRRigcore
