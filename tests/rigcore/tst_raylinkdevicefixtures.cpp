// Outputs and fixtures of a Raylink device against simulated supplies: fixture
// scans and what they create and announce, the EEPROM requests of every
// fixture read and the values they bring back, writes through the fixture
// programmer and the queried flags they clear, and rediscovery, after which
// each EEPROM reply still reaches exactly one fixture.

#include "fixture.h"
#include "fixtureeeprom.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylinksimulator.h"
#include "raylinktestaccess.h"
#include "sleeprecorder.h"
#include "standinfactory.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::DmxOutFrame;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::StandInFactory;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Fixture;
using ZRRigcore::Port;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkDevice;
using ZRRigcore::RaylinkTestAccess;

using DeviceCall = std::function<bool(RaylinkDevice&)>;
// Qt Test keeps the cells of a data table in QVariants, so a type used with addColumn() and
// QFETCH() must be known to the meta-type system. A call takes its device as an argument because
// the _data functions run before init() has created one.
Q_DECLARE_METATYPE(DeviceCall)
using EepromSetting = ZRRigcore::FixtureEeprom::Setting;
// Needed for the "setting" column of writtenSettingsReadBack_data(), for the same reason as
// DeviceCall above.
Q_DECLARE_METATYPE(EepromSetting)

namespace {

// Supply 0 of the simulator. settle() picks between these two addresses by supply index, so they
// must match the order of the addSupply() calls in initTestCase().
const char* const NewSupply = "10.1.2.3"; // protocol 2
// Supply 1 of the simulator, which only the tests of the older protocol and of foreign replies
// use.
const char* const OldSupply = "10.1.2.4"; // protocol 1
// Type word of the EEPROM read request as the supply receives it; eepromRequests() filters the
// recorded datagrams by it.
const quint16 BlinkEEReadType = 0x0203;

// Fixtures of the protocol-2 supply: two on each output.
const quint32 FirstOnOutput1 = 0x12010101u;
// The serials must match what SupplyConfig::numbered() hands out: the second byte is the supply's
// number, the third the output and the last the position on that output. The third fixture on
// output 1 of supply 2 is therefore 0x12020103.
const quint32 SecondOnOutput1 = 0x12010102u;
const quint32 FirstOnOutput2 = 0x12010201u;
const quint32 SecondOnOutput2 = 0x12010202u;

// fromHex() skips characters that are not hex digits, so the strings may contain spaces between
// the bytes.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Serials travel low byte first: 0x12010102 becomes 02 01 01 12. The array must have its four
// bytes before the conversion, which writes into it without growing it.
QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray header(quint16 type, const char* address)
{
    QByteArray out = bytes("04 01 dc 4a 01 00");
    out.append(char(type & 0xFF)).append(char(type >> 8));
    const quint32 ip = QHostAddress(QString::fromLatin1(address)).toIPv4Address();
    QByteArray word(4, '\0');
    qToBigEndian(ip, word.data());
    return out + word;
}

QByteArray eepromReply(quint32 sn, quint8 addr, quint8 value)
{
    return header(0x0204, "0.0.0.0") + le32(sn) + QByteArray(1, char(addr)) + QByteArray(1, '\0')
        + QByteArray(1, char(value));
}

// Fixture list for one output in the newer protocol. The length field counts bytes, four per
// serial, and is a single byte: two serials give 8, and 63 serials (252) are the most it can hold
// before it wraps.
QByteArray scan2Reply(const char* supply, quint8 port, const QList<quint32>& serials)
{
    QByteArray out = header(0x0208, supply) + bytes("01 00 00 00");
    out.append(char(port)).append(char(1)).append(char(serials.size() * 4)).append('\0');
    for (quint32 sn : serials)
        out += le32(sn);
    return out;
}

// Reply that carries only a node count for each of two outputs and no serials.
QByteArray caScanReply(const char* supply, quint8 count1, quint8 count2)
{
    return header(0x0206, supply) + QByteArray(1, char(count1)) + QByteArray(1, char(count2));
}

// Text form of one update, for example "5/0/12010102 dmx_address=300". The value is compared as
// text, so an int and a quint16 holding the same number give the same line. Name and value go into
// one arg() call so that a percent sign in the name could not be taken for a marker.
QString fixtureLine(qint32 uid, quint8 outputIndex, quint64 sn, const QString& name, const QVariant& value)
{
    return QStringLiteral("%1/%2/%3 %4=%5")
        .arg(uid)
        .arg(outputIndex)
        .arg(sn, 8, 16, QLatin1Char('0'))
        .arg(name, value.toString());
}

// The fixture's queried flags by the names of the values they belong to.
const QList<QPair<QString, std::function<bool(const Fixture*)>>>& queriedFlags()
{
    // Built once, on the first call. The order matters: flagsDown() and allFlagNames() both walk
    // this list, so their results can be compared directly. The names are labels of this test and
    // differ in places from the update names, as in "startup_red" here and "fixture_startup_red"
    // in an update.
    static const QList<QPair<QString, std::function<bool(const Fixture*)>>> flags = {
        {"fixture_firmware_version", [](const Fixture* f) { return f->firmwareVersionQueried(); }},
        {"dmx_address", [](const Fixture* f) { return f->dmxAddressQueried(); }},
        {"multi_channel_mode", [](const Fixture* f) { return f->multiChannelModeQueried(); }},
        {"sixteen_bit_mode", [](const Fixture* f) { return f->sixteenBitModeQueried(); }},
        {"tk_enabled", [](const Fixture* f) { return f->tkEnabledQueried(); }},
        {"temperature_mode", [](const Fixture* f) { return f->temperatureModeQueried(); }},
        {"num_channels", [](const Fixture* f) { return f->numChannelsQueried(); }},
        {"led_mode", [](const Fixture* f) { return f->ledModeQueried(); }},
        {"led_speed_enabled", [](const Fixture* f) { return f->ledSpeedEnabledQueried(); }},
        {"curve_type", [](const Fixture* f) { return f->curveTypeQueried(); }},
        {"ui_unlock_time", [](const Fixture* f) { return f->uiUnlockTimeQueried(); }},
        {"led_speed", [](const Fixture* f) { return f->ledSpeedQueried(); }},
        {"fixed_red", [](const Fixture* f) { return f->fixedRedQueried(); }},
        {"fixed_green", [](const Fixture* f) { return f->fixedGreenQueried(); }},
        {"fixed_blue", [](const Fixture* f) { return f->fixedBlueQueried(); }},
        {"fixed_amber", [](const Fixture* f) { return f->fixedAmberQueried(); }},
        {"fixed_white", [](const Fixture* f) { return f->fixedWhiteQueried(); }},
        {"startup_red", [](const Fixture* f) { return f->startupRedQueried(); }},
        {"startup_green", [](const Fixture* f) { return f->startupGreenQueried(); }},
        {"startup_blue", [](const Fixture* f) { return f->startupBlueQueried(); }},
        {"startup_warm_white", [](const Fixture* f) { return f->startupWarmWhiteQueried(); }},
        {"startup_cool_white", [](const Fixture* f) { return f->startupCoolWhiteQueried(); }},
        {"input_mode", [](const Fixture* f) { return f->inputModeQueried(); }},
        {"measured_gamut", [](const Fixture* f) { return f->measuredGamutQueried(); }},
    };
    return flags;
}

// Names the values the fixture currently counts as not queried, in table order. An empty list
// means that every flag in the table is up.
QStringList flagsDown(const Fixture* fixture)
{
    QStringList down;
    for (const auto& flag : queriedFlags()) {
        if (!flag.second(fixture))
            down << flag.first;
    }
    return down;
}

// Expected result of flagsDown() when a write invalidates everything, as the factory reset does.
QStringList allFlagNames()
{
    QStringList names;
    for (const auto& flag : queriedFlags())
        names << flag.first;
    return names;
}

} // namespace

// Each test runs a real Raylink endpoint and device against simulated supplies that live for the
// whole run. init() builds endpoint, factory and device anew and cleanup() removes them, while
// signal handlers collect what was announced in two string lists. Requests are checked from the
// datagrams the simulator recorded, replies either come from the simulator or are injected with
// RaylinkTestAccess::deliver(). Traffic through the simulator is asynchronous, so a test must wait
// with discover(), settle() or qWaitFor() before it compares anything.
class RaylinkDeviceFixturesTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    // These four are valid only between init() and cleanup(). The device is made by the factory
    // and is not deleted separately.
    Raylink* endpoint = nullptr;
    StandInFactory* factory = nullptr;
    SleepRecorder* sleeps = nullptr;
    RaylinkDevice* device = nullptr;
    // Both lists grow through signal handlers: updates from any fixture of the factory, and
    // announcements from any device made by createDevice(). Tests clear them before a step whose
    // output they want to see alone.
    QStringList fixtureUpdates;
    QStringList fixturesFound;

    // Supply 1 with two outputs of two fixtures each. It is built afresh on each call, so a test
    // can use it as the expected layout even after the simulator's own copy has been written to.
    static SupplyConfig newSupplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(1, 2, 2, 2);
        config.address = QHostAddress(QString::fromLatin1(NewSupply));
        // This is SecondOnOutput1. The bytes set here are the ones readArrivesAsUpdatedFixture()
        // expects back: 0x21 at 0x63 is read as input mode 33, 0x07 at 0x6C as temperature mode 7
        // and 0x01 at 0x34 as TK enabled.
        SimulatedFixture& fixture = config.ports[0].fixtures[1];
        fixture.setByte(0x63, 0x21);
        fixture.setByte(0x6C, 0x07);
        fixture.setByte(0x34, 0x01);
        // Measured gamut of channel 1: X 0x0102, Y 0x0304, Z 0x0506.
        const QByteArray gamut = bytes("01 02 03 04 05 06");
        // Each channel takes six bytes from 0x90 on, so channel 1 starts at 0x90 + 6 = 0x96 and
        // ends at 0x9B. Each value is stored high byte first.
        for (int k = 0; k < gamut.size(); ++k)
            fixture.setByte(0x96 + k, quint8(gamut.at(k)));
        return config;
    }

    // Supply 2 with a single output of three fixtures, whose serials run from 12020101 to
    // 12020103.
    static SupplyConfig oldSupplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(2, 1, 1, 3);
        config.address = QHostAddress(QString::fromLatin1(OldSupply));
        return config;
    }

    RaylinkDevice* createDevice(const SupplyConfig& config)
    {
        RaylinkDevice* created = factory->createDevice(config);
        connect(created, &RaylinkDevice::discoveredFixture, this, [this](quint32 ip, quint32 sn) {
            fixturesFound << QStringLiteral("%1 %2").arg(QHostAddress(ip).toString()).arg(sn, 8, 16, QLatin1Char('0'));
        });
        return created;
    }

    // What the factory does for a supply's discovery reply, then a fixture
    // scan; returns when every fixture of the supply has been announced.
    bool discover(RaylinkDevice* target, const SupplyConfig& config)
    {
        // The number of announcements to wait for is taken from the configuration, over all
        // outputs.
        int fixtures = 0;
        for (const auto& port : config.ports)
            fixtures += port.fixtures.size();
        factory->answerDiscovery(target, config);
        // With protocol 2 the outputs become known only after a further exchange with the supply.
        // Scanning before they exist would start from an incomplete device, so this waits until
        // the port count matches.
        if (config.protocolVersion == 2
            && !QTest::qWaitFor([&] { return target->getNumberOfPorts() == config.ports.size(); }, 5000))
            return false;
        // Counted from the present length, not from zero, because a test may discover the same
        // device several times without clearing the list, as
        // rediscoveryLeavesOneFixtureListening() does. The match is exact: surplus announcements
        // seen before the check succeeds make the wait time out and return false.
        const int before = fixturesFound.size();
        target->discoverLights();
        return QTest::qWaitFor([&] { return fixturesFound.size() == before + fixtures; }, 5000);
    }

    // Every EEPROM request the supply received, as "serial address".
    QStringList eepromRequests(int supply = 0)
    {
        // The flush makes sure that requests already sent have reached the supply. If it fails,
        // the returned text makes the comparison fail visibly, where an empty list would pass for
        // "nothing was asked".
        if (!simulator.flush(supply))
            return {QStringLiteral("supply did not answer")};
        QStringList requests;
        // The simulator records the datagrams of all supplies together, so those of the other
        // receivers are dropped. The serial is read at offset 12, straight after the header, and
        // the EEPROM address at 16, giving lines such as "12010102 96".
        for (const ReceivedDatagram& datagram : simulator.datagramsOfType(BlinkEEReadType)) {
            if (datagram.receiver == supply)
                requests << QStringLiteral("%1 %2")
                                .arg(datagram.u32At(12), 8, 16, QLatin1Char('0'))
                                .arg(datagram.u16At(16), 2, 16, QLatin1Char('0'));
        }
        return requests;
    }

    // Lets the replies to everything sent so far arrive and be handled.
    bool settle(int supply = 0)
    {
        // The supply answers in order: once the answer to a request sent now
        // has been handled, so have the earlier ones.
        bool answered = false;
        // Variable 0xFFFF serves as a marker. Replies for other variables are ignored, and once
        // the marker has been seen a later reply cannot unset it.
        auto connection = connect(endpoint, &Raylink::signalDeviceVariableReply, this,
                                  [&](quint32, quint16 id, quint32) { answered = answered || id == 0xFFFF; });
        // Gives the supply a value for the marker, so that the request gets an answer. init()
        // restores the configuration before the next test.
        simulator.supply(supply)->config().variables.insert(0xFFFF, 1);
        const char* address = supply == 0 ? NewSupply : OldSupply;
        // If the endpoint refuses the request there is nothing to wait for, so the && returns
        // false at once instead of after five seconds.
        const bool done = endpoint->getValue(address, 0xFFFF) && QTest::qWaitFor([&] { return answered; }, 5000);
        // The handler refers to the local variable answered and must be gone before this function
        // returns, or the next variable reply would write to a dead stack frame.
        disconnect(connection);
        return done;
    }

    // DMX frames the supply received, as start code and channel bytes, for example "83: 0a 9f 01".
    // As in eepromRequests(), a supply that does not answer yields a text no expectation matches,
    // which matters most where a test expects no frames.
    QStringList dmxOutFrames()
    {
        if (!simulator.flush())
            return {QStringLiteral("supply did not answer")};
        QStringList frames;
        for (const DmxOutFrame& frame : simulator.dmxOutFrames())
            frames << QStringLiteral("%1: %2")
                          .arg(frame.startCode, 2, 16, QLatin1Char('0'))
                          .arg(QString::fromLatin1(frame.channels.toHex(' ')));
        return frames;
    }

    // Searches all outputs of the current device. The result is null when no output has the
    // serial, so callers must check it before use.
    Fixture* fixture(quint32 sn)
    {
        for (int i = 0; i < device->getNumberOfPorts(); ++i) {
            if (Fixture* found = device->getPortByIndex(i)->getFixture(sn))
                return found;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once. The order of the two addSupply() calls fixes the indexes used everywhere else: 0
    // for NewSupply and 1 for OldSupply.
    void initTestCase()
    {
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(newSupplyConfig()), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(oldSupplyConfig()), qPrintable(simulator.errorText()));
    }

    void init()
    {
        // Tests write into the simulated EEPROMs and settle() adds a variable, so both
        // configurations are put back to keep the tests independent of their order.
        simulator.supply(0)->config() = newSupplyConfig();
        simulator.supply(1)->config() = oldSupplyConfig();
        // Created before the endpoint and the factory and deleted after them, so the recorder is
        // in place for their whole lifetime.
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        factory = new StandInFactory(endpoint);
        // Connected before the device exists, so no update of any of its fixtures can be missed.
        connect(factory, &StandInFactory::updatedFixture, this,
                [this](qint32 uid, quint8 outputIndex, quint64 sn, const QString& name, const QVariant& value) {
                    fixtureUpdates << fixtureLine(uid, outputIndex, sn, name, value);
                });
        device = createDevice(newSupplyConfig());
        // Whatever was sent while the device was created must have arrived before the record is
        // cleared. Otherwise a late datagram would show up among the requests of the test.
        QVERIFY(simulator.flush(0) && simulator.flush(1));
        simulator.clearDatagrams();
    }

    // Runs after each test and each data row. The factory was given the endpoint, so it goes
    // first, in the reverse of the order in init().
    void cleanup()
    {
        delete factory;
        delete endpoint;
        delete sleeps;
        fixtureUpdates.clear();
        fixturesFound.clear();
        simulator.clearDatagrams();
    }

    void scanFindsFixturesOfBothOutputs()
    {
        // The spy must exist before the scan, since the counts are emitted while the replies are
        // being handled.
        QSignalSpy nodeCounts(device, &RaylinkDevice::updatedNodeCounts);
        QVERIFY(discover(device, newSupplyConfig()));

        // The list is compared in order: the fixtures of output 1 are announced before those of
        // output 2, and each output's in the order of its list.
        QCOMPARE(fixturesFound, (QStringList{"10.1.2.3 12010101", "10.1.2.3 12010102", "10.1.2.3 12010201",
                                             "10.1.2.3 12010202"}));
        QStringList counts;
        // Argument 1 is the output number and argument 2 its node count, so two fixtures on output
        // 1 give "1:2".
        for (const QList<QVariant>& signal : nodeCounts)
            counts << QStringLiteral("%1:%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
        // One count per output the list names, however many serials it
        // lists there.
        QCOMPARE(counts, (QStringList{"1:2", "2:2"}));
        QVERIFY(device->discoveredLights());

        QStringList model;
        for (int i = 0; i < device->getNumberOfPorts(); ++i) {
            Port* port = device->getPortByIndex(i);
            QStringList serials;
            // Fixtures are children of the device, not of the port that lists them. The tests that
            // count fixtures with findChildren() rely on this.
            for (const Fixture* f : port->fixtures()) {
                QCOMPARE(f->parent(), device);
                QCOMPARE(f->devUID(), device->getUid());
                serials << QStringLiteral("%1@%2").arg(f->serialNumber(), 0, 16).arg(f->outputIndex());
            }
            // Sorted because the order in which a port returns its fixtures is not part of this
            // check.
            serials.sort();
            model
                << QStringLiteral("%1 type %2: %3").arg(port->toString()).arg(port->portType()).arg(serials.join(' '));
        }
        // Output numbers start at 1 but a fixture's output index starts at 0, hence "@0" for the
        // fixtures of port 1.
        QCOMPARE(model, (QStringList{"Port #1 (2 nodes) type 1: 12010101@0 12010102@0",
                                     "Port #2 (2 nodes) type 1: 12010201@1 12010202@1"}));
    }

    void protocol1ScanFindsFixturesOnOutput1()
    {
        // A second device beside the one from init(), because that one belongs to the protocol-2
        // supply.
        RaylinkDevice* old = createDevice(oldSupplyConfig());
        QVERIFY(discover(old, oldSupplyConfig()));
        QCOMPARE(fixturesFound, (QStringList{"10.1.2.4 12020101", "10.1.2.4 12020102", "10.1.2.4 12020103"}));
        QCOMPARE(old->getNumberOfPorts(), 1);
        Port* port = old->getPortByIndex(0);
        QCOMPARE(port->toString(), QStringLiteral("Port #1 (3 nodes)"));
        // Listed fixtures make the output a discoverable one.
        QCOMPARE(int(port->portType()), 1);
        QCOMPARE(port->fixtures().size(), 3);
        // Counting is meaningful only once the supply has received everything; if the flush fails,
        // -1 forces a mismatch. The scan must send exactly one request of type 0x0201, and none of
        // type 0x0207.
        QCOMPARE(simulator.flush(1) ? simulator.countOfType(0x0201) : -1, 1);
        QCOMPARE(simulator.countOfType(0x0207), 0);
    }

    void knownSerialsAreCountedAgain()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        // Four after the discovery. The later checks are relative to this number.
        const int fixtures = device->findChildren<Fixture*>().size();
        fixturesFound.clear();

        // The same serial twice in one list, the second time as known.
        RaylinkTestAccess::deliver(*endpoint, scan2Reply(NewSupply, 1, {0x0A0B0C0Du, 0x0A0B0C0Du}),
                                   QHostAddress(QString::fromLatin1(NewSupply)));
        // Two entries with one new serial create one fixture, but each entry is counted and
        // announced: the output goes from 2 nodes to 2 + 2 = 4.
        QCOMPARE(device->findChildren<Fixture*>().size(), fixtures + 1);
        QCOMPARE(device->nodeCountForPortNumber(1), 4);
        QCOMPARE(fixturesFound, (QStringList{"10.1.2.3 0a0b0c0d", "10.1.2.3 0a0b0c0d"}));

        // A new scan counts every fixture again and creates none.
        fixturesFound.clear();
        // The count starts over with a scan, so output 1 returns to 2 and does not climb to 6. The
        // injected fixture is not in the supply's list, yet its object stays, which is why five
        // fixtures remain while only four are announced.
        device->discoverLights();
        QVERIFY(QTest::qWaitFor([&] { return fixturesFound.size() == 4; }, 5000));
        QCOMPARE(device->findChildren<Fixture*>().size(), fixtures + 1);
        QCOMPARE(device->nodeCountForPortNumber(1), 2);
        QCOMPARE(device->nodeCountForPortNumber(2), 2);
    }

    // All devices share one endpoint, so each must pick out its own replies. Three kinds of scan
    // reply arrive here with the other supply's address, both in the header and as sender, and
    // none may create, count or announce anything.
    void scanRepliesOfOtherDevicesAreIgnored()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        fixturesFound.clear();
        QSignalSpy nodeCounts(device, &RaylinkDevice::updatedNodeCounts);
        const QHostAddress other(QString::fromLatin1(OldSupply));
        RaylinkTestAccess::deliver(*endpoint, scan2Reply(OldSupply, 1, {0x0A0B0C0Du}), other);
        RaylinkTestAccess::deliver(*endpoint, header(0x0202, OldSupply) + le32(0x0A0B0C0Du), other);
        RaylinkTestAccess::deliver(*endpoint, caScanReply(OldSupply, 9, 9), other);
        QCOMPARE(fixturesFound, QStringList());
        QCOMPARE(nodeCounts.count(), 0);
        QCOMPARE(device->findChildren<Fixture*>().size(), 4);
    }

    // Each row gives the supply's serial and the two reported counts, then the expected state of
    // both outputs and the signals in order. The test starts every row with 5 and 7 nodes and port
    // type 1.
    void caScanCounts_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<int>("count1");
        QTest::addColumn<int>("count2");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("emittedSignals");

        const QStringList unchanged = {"Port #1 (5 nodes) type 1", "Port #2 (7 nodes) type 1"};
        // For a serial whose value shifted right by 24 bits is 0x39, a reply of two zeros is not
        // taken as a count: nodes, types and signals stay as they were.
        QTest::newRow("two zeros from a 0x39 supply change nothing")
            << quint64(0x39000001u) << 0 << 0 << unchanged << QStringList();
        QTest::newRow("two zeros from another supply")
            << quint64(0x12000001u) << 0 << 0 << QStringList{"Port #1 (0 nodes) type 3", "Port #2 (0 nodes) type 3"}
            << QStringList{"nodes 1:0", "nodes 2:0", "updated"};
        // A single nonzero count is enough for the reply to be taken, and then the zero for output
        // 2 is applied as well. Both outputs change to type 3.
        QTest::newRow("counts from a 0x39 supply")
            << quint64(0x39FFFFFFu) << 4 << 0 << QStringList{"Port #1 (4 nodes) type 3", "Port #2 (0 nodes) type 3"}
            << QStringList{"nodes 1:4", "nodes 2:0", "updated"};
        // The lower 32 bits alone would look like a 0x39 supply, but 0x139000001 shifted right by
        // 24 bits is 0x139. The whole 64-bit serial decides, so the zeros are applied here.
        QTest::newRow("two zeros from a supply with an upper half")
            << quint64(0x139000001ull) << 0 << 0
            << QStringList{"Port #1 (0 nodes) type 3", "Port #2 (0 nodes) type 3"}
            << QStringList{"nodes 1:0", "nodes 2:0", "updated"};
    }

    void caScanCounts()
    {
        QFETCH(quint64, serial);
        QFETCH(int, count1);
        QFETCH(int, count2);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, emittedSignals);

        // The starting state is set before the handlers below are connected, so nothing emitted
        // during this setup can appear in the recorded signals.
        device->setSerialNumber(serial, false);
        device->setPortTypeForPortNumber(1, 1, false);
        device->setNodeCountForPortNumber(1, 5, false);
        device->setPortTypeForPortNumber(2, 1, false);
        device->setNodeCountForPortNumber(2, 7, false);

        QStringList emitted;
        connect(device, &RaylinkDevice::updatedNodeCounts, this,
                [&](int, int port, int nodes) { emitted << QStringLiteral("nodes %1:%2").arg(port).arg(nodes); });
        // The signal is overloaded, so the version with one int has to be selected explicitly.
        connect(device, qOverload<int>(&RaylinkDevice::updated), this, [&](int) { emitted << "updated"; });
        RaylinkTestAccess::deliver(*endpoint, caScanReply(NewSupply, quint8(count1), quint8(count2)),
                                   QHostAddress(QString::fromLatin1(NewSupply)));

        QStringList found;
        for (int i = 0; i < device->getNumberOfPorts(); ++i) {
            Port* port = device->getPortByIndex(i);
            found << QStringLiteral("%1 type %2").arg(port->toString()).arg(port->portType());
        }
        QCOMPARE(found, outputs);
        QCOMPARE(emitted, emittedSignals);
    }

    // Each row pairs one read method with the EEPROM requests it must cause, written as
    // eepromRequests() returns them.
    void readRequests_data()
    {
        QTest::addColumn<DeviceCall>("read");
        QTest::addColumn<QStringList>("requests");

        // Only the lower half of the serial goes out; no fixture has it, so
        // nothing answers and nothing asks for more.
        const quint64 sn = 0xFFFF0000A1B2C3D4ull;
        // Expected list for reads that send a single request; 0xFFFF0000A1B2C3D4 appears there as
        // a1b2c3d4.
        const auto one = [](const char* addr) { return QStringList{QStringLiteral("a1b2c3d4 %1").arg(addr)}; };
        // Placeholders for the output parameters. Each closure holds its own copies and is mutable
        // so that they can be passed as non-const references. What ends up in them is not looked
        // at.
        quint16 u16 = 0;
        uchar u8 = 0;
        bool flag = false;
        int number = 0;
        QTest::newRow("firmware version") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFirmwareVersion(0, sn, u16);
        }) << one("05");
        // The address takes two bytes, so two requests go out, for 0x40 and then 0x41.
        QTest::newRow("DMX address") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadDMXAddress(0, sn, u16);
        }) << QStringList{"a1b2c3d4 40", "a1b2c3d4 41"};
        // Only the first of a channel's six bytes is requested by the call itself. Channel 0
        // starts at 0x90.
        QTest::newRow("measured gamut, channel 0") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadMeasuredGamutXYZ(0, sn, 0, u16, u16, u16);
        }) << one("90");
        // 0x90 + 7 * 6 = 0xBA.
        QTest::newRow("measured gamut, channel 7") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadMeasuredGamutXYZ(0, sn, 7, u16, u16, u16);
        }) << one("ba");
        // The EEPROM address is reduced to one byte: 0x90 + 43 * 6 = 0x192 goes out as 0x92. The
        // channel number is not checked against the table.
        QTest::newRow("measured gamut, beyond the table") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadMeasuredGamutXYZ(0, sn, 43, u16, u16, u16);
        }) << one("92");
        QTest::newRow("input mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadInputMode(0, sn, u8);
        }) << one("63");
        QTest::newRow("multi-channel mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadMultiChMode(0, sn, flag);
        }) << one("35");
        QTest::newRow("temperature mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadTemperatureMode(0, sn, number);
        }) << one("6c");
        QTest::newRow("16-bit mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureRead16BitMode(0, sn, flag);
        }) << one("6e");
        QTest::newRow("TK enable") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadTKEnable(0, sn, flag);
        }) << one("34");
        QTest::newRow("channel count") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadNumChannels(0, sn, u8);
        }) << one("c0");
        QTest::newRow("LED mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadLEDmode(0, sn, u8);
        }) << one("c1");
        QTest::newRow("fixed red") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFixedRed(0, sn, u8);
        }) << one("c4");
        QTest::newRow("fixed green") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFixedGreen(0, sn, u8);
        }) << one("c5");
        QTest::newRow("fixed blue") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFixedBlue(0, sn, u8);
        }) << one("c6");
        QTest::newRow("fixed amber") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFixedAmber(0, sn, u8);
        }) << one("c7");
        QTest::newRow("fixed white") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFixedWhite(0, sn, u8);
        }) << one("c8");
        QTest::newRow("dim curve") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadDimCurveType(0, sn, u8);
        }) << one("6d");
        QTest::newRow("UI unlock time") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadUiUnlockTime(0, sn, u8);
        }) << one("cb");
        QTest::newRow("LpFIR enable") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadLpFIREnable(0, sn, flag);
        }) << one("33");
        QTest::newRow("LED speed") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadLEDspeed(0, sn, u8);
        }) << one("c2");
        QTest::newRow("start-up red") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadStartupRed(0, sn, u8);
        }) << one("43");
        QTest::newRow("start-up green") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadStartupGreen(0, sn, u8);
        }) << one("44");
        QTest::newRow("start-up blue") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadStartupBlue(0, sn, u8);
        }) << one("45");
        // The same address as the input mode above. One stored byte serves both settings, so one
        // reply updates both.
        QTest::newRow("start-up warm white") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadStartupWarmWhite(0, sn, u8);
        }) << one("63");
        QTest::newRow("start-up cool white") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadStartupCoolWhite(0, sn, u8);
        }) << one("64");
    }

    void readRequests()
    {
        QFETCH(DeviceCall, read);
        QFETCH(QStringList, requests);

        QVERIFY(read(*device));
        // eepromRequests() flushes the supply first, so a surplus request would have arrived and
        // be seen.
        QCOMPARE(eepromRequests(), requests);
        // The supply is given its time after each request.
        QCOMPARE(sleeps->waits(), QList<int>(QVector<int>(requests.size(), 200).toList()));

        // Without a factory nothing is asked.
        simulator.clearDatagrams();
        // This device has an endpoint and the supply's address, so the absent factory is what
        // makes the read fail. The same closure can be used on it because the device is an
        // argument.
        RaylinkDevice orphan;
        orphan.setRaylink(endpoint);
        orphan.setIp(QHostAddress(QString::fromLatin1(NewSupply)), false);
        QVERIFY(!read(orphan));
        QCOMPARE(eepromRequests(), QStringList());
    }

    // Reads the fixture prepared in newSupplyConfig(). Expected lines come in the order in which
    // the updates must be announced.
    void readArrivesAsUpdatedFixture_data()
    {
        QTest::addColumn<DeviceCall>("read");
        QTest::addColumn<QStringList>("updates");

        quint16 u16 = 0;
        uchar u8 = 0;
        bool flag = false;
        int number = 0;
        const quint64 sn = SecondOnOutput1;
        // The device and its uid do not exist yet when the rows are built, so %1 stays open here
        // and the test fills it in.
        const QString prefix = QStringLiteral("%1/0/12010102 ");
        // newSupplyConfig() does not set these bytes, so the 3 comes from the starting contents of
        // the simulated fixture. The same holds for the DMX address in the next row.
        QTest::newRow("firmware version") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadFirmwareVersion(0, sn, u16);
        }) << QStringList{prefix + "fixture_firmware_version=3"};
        QTest::newRow("DMX address") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadDMXAddress(0, sn, u16);
        }) << QStringList{prefix + "dmx_address=3"};
        // One reply for address 0x63 yields two updates with the same value, 0x21 = 33, the input
        // mode first.
        QTest::newRow("input mode and warm white") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadInputMode(0, sn, u8);
        }) << QStringList{prefix + "input_mode=33", prefix + "fixture_startup_warm_white=33"};
        QTest::newRow("temperature mode") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadTemperatureMode(0, sn, number);
        }) << QStringList{prefix + "temperature_mode=7"};
        QTest::newRow("16-bit mode, stored inverted") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureRead16BitMode(0, sn, flag);
        }) << QStringList{prefix + "sixteen_bit_mode=false"};
        QTest::newRow("TK enable") << DeviceCall([=](RaylinkDevice& d) mutable {
            return d.fixtureReadTKEnable(0, sn, flag);
        }) << QStringList{prefix + "tk_enabled=true"};
        // The call asks for 0x96 only; the remaining five bytes are requested by the fixture as
        // replies come in. The results are 0x0102 = 258, 0x0304 = 772 and 0x0506 = 1286.
        QTest::newRow("measured gamut: the fixture asks for the rest")
            << DeviceCall(
                   [=](RaylinkDevice& d) mutable { return d.fixtureReadMeasuredGamutXYZ(0, sn, 1, u16, u16, u16); })
            << QStringList {prefix + "measured_gamut_X1=258", prefix + "measured_gamut_Y1=772",
                   prefix + "measured_gamut_Z1=1286"};
    }

    void readArrivesAsUpdatedFixture()
    {
        QFETCH(DeviceCall, read);
        QFETCH(QStringList, updates);

        QVERIFY(discover(device, newSupplyConfig()));
        QVERIFY(read(*device));
        // Waiting for at least the expected number and then settling leaves time for surplus
        // updates to arrive, which the exact comparison below would then report.
        QVERIFY(QTest::qWaitFor([&] { return fixtureUpdates.size() >= updates.size(); }, 5000));
        QVERIFY(settle());
        QStringList expected;
        for (const QString& line : updates)
            expected << line.arg(device->getUid());
        QCOMPARE(fixtureUpdates, expected);
    }

    // Each row holds a write, the matching read, the setting's entry in the EEPROM table, the
    // bytes that must be stored and the updates the read must announce.
    void writtenSettingsReadBack_data()
    {
        QTest::addColumn<DeviceCall>("write");
        QTest::addColumn<DeviceCall>("read");
        QTest::addColumn<EepromSetting>("setting");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("updates");

        const quint64 sn = FirstOnOutput1;
        uchar u8 = 0;
        quint16 u16 = 0;
        bool flag = false;
        int number = 0;
        using S = EepromSetting;
        // The stored bytes are given as hex text and converted here, so "012c" stands for two
        // bytes and "01" for one.
        const auto row = [&](const char* name, DeviceCall write, DeviceCall read, S setting, const char* stored,
                             QStringList updates) {
            QTest::newRow(name) << write << read << setting << QByteArray::fromHex(stored) << updates;
        };
        // 300 is 0x012C and is stored high byte first.
        row("DMX address", [=](RaylinkDevice& d) { return d.fixtureProgramDMXAddress(0, sn, 300); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadDMXAddress(0, sn, u16); }, S::DmxAddress, "012c",
            {"dmx_address=300"});
        row("multi-channel mode", [=](RaylinkDevice& d) { return d.fixtureProgramMultiChMode(0, sn, true); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadMultiChMode(0, sn, flag); }, S::MultiChannelMode,
            "01", {"multi_channel_mode=true"});
        // Switching the mode on stores 0. The read inverts it again, so the update says true.
        row("16-bit mode, stored inverted", [=](RaylinkDevice& d) { return d.fixtureProgram16BitMode(0, sn, true); },
            [=](RaylinkDevice& d) mutable { return d.fixtureRead16BitMode(0, sn, flag); }, S::SixteenBitMode, "00",
            {"sixteen_bit_mode=true"});
        row("LED speed switch", [=](RaylinkDevice& d) { return d.fixtureProgramLpFIREnable(0, sn, true); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadLpFIREnable(0, sn, flag); }, S::LedSpeedEnabled,
            "01", {"led_speed_enabled=true"});
        row("temperature mode", [=](RaylinkDevice& d) { return d.fixtureProgramTemperatureMode(0, sn, 5); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadTemperatureMode(0, sn, number); },
            S::TemperatureMode, "05", {"temperature_mode=5"});
        // Address 0x63 also holds the warm white start-up value, so reading it back announces both
        // settings.
        row("input mode, shared with warm white", [=](RaylinkDevice& d) { return d.fixtureProgramInputMode(0, sn, 2); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadInputMode(0, sn, u8); }, S::InputMode, "02",
            {"input_mode=2", "fixture_startup_warm_white=2"});
        // The single-byte settings differ only in the methods called and the expected values, so
        // member pointers let one loop build their rows. Within this function the array hides the
        // helper bytes().
        const struct
        {
            const char* name;
            bool (RaylinkDevice::*write)(int, quint64, uchar);
            bool (RaylinkDevice::*read)(int, quint64, uchar&);
            S setting;
            const char* stored;
            const char* update;
        } bytes[] = {
            {"curve type", &RaylinkDevice::fixtureProgramDimCurveType, &RaylinkDevice::fixtureReadDimCurveType,
             S::CurveType, "02", "curve_type=2"},
            {"UI unlock time", &RaylinkDevice::fixtureProgramUiUnlockTime, &RaylinkDevice::fixtureReadUiUnlockTime,
             S::UiUnlockTime, "09", "ui_unlock_time=9"},
            {"channel count", &RaylinkDevice::fixtureProgramNumChannels, &RaylinkDevice::fixtureReadNumChannels,
             S::NumChannels, "07", "num_channels=7"},
            {"LED mode", &RaylinkDevice::fixtureProgramLEDmode, &RaylinkDevice::fixtureReadLEDmode, S::LedMode, "03",
             "led_mode=3"},
            {"LED speed", &RaylinkDevice::fixtureProgramLEDspeed, &RaylinkDevice::fixtureReadLEDspeed, S::LedSpeed,
             "04", "led_speed=4"},
            {"fixed red", &RaylinkDevice::fixtureProgramFixedRed, &RaylinkDevice::fixtureReadFixedRed, S::FixedRed,
             "0b", "fixed_red=11"},
            {"fixed green", &RaylinkDevice::fixtureProgramFixedGreen, &RaylinkDevice::fixtureReadFixedGreen,
             S::FixedGreen, "0c", "fixed_green=12"},
            {"fixed blue", &RaylinkDevice::fixtureProgramFixedBlue, &RaylinkDevice::fixtureReadFixedBlue,
             S::FixedBlue, "0d", "fixed_blue=13"},
            {"fixed amber", &RaylinkDevice::fixtureProgramFixedAmber, &RaylinkDevice::fixtureReadFixedAmber,
             S::FixedAmber, "0e", "fixed_amber=14"},
            {"fixed white", &RaylinkDevice::fixtureProgramFixedWhite, &RaylinkDevice::fixtureReadFixedWhite,
             S::FixedWhite, "0f", "fixed_white=15"},
            {"start-up red", &RaylinkDevice::fixtureProgramStartupRed, &RaylinkDevice::fixtureReadStartupRed,
             S::StartupRed, "15", "fixture_startup_red=21"},
            {"start-up green", &RaylinkDevice::fixtureProgramStartupGreen, &RaylinkDevice::fixtureReadStartupGreen,
             S::StartupGreen, "16", "fixture_startup_green=22"},
            {"start-up blue", &RaylinkDevice::fixtureProgramStartupBlue, &RaylinkDevice::fixtureReadStartupBlue,
             S::StartupBlue, "17", "fixture_startup_blue=23"},
            {"start-up cool white", &RaylinkDevice::fixtureProgramStartupCoolWhite,
             &RaylinkDevice::fixtureReadStartupCoolWhite, S::StartupCoolWhite, "19", "fixture_startup_cool_white=25"},
        };
        for (const auto& b : bytes) {
            // The value to write is taken from the stored column, so the two cannot drift apart.
            // The number in the update text must still agree by hand: "0b" goes with fixed_red=11.
            const uchar value = uchar(QByteArray::fromHex(b.stored).at(0));
            // Copied into locals so that the closures, which run long after this function has
            // returned, carry their own member pointers.
            const auto write = b.write;
            const auto read = b.read;
            row(b.name, [=](RaylinkDevice& d) { return (d.*write)(0, sn, value); },
                [=](RaylinkDevice& d) mutable { return (d.*read)(0, sn, u8); }, b.setting, b.stored, {b.update});
        }
        // The counterpart of the input mode row: 24 is stored as 0x18 in the shared byte, and the
        // input mode is again announced first.
        row("start-up warm white, shared with the input mode",
            [=](RaylinkDevice& d) { return d.fixtureProgramStartupWarmWhite(0, sn, 24); },
            [=](RaylinkDevice& d) mutable { return d.fixtureReadStartupWarmWhite(0, sn, u8); }, S::StartupWarmWhite,
            "18", {"input_mode=24", "fixture_startup_warm_white=24"});
    }

    // A setting written through the programmer lands in the simulated
    // fixture's EEPROM where the settings table puts it, and reading it back
    // through the device announces what was written.
    void writtenSettingsReadBack()
    {
        QFETCH(DeviceCall, write);
        QFETCH(DeviceCall, read);
        QFETCH(EepromSetting, setting);
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, updates);

        QVERIFY(discover(device, newSupplyConfig()));
        // Writes are refused while no programmer is open, so this has to precede the write.
        QVERIFY(device->fixtureEnterAdvancedMode(0));
        QVERIFY(write(*device));
        // The write only sends frames. After settling, the supply has handled them and its EEPROM
        // can be inspected.
        QVERIFY(settle());
        // The first fixture of output 1 is the one the rows write to; the serial check guards
        // against a change in the numbering.
        const SimulatedFixture& simulated = simulator.supply(0)->config().ports[0].fixtures[0];
        QCOMPARE(simulated.serial, FirstOnOutput1);
        // The position and size come from the settings table, so this compares the table, the
        // frames sent and the simulator's decoding of them with each other.
        const int first = ZRRigcore::FixtureEeprom::address(setting);
        QCOMPARE(int(ZRRigcore::FixtureEeprom::entry(setting).size), stored.size());
        QCOMPARE(simulated.eeprom.mid(first, stored.size()).toHex(), stored.toHex());

        // Updates from before the read would otherwise be mixed with those it causes.
        fixtureUpdates.clear();
        QVERIFY(read(*device));
        QVERIFY(QTest::qWaitFor([&] { return fixtureUpdates.size() >= updates.size(); }, 5000));
        QVERIFY(settle());
        QStringList expected;
        for (const QString& update : updates) {
            // The text to the right of the equals sign is enough, since fixtureLine() turns every
            // value into text anyway.
            const QStringList parts = update.split(QLatin1Char('='));
            expected << fixtureLine(device->getUid(), 0, FirstOnOutput1, parts.at(0), parts.at(1));
        }
        QCOMPARE(fixtureUpdates, expected);
    }

    // Without fixtureEnterAdvancedMode() there is no programmer, and each kind of write, save and
    // reset must return false. No frame may go out and no waiting time may be spent.
    void writesNeedAdvancedMode()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        simulator.clearDatagrams();
        QVERIFY(!device->fixtureProgramDMXAddress(0, FirstOnOutput1, 300));
        QVERIFY(!device->fixtureProgramStartupRed(0, FirstOnOutput1, 1));
        QVERIFY(!device->fixtureProgramMeasuredGamutXYZ(0, FirstOnOutput1, 0, 1, 2, 3));
        QVERIFY(!device->fixtureResetToFactorySettings(0, FirstOnOutput1));
        QVERIFY(!device->fixtureSaveSector(0, FirstOnOutput1, 0));
        QVERIFY(!device->fixtureReset(0, FirstOnOutput1));
        QCOMPARE(dmxOutFrames(), QStringList());
        QCOMPARE(sleeps->waits(), QList<int>());
    }

    void programmingSession()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        simulator.clearDatagrams();
        // Starts the record of waits with the session, so that the list below covers nothing else.
        sleeps->clear();

        QVERIFY(device->fixtureEnterAdvancedMode(0));
        QVERIFY(!device->fixtureEnterAdvancedMode(1)); // already open: nothing sent
        // The output passed when the mode was opened does not limit the session: it was opened
        // with 0, and the writes here go to output index 1.
        QVERIFY(device->fixtureProgramDMXAddress(1, FirstOnOutput2, 300));
        QVERIFY(device->fixtureSaveSector(1, FirstOnOutput2, 1));
        // The reset ends the session and discards the programmer, which is why the two calls after
        // it fail.
        QVERIFY(device->fixtureReset(1, FirstOnOutput2));
        QVERIFY(!device->fixtureReset(1, FirstOnOutput2)); // the programmer is gone
        QVERIFY(!device->fixtureProgramDMXAddress(1, FirstOnOutput2, 301));

        // Unlocking sends the same frame five times. The two frames for the DMX address follow,
        // one per byte: 01 for 0x40 and 2c for 0x41, together 300, each with the serial 12 01 02
        // 01 high byte first. The save and the reset come last.
        QStringList expected(QVector<QString>(5, QStringLiteral("7a: 55 aa 5a a5 c3 3c")).toList());
        expected << "8b: 03 4f 00 40 00 01 12 01 02 01 01"
                 << "8b: 03 23 00 41 00 01 12 01 02 01 2c"
                 << "83: 0a 9f 01"
                 << "82: 00 aa";
        QCOMPARE(dmxOutFrames(), expected);
        // The five waits of 50 belong to the unlock frames. There are eight waits for nine frames,
        // so not every frame is followed by one.
        QCOMPARE(sleeps->waits(), (QList<int>{50, 50, 50, 50, 50, 200, 200, 100}));

        // The simulated fixture took the address: reading it back gives it.
        fixtureUpdates.clear();
        // The value arrives through the update signal, not through this parameter.
        quint16 unused = 0;
        QVERIFY(device->fixtureReadDMXAddress(1, FirstOnOutput2, unused));
        QVERIFY(QTest::qWaitFor([&] { return !fixtureUpdates.isEmpty(); }, 5000));
        QCOMPARE(fixtureUpdates, QStringList{fixtureLine(device->getUid(), 1, FirstOnOutput2, "dmx_address", 300)});
    }

    void advancedModeStaysOpenWhenUnlockFails()
    {
        // From here on the endpoint refuses to send, so the unlock fails although the programmer
        // has been created.
        RaylinkTestAccess::refuseSends(*endpoint);
        QVERIFY(!device->fixtureEnterAdvancedMode(0));
        QVERIFY(!device->fixtureEnterAdvancedMode(0));
        // False because a programmer is already open. The failed unlock did not close it.
        QVERIFY(!device->openProgrammer());
        // A programmer is open: the reset reports the refused send and closes it.
        QVERIFY(!device->fixtureReset(0, FirstOnOutput1));
        // Now there is no programmer any more, so this fails for that reason and not because of
        // the refused send.
        QVERIFY(!device->fixtureSaveSector(0, FirstOnOutput1, 0));
    }

    // Each row names a write and the queried flags that must drop after it. All other flags have
    // to stay up.
    void writeClearsItsFlag_data()
    {
        QTest::addColumn<DeviceCall>("write");
        QTest::addColumn<QStringList>("cleared");

        const quint64 sn = FirstOnOutput1;
        QTest::newRow("DMX address")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramDMXAddress(0, sn, 10); })
            << QStringList{"dmx_address"};
        QTest::newRow("measured gamut")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramMeasuredGamutXYZ(0, sn, 0, 1, 2, 3); })
            << QStringList{"measured_gamut"};
        // Only the flag of the written setting drops. The warm white flag stays up although both
        // settings share the byte at 0x63, and the row for start-up warm white expects the
        // reverse.
        QTest::newRow("input mode") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramInputMode(0, sn, 1);
        }) << QStringList {"input_mode"};
        QTest::newRow("multi-channel mode")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramMultiChMode(0, sn, true); })
            << QStringList{"multi_channel_mode"};
        QTest::newRow("temperature mode")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramTemperatureMode(0, sn, 2); })
            << QStringList{"temperature_mode"};
        QTest::newRow("16-bit mode") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgram16BitMode(0, sn, true);
        }) << QStringList {"sixteen_bit_mode"};
        QTest::newRow("channel count")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramNumChannels(0, sn, 4); })
            << QStringList{"num_channels"};
        QTest::newRow("LED mode") << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramLEDmode(0, sn, 1); })
                                     << QStringList{"led_mode"};
        QTest::newRow("fixed red") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramFixedRed(0, sn, 1);
        }) << QStringList {"fixed_red"};
        QTest::newRow("fixed green") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramFixedGreen(0, sn, 1);
        }) << QStringList {"fixed_green"};
        QTest::newRow("fixed blue") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramFixedBlue(0, sn, 1);
        }) << QStringList {"fixed_blue"};
        QTest::newRow("fixed amber") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramFixedAmber(0, sn, 1);
        }) << QStringList {"fixed_amber"};
        QTest::newRow("fixed white") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramFixedWhite(0, sn, 1);
        }) << QStringList {"fixed_white"};
        QTest::newRow("dim curve") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramDimCurveType(0, sn, 1);
        }) << QStringList {"curve_type"};
        QTest::newRow("UI unlock time")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramUiUnlockTime(0, sn, 1); })
            << QStringList{"ui_unlock_time"};
        // This switch has its own flag, separate from the one for the LED speed value in the next
        // row.
        QTest::newRow("LpFIR enable")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramLpFIREnable(0, sn, true); })
            << QStringList{"led_speed_enabled"};
        QTest::newRow("LED speed") << DeviceCall([=](RaylinkDevice& d) {
            return d.fixtureProgramLEDspeed(0, sn, 1);
        }) << QStringList {"led_speed"};
        QTest::newRow("start-up red")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramStartupRed(0, sn, 1); })
            << QStringList{"startup_red"};
        QTest::newRow("start-up green")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramStartupGreen(0, sn, 1); })
            << QStringList{"startup_green"};
        QTest::newRow("start-up blue")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramStartupBlue(0, sn, 1); })
            << QStringList{"startup_blue"};
        QTest::newRow("start-up warm white")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramStartupWarmWhite(0, sn, 1); })
            << QStringList{"startup_warm_white"};
        QTest::newRow("start-up cool white")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureProgramStartupCoolWhite(0, sn, 1); })
            << QStringList{"startup_cool_white"};
        // Every stored value may have changed, so all flags must drop, in the order of the table.
        QTest::newRow("factory reset of the fixture")
            << DeviceCall([=](RaylinkDevice& d) { return d.fixtureResetToFactorySettings(0, sn); }) << allFlagNames();
    }

    void writeClearsItsFlag()
    {
        QFETCH(DeviceCall, write);
        QFETCH(QStringList, cleared);

        QVERIFY(discover(device, newSupplyConfig()));
        Fixture* target = fixture(FirstOnOutput1);
        QVERIFY(target);
        // Injects one reply per listed address to raise every flag. 0x63 raises two, for input
        // mode and warm white, and 0x95 is the last of the six gamut bytes of channel 0, which is
        // enough for the gamut flag.
        const auto queryEverything = [&] {
            const QHostAddress from(QString::fromLatin1(NewSupply));
            for (int addr : {0x05, 0x40, 0x41, 0x35, 0x6E, 0x34, 0x6C, 0xC0, 0xC1, 0x33, 0x6D, 0xCB, 0xC2, 0xC4, 0xC5,
                             0xC6, 0xC7, 0xC8, 0x43, 0x44, 0x45, 0x63, 0x64, 0x95})
                RaylinkTestAccess::deliver(*endpoint, eepromReply(FirstOnOutput1, quint8(addr), 1), from);
        };
        queryEverything();
        // Confirms the starting point: a flag that was already down would otherwise pass for one
        // cleared by the write.
        QCOMPARE(flagsDown(target), QStringList());
        QVERIFY(device->fixtureEnterAdvancedMode(0));

        QVERIFY(write(*device));
        QCOMPARE(flagsDown(target), cleared);

        // A write the socket refuses fails, and the value is stale all the same.
        queryEverything();
        // Must come after fixtureEnterAdvancedMode(), whose unlock needs to send. It need not be
        // undone, because the endpoint is replaced before the next test.
        RaylinkTestAccess::refuseSends(*endpoint);
        QVERIFY(!write(*device));
        QCOMPARE(flagsDown(target), cleared);
    }

    void rediscoveryLeavesOneFixtureListening()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        // Two rounds, so that listeners which pile up with each discovery would show as repeated
        // requests and updates.
        for (int round = 0; round < 2; ++round) {
            factory->startDiscovery();
            QVERIFY(discover(device, newSupplyConfig()));
        }
        // Carries out pending deleteLater() calls now, so that findChildren() does not count
        // fixtures that are only waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(device->findChildren<Fixture*>().size(), 4);

        simulator.clearDatagrams();
        fixtureUpdates.clear();
        quint16 unused = 0;
        // Sends one request, for 0x96. Each further byte is asked for by whichever fixture handles
        // the reply, so a second listener with this serial would double requests and updates.
        QVERIFY(device->fixtureReadMeasuredGamutXYZ(0, SecondOnOutput1, 1, unused, unused, unused));
        QVERIFY(QTest::qWaitFor([&] { return fixtureUpdates.size() >= 3; }, 5000));
        QVERIFY(settle());
        // All six addresses of channel 1, each exactly once.
        QCOMPARE(eepromRequests(), (QStringList{"12010102 96", "12010102 97", "12010102 98", "12010102 99",
                                                "12010102 9a", "12010102 9b"}));
        QCOMPARE(fixtureUpdates.size(), 3);

        // One byte, one signal.
        fixtureUpdates.clear();
        int mode = 0;
        QVERIFY(device->fixtureReadTemperatureMode(0, SecondOnOutput1, mode));
        QVERIFY(QTest::qWaitFor([&] { return !fixtureUpdates.isEmpty(); }, 5000));
        // A duplicate update could arrive just after the first one ended the wait. Settling lets
        // it in before the comparison.
        QVERIFY(settle());
        QCOMPARE(fixtureUpdates,
                 QStringList{fixtureLine(device->getUid(), 0, SecondOnOutput1, "temperature_mode", 7u)});
    }

    void silencedFixturesListenWhenListedAgain()
    {
        QVERIFY(discover(device, newSupplyConfig()));
        // A discovery starts and the supply does not answer it: its outputs
        // and fixtures stay, but the fixtures no longer take replies.
        factory->startDiscovery();
        int mode = 0;
        QVERIFY(device->fixtureReadTemperatureMode(0, SecondOnOutput1, mode));
        // Settling shows that the reply has been handled, so the empty list means it was ignored
        // and not merely late.
        QVERIFY(settle());
        QCOMPARE(fixtureUpdates, QStringList());

        // A fixture scan lists them again.
        fixturesFound.clear();
        device->discoverLights();
        QVERIFY(QTest::qWaitFor([&] { return fixturesFound.size() == 4; }, 5000));
        // The count is unchanged: the scan makes the existing fixtures listen again and adds no
        // new ones beside them.
        QCOMPARE(device->findChildren<Fixture*>().size(), 4);
        QVERIFY(device->fixtureReadTemperatureMode(0, SecondOnOutput1, mode));
        QVERIFY(QTest::qWaitFor([&] { return !fixtureUpdates.isEmpty(); }, 5000));
        QVERIFY(settle());
        QCOMPARE(fixtureUpdates,
                 QStringList{fixtureLine(device->getUid(), 0, SecondOnOutput1, "temperature_mode", 7u)});
    }
};

// The generated moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header; without it the class's meta-object code would be undefined at link
// time.
VERDALO_TEST_MAIN(RaylinkDeviceFixturesTest)
#include "tst_raylinkdevicefixtures.moc"
