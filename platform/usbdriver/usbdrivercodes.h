#ifndef VERDALO_USBDRIVERCODES_H
#define VERDALO_USBDRIVERCODES_H

#include <QtGlobal>

namespace Verdalo {
namespace UsbDriver {

// The I/O-control codes the generic USB driver answers on a device handle.
// They are the driver's interface: the device library sends them, every
// backend of the driver answers them.
namespace Code {
constexpr quint32 DriverVersion = 0x220000;       // 4 bytes, same buffer
constexpr quint32 InterfaceVersion = 0x220004;    // 4 bytes, same buffer
constexpr quint32 AlternateSetting = 0x220008;    // 1 byte, same buffer
constexpr quint32 DriverValue = 0x220010;         // 1 byte, same buffer
constexpr quint32 FirstName = 0x22003C;           // 256 bytes, same buffer
constexpr quint32 SecondName = 0x220040;          // 256 bytes, same buffer
constexpr quint32 BusSpeed = 0x22004C;            // 4 bytes, same buffer
constexpr quint32 ControlTransfer = 0x220020;     // request block and data, same buffer
constexpr quint32 BufferedTransfer = 0x220024;    // request block and data, same buffer
constexpr quint32 DirectTransfer = 0x22004B;      // request block in, the caller's buffer out
constexpr quint32 AbortPipe = 0x220044;           // 1 byte: the endpoint address
} // namespace Code

// From this driver version on, data transfers may name the caller's buffer
// directly instead of copying it behind the request block.
constexpr quint32 DirectTransferVersion = 0x01050500;

// The bus-speed answer that means high speed.
constexpr quint32 HighSpeed = 2;

// Sizes of the fixed-size answers.
constexpr int NameTextSize = 256;

} // namespace UsbDriver
} // namespace Verdalo

#endif
