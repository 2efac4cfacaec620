// The Raylink fixture programmer against a simulated supply: the programming
// frames byte for byte inside the DmxOut datagrams the supply receives, the
// EEPROM address of every setting, the waits between frames, what a refused
// send stops, and a write that the simulated fixture applies.

#include "librarysettings.h"
#include "raylink/raylink.h"
#include "raylink/raylinkfixtureprogrammer.h"
#include "raylinksimulator.h"
#include "raylinktestaccess.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::DmxOutFrame;
using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkFixtureProgrammer;
using ZRRigcore::RaylinkTestAccess;

using ProgrammerCall = std::function<bool(RaylinkFixtureProgrammer&)>;
// QFETCH and addColumn carry values through Qt's meta-type system, so std::function must be
// declared to it before the tables below can hold calls.
Q_DECLARE_METATYPE(ProgrammerCall)

namespace {

const char* const Supply = "10.1.2.3";
// Both serials are fitted to the same simulated supply, one on each output, so a write meant for
// the first can be shown to leave the second alone.
const quint32 Serial = 0x0A0B0C0Du;
const quint32 OtherSerial = 0x0A0B0C0Eu;
const quint64 WideSerial = 0xFFFF00000A0B0C0Dull; // only the lower half names the fixture
const quint16 DmxOutType = 0x0101;

// Passing the wide serial proves the truncation on each call: the frames carry 0a 0b 0c 0d, and
// nothing of the upper half 0xFFFF0000 shows up in them.
RaylinkFixtureProgrammer::SerialBytes sn()
{
    return RaylinkFixtureProgrammer::serialBytes(WideSerial);
}

// Builds an expected wait list: repeated(50, 4) is four entries of 50, and a count of 0 gives an
// empty list.
QList<int> repeated(int ms, int count)
{
    QList<int> waits;
    for (int i = 0; i < count; ++i)
        waits << ms;
    return waits;
}

// Records every wait like SleepRecorder and, after the given one, makes the
// system refuse every further send of the endpoint.
class RefusingSleeper : public SleepRecorder
{
public:
    // The endpoint is kept as a plain pointer and not owned, so it must outlive this object. The
    // count starts at 1, because a wait is recorded before it is compared; 0 would never refuse
    // anything.
    RefusingSleeper(Raylink* endpoint, int refuseAfterWait)
        : endpoint(endpoint)
        , refuseAfter(refuseAfterWait)
    {
    }

protected:
    void sleepMs(int ms) override
    {
        // Recording comes first so that the current wait is included in the count. With
        // refuseAfter 1, the first frame goes out, its wait is recorded, and the second send is
        // the first to fail.
        SleepRecorder::sleepMs(ms);
        if (waits().size() == refuseAfter)
            RaylinkTestAccess::refuseSends(*endpoint);
    }

private:
    Raylink* endpoint;
    int refuseAfter;
};

} // namespace

// Each row builds a programmer on a fresh endpoint, runs one stored call and then looks at three
// things: the returned bool, the DmxOut frames that reached the simulated supply, and the recorded
// waits. The simulator is shared by the whole run, so init() must restore its configuration and
// empty its datagram list before a row starts. The last two tests look at the simulated fixture's
// EEPROM instead of the frames.
class RaylinkProgrammerTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    Raylink* endpoint = nullptr;
    // Stands in for real sleeping, so the waits can be compared as numbers.
    SleepRecorder* sleeps = nullptr;

    // Called once to add the supply and again before each row to undo what the row before changed.
    // Both fixtures start at DMX address 1, so a write that reached the wrong one would show in
    // its address bytes.
    static SupplyConfig supplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(1, 2, 2, 1);
        config.address = QHostAddress(QString::fromLatin1(Supply));
        config.ports[0].fixtures[0] = SimulatedFixture::withAddress(Serial, 1);
        config.ports[1].fixtures[0] = SimulatedFixture::withAddress(OtherSerial, 1);
        return config;
    }

    // Returns a reference into the supply's live configuration, so it shows what the simulation
    // has applied so far. Call simulator.flush() first, or frames still under way are missed. The
    // port is an index from 0, where the fixture under test sits.
    SimulatedFixture& simulatedFixture(int port = 0)
    {
        return simulator.supply(0)->config().ports[port].fixtures[0];
    }

    // The programming frames the supply received, as "start code: payload",
    // after checking the DmxOut fields that the programmer always sets the
    // same way. Frames the fixtures cannot verify are marked.
    QStringList receivedFrames()
    {
        // The datagrams must have been taken in before they are listed. On failure the returned
        // text keeps a silent supply from looking like an empty list, which is what
        // unreadableAddress() expects when nothing was sent.
        if (!simulator.flush())
            return {QStringLiteral("supply did not answer")};
        QStringList frames;
        for (const DmxOutFrame& frame : simulator.dmxOutFrames()) {
            // A wrong header adds a line of its own ahead of the frame's line, so the list no
            // longer matches the expected frames. These calls go to universe 0xFFFFFFFF with the
            // other checked fields 0.
            if (frame.receiver != 0 || frame.value != 0 || frame.port != 0 || frame.flags != 0
                || frame.universe != 0xFFFFFFFFu)
                frames << QStringLiteral("unexpected DmxOut header");
            frames << QStringLiteral("%1: %2")
                          .arg(frame.startCode, 2, 16, QLatin1Char('0'))
                          .arg(QString::fromLatin1(frame.channels.toHex(' ')));
        }
        return frames;
    }

    // EEPROM writes as "address=value", each checked to be a one-byte write
    // to the fixture under test whose check byte verifies.
    QStringList receivedWrites()
    {
        if (!simulator.flush())
            return {QStringLiteral("supply did not answer")};
        QStringList writes;
        for (const DmxOutFrame& frame : simulator.dmxOutFrames()) {
            const QByteArray& p = frame.channels;
            // The sum runs over all eleven bytes, check byte included, modulo 256. For 03 b6 00 43
            // 00 01 0a 0b 0c 0d 7f it is 0x1AA, which leaves 0xAA.
            quint8 sum = 0;
            for (char byte : p)
                sum = quint8(sum + quint8(byte));
            // The layout is: 3, check byte, address high and low, six bytes that name the fixture,
            // value. The size is tested before the first p.at(), so a short payload is never
            // indexed.
            if (frame.startCode != 0x8B || p.size() != 11 || p.at(0) != 3 || sum != 0xAA
                || p.mid(4, 6) != QByteArray::fromHex("00010a0b0c0d")) {
                // The text takes the place of the write in the list, so a bad frame fails the
                // comparison and shows its bytes. Skipping the rest keeps the address and value
                // from being read out of a payload of the wrong shape.
                writes << QStringLiteral("not a verified one-byte write: %1").arg(QString::fromLatin1(p.toHex(' ')));
                continue;
            }
            // The casts to quint8 matter because char may be signed and 0x9C would turn negative.
            // Two digits is the minimum width, not a limit: a high address byte of 1 would print
            // as "192=01", so a carry out of the low byte cannot hide.
            writes << QStringLiteral("%1=%2")
                          .arg(quint8(p.at(2)) * 256 + quint8(p.at(3)), 2, 16, QLatin1Char('0'))
                          .arg(quint8(p.at(10)), 2, 16, QLatin1Char('0'));
        }
        return writes;
    }

private Q_SLOTS:
    // Runs once for the whole class. If either step fails, Qt Test skips the remaining tests, so
    // they can use supply(0) without checking it.
    void initTestCase()
    {
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(supplyConfig()), qPrintable(simulator.errorText()));
    }

    void init()
    {
        // Runs before every data row. Assigning the whole configuration takes back EEPROM writes
        // and the advanced mode that an earlier row may have left behind.
        simulator.supply(0)->config() = supplyConfig();
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        // Flushing before clearing lets late datagrams of the previous row arrive and be thrown
        // away. In the opposite order they could turn up among this row's frames.
        QVERIFY(simulator.flush());
        simulator.clearDatagrams();
    }

    void cleanup()
    {
        // Runs after failed rows too, so nothing leaks into the next one. The objects go in the
        // reverse order of their creation.
        delete endpoint;
        endpoint = nullptr;
        delete sleeps;
        sleeps = nullptr;
        // Removed here and not at the end of the test that sets it, because a failing check
        // returns early. A leftover payload would break the rows that expect the default entry
        // frame.
        LibrarySettings::remove(QStringLiteral("rigcore/fixture_unlock_payload"));
    }

    void frames_data()
    {
        QTest::addColumn<ProgrammerCall>("call");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QList<int>>("waits");

        // 300 is 0x012C, so 01 goes to 0x40 and 2c to 0x41. The check byte makes each payload add
        // up to 0xAA: in the first frame the other bytes add up to 0x73, and 0xAA - 0x73 = 0x37.
        QTest::newRow("DMX address 300: high byte, then low byte")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.programDMXAddress(sn(), 300); })
            << QStringList{"8b: 03 37 00 40 00 01 0a 0b 0c 0d 01", "8b: 03 0b 00 41 00 01 0a 0b 0c 0d 2c"}
            << QList<int>{200, 200};
        QTest::newRow("start-up red 0x7F at 0x43")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.programStartupRed(sn(), 0x7F); })
            << QStringList{"8b: 03 b6 00 43 00 01 0a 0b 0c 0d 7f"} << QList<int>{200};
        QTest::newRow("input mode at the byte it is read from")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.programInputMode(sn(), 5); })
            << QStringList{"8b: 03 10 00 63 00 01 0a 0b 0c 0d 05"} << QList<int>{200};
        // A channel takes six bytes from 0x90 on, so channel 2 starts at 0x90 + 2 * 6 = 0x9C. The
        // three 16-bit values follow one another, high byte first, as six separate writes.
        QTest::newRow("measured gamut of channel 2")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) {
                   return p.programMeasuredGamut(sn(), 2, 0x1234, 0x5678, 0x9ABC);
               })
            << QStringList{"8b: 03 ca 00 9c 00 01 0a 0b 0c 0d 12", "8b: 03 a7 00 9d 00 01 0a 0b 0c 0d 34",
                           "8b: 03 84 00 9e 00 01 0a 0b 0c 0d 56", "8b: 03 61 00 9f 00 01 0a 0b 0c 0d 78",
                           "8b: 03 3e 00 a0 00 01 0a 0b 0c 0d 9a", "8b: 03 1b 00 a1 00 01 0a 0b 0c 0d bc"}
            << repeated(200, 6);
        // The payload carries no serial, so the frame does not single out a fixture. Its bytes
        // also add up to 0xAA: 0a + 9f + 01.
        QTest::newRow("save sector 1")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.saveSector(1); })
            << QStringList{"83: 0a 9f 01"} << QList<int>{100};
        QTest::newRow("reset, without a wait")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.reset(); }) << QStringList{"82: 00 aa"}
            << QList<int>{};
        // Five waits for five frames means that the last frame is followed by a wait as well,
        // before the caller can send the first write.
        QTest::newRow("unlock: the entry frame five times, 50 ms after each")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.unlock(); })
            << QStringList(QVector<QString>(5, QStringLiteral("7a: 55 aa 5a a5 c3 3c")).toList()) << repeated(50, 5);
    }

    void frames()
    {
        QFETCH(ProgrammerCall, call);
        QFETCH(QStringList, frames);
        QFETCH(QList<int>, waits);

        // The programmer takes the supply's address as text and borrows the endpoint, which
        // cleanup() deletes after this local object is gone.
        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(call(programmer));
        QCOMPARE(receivedFrames(), frames);
        QCOMPARE(sleeps->waits(), waits);
    }

    void unlockPayloadIsTheSetting()
    {
        // Set before the programmer is created, so the test does not depend on when the setting is
        // read. The text is hexadecimal with spaces, and its six bytes replace the default payload
        // in all five frames.
        LibrarySettings::set(QStringLiteral("rigcore/fixture_unlock_payload"), QStringLiteral("01 02 03 04 05 06"));
        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(programmer.unlock());
        QCOMPARE(receivedFrames(), QStringList(QVector<QString>(5, QStringLiteral("7a: 01 02 03 04 05 06")).toList()));
    }

    // These rows compare only address and value; receivedWrites() checks the rest of the frame.
    // The waits need no column, since they follow from the number of writes.
    void settingAddresses_data()
    {
        QTest::addColumn<ProgrammerCall>("call");
        QTest::addColumn<QStringList>("writes");

        using P = RaylinkFixtureProgrammer;
        QTest::newRow("multi-channel mode on") << ProgrammerCall([](P& p) { return p.programMultiChMode(sn(), true); })
                                               << QStringList{"35=01"};
        QTest::newRow("multi-channel mode off")
            << ProgrammerCall([](P& p) { return p.programMultiChMode(sn(), false); }) << QStringList {"35=00"};
        // The stored byte means the opposite of the argument: true writes 00 and false writes 01.
        // Multi-channel mode above stores its argument directly.
        QTest::newRow("16-bit mode on, stored inverted")
            << ProgrammerCall([](P& p) { return p.program16BitMode(sn(), true); }) << QStringList{"6e=00"};
        QTest::newRow("16-bit mode off, stored inverted")
            << ProgrammerCall([](P& p) { return p.program16BitMode(sn(), false); }) << QStringList{"6e=01"};
        QTest::newRow("LpFIR enable") << ProgrammerCall([](P& p) { return p.programLpFIREnable(sn(), true); })
                                      << QStringList{"33=01"};
        // Only the low eight bits reach the EEPROM: 0x1234 is written as 34, with no second write
        // for 0x12.
        QTest::newRow("temperature mode, low byte")
            << ProgrammerCall([](P& p) { return p.programTemperatureMode(sn(), 0x1234); }) << QStringList{"6c=34"};
        QTest::newRow("dim curve") << ProgrammerCall([](P& p) { return p.programDimCurveType(sn(), 0x5A); })
                                   << QStringList{"6d=5a"};
        QTest::newRow("UI unlock time") << ProgrammerCall([](P& p) { return p.programUiUnlockTime(sn(), 0x5A); })
                                        << QStringList{"cb=5a"};
        QTest::newRow("channel count") << ProgrammerCall([](P& p) { return p.programNumChannels(sn(), 0x5A); })
                                       << QStringList{"c0=5a"};
        QTest::newRow("LED mode") << ProgrammerCall([](P& p) { return p.programLEDmode(sn(), 0x5A); })
                                  << QStringList{"c1=5a"};
        QTest::newRow("LED speed") << ProgrammerCall([](P& p) { return p.programLEDspeed(sn(), 0x5A); })
                                   << QStringList{"c2=5a"};
        QTest::newRow("fixed red") << ProgrammerCall([](P& p) { return p.programFixedRed(sn(), 1); })
                                   << QStringList{"c4=01"};
        QTest::newRow("fixed green") << ProgrammerCall([](P& p) { return p.programFixedGreen(sn(), 2); })
                                     << QStringList{"c5=02"};
        QTest::newRow("fixed blue") << ProgrammerCall([](P& p) { return p.programFixedBlue(sn(), 3); })
                                    << QStringList{"c6=03"};
        QTest::newRow("fixed amber") << ProgrammerCall([](P& p) { return p.programFixedAmber(sn(), 4); })
                                     << QStringList{"c7=04"};
        QTest::newRow("fixed white") << ProgrammerCall([](P& p) { return p.programFixedWhite(sn(), 5); })
                                     << QStringList{"c8=05"};
        QTest::newRow("start-up green") << ProgrammerCall([](P& p) { return p.programStartupGreen(sn(), 6); })
                                        << QStringList{"44=06"};
        QTest::newRow("start-up blue") << ProgrammerCall([](P& p) { return p.programStartupBlue(sn(), 7); })
                                       << QStringList{"45=07"};
        // Address 0x63 is also where programInputMode() writes, so whichever of the two calls
        // comes last decides the byte.
        QTest::newRow("start-up warm white shares the input mode's byte")
            << ProgrammerCall([](P& p) { return p.programStartupWarmWhite(sn(), 8); }) << QStringList{"63=08"};
        QTest::newRow("start-up cool white") << ProgrammerCall([](P& p) { return p.programStartupCoolWhite(sn(), 9); })
                                             << QStringList{"64=09"};
        QTest::newRow("factory reset") << ProgrammerCall([](P& p) { return p.programFactoryReset(sn()); })
                                       << QStringList{"ca=00"};
        QTest::newRow("gamut of the last channel")
            << ProgrammerCall([](P& p) { return p.programMeasuredGamut(sn(), 7, 0x0102, 0x0304, 0x0506); })
            << QStringList{"ba=01", "bb=02", "bc=03", "bd=04", "be=05", "bf=06"};
        // Channel 43 would start at 0x90 + 43 * 6 = 0x192. The address keeps its low byte, 0x92,
        // and the high address byte in the frame stays 0.
        QTest::newRow("gamut addresses stay below 0x100")
            << ProgrammerCall([](P& p) { return p.programMeasuredGamut(sn(), 43, 0x0102, 0x0304, 0x0506); })
            << QStringList{"92=01", "93=02", "94=03", "95=04", "96=05", "97=06"};
    }

    void settingAddresses()
    {
        QFETCH(ProgrammerCall, call);
        QFETCH(QStringList, writes);

        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(call(programmer));
        QCOMPARE(receivedWrites(), writes);
        QCOMPARE(sleeps->waits(), repeated(200, writes.size()));
    }

    void unreadableAddress_data()
    {
        QTest::addColumn<ProgrammerCall>("call");
        QTest::addColumn<QList<int>>("waits");

        using P = RaylinkFixtureProgrammer;
        // Here a failed send ends the call before its wait, unlike the EEPROM writes below, which
        // wait 200 ms whether or not the frame went out.
        QTest::newRow("unlock stops at once") << ProgrammerCall([](P& p) { return p.unlock(); }) << QList<int>{};
        QTest::newRow("a write still waits") << ProgrammerCall([](P& p) { return p.writeByte(sn(), 0x43, 1); })
                                             << QList<int>{200};
        // One wait instead of two shows that the low byte is not attempted once the high byte has
        // failed.
        QTest::newRow("the address chain stops after its first write")
            << ProgrammerCall([](P& p) { return p.programDMXAddress(sn(), 300); }) << QList<int>{200};
        QTest::newRow("the gamut chain stops after its first write")
            << ProgrammerCall([](P& p) { return p.programMeasuredGamut(sn(), 0, 1, 2, 3); }) << QList<int>{200};
        QTest::newRow("a save still waits") << ProgrammerCall([](P& p) { return p.saveSector(0); }) << QList<int>{100};
        QTest::newRow("reset") << ProgrammerCall([](P& p) { return p.reset(); }) << QList<int>{};
    }

    void unreadableAddress()
    {
        QFETCH(ProgrammerCall, call);
        QFETCH(QList<int>, waits);

        RaylinkFixtureProgrammer programmer("no address", endpoint);
        // The failure must reach the caller through the return value. The wait list then tells how
        // far the call got, since no frame arrives that could show it.
        QVERIFY(!call(programmer));
        QCOMPARE(sleeps->waits(), waits);
        QCOMPARE(receivedFrames(), QStringList());
    }

    void refusedMidway_data()
    {
        QTest::addColumn<ProgrammerCall>("call");
        QTest::addColumn<int>("refuseAfterWait");
        QTest::addColumn<int>("framesReceived");
        QTest::addColumn<QList<int>>("waits");

        using P = RaylinkFixtureProgrammer;
        // The first frame is sent and waited for, then sending is refused. The second send fails
        // and unlock() returns without another wait, which leaves one frame and one wait.
        QTest::newRow("unlock whose second send fails")
            << ProgrammerCall([](P& p) { return p.unlock(); }) << 1 << 1 << QList<int>{50};
        // Four frames have arrived by then, yet the call must still return false: the result of
        // the fifth send counts like the others.
        QTest::newRow("unlock whose last send fails")
            << ProgrammerCall([](P& p) { return p.unlock(); }) << 4 << 4 << repeated(50, 4);
        // One frame but two waits: the low byte's write is attempted, fails, and still waits its
        // 200 ms before the chain reports failure.
        QTest::newRow("address whose low byte fails")
            << ProgrammerCall([](P& p) { return p.programDMXAddress(sn(), 300); }) << 1 << 1 << repeated(200, 2);
        // Three frames arrive, and the failed fourth write adds its own wait, so there are four.
        // The fifth and sixth bytes are not attempted.
        QTest::newRow("gamut whose fourth byte fails")
            << ProgrammerCall([](P& p) { return p.programMeasuredGamut(sn(), 0, 1, 2, 3); }) << 3 << 3
            << repeated(200, 4);
    }

    void refusedMidway()
    {
        QFETCH(ProgrammerCall, call);
        QFETCH(int, refuseAfterWait);
        QFETCH(int, framesReceived);
        QFETCH(QList<int>, waits);

        // Created after the recorder from init(), and from then on the one that sees the waits,
        // which is why the check below reads refusing.waits() and not sleeps.
        RefusingSleeper refusing(endpoint, refuseAfterWait);
        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(!call(programmer));
        QCOMPARE(refusing.waits(), waits);
        QCOMPARE(receivedFrames().size(), framesReceived);
    }

    // Runs a whole programming session in its working order: unlock so that writes are accepted,
    // write, save the sector, reset. 300 must end up as 01 at 0x40 and 2C at 0x41.
    void simulatedFixtureAppliesWrites()
    {
        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(programmer.unlock());
        QVERIFY(programmer.programDMXAddress(sn(), 300));
        QVERIFY(programmer.saveSector(1));
        QVERIFY(programmer.reset());
        QVERIFY(simulator.flush());

        QCOMPARE(simulatedFixture().byte(0x40), quint8(0x01));
        QCOMPARE(simulatedFixture().byte(0x41), quint8(0x2C));
        // The reset has to take the fixture out of advanced mode again; a later write would need a
        // new unlock().
        QVERIFY(!simulatedFixture().advancedMode);
        // The fixture on the other output saw the frames but was not named.
        QCOMPARE(simulatedFixture(1).byte(0x41), quint8(1));
    }

    void simulatedFixtureIgnores_data()
    {
        QTest::addColumn<ProgrammerCall>("call");

        const uchar badCheck[] = {0x03, 0x38, 0x00, 0x41, 0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x0D, 0x2C};
        // The stored call runs after this function has returned, so it captures a QByteArray copy
        // and not the local array. These bytes add up to 0xD7 instead of 0xAA; the right check
        // byte for this write would be 0x0B.
        const QByteArray bad(reinterpret_cast<const char*>(badCheck), sizeof(badCheck));
        // The calls in this table still return true, because a send succeeds whether or not a
        // fixture acts on the frame. The untouched EEPROM is the only evidence.
        QTest::newRow("a write without advanced mode")
            << ProgrammerCall([](RaylinkFixtureProgrammer& p) { return p.programStartupRed(sn(), 0x7F); });
        QTest::newRow("a write after the reset") << ProgrammerCall([](RaylinkFixtureProgrammer& p) {
            return p.unlock() && p.reset() && p.programStartupRed(sn(), 0x7F);
        });
        // Captures this and not the endpoint pointer, since the table is built before init()
        // creates the endpoint of the row. The member is read when the call runs.
        QTest::newRow("a write whose check byte is wrong") << ProgrammerCall([this, bad](RaylinkFixtureProgrammer& p) {
            return p.unlock()
                && endpoint->dmxOut(Supply, 0x8B, 0, reinterpret_cast<const uchar*>(bad.constData()), bad.size());
        });
        // The payload differs from the default entry frame in its last byte alone, 3D for 3C. The
        // write that follows is well formed, so a fixture that had entered advanced mode would
        // apply it.
        QTest::newRow("an entry frame with another payload") << ProgrammerCall([this](RaylinkFixtureProgrammer& p) {
            const uchar wrong[] = {0x55, 0xAA, 0x5A, 0xA5, 0xC3, 0x3D};
            return endpoint->dmxOut(Supply, 0x7A, 0, wrong, 6) && p.programStartupRed(sn(), 0x7F);
        });
    }

    void simulatedFixtureIgnores()
    {
        QFETCH(ProgrammerCall, call);

        // This must be a copy: a reference would follow the live EEPROM, and the comparison at the
        // end would hold whatever was written.
        const QByteArray before = simulatedFixture().eeprom;
        RaylinkFixtureProgrammer programmer(Supply, endpoint);
        QVERIFY(call(programmer));
        QVERIFY(simulator.flush());
        QCOMPARE(simulatedFixture().eeprom.toHex(), before.toHex());
    }
};

// The class with Q_OBJECT is defined in this source file, so the .moc include below has to stay;
// without it the meta-object code is missing at link time.
VERDALO_TEST_MAIN(RaylinkProgrammerTest)
#include "tst_raylinkprogrammer.moc"
