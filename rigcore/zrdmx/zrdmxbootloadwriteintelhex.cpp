/*
 * Fills boot-loader write frames with an address and data. The virtual setData() and
 * dataCapacity() pass their layout's data offset to copyData() and dataCapacityFrom(), which
 * subclasses with another offset share.
 */
#include "zrdmx/zrdmxbootloadwriteintelhex.h"

#include "rigcorelogging.h"
#include "zrdmx/zrdmxprotocol.h"


namespace ZRRigcore {

ZRDMX_BootLoadWriteIntelHex::ZRDMX_BootLoadWriteIntelHex(QObject* parent, bool shortPacket)
    : ZRDMX_BootLoadPacket(parent, shortPacket)
{
    setCommand(ZRDMXProtocol::BootLoadCommandWrite);
}

void ZRDMX_BootLoadWriteIntelHex::setAddress(ushort address)
{
    setBigEndian16(ZRDMXProtocol::BootLoadAddressOffset, address);
}

bool ZRDMX_BootLoadWriteIntelHex::setData(const char* bytes, int length)
{
    return copyData(ZRDMXProtocol::BootLoadIntelHexDataOffset, bytes, length, "ZRDMX_BootLoadWriteIntelHex::setData");
}

int ZRDMX_BootLoadWriteIntelHex::dataCapacity() const
{
    return dataCapacityFrom(ZRDMXProtocol::BootLoadIntelHexDataOffset);
}

// What lies between the data offset and the checksum: from offset 7, 73 - 2 - 7 = 64 bytes in the
// short form and 265 - 2 - 7 = 256 in the long one.
int ZRDMX_BootLoadWriteIntelHex::dataCapacityFrom(int offset) const
{
    return size() - ZRDMXProtocol::BootLoadChecksumLength - offset;
}

bool ZRDMX_BootLoadWriteIntelHex::copyData(int offset, const char* bytes, int length, const char* label)
{
    const int capacity = dataCapacityFrom(offset);
    // Refusing here keeps setBytes() from growing the fixed-length frame. A length of 0 is
    // accepted, even with a null pointer, and changes nothing.
    if (length < 0 || length > capacity || (length > 0 && !bytes)) {
        qCDebug(lcRigcore).nospace().noquote() << label << ": refused " << length << " data bytes (capacity " << capacity
                                     << ")";
        return false;
    }
    setBytes(offset, reinterpret_cast<const uchar*>(bytes), length);
    return true;
}

} // namespace ZRRigcore
