// The facade's single instance, its registry of devices and the signals it
// relays from them.

#include "messagecapture.h"
#include "port.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QScriptEngine>
#include <QSignalSpy>
#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

// Checks the facade's device registry, its lookups and the signals it passes on, against one
// facade instance that all test methods share. The test devices are children of the test object,
// so one that a method doesn't delete outlives that method and stays registered. The methods
// therefore look for their own uids, or compare with a list taken beforehand, and don't expect an
// empty registry. Signal spies are created inside each method, so they count only what that method
// causes.
class FacadeRegistryTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return Rigcore::Instance(); }

private Q_SLOTS:
    void instanceIsCreatedOnce()
    {
        Rigcore& first = Rigcore::Instance();
        Rigcore& second = Rigcore::Instance();
        QCOMPARE(&first, &second);
        QCOMPARE(first.livePlay(), true);
        QCOMPARE(first.property("live_play").toBool(), true);
        QCOMPARE(first.getVersionString(), QStringLiteral("1.7.6 Build 20120103"));
        QCOMPARE(first.property("version_string").toString(), QStringLiteral("1.7.6 Build 20120103"));
    }

    // The same device is added twice and then a null pointer; a single announcement shows that
    // neither the duplicate nor the null counts as a discovery.
    void addingADeviceAnnouncesItOnce()
    {
        auto* device = new TestDevice(this);
        QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);

        RigcoreTestAccess::addDevice(facade(), device);
        RigcoreTestAccess::addDevice(facade(), device);
        RigcoreTestAccess::addDevice(facade(), nullptr);

        QCOMPARE(discovered.count(), 1);
        QCOMPARE(discovered.first().first().toInt(), device->getUid());
        // Counts this uid instead of checking the list's length, since devices of other test
        // methods may be listed too.
        QCOMPARE(facade().listDevices().count(device->getUid()), 1);
        QCOMPARE(facade().device(device->getUid()), device);

        // A second registration made no second connection either.
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        device->emitUpdated();
        QCOMPARE(updated.count(), 1);
    }

    void deviceSignalsAreRelayed()
    {
        auto* device = new TestDevice(this);
        RigcoreTestAccess::addDevice(facade(), device);
        const int uid = device->getUid();

        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QSignalSpy named(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        QSignalSpy nodeCounts(&facade(), &Rigcore::updatedDeviceNodeCount);

        device->emitPropertyUpdate(QStringLiteral("dmx_offset"), 12);
        device->setNodeCountForPortNumber(1, 30, true);

        QCOMPARE(named.count(), 1);
        QCOMPARE(named.first(), (QList<QVariant>{uid, QStringLiteral("dmx_offset"), 12}));
        QCOMPARE(nodeCounts.count(), 1);
        QCOMPARE(nodeCounts.first(), (QList<QVariant>{uid, 1, 30}));
        // Covers both calls above together: one of them must not raise the plain uid signal, or
        // the count would be 2.
        QCOMPARE(updated.count(), 1);
    }

    void foundFixturesAreAnnounced()
    {
        QSignalSpy fixtures(&facade(), &Rigcore::discoveredFixture);
        RigcoreTestAccess::addFixture(facade(), 0x0A000005, 0x12345678);
        QCOMPARE(fixtures.count(), 1);
        QCOMPARE(fixtures.first().at(0).value<quint32>(), quint32(0x0A000005));
        QCOMPARE(fixtures.first().at(1).toULongLong(), quint64(0x12345678));
    }

    void lookupsOfAnUnregisteredUid()
    {
        MessageCapture capture;
        QVERIFY(!facade().device(4711));
        QVERIFY(!facade().getOutputByIndex(4711, 0));
        QCOMPARE(facade().getDeviceMaxPortNumber(4711), 0);
        // An unknown device gives -1 here, while a known device without the asked port gives 0, so
        // callers can tell the two apart.
        QCOMPARE(facade().nodeCountForPortNumber(4711, 1), -1);
        // Each of the four lookups logs one getDevice line, and the node count lookup adds one of
        // its own, which makes five.
        QCOMPARE(capture.lines(), (QStringList{"getDevice: unknown uid: 4711", "getDevice: unknown uid: 4711",
                                               "getDevice: unknown uid: 4711", "getDevice: unknown uid: 4711",
                                               "nodeCountForPortNumber: NULL object for uid: 4711"}));
    }

    void lookupsOfARegisteredDevice()
    {
        auto* device = new TestDevice(this);
        device->addOutput(1)->setNodeCount(44);
        device->addOutput(2);
        RigcoreTestAccess::addDevice(facade(), device);
        const int uid = device->getUid();

        QCOMPARE(facade().getDeviceMaxPortNumber(uid), 2);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), 44);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 9), 0);
        QCOMPARE(facade().getOutputByIndex(uid, 1), device->getPortByIndex(1));
    }

    // However a device goes away, asking for it afterwards finds nothing
    // instead of touching freed memory.
    void aDeviceGoneIsALookupMiss()
    {
        auto* device = new TestDevice(this);
        device->addOutput(1)->setNodeCount(44);
        RigcoreTestAccess::addDevice(facade(), device);
        // The uid is read while the device exists, because the pointer dangles after the deletion
        // below.
        const int uid = device->getUid();
        QCOMPARE(facade().device(uid), device);

        device->deleteLater();
        // deleteLater() only posts an event, and this method doesn't return to the event loop
        // before the lookups. Delivering the deferred deletions here makes the device really gone
        // by then.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        MessageCapture capture;
        QVERIFY(!facade().device(uid));
        QVERIFY(!facade().getOutputByIndex(uid, 0));
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), -1);
        QCOMPARE(capture.lines().first(), QStringLiteral("getDevice: unknown uid: %1").arg(uid));
    }

    // A device gone is no longer listed, neither by uid nor to a script as
    // one of the power supplies; the others stay in their order.
    void aDeviceGoneIsNoLongerListed()
    {
        auto* gone = new TestDevice(this);
        auto* kept = new TestDevice(this);
        gone->setDeviceName(QStringLiteral("gone"));
        kept->setDeviceName(QStringLiteral("kept"));
        RigcoreTestAccess::addDevice(facade(), gone);
        RigcoreTestAccess::addDevice(facade(), kept);
        const int goneUid = gone->getUid();
        // Taken before the deletion, so that removing the one uid leaves the exact list expected
        // afterwards, order included.
        QList<int> expected = facade().listDevices();
        QVERIFY(expected.contains(goneUid));
        expected.removeOne(goneUid);

        delete gone;

        QCOMPARE(facade().listDevices(), expected);
        QVERIFY(facade().listDevices().contains(kept->getUid()));

        QScriptEngine engine;
        facade().setupForScripting(&engine);
        // newQObject() leaves ownership with Qt by default, so the local engine doesn't delete the
        // shared facade when it goes out of scope.
        engine.globalObject().setProperty(QStringLiteral("rigcoreInterface"), engine.newQObject(&facade()));
        // A null entry becomes '(null)', so a leftover slot shows up as a wrong name in the
        // comparison and not as a script exception. The last expression, names, is the value
        // evaluate() returns.
        const QScriptValue names = engine.evaluate(QStringLiteral(
            "var supplies = rigcoreInterface.power_supplies;"
            "var names = [];"
            "for (var i = 0; i < supplies.length; ++i)"
            "    names.push(supplies[i] === null ? '(null)' : supplies[i].name);"
            "names"));
        // After an exception evaluate() returns the error object, so its text serves as the
        // failure message.
        QVERIFY2(!engine.hasUncaughtException(), qPrintable(names.toString()));
        QStringList expectedNames;
        for (int uid : expected)
            expectedNames << facade().device(uid)->property("name").toString();
        QCOMPARE(qscriptvalue_cast<QStringList>(names), expectedNames);
    }

    void rdmSerialNumbers_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<bool>("rdm");
        // The largest value that fits in the lower 32 bits, just below the first one accepted.
        QTest::newRow("upper half zero") << quint64(0xFFFFFFFF) << false;
        QTest::newRow("zero") << quint64(0) << false;
        // 0x100000000, the smallest serial accepted. The cast comes before the shift because
        // shifting a 32-bit int by 32 is undefined.
        QTest::newRow("upper half one, lower zero") << (quint64(1) << 32) << true;
        QTest::newRow("RDM broadcast") << quint64(0xFFFFFFFFFFFF) << true;
    }

    void rdmSerialNumbers()
    {
        QFETCH(quint64, serial);
        QFETCH(bool, rdm);
        QCOMPARE(Rigcore::isRDMSerialNumber(serial), rdm);
    }

    // Finding nothing is still a success: the query returns true, and devices registered earlier
    // are not announced again during the call.
    void discoveryWithoutControllers()
    {
        QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);
        QVERIFY(facade().queryDevices());
        QCOMPARE(discovered.count(), 0);
    }
};

VERDALO_TEST_MAIN(FacadeRegistryTest)
#include "tst_facaderegistry.moc"
