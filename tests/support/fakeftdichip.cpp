/*
 * Models one FTDI chip in memory. Apart from closing, which cannot fail, the host's calls log
 * themselves, then ask outcome() for a scripted failure, and change state or fill their results
 * only on FT_OK. Bytes for the host wait in toRead, where readOffset marks how far they have been
 * taken, or in later until a read finds the queue empty. Written bytes are recorded and then
 * passed to the peer, which can queue a reply on the same chip. With a reply listener set, queued
 * bytes go to it instead of staying for read().
 */
#include "fakeftdichip.h"

#include <cstring>

namespace Verdalo {
namespace Testing {

using namespace Ftdi;

FakeFtdiChip::FakeFtdiChip()
{
    eepromData.vendorId = 0x0403;
    eepromData.productId = 0x6001;
    eepromData.description = "Simulated chip";
    eepromData.serialNumber = "SIM00001";
    eepromData.manufacturer = "Simulation";
    eepromData.manufacturerId = "SI";
}

void FakeFtdiChip::setUserAreaSize(int size)
{
    // A negative size counts as zero. Setting the size wipes the contents, so it has to come
    // before setUserArea().
    userAreaLength = qMax(0, size);
    userAreaBytes = QByteArray(userAreaLength, '\0');
}

void FakeFtdiChip::setUserArea(const QByteArray& bytes)
{
    // The bytes are cut or zero-padded to exactly userAreaLength: with a size of 4, six bytes lose
    // the last two and two bytes gain two zeros. writeUserArea() relies on this length.
    userAreaBytes = bytes.left(userAreaLength);
    userAreaBytes.append(QByteArray(userAreaLength - userAreaBytes.size(), '\0'));
}

void FakeFtdiChip::failCall(Call call, FT_STATUS status, int times)
{
    // A second script for the same call replaces the first.
    failures.insert(call, Failure{status, times});
}

FT_STATUS FakeFtdiChip::outcome(Call call)
{
    auto it = failures.find(call);
    if (it == failures.end())
        return FT_OK;
    // Copied out first, because erase() invalidates the iterator.
    const FT_STATUS status = it->status;
    // With times at 2, the first call leaves 1, the second reaches 0 and removes the entry, and
    // the third gives FT_OK. The default of -1 is not counted down.
    if (it->times > 0 && --it->times == 0)
        failures.erase(it);
    return status;
}

void FakeFtdiChip::queueReply(const QByteArray& bytes)
{
    toRead.append(bytes);
    if (replyListener) {
        // The listener gets the whole unread backlog, including bytes queued before it was set.
        // The queue is emptied before the call, so a listener that queues more does not get the
        // same bytes twice.
        const QByteArray queued = toRead.mid(readOffset);
        toRead.clear();
        readOffset = 0;
        replyListener(queued);
    }
}

FT_STATUS FakeFtdiChip::openChip()
{
    if (logging)
        calls << QStringLiteral("open");
    // Refused before outcome() is asked, so a busy or already open chip uses up no scripted
    // failure.
    if (busyElsewhere || open)
        return FT_DEVICE_NOT_OPENED;
    const FT_STATUS status = outcome(Open);
    if (status == FT_OK)
        open = true;
    return status;
}

void FakeFtdiChip::closeChip()
{
    if (logging)
        calls << QStringLiteral("close");
    // Unread bytes, timeouts and latency are kept for the next open.
    open = false;
}

FT_STATUS FakeFtdiChip::setTimeouts(DWORD readMs, DWORD writeMs)
{
    if (logging)
        calls << QStringLiteral("timeouts %1 %2").arg(readMs).arg(writeMs);
    const FT_STATUS status = outcome(SetTimeouts);
    if (status == FT_OK) {
        readTimeout = readMs;
        writeTimeout = writeMs;
    }
    return status;
}

FT_STATUS FakeFtdiChip::setLatencyTimer(UCHAR ms)
{
    if (logging)
        calls << QStringLiteral("latency %1").arg(ms);
    const FT_STATUS status = outcome(SetLatencyTimer);
    if (status == FT_OK)
        latency = ms;
    return status;
}

FT_STATUS FakeFtdiChip::purge(DWORD mask)
{
    if (logging)
        calls << QStringLiteral("purge %1").arg(mask);
    const FT_STATUS status = outcome(Purge);
    // A purge without the RX bit is logged but drops nothing. Chunks in later survive either way,
    // as they have not arrived yet.
    if (status == FT_OK && (mask & FT_PURGE_RX)) {
        toRead.clear();
        readOffset = 0;
    }
    return status;
}

FT_STATUS FakeFtdiChip::write(const UCHAR* data, DWORD length, DWORD* written)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(length));
    if (logging)
        calls << QStringLiteral("write %1").arg(QString::fromLatin1(bytes.toHex()));
    const FT_STATUS status = outcome(Write);
    // A stalled write gives FT_OK, but nothing is recorded, the peer is not told and written is
    // left untouched.
    if (status != FT_OK || writeStalled)
        return status;
    writtenBytes.append(bytes);
    *written = length;
    if (chipPeer)
        chipPeer->received(*this, bytes);
    return FT_OK;
}

FT_STATUS FakeFtdiChip::read(UCHAR* data, DWORD length, DWORD* got)
{
    if (logging)
        calls << QStringLiteral("read %1").arg(length);
    const FT_STATUS status = outcome(Read);
    if (status != FT_OK)
        return status;
    // At most one chunk comes in per read. With 2 bytes queued and 5 in later, a read of 10 gives
    // 2 and the next gives 5.
    if (readOffset == toRead.size() && !later.isEmpty())
        queueReply(later.takeFirst());
    // The read does not wait for the timeout: it takes what is there, and a short or empty result
    // is still FT_OK.
    const int count = int(qMin<DWORD>(length, DWORD(toRead.size() - readOffset)));
    memcpy(data, toRead.constData() + readOffset, size_t(count));
    // Bytes read are dropped in bulk, so reading a byte at a time stays cheap.
    readOffset += count;
    if (readOffset == toRead.size() || readOffset > 65536) {
        toRead.remove(0, readOffset);
        readOffset = 0;
    }
    *got = DWORD(count);
    return FT_OK;
}

FT_STATUS FakeFtdiChip::queueStatus(DWORD* rxBytes)
{
    if (logging)
        calls << QStringLiteral("queue status");
    const FT_STATUS status = outcome(QueueStatus);
    if (status == FT_OK)
        *rxBytes = DWORD(toRead.size() - readOffset);
    return status;
}

FT_STATUS FakeFtdiChip::readEeprom(FtdiEeprom* eeprom)
{
    if (logging)
        calls << QStringLiteral("eeprom read");
    const FT_STATUS status = outcome(EepromRead);
    if (status == FT_OK)
        *eeprom = eepromData;
    return status;
}

FT_STATUS FakeFtdiChip::programEeprom(const FtdiEeprom& eeprom)
{
    if (logging)
        calls << QStringLiteral("eeprom program");
    const FT_STATUS status = outcome(EepromProgram);
    if (status != FT_OK)
        return status;
    // The new contents are kept apart from eepromData, so readEeprom() goes on giving the old
    // ones.
    ++programs;
    programmed = eeprom;
    return FT_OK;
}

FT_STATUS FakeFtdiChip::userAreaSize(DWORD* size)
{
    if (logging)
        calls << QStringLiteral("ua size");
    const FT_STATUS status = outcome(UserAreaSize);
    if (status == FT_OK)
        *size = DWORD(userAreaLength);
    return status;
}

FT_STATUS FakeFtdiChip::readUserArea(UCHAR* data, DWORD length, DWORD* got)
{
    if (logging)
        calls << QStringLiteral("ua read %1").arg(length);
    const FT_STATUS status = outcome(UserAreaRead);
    if (status != FT_OK)
        return status;
    const int count = int(qMin<DWORD>(length, DWORD(userAreaBytes.size())));
    memcpy(data, userAreaBytes.constData(), size_t(count));
    *got = DWORD(count);
    return FT_OK;
}

FT_STATUS FakeFtdiChip::writeUserArea(const UCHAR* data, DWORD length)
{
    if (logging)
        calls << QStringLiteral("ua write %1").arg(QString::fromLatin1(
                 QByteArray(reinterpret_cast<const char*>(data), int(length)).toHex()));
    const FT_STATUS status = outcome(UserAreaWrite);
    if (status != FT_OK)
        return status;
    // Too long a write is refused whole, not cut. A shorter one replaces only the leading bytes
    // and leaves the rest.
    if (length > DWORD(userAreaLength))
        return FT_EEPROM_WRITE_FAILED;
    memcpy(userAreaBytes.data(), data, length);
    return FT_OK;
}

FT_STATUS FakeFtdiChip::driverVersion(DWORD* version)
{
    if (logging)
        calls << QStringLiteral("driver version");
    const FT_STATUS status = outcome(DriverVersion);
    if (status == FT_OK)
        *version = driver;
    return status;
}

} // namespace Testing
} // namespace Verdalo
