// The facade's live output, device lists, USB connection lines, device
// faults, and what scripts reach once the facade is published to them.

#include "fixture.h"
#include "messagecapture.h"
#include "port.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QScriptEngine>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Fixture;
using ZRRigcore::Port;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

namespace {

// Counts the discoveries the facade starts on it.
class DiscoveringDevice : public TestDevice
{
    Q_OBJECT
public:
    using TestDevice::TestDevice;
    // Plain counters, read directly by discoveryOnOneDevice. Both start at zero, so a discovery
    // begun by registration alone would show up in the counts.
    int portDiscoveries = 0;
    int lightDiscoveries = 0;
    // The overrides only count and do not call the base class, so no discovery work of TestDevice
    // runs.
    void discoverPorts() override { ++portDiscoveries; }
    void discoverLights() override { ++lightDiscoveries; }
};

// Expected lines sit in data tables built before the row's device exists, so the uid is a "%1"
// placeholder filled in here. Unlike QString::arg, replace leaves a line without the placeholder,
// such as "Connect failed.", unchanged and without a Qt warning. The list is taken by value, so
// the caller's table is not altered.
QStringList withUid(QStringList lines, int uid)
{
    for (QString& line : lines)
        line.replace(QLatin1String("%1"), QString::number(uid));
    return lines;
}

// A USB interface that reports firmware upload progress, as the facade
// expects of device type 7.
class FirmwareReportingDevice : public TestDevice
{
    Q_OBJECT
public:
    using TestDevice::TestDevice;
Q_SIGNALS:
    void updateFirmwareProgress(int percentage);
};

} // namespace

// The facade is a single instance shared by all the tests here, and nothing in them takes a
// registered device off it again. Devices are children of the test object and live until it is
// destroyed. A test must therefore find its device by uid or name and must not rely on the length
// of a device list or on a position in it.
class FacadeOutputTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return Rigcore::Instance(); }

    // Registered with a name that tells the devices apart in scripts.
    template <typename DeviceClass = TestDevice>
    DeviceClass* registeredDevice(quint32 interfaceType = 1, quint32 deviceType = 1, int outputs = 2)
    {
        auto* device = new DeviceClass(this);
        device->setTypes(interfaceType, deviceType);
        device->setDeviceName(QStringLiteral("device %1").arg(device->getUid()));
        // Outputs are numbered from 1 but addressed by a port index from 0: the default of two
        // calls addOutput(1) and addOutput(2), which tests then reach as indexes 0 and 1.
        for (int i = 0; i < outputs; ++i)
            device->addOutput(i + 1);
        // Registration comes last, so the facade is handed a device whose types, name and outputs
        // are already set.
        RigcoreTestAccess::addDevice(facade(), device);
        return device;
    }

    // An unregistered device is returned without the requested types, name or outputs; callers use
    // it for a uid the facade does not know.
    TestDevice* deviceOfType(bool registered, quint32 interfaceType, quint32 deviceType)
    {
        if (!registered)
            return new TestDevice(this);
        if (deviceType == 7)
            return registeredDevice<FirmwareReportingDevice>(interfaceType, deviceType);
        return registeredDevice(interfaceType, deviceType);
    }

    // A script error does not fail the test here: it is logged and the error value is returned. A
    // caller that depends on the script having run must check hasUncaughtException itself.
    QScriptValue evaluate(QScriptEngine& engine, const QString& program)
    {
        const QScriptValue result = engine.evaluate(program);
        if (engine.hasUncaughtException())
            qWarning() << "script failed:" << result.toString();
        return result;
    }

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, including one that stopped
    // at a failed check. Without it, a row that switches live play off would leave the shared
    // facade dropping the frames of later tests.
    void cleanup() { facade().setLivePlay(true); }

    // The rows fix the order of the checks. With live play off, every send reports success, writes
    // nothing and reaches no device, whatever the uid or output. With it on, an unknown uid fails
    // with two lines, an output the interface lacks fails silently, and otherwise the result is
    // the device's own answer.
    void livePlayGate_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<bool>("deviceAccepts");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<bool>("withStartCode");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("frameReachesDevice");
        QTest::addColumn<QStringList>("lines");

        const QStringList unknown{"getDevice: unknown uid: %1", "sendBuffer: NULL object for uid: %1"};
        // live, registered, type, accepts, output, start code, result, frame, lines
        QTest::newRow("off, unregistered") << false << false << 1 << true << 0 << true << true << false << QStringList{};
        QTest::newRow("off, unregistered, plain form")
            << false << false << 1 << true << 0 << false << true << false << QStringList{};
        // The result is true although the device would refuse, because with live play off it is
        // not asked.
        QTest::newRow("off, device refuses") << false << true << 1 << false << 0 << true << true << false << QStringList{};
        // The same send fails when live play is on, so the gate must be decided before the output
        // index is checked.
        QTest::newRow("off, single-output interface, output 1")
            << false << true << 7 << true << 1 << true << true << false << QStringList{};
        QTest::newRow("on, unregistered") << true << false << 1 << true << 0 << true << false << false << unknown;
        QTest::newRow("on, unregistered, plain form") << true << false << 1 << true << 0 << false << false << false
                                                      << unknown;
        QTest::newRow("on, supply, output 1") << true << true << 1 << true << 1 << true << true << true << QStringList{};
        QTest::newRow("on, supply, plain form") << true << true << 1 << true << 1 << false << true << true
                                                << QStringList{};
        // The result is false yet the frame is recorded: the refusal comes from the device, not
        // from the facade.
        QTest::newRow("on, supply refuses") << true << true << 1 << false << 0 << true << false << true << QStringList{};
        QTest::newRow("on, single-output interface, output 0")
            << true << true << 7 << true << 0 << true << true << true << QStringList{};
        // Here the facade turns the send down itself, so no frame is recorded although the device
        // would accept.
        QTest::newRow("on, single-output interface, output 1")
            << true << true << 7 << true << 1 << true << false << false << QStringList{};
        QTest::newRow("on, single-output interface, output 2, plain form")
            << true << true << 7 << true << 2 << false << false << false << QStringList{};
        // Type 5 is set up with the same interface type 2 as type 7 but may use output 1, so the
        // single-output limit follows the device type and not the interface type.
        QTest::newRow("on, show player, output 1") << true << true << 5 << true << 1 << true << true << true
                                                   << QStringList{};
    }

    void livePlayGate()
    {
        QFETCH(bool, live);
        QFETCH(bool, registered);
        QFETCH(int, deviceType);
        QFETCH(bool, deviceAccepts);
        QFETCH(int, portIndex);
        QFETCH(bool, withStartCode);
        QFETCH(bool, result);
        QFETCH(bool, frameReachesDevice);
        QFETCH(QStringList, lines);

        // Device type 1 goes with interface type 1, and the other types in the table go with
        // interface type 2.
        TestDevice* device = deviceOfType(registered, deviceType == 1 ? 1 : 2, quint32(deviceType));
        device->setResult(deviceAccepts);
        facade().setLivePlay(live);
        QCOMPARE(facade().property("live_play").toBool(), live);
        // None of the bytes is zero, which matters below: a QByteArray built from a string literal
        // ends at the first zero byte, so a frame containing one could not be compared that way.
        const uchar frame[] = {1, 2, 3};

        // Capturing starts after the device is created and registered, so only lines written by
        // the send are compared.
        MessageCapture capture;
        const bool sent = withStartCode ? facade().sendBuffer(device->getUid(), portIndex, 0xCC, frame, 3)
                                        : facade().sendBuffer(device->getUid(), portIndex, frame, 3);

        QCOMPARE(sent, result);
        QCOMPARE(capture.lines(), withUid(lines, device->getUid()));
        // The count is checked before first() is used. A failed QCOMPARE returns from the
        // function, so first() is not called on an empty list.
        QCOMPARE(device->frames.size(), frameReachesDevice ? 1 : 0);
        if (frameReachesDevice) {
            QCOMPARE(device->frames.first().portIndex, portIndex);
            // TestDevice records -1 for a frame sent without a start code, which keeps it apart
            // from every real start code, 0 included.
            QCOMPARE(device->frames.first().startCode, withStartCode ? 0xCC : -1);
            QCOMPARE(device->frames.first().data, QByteArray("\x01\x02\x03"));
        }
    }

    // The tick's send to every output: one frame per output the device has
    // at the time of the send, under the same gate as a send to one output.
    void everyOutput_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("deviceAccepts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("framesTo");
        QTest::addColumn<QStringList>("lines");

        // live, registered, type, outputs, accepts, result, frames, lines
        QTest::newRow("on, supply of three") << true << true << 1 << 3 << true << true << QList<int>{0, 1, 2}
                                             << QStringList{};
        // Both outputs are listed although the device refuses: a refusal at index 0 must not stop
        // the send to index 1, but it makes the overall result false.
        QTest::newRow("on, supply refuses") << true << true << 1 << 2 << false << false << QList<int>{0, 1}
                                            << QStringList{};
        // With no outputs nothing is sent, and that counts as failure even though the device would
        // accept.
        QTest::newRow("on, supply without outputs") << true << true << 1 << 0 << true << false << QList<int>{}
                                                    << QStringList{};
        // Only index 0 gets a frame. The second output is skipped rather than counted as a
        // failure, so the result stays true.
        QTest::newRow("on, single-output interface with two") << true << true << 7 << 2 << true << true
                                                              << QList<int>{0} << QStringList{};
        // Only the lookup line appears here, whereas sendBuffer adds a second line of its own for
        // an unknown uid.
        QTest::newRow("on, unregistered") << true << false << 1 << 2 << true << false << QList<int>{}
                                          << QStringList{"getDevice: unknown uid: %1"};
        QTest::newRow("off, supply of two") << false << true << 1 << 2 << true << true << QList<int>{}
                                            << QStringList{};
        // Live play being off does not turn this into success: a device without outputs gives
        // false on either side of the gate.
        QTest::newRow("off, supply without outputs") << false << true << 1 << 0 << true << false << QList<int>{}
                                                     << QStringList{};
    }

    void everyOutput()
    {
        QFETCH(bool, live);
        QFETCH(bool, registered);
        QFETCH(int, deviceType);
        QFETCH(int, outputs);
        QFETCH(bool, deviceAccepts);
        QFETCH(bool, result);
        QFETCH(QList<int>, framesTo);
        QFETCH(QStringList, lines);

        // Built by hand instead of through deviceOfType, so that the unregistered row also has
        // types and outputs and differs only in not being registered.
        TestDevice* device = new TestDevice(this);
        device->setTypes(deviceType == 1 ? 1 : 2, quint32(deviceType));
        for (int i = 0; i < outputs; ++i)
            device->addOutput(i + 1);
        if (registered)
            RigcoreTestAccess::addDevice(facade(), device);
        device->setResult(deviceAccepts);
        facade().setLivePlay(live);
        const uchar frame[] = {4, 5, 6};

        MessageCapture capture;
        QCOMPARE(facade().sendBufferToEveryOutput(device->getUid(), 0xCC, frame, 3), result);

        QCOMPARE(capture.lines(), withUid(lines, device->getUid()));
        // Indexes are collected in sending order, so the final comparison catches a missing,
        // repeated or reordered output.
        QList<int> sentTo;
        for (const TestDevice::Frame& sent : qAsConst(device->frames)) {
            sentTo << sent.portIndex;
            QCOMPARE(sent.startCode, 0xCC);
            QCOMPARE(sent.data, QByteArray("\x04\x05\x06"));
        }
        QCOMPARE(sentTo, framesTo);
    }

    // Nothing about the outputs is kept between sends: an output the device
    // gained since the last frame gets the next one.
    void everyOutputFollowsTheDevicesOutputs()
    {
        TestDevice* device = registeredDevice(1, 1, 2);
        const uchar frame[] = {1};
        QVERIFY(facade().sendBufferToEveryOutput(device->getUid(), 0, frame, 1));
        // The new output takes index 2, after 0 and 1.
        device->addOutput(3);
        // Dropping the two frames of the first send makes the count of three below belong to the
        // second send alone.
        device->frames.clear();
        QVERIFY(facade().sendBufferToEveryOutput(device->getUid(), 0, frame, 1));
        QCOMPARE(device->frames.size(), 3);
        QCOMPARE(device->frames.last().portIndex, 2);
    }

    void livePlayIsAScriptProperty()
    {
        // setProperty returns true only for a property declared on the class. For an unknown name
        // Qt would create a dynamic property and return false, so this also pins the name scripts
        // use.
        QVERIFY(facade().setProperty("live_play", false));
        QCOMPARE(facade().livePlay(), false);
        QVERIFY(facade().setProperty("live_play", true));
        QCOMPARE(facade().livePlay(), true);
    }

    void listsAndText()
    {
        TestDevice* first = registeredDevice();
        TestDevice* second = registeredDevice();
        const QList<int> uids = facade().listDevices();
        // A count of exactly one catches both a missing and a duplicated entry, and holds even
        // when devices of earlier tests are in the list.
        QCOMPARE(uids.count(first->getUid()), 1);
        QCOMPARE(uids.count(second->getUid()), 1);
        // Only the relative order is checked: the device registered first must be listed first.
        QVERIFY(uids.indexOf(first->getUid()) < uids.indexOf(second->getUid()));

        QCOMPARE(facade().toString(), QStringLiteral("Rigcore Script Object, v1.7.6 Build 20120103"));
    }

    void portFixtureList()
    {
        TestDevice* device = registeredDevice();
        Port* output = device->getPortByIndex(1);
        // The third serial needs more than 32 bits. Cut to 32 bits it would come back as 0x33 and
        // fail the comparison.
        for (quint64 sn : {quint64(0x11), quint64(0x22), quint64(0x0001000000000033)})
            output->addFixture(new Fixture(device, device->getUid(), 1, sn));
        const int uid = device->getUid();

        QList<quint64> serials = facade().portFixtureList(uid, 1);
        // Sorted because the order in which a port returns its fixtures is not part of what is
        // tested.
        std::sort(serials.begin(), serials.end());
        QCOMPARE(serials, (QList<quint64>{0x11, 0x22, 0x0001000000000033}));
        QVERIFY(facade().portFixtureList(uid, 0).isEmpty());

        MessageCapture capture;
        // With two outputs the valid indexes are 0 and 1. The "max: 2" in the expected line is the
        // number of outputs, not the highest index.
        QVERIFY(facade().portFixtureList(uid, 2).isEmpty());
        TestDevice unregistered;
        QVERIFY(facade().portFixtureList(unregistered.getUid(), 0).isEmpty());
        // The bad port index yields one line, while the unknown uid yields two: one from the
        // lookup and one from portFixtureList.
        QCOMPARE(capture.lines(),
                 (QStringList{"getPortByIndex: invalid port index: 2 (max: 2 )",
                              QStringLiteral("getDevice: unknown uid: %1").arg(unregistered.getUid()),
                              QStringLiteral("portFixtureList: NULL object for uid: %1").arg(unregistered.getUid())}));
    }

    void discoveryOnOneDevice()
    {
        auto* device = registeredDevice<DiscoveringDevice>();
        facade().discoverPorts(device->getUid());
        // Lights are discovered twice and ports once, so calls routed to the wrong method would
        // give the wrong counts.
        facade().discoverLights(device->getUid());
        facade().discoverLights(device->getUid());
        QCOMPARE(device->portDiscoveries, 1);
        QCOMPARE(device->lightDiscoveries, 2);

        DiscoveringDevice unregistered;
        MessageCapture capture;
        facade().discoverPorts(unregistered.getUid());
        facade().discoverLights(unregistered.getUid());
        QCOMPARE(capture.lines(), withUid({"getDevice: unknown uid: %1", "discoverPorts: NULL object for uid: %1",
                                           "getDevice: unknown uid: %1", "discoverLights: NULL object for uid: %1"},
                                          unregistered.getUid()));
        QCOMPARE(unregistered.portDiscoveries + unregistered.lightDiscoveries, 0);
    }

    void usbConnection_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QStringList>("lines");

        // A failed connect shows only in the lines: the return value is 0 in each row and no fault
        // is signalled.
        QTest::newRow("connect a supply")
            << true << true << QStringList{"Connecting to device UID %1", "Connect failed."};
        // The lookup line stands between the other two, so the attempt is announced before the uid
        // is looked up.
        QTest::newRow("connect an unregistered uid")
            << false << true
            << QStringList{"Connecting to device UID %1", "getDevice: unknown uid: %1", "Connect failed."};
        QTest::newRow("disconnect a supply") << true << false << QStringList{"Disconnecting from device UID %1"};
        QTest::newRow("disconnect an unregistered uid")
            << false << false << QStringList{"Disconnecting from device UID %1", "getDevice: unknown uid: %1"};
    }

    void usbConnection()
    {
        QFETCH(bool, registered);
        QFETCH(bool, connect);
        QFETCH(QStringList, lines);

        TestDevice* device = registered ? registeredDevice() : new TestDevice(this);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        const int result = connect ? facade().usbConnect(device->getUid()) : facade().usbDisconnect(device->getUid());
        QCOMPARE(result, 0);
        QCOMPARE(capture.lines(), withUid(lines, device->getUid()));
        QCOMPARE(faults.count(), 0);
    }

    void deviceFaults_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("faultId");

        QTest::newRow("supply, fault 17") << true << 1 << 1 << 17;
        QTest::newRow("compact controller, fault 51") << true << 2 << 6 << 51;
        QTest::newRow("show player, fault 17 (not its own)") << true << 2 << 5 << 17;
        QTest::newRow("single-output interface, fault 1 (not its own)") << true << 2 << 7 << 1;
        QTest::newRow("USB DMX box, fault 17 (not its own)") << true << 2 << 8 << 17;
        // An unknown uid must not swallow the fault; it is still written and relayed, only without
        // a name.
        QTest::newRow("unregistered uid, fault 49") << false << 2 << 8 << 49;
    }

    // Every fault is written and relayed once; none of these pairs
    // disconnects or marks the device.
    void deviceFaults()
    {
        QFETCH(bool, registered);
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(int, faultId);

        TestDevice* device = deviceOfType(registered, quint32(interfaceType), quint32(deviceType));
        // The device starts out as discovered, so a handler that cleared the mark would fail the
        // check below. It is set before the spies exist, so they cannot count anything it
        // triggers.
        device->setDiscovered(true, false);
        const int uid = device->getUid();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        MessageCapture capture;

        RigcoreTestAccess::handleDeviceFault(facade(), uid, quint32(faultId));

        // For an unregistered device the name is empty, so the line keeps both separators with
        // nothing between them but two spaces.
        const QString name = registered ? QStringLiteral("device %1").arg(uid) : QString();
        // Comparing with a one-element list also proves that the fault is written exactly once.
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("dUID %1 - %2 - Fault ID %3").arg(uid).arg(name).arg(faultId)});
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(0).value<qint32>(), uid);
        QCOMPARE(faults.first().at(1).value<quint32>(), quint32(faultId));
        QCOMPARE(device->getDiscovered(), true);
        QCOMPARE(updated.count(), 0);
    }

    void faultSignalOfADeviceReachesTheHandlerWhenConnected()
    {
        // The USB factories connect deviceFault to the private slot by name;
        // the slot must be reachable that way.
        TestDevice* device = registeredDevice(2, 6);
        // A connection by name is resolved at run time: a renamed slot or changed signature still
        // compiles, and connect then returns false.
        QVERIFY(connect(device, SIGNAL(deviceFault(qint32, quint32)), &facade(),
                        SLOT(handleDeviceFault(qint32, quint32))));
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        // Emitter and facade live in the same thread, so the slot runs inside the emit and the
        // count can be checked at once.
        Q_EMIT device->deviceFault(device->getUid(), 51);
        QCOMPARE(faults.count(), 1);
        // Both objects outlive this test, so the connection would otherwise stay in place for the
        // tests that follow.
        disconnect(device, nullptr, &facade(), nullptr);
    }

    void scriptListConversions()
    {
        QScriptEngine engine;
        // The list conversions belong to an engine, so this must run before any value is
        // converted. A list type without a conversion would reach scripts as an opaque variant and
        // fail isArray.
        facade().setupForScripting(&engine);
        TestDevice* device = registeredDevice();

        const QScriptValue ints = engine.toScriptValue(QList<int>{3, -1, 2});
        QVERIFY(ints.isArray());
        QCOMPARE(ints.property(QStringLiteral("length")).toInt32(), 3);
        QCOMPARE(ints.property(1).toInt32(), -1);
        QCOMPARE(qscriptvalue_cast<QList<int>>(engine.evaluate(QStringLiteral("[4, 5, 6]"))), (QList<int>{4, 5, 6}));

        const QScriptValue bytes = engine.toScriptValue(QList<unsigned char>{0, 127, 255});
        QVERIFY(bytes.isArray());
        // 255 must arrive as 255; bytes treated as signed would turn it into -1.
        QCOMPARE(bytes.property(2).toInt32(), 255);
        QCOMPARE(qscriptvalue_cast<QList<unsigned char>>(engine.evaluate(QStringLiteral("[0, 7, 255]"))),
                 (QList<unsigned char>{0, 7, 255}));

        // The facade is put beside a device to show that the list takes any QObject, not just
        // devices.
        const QList<QObject*> objects{device, &facade()};
        engine.globalObject().setProperty(QStringLiteral("objects"), engine.toScriptValue(objects));
        QCOMPARE(evaluate(engine, QStringLiteral("objects.length")).toInt32(), 2);
        QCOMPARE(evaluate(engine, QStringLiteral("objects[0].name")).toString(), device->getDeviceName());
        QCOMPARE(qscriptvalue_cast<QList<QObject*>>(engine.globalObject().property(QStringLiteral("objects"))),
                 objects);
    }

    void scriptListsDevicesAndSendsAFrame()
    {
        TestDevice* device = registeredDevice();
        QScriptEngine engine;
        facade().setupForScripting(&engine);
        // newQObject leaves ownership with C++ by default, so destroying the engine does not
        // delete the shared facade.
        engine.globalObject().setProperty(QStringLiteral("rigcoreInterface"), engine.newQObject(&facade()));

        // The variables are global in the engine, which lets the second program below reuse
        // supplies.
        const QScriptValue names = evaluate(engine, QStringLiteral(
            "var supplies = rigcoreInterface.power_supplies;"
            "var names = [];"
            "for (var i = 0; i < supplies.length; ++i) names.push(supplies[i].name);"
            "names"));
        // The expectation is built from listDevices because devices of earlier tests may be listed
        // too. It also requires scripts to see the same order.
        QStringList expected;
        for (int uid : facade().listDevices())
            expected.append(facade().device(uid)->property("name").toString());
        QCOMPARE(qscriptvalue_cast<QStringList>(names), expected);

        // The device is picked by its unique name. If it were not found, target would stay null
        // and the call would throw, which the next check reports.
        const QScriptValue sent = evaluate(engine, QStringLiteral(
            "var target = null;"
            "for (var i = 0; i < supplies.length; ++i) if (supplies[i].name == '%1') target = supplies[i];"
            "target.sendBufferByPortIndex(1, [1, 2, 255])").arg(device->getDeviceName()));
        QVERIFY(!engine.hasUncaughtException());
        QCOMPARE(sent.toBool(), true);
        QCOMPARE(device->frames.size(), 1);
        QCOMPARE(device->frames.first().portIndex, 1);
        QCOMPARE(device->frames.first().startCode, -1);
        QCOMPARE(device->frames.first().data, QByteArray("\x01\x02\xFF"));

        QCOMPARE(evaluate(engine, QStringLiteral("rigcoreInterface.toString()")).toString(), facade().toString());
        QCOMPARE(evaluate(engine, QStringLiteral("rigcoreInterface.version_string")).toString(),
                 QStringLiteral("1.7.6 Build 20120103"));
    }

    // Nothing a script can call hands the devices more than one universe.
    // The forms that take a byte pointer and a size cannot be called from a
    // script at all: such a call lands on the list form, and the size is
    // never read.
    void scriptFramesAreBoundedToOneUniverse_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QList<int>>("frameSizes");

        QTest::newRow("list form, 513 channels") << "target.sendBufferByPortIndex(0, new Array(513))" << QList<int>{};
        // The value is 2^32 - 1, claimed by an object that holds no elements. Trusting the length
        // would mean building a frame of that size, so the call must send nothing.
        QTest::newRow("list form, array-like with a huge length")
            << "target.sendBufferByPortIndex(0, {length: 4294967295})" << QList<int>{};
        QTest::newRow("port buffer, 513 channels") << "target.ports[0].buffer = new Array(513)" << QList<int>{};
        QTest::newRow("port sendBuffer, 513 channels") << "target.ports[0].sendBuffer(new Array(513))" << QList<int>{};
        // A list holding 0 means one frame without data was sent, unlike an empty list, which
        // means no frame at all. The string is read as an empty list and 600 has no effect.
        QTest::newRow("pointer form with a size") << "target.sendBufferByPortIndex(0, 'abc', 600)" << QList<int>{0};
        // The start code lands where the list is expected and is read as an empty one; the three
        // channel values after it are ignored.
        QTest::newRow("pointer form with a start code")
            << "target.sendBufferByPortIndex(0, 0x7A, [1, 2, 3], 600)" << QList<int>{0};
        // This is the largest size let through. One channel more and the whole frame is dropped,
        // not shortened, as the 513 rows show.
        QTest::newRow("list form, 512 channels") << "target.sendBufferByPortIndex(0, new Array(512))" << QList<int>{512};
    }

    void scriptFramesAreBoundedToOneUniverse()
    {
        QFETCH(QString, program);
        QFETCH(QList<int>, frameSizes);

        TestDevice* device = registeredDevice();
        QScriptEngine engine;
        facade().setupForScripting(&engine);
        engine.globalObject().setProperty(QStringLiteral("target"), engine.newQObject(device));

        MessageCapture capture;
        evaluate(engine, program);
        // An oversized frame is refused without a script exception, so a script that sends one
        // carries on.
        QVERIFY(!engine.hasUncaughtException());
        // Comparing the collected sizes checks the number of frames as well as their lengths.
        QList<int> sizes;
        for (const TestDevice::Frame& frame : device->frames)
            sizes.append(frame.data.size());
        QCOMPARE(sizes, frameSizes);
    }
};

VERDALO_TEST_MAIN(FacadeOutputTest)
#include "tst_facadeoutput.moc"
