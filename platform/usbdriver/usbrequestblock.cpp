/*
 * Converts the driver's request block between its struct form and its 38 bytes in a buffer. Both
 * directions go byte by byte through the little-endian helpers, so the host's byte order and the
 * struct's padding do not matter and the buffer needs no alignment.
 */
#include "usbrequestblock.h"

namespace Verdalo {
namespace UsbDriver {

quint16 readLe16(const uchar* at)
{
    return static_cast<quint16>(at[0] | (at[1] << 8));
}

quint32 readLe32(const uchar* at)
{
    // Each byte is widened before its shift, because a uchar becomes an int and 0x80 shifted by 24
    // would not fit one. Bytes 78 56 34 12 give 0x12345678.
    return quint32(at[0]) | (quint32(at[1]) << 8) | (quint32(at[2]) << 16) | (quint32(at[3]) << 24);
}

void writeLe16(uchar* at, quint16 value)
{
    at[0] = static_cast<uchar>(value & 0xFF);
    at[1] = static_cast<uchar>(value >> 8);
}

void writeLe32(uchar* at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uchar>((value >> (8 * i)) & 0xFF);
}

void RequestBlock::write(uchar* to) const
{
    to[RequestTypeAt] = requestType;
    to[RequestAt] = request;
    writeLe16(to + ValueAt, value);
    writeLe16(to + IndexAt, index);
    writeLe16(to + LengthAt, length);
    writeLe32(to + TimeoutAt, timeoutSeconds);
    // The struct has no field for this byte. Writing zero leaves none of the 38 bytes undefined,
    // and read() skips it.
    to[ReservedAt] = 0;
    to[EndpointAt] = endpointAddress;
    writeLe32(to + FirstStatusAt, firstStatus);
    writeLe32(to + SecondStatusAt, secondStatus);
    writeLe32(to + PacketListOffsetAt, packetListOffset);
    writeLe32(to + PacketListLengthAt, packetListLength);
    writeLe32(to + DataOffsetAt, dataOffset);
    writeLe32(to + DataLengthAt, dataLength);
}

RequestBlock RequestBlock::read(const uchar* from)
{
    RequestBlock block;
    block.requestType = from[RequestTypeAt];
    block.request = from[RequestAt];
    block.value = readLe16(from + ValueAt);
    block.index = readLe16(from + IndexAt);
    block.length = readLe16(from + LengthAt);
    block.timeoutSeconds = readLe32(from + TimeoutAt);
    block.endpointAddress = from[EndpointAt];
    readStatus(from, block.firstStatus, block.secondStatus);
    block.packetListOffset = readLe32(from + PacketListOffsetAt);
    block.packetListLength = readLe32(from + PacketListLengthAt);
    block.dataOffset = readLe32(from + DataOffsetAt);
    block.dataLength = readLe32(from + DataLengthAt);
    return block;
}

void RequestBlock::readStatus(const uchar* from, quint32& first, quint32& second)
{
    first = readLe32(from + FirstStatusAt);
    second = readLe32(from + SecondStatusAt);
}

} // namespace UsbDriver
} // namespace Verdalo
