#ifndef POCKETLINK_CX3USBRAW_H
#define POCKETLINK_CX3USBRAW_H

#include "pocketlinkexport.h"

#include <QtGlobal>
#include <memory>

struct Cx3USBRawPrivate;

// The USB transport of one show player: its FTDI chip, byte reads and writes
// with per-call time-outs, the chip's EEPROM texts and user area (where the
// show player keeps its serial number), the factory programming of that
// EEPROM, and the ASCII transactions of the show player's boot loader.
//
// Copies share one chip handle; the last copy to go closes it.
class POCKETLINK_EXPORT Cx3USBRaw
{
public:
    Cx3USBRaw();
    ~Cx3USBRaw();
    Cx3USBRaw(const Cx3USBRaw& other);
    Cx3USBRaw& operator=(const Cx3USBRaw& other);

    // The number of chips, -1 when they cannot be counted.
    static int DeviceCount();

    // Opens the chip at index, closing one already open first, and reads its
    // EEPROM.
    bool Open(int index);
    bool Close();
    int GetLastStatus() const;

    bool Flush();
    // The number of bytes written or read (fewer than asked when the time-out
    // passes), -1 when closed or a call fails.
    int Write(const uchar* data, int length, int timeoutMs);
    // Bytes read ahead come first.
    int Read(uchar* data, int length, int timeoutMs);
    // Packets are taken from a read-ahead that one call fills with all the
    // chip holds, so a packet costs a call or two to the chip rather than one
    // per byte. Points data at the bytes read ahead and returns their number,
    // filling the read-ahead first when it is empty: with what the chip holds
    // or, when it holds nothing yet, with the one byte that arrives within
    // the time-out. 0 when none came, -1 when closed or a call fails. Flush,
    // Open and Close drop what was read ahead.
    int PeekReadAhead(const uchar** data, int timeoutMs);
    // The first count bytes read ahead are used.
    void TakeReadAhead(int count);

    const char* GetUSBSerialNumber() const;
    const char* GetManufacturerID() const;
    // The show player's own serial number: the first four bytes of the user
    // area, little-endian; 0 when it cannot be read whole.
    quint32 GetCX3SerialNumber();
    bool SetCX3SerialNumber(quint32 serial);
    bool MFG_ProgramDevice();
    // "dd.dd.dd / ll.ll.ll": the driver's and the library's versions.
    const char* GetUSBDriverInfo();

    // Sends command to the boot loader and reads its reply up to the closing
    // 'U'. On entry *length is the reply buffer's capacity; on success it is
    // the number of reply characters, which are terminated when room is left.
    bool BL_Transaction(const char* command, char* reply, int* length, int readTimeoutMs, int tries);
    bool BL_GetFirmwareVersion(int* version);
    bool BL_GetBootloaderVersion(int* version);
    bool BL_Reset();
    bool BL_EraseFlash();

private:
    bool SetTimeouts(int readMs, int writeMs);
    bool isOpen() const;
    bool readHexVersion(const char* command, int* version);
    static char hexchar(int nibble);
    static char* strcathexbyte(char* text, int byte);

    std::shared_ptr<Cx3USBRawPrivate> d;
};

#endif
