/*
 * Offers a C-style device interface on top of the bus and channel classes. Listing and opening go
 * to the active bus; an opened channel is then owned by a process-wide table, and later calls
 * reach it through its handle. Calls on a handle look it up before they reject bad arguments, so a
 * stale handle is reported first. Closing a handle destroys its channel.
 */
#include "ftdid2xx.h"

#include "ftdibus.h"

#include <map>
#include <memory>

namespace Verdalo {
namespace Ftdi {

namespace {

// Handles are numbers that are never reused, looked up on every call: a null,
// closed or made-up handle finds nothing and fails with FT_INVALID_HANDLE.
class HandleTable
{
public:
    FT_HANDLE add(std::unique_ptr<FtdiChannel> channel)
    {
        // Incremented before use, so the first handle is 1 and null never names a channel.
        const std::uintptr_t id = ++lastId;
        channels[id] = std::move(channel);
        return reinterpret_cast<FT_HANDLE>(id);
    }

    FtdiChannel* find(FT_HANDLE handle) const
    {
        const auto it = channels.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == channels.end() ? nullptr : it->second.get();
    }

    // Erasing the entry destroys the channel, which closes the chip. A second close of the same
    // handle finds nothing and returns false.
    bool remove(FT_HANDLE handle) { return channels.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0; }

private:
    std::map<std::uintptr_t, std::unique_ptr<FtdiChannel>> channels;
    std::uintptr_t lastId = 0;
};

// One table for the whole process, built on first use.
HandleTable& handles()
{
    static HandleTable table;
    return table;
}

// A value read from an open chip; 0 whenever it is not read.
FT_STATUS readValue(FT_HANDLE handle, DWORD* value, FT_STATUS (FtdiChannel::*read)(DWORD*))
{
    // Cleared before any check, so the caller sees 0 even when the handle turns out to be invalid.
    if (value)
        *value = 0;
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (!value)
        return FT_INVALID_PARAMETER;
    // The member pointer still dispatches virtually, so the open channel's own override runs.
    return (channel->*read)(value);
}

// Bytes read from an open chip; the count never exceeds what was asked.
FT_STATUS readBytes(FT_HANDLE handle, UCHAR* data, DWORD length, DWORD* got,
                    FT_STATUS (FtdiChannel::*read)(UCHAR*, DWORD, DWORD*))
{
    if (got)
        *got = 0;
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    // A null buffer is accepted only for a zero-length read; the count pointer is required in
    // either case.
    if (!got || (!data && length > 0))
        return FT_INVALID_PARAMETER;
    const FT_STATUS status = (channel->*read)(data, length, got);
    // Caps what the channel reports: if 16 bytes were asked for and it claims 20, the caller gets
    // 16 and does not run past its buffer.
    if (*got > length)
        *got = length;
    return status;
}

} // namespace

FT_STATUS FT_CreateDeviceInfoList(DWORD* count)
{
    if (!count)
        return FT_INVALID_PARAMETER;
    *count = 0;
    return FtdiBus::active().count(count);
}

FT_STATUS FT_ListDevices(DWORD* count, DWORD flags)
{
    // This overload only counts devices; other flags are refused, and the count is then left
    // untouched.
    if (!count || flags != FT_LIST_NUMBER_ONLY)
        return FT_INVALID_PARAMETER;
    return FT_CreateDeviceInfoList(count);
}

FT_STATUS FT_ListDevices(DWORD index, char* buffer, DWORD flags)
{
    if (!buffer)
        return FT_INVALID_PARAMETER;
    // The flags must match one of the two combinations exactly, so asking for description and
    // serial number together is refused.
    const bool byDescription = flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION);
    const bool bySerial = flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER);
    if (!byDescription && !bySerial)
        return FT_INVALID_PARAMETER;
    // The caller passes no buffer size, so its buffer must hold the full fixed size for the kind
    // of text requested.
    const DWORD capacity = byDescription ? DWORD(FT_DESCRIPTION_SIZE) : DWORD(FT_SERIAL_NUMBER_SIZE);
    // A failed query thus leaves an empty string, not old contents.
    buffer[0] = '\0';
    FtdiEeprom eeprom;
    const FT_STATUS status = FtdiBus::active().identity(index, &eeprom);
    if (status == FT_OK)
        copyBoundedText(byDescription ? eeprom.description : eeprom.serialNumber, buffer, capacity);
    return status;
}

FT_STATUS FT_Open(int index, FT_HANDLE* handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    // Tested before the cast to the unsigned DWORD, which would turn -1 into a huge index.
    if (index < 0)
        return FT_DEVICE_NOT_FOUND;
    std::unique_ptr<FtdiChannel> channel;
    const FT_STATUS status = FtdiBus::active().open(DWORD(index), &channel);
    if (status != FT_OK)
        return status;
    // Covers a bus that reports success without delivering a channel, so a null channel never
    // enters the table.
    if (!channel)
        return FT_DEVICE_NOT_OPENED;
    *handle = handles().add(std::move(channel));
    return FT_OK;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    return handles().remove(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs)
{
    FtdiChannel* channel = handles().find(handle);
    return channel ? channel->setTimeouts(readMs, writeMs) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR ms)
{
    FtdiChannel* channel = handles().find(handle);
    return channel ? channel->setLatencyTimer(ms) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask)
{
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    // Any bit beyond the two purge flags is refused; a mask of 0 passes and reaches the channel.
    if (mask & ~DWORD(FT_PURGE_RX | FT_PURGE_TX))
        return FT_INVALID_PARAMETER;
    return channel->purge(mask);
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* data, DWORD length, DWORD* written)
{
    if (written)
        *written = 0;
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    // As with reads, null data is allowed only for zero length, and the count pointer is
    // mandatory.
    if (!written || (!data && length > 0))
        return FT_INVALID_PARAMETER;
    return channel->write(static_cast<const UCHAR*>(data), length, written);
}

FT_STATUS FT_Read(FT_HANDLE handle, void* data, DWORD length, DWORD* got)
{
    return readBytes(handle, static_cast<UCHAR*>(data), length, got, &FtdiChannel::read);
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* rxBytes)
{
    return readValue(handle, rxBytes, &FtdiChannel::queueStatus);
}

FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data)
{
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (!data)
        return FT_INVALID_PARAMETER;
    FtdiEeprom eeprom;
    // Read into a local first, so the caller's structure is filled only after the channel reports
    // success.
    const FT_STATUS status = channel->readEeprom(&eeprom);
    if (status == FT_OK)
        eeprom.toProgramData(data);
    return status;
}

FT_STATUS FT_EE_Program(FT_HANDLE handle, const FT_PROGRAM_DATA* data)
{
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    if (!data)
        return FT_INVALID_PARAMETER;
    // The caller's structure is converted to the internal form, so channels never deal with
    // FT_PROGRAM_DATA.
    return channel->programEeprom(FtdiEeprom::fromProgramData(*data));
}

FT_STATUS FT_EE_UASize(FT_HANDLE handle, DWORD* size)
{
    return readValue(handle, size, &FtdiChannel::userAreaSize);
}

FT_STATUS FT_EE_UARead(FT_HANDLE handle, UCHAR* data, DWORD length, DWORD* got)
{
    return readBytes(handle, data, length, got, &FtdiChannel::readUserArea);
}

FT_STATUS FT_EE_UAWrite(FT_HANDLE handle, const UCHAR* data, DWORD length)
{
    FtdiChannel* channel = handles().find(handle);
    if (!channel)
        return FT_INVALID_HANDLE;
    // An empty write with null data is passed on to the channel.
    if (!data && length > 0)
        return FT_INVALID_PARAMETER;
    return channel->writeUserArea(data, length);
}

FT_STATUS FT_GetDriverVersion(FT_HANDLE handle, DWORD* version)
{
    return readValue(handle, version, &FtdiChannel::driverVersion);
}

FT_STATUS FT_GetLibraryVersion(DWORD* version)
{
    // Needs no open chip: the version comes from whichever bus is active now.
    if (!version)
        return FT_INVALID_PARAMETER;
    *version = FtdiBus::active().libraryVersion();
    return FT_OK;
}

} // namespace Ftdi
} // namespace Verdalo
