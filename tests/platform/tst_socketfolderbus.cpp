// The FTDI layer on a socket folder: simulated chips served by separate
// processes, seen in name order, opened once at a time, written, read at the
// time-out, purged and closed.

#include "ftdid2xx.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Verdalo::Ftdi;

namespace {

// A chip served from a child process until the object goes.
class ServedChip
{
public:
    // Returns without waiting for the child, so several chips can start side by side. The socket
    // may be used only after waitUntilReady() gives true.
    ServedChip(const QString& path, const QStringList& options)
    {
        process.setProgram(QStringLiteral(FTDI_CHIP_SIM));
        process.setArguments(QStringList{QStringLiteral("--socket"), path} + options);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    ~ServedChip()
    {
        // Waiting after the kill makes sure the process is gone when the destructor returns.
        // aChipThatGoesAwayFailsReads() relies on that: its next read must find nobody on the
        // other side.
        process.kill();
        process.waitForFinished(5000);
    }

    bool waitUntilReady()
    {
        // Output can arrive in pieces, so one wait may end with half a line and the loop goes on
        // until a whole line is there. The 10 seconds bound each wait, not the sum of them.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(10000))
                return false;
        }
        return process.readLine().trimmed() == "ready";
    }

private:
    QProcess process;
};

// Cuts the buffer to the count FT_Read reports, so a short read shows as a short array. The status
// goes out separately because a read that times out is still FT_OK, and only the status tells it
// from a failed one.
QByteArray readAll(FT_HANDLE handle, DWORD length, FT_STATUS* status)
{
    QByteArray buffer(int(length), '\0');
    DWORD got = 0;
    *status = FT_Read(handle, buffer.data(), length, &got);
    return buffer.left(int(got));
}

// What the chip holds to be read, or -1 when asking fails.
qint64 queued(FT_HANDLE handle)
{
    DWORD count = 0;
    return FT_GetQueueStatus(handle, &count) == FT_OK ? qint64(count) : -1;
}

} // namespace

// Each test gets its own folder, and VERDALO_FTDI_BUS points the layer at it. A chip joins the bus
// by being served on a socket in that folder.
class TestSocketFolderBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh folder per test keeps the sockets of one test from being counted in another.
        folderHolder.reset(new QTemporaryDir);
        QVERIFY(folderHolder->isValid());
        qputenv("VERDALO_FTDI_BUS", QFile::encodeName(folderHolder->path()));
    }

    void cleanup()
    {
        // The variable goes before the folder, so it never names a folder that has been deleted.
        qunsetenv("VERDALO_FTDI_BUS");
        folderHolder.reset();
    }

    void emptyFolderHasNoChips()
    {
        // Starts at a value other than 0, so the comparison passes only if the call writes the
        // count.
        DWORD count = 9;
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_STATUS(FT_OK));
        QCOMPARE(count, DWORD(0));
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_FOUND));
    }

    void aChipServedFromAnotherProcess()
    {
        // Served out of name order, beside files that are not chips.
        ServedChip second(folder().filePath(QStringLiteral("b.sock")),
                          {QStringLiteral("--description"), QStringLiteral("Second chip")});
        // Started after b.sock, yet expected at index 0: the index follows the file name and not
        // the order of starting.
        ServedChip first(folder().filePath(QStringLiteral("a.sock")),
                         {QStringLiteral("--description"), QStringLiteral("Show player"), QStringLiteral("--serial"),
                          QStringLiteral("FT123456"), QStringLiteral("--manufacturer-id"), QStringLiteral("QL"),
                          QStringLiteral("--ua-size"), QStringLiteral("8"), QStringLiteral("--ua"),
                          QStringLiteral("78563412")});
        QVERIFY(first.waitUntilReady());
        QVERIFY(second.waitUntilReady());
        // An ordinary file with the name of a socket. The count below must stay 2, so the name
        // alone does not make a chip.
        QFile plain(folder().filePath(QStringLiteral("c.sock")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        DWORD count = 0;
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_STATUS(FT_OK));
        QCOMPARE(count, DWORD(2));
        char description[FT_DESCRIPTION_SIZE] = {};
        QCOMPARE(FT_ListDevices(0, description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(description), QByteArray("Show player"));
        QCOMPARE(FT_ListDevices(1, description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(description), QByteArray("Second chip"));
        char serial[FT_SERIAL_NUMBER_SIZE] = {};
        QCOMPARE(FT_ListDevices(0, serial, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(serial), QByteArray("FT123456"));

        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        FT_HANDLE refused = nullptr;
        // While the first handle is open the chip is still found but cannot be opened, which is a
        // different status from the FT_DEVICE_NOT_FOUND of an empty folder.
        QCOMPARE(FT_Open(0, &refused), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QVERIFY(!refused);

        char manufacturerId[FT_MANUFACTURER_ID_SIZE] = {};
        FT_PROGRAM_DATA data;
        // The caller owns the text buffer: the record carries only a pointer, and FT_EE_Read fills
        // the array behind it.
        data.ManufacturerId = manufacturerId;
        QCOMPARE(FT_EE_Read(handle, &data), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(manufacturerId), QByteArray("QL"));
        DWORD size = 0;
        QCOMPARE(FT_EE_UASize(handle, &size), FT_STATUS(FT_OK));
        // The size is that of the whole area, 8 bytes from --ua-size, although --ua fills only the
        // first four.
        QCOMPARE(size, DWORD(8));
        UCHAR userArea[4] = {};
        DWORD got = 0;
        QCOMPARE(FT_EE_UARead(handle, userArea, 4, &got), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(userArea), int(got)), QByteArray::fromHex("78563412"));
        QCOMPARE(FT_SetLatencyTimer(handle, 2), FT_STATUS(FT_OK));

        // The boot loader behind the chip answers ":V"; a read of more than
        // it sends returns what came once the time-out has passed.
        DWORD written = 0;
        QCOMPARE(FT_SetTimeouts(handle, 300, 1000), FT_STATUS(FT_OK));
        QCOMPARE(FT_Write(handle, ":V", 2, &written), FT_STATUS(FT_OK));
        QCOMPARE(written, DWORD(2));
        FT_STATUS status = FT_OTHER_ERROR;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(readAll(handle, 20, &status), QByteArray("0102U"));
        QCOMPARE(status, FT_STATUS(FT_OK));
        // The time-out is 300 ms and the check asks for 250, which leaves room for coarse timers.
        // A read that returned as soon as the five bytes were there would fail here.
        QVERIFY2(clock.elapsed() >= 250, "a short read waits for the time-out");

        // Purging the receive side drops what the chip already sent.
        QCOMPARE(FT_Write(handle, ":V", 2, &written), FT_STATUS(FT_OK));
        // Reading one byte proves that the answer is under way, and the wait for the other four of
        // "0102U" proves that it is complete. Purging earlier could let late bytes arrive after
        // the purge and spoil the empty read below.
        QCOMPARE(readAll(handle, 1, &status), QByteArray("0"));
        QTRY_COMPARE(queued(handle), qint64(4));
        QCOMPARE(FT_Purge(handle, FT_PURGE_RX), FT_STATUS(FT_OK));
        QCOMPARE(queued(handle), qint64(0));
        // The next read is expected to run into its time-out, so a shorter one saves time.
        QCOMPARE(FT_SetTimeouts(handle, 100, 1000), FT_STATUS(FT_OK));
        QCOMPARE(readAll(handle, 8, &status), QByteArray());
        QCOMPARE(status, FT_STATUS(FT_OK));
        // The transmit side alone leaves it.
        QCOMPARE(FT_Write(handle, ":B", 2, &written), FT_STATUS(FT_OK));
        // The whole answer to ":B" is "0001U". One byte is taken before the purge and the other
        // four must survive it.
        QCOMPARE(readAll(handle, 1, &status), QByteArray("0"));
        QCOMPARE(FT_Purge(handle, FT_PURGE_TX), FT_STATUS(FT_OK));
        QCOMPARE(readAll(handle, 8, &status), QByteArray("001U"));

        const UCHAR newArea[4] = {1, 2, 3, 4};
        QCOMPARE(FT_EE_UAWrite(handle, newArea, 4), FT_STATUS(FT_OK));
        // One byte more than the area of 8. The refused write must not store a part either, which
        // the read below shows by still finding 01 02 03 04.
        const UCHAR tooLong[9] = {};
        QCOMPARE(FT_EE_UAWrite(handle, tooLong, 9), FT_STATUS(FT_EEPROM_WRITE_FAILED));
        QCOMPARE(FT_EE_UARead(handle, userArea, 4, &got), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(userArea), int(got)), QByteArray::fromHex("01020304"));

        FT_PROGRAM_DATA record;
        char text[FT_DESCRIPTION_SIZE] = "Programmed";
        record.Description = text;
        QCOMPARE(FT_EE_Program(handle, &record), FT_STATUS(FT_OK));

        QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
        // Closing frees the chip for the next open.
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
    }

    void aChipThatGoesAwayFailsReads()
    {
        FT_HANDLE handle = nullptr;
        {
            // The inner block ends the chip's process while the handle declared outside stays
            // open.
            ServedChip chip(folder().filePath(QStringLiteral("gone.sock")), {});
            QVERIFY(chip.waitUntilReady());
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        }
        QCOMPARE(FT_SetTimeouts(handle, 200, 200), FT_STATUS(FT_OK));
        // Starts as FT_OK, so the error compared below can only come from the read.
        FT_STATUS status = FT_OK;
        QCOMPARE(readAll(handle, 4, &status), QByteArray());
        // A lost chip gives an error, not the FT_OK with no bytes that a silent chip gives at its
        // time-out.
        QCOMPARE(status, FT_STATUS(FT_IO_ERROR));
        QCOMPARE(queued(handle), qint64(-1));
        // The handle still has to be closed after the chip is gone, and closing it succeeds.
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
    }

private:
    QTemporaryDir& folder() { return *folderHolder; }

    // Held by pointer so that init() can make a new folder for each test and cleanup() can delete
    // it, as QTemporaryDir removes its folder when destroyed.
    std::unique_ptr<QTemporaryDir> folderHolder;
};

VERDALO_TEST_MAIN(TestSocketFolderBus)
#include "tst_socketfolderbus.moc"
