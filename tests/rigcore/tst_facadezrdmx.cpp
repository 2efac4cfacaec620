// The facade's DMX-level programming operations: which frames reach the
// device, in which order, and which waits the fixtures are given.

#include "librarysettings.h"
#include "messagecapture.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

namespace {

const int PortIndex = 2;
// Appears in the expected frames as four bytes, high byte first: 00 00 12 34.
const uint Serial = 0x1234;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Start code and payload become one lowercase string, such as "82: 00 aa". Expected and sent
// frames both pass through here, so the case used in the hex literals does not matter and a
// mismatch shows readable bytes.
QString frameText(int startCode, const QByteArray& payload)
{
    return QStringLiteral("%1: %2").arg(startCode, 2, 16, QLatin1Char('0')).arg(QString::fromLatin1(payload.toHex(' ')));
}

QString frameText(int startCode, const char* payloadHex)
{
    return frameText(startCode, hex(payloadHex));
}

// Pads the head with zeros so that head, padding and the two checksum bytes together make up the
// given length: a 5-byte head at length 73 gets 66 zeros. The head must therefore be no longer
// than length - 2. In the rows below the checksum is the negated 16-bit sum of the bytes before
// it: 00 00 00 01 01 adds up to 2, which gives FF FE.
QString bootLoadFrameText(int startCode, const char* headHex, int length, const char* checksumHex)
{
    QByteArray payload = hex(headHex);
    payload.append(QByteArray(length - 2 - payload.size(), '\0'));
    payload.append(hex(checksumHex));
    return frameText(startCode, payload);
}

// A frame on another output adds an extra line to the list instead of being dropped, so the
// comparison with the expected frames fails and names the output.
QStringList framesSent(const TestDevice& device, int portIndex)
{
    QStringList frames;
    for (const TestDevice::Frame& frame : device.frames) {
        if (frame.portIndex != portIndex)
            frames.append(QStringLiteral("unexpected output %1").arg(frame.portIndex));
        frames.append(frameText(frame.startCode, frame.data));
    }
    return frames;
}

using Operation = std::function<bool(Rigcore&, int uid)>;

struct OperationRow
{
    const char* name;
    Operation call;
};

uchar writeData[] = {0x2C};
uchar tooMuchData[33] = {};
uchar intelHexData[] = {0xDE, 0xAD, 0xBE, 0xEF};
uchar oversizeIntelHex[65] = {};

// Every operation once, for the checks that hold for all of them.
const QList<OperationRow>& everyOperation()
{
    // framesAndWaits_data() picks these rows by position, ops[0] to ops[8]. Append new operations
    // at the end, or adjust the indexes there when the order changes.
    static const QList<OperationRow> rows = {
        {"entry", [](Rigcore& f, int uid) { return f.zrdmxAdvancedModeEntry(uid, PortIndex); }},
        {"reset", [](Rigcore& f, int uid) { return f.zrdmxAdvancedModeReset(uid, PortIndex); }},
        {"save sector", [](Rigcore& f, int uid) { return f.zrdmxAdvancedModeSaveSector(uid, PortIndex, 1); }},
        {"write",
         [](Rigcore& f, int uid) { return f.zrdmxAdvancedModeWrite(uid, PortIndex, Serial, 0x41, writeData, 1); }},
        {"enter boot-load mode", [](Rigcore& f, int uid) { return f.zrdmxEnterBootloadMode(uid, PortIndex, Serial); }},
        {"boot-load start", [](Rigcore& f, int uid) { return f.zrdmxBootloadStart(uid, PortIndex, 1, true); }},
        {"Intel HEX write",
         [](Rigcore& f, int uid) {
             return f.zrdmxBootloadWriteIntelHex(uid, PortIndex, Serial, 0x0100, intelHexData, 4, true);
         }},
        {"boot-load done", [](Rigcore& f, int uid) { return f.zrdmxBootloadDone(uid, PortIndex, 1, true); }},
        {"Cypress PSoC write",
         [](Rigcore& f, int uid) {
             QVector<uchar> data{1, 2, 3};
             return f.zrdmxBootloadWriteCypressPSoC(uid, PortIndex, Serial, 7, data, 2);
         }},
    };
    return rows;
}

} // namespace

// Needed for QFETCH and addColumn, which carry the operation in a QVariant. The macro specialises
// a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class FacadeZrdmxTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return Rigcore::Instance(); }

    // The facade is a singleton that outlives each test function, so the device is allocated on
    // the heap and not deleted when the function ends. Device type 7 is paired with 2 as the first
    // argument, any other type with 1.
    TestDevice* registeredDevice(quint32 deviceType = 1)
    {
        auto* device = new TestDevice(this);
        device->setTypes(deviceType == 7 ? 2 : 1, deviceType);
        RigcoreTestAccess::addDevice(facade(), device);
        return device;
    }

private Q_SLOTS:
    // Qt Test runs this after every data row, also when a check has failed and returned early.
    // Without it, live play switched off or a changed marker would carry over into later rows
    // through the facade and the settings.
    void cleanup()
    {
        facade().setLivePlay(true);
        LibrarySettings::remove(QStringLiteral("rigcore/bootload_request_marker"));
    }

    void framesAndWaits_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("deviceAccepts");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<bool>("result");

        // The first two bytes of the 0x83 and 0x8B frames fall by as much as the sum of the bytes
        // after them rises. Sector 0 has 0A A0 and sector 1 has 0A 9F. For 0x8B the two parts add
        // up to 0x4A7: 0x3EE + 0xB9 in the first marker frame, 0x3E3 + 0xC4 in the second.
        const QString entry = frameText(0x7A, "55 AA 5A A5 C3 3C");
        const QString reset = frameText(0x82, "00 AA");
        const QString saveSector0 = frameText(0x83, "0A A0 00");
        const QStringList bootloadEntrySequence{frameText(0x8B, "03 EE 00 30 00 01 00 00 12 34 42"),
                                                frameText(0x8B, "03 E3 00 31 00 01 00 00 12 34 4C"), saveSector0,
                                                reset};
        const auto& ops = everyOperation();

        QTest::newRow("entry: five sends, 50 ms after each")
            << ops[0].call << true << QStringList{entry, entry, entry, entry, entry} << QList<int>{50, 50, 50, 50, 50}
            << true;
        // The wait comes before the result is acted on: one refused send still costs 50 ms, and
        // the other four are then skipped.
        QTest::newRow("entry: stops at the first failed send")
            << ops[0].call << false << QStringList{entry} << QList<int>{50} << false;
        QTest::newRow("reset") << ops[1].call << true << QStringList{reset} << QList<int>{2000} << true;
        QTest::newRow("reset: the wait follows a failed send too")
            << ops[1].call << false << QStringList{reset} << QList<int>{2000} << false;
        QTest::newRow("save sector 1") << ops[2].call << true << QStringList{frameText(0x83, "0A 9F 01")}
                                       << QList<int>{200} << true;
        QTest::newRow("write one byte")
            << ops[3].call << true << QStringList{frameText(0x8B, "03 F3 00 41 00 01 00 00 12 34 2C")}
            << QList<int>{100} << true;
        QTest::newRow("write of 33 bytes is refused before sending")
            << Operation([](Rigcore& f, int uid) {
                   return f.zrdmxAdvancedModeWrite(uid, PortIndex, Serial, 0x41, tooMuchData, 33);
               })
            << true << QStringList{} << QList<int>{} << false;
        // The waits belong to the steps in order: 100 ms after each of the two marker writes, 200
        // after the save and 2000 after the reset.
        QTest::newRow("enter boot-load mode: marker, save, reset; false although all went out")
            << ops[4].call << true << bootloadEntrySequence << QList<int>{100, 100, 200, 2000} << false;
        QTest::newRow("enter boot-load mode: every step runs after failed sends")
            << ops[4].call << false << bootloadEntrySequence << QList<int>{100, 100, 200, 2000} << false;
        // The last argument selects the frame size: true gives 73 bytes, false 265, with the same
        // head and checksum because the padding adds nothing to the sum.
        QTest::newRow("boot-load start, short, serial 1")
            << ops[5].call << true << QStringList{bootLoadFrameText(0x66, "00 00 00 01 01", 73, "FF FE")}
            << QList<int>{2500} << true;
        QTest::newRow("boot-load start, long, serial 1")
            << Operation([](Rigcore& f, int uid) { return f.zrdmxBootloadStart(uid, PortIndex, 1, false); }) << true
            << QStringList{bootLoadFrameText(0x66, "00 00 00 01 01", 265, "FF FE")} << QList<int>{2500} << true;
        QTest::newRow("Intel HEX write, short")
            << ops[6].call << true
            << QStringList{bootLoadFrameText(0x66, "00 00 12 34 02 01 00 DE AD BE EF", 73, "FC 7F")}
            << QList<int>{250} << true;
        // The limit follows from the short frame: 73 bytes less 7 of head and 2 of checksum leave
        // room for 64 data bytes.
        QTest::newRow("Intel HEX write beyond 64 bytes is refused before sending")
            << Operation([](Rigcore& f, int uid) {
                   return f.zrdmxBootloadWriteIntelHex(uid, PortIndex, Serial, 0, oversizeIntelHex, 65, true);
               })
            << true << QStringList{} << QList<int>{} << false;
        QTest::newRow("boot-load done: no wait")
            << ops[7].call << true << QStringList{bootLoadFrameText(0x66, "00 00 00 01 03", 73, "FF FC")}
            << QList<int>{} << true;
        QTest::newRow("Cypress PSoC write")
            << ops[8].call << true
            << QStringList{bootLoadFrameText(0x67, "00 00 12 34 02 00 07 03 02 01 02 03", 265, "FF A6")}
            << QList<int>{250} << true;
        // Here the head before the data takes 9 bytes, so a frame of 265 bytes less 2 of checksum
        // holds 254 data bytes and 255 no longer fit.
        QTest::newRow("Cypress PSoC write beyond 254 bytes is refused before sending")
            << Operation([](Rigcore& f, int uid) {
                   QVector<uchar> data(255, 0x11);
                   return f.zrdmxBootloadWriteCypressPSoC(uid, PortIndex, Serial, 7, data, 0);
               })
            << true << QStringList{} << QList<int>{} << false;
    }

    void framesAndWaits()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, deviceAccepts);
        QFETCH(QStringList, frames);
        QFETCH(QList<int>, waits);
        QFETCH(bool, result);

        TestDevice* device = registeredDevice();
        device->setResult(deviceAccepts);
        // Has to exist before the operation runs, as the waits are read back from it. Frames and
        // waits are kept in separate lists, so the checks cover the order within each list but not
        // how the two interleave.
        SleepRecorder sleeps;

        QCOMPARE(operation(facade(), device->getUid()), result);
        QCOMPARE(framesSent(*device, PortIndex), frames);
        QCOMPARE(sleeps.waits(), waits);
        // The operations may use the device for sending frames only; any other call it records
        // fails the row.
        QVERIFY(device->calls.isEmpty());
    }

    void bootLoadMarkerComesFromTheSettings()
    {
        LibrarySettings::set(QStringLiteral("rigcore/bootload_request_marker"), QStringLiteral("AB CD"));
        TestDevice* device = registeredDevice();
        SleepRecorder sleeps;

        QVERIFY(!facade().zrdmxEnterBootloadMode(device->getUid(), PortIndex, Serial));
        // AB goes to 0x30 and CD to 0x31, and the leading word follows the data: 0x4A7 - 0x122 =
        // 0x385 for AB. The save and reset frames come after these two and are cut off by mid().
        QCOMPARE(framesSent(*device, PortIndex).mid(0, 2),
                 (QStringList{frameText(0x8B, "03 85 00 30 00 01 00 00 12 34 AB"),
                              frameText(0x8B, "03 62 00 31 00 01 00 00 12 34 CD")}));
    }

    void unregisteredUidIsRefusedBeforeAnythingIsBuilt_data()
    {
        QTest::addColumn<Operation>("operation");
        for (const OperationRow& row : everyOperation())
            QTest::newRow(row.name) << row.call;
    }

    void unregisteredUidIsRefusedBeforeAnythingIsBuilt()
    {
        QFETCH(Operation, operation);
        TestDevice unregistered;
        const int uid = unregistered.getUid();
        SleepRecorder sleeps;
        MessageCapture capture;

        QVERIFY(!operation(facade(), uid));
        // Exactly one message is expected, also for entering boot-load mode with its four steps,
        // so an unknown uid has to end the operation at the first lookup.
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("getDevice: unknown uid: %1").arg(uid)});
        QCOMPARE(sleeps.waits(), QList<int>{});
        QVERIFY(unregistered.frames.isEmpty());
    }

    void livePlayOffSendsNothingAndKeepsTheWaits()
    {
        TestDevice* device = registeredDevice();
        // The device would refuse every frame, so the successful results below can only come from
        // the facade not asking it.
        device->setResult(false);
        facade().setLivePlay(false);
        SleepRecorder sleeps;

        QVERIFY(facade().zrdmxAdvancedModeEntry(device->getUid(), PortIndex));
        QCOMPARE(sleeps.waits(), (QList<int>{50, 50, 50, 50, 50}));
        QVERIFY(facade().zrdmxAdvancedModeReset(device->getUid(), PortIndex));
        // The recorder is not cleared in between: 5 x 50 ms for the entry plus 2000 ms for the
        // reset.
        QCOMPARE(sleeps.totalMs(), 2250);
        QVERIFY(device->frames.isEmpty());
    }

    void singleOutputInterfaceRefusesOtherOutputs()
    {
        TestDevice* device = registeredDevice(7);
        SleepRecorder sleeps;

        // Output 1 does not exist on this interface. The refusal acts like a failed send: one wait
        // of 50 ms, then the sequence stops, and the device sees no frame.
        QVERIFY(!facade().zrdmxAdvancedModeEntry(device->getUid(), 1));
        QVERIFY(device->frames.isEmpty());
        QCOMPARE(sleeps.waits(), QList<int>{50});

        // Without clearing, the 50 ms of the refused attempt would be added to the 250 ms expected
        // next.
        sleeps.clear();
        QVERIFY(facade().zrdmxAdvancedModeEntry(device->getUid(), 0));
        QCOMPARE(device->frames.size(), 5);
        QCOMPARE(sleeps.totalMs(), 250);
    }
};

VERDALO_TEST_MAIN(FacadeZrdmxTest)
#include "tst_facadezrdmx.moc"
