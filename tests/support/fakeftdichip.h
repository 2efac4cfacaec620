#ifndef VERDALO_TESTS_FAKEFTDICHIP_H
#define VERDALO_TESTS_FAKEFTDICHIP_H

#include "ftdichippeer.h"
#include "ftdid2xx.h"
#include "ftdieeprom.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>

namespace Verdalo {
namespace Testing {

// A simulated FTDI chip: its EEPROM texts, a user area of a set size, a
// busy state, per-call failures, the bytes waiting to be read and a log of
// the calls made on it. The in-process bus and the socket-folder chip server
// both drive it.
class FakeFtdiChip
{
public:
    using FT_STATUS = Ftdi::FT_STATUS;
    using DWORD = Ftdi::DWORD;
    using UCHAR = Ftdi::UCHAR;

    enum Call {
        Open,
        SetTimeouts,
        SetLatencyTimer,
        Purge,
        Write,
        Read,
        EepromRead,
        EepromProgram,
        UserAreaSize,
        UserAreaRead,
        UserAreaWrite,
        DriverVersion,
        QueueStatus,
    };

    FakeFtdiChip();

    // Identity.
    void setDescription(const QByteArray& text) { eepromData.description = text; }
    void setSerialNumber(const QByteArray& text) { eepromData.serialNumber = text; }
    void setManufacturer(const QByteArray& text) { eepromData.manufacturer = text; }
    void setManufacturerId(const QByteArray& text) { eepromData.manufacturerId = text; }
    const Ftdi::FtdiEeprom& eeprom() const { return eepromData; }
    // A user area of size bytes, zero-filled, or the bytes given (cut to the size).
    void setUserAreaSize(int size);
    void setUserArea(const QByteArray& bytes);
    QByteArray userArea() const { return userAreaBytes; }
    void setDriverVersion(DWORD version) { driver = version; }

    // Behaviour.
    void setBusy(bool busy) { busyElsewhere = busy; }
    // Writes succeed but take no byte.
    void setWriteStalled(bool stalled) { writeStalled = stalled; }
    // The call fails with status from now on (times < 0) or the next times calls.
    void failCall(Call call, FT_STATUS status, int times = -1);
    void setPeer(FtdiChipPeer* peer) { chipPeer = peer; }

    // The device's side.
    void queueReply(const QByteArray& bytes);
    QByteArray pendingReply() const { return toRead.mid(readOffset); }
    // Bytes that arrive while the host waits: each chunk comes in when a read
    // finds nothing left to take, so what the host sees queued is only what
    // came before.
    void queueLater(const QByteArray& bytes) { later.append(bytes); }
    // Called whenever bytes are queued (the socket server forwards them).
    void setReplyListener(std::function<void(const QByteArray&)> listener) { replyListener = std::move(listener); }

    // What the host did.
    bool isOpen() const { return open; }
    QByteArray written() const { return writtenBytes; }
    // Long runs drop what was written now and then to keep their memory
    // flat. The room stays: grown again after each drop, the buffer would
    // cost the next writes a copy or not depending on where the heap put
    // it beside another chip's, which differs from run to run.
    void clearWritten()
    {
        writtenBytes.reserve(writtenBytes.capacity());
        writtenBytes.resize(0);
    }
    QStringList log() const { return calls; }
    void clearLog() { calls.clear(); }
    // Long runs switch the log off to keep their memory flat.
    void setLogging(bool on) { logging = on; }
    DWORD readTimeoutMs() const { return readTimeout; }
    DWORD writeTimeoutMs() const { return writeTimeout; }
    UCHAR latencyMs() const { return latency; }
    int programCount() const { return programs; }
    const Ftdi::FtdiEeprom& lastProgrammed() const { return programmed; }

    // The host's calls, as the buses make them.
    FT_STATUS openChip();
    void closeChip();
    FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs);
    FT_STATUS setLatencyTimer(UCHAR ms);
    FT_STATUS purge(DWORD mask);
    FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written);
    FT_STATUS read(UCHAR* data, DWORD length, DWORD* got);
    FT_STATUS queueStatus(DWORD* rxBytes);
    FT_STATUS readEeprom(Ftdi::FtdiEeprom* eeprom);
    FT_STATUS programEeprom(const Ftdi::FtdiEeprom& eeprom);
    FT_STATUS userAreaSize(DWORD* size);
    FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got);
    FT_STATUS writeUserArea(const UCHAR* data, DWORD length);
    FT_STATUS driverVersion(DWORD* version);

private:
    // The status the call gives now: a scripted failure or FT_OK.
    FT_STATUS outcome(Call call);

    struct Failure {
        FT_STATUS status = 0;
        int times = -1;
    };

    Ftdi::FtdiEeprom eepromData;
    int userAreaLength = 0;
    QByteArray userAreaBytes;
    DWORD driver = 0x00020C1C;
    bool busyElsewhere = false;
    bool writeStalled = false;
    bool open = false;
    QHash<int, Failure> failures;
    FtdiChipPeer* chipPeer = nullptr;
    std::function<void(const QByteArray&)> replyListener;
    QByteArray toRead;
    int readOffset = 0;
    QList<QByteArray> later;
    QByteArray writtenBytes;
    QStringList calls;
    bool logging = true;
    DWORD readTimeout = 0;
    DWORD writeTimeout = 0;
    UCHAR latency = 16;
    int programs = 0;
    Ftdi::FtdiEeprom programmed;
};

} // namespace Testing
} // namespace Verdalo

#endif
