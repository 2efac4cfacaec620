#ifndef ZRRIGCORE_RDMPROTOCOL_H
#define ZRRIGCORE_RDMPROTOCOL_H

#include <QtGlobal>

// The RDM messages the interface sends on its DMX line and the replies it
// reads: the message layout, the command classes, parameter ids and
// response types it uses, and the encoding of a discovery reply. The
// controller and the simulated responders of the tests both take them from
// here.
//
// A message: start code, sub-start code, message length (24 + parameter
// data), destination and source UID (6 bytes each, most significant first),
// transaction number, port id / response type, message count, sub-device (2),
// command class, parameter id (2), parameter data length, parameter data,
// then the 16-bit sum of every byte before it, most significant first.
namespace ZRRigcore {
namespace RdmProtocol {

const quint8 StartCode = 0xCC;
const quint8 SubStartCode = 0x01;

enum Offset {
    OffStartCode = 0,
    OffSubStartCode = 1,
    OffMessageLength = 2,
    OffDestination = 3,
    OffSource = 9,
    OffTransaction = 15,
    // The port id in a request, the response type in a reply.
    OffPortId = 16,
    OffResponseType = 16,
    OffMessageCount = 17,
    OffSubDevice = 18,
    OffCommandClass = 20,
    OffParameterId = 21,
    OffDataLength = 23,
    OffData = 24,
};

const int UidSize = 6;
const int HeaderSize = OffData;
const int ChecksumSize = 2;
// The message length is one byte: the parameter data can never be longer.
const int MaxParameterData = 255 - HeaderSize;
const int MinReplySize = HeaderSize + ChecksumSize;
const int MaxMessageSize = HeaderSize + MaxParameterData + ChecksumSize;

const quint8 PortId = 1;

const quint64 UidMask = Q_UINT64_C(0xFFFFFFFFFFFF);
const quint64 BroadcastUid = UidMask;

enum CommandClass : quint8 {
    DiscoveryCommand = 0x10,
    DiscoveryCommandResponse = 0x11,
    GetCommand = 0x20,
    GetCommandResponse = 0x21,
    SetCommand = 0x30,
    SetCommandResponse = 0x31,
};

enum ResponseType : quint8 {
    ResponseAck = 0,
    ResponseAckTimer = 1,
    ResponseNackReason = 2,
};

enum ParameterId : quint16 {
    DiscUniqueBranch = 0x0001,
    DiscMute = 0x0002,
    DiscUnMute = 0x0003,
    DeviceInfo = 0x0060,
    DeviceModelDescription = 0x0080,
    ManufacturerLabel = 0x0081,
    DmxPersonality = 0x00E0,
    DmxPersonalityDescription = 0x00E1,
    DmxStartAddress = 0x00F0,
    IdentifyDevice = 0x1000,
};

// NACK reasons the responders of the tests give.
const quint16 NackUnknownPid = 0x0000;
const quint16 NackDataOutOfRange = 0x0006;

// DEVICE_INFO's parameter data: model id at 2, DMX footprint at 10.
const int DeviceInfoSize = 19;
const int DeviceInfoModelId = 2;
const int DeviceInfoFootprint = 10;
const int DeviceInfoPersonality = 12;
const int DeviceInfoStartAddress = 14;
// DMX_PERSONALITY's reply: the current personality, then the count.
const int PersonalityReplySize = 2;
// DMX_PERSONALITY_DESCRIPTION's reply: personality, slot count (2), text.
const int PersonalityDescriptionText = 3;
const int MaxDescriptionText = 32;

// A discovery reply: up to seven preamble bytes, the separator, then each
// of the six UID bytes and the two checksum bytes sent as a pair (the byte
// OR 0xAA, the byte OR 0x55), whose AND gives the byte back.
const quint8 DiscoveryPreamble = 0xFE;
const quint8 DiscoverySeparator = 0xAA;
const int DiscoveryPreambleSize = 7;
const int DiscoveryEncodedSize = 16;
// Lower and upper bound of the searched range.
const int DiscoveryBranchDataSize = 2 * UidSize;

} // namespace RdmProtocol
} // namespace ZRRigcore

#endif
