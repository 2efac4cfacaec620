/*
 * Prepares a boot-loader frame with command 1 in place; serial and checksum are still zero.
 */
#include "zrdmx/zrdmxbootloadstart.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_BootloadStart::ZRDMX_BootloadStart(QObject* parent, bool shortPacket)
    : ZRDMX_BootLoadPacket(parent, shortPacket)
{
    setCommand(ZRDMXProtocol::BootLoadCommandStart);
}

} // namespace ZRRigcore
