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
