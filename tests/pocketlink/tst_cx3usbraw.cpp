// The show player's USB transport on simulated chips: reads and writes with
// their time-outs, the serial number in the user area, the factory EEPROM
// record, the driver text and the boot loader's transactions.

#include "bootloaderpeer.h"
#include "cx3protocolvalues.h"
#include "cx3usbraw.h"
#include "fakeftdibus.h"
#include "testenvironment.h"

#include <QtTest>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;

namespace {

// The prefix decides what is counted: "write " finds the chip's data writes but not the "ua write"
// lines of the user area, which start differently.
int countOf(const QStringList& log, const QString& prefix)
{
    int count = 0;
    for (const QString& line : log)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// In each test the transport is declared after the bus, so it is destroyed first and closes its
// handle while the simulated chips still exist.
class TestCx3USBRaw : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. The
    // protocol values are set through static calls and outlive a test, so without this a handed-in
    // prefix or erase argument would reach the tests that expect the defaults.
    void cleanup()
    {
        Cx3ProtocolValues::setIdentityPrefix(Cx3ProtocolValues::DefaultIdentityPrefix);
        Cx3ProtocolValues::setBootloaderEraseArgument(Cx3ProtocolValues::DefaultBootloaderEraseArgument);
    }

    void deviceCountFollowsTheBus()
    {
        FakeFtdiBus bus;
        QCOMPARE(Cx3USBRaw::DeviceCount(), 0);
        bus.addChip();
        bus.addChip();
        QCOMPARE(Cx3USBRaw::DeviceCount(), 2);
        // A failed count must be told apart from an empty bus: it gives -1, while no chips give 0.
        bus.failCount(FT_IO_ERROR);
        QCOMPARE(Cx3USBRaw::DeviceCount(), -1);
    }

    void openReadsTheEepromAndSetsTheLatency()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setSerialNumber("A1B2C3D4");
        chip.setManufacturerId("QL");
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        QVERIFY(chip.isOpen());
        QCOMPARE(QByteArray(raw.GetUSBSerialNumber()), QByteArray("A1B2C3D4"));
        QCOMPARE(QByteArray(raw.GetManufacturerID()), QByteArray("QL"));
        // Open itself sets the latency timer to 2 ms; the test never asks for it.
        QCOMPARE(int(chip.latencyMs()), 2);
        QCOMPARE(raw.GetLastStatus(), int(FT_OK));
    }

    void openFailures_data()
    {
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("expectedStatus");
        // A failingCall of -1 means that no call is made to fail; here the busy chip alone makes
        // Open fail.
        QTest::newRow("busy chip") << -1 << true << int(FT_DEVICE_NOT_OPENED);
        QTest::newRow("open fails") << int(FakeFtdiChip::Open) << false << int(FT_IO_ERROR);
        // In this row and the next the chip is already open when the failure comes, so Open has to
        // close the handle again and still report the status of the call that failed, not that of
        // the close.
        QTest::newRow("EEPROM read fails") << int(FakeFtdiChip::EepromRead) << false << int(FT_IO_ERROR);
        QTest::newRow("latency fails") << int(FakeFtdiChip::SetLatencyTimer) << false << int(FT_IO_ERROR);
    }

    void openFailures()
    {
        QFETCH(int, failingCall);
        QFETCH(bool, busy);
        QFETCH(int, expectedStatus);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setBusy(busy);
        if (failingCall >= 0)
            chip.failCall(FakeFtdiChip::Call(failingCall), FT_IO_ERROR);
        Cx3USBRaw raw;
        QVERIFY(!raw.Open(0));
        QCOMPARE(raw.GetLastStatus(), expectedStatus);
        QVERIFY(!chip.isOpen());
        // Nothing is left open: reads fail at once.
        uchar buffer[4];
        QCOMPARE(raw.Read(buffer, 4, 100), -1);
    }

    void openOnAnOpenTransportClosesTheOldHandle()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& first = bus.addChip();
        FakeFtdiChip& second = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        // A successful Open on a transport that already holds a handle must give up the old one
        // first, or chip 0 would stay open with nobody left to close it.
        QVERIFY(raw.Open(1));
        QVERIFY(!first.isOpen());
        QVERIFY(second.isOpen());
        // The same chip again: possible only because the old handle went.
        QVERIFY(raw.Open(1));
        QVERIFY(second.isOpen());
    }

    void copiesShareTheHandleAndTheLastOneClosesIt()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& first = bus.addChip();
        FakeFtdiChip& second = bus.addChip();
        // Two bytes, one for each object: the copy reads 'a' and the owner then reads 'b', which
        // shows that both use one handle and one stream of input.
        first.queueReply("ab");
        {
            Cx3USBRaw owner;
            QVERIFY(owner.Open(0));
            {
                Cx3USBRaw copy;
                QVERIFY(copy.Open(1));
                copy = owner;
                QVERIFY2(!second.isOpen(), "the copy's own handle is closed when it takes the shared one");
                uchar byte = 0;
                QCOMPARE(copy.Read(&byte, 1, 10), 1);
                QCOMPARE(byte, uchar('a'));
            }
            QVERIFY2(first.isOpen(), "the copy going does not close the shared handle");
            uchar byte = 0;
            QCOMPARE(owner.Read(&byte, 1, 10), 1);
            QCOMPARE(byte, uchar('b'));
            // An explicit Close ends the handle for all objects that share it, unlike the
            // destructor of one copy, which leaves it open for the others. The owner's next read
            // therefore gives -1.
            Cx3USBRaw constructed(owner);
            QVERIFY(constructed.Close());
            uchar more = 0;
            QCOMPARE(owner.Read(&more, 1, 10), -1);
        }
        QVERIFY(!first.isOpen());
        // The handle was closed once by Close. The destructors of the two objects that shared it
        // must not close it a second time.
        QCOMPARE(countOf(first.log(), QStringLiteral("close")), 1);
    }

    void readReturnsWhatCameWithinTheTimeout()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.queueReply("seven!!");
        uchar buffer[20];
        // Fewer bytes than asked for are no error: the call returns the 7 that came, and the
        // status of a time-out is not reported as -1.
        QCOMPARE(raw.Read(buffer, 20, 2000), 7);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 7), QByteArray("seven!!"));
        QCOMPARE(chip.readTimeoutMs(), DWORD(2000));
        QCOMPARE(chip.writeTimeoutMs(), DWORD(1000));
        // With nothing left to read the result is 0; -1 is kept for a failed call or a closed
        // transport.
        QCOMPARE(raw.Read(buffer, 20, 2000), 0);
    }

    void writeSetsItsTimeoutAndReportsFailures()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        const uchar data[3] = {1, 2, 3};
        QCOMPARE(raw.Write(data, 3, 250), 3);
        QCOMPARE(chip.written(), bytes("010203"));
        QCOMPARE(chip.writeTimeoutMs(), DWORD(250));
        // The driver takes both time-outs in one call, so a write also sets the read time-out, to
        // 1000 ms, just as a read sets the write time-out to 1000 ms.
        QCOMPARE(chip.readTimeoutMs(), DWORD(1000));
        // The last argument limits the failure to one call, so the chip works again afterwards.
        chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 1);
        QCOMPARE(raw.Write(data, 3, 250), -1);
        QCOMPARE(raw.GetLastStatus(), int(FT_IO_ERROR));
        chip.failCall(FakeFtdiChip::SetTimeouts, FT_IO_ERROR, 1);
        // The time-out differs from the 250 ms used before, because an unchanged one would not be
        // sent to the chip and the prepared failure would not be met. When the setting fails
        // nothing may be written, so the chip still holds only the first three bytes.
        QCOMPARE(raw.Write(data, 3, 300), -1);
        QCOMPARE(chip.written(), bytes("010203"));
    }

    void timeoutsReachTheChipOnlyWhenTheyChange()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.queueReply("abc");
        const uchar data[1] = {7};
        uchar byte = 0;
        QCOMPARE(raw.Read(&byte, 1, 500), 1);
        QCOMPARE(raw.Read(&byte, 1, 500), 1);
        QCOMPARE(raw.Write(data, 1, 250), 1);
        QCOMPARE(raw.Read(&byte, 1, 500), 1);
        // Four calls make three settings: the second read finds its pair already in force. The
        // third read has to send its pair again, since the write in between put 1000 in the place
        // of 500. The parentheses around the list keep the macro from splitting it at its commas.
        QCOMPARE(chip.log().filter(QStringLiteral("timeouts")),
                 (QStringList{QStringLiteral("timeouts 500 1000"), QStringLiteral("timeouts 1000 250"),
                              QStringLiteral("timeouts 500 1000")}));
        QCOMPARE(chip.readTimeoutMs(), DWORD(500));

        // A refused setting is tried again by the next call, even with the
        // same values.
        chip.clearLog();
        chip.failCall(FakeFtdiChip::SetTimeouts, FT_IO_ERROR, 1);
        // The values the transport remembers may change only once the chip has accepted them. If
        // they were stored before the refusal, the next write would skip the setting and run with
        // the old time-outs.
        QCOMPARE(raw.Write(data, 1, 250), -1);
        QCOMPARE(raw.Write(data, 1, 250), 1);
        QCOMPARE(countOf(chip.log(), QStringLiteral("timeouts 1000 250")), 2);

        // A fresh handle starts from the driver's own time-outs.
        QVERIFY(raw.Open(0));
        chip.clearLog();
        QCOMPARE(raw.Write(data, 1, 250), 1);
        QCOMPARE(countOf(chip.log(), QStringLiteral("timeouts 1000 250")), 1);
    }

    void flushPurgesBothDirections()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(!raw.Flush());
        QVERIFY(raw.Open(0));
        chip.queueReply("stale");
        QVERIFY(raw.Flush());
        // The purge mask is 1 for received data plus 2 for data still to be sent.
        QVERIFY(chip.log().contains(QStringLiteral("purge 3")));
        QVERIFY(chip.pendingReply().isEmpty());
        chip.failCall(FakeFtdiChip::Purge, FT_IO_ERROR);
        QVERIFY(!raw.Flush());
    }

    // Bytes read ahead are taken before the chip's, and whatever drops the
    // chip's input drops them too.
    void readAhead_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QByteArray>("left");
        // What is expected follows from three steps: "abcd" is read ahead into the host, 'a' is
        // taken, then "xy" arrives at the chip. An undisturbed read gives the host's "bcd" first
        // and then the chip's "xy", which keeps the order of arrival.
        QTest::newRow("kept") << "" << QByteArray("bcdxy");
        QTest::newRow("flush") << "flush" << QByteArray();
        // The chip keeps what it holds over a close; the host's copy goes.
        QTest::newRow("reopen") << "reopen" << QByteArray("xy");
        QTest::newRow("close") << "close" << QByteArray();
    }

    void readAhead()
    {
        QFETCH(QString, drop);
        QFETCH(QByteArray, left);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        const uchar* ahead = nullptr;
        // Peeking on a closed transport gives -1; on an open one with nothing waiting it gives 0.
        QCOMPARE(raw.PeekReadAhead(&ahead, 0), -1);
        QVERIFY(raw.Open(0));
        QCOMPARE(raw.PeekReadAhead(&ahead, 0), 0);
        chip.queueReply("abcd");
        QCOMPARE(raw.PeekReadAhead(&ahead, 0), 4);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(ahead), 4), QByteArray("abcd"));
        // Peeking moves the bytes from the chip into the host's own store. They stay there until
        // TakeReadAhead or Read takes them, and a purge of the chip alone could no longer reach
        // them.
        QVERIFY(chip.pendingReply().isEmpty());
        raw.TakeReadAhead(1);
        chip.queueReply("xy");
        if (drop == "flush")
            QVERIFY(raw.Flush());
        else if (drop == "reopen")
            QVERIFY(raw.Open(0));
        else if (drop == "close")
            raw.Close();
        QByteArray rest(8, '\0');
        const int got = raw.Read(reinterpret_cast<uchar*>(rest.data()), rest.size(), 0);
        // A result of -1 is treated as no bytes, so that the closed transport can be compared by
        // the same line as the others.
        QCOMPARE(rest.left(qMax(0, got)), left);
        if (drop == "close")
            QCOMPARE(got, -1);
    }

    void closedTransportFailsEveryOperation()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setUserAreaSize(16);
        BootLoaderPeer bootLoader;
        chip.setPeer(&bootLoader);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        QVERIFY(raw.Close());
        // Closing twice is no error: the second call finds nothing to do and still returns true.
        QVERIFY(raw.Close());
        chip.clearLog();

        uchar buffer[8] = {};
        QCOMPARE(raw.Read(buffer, 8, 100), -1);
        QCOMPARE(raw.Write(buffer, 8, 100), -1);
        QVERIFY(!raw.Flush());
        QCOMPARE(raw.GetCX3SerialNumber(), quint32(0));
        QVERIFY(!raw.SetCX3SerialNumber(1));
        QVERIFY(!raw.MFG_ProgramDevice());
        int version = -7;
        QVERIFY(!raw.BL_GetFirmwareVersion(&version));
        // The caller's variable keeps its value when the query fails, so the number in it means
        // something only after a true result.
        QCOMPARE(version, -7);
        QVERIFY(!raw.BL_Reset());
        // A closed transport must refuse before it calls the driver, so neither the chip's log nor
        // the boot loader sees anything.
        QVERIFY(chip.log().isEmpty());
        QVERIFY(bootLoader.commands().isEmpty());
    }

    void serialNumberFromTheUserArea_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("userArea");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<quint32>("expected");
        // The lowest byte comes first, so 78 56 34 12 reads as 0x12345678; the bytes after the
        // first four are ignored.
        QTest::newRow("little-endian") << 16 << bytes("78563412ffff") << false << quint32(0x12345678);
        // The highest bit is set here, so the number has to be put together as unsigned.
        QTest::newRow("exactly four bytes") << 4 << bytes("01000080") << false << quint32(0x80000001);
        // A user area too small for the number and a failed read both give 0, so a caller cannot
        // tell these cases from a stored 0 by the return value.
        QTest::newRow("user area of two bytes") << 2 << bytes("7856") << false << quint32(0);
        QTest::newRow("read fails") << 16 << bytes("78563412") << true << quint32(0);
    }

    void serialNumberFromTheUserArea()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, userArea);
        QFETCH(bool, readFails);
        QFETCH(quint32, expected);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setUserAreaSize(size);
        chip.setUserArea(userArea);
        if (readFails)
            chip.failCall(FakeFtdiChip::UserAreaRead, FT_EEPROM_READ_FAILED);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        QCOMPARE(raw.GetCX3SerialNumber(), expected);
    }

    void settingTheSerialNumber_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QByteArray>("userAreaAfter");
        QTest::newRow("written little-endian") << 6 << -1 << true << bytes("785634120000");
        QTest::newRow("user area of two bytes") << 2 << -1 << false << bytes("0000");
        // The size is asked for before the write, and if it cannot be had the area stays
        // untouched.
        QTest::newRow("size unknown") << 6 << int(FakeFtdiChip::UserAreaSize) << false << bytes("000000000000");
        QTest::newRow("write fails") << 6 << int(FakeFtdiChip::UserAreaWrite) << false << bytes("000000000000");
    }

    void settingTheSerialNumber()
    {
        QFETCH(int, size);
        QFETCH(int, failingCall);
        QFETCH(bool, expected);
        QFETCH(QByteArray, userAreaAfter);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setUserAreaSize(size);
        if (failingCall >= 0)
            chip.failCall(FakeFtdiChip::Call(failingCall), FT_EEPROM_WRITE_FAILED);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        QCOMPARE(raw.SetCX3SerialNumber(0x12345678), expected);
        QCOMPARE(chip.userArea(), userAreaAfter);
        // The size check has to come before the write: with two bytes of room not even the lower
        // half of the number may be written.
        if (size < 4)
            QCOMPARE(countOf(chip.log(), QStringLiteral("ua write")), 0);
    }

    void driverText_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no handle") << false << QByteArray("00.00.00 / 03.02.16");
        QTest::newRow("open") << true << QByteArray("02.0C.1C / 03.02.16");
    }

    void driverText()
    {
        QFETCH(bool, open);
        QFETCH(QByteArray, expected);
        FakeFtdiBus bus;
        // Each of the three lower bytes becomes two upper-case hexadecimal digits, so 0x00030216
        // reads 03.02.16 and 0x00020C1C reads 02.0C.1C. The driver's version stands before the
        // slash and the library's after it.
        bus.setLibraryVersion(0x00030216);
        bus.addChip().setDriverVersion(0x00020C1C);
        Cx3USBRaw raw;
        if (open)
            QVERIFY(raw.Open(0));
        QCOMPARE(QByteArray(raw.GetUSBDriverInfo()), expected);
        // A second call must give the same text again, not one added to the first.
        QCOMPARE(QByteArray(raw.GetUSBDriverInfo()), expected);
    }

    void bootLoaderTransaction_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("tries");
        const QByteArray full(32, '7');
        // An empty reply stands for a boot loader that says nothing, with one entry for each of
        // the five tries.
        const QList<QByteArray> silence{"", "", "", "", ""};
        QTest::newRow("reply") << QList<QByteArray>{"0102U"} << true << QByteArray("0102") << 4 << 1;
        QTest::newRow("empty reply") << QList<QByteArray>{"U"} << true << QByteArray() << 0 << 1;
        // With a length of 32 the text may have 31 characters, since the terminating zero takes
        // the last place. The closing 'U' is not stored.
        QTest::newRow("31 characters fit") << QList<QByteArray>{QByteArray(31, '7') + 'U'} << true
                                           << QByteArray(31, '7') << 31 << 1;
        // A text of 32 characters leaves no room for the zero and fails this try, but not the
        // transaction. The purge before the next try also matters here: a 'U' left over from the
        // first reply would otherwise be read as an empty reply.
        QTest::newRow("32 bytes before U, then a reply") << QList<QByteArray>{full + 'U', "0102U"} << true
                                                         << QByteArray("0102") << 4 << 2;
        // The literal is split after \xff because the digits 02 would otherwise be read as part of
        // the escape. The "02U" behind the 0xFF must not be taken for the answer to the next try,
        // which expects 0A0B.
        QTest::newRow("0xFF ends a try") << QList<QByteArray>{"01\xff" "02U", "0A0BU"} << true << QByteArray("0A0B")
                                         << 4 << 2;
        QTest::newRow("silence every try") << silence << false << QByteArray() << 0 << 5;
        QTest::newRow("overlong every try") << QList<QByteArray>{full, full, full, full, full} << false
                                            << QByteArray() << 0 << 5;
    }

    void bootLoaderTransaction()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(bool, expected);
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(int, tries);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        BootLoaderPeer bootLoader;
        bootLoader.scriptReplies(replies);
        chip.setPeer(&bootLoader);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.clearLog();

        char reply[40];
        // The buffer is longer than the length handed in and filled with a marker, so that the
        // check of reply[32] notices a write past the 32 bytes allowed.
        memset(reply, '#', sizeof reply);
        // On the way in this is the room in reply, zero included; on the way out it is the length
        // of the text without the zero, and 0 after a failure.
        int replyLength = 32;
        QCOMPARE(raw.BL_Transaction(":V", reply, &replyLength, 100, 5), expected);
        QCOMPARE(replyLength, length);
        if (expected) {
            QCOMPARE(QByteArray(reply), text);
        }
        QCOMPARE(reply[32], '#');
        QCOMPARE(bootLoader.commands().size(), tries);
        QCOMPARE(countOf(chip.log(), QStringLiteral("purge 3")), tries);
        QCOMPARE(countOf(chip.log(), QStringLiteral("write ")), tries);
        // The time-out argument goes to the reads, here 100 ms, while the write time-out stays at
        // 1000 ms.
        QVERIFY(chip.log().contains(QStringLiteral("timeouts 100 1000")));
    }

    void versionsAreHexadecimal_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected");
        // The text is read to base 16 without a prefix: 1A is 1 * 16 + 10 = 26, and 0102 is 258,
        // not 102.
        QTest::newRow("1A") << QByteArray("1AU") << 26;
        QTest::newRow("0102") << QByteArray("0102U") << 0x102;
        QTest::newRow("lower case") << QByteArray("ffU") << 255;
    }

    void versionsAreHexadecimal()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        BootLoaderPeer bootLoader;
        chip.setPeer(&bootLoader);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        int version = 0;
        bootLoader.scriptReplies({reply});
        QVERIFY(raw.BL_GetFirmwareVersion(&version));
        QCOMPARE(version, expected);
        bootLoader.scriptReplies({reply});
        version = 0;
        QVERIFY(raw.BL_GetBootloaderVersion(&version));
        QCOMPARE(version, expected);
        QCOMPARE(bootLoader.commands(), (QList<QByteArray>{":V", ":B"}));
    }

    void firmwareVersionTriesFiveTimes()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        BootLoaderPeer bootLoader;
        // The sixth reply would be a good one. The query has to give up before it gets there, so a
        // further try would show as a true result.
        bootLoader.scriptReplies({"", "", "", "", "", "0102U"});
        chip.setPeer(&bootLoader);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.clearLog();
        int version = -1;
        QVERIFY(!raw.BL_GetFirmwareVersion(&version));
        QCOMPARE(version, -1);
        QCOMPARE(bootLoader.commands(), (QList<QByteArray>{":V", ":V", ":V", ":V", ":V"}));
        // Each try purges before it writes.
        QStringList order;
        for (const QString& line : chip.log())
            if (line.startsWith(QLatin1String("purge")) || line.startsWith(QLatin1String("write")))
                order << line.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("purge write purge write purge write purge write purge write"));
    }

    void aWriteThatTakesNothingEndsTheTransaction()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setWriteStalled(true);
        chip.queueReply("0102U");
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.clearLog();
        int version = 0;
        QVERIFY(!raw.BL_GetFirmwareVersion(&version));
        // A missing reply is worth another try, but a write that takes no bytes is not: the
        // transaction ends after one write and does not wait for an answer to a command that was
        // never sent.
        QCOMPARE(countOf(chip.log(), QStringLiteral("write")), 1);
        QCOMPARE(countOf(chip.log(), QStringLiteral("read")), 0);
    }

    void resetAndEraseUseTheirTimeoutsAndTheEraseArgument_data()
    {
        QTest::addColumn<QByteArray>("handedIn");
        QTest::addColumn<QByteArray>("argument");
        QTest::newRow("default") << QByteArray() << QByteArray("0000FFFF");
        QTest::newRow("handed in") << QByteArray("1234ABCD") << QByteArray("1234ABCD");
    }

    void resetAndEraseUseTheirTimeoutsAndTheEraseArgument()
    {
        QFETCH(QByteArray, handedIn);
        // A null array marks the row that must run on the built-in default, so the setter is not
        // called at all there.
        QFETCH(QByteArray, argument);
        if (!handedIn.isNull())
            Cx3ProtocolValues::setBootloaderEraseArgument(handedIn);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        BootLoaderPeer bootLoader;
        // The simulated boot loader is told which argument to expect, apart from the one the
        // transport uses, so the two sides have to agree.
        bootLoader.setEraseArgument(argument);
        chip.setPeer(&bootLoader);
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        chip.clearLog();
        QVERIFY(raw.BL_Reset());
        QVERIFY(chip.log().contains(QStringLiteral("timeouts 1000 1000")));
        chip.clearLog();
        QVERIFY(raw.BL_EraseFlash());
        // Erasing is given ten seconds for its reply, ten times as long as a reset.
        QVERIFY(chip.log().contains(QStringLiteral("timeouts 10000 1000")));
        QCOMPARE(bootLoader.commands(), (QList<QByteArray>{":Z", ":X" + argument}));
        QCOMPARE(bootLoader.resets(), 1);
        QCOMPARE(bootLoader.erases(), 1);

        // One try only: a refusal is final.
        bootLoader.scriptReplies({"\xff", "U"});
        QVERIFY(!raw.BL_Reset());
        QCOMPARE(bootLoader.commands().size(), 3);
    }

    void factoryEepromRecord_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("expectedId");
        QTest::newRow("default prefix") << QByteArray() << QByteArray("QL");
        QTest::newRow("handed-in prefix") << QByteArray("AB") << QByteArray("AB");
    }

    void factoryEepromRecord()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, expectedId);
        // Only the row with a prefix calls the setter; the null one checks the default.
        if (!prefix.isNull())
            Cx3ProtocolValues::setIdentityPrefix(prefix);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        Cx3USBRaw raw;
        QVERIFY(raw.Open(0));
        QVERIFY(raw.MFG_ProgramDevice());
        QCOMPARE(chip.programCount(), 1);
        // QCOMPARE needs the same type on both sides, hence the WORD around the expected numbers
        // below.
        const FtdiEeprom& record = chip.lastProgrammed();
        QCOMPARE(record.vendorId, WORD(0x0403));
        QCOMPARE(record.productId, WORD(0x6001));
        QCOMPARE(record.manufacturer, QByteArray("Quorvain Lumivex."));
        QCOMPARE(record.manufacturerId, expectedId);
        QCOMPARE(record.description, QByteArray("Cuebox 3"));
        QVERIFY2(!record.hasSerialNumber, "the chip keeps its own serial number");
        QCOMPARE(record.maxPower, WORD(0));
        QCOMPARE(record.pnp, WORD(1));
        QCOMPARE(record.selfPowered, WORD(1));
        QCOMPARE(record.remoteWakeup, WORD(0));
        QCOMPARE(record.usbVersion, WORD(0x0110));
        QCOMPARE(record.endpointSize, WORD(64));
        QCOMPARE(int(record.serNumEnableR), 1);
        // Compared as one list, a mismatch is reported for the five pins together. The parentheses
        // keep the commas inside a single macro argument.
        QCOMPARE((QList<int>{record.cbus[0], record.cbus[1], record.cbus[2], record.cbus[3], record.cbus[4]}),
                 (QList<int>{13, 13, 13, 13, 1}));

        chip.failCall(FakeFtdiChip::EepromProgram, FT_EEPROM_WRITE_FAILED);
        // The chip's refusal must reach the caller both as a false result and as the last status.
        QVERIFY(!raw.MFG_ProgramDevice());
        QCOMPARE(raw.GetLastStatus(), int(FT_EEPROM_WRITE_FAILED));
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
VERDALO_TEST_MAIN(TestCx3USBRaw)
#include "tst_cx3usbraw.moc"
