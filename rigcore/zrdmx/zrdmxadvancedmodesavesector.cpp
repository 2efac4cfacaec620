/*
 * Builds a three-byte payload of command, check byte and sector.
 */
#include "zrdmx/zrdmxadvancedmodesavesector.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_AdvancedModeSaveSector::ZRDMX_AdvancedModeSaveSector(QObject* parent)
    : ZRDMX_AdvancedModePacket(parent)
{
    setCommand(ZRDMXProtocol::CommandSaveSector);
    setSector(0);
}

void ZRDMX_AdvancedModeSaveSector::setSector(uchar sector)
{
    setByte(ZRDMXProtocol::SaveSectorOffset, sector);
    // A new sector changes the sum: sector 5 needs check byte 0xAA - 10 - 5 = 0x9B.
    complete();
}

} // namespace ZRRigcore
