// The show player's remote file system and schedule tables against the
// simulated show player's memory card.

#include "ccx3usbinterface.h"
#include "fakeftdibus.h"
#include "showplayerpeer.h"
#include "testenvironment.h"

#include <QtTest>

#include <cstring>

using namespace Verdalo::Testing;

namespace {

// A connected interface with the simulated player behind it. The order of the members matters: the
// bus must exist before chip can refer to one of its chips, and cx3 comes last so that it is
// destroyed first, while bus and player are still there.
struct ConnectedShowPlayer {
    FakeFtdiBus bus;
    FakeFtdiChip& chip = bus.addChip();
    ShowPlayerPeer player;
    CCx3USBInterface cx3{0, 0};

    ConnectedShowPlayer()
    {
        chip.setPeer(&player);
        QVERIFY(cx3.connect() == Cx3USB_Ok);
        // Forgets what connecting sent, so that request 0 is the first one a test causes itself
        // and an empty list means that nothing was sent.
        player.clearRequests();
    }

    // Counts the recorded requests with one command number, for tests that care how often a
    // command went out and not about its place among the others.
    int requestsWith(quint16 command) const
    {
        int count = 0;
        for (const ShowPlayerPeer::Request& request : player.requests())
            count += request.command == command ? 1 : 0;
        return count;
    }
};

const uchar* name(const char* text)
{
    return reinterpret_cast<const uchar*>(text);
}

// Each byte is its position modulo 256, counted from start, so a slice of a long pattern can be
// made without the whole. Record 255 of 64 bytes starts at 16320, which is 192 modulo 256, so
// counting(64, 255 * 64) holds 192 to 255.
QByteArray counting(int size, int start = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((start + i) & 0xFF);
    return bytes;
}

// Builds one 32-byte FAT directory entry: name in bytes 0 to 7, extension in 8 to 10, both padded
// with blanks, attributes in 11 and the size in 28 to 31, low byte first. A size of 1234 is 0x04D2
// and is stored as D2 04 00 00. Cutting long names to their field keeps the entry at 32 bytes.
QByteArray entry(const char* base, const char* extension, quint8 attributes = 0x20, quint32 size = 0)
{
    QByteArray bytes(32, '\0');
    bytes.replace(0, 8, QByteArray(base).leftJustified(8, ' ', true));
    bytes.replace(8, 3, QByteArray(extension).leftJustified(3, ' ', true));
    bytes[11] = char(attributes);
    for (int i = 0; i < 4; ++i)
        bytes[28 + i] = char((size >> (8 * i)) & 0xFF);
    return bytes;
}

// Turns each file into "name size", so that a failed comparison shows readable text.
QStringList listed(const std::vector<Cx3USB_FileInfo>& files)
{
    QStringList lines;
    for (const Cx3USB_FileInfo& file : files)
        lines << QStringLiteral("%1 %2").arg(QString::fromLatin1(file.name)).arg(file.size);
    return lines;
}

} // namespace

// Each test builds its own ConnectedShowPlayer, sets the card's files or a fault on the player,
// calls cx3 and then checks both the result and what reached the player.
class TestCCx3USBFiles : public QObject
{
    Q_OBJECT

private slots:
    // The valid rows have one to eight letters or digits, one dot and one to three more. The other
    // rows each break one part of that.
    void fileNames_data()
    {
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<bool>("valid");
        QTest::newRow("trigger file") << QByteArray("TRIGGER.CX3") << true;
        QTest::newRow("a1.b") << QByteArray("a1.b") << true;
        QTest::newRow("eight and three") << QByteArray("ABCDEFGH.XYZ") << true;
        QTest::newRow("name of nine") << QByteArray("LONGNAME9.TXT") << false;
        QTest::newRow("extension of four") << QByteArray("NAME.TEXT") << false;
        QTest::newRow("empty extension") << QByteArray("NAME.") << false;
        QTest::newRow("empty name") << QByteArray(".EXT") << false;
        QTest::newRow("two dots") << QByteArray("A.B.C") << false;
        QTest::newRow("underscore") << QByteArray("A_B.TXT") << false;
        QTest::newRow("no dot") << QByteArray("README") << false;
        QTest::newRow("blank") << QByteArray("A B.TXT") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void fileNames()
    {
        QFETCH(QByteArray, fileName);
        QFETCH(bool, valid);
        QCOMPARE(CCx3USBInterface::verifyFileName(name(fileName.constData())), valid);
        ConnectedShowPlayer s;
        int handle = -7;
        const Cx3USB_Error opened = s.cx3.open(1, -1, name(fileName.constData()), &handle);
        QCOMPARE(opened, valid ? Cx3USB_Ok : Cx3USB_BadFileName);
        const Cx3USB_Error removed = s.cx3.rm(-1, name(fileName.constData()));
        QCOMPARE(removed, valid ? Cx3USB_Ok : Cx3USB_BadFileName);
        // A valid name causes exactly two requests, one for open() and one for rm(). A bad name is
        // refused before anything is sent.
        QCOMPARE(s.player.requests().size(), valid ? 2 : 0);
        if (valid) {
            // The name starts at byte 4 of the open request but at byte 2 of the remove request.
            QCOMPARE(s.player.requests().at(0).payload.mid(4, fileName.size()), fileName);
            QCOMPARE(s.player.requests().at(1).payload.mid(2, fileName.size()), fileName);
            QVERIFY(!s.player.hasFile(fileName));
        }
    }

    void writeReadBackAndRemove()
    {
        ConnectedShowPlayer s;
        int handle = 0;
        QCOMPARE(s.cx3.open(6, -1, name("SHOW.BIN"), &handle), Cx3USB_Ok);
        // One byte more than is read back, so that seeking to 1 leaves exactly 1000 bytes. A seek
        // without effect would return data shifted by one.
        const QByteArray data = counting(1001);
        QCOMPARE(s.cx3.write(handle, uint(data.size()), reinterpret_cast<const uchar*>(data.constData())), Cx3USB_Ok);
        QCOMPARE(s.cx3.close(handle), Cx3USB_Ok);
        QCOMPARE(s.player.file("SHOW.BIN"), data);
        QCOMPARE(s.cx3.open(1, -1, name("SHOW.BIN"), &handle), Cx3USB_Ok);
        QCOMPARE(s.cx3.seek(handle, 1), Cx3USB_Ok);
        QByteArray back(1000, '\0');
        uint got = 0;
        QCOMPARE(s.cx3.read(handle, 1000, reinterpret_cast<uchar*>(back.data()), &got), Cx3USB_Ok);
        QCOMPARE(got, 1000u);
        QCOMPARE(back, data.mid(1));
        QCOMPARE(s.cx3.close(handle), Cx3USB_Ok);
        QCOMPARE(s.cx3.rm(-1, name("SHOW.BIN")), Cx3USB_Ok);
        QVERIFY(!s.player.hasFile("SHOW.BIN"));
    }

    void writesBeyondOnePacketAreRefused()
    {
        ConnectedShowPlayer s;
        // The longest write is 8172 bytes. No file is opened first, so the length alone decides
        // between the two calls: 8173 is refused without a request, 8172 goes through.
        const QByteArray data(8173, 'x');
        QCOMPARE(s.cx3.write(1, 8173, reinterpret_cast<const uchar*>(data.constData())), Cx3USB_WriteTooLong);
        QVERIFY(s.player.requests().isEmpty());
        QCOMPARE(s.cx3.write(1, 8172, reinterpret_cast<const uchar*>(data.constData())), Cx3USB_Ok);
    }

    void readInParts_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<uint>("expectedGot");
        // The player sends at most chunk bytes per reply, and each row asks for 100. A file of 100
        // with replies of 60 needs a second reply of 40.
        QTest::newRow("60 and 40") << 100 << 60 << 100u;
        // After 60 bytes the read still lacks 40 and asks again. The empty reply ends it with
        // success and a short count, not with an error.
        QTest::newRow("60 and an empty reply") << 60 << 60 << 60u;
        QTest::newRow("one reply") << 100 << 512 << 100u;
        QTest::newRow("empty file") << 0 << 60 << 0u;
    }

    void readInParts()
    {
        QFETCH(int, fileSize);
        QFETCH(int, chunk);
        QFETCH(uint, expectedGot);
        ConnectedShowPlayer s;
        s.player.readChunk = chunk;
        s.player.setFile("DATA.BIN", counting(fileSize));
        int handle = 0;
        QCOMPARE(s.cx3.open(1, -1, name("DATA.BIN"), &handle), Cx3USB_Ok);
        // Eight bytes longer than the 100 asked for. The '#' at the end must survive, which shows
        // that nothing is written past the request.
        QByteArray buffer(108, '#');
        // No row expects 99, so a count left unset fails the comparison, the empty file's 0
        // included.
        uint got = 99;
        QCOMPARE(s.cx3.read(handle, 100, reinterpret_cast<uchar*>(buffer.data()), &got), Cx3USB_Ok);
        QCOMPARE(got, expectedGot);
        QCOMPARE(buffer.left(int(got)), counting(int(got)));
        QCOMPARE(buffer.mid(100), QByteArray(8, '#'));
    }

    void readFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("expected");
        // The expected numbers are Cx3USB_Error values. A damaged or unsuitable reply gives 10,
        // while an acknowledgement that is missing or belongs to another request gives 3.
        QTest::newRow("more data than asked") << int(ShowPlayerPeer::OverlongDataReply) << 10;
        QTest::newRow("bad checksum") << int(ShowPlayerPeer::BadChecksum) << 10;
        QTest::newRow("wrong reply code") << int(ShowPlayerPeer::WrongReplyCode) << 10;
        QTest::newRow("packet beyond the buffer") << int(ShowPlayerPeer::OverlongPacket) << 10;
        QTest::newRow("no acknowledgement") << int(ShowPlayerPeer::MissingAck) << 3;
        QTest::newRow("acknowledgement of another request") << int(ShowPlayerPeer::WrongSequenceAck) << 3;
    }

    void readFaults()
    {
        QFETCH(int, fault);
        QFETCH(int, expected);
        ConnectedShowPlayer s;
        s.player.setFile("DATA.BIN", counting(100));
        int handle = 0;
        QCOMPARE(s.cx3.open(1, -1, name("DATA.BIN"), &handle), Cx3USB_Ok);
        // Set after the open has succeeded, so that the fault meets the read and not the open.
        s.player.setFault(ShowPlayerPeer::Fault(fault), 1);
        QByteArray buffer(58, '#');
        uint got = 0;
        QCOMPARE(int(s.cx3.read(handle, 50, reinterpret_cast<uchar*>(buffer.data()), &got)), expected);
        // The read asked for 50 bytes, so the last eight must stay untouched even when the player
        // sends more than that.
        QCOMPARE(buffer.mid(50), QByteArray(8, '#'));
    }

    void listing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("files");
        // Three of the six files and entries on the card are hidden from the list. A name without
        // an extension keeps its dot, as in "NAME.".
        const QStringList all{"README.TXT 1234", "NAME. 7", "TRIGGER.CX3 16384"};
        QTest::newRow("with end entry") << int(ShowPlayerPeer::NoFault) << 0 << all;
        QTest::newRow("without end entry") << int(ShowPlayerPeer::NoEndEntry) << 0 << all;
        QTest::newRow("short entries") << int(ShowPlayerPeer::ShortEntries) << 10 << QStringList();
        QTest::newRow("endless directory") << int(ShowPlayerPeer::EndlessDirectory) << 10 << QStringList();
    }

    void listing()
    {
        QFETCH(int, fault);
        QFETCH(int, expected);
        QFETCH(QStringList, files);
        ConnectedShowPlayer s;
        // The "." entry, the one whose first byte 0xE5 marks it as deleted and the one with
        // attribute 0x0F, which FAT uses for parts of long names, must all be left out without
        // ending the list.
        s.player.extraEntries = {entry("README", "TXT", 0x20, 1234), entry(".", ""), entry("\xe5OLD", "TXT"),
                                 entry("LONGNA~1", "TXT", 0x0F), entry("NAME", "", 0x20, 7)};
        s.player.setFile("TRIGGER.CX3", QByteArray(16384, '\0'));
        s.player.setFault(ShowPlayerPeer::Fault(fault));
        s.chip.setLogging(false);
        // Starts with an old entry, so a listing that only appended to the vector would show it
        // and fail.
        std::vector<Cx3USB_FileInfo> list{Cx3USB_FileInfo{"STALE.TXT", 1}};
        QCOMPARE(int(s.cx3.ls(-1, list)), expected);
        if (expected == 0)
            QCOMPARE(listed(list), files);
        // Without an end entry the loop must stop by itself: it sends exactly MaxDirectoryEntries
        // requests and then reports an error.
        if (fault == ShowPlayerPeer::EndlessDirectory)
            QCOMPARE(s.requestsWith(4), CCx3USBInterface::MaxDirectoryEntries);
    }

    void triggers()
    {
        ConnectedShowPlayer s;
        // The table has 256 records of 64 bytes, 16384 in all, and record n starts at n * 64.
        // Index 255 is thus the last one.
        s.player.setFile("TRIGGER.CX3", counting(256 * 64));
        engine_state record = {};
        QCOMPARE(s.cx3.getTrigger(255, &record), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(record.bytes), 64), counting(64, 255 * 64));
        memset(record.bytes, 0x42, sizeof record.bytes);
        QCOMPARE(s.cx3.setTrigger(3, &record), Cx3USB_Ok);
        QCOMPARE(s.player.file("TRIGGER.CX3").mid(3 * 64, 64), QByteArray(64, '\x42'));
        std::vector<engine_state> all(256);
        QCOMPARE(s.cx3.getAllTriggers(all.data()), Cx3USB_Ok);
        // Comparing the records as one run of bytes relies on engine_state being exactly 64 bytes,
        // without padding.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(all.data()), 256 * 64), s.player.file("TRIGGER.CX3"));
        QCOMPARE(s.player.openFiles(), 0);

        s.player.clearRequests();
        // Index 256 would start right behind the table. It is refused before any request, for
        // reading and for writing.
        QCOMPARE(s.cx3.getTrigger(256, &record), Cx3USB_TriggerFileError);
        QCOMPARE(s.cx3.setTrigger(256, &record), Cx3USB_TriggerFileError);
        QVERIFY(s.player.requests().isEmpty());

        // A failure after the open closes the file and gives the trigger error.
        s.player.setFile("TRIGGER.CX3", counting(10));
        // Record 1 starts at byte 64, past the end of a file of 10 bytes, so the open succeeds and
        // a later step fails.
        QCOMPARE(s.cx3.getTrigger(1, &record), Cx3USB_TriggerFileError);
        QCOMPARE(s.player.openFiles(), 0);
    }

    void alarms()
    {
        ConnectedShowPlayer s;
        s.player.setFile("ALARM.CX3", counting(16 * 12));
        engine_alarm alarm = {};
        // The plain table has 16 records of 12 bytes, so 15 is the last one and starts at byte
        // 180.
        QCOMPARE(s.cx3.getAlarm(15, &alarm), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(alarm.bytes), 12), counting(12, 15 * 12));
        engine_alarm all[16];
        QCOMPARE(s.cx3.getAllAlarms(all), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(all), sizeof all), counting(16 * 12));
        QCOMPARE(s.cx3.getAlarm(64, &alarm), Cx3USB_AlarmFileError);
    }

    void settingAnAlarmBeyondSixteenExpandsTheTable()
    {
        ConnectedShowPlayer s;
        s.player.setFile("ALARM.CX3", counting(16 * 12));
        engine_alarm alarm;
        memset(alarm.bytes, 0x55, sizeof alarm.bytes);
        // Record 20 does not fit a table of 16, so the table first grows to 64 records: 48 empty
        // ones are written from byte 192 on, the last at 756. Then the alarm itself goes to 20 *
        // 12 = 240, which makes 49 writes.
        QCOMPARE(s.cx3.setAlarmExtended(20, &alarm), Cx3USB_Ok);
        const QList<ShowPlayerPeer::FileWrite> writes = s.player.fileWrites();
        QCOMPARE(writes.size(), 49);
        for (int i = 0; i < 48; ++i) {
            QCOMPARE(writes.at(i).offset, quint32(192 + 12 * i));
            QCOMPARE(writes.at(i).length, 12);
        }
        QCOMPARE(writes.last().offset, quint32(240));
        const QByteArray table = s.player.file("ALARM.CX3");
        QCOMPARE(table.size(), 64 * 12);
        QCOMPARE(table.left(192), counting(192));
        QCOMPARE(table.mid(240, 12), QByteArray(12, '\x55'));
        // The new part without record 20: 48 bytes for records 16 to 19 and 516 from byte 252 to
        // the end. That is 564, or 768 less the 192 old bytes and the 12 of the alarm.
        QCOMPARE(table.mid(192, 48) + table.mid(252), QByteArray(768 - 204, '\0'));

        // A table of 64 records is written in place; one of another size is refused.
        s.player.clearFileWrites();
        QCOMPARE(s.cx3.setAlarmExtended(63, &alarm), Cx3USB_Ok);
        QCOMPARE(s.player.fileWrites().size(), 1);
        // 100 bytes are neither 16 records (192) nor 64 (768). Index 20 is then refused, while
        // index 3 below is still written, as an index under 16 does not need the larger table.
        s.player.setFile("ALARM.CX3", QByteArray(100, '\0'));
        QCOMPARE(s.cx3.setAlarmExtended(20, &alarm), Cx3USB_AlarmFileError);
        QCOMPARE(s.cx3.setAlarmExtended(3, &alarm), Cx3USB_Ok);
    }

    void readingTheWholeAlarmTable_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Only tables of exactly 16 or 64 records are accepted, and only if the caller has room
        // for all of them. The last column is the Cx3USB_Error value, 15 for a refusal.
        QTest::newRow("16 of 16") << 16 << 16 << 0;
        QTest::newRow("64 of 64") << 64 << 64 << 0;
        QTest::newRow("room for 16, table of 64") << 64 << 16 << 15;
        QTest::newRow("table of 20") << 20 << 64 << 15;
    }

    void readingTheWholeAlarmTable()
    {
        QFETCH(int, records);
        QFETCH(int, count);
        QFETCH(int, expected);
        ConnectedShowPlayer s;
        s.player.setFile("ALARM.CX3", counting(records * 12));
        // One record more than the larger of table and room. It stays filled with '#' and shows at
        // the end that nothing was written past either.
        std::vector<engine_alarm> table(size_t(qMax(records, count)) + 1);
        memset(table.data(), '#', table.size() * sizeof(engine_alarm));
        int given = count;
        QCOMPARE(int(s.cx3.getAllAlarmsExtended(table.data(), given)), expected);
        if (expected == 0) {
            QCOMPARE(given, records);
            QCOMPARE(QByteArray(reinterpret_cast<char*>(table.data()), records * 12), counting(records * 12));
        } else {
            // A refusal leaves the caller's count as it was and comes before any request with
            // command 2.
            QCOMPARE(given, count);
            QCOMPARE(s.requestsWith(2), 0);
        }
        QCOMPARE(table.at(size_t(qMax(records, count))).bytes[0], uchar('#'));
    }

    void extendedAlarmsGrowTheirTableFirst()
    {
        ConnectedShowPlayer s;
        // These records take 18 bytes and have a file of their own. It starts with 10 records,
        // fewer than the 65 it is grown to.
        s.player.setFile("ALARMEX.CX3", counting(10 * 18));
        engine_alarmEx record = {};
        // Even a read of record 3, which is already there, first fills the table up to 65 records.
        // That takes 55 writes of empty records and leaves the first 180 bytes alone.
        QCOMPARE(s.cx3.getAlarm(3, &record), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(record.bytes), 18), counting(18, 3 * 18));
        const QByteArray table = s.player.file("ALARMEX.CX3");
        QCOMPARE(table.size(), 65 * 18);
        QCOMPARE(table.left(180), counting(180));
        QCOMPARE(table.mid(180), QByteArray(55 * 18, '\0'));
        QCOMPARE(s.player.fileWrites().size(), 55);

        memset(record.bytes, 0x66, sizeof record.bytes);
        // Index 100 lies beyond the 65 records, so the table grows just far enough to hold it, to
        // 101 records.
        QCOMPARE(s.cx3.setAlarmExtended(100, &record), Cx3USB_Ok);
        QCOMPARE(s.player.file("ALARMEX.CX3").size(), 101 * 18);
        QCOMPARE(s.player.file("ALARMEX.CX3").mid(100 * 18), QByteArray(18, '\x66'));

        std::vector<engine_alarmEx> all(200);
        // The count goes in as the room and comes out as the number of records read: 200 becomes
        // 101. With room for 5 the call gives the first 5, where the plain table refuses a room
        // that is too small.
        int count = 200;
        QCOMPARE(s.cx3.getAllAlarmsExtended(all.data(), count), Cx3USB_Ok);
        QCOMPARE(count, 101);
        count = 5;
        QCOMPARE(s.cx3.getAllAlarmsExtended(all.data(), count), Cx3USB_Ok);
        QCOMPARE(count, 5);
        engine_alarmEx sixteen[16];
        QCOMPARE(s.cx3.getAllAlarms(sixteen), Cx3USB_Ok);
        // The first 10 records are the original ones, and the other 6 are empty ones added by the
        // growth.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(sixteen), sizeof sixteen), counting(180) + QByteArray(6 * 18, '\0'));
    }

    void extendedAlarmIndexBeyondTheBound()
    {
        ConnectedShowPlayer s;
        engine_alarmEx record = {};
        // The bound is 4096 records, so 4095 is the last index. Larger ones must be refused before
        // any request, or a single call could make the table grow without limit.
        QCOMPARE(s.cx3.getAlarm(4096, &record), Cx3USB_AlarmFileError);
        QCOMPARE(s.cx3.setAlarm(4096, &record), Cx3USB_AlarmFileError);
        QCOMPARE(s.cx3.setAlarmExtended(4096, &record), Cx3USB_AlarmFileError);
        // The largest 32-bit index: index + 1 wraps to 0 here, so a bound checked on that sum
        // would let it through.
        QCOMPARE(s.cx3.setAlarmExtended(0xFFFFFFFFu, &record), Cx3USB_AlarmFileError);
        QVERIFY(s.player.requests().isEmpty());
        // The test sets up no table, and one call at the last index brings it to its full 4096 *
        // 18 = 73728 bytes.
        QCOMPARE(s.cx3.setAlarm(4095, &record), Cx3USB_Ok);
        QCOMPARE(s.player.file("ALARMEX.CX3").size(), 4096 * 18);
    }

    void daylightSavingTableIsRewritten()
    {
        ConnectedShowPlayer s;
        // Five records of old content. The file must end at 36 bytes, so the old tail has to go
        // and not just be overwritten at the front.
        s.player.setFile("DSTEX.CX3", QByteArray(90, '\x01'));
        engine_alarmEx records[2];
        memset(records, 0x77, sizeof records);
        QCOMPARE(s.cx3.setDSTInfo(records, 2), Cx3USB_Ok);
        QCOMPARE(s.player.file("DSTEX.CX3"), QByteArray(36, '\x77'));
        // One write per record, with no filling up as in the alarm tables.
        QCOMPARE(s.player.fileWrites().size(), 2);
        QCOMPARE(quint8(s.player.requests().at(0).payload.at(0)), quint8(6));
    }

    // Without connect(), ls() says that there is no connection, but the trigger, alarm and
    // daylight saving calls report it as their own table's error. Callers cannot tell the two
    // causes apart from those codes.
    void scheduleOperationsNeedAConnection()
    {
        FakeFtdiBus bus;
        CCx3USBInterface cx3(0, 0);
        engine_state state = {};
        engine_alarm alarm = {};
        engine_alarmEx alarmEx = {};
        int count = 16;
        std::vector<Cx3USB_FileInfo> list;
        QCOMPARE(cx3.ls(-1, list), Cx3USB_NotConnected);
        QCOMPARE(cx3.getTrigger(0, &state), Cx3USB_TriggerFileError);
        QCOMPARE(cx3.setAlarm(0, &alarm), Cx3USB_AlarmFileError);
        QCOMPARE(cx3.getAllAlarmsExtended(&alarm, count), Cx3USB_AlarmFileError);
        QCOMPARE(cx3.getAlarm(0, &alarmEx), Cx3USB_AlarmFileError);
        QCOMPARE(cx3.setDSTInfo(&alarmEx, 1), Cx3USB_AlarmFileError);
    }
};

VERDALO_TEST_MAIN(TestCCx3USBFiles)
#include "tst_ccx3usbfiles.moc"
