/*
 * Prepares a boot-loader frame with command 3 in place; serial and checksum are still zero.
 */
#include "zrdmx/zrdmxbootloaddone.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_BootloadDone::ZRDMX_BootloadDone(QObject* parent, bool shortPacket)
    : ZRDMX_BootLoadPacket(parent, shortPacket)
{
    setCommand(ZRDMXProtocol::BootLoadCommandDone);
}

} // namespace ZRRigcore
