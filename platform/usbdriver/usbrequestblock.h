#ifndef VERDALO_USBREQUESTBLOCK_H
#define VERDALO_USBREQUESTBLOCK_H

#include <QtGlobal>

namespace Verdalo {
namespace UsbDriver {

// The driver's request block: 38 bytes, little-endian, followed by its data
// where a request carries the data in the same buffer.
struct RequestBlock
{
    static constexpr int Size = 38;

    // Byte offsets of the fields.
    enum Offset {
        RequestTypeAt = 0,
        RequestAt = 1,
        ValueAt = 2,
        IndexAt = 4,
        LengthAt = 6,
        TimeoutAt = 8,
        ReservedAt = 12,
        EndpointAt = 13,
        FirstStatusAt = 14,
        SecondStatusAt = 18,
        PacketListOffsetAt = 22,
        PacketListLengthAt = 26,
        DataOffsetAt = 30,
        DataLengthAt = 34,
    };

    quint8 requestType = 0;   // bit 7 direction (1 device to host), bits 5-6 type, bits 0-4 recipient
    quint8 request = 0;
    quint16 value = 0;
    quint16 index = 0;
    quint16 length = 0;       // of the data stage of a control request
    quint32 timeoutSeconds = 0;
    quint8 endpointAddress = 0;
    quint32 firstStatus = 0;
    quint32 secondStatus = 0;
    quint32 packetListOffset = 0;
    quint32 packetListLength = 0;
    quint32 dataOffset = 0;
    quint32 dataLength = 0;

    // Writes the 38 bytes at to.
    void write(uchar* to) const;
    // Reads a block from 38 bytes at from.
    static RequestBlock read(const uchar* from);
    // Reads only the two status words from 38 bytes at from.
    static void readStatus(const uchar* from, quint32& first, quint32& second);
};

// Little-endian access to fields of driver buffers.
quint16 readLe16(const uchar* at);
quint32 readLe32(const uchar* at);
void writeLe16(uchar* at, quint16 value);
void writeLe32(uchar* at, quint32 value);

} // namespace UsbDriver
} // namespace Verdalo

#endif
