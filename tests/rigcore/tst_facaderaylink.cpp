// What the program and scripts reach through the facade on Raylink
// controllers, against simulated supplies: a device variable asked for by
// name and its answer as updatedDevice, a fixture read and a fixture write
// by uid, output index and serial number that reach the simulated fixture,
// and a script that lists the devices and sends a frame to one of them.

#include "messagecapture.h"
#include "raylink/raylinkdevice.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QScriptEngine>
#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using Verdalo::Testing::TestDevice;
using ZRRigcore::RaylinkDevice;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

namespace {

// Runs the facade against supplies simulated by one rig that lives for the whole test object.
// initTestCase discovers a first supply for the device variable tests, and the fixture and script
// tests each discover another, so the facade's device list grows as the tests go on. Requests are
// answered later: a test makes the call, waits with flush or settle, and then looks at the
// datagrams the supply received, the signals the facade sent or the bytes the simulated fixture
// holds.
const quint16 GetValueType = 0x0105;
const QByteArray PlainVersion = "Simulated supply #RVN-000000-00 R:01";

// Which device a variable is asked of.
enum Target { Converter, UsbDevice, NotRaylinkDevice, WithoutEndpoint, Unregistered };

} // namespace

// Needed for Target to be a column type of the test table and to be fetched with QFETCH.
Q_DECLARE_METATYPE(Target)

class FacadeRaylinkTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    // Stays -1 until initTestCase has discovered the supply, which the device variable tests rely
    // on.
    int converterUid = -1;
    SimulatedSupply* converterSupply = nullptr;

    Rigcore& facade() { return rig.facade(); }

    // Gives the supply added most recently, so call it straight after a discovery and keep the
    // pointer. At least one supply must exist, or the index would be -1.
    SimulatedSupply* lastSupply() { return rig.simulator().supply(rig.simulator().supplyCount() - 1); }

    // The ids of the GetValue requests that the supply has received.
    QList<int> requestedIds(SimulatedSupply* supply)
    {
        // Covers what has arrived since the datagrams were last cleared, in the order received.
        // The id is the 16-bit value at byte 12. Flush or settle the supply first, or a request
        // still on its way is missed.
        QList<int> ids;
        for (const ReceivedDatagram& datagram : rig.simulator().datagramsReceivedBy(supply->index())) {
            if (datagram.type() == GetValueType)
                ids << datagram.u16At(12);
        }
        return ids;
    }

    // Apart from Converter, each case makes a new device, so rows don't share state.
    int uidFor(Target target)
    {
        switch (target) {
        case Converter:
            return converterUid;
        case UsbDevice:
        case NotRaylinkDevice: {
            auto* device = new TestDevice(this);
            // The two cases differ in the first type number alone. With 1 the device claims the
            // Raylink type while its class is still TestDevice, so the type by itself must not be
            // enough for a request.
            device->setTypes(target == UsbDevice ? 2 : 1, 1);
            RigcoreTestAccess::addDevice(facade(), device);
            return device->getUid();
        }
        case WithoutEndpoint: {
            // Of the right class and registered, but not given an endpoint, so the call gets as
            // far as sending and fails there.
            auto* device = new RaylinkDevice(this);
            RigcoreTestAccess::addDevice(facade(), device);
            return device->getUid();
        }
        case Unregistered:
            // Has a uid but is not added to the facade, so the lookup fails.
            return (new TestDevice(this))->getUid();
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
        SupplyConfig config = rig.nextSupply(0xFD5A0001u, "Omni #RVN-004470-00 R:01");
        // Variable 28 is the one requested for "dmx_offset"; the 5 is the answer that
        // deviceVariableAnswerArrivesAsUpdatedDevice waits for.
        config.variables.insert(28, 5);
        converterUid = rig.discover(config);
        QVERIFY(converterUid >= 0);
        converterSupply = lastSupply();
    }

    // Qt Test calls this before each test function and each data row, so a row counts just its own
    // requests.
    void init() { rig.simulator().clearDatagrams(); }

    // An empty id list means that no request may reach the supply. The refused rows are silent,
    // apart from the unregistered uid, where the lookup logs its line.
    void deviceVariableByName_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("exact name") << Converter << "dmx_offset" << true << QList<int>{28} << QStringList{};
        QTest::newRow("first of the table") << Converter << "current_probe" << true << QList<int>{1} << QStringList{};
        QTest::newRow("last of the table") << Converter << "numLights" << true << QList<int>{601} << QStringList{};
        // Guards against a lookup that assumes ids rise along with the names.
        QTest::newRow("id out of name order") << Converter << "base_light_number" << true << QList<int>{23}
                                              << QStringList{};
        QTest::newRow("read id of a written-elsewhere value") << Converter << "num_ports" << true << QList<int>{17}
                                                              << QStringList{};
        QTest::newRow("mixed-case name") << Converter << "raylinkVersion" << true << QList<int>{83} << QStringList{};
        // Names must match in case as well: "dmx_offset" asks for id 28, "DMX_OFFSET" for nothing.
        QTest::newRow("differs only in case") << Converter << "DMX_OFFSET" << false << QList<int>{} << QStringList{};
        QTest::newRow("unknown name") << Converter << "dmx_offsets" << false << QList<int>{} << QStringList{};
        QTest::newRow("USB device") << UsbDevice << "dmx_offset" << false << QList<int>{} << QStringList{};
        QTest::newRow("Raylink type, not a Raylink device") << NotRaylinkDevice << "dmx_offset" << false
                                                             << QList<int>{} << QStringList{};
        QTest::newRow("request cannot be sent") << WithoutEndpoint << "dmx_offset" << false << QList<int>{}
                                                << QStringList{};
        QTest::newRow("unregistered uid") << Unregistered << "dmx_offset" << false << QList<int>{}
                                          << QStringList{"getDevice: unknown uid: %1"};
    }

    void deviceVariableByName()
    {
        QFETCH(Target, target);
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, lines);

        const int uid = uidFor(target);
        MessageCapture capture;
        QCOMPARE(facade().queryDeviceVariable(uid, name), result);
        for (QString& line : lines)
            line = line.arg(uid);
        QCOMPARE(capture.lines(), lines);
        // Lets the simulator take in whatever was sent before the ids are counted. Without it an
        // empty list could mean that a request was merely late.
        QVERIFY(rig.simulator().flush(converterSupply->index()));
        QCOMPARE(requestedIds(converterSupply), ids);
    }

    void deviceVariableAnswerArrivesAsUpdatedDevice()
    {
        // updatedDevice is overloaded, so qOverload has to pick the form that carries uid, name
        // and value.
        QSignalSpy values(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        bool sent = false;
        // Scripts and the program reach it by name, as a slot.
        QVERIFY(QMetaObject::invokeMethod(&facade(), "queryDeviceVariable", Q_RETURN_ARG(bool, sent),
                                          Q_ARG(int, converterUid), Q_ARG(QString, QStringLiteral("dmx_offset"))));
        // The check above shows that the slot was found by name with these argument types; this
        // one shows that the slot itself returned true.
        QVERIFY(sent);
        QCOMPARE(values.count(), 0); // never inside the call
        QVERIFY(rig.settle(converterSupply));

        QCOMPARE(requestedIds(converterSupply), QList<int>{28});
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.first().at(0).toInt(), converterUid);
        QCOMPARE(values.first().at(1).toString(), QStringLiteral("dmx_offset"));
        // The supply was set up with the integer 5, and the value comes out as a double, both in
        // the signal and in the property.
        QCOMPARE(values.first().at(2), QVariant(5.0));
        QCOMPARE(facade().getDeviceProperty(converterUid, "dmx_offset"), QVariant(5.0));
        QCOMPARE(facade().getDeviceProperty(converterUid, "dmxOffsetQueried"), QVariant(true));
    }

    void fixtureReadAndWriteReachTheFixture()
    {
        SleepRecorder sleeps;
        const SupplyConfig config = rig.nextSupply(0x80000010u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = lastSupply();
        // Set up before the discovery starts, so that no signal is missed.
        QSignalSpy found(&facade(), &Rigcore::discoveredFixture);
        facade().discoverLights(uid);
        QVERIFY(rig.settle(supply));
        QCOMPARE(found.count(), 4);

        // The second fixture of the second output: output index 1.
        const quint64 sn = config.ports.at(1).fixtures.at(1).serial;
        QCOMPARE(facade().portFixtureList(uid, 1).count(sn), 1);
        QSignalSpy values(&facade(), &Rigcore::updatedFixture);
        // A marker value: it must still be there after the call, which shows that the call doesn't
        // fill in the address itself.
        quint16 address = 999;
        QVERIFY(facade().fixtureReadDMXAddress(uid, 1, sn, address));
        QCOMPARE(address, quint16(999)); // the value comes later, as a signal
        QVERIFY(rig.settle(supply));
        // The supply's fourth fixture, three channels after the third.
        const QList<QVariant> read{uid, 1, sn, QStringLiteral("dmx_address"), 9};
        // Looks for the one expected update among those received, since the spy records updates of
        // other values too.
        QVERIFY(values.contains(read));
        QCOMPARE(facade().getFixtureProperty(uid, 1, sn, "dmx_address"), QVariant(quint16(9)));

        QVERIFY(facade().fixtureEnterAdvancedMode(uid, 1));
        QVERIFY(facade().fixtureProgramDMXAddress(uid, 1, sn, 300));
        QVERIFY(facade().fixtureReset(uid, 1, sn));
        QVERIFY(rig.simulator().flush(supply->index()));
        // Taken from the supply and not from the local config, which is const and keeps the bytes
        // from before the write.
        const auto& fixture = supply->config().ports.at(1).fixtures.at(1);
        // 300 is 0x012C, so the high byte 0x01 belongs at 0x40 and the low byte 0x2C at 0x41.
        QCOMPARE(fixture.byte(0x40), quint8(300 >> 8));
        QCOMPARE(fixture.byte(0x41), quint8(300 & 0xFF));
        // After programming, the address counts as not read, so the earlier 9 isn't taken for
        // current and a new read is needed.
        QCOMPARE(facade().getFixtureProperty(uid, 1, sn, "dmx_address_queried"), QVariant(false));

        // Forgets the updates so far, so that the 300 has to come from the second read.
        values.clear();
        QVERIFY(facade().fixtureReadDMXAddress(uid, 1, sn, address));
        QVERIFY(rig.settle(supply));
        QVERIFY(values.contains(QList<QVariant>{uid, 1, sn, QStringLiteral("dmx_address"), 300}));
        QCOMPARE(facade().getFixtureProperty(uid, 1, sn, "dmx_address"), QVariant(quint16(300)));
    }

    void scriptListsDevicesAndSendsAFrame()
    {
        SupplyConfig config = rig.nextSupply(0x7F000020u, "Linkwell #RVN-004480-00 R:02");
        config.name = "Script target";
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = lastSupply();

        QScriptEngine engine;
        facade().setupForScripting(&engine);
        // With newQObject's default ownership the engine doesn't delete the facade when it goes
        // out of scope.
        engine.globalObject().setProperty(QStringLiteral("rigcoreInterface"), engine.newQObject(&facade()));
        // Collects "name type" for each device and the result of the send, joined by '|' so that
        // one string carries everything back to the test.
        const QScriptValue listed = engine.evaluate(QStringLiteral(
            "var names = [];"
            "var supplies = rigcoreInterface.power_supplies;"
            "var sent = false;"
            "for (var i = 0; i < supplies.length; ++i) {"
            "    names.push(supplies[i].name + ' ' + supplies[i].device_type);"
            "    if (supplies[i].name == 'Script target')"
            "        sent = supplies[i].sendBufferByPortIndex(1, [10, 20, 30]);"
            "}"
            "names.push(sent);"
            "names.join('|');"));
        QVERIFY2(!engine.hasUncaughtException(), qPrintable(listed.toString()));
        QStringList expected;
        // Built from the facade's own list, because devices from earlier tests are still
        // registered and the script sees them too. The order has to agree as well.
        for (int registered : facade().listDevices()) {
            expected << QStringLiteral("%1 %2").arg(facade().getDeviceProperty(registered, "name").toString(),
                                                    facade().getDeviceProperty(registered, "device_type").toString());
        }
        // Makes sure that the supply the script looks for by name is in the list, with its type.
        QVERIFY(expected.contains(QStringLiteral("Script target 9")));
        expected << QStringLiteral("true");
        QCOMPARE(listed.toString().split('|'), expected);

        QVERIFY(rig.simulator().flush(supply->index()));
        QList<PortOutFrame> frames;
        // Frames for other supplies are left out, so the count below is about the script's target
        // alone.
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            if (frame.receiver == supply->index())
                frames << frame;
        }
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().port, quint8(2)); // output index 1 is output number 2
        // The script's 10, 20, 30 as bytes, one per channel.
        QCOMPARE(frames.first().channels, QByteArray::fromHex("0a141e"));
    }
};

// Supplies main(); the moc include that follows is needed for the Q_OBJECT class defined in this
// .cpp.
VERDALO_TEST_MAIN(FacadeRaylinkTest)
#include "tst_facaderaylink.moc"
