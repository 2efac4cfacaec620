/*
 * Lays out boot-loader frames whose length is fixed at construction; the setters write fields
 * inside it.
 */
#include "zrdmx/zrdmxbootloadpacket.h"

#include "zrdmx/zrdmxprotocol.h"

namespace ZRRigcore {

ZRDMX_BootLoadPacket::ZRDMX_BootLoadPacket(QObject* parent, bool shortPacket)
    : ZRDMX(parent)
{
    setStartCode(ZRDMXProtocol::BootLoadStartCode);
    resizePayload(shortPacket ? ZRDMXProtocol::BootLoadShortPayloadLength
                              : ZRDMXProtocol::BootLoadLongPayloadLength);
}

void ZRDMX_BootLoadPacket::setSerialNumber(uint sn)
{
    setBigEndian32(ZRDMXProtocol::BootLoadSerialOffset, sn);
}

void ZRDMX_BootLoadPacket::setCommand(uchar command)
{
    setByte(ZRDMXProtocol::BootLoadCommandOffset, command);
}

ushort ZRDMX_BootLoadPacket::updateChecksum()
{
    // The checksum takes the last two bytes, from offset 71 or 263, and is left out of its own
    // sum, so it can be recomputed after a change. A sum of 3 gives 0xFFFD.
    const int checksumOffset = size() - ZRDMXProtocol::BootLoadChecksumLength;
    const quint16 checksum = ZRDMXProtocol::bootLoadChecksum(data(), checksumOffset);
    setBigEndian16(checksumOffset, checksum);
    return checksum;
}

} // namespace ZRRigcore
