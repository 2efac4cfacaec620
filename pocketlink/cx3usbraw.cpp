/*
 * Talks to one FTDI chip through the D2XX library, for packet traffic, EEPROM access and boot
 * loader commands. Copies of a Cx3USBRaw work on one shared Cx3USBRawPrivate, so the handle, the
 * last status, the time-outs in force and the read-ahead are common to them. Open has to succeed
 * before anything can travel; it also loads the EEPROM texts that the getters return. Packet input
 * goes from the chip to the read-ahead in PeekReadAhead, and TakeReadAhead or Read then uses it
 * up. BL_Transaction works apart from that path and reads the chip directly, one byte at a time.
 */
#include "cx3usbraw.h"

#include "cx3protocolvalues.h"
#include "ftdid2xx.h"

#include <cstdlib>
#include <cstring>

using namespace Verdalo::Ftdi;

namespace {

// The show player's boot loader: its commands, the reply buffer and the read
// time-out per byte, and how often each command is tried.
const char* const VersionCommand = ":V";
const char* const BootloaderVersionCommand = ":B";
const char* const ResetCommand = ":Z";
const char* const EraseCommand = ":X";
const int BootloaderReplySize = 32;
const int VersionReadTimeoutMs = 100;
const int VersionTries = 5;
const int ResetReadTimeoutMs = 1000;
const int EraseReadTimeoutMs = 10000;
const UCHAR ReplyEnd = 'U';
const UCHAR TryAbandoned = 0xFF;

// The chip's time-out for whichever direction a call does not use.
const DWORD OtherDirectionTimeoutMs = 1000;
// How long the chip holds back a partly filled packet; a short answer waits this long before it is
// sent to the host.
const UCHAR LatencyTimerMs = 2;

// The EEPROM of a show player as the factory programs it.
const char* const ShowPlayerManufacturer = "Quorvain Lumivex.";
const char* const ShowPlayerDescription = "Cuebox 3";
const WORD ShowPlayerVendorId = 0x0403;
const WORD ShowPlayerProductId = 0x6001;
const WORD ShowPlayerUsbVersion = 0x0110;
const WORD ShowPlayerEndpointSize = 64;
const UCHAR ShowPlayerCbusFunction = 13;
const UCHAR ShowPlayerCbus4Function = 1;

const DWORD ProgramDataSignature1 = 0;
const DWORD ProgramDataSignature2 = 0xFFFFFFFF;
const DWORD ProgramDataVersion = 2;

const int SerialNumberSize = 4;

// Large enough for the longest answer, a file read's, in one fill.
const int ReadAheadCapacity = 16384;

} // namespace

struct Cx3USBRawPrivate {
    Cx3USBRawPrivate()
    {
        // FT_EE_Read expects the caller to supply the signatures, the version and the text
        // buffers. They are set once here and serve each later Open.
        programData.Signature1 = ProgramDataSignature1;
        programData.Signature2 = ProgramDataSignature2;
        programData.Version = ProgramDataVersion;
        programData.Manufacturer = manufacturer;
        programData.ManufacturerId = manufacturerId;
        programData.Description = description;
        programData.SerialNumber = serialNumber;
    }
    ~Cx3USBRawPrivate()
    {
        if (handle)
            FT_Close(handle);
    }
    // A copy would close the same handle a second time, and its programData would still point at
    // the text buffers of the object it came from.
    Cx3USBRawPrivate(const Cx3USBRawPrivate&) = delete;
    Cx3USBRawPrivate& operator=(const Cx3USBRawPrivate&) = delete;

    // Keeps the status for GetLastStatus and hands it back, so a driver call can be wrapped inside
    // a condition. A later success overwrites an earlier failure.
    FT_STATUS record(FT_STATUS status)
    {
        lastStatus = int(status);
        return status;
    }

    // Packets are read a byte at a time with one time-out, so the driver is
    // only told when the time-outs change. None are known on a fresh handle
    // nor after a call that failed.
    bool setTimeouts(int readMs, int writeMs)
    {
        if (!handle)
            return false;
        // A negative time-out becomes 0; cast unclamped, -1 would turn into 4294967295 ms.
        const DWORD wantedRead = DWORD(qMax(0, readMs));
        const DWORD wantedWrite = DWORD(qMax(0, writeMs));
        if (timeoutsKnown && readTimeout == wantedRead && writeTimeout == wantedWrite)
            return true;
        // Example: a Write with 500 ms sets 1000/500, the Read after it with 100 ms sets 100/1000,
        // and further Reads with 100 ms return above without a driver call.
        timeoutsKnown = record(FT_SetTimeouts(handle, wantedRead, wantedWrite)) == FT_OK;
        readTimeout = wantedRead;
        writeTimeout = wantedWrite;
        return timeoutsKnown;
    }
    void forgetTimeouts() { timeoutsKnown = false; }
    int readAheadSize() const { return aheadEnd - aheadBegin; }
    void dropReadAhead() { aheadBegin = aheadEnd = 0; }

    FT_HANDLE handle = nullptr;
    int lastStatus = FT_OK;
    bool timeoutsKnown = false;
    DWORD readTimeout = 0;
    DWORD writeTimeout = 0;
    FT_PROGRAM_DATA programData;
    char manufacturer[FT_MANUFACTURER_SIZE] = {};
    char manufacturerId[FT_MANUFACTURER_ID_SIZE] = {};
    char description[FT_DESCRIPTION_SIZE] = {};
    char serialNumber[FT_SERIAL_NUMBER_SIZE] = {};
    char driverText[64] = {};
    // Needs no initial value, since only the bytes from aheadBegin up to aheadEnd are read and a
    // fill writes them first. Once emptied, both indexes are back at 0.
    uchar readAhead[ReadAheadCapacity];
    int aheadBegin = 0;
    int aheadEnd = 0;
};

Cx3USBRaw::Cx3USBRaw() : d(std::make_shared<Cx3USBRawPrivate>()) {}

Cx3USBRaw::~Cx3USBRaw() = default;

Cx3USBRaw::Cx3USBRaw(const Cx3USBRaw& other) = default;

Cx3USBRaw& Cx3USBRaw::operator=(const Cx3USBRaw& other) = default;

int Cx3USBRaw::DeviceCount()
{
    DWORD count = 0;
    if (FT_CreateDeviceInfoList(&count) != FT_OK)
        return -1;
    return int(count);
}

bool Cx3USBRaw::isOpen() const
{
    return d->handle != nullptr;
}

bool Cx3USBRaw::Open(int index)
{
    // A handle left open would keep the chip busy for every later open.
    Close();
    d->forgetTimeouts();
    d->dropReadAhead();
    if (d->record(FT_Open(index, &d->handle)) != FT_OK) {
        d->handle = nullptr;
        return false;
    }
    // The object ends up either open with its EEPROM texts loaded and the latency set, or closed
    // again.
    if (d->record(FT_EE_Read(d->handle, &d->programData)) != FT_OK
        || d->record(FT_SetLatencyTimer(d->handle, LatencyTimerMs)) != FT_OK) {
        // Closed without record, so GetLastStatus still gives the status of the step that failed.
        FT_Close(d->handle);
        d->handle = nullptr;
        return false;
    }
    return true;
}

// Closes the chip for all copies at once. The result is true even when FT_Close fails, which shows
// only in GetLastStatus.
bool Cx3USBRaw::Close()
{
    d->dropReadAhead();
    if (isOpen()) {
        d->record(FT_Close(d->handle));
        d->handle = nullptr;
    }
    return true;
}

int Cx3USBRaw::GetLastStatus() const
{
    return d->lastStatus;
}

bool Cx3USBRaw::SetTimeouts(int readMs, int writeMs)
{
    return d->setTimeouts(readMs, writeMs);
}

bool Cx3USBRaw::Flush()
{
    // What was read ahead belongs to the input purged: an answer to an
    // earlier request must not open the next one's.
    d->dropReadAhead();
    if (!isOpen())
        return false;
    return d->record(FT_Purge(d->handle, FT_PURGE_RX | FT_PURGE_TX)) == FT_OK;
}

int Cx3USBRaw::Write(const uchar* data, int length, int timeoutMs)
{
    // setTimeouts also refuses a closed handle, so isOpen is not asked here. A negative length
    // must be turned away before the cast to DWORD makes it huge.
    if (length < 0 || !d->setTimeouts(int(OtherDirectionTimeoutMs), timeoutMs))
        return -1;
    DWORD written = 0;
    if (d->record(FT_Write(d->handle, data, DWORD(length), &written)) != FT_OK)
        return -1;
    return int(written);
}

int Cx3USBRaw::Read(uchar* data, int length, int timeoutMs)
{
    if (length < 0 || !isOpen())
        return -1;
    // Example: with 3 bytes ahead and a length of 10, 3 are copied and the chip is asked for 7. If
    // 5 arrive the result is 8; if the call fails it is 3, because those bytes have already left
    // the read-ahead.
    const int ahead = qMin(length, d->readAheadSize());
    if (ahead > 0) {
        memcpy(data, d->readAhead + d->aheadBegin, size_t(ahead));
        TakeReadAhead(ahead);
        if (ahead == length)
            return ahead;
    }
    if (!d->setTimeouts(timeoutMs, int(OtherDirectionTimeoutMs)))
        return ahead > 0 ? ahead : -1;
    DWORD got = 0;
    if (d->record(FT_Read(d->handle, data + ahead, DWORD(length - ahead), &got)) != FT_OK)
        return ahead > 0 ? ahead : -1;
    return ahead + int(got);
}

int Cx3USBRaw::PeekReadAhead(const uchar** data, int timeoutMs)
{
    if (!isOpen())
        return -1;
    // Bytes left from the last fill are returned without asking the chip, however few they are.
    // The caller has to take them all before a new fill can happen.
    if (d->readAheadSize() == 0) {
        DWORD queued = 0;
        if (d->record(FT_GetQueueStatus(d->handle, &queued)) != FT_OK)
            return -1;
        // At least 1, so that an empty queue makes Read wait for a byte. With 300 bytes queued 300
        // are read; with 20000 queued 16384 are read and the rest stay for the next fill.
        const int wanted = int(qBound<DWORD>(1, queued, DWORD(ReadAheadCapacity)));
        // Read finds the read-ahead empty here, so it goes straight to the chip and does not copy
        // the buffer onto itself. The indexes are set only once bytes have come.
        const int got = Read(d->readAhead, wanted, timeoutMs);
        if (got <= 0)
            return got;
        d->aheadBegin = 0;
        d->aheadEnd = got;
    }
    *data = d->readAhead + d->aheadBegin;
    return d->readAheadSize();
}

void Cx3USBRaw::TakeReadAhead(int count)
{
    // Only the index moves, so a pointer from PeekReadAhead keeps its bytes until the next fill.
    // With 10 bytes ahead, taking 4 leaves 6, and taking 20 uses up the 10.
    d->aheadBegin += qBound(0, count, d->readAheadSize());
    if (d->aheadBegin == d->aheadEnd)
        d->dropReadAhead();
}

// The text from the EEPROM as Open last read it. It is empty before the first Open, and Close does
// not clear it. The pointer leads into the shared state and lasts as long as one copy does.
const char* Cx3USBRaw::GetUSBSerialNumber() const
{
    return d->serialNumber;
}

const char* Cx3USBRaw::GetManufacturerID() const
{
    return d->manufacturerId;
}

quint32 Cx3USBRaw::GetCX3SerialNumber()
{
    if (!isOpen())
        return 0;
    UCHAR bytes[SerialNumberSize] = {};
    DWORD got = 0;
    if (d->record(FT_EE_UARead(d->handle, bytes, SerialNumberSize, &got)) != FT_OK || got < SerialNumberSize)
        return 0;
    // The bytes 78 56 34 12 (hex) give 0x12345678. Each is widened to unsigned before the shift,
    // so a high bit in the last byte cannot overflow an int.
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

bool Cx3USBRaw::SetCX3SerialNumber(quint32 serial)
{
    if (!isOpen())
        return false;
    DWORD size = 0;
    // The user area is what the EEPROM's texts leave free, so its size has to be asked before
    // writing.
    if (d->record(FT_EE_UASize(d->handle, &size)) != FT_OK || size < SerialNumberSize)
        return false;
    const UCHAR bytes[SerialNumberSize] = {UCHAR(serial), UCHAR(serial >> 8), UCHAR(serial >> 16),
                                           UCHAR(serial >> 24)};
    return d->record(FT_EE_UAWrite(d->handle, bytes, SerialNumberSize)) == FT_OK;
}

// Writes the factory settings from local buffers. The texts in the shared state stay as they were,
// so the getters show the new ones only after another Open.
bool Cx3USBRaw::MFG_ProgramDevice()
{
    if (!isOpen())
        return false;
    char manufacturer[FT_MANUFACTURER_SIZE] = {};
    char manufacturerId[FT_MANUFACTURER_ID_SIZE] = {};
    char description[FT_DESCRIPTION_SIZE] = {};
    // The arrays start zeroed and the last byte is left out of each copy, so a text that is too
    // long is cut but still terminated.
    strncpy(manufacturer, ShowPlayerManufacturer, sizeof manufacturer - 1);
    strncpy(manufacturerId, Cx3ProtocolValues::identityPrefix().constData(),
            sizeof manufacturerId - 1);
    strncpy(description, ShowPlayerDescription, sizeof description - 1);

    FT_PROGRAM_DATA data;
    data.Signature1 = ProgramDataSignature1;
    data.Signature2 = ProgramDataSignature2;
    data.Version = ProgramDataVersion;
    data.VendorId = ShowPlayerVendorId;
    data.ProductId = ShowPlayerProductId;
    data.Manufacturer = manufacturer;
    data.ManufacturerId = manufacturerId;
    data.Description = description;
    data.SerialNumber = nullptr;
    data.MaxPower = 0;
    data.PnP = 1;
    data.SelfPowered = 1;
    data.USBVersion = ShowPlayerUsbVersion;
    data.EndpointSize = ShowPlayerEndpointSize;
    data.SerNumEnableR = 1;
    data.Cbus0 = ShowPlayerCbusFunction;
    data.Cbus1 = ShowPlayerCbusFunction;
    data.Cbus2 = ShowPlayerCbusFunction;
    data.Cbus3 = ShowPlayerCbusFunction;
    data.Cbus4 = ShowPlayerCbus4Function;
    return d->record(FT_EE_Program(d->handle, &data)) == FT_OK;
}

// Only the low four bits count, so callers may pass a value with higher bits still set.
char Cx3USBRaw::hexchar(int nibble)
{
    return "0123456789ABCDEF"[nibble & 0xF];
}

// Appends two digits, so text must be terminated and have room for two more characters. Bits above
// the low eight are ignored: 0x0212 adds "12".
char* Cx3USBRaw::strcathexbyte(char* text, int byte)
{
    char* end = text + strlen(text);
    end[0] = hexchar(byte >> 4);
    end[1] = hexchar(byte);
    end[2] = '\0';
    return text;
}

// Without an open chip the driver's half reads 00.00.00. The text lies in the shared state, and
// the next call on any copy overwrites it.
const char* Cx3USBRaw::GetUSBDriverInfo()
{
    DWORD driverVersion = 0;
    if (isOpen())
        d->record(FT_GetDriverVersion(d->handle, &driverVersion));
    DWORD libraryVersion = 0;
    d->record(FT_GetLibraryVersion(&libraryVersion));

    char* text = d->driverText;
    text[0] = '\0';
    const auto appendVersion = [text](DWORD version) {
        strcathexbyte(text, int(version >> 16));
        strcat(text, ".");
        strcathexbyte(text, int(version >> 8));
        strcat(text, ".");
        strcathexbyte(text, int(version));
    };
    appendVersion(driverVersion);
    strcat(text, " / ");
    appendVersion(libraryVersion);
    return text;
}

// Each try purges the chip, sends the command and collects bytes until 'U' arrives. Silence, a
// failed read, a 0xFF byte or a full buffer ends the try. The read time-out counts per byte, so a
// whole reply may take longer.
bool Cx3USBRaw::BL_Transaction(const char* command, char* reply, int* length, int readTimeoutMs, int tries)
{
    if (!command || !length)
        return false;
    // With a null reply the capacity is 0, and only an answer of 'U' alone can succeed.
    const int capacity = reply ? qMax(0, *length) : 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (isOpen()) {
            // Clears what an earlier try left behind, so that a late reply is not taken for this
            // one's.
            d->record(FT_Purge(d->handle, FT_PURGE_RX | FT_PURGE_TX));
            SetTimeouts(int(OtherDirectionTimeoutMs), int(OtherDirectionTimeoutMs));
            DWORD written = 0;
            // This break leaves the loop over the tries: when the chip takes no byte at all, the
            // command is not sent again.
            if (d->record(FT_Write(d->handle, command, DWORD(strlen(command)), &written)) == FT_OK && written == 0)
                break;
        }
        int count = 0;
        while (isOpen()) {
            SetTimeouts(readTimeoutMs, int(OtherDirectionTimeoutMs));
            UCHAR byte = 0;
            DWORD got = 0;
            if (d->record(FT_Read(d->handle, &byte, 1, &got)) != FT_OK || got == 0 || byte == TryAbandoned)
                break;
            if (byte == ReplyEnd) {
                if (count < capacity)
                    reply[count] = '\0';
                *length = count;
                return true;
            }
            if (count < capacity)
                reply[count++] = char(byte);
            // With a capacity of 32 a reply may have at most 31 characters, because the 32nd ends
            // the try before 'U' is seen.
            if (count >= capacity)
                break;
        }
    }
    *length = 0;
    return false;
}

bool Cx3USBRaw::readHexVersion(const char* command, int* version)
{
    char reply[BootloaderReplySize] = {};
    int length = BootloaderReplySize;
    if (!BL_Transaction(command, reply, &length, VersionReadTimeoutMs, VersionTries))
        return false;
    // The reply is read as hexadecimal, so "0105" gives 261. Text without a hex digit at its start
    // gives 0.
    if (version)
        *version = int(strtol(reply, nullptr, 16));
    return true;
}

bool Cx3USBRaw::BL_GetFirmwareVersion(int* version)
{
    return readHexVersion(VersionCommand, version);
}

bool Cx3USBRaw::BL_GetBootloaderVersion(int* version)
{
    return readHexVersion(BootloaderVersionCommand, version);
}

// The command is sent only once, so a false result may also mean that just the reply was lost.
bool Cx3USBRaw::BL_Reset()
{
    char reply[BootloaderReplySize] = {};
    int length = BootloaderReplySize;
    return BL_Transaction(ResetCommand, reply, &length, ResetReadTimeoutMs, 1);
}

bool Cx3USBRaw::BL_EraseFlash()
{
    // BL_Transaction measures the command with strlen, so the argument must not contain a null
    // byte.
    const QByteArray command = QByteArray(EraseCommand)
        + Cx3ProtocolValues::bootloaderEraseArgument();
    char reply[BootloaderReplySize] = {};
    int length = BootloaderReplySize;
    return BL_Transaction(command.constData(), reply, &length, EraseReadTimeoutMs, 1);
}
