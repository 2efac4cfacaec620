#ifndef ZRRIGCORE_RAYLINKPROTOCOL_H
#define ZRRIGCORE_RAYLINKPROTOCOL_H

#include <QtGlobal>

namespace ZRRigcore {

// The packet types of the Raylink protocol, carried as a little-endian u16
// at offset 6 of every datagram.
enum class RaylinkPacketType : quint16 {
    Discover = 0x0001,
    DiscoverResponse = 0x0002,
    SetIP = 0x0003,
    SetUniverse = 0x0005,
    SetName = 0x0006,
    DiscoverPorts = 0x000A,
    DiscoverPortsResponse = 0x000B,
    DiscoverEOResponse = 0x000D,
    DmxOut = 0x0101,
    SetValue = 0x0103,
    GetValue = 0x0105,
    DeviceVariableReply = 0x0106,
    PortOut = 0x0108,
    PortOutSync = 0x0109,
    GetArrayReply = 0x010B,
    BlinkScan = 0x0201,
    BlinkScanResponse = 0x0202,
    BlinkEERead = 0x0203,
    BlinkEEReadResponse = 0x0204,
    BEBlinkScanResponse = 0x0205,
    CAScanResponse = 0x0206,
    BlinkScan2 = 0x0207,
    BlinkScan2Response = 0x0208,
};

namespace RaylinkWire {

const quint16 Port = 6038;
const quint32 Magic = 0x4ADC0104u;
const quint16 RequestProtocolVersion = 1;

const int HeaderSize = 12;
const int MagicOffset = 0;
const int VersionOffset = 4;
const int TypeOffset = 6;
const int AddressWordOffset = 8;

// Requests that carry channel data (and SetName) are built in a buffer of
// this size; everything else fits in SetIP's 28 bytes.
const int LargeRequestSize = 2048;
const int DmxOutHeaderSize = 21;
const int PortOutHeaderSize = 24;
const int MaxDmxOutData = LargeRequestSize - DmxOutHeaderSize;
const int MaxPortOutData = LargeRequestSize - PortOutHeaderSize;
const int MaxNameLength = 31;

const int ReceiveBufferSize = 4096;
// Each text of a discovery reply is copied with at most this many characters.
const int MaxReplyText = 511;

// The kinds of BlinkScan2Response entries the system acts on.
const quint8 BlinkScan2SerialList = 1;
const quint8 BlinkScan2FixtureSizeList = 2;

} // namespace RaylinkWire

// Where the fields of each request lie, as offsets from the start of the
// datagram, after the common header (RaylinkWire::HeaderSize).
namespace RaylinkRequestLayout {

namespace Discover {
const int AnnouncedAddress = 12;
const int Size = 16;
}
namespace SetIP {
const int Guard = 12;
const int Mac = 16;
const int NewAddress = 24;
const int Size = 28;
}
namespace SetUniverse {
const int Guard = 12;
const int Universe = 16;
const int Size = 20;
}
namespace SetName {
const int Guard = 12;
const int Name = 16; // NUL-ended
}
namespace BlinkEERead {
const int Serial = 12;
const int EepromAddress = 16;
const int Size = 20;
}
namespace GetValue {
const int ValueId = 12;
const int Size = 16;
}
namespace SetValue {
const int ValueId = 12;
const int Value = 16;
const int Size = 20;
}
namespace DmxOut {
const int Port = 12;
const int Flags = 13;
const int Value = 14;
const int Universe = 16;
const int StartCode = 20;
const int Data = RaylinkWire::DmxOutHeaderSize;
}
namespace PortOut {
const int Universe = 12;
const int PortNumber = 16;
const int Unused = 17;
const int Flags = 18;
const int Length = 20;
const int StartCode = 22;
const int Data = RaylinkWire::PortOutHeaderSize;
}

} // namespace RaylinkRequestLayout

// Where the fields of each reply lie, as offsets from the start of the
// datagram, and how long the reply must at least be before any of them is
// read. Little-endian unless the decoder says otherwise.
namespace RaylinkReplyLayout {

namespace DiscoverResponse {
const int Address = 12;
const int Mac = 16;
const int Version = 22;
const int Serial = 24;
const int Universe = 28;
const int Texts = 32; // the version text, then the id text, each NUL-ended
const int MinLength = Texts;
}
namespace DiscoverPortsResponse {
const int Count = 12;
const int Entries = 16;
const int EntrySize = 8; // port number, port type, six bytes unused
const int MinLength = Entries;
}
namespace DeviceVariableReply {
const int ValueId = 12;
const int Value = 16;
const int MinLength = 20;
}
namespace GetArrayReply {
const int ValueId = 12;
const int Count = 18;
const int Values = 20;
const int MinLength = Values;
}
namespace BlinkScanResponse {
const int Serial = 12;
const int MinLength = 16;
}
namespace BlinkEEReadResponse {
const int Serial = 12;
const int EepromAddress = 16;
const int Value = 18;
const int MinLength = 19;
}
namespace BEBlinkScanResponse {
const int Kind = 12;
const int Serial = 14; // 48 bits, least significant byte first
const int SerialSize = 6;
const int MinLength = Serial + SerialSize;
}
namespace CAScanResponse {
const int FirstCount = 12;
const int SecondCount = 13;
const int MinLength = 14;
}
namespace BlinkScan2Response {
const int EntryCount = 12;
const int More = 13;
const int Entries = 16;
const int EntryHeaderSize = 4; // port, kind, list bytes, one byte unused
const int MinLength = Entries;
}

} // namespace RaylinkReplyLayout

// One entry of a BlinkScan2Response as handed on with the endpoint's signals.
// items points at count values that stay valid only while the signal is
// being delivered.
struct BlinkScan2_Reply_Entry
{
    quint8 port;
    quint8 kind;
    quint8 count;
    quint32* items;
};

} // namespace ZRRigcore

#endif
