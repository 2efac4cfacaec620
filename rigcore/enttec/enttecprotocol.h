#ifndef ZRRIGCORE_ENTTECPROTOCOL_H
#define ZRRIGCORE_ENTTECPROTOCOL_H

#include <QtGlobal>

// The widget protocol of the Enttec-protocol interface: message framing,
// the labels this library speaks and the values around them. The engine
// and the widget simulator of the tests both take them from here.
//
// A message on the wire, in both directions:
//   0x7E, label, data length (2 bytes, little-endian), data, 0xE7
namespace ZRRigcore {
namespace EnttecProtocol {

const quint8 StartOfMessage = 0x7E;
const quint8 EndOfMessage = 0xE7;
const int HeaderSize = 4;
// Header and end byte around the data.
const int FrameOverhead = HeaderSize + 1;
// A message the host sends stays below this many bytes on the wire.
const int SendBufferSize = 1024;
const int MaxSendData = SendBufferSize - FrameOverhead - 1;
// The largest data a widget message may announce.
const int MaxReceiveData = 512;

enum Label : quint8 {
    ReprogramFirmware = 1,
    ProgramFlashPage = 2,
    GetWidgetParameters = 3,
    SetWidgetParameters = 4,
    ReceivedDmx = 5,
    OutputOnlySendDmx = 6,
    SendRdm = 7,
    GetSerialNumber = 10,
    SendRdmDiscovery = 11,
};

// Request data of the serial and parameters requests: the
// user-configuration size, 0.
const int ConfigurationSizeBytes = 2;

// Bytes of each reply that the library reads; a shorter reply counts as none.
const int SerialReplySize = 4;
const int FirmwareVersionReplySize = 2;
const int ParametersReplySize = 5;
const int FlashPageReplySize = 4;

// Offsets in the parameters reply.
const int ParamFirmwareLow = 0;
const int ParamFirmwareHigh = 1;
const int ParamBreakTime = 2;
const int ParamMarkAfterBreak = 3;
const int ParamOutputRate = 4;

// Set-parameters request: configuration size, break, mark after break, rate.
const int SetParametersSize = 5;

// Output rate in packets per second: 1 is the slowest, 40 the fastest the
// library asks for; a widget reporting 0 sends as fast as DMX allows.
const int MaxOutputRate = 40;
const int SlowestOutputRate = 1;
// The period of DMX's fastest full frame, for a widget reporting rate 0.
const int FastestPeriodMs = 22;

// Firmware image: exactly this many pages of this size are sent.
const int FlashPageSize = 64;
const int FlashPageCount = 96;
const int FirmwareImageSize = FlashPageSize * FlashPageCount;
// The text of an accepted page.
const char* const PageAccepted = "TRUE";

// The manufacturer half of the interface's RDM UID, above the widget's own
// 32-bit serial.
const quint64 ManufacturerId = 0x454E;
const int ManufacturerShift = 32;

// Channels after the start code in one frame buffer.
const int MaxFrameChannels = 515;

} // namespace EnttecProtocol
} // namespace ZRRigcore

#endif
