// The fake facade that the program's tests run on: how results are
// scripted, what it answers from the registered devices, and that a reset
// leaves nothing of an earlier test behind.

#include "fakerigcore.h"
#include "fixture.h"
#include "port.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Rigcore;

// Drives the shared Rigcore facade the way program code would and checks its return values, the
// recorded calls and the emitted signals. Each slot first prepares that state through
// FakeRigcore's static functions, as a scripted result, output values, an action or a registered
// device, and then calls the facade. Scripts, call records and devices outlive a single call, so
// init() clears them before a slot starts. Signals are watched with spies that must exist before
// the call that emits them.
class FakeFacadeTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return FakeRigcore::facade(); }

private Q_SLOTS:
    void init()
    {
        // QtTest runs init() before each test slot, so a slot that stops at a failed check still
        // leaves nothing for the next one.
        FakeRigcore::reset();
    }

    void queuedResultsComeBeforeTheStickyOne()
    {
        // With nothing scripted the answer is false. This call is recorded too, which is why the
        // count below is 5 and not 4.
        QVERIFY(!facade().fixtureEnterAdvancedMode(1, 0));
        FakeRigcore::setResult("fixtureEnterAdvancedMode", true);
        FakeRigcore::queueResults("fixtureEnterAdvancedMode", {false, false});
        QList<bool> answers;
        // The two queued answers serve i = 0 and 1; the sticky true then serves i = 2 and 3, so
        // the last recorded arguments are {1, 3}.
        for (int i = 0; i < 4; ++i)
            answers.append(facade().fixtureEnterAdvancedMode(1, i));
        QCOMPARE(answers, (QList<bool>{false, false, true, true}));
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 5);
        QCOMPARE(FakeRigcore::calls().last().arguments, (QVariantList{1, 3}));
    }

    void outParametersAreWrittenFromTheScript()
    {
        quint16 x = 1;
        quint16 y = 2;
        quint16 z = 3;
        // Without scripted outputs the references keep the caller's values 1, 2 and 3.
        QVERIFY(!facade().fixtureReadMeasuredGamutXYZ(1, 0, 5, 2, x, y, z));
        QCOMPARE(QList<int>({x, y, z}), (QList<int>{1, 2, 3}));
        FakeRigcore::setOutputs("fixtureReadMeasuredGamutXYZ", {100, 200, 300});
        FakeRigcore::setResult("fixtureReadMeasuredGamutXYZ", true);
        QVERIFY(facade().fixtureReadMeasuredGamutXYZ(1, 0, 5, 2, x, y, z));
        QCOMPARE(QList<int>({x, y, z}), (QList<int>{100, 200, 300}));
    }

    void actionsRunInsideTheCall()
    {
        QSignalSpy fixtures(&facade(), &Rigcore::discoveredFixture);
        // The action runs before discoverLights() returns, so the spy has its signal without an
        // event loop.
        FakeRigcore::setAction("discoverLights", [this] {
            // What was asked is already recorded when the signal arrives.
            QCOMPARE(FakeRigcore::callNames(), QStringList{"discoverLights"});
            Q_EMIT facade().discoveredFixture(0x0A000001, 0x89000001);
        });
        facade().discoverLights(2);
        QCOMPARE(fixtures.count(), 1);
    }

    void registeredDevicesAnswerTheModelQueries()
    {
        auto* device = new TestDevice(this);
        device->setTypes(1, 2);
        device->setDeviceName(QStringLiteral("Lobby"));
        // This port has number 1 but index 0: nodeCountForPortNumber() takes the number,
        // getOutputProperty() and portFixtureList() take the index.
        ZRRigcore::Port* output = device->addOutput(1);
        output->setNodeCount(12);
        output->addFixture(new ZRRigcore::Fixture(device, device->getUid(), 0, 0x64000001));
        // The spy has to be connected first, because addDevice() announces the device before it
        // returns.
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        const int uid = FakeRigcore::addDevice(device);
        QCOMPARE(announced.count(), 1);

        QCOMPARE(facade().device(uid), device);
        QCOMPARE(facade().listDevices(), QList<int>{uid});
        QCOMPARE(facade().getDeviceProperty(uid, "name"), QVariant("Lobby"));
        QCOMPARE(facade().getDeviceProperty(uid, "device_type"), QVariant(quint32(2)));
        QVERIFY(facade().listDeviceProperties(uid).contains(QStringLiteral("serial_number_string")));
        QCOMPARE(facade().getDeviceMaxPortNumber(uid), 1);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), 12);
        QCOMPARE(facade().getOutputProperty(uid, 0, "node_count"), QVariant(12u));
        QCOMPARE(facade().portFixtureList(uid, 0), QList<quint64>{0x64000001});
        QCOMPARE(facade().getFixtureProperty(uid, 0, 0x64000001, "dmx_address_queried"), QVariant(false));

        // Writes land on the device, as the library's do.
        QVERIFY(facade().setDeviceProperty(uid, "name", "Stage"));
        QCOMPARE(device->getDeviceName(), QStringLiteral("Stage"));
        QVERIFY(facade().isDevicePropertyEditable(uid, "name"));
        QVERIFY(!facade().isDevicePropertyEditable(uid, "serial_number"));

        // The device's own signals reach the facade's listeners.
        QSignalSpy updated(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        // The spy listens to the facade, not the device, so a count of 1 proves that the signal
        // was passed on.
        device->emitPropertyUpdate(QStringLiteral("pixel_size"), 4);
        QCOMPARE(updated.count(), 1);
    }

    void unknownUidsGetTheLibrarysFailureAnswers()
    {
        // No device has uid 9000. The failure value depends on the query: null, an invalid
        // QVariant, -1, 0 or an empty list.
        QVERIFY(!facade().device(9000));
        QVERIFY(!facade().getDeviceProperty(9000, "name").isValid());
        QCOMPARE(facade().nodeCountForPortNumber(9000, 1), -1);
        QCOMPARE(facade().getFixtureModelID(9000, 0, 1), -1);
        QCOMPARE(facade().usbConnect(9000), 0);
        QVERIFY(facade().getFixturePersonalityList(9000, 0, 1).isEmpty());
    }

    void resetForgetsEverything()
    {
        auto* device = new TestDevice(this);
        const int uid = FakeRigcore::addDevice(device);
        // These settings differ from the defaults (0, a non-empty list, true), so the checks after
        // the reset can tell them apart.
        FakeRigcore::setResult("usbConnect", 1);
        FakeRigcore::setNetworkInterfaces({});
        facade().setLivePlay(false);

        FakeRigcore::reset();
        // Checked before the facade is asked anything again, since calls to it are recorded.
        QCOMPARE(FakeRigcore::callCount(), 0);
        QVERIFY(!facade().device(uid));
        QCOMPARE(facade().usbConnect(uid), 0);
        QVERIFY(facade().livePlay());
        QVERIFY(!facade().validNetworkInterfaces().isEmpty());
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        // The device is still usable after the reset; only its link to the facade must be gone.
        device->emitUpdated();
        QCOMPARE(updated.count(), 0);
    }
};

VERDALO_TEST_MAIN(FakeFacadeTest)
#include "tst_fakefacade.moc"
