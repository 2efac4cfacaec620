#ifndef VERDALO_FTDID2XX_H
#define VERDALO_FTDID2XX_H

#include "ftdiexport.h"

#include <cstdint>

// The calls through which the libraries drive FTDI chips, shaped like the
// chip maker's D2XX interface so that the device code reads as the chips'
// documentation does. Every call returns a status; none of them throws or
// crashes on a null, closed or stale handle. Which chips are seen depends on
// the bus in place (see FtdiBus): the chips on USB, the simulated chips of a
// socket folder, or a test's in-process bus.
namespace Verdalo {
namespace Ftdi {

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UCHAR = unsigned char;
using FT_STATUS = DWORD;

struct HandleTag;
using FT_HANDLE = HandleTag*;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
};

enum : DWORD {
    FT_PURGE_RX = 1,
    FT_PURGE_TX = 2,
};

enum : DWORD {
    FT_LIST_NUMBER_ONLY = 0x80000000,
    FT_LIST_BY_INDEX = 0x40000000,
    FT_OPEN_BY_SERIAL_NUMBER = 1,
    FT_OPEN_BY_DESCRIPTION = 2,
};

// Capacities of the EEPROM texts; FT_EE_Read and FT_ListDevices copy at most
// capacity - 1 characters and always terminate.
enum : DWORD {
    FT_MANUFACTURER_SIZE = 32,
    FT_MANUFACTURER_ID_SIZE = 16,
    FT_DESCRIPTION_SIZE = 64,
    FT_SERIAL_NUMBER_SIZE = 16,
};

// The EEPROM record of a chip. The text members point to caller buffers of
// the capacities above; a null pointer is skipped when reading and, when
// programming, leaves that text as the chip has it.
struct FT_PROGRAM_DATA {
    DWORD Signature1 = 0;
    DWORD Signature2 = 0;
    DWORD Version = 0;
    WORD VendorId = 0;
    WORD ProductId = 0;
    char* Manufacturer = nullptr;
    char* ManufacturerId = nullptr;
    char* Description = nullptr;
    char* SerialNumber = nullptr;
    WORD MaxPower = 0;
    WORD PnP = 0;
    WORD SelfPowered = 0;
    WORD RemoteWakeup = 0;
    WORD USBVersion = 0;
    WORD EndpointSize = 0;
    UCHAR SerNumEnableR = 0;
    UCHAR Cbus0 = 0;
    UCHAR Cbus1 = 0;
    UCHAR Cbus2 = 0;
    UCHAR Cbus3 = 0;
    UCHAR Cbus4 = 0;
};

VERDALO_FTDI_EXPORT FT_STATUS FT_CreateDeviceInfoList(DWORD* count);
// FT_LIST_NUMBER_ONLY: the number of chips.
VERDALO_FTDI_EXPORT FT_STATUS FT_ListDevices(DWORD* count, DWORD flags);
// FT_LIST_BY_INDEX with FT_OPEN_BY_DESCRIPTION (buffer of FT_DESCRIPTION_SIZE)
// or FT_OPEN_BY_SERIAL_NUMBER (buffer of FT_SERIAL_NUMBER_SIZE).
VERDALO_FTDI_EXPORT FT_STATUS FT_ListDevices(DWORD index, char* buffer, DWORD flags);

VERDALO_FTDI_EXPORT FT_STATUS FT_Open(int index, FT_HANDLE* handle);
VERDALO_FTDI_EXPORT FT_STATUS FT_Close(FT_HANDLE handle);
VERDALO_FTDI_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs);
VERDALO_FTDI_EXPORT FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR ms);
VERDALO_FTDI_EXPORT FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
// Both return FT_OK with a short count when the time-out passes first.
VERDALO_FTDI_EXPORT FT_STATUS FT_Write(FT_HANDLE handle, const void* data, DWORD length, DWORD* written);
VERDALO_FTDI_EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void* data, DWORD length, DWORD* got);
// The number of received bytes waiting to be read.
VERDALO_FTDI_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* rxBytes);

VERDALO_FTDI_EXPORT FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data);
VERDALO_FTDI_EXPORT FT_STATUS FT_EE_Program(FT_HANDLE handle, const FT_PROGRAM_DATA* data);
VERDALO_FTDI_EXPORT FT_STATUS FT_EE_UASize(FT_HANDLE handle, DWORD* size);
VERDALO_FTDI_EXPORT FT_STATUS FT_EE_UARead(FT_HANDLE handle, UCHAR* data, DWORD length, DWORD* got);
VERDALO_FTDI_EXPORT FT_STATUS FT_EE_UAWrite(FT_HANDLE handle, const UCHAR* data, DWORD length);

// Versions as 0x00MMmmpp.
VERDALO_FTDI_EXPORT FT_STATUS FT_GetDriverVersion(FT_HANDLE handle, DWORD* version);
VERDALO_FTDI_EXPORT FT_STATUS FT_GetLibraryVersion(DWORD* version);

} // namespace Ftdi
} // namespace Verdalo

#endif
