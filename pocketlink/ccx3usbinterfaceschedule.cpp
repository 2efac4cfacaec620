// The show player's schedule: trigger, alarm, extended alarm and
// daylight-saving tables, records of fixed size in files of the root.

#include "ccx3usbinterface.h"

#include <cstring>

namespace {

const char* const TriggerFile = "TRIGGER.CX3";
const char* const AlarmFile = "ALARM.CX3";
const char* const AlarmExFile = "ALARMEX.CX3";
const char* const DaylightSavingFile = "DSTEX.CX3";

// Used for reading as well as for changing records in place; only the daylight-saving table is
// opened with the other mode.
const uchar ChangeMode = 1;
const uchar RewriteMode = 6;
const int RootDirectory = -1;

const uint TriggerCount = 256;
// 256 triggers arrive in 16 reads of 16 records instead of 256 round trips.
const uint TriggersPerRead = 16;
const uint AlarmCount = 64;
const uint BasicAlarmCount = 16;
// Serves as the lowest last index, not as a count: a grown extended table has at least 65 records,
// 0 to 64.
const uint ExtendedAlarmMinimum = 64;

const uchar* nameOf(const char* name)
{
    return reinterpret_cast<const uchar*>(name);
}

} // namespace

// The frame around every access to a schedule file. The steps report only how they ended; the
// cause of an error is folded into failure, so callers cannot tell a missing file from a lost
// acknowledgement. Close is sent after Done and Failed, but not after FailedLeftOpen.
Cx3USB_Error CCx3USBInterface::withFile(const char* name, uchar mode, Cx3USB_Error failure,
                                        const std::function<FileStep(int handle)>& steps)
{
    int handle = 0;
    if (open(mode, RootDirectory, nameOf(name), &handle) != Cx3USB_Ok)
        return failure;
    const FileStep outcome = steps(handle);
    if (outcome == FileStep::FailedLeftOpen)
        return failure;
    // Closing comes before the outcome is judged, so a failed step still gives its handle back. A
    // close that fails turns Done into failure, even though the records may already be written.
    const bool closed = close(handle) == Cx3USB_Ok;
    return outcome == FileStep::Done && closed ? Cx3USB_Ok : failure;
}

// At the end of the file read itself succeeds with fewer bytes; here that counts as failure.
bool CCx3USBInterface::readRecord(int handle, void* record, uint size)
{
    uint got = 0;
    // A short record would leave the caller's record half filled.
    return read(handle, size, static_cast<uchar*>(record), &got) == Cx3USB_Ok && got == size;
}

bool CCx3USBInterface::writeRecord(int handle, const void* record, uint size)
{
    return write(handle, size, static_cast<const uchar*>(record)) == Cx3USB_Ok;
}

// A missing file is not a failure: the result is true with *found false and *size 0. When the
// listing fails, neither output is touched.
bool CCx3USBInterface::rootFileSize(const char* name, bool* found, quint32* size)
{
    std::vector<Cx3USB_FileInfo> files;
    if (ls(RootDirectory, files) != Cx3USB_Ok)
        return false;
    *found = false;
    *size = 0;
    for (const Cx3USB_FileInfo& file : files) {
        // The comparison is exact and case-sensitive, against the NAME.EXT form that ls builds.
        if (file.name == name) {
            *found = true;
            *size = file.size;
            break;
        }
    }
    return true;
}

// Records lie end to end, so record 3 starts at 3 * sizeof(engine_state). The read is tried only
// after the seek succeeded, as it would otherwise fetch whichever record the handle stands at.
Cx3USB_Error CCx3USBInterface::getTrigger(uint index, engine_state* record)
{
    if (index >= TriggerCount || !record)
        return Cx3USB_TriggerFileError;
    return withFile(TriggerFile, ChangeMode, Cx3USB_TriggerFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_state)) == Cx3USB_Ok
                && readRecord(handle, record, sizeof(engine_state))
            ? FileStep::Done : FileStep::Failed;
    });
}

// Overwrites one record in place and leaves its neighbours alone. The struct goes out byte for
// byte, so its layout in memory is the file format.
Cx3USB_Error CCx3USBInterface::setTrigger(uint index, const engine_state* record)
{
    if (index >= TriggerCount || !record)
        return Cx3USB_TriggerFileError;
    return withFile(TriggerFile, ChangeMode, Cx3USB_TriggerFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_state)) == Cx3USB_Ok
                && writeRecord(handle, record, sizeof(engine_state))
            ? FileStep::Done : FileStep::Failed;
    });
}

// Makes no seek, so the reads start where open leaves the handle and each continues after the
// last. A file with fewer than 256 records fails, with the groups read so far already in records.
Cx3USB_Error CCx3USBInterface::getAllTriggers(engine_state records[256])
{
    if (!records)
        return Cx3USB_TriggerFileError;
    return withFile(TriggerFile, ChangeMode, Cx3USB_TriggerFileError, [&](int handle) {
        for (uint first = 0; first < TriggerCount; first += TriggersPerRead)
            if (!readRecord(handle, records + first, TriggersPerRead * sizeof(engine_state)))
                return FileStep::Failed;
        return FileStep::Done;
    });
}

// Accepts indexes up to 63 although the file may hold only 16 records; an index beyond its end
// gives Cx3USB_AlarmFileError.
Cx3USB_Error CCx3USBInterface::getAlarm(uint index, engine_alarm* record)
{
    if (index >= AlarmCount || !record)
        return Cx3USB_AlarmFileError;
    return withFile(AlarmFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_alarm)) == Cx3USB_Ok
                && readRecord(handle, record, sizeof(engine_alarm))
            ? FileStep::Done : FileStep::Failed;
    });
}

// Does not look at the table's size or fill a gap before the record. For indexes from 16 on,
// setAlarmExtended grows the table first.
Cx3USB_Error CCx3USBInterface::setAlarm(uint index, const engine_alarm* record)
{
    if (index >= AlarmCount || !record)
        return Cx3USB_AlarmFileError;
    return withFile(AlarmFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_alarm)) == Cx3USB_Ok
                && writeRecord(handle, record, sizeof(engine_alarm))
            ? FileStep::Done : FileStep::Failed;
    });
}

// Takes the first 16 records only, so it serves a 16-entry and a 64-entry file alike.
Cx3USB_Error CCx3USBInterface::getAllAlarms(engine_alarm records[16])
{
    if (!records)
        return Cx3USB_AlarmFileError;
    return withFile(AlarmFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        for (uint i = 0; i < BasicAlarmCount; ++i)
            if (!readRecord(handle, records + i, sizeof(engine_alarm)))
                return FileStep::Failed;
        return FileStep::Done;
    });
}

// Appends 48 zeroed records, 16 to 63, and leaves the first 16 as they are. The caller must have
// checked that the file holds exactly 16, since records already there would be overwritten.
Cx3USB_Error CCx3USBInterface::expandAlarmFileFrom16To64Entries()
{
    return withFile(AlarmFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        if (seek(handle, BasicAlarmCount * sizeof(engine_alarm)) != Cx3USB_Ok)
            return FileStep::FailedLeftOpen;
        const engine_alarm zero = {};
        for (uint i = BasicAlarmCount; i < AlarmCount; ++i)
            if (!writeRecord(handle, &zero, sizeof zero))
                return FileStep::Failed;
        return FileStep::Done;
    });
}

Cx3USB_Error CCx3USBInterface::setAlarmExtended(uint index, const engine_alarm* record)
{
    // The first 16 records exist in either size of table, so no listing is needed.
    if (index < BasicAlarmCount)
        return setAlarm(index, record);
    bool found = false;
    quint32 size = 0;
    if (!rootFileSize(AlarmFile, &found, &size) || !found)
        return Cx3USB_AlarmFileError;
    // Only the two exact sizes are accepted. A file of, say, 20 records, as an expansion broken
    // off midway would leave, is refused.
    if (size == BasicAlarmCount * sizeof(engine_alarm)) {
        if (expandAlarmFileFrom16To64Entries() != Cx3USB_Ok)
            return Cx3USB_AlarmFileError;
    } else if (size != AlarmCount * sizeof(engine_alarm)) {
        return Cx3USB_AlarmFileError;
    }
    return setAlarm(index, record);
}

// On entry count is the capacity of records, on success the number read, 16 or 64. A capacity
// below the table's size is refused rather than filled in part.
Cx3USB_Error CCx3USBInterface::getAllAlarmsExtended(engine_alarm* records, int& count)
{
    bool found = false;
    quint32 size = 0;
    if (!records || !rootFileSize(AlarmFile, &found, &size) || !found)
        return Cx3USB_AlarmFileError;
    const int entries = int(size / sizeof(engine_alarm));
    if ((entries != int(BasicAlarmCount) && entries != int(AlarmCount)) || count < entries)
        return Cx3USB_AlarmFileError;
    return withFile(AlarmFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        // Counted up record by record, so after a failed read count tells how many leading records
        // are valid. If the file cannot be opened, count keeps the caller's value.
        count = 0;
        for (int i = 0; i < entries; ++i) {
            if (!readRecord(handle, records + i, sizeof(engine_alarm)))
                return FileStep::Failed;
            ++count;
        }
        return FileStep::Done;
    });
}

// Grows the extended table with zeroed records until it reaches index, and never shrinks it. Each
// call lists the root directory to learn the current size.
Cx3USB_Error CCx3USBInterface::ensureSpaceForAlarmEntry(uint index)
{
    // Growing the table to a huge index would write a record per index.
    if (index >= MaxExtendedAlarmIndex)
        return Cx3USB_AlarmFileError;
    bool found = false;
    quint32 size = 0;
    if (!rootFileSize(AlarmExFile, &found, &size))
        return Cx3USB_AlarmFileError;
    // Index 10 gives target 64 and so 65 records; index 100 gives 101.
    const uint target = qMax(index, ExtendedAlarmMinimum);
    const quint32 needed = (target + 1) * quint32(sizeof(engine_alarmEx));
    if (size >= needed)
        return Cx3USB_Ok;
    return withFile(AlarmExFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        if (seek(handle, size) != Cx3USB_Ok)
            return FileStep::FailedLeftOpen;
        const engine_alarmEx zero = {};
        // Starts at the first record not yet there: with 20 records and index 30, records 20 to 64
        // are written, 45 in all.
        for (uint record = size / sizeof(engine_alarmEx); record < target + 1; ++record)
            if (!writeRecord(handle, &zero, sizeof zero))
                return FileStep::Failed;
        return FileStep::Done;
    });
}

// Reading can change the file: a table too short for index is grown first, and a record made that
// way reads as zeros.
Cx3USB_Error CCx3USBInterface::getAlarm(uint index, engine_alarmEx* record)
{
    if (index >= MaxExtendedAlarmIndex || !record)
        return Cx3USB_AlarmFileError;
    // The result is not looked at; if growing failed, the seek or the read below decides whether
    // the record can be had.
    ensureSpaceForAlarmEntry(index);
    return withFile(AlarmExFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_alarmEx)) == Cx3USB_Ok
                && readRecord(handle, record, sizeof(engine_alarmEx))
            ? FileStep::Done : FileStep::Failed;
    });
}

Cx3USB_Error CCx3USBInterface::setAlarm(uint index, const engine_alarmEx* record)
{
    if (index >= MaxExtendedAlarmIndex || !record)
        return Cx3USB_AlarmFileError;
    // Growing first fills the gap before the record with zeros. As in getAlarm, its result is not
    // used and the steps below decide.
    ensureSpaceForAlarmEntry(index);
    return withFile(AlarmExFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        return seek(handle, index * sizeof(engine_alarmEx)) == Cx3USB_Ok
                && writeRecord(handle, record, sizeof(engine_alarmEx))
            ? FileStep::Done : FileStep::Failed;
    });
}

Cx3USB_Error CCx3USBInterface::setAlarmExtended(uint index, const engine_alarmEx* record)
{
    if (index >= MaxExtendedAlarmIndex || !record)
        return Cx3USB_AlarmFileError;
    ensureSpaceForAlarmEntry(index);
    return setAlarm(index, record);
}

// Does not grow the table, unlike the access to a single record: fewer than 16 records in the file
// is an error.
Cx3USB_Error CCx3USBInterface::getAllAlarms(engine_alarmEx records[16])
{
    if (!records)
        return Cx3USB_AlarmFileError;
    return withFile(AlarmExFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        for (uint i = 0; i < BasicAlarmCount; ++i)
            if (!readRecord(handle, records + i, sizeof(engine_alarmEx)))
                return FileStep::Failed;
        return FileStep::Done;
    });
}

// An absent or empty file is an error, but a small capacity is not, unlike in the overload for
// engine_alarm.
Cx3USB_Error CCx3USBInterface::getAllAlarmsExtended(engine_alarmEx* records, int& count)
{
    bool found = false;
    quint32 size = 0;
    if (!records || !rootFileSize(AlarmExFile, &found, &size) || !found || size == 0)
        return Cx3USB_AlarmFileError;
    const int limit = count;
    // The smaller of capacity and table: with 65 records, a count of 100 reads 65 and a count of
    // 10 reads 10. A negative count is taken as 0.
    const int entries = int(qMin<quint32>(quint32(qMax(0, limit)), size / quint32(sizeof(engine_alarmEx))));
    return withFile(AlarmExFile, ChangeMode, Cx3USB_AlarmFileError, [&](int handle) {
        count = 0;
        for (int i = 0; i < entries; ++i) {
            if (!readRecord(handle, records + i, sizeof(engine_alarmEx)))
                return FileStep::Failed;
            ++count;
        }
        return FileStep::Done;
    });
}

// Writes the records one after another from where the opened handle stands, with no seek. A count
// of 0 is allowed, even with null records: the file is opened and closed with nothing written.
Cx3USB_Error CCx3USBInterface::setDSTInfo(const engine_alarmEx* records, int count)
{
    if (!records && count > 0)
        return Cx3USB_AlarmFileError;
    return withFile(DaylightSavingFile, RewriteMode, Cx3USB_AlarmFileError, [&](int handle) {
        for (int i = 0; i < count; ++i)
            if (!writeRecord(handle, records + i, sizeof(engine_alarmEx)))
                return FileStep::Failed;
        return FileStep::Done;
    });
}
