// What a Raylink device keeps about itself and the requests that reach the
// device as a whole, against a simulated supply: the values the factory
// fills in and the signals they cause, the writes of name, address and
// universe (only while discovered, with a factory and an endpoint), device
// variables (also through the facade), and the address by which fixtures
// accept EEPROM replies.

#include "fixture.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylinksimulator.h"
#include "raylinktestaccess.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "standinfactory.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::StandInFactory;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Fixture;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkDevice;
using ZRRigcore::RaylinkTestAccess;

using DeviceCall = std::function<bool(RaylinkDevice&)>;
Q_DECLARE_METATYPE(DeviceCall)

namespace {

// The address is kept as plain text and turned into a QHostAddress where one is needed. As a
// number it is 0x0A010203.
const char* const Supply = "10.1.2.3";
const int Listener = ReceivedDatagram::ListenerIndex;
const quint16 SetIPType = 0x0003;
const quint16 SetUniverseType = 0x0005;
const quint16 SetNameType = 0x0006;
const quint16 SetValueType = 0x0103;
const quint16 GetValueType = 0x0105;

// Which of the three things a write to the device needs are missing.
enum Missing { Nothing, Discovery, Factory, Endpoint };

} // namespace

// The enumeration and the calls travel through data columns as QVariants, so both need to be
// declared to the meta-type system at global scope.
Q_DECLARE_METATYPE(Missing)

class RaylinkDeviceTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    // These objects are made anew by init() for every data row and torn down by cleanup(), while
    // the simulator stays the same for the whole run.
    Raylink* endpoint = nullptr;
    StandInFactory* factory = nullptr;
    SleepRecorder* sleeps = nullptr;
    // Made by the factory; cleanup() does not delete it separately.
    RaylinkDevice* device = nullptr;
    // Devices built without a factory. Nothing else would delete them, so cleanup() does.
    QList<RaylinkDevice*> orphans;

    // Returns a fresh copy on each call, so a test that changes the supply's configuration cannot
    // alter what the next init() puts back. The numbered(1) defaults supply the name "Sim Supply
    // 1" and the serial 0x80000001 that the tests expect.
    static SupplyConfig supplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(1);
        config.address = QHostAddress(QString::fromLatin1(Supply));
        config.mac = QByteArray::fromHex("001a2b3c4d5e");
        config.variables.insert(600, 0x01020304u);
        return config;
    }

    // The requests of a type that reached the supply or the broadcast
    // listener, as hexadecimal text of their bodies after the header.
    QStringList requestBodies(quint16 type)
    {
        // Requests may still be under way when a write returns, so the simulator is flushed before
        // its list is read. If that fails, the returned text matches no expected list and the
        // comparison shows the reason.
        if (!simulator.flush())
            return {QStringLiteral("supply did not answer")};
        QStringList bodies;
        // The receiver goes in front of the bytes because it is part of what is tested: address
        // changes are broadcast, while the other requests go to the supply itself. The first 12
        // bytes are the header and are cut off.
        for (const ReceivedDatagram& datagram : simulator.datagramsOfType(type))
            bodies << QStringLiteral("%1 %2")
                          .arg(datagram.receiver == Listener ? QStringLiteral("broadcast") : QStringLiteral("supply"))
                          .arg(QString::fromLatin1(datagram.data.mid(12).toHex(' ')));
        return bodies;
    }

    // A device as the conditions ask, filled from the supply like the
    // factory does.
    RaylinkDevice* deviceMissing(Missing missing)
    {
        RaylinkDevice* made = nullptr;
        if (missing == Factory) {
            // Endpoint, address, MAC and discovered state are all set by hand, so the factory is
            // the only thing a write finds missing.
            made = new RaylinkDevice;
            orphans << made;
            made->setRaylink(endpoint);
            made->setIp(QHostAddress(QString::fromLatin1(Supply)), false);
            made->setMacBytes(supplyConfig().mac.constData());
            made->setDiscovered(true, false);
        } else if (missing == Endpoint) {
            // Knows its factory but never gets setRaylink(), so the endpoint is the missing part.
            // The device is not listed among the orphans.
            made = new RaylinkDevice(factory);
            made->setIp(QHostAddress(QString::fromLatin1(Supply)), false);
            made->setDiscovered(true, false);
        } else {
            // Covers both Nothing and Discovery: the factory provides everything else, and the
            // discovered flag alone separates the two cases. The second argument keeps the change
            // from being signalled.
            made = factory->createDevice(supplyConfig());
            made->setDiscovered(missing != Discovery, false);
        }
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once for the whole class. If listening or adding the supply fails, Qt Test skips
        // all test functions, so they can rely on supply(0) being there.
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(supplyConfig()), qPrintable(simulator.errorText()));
    }

    void init()
    {
        // Tests change the supply through real requests, such as its name and variable 600.
        // Restoring the configuration keeps the rows independent of their order.
        simulator.supply(0)->config() = supplyConfig();
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        factory = new StandInFactory(endpoint);
        device = factory->createDevice(supplyConfig());
        // Anything sent while the device was being set up is waited for and then discarded. The
        // tests that expect no datagrams at all depend on starting from an empty list.
        QVERIFY(simulator.flush());
        simulator.clearDatagrams();
    }

    void cleanup()
    {
        // Orphans hold a pointer to the endpoint and the factory was built on it, so both go
        // first. The list is cleared afterwards because qDeleteAll() leaves the dangling pointers
        // in it.
        qDeleteAll(orphans);
        orphans.clear();
        delete factory;
        delete endpoint;
        delete sleeps;
    }

    void newDevice()
    {
        RaylinkDevice fresh;
        const QVariantMap expected = {
            {"mac_address", "00:00:00:00:00:00"},
            {"ip", ""},
            {"id_string", "Fake supply"},
            {"name", "Fake supply"},
            {"version_string", "unknown"},
            {"protocol_version", 0},
            {"universe", 0},
            {"use_16bit_data", false},
            {"wait_for_sync", false},
            {"interface_type", 1},
            {"device_type", 0},
            {"discovered", false},
            {"number_outputs", 0},
        };
        // Both sides are compared as text, so numbers and booleans in the table need not have the
        // exact type of the property: 0 matches "0" and false matches "false".
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(fresh.property(qPrintable(it.key())).toString(), it.value().toString());
        QCOMPARE(fresh.networkAddress(), 0x7F000001u);
        QVERIFY(!fresh.fullFrame());
        QCOMPARE(fresh.toString(), QStringLiteral("RaylinkDevice: Fake supply ()"));
    }

    void filledByTheFactory()
    {
        QCOMPARE(device->toString(), QStringLiteral("RaylinkDevice: Sim Supply 1 (10.1.2.3)"));
        QCOMPARE(device->property("mac_address").toString(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(device->property("ip").toString(), QStringLiteral("10.1.2.3"));
        QCOMPARE(device->property("serial_number_string").toString(), QStringLiteral("80000001"));
        QCOMPARE(device->property("protocol_version").toUInt(), 2u);
        QCOMPARE(device->networkAddress(), 0x0A010203u);
        // A plain supply has nothing to reset.
        QVERIFY(device->resetDeviceToFactorySettings());
        // A failed flush gives -1, so a supply that does not answer is not mistaken for one that
        // received nothing.
        QCOMPARE(simulator.flush() ? simulator.datagrams().size() : -1, 0);
    }

    // Each row makes a call, checks the stored value where it matters and gives the number of
    // updated signals expected. The last argument of most setters asks for the signal; it is sent
    // only if that argument is true and the value really changes.
    void settersSignalOnlyChanges_data()
    {
        QTest::addColumn<DeviceCall>("set");
        QTest::addColumn<int>("updates");

        using D = RaylinkDevice;
        // The rows run after this function has returned, so the lambdas that use these addresses
        // capture them by value.
        const QHostAddress same(QString::fromLatin1(Supply));
        const QHostAddress other(QStringLiteral("10.1.2.9"));
        QTest::newRow("ip, same") << DeviceCall([=](D& d) { d.setIp(same, true); return d.ipText() == Supply; }) << 0;
        QTest::newRow("ip, new, asked") << DeviceCall([=](D& d) {
            d.setIp(other, true);
            return d.ipText() == QLatin1String("10.1.2.9") && d.networkAddress() == 0x0A010209u;
        }) << 1;
        QTest::newRow("ip, new, not asked") << DeviceCall([=](D& d) { d.setIp(other, false); return true; }) << 0;
        // An address that is not IPv4 is kept as text, but its number becomes 0.
        QTest::newRow("ip, not IPv4") << DeviceCall([](D& d) {
            d.setIp(QHostAddress(QStringLiteral("::1")), false);
            return d.networkAddress() == 0u && d.ipText() == QLatin1String("::1");
        }) << 0;
        QTest::newRow("MAC, same") << DeviceCall([](D& d) { d.setMacAddress("00:1A:2B:3C:4D:5E", true); return true; })
                                   << 0;
        QTest::newRow("MAC, new") << DeviceCall([](D& d) {
            d.setMacAddress("00:1A:2B:3C:4D:5F", true);
            return d.macAddress() == QLatin1String("00:1A:2B:3C:4D:5F");
        }) << 1;
        QTest::newRow("serial, same") << DeviceCall([](D& d) { d.setSerialNumber(0x80000001u, true); return true; })
                                      << 0;
        QTest::newRow("serial, new") << DeviceCall([](D& d) {
            d.setSerialNumber(0x80000002u, true);
            return d.serialNumber() == 0x80000002u;
        }) << 1;
        QTest::newRow("protocol, same") << DeviceCall([](D& d) { d.setProtocolVersion(2, true); return true; }) << 0;
        QTest::newRow("protocol, new") << DeviceCall([](D& d) {
            d.setProtocolVersion(1, true);
            return d.protocolVersion() == 1;
        }) << 1;
        QTest::newRow("universe, same") << DeviceCall([](D& d) { d.setUniverseValue(1, true); return true; }) << 0;
        // The value needs more than 32 bits and must come back whole; only the request to the
        // supply shortens it, as the universe rows of writesToTheDevice show.
        QTest::newRow("universe, new") << DeviceCall([](D& d) {
            d.setUniverseValue(0x100000002ull, true);
            return d.universe() == 0x100000002ull;
        }) << 1;
        // Only the end of the text is kept: "X #-V2" reads back as "V2".
        QTest::newRow("version, new, not asked") << DeviceCall([](D& d) {
            d.setVersionString("X #-V2", false);
            return d.versionString() == QLatin1String("V2");
        }) << 0;
        QTest::newRow("id, same") << DeviceCall([](D& d) { d.setIdString("Sim Supply 1", true); return true; }) << 0;
        QTest::newRow("id, new") << DeviceCall([](D& d) {
            d.setIdString("Truss", true);
            return d.getDeviceName() == QLatin1String("Truss") && d.property("name").toString() == "Truss";
        }) << 1;
        QTest::newRow("wait for sync, never signalled") << DeviceCall([](D& d) {
            d.setWaitForSync(true);
            return d.property("wait_for_sync").toBool();
        }) << 0;
        // Setting the type of an output that does not exist yet creates it. The count is then 1
        // although the output's number is 4, so it counts existing outputs and not the highest
        // number.
        QTest::newRow("port type of a new output") << DeviceCall([](D& d) {
            d.setPortTypeForPortNumber(4, 3, true);
            return d.getNumberOfPorts() == 1 && d.getPortByNumber(4)->portType() == 3;
        }) << 1;
        // The first call creates output 4, the second changes its type from 1 to 2 without adding
        // another output.
        QTest::newRow("port type, not asked") << DeviceCall([](D& d) {
            d.setPortTypeForPortNumber(4, 1, false);
            d.setPortTypeForPortNumber(4, 2, false);
            return d.getNumberOfPorts() == 1 && d.getPortByNumber(4)->portType() == 2;
        }) << 0;
    }

    void settersSignalOnlyChanges()
    {
        QFETCH(DeviceCall, set);
        QFETCH(int, updates);

        // The signal is overloaded; this picks the form that carries only an int. The other form,
        // with a name and a value, is watched in deviceVariables().
        QSignalSpy updated(device, qOverload<int>(&RaylinkDevice::updated));
        QVERIFY(set(*device));
        QCOMPARE(updated.count(), updates);
        // These setters only change what the device object remembers. Nothing may reach the
        // supply, whether a signal was sent or not.
        QCOMPARE(simulator.flush() ? simulator.datagrams().size() : -1, 0);
    }

    void writesToTheDevice_data()
    {
        QTest::addColumn<Missing>("missing");
        QTest::addColumn<DeviceCall>("write");
        QTest::addColumn<quint16>("type");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<DeviceCall>("after");
        QTest::addColumn<int>("updates");

        using D = RaylinkDevice;
        // Writing the property must lead to the same request as a direct rename, so this row also
        // covers the way in through the meta-object.
        const DeviceCall rename = [](D& d) {
            d.setProperty("id_string", "Truss 2");
            return d.getDeviceName() == QLatin1String("Truss 2");
        };
        const DeviceCall renamed = [](D& d) { return d.getDeviceName() == QLatin1String("Truss 2"); };
        // Compares with the new name instead of the old one because the old one differs: a device
        // made without the factory's createDevice() never got the supply's name.
        const DeviceCall nameKept = [](D& d) { return d.getDeviceName() != QLatin1String("Truss 2"); };
        const DeviceCall readdress = [](D& d) { return d.setProperty("ip", "10.1.2.9") && d.setIpAddress("10.1.2.9"); };
        const DeviceCall readdressed = [](D& d) { return d.ipText() == QLatin1String("10.1.2.9"); };
        const DeviceCall addressKept = [](D& d) { return d.ipText() == QLatin1String(Supply); };
        const DeviceCall newUniverse = [](D& d) { return d.setUniverse(0x100000007ull); };
        const DeviceCall universeTaken = [](D& d) { return d.property("universe").toULongLong() == 0x100000007ull; };
        const DeviceCall universeKept = [](D& d) { return d.universe() != 0x100000007ull; };
        // After four fixed bytes comes "Truss 2" in ASCII, closed by a zero byte.
        const QStringList setName = {"supply ef be ad de 54 72 75 73 73 20 32 00"};
        const QStringList setIP = {"broadcast ef be ad de 00 1a 2b 3c 4d 5e 00 00 0a 01 02 09"};
        // Four bytes, low byte first: of 0x100000007 only 07 00 00 00 goes out, while the device
        // object keeps the full value.
        const QStringList setUniverse = {"supply ef be ad de 07 00 00 00"};

        QTest::newRow("name") << Nothing << rename << SetNameType << setName << renamed << 1;
        // The call itself reports nothing, so the lambda just returns true. That the rename was
        // refused shows in the empty request list, the kept name and the missing signal.
        QTest::newRow("name, undiscovered") << Discovery << DeviceCall([](D& d) {
            d.setDeviceName("Truss 2");
            return true;
        }) << SetNameType << QStringList() << nameKept << 0;
        QTest::newRow("name, no factory") << Factory << DeviceCall([](D& d) {
            d.setDeviceName("Truss 2");
            return true;
        }) << SetNameType << QStringList() << nameKept << 0;
        QTest::newRow("name, no endpoint") << Endpoint << DeviceCall([](D& d) {
            d.setDeviceName("Truss 2");
            return true;
        }) << SetNameType << QStringList() << nameKept << 0;
        // The property write and the direct call each broadcast once.
        QTest::newRow("address") << Nothing << readdress << SetIPType << (setIP + setIP) << readdressed << 1;
        QTest::newRow("address, undiscovered")
            << Discovery << DeviceCall([](D& d) { return !d.setIpAddress("10.1.2.9"); }) << SetIPType << QStringList()
            << addressKept << 0;
        QTest::newRow("address, no factory") << Factory << DeviceCall([](D& d) { return !d.setIpAddress("10.1.2.9"); })
                                             << SetIPType << QStringList() << addressKept << 0;
        QTest::newRow("address, no endpoint")
            << Endpoint << DeviceCall([](D& d) { return !d.setIpAddress("10.1.2.9"); }) << SetIPType << QStringList()
            << addressKept << 0;
        QTest::newRow("address that is no address")
            << Nothing << DeviceCall([](D& d) { return !d.setIpAddress("10.1.2.300"); }) << SetIPType << QStringList()
            << addressKept << 0;
        QTest::newRow("the broadcast address")
            << Nothing << DeviceCall([](D& d) { return !d.setIpAddress("255.255.255.255"); }) << SetIPType
            << QStringList() << addressKept << 0;
        QTest::newRow("universe, its low 32 bits sent")
            << Nothing << newUniverse << SetUniverseType << setUniverse << universeTaken << 1;
        // Unlike the signal, the request does not depend on a change: the supply gets universe 1
        // again, but updated stays silent.
        QTest::newRow("universe, same value still sent")
            << Nothing << DeviceCall([](D& d) { return d.setUniverse(1); }) << SetUniverseType
            << QStringList{"supply ef be ad de 01 00 00 00"} << DeviceCall([](D& d) { return d.universe() == 1; }) << 0;
        QTest::newRow("universe, undiscovered") << Discovery << DeviceCall([](D& d) { return !d.setUniverse(7); })
                                                << SetUniverseType << QStringList() << universeKept << 0;
        QTest::newRow("universe, no factory") << Factory << DeviceCall([](D& d) { return !d.setUniverse(7); })
                                              << SetUniverseType << QStringList() << universeKept << 0;
        QTest::newRow("universe, no endpoint") << Endpoint << DeviceCall([](D& d) { return !d.setUniverse(7); })
                                               << SetUniverseType << QStringList() << universeKept << 0;
    }

    void writesToTheDevice()
    {
        QFETCH(Missing, missing);
        QFETCH(DeviceCall, write);
        QFETCH(quint16, type);
        QFETCH(QStringList, requests);
        QFETCH(DeviceCall, after);
        QFETCH(int, updates);

        RaylinkDevice* target = deviceMissing(missing);
        // Attached only after the device is complete, so that signals from building it are not
        // counted.
        QSignalSpy updated(target, qOverload<int>(&RaylinkDevice::updated));
        QVERIFY(write(*target));
        QCOMPARE(requestBodies(type), requests);
        QVERIFY(after(*target));
        QCOMPARE(updated.count(), updates);
    }

    void supplyTakesTheName()
    {
        device->setDeviceName(QStringLiteral("Truss 2"));
        // The flush is what makes sure that the supply has handled the request before its
        // configuration is read.
        QVERIFY(simulator.flush());
        QCOMPARE(simulator.supply(0)->config().name, QByteArray("Truss 2"));
    }

    void deviceVariables()
    {
        QSignalSpy named(device, qOverload<int, QString, QVariant>(&RaylinkDevice::updated));
        QSignalSpy replies(endpoint, &Raylink::signalDeviceVariableReply);
        // Variable 600 is 0x0258 and appears as 58 02 00 00. The value is cut to its low 32 bits,
        // so 0x100000005 arrives as 5 and replaces the 0x01020304 from supplyConfig().
        QVERIFY(device->setValue(600, 0x100000005ull));
        QVERIFY(device->getValue(600));
        QCOMPARE(requestBodies(SetValueType), QStringList{"supply 58 02 00 00 05 00 00 00"});
        QCOMPARE(requestBodies(GetValueType), QStringList{"supply 58 02 00 00"});
        QCOMPARE(simulator.supply(0)->config().variables.value(600), 5u);

        // The answer reaches the device through the factory; a plain Raylink
        // device keeps no variables and announces nothing.
        QVERIFY(QTest::qWaitFor([&] { return replies.count() == 1; }, 5000));
        QCOMPARE(named.count(), 0);

        // The requests of the first half would otherwise be counted in the final check, which
        // expects that none of the four refused calls sends anything.
        simulator.clearDatagrams();
        QVERIFY(!deviceMissing(Factory)->getValue(600));
        QVERIFY(!deviceMissing(Endpoint)->getValue(600));
        QVERIFY(!deviceMissing(Factory)->setValue(600, 1));
        QVERIFY(!deviceMissing(Endpoint)->setValue(600, 1));
        QCOMPARE(simulator.flush() ? simulator.datagrams().size() : -1, 0);
    }

    void facadeQueriesAVariable()
    {
        // The facade reaches getValue by name through the meta-object.
        ZRRigcore::Rigcore& facade = ZRRigcore::Rigcore::Instance();
        // The facade finds the device by its uid, so it must be registered before the query.
        ZRRigcore::RigcoreTestAccess::addDevice(facade, device);
        QVERIFY(facade.queryDeviceVariable(device->getUid(), QStringLiteral("numLights")));
        // The facade translates the name numLights into variable 601, which is 0x0259 and is sent
        // as 59 02 00 00.
        QCOMPARE(requestBodies(GetValueType), QStringList{"supply 59 02 00 00"});
    }

    void fixturesTakeRepliesFromTheirSupplyOnly()
    {
        // Output 1 has to exist before the datagram below can place a fixture on it.
        device->setPortTypeForPortNumber(1, 1, false);
        // Handed straight to the endpoint with a chosen sender address, without passing through
        // the simulator. The last four bytes, 0d 0c 0b 0a, are the fixture's serial with the low
        // byte first, which is why it is looked up as 0x0A0B0C0D.
        RaylinkTestAccess::deliver(*endpoint, QByteArray::fromHex("0401dc4a 0100 0802 0a010203 01000000")
                                                  + QByteArray::fromHex("01010400 0d0c0b0a"),
                                   QHostAddress(QString::fromLatin1(Supply)));
        Fixture* fixture = device->getPortByNumber(1)->getFixture(0x0A0B0C0Du);
        QVERIFY(fixture);

        const QByteArray reply = QByteArray::fromHex("0401dc4a 0100 0402 00000000 0d0c0b0a 6c 00 05");
        RaylinkTestAccess::deliver(*endpoint, reply, QHostAddress(QStringLiteral("10.1.2.4")));
        QVERIFY(!fixture->temperatureModeQueried());
        RaylinkTestAccess::deliver(*endpoint, reply, QHostAddress(QString::fromLatin1(Supply)));
        QVERIFY(fixture->temperatureModeQueried());
        QCOMPARE(fixture->temperatureMode(), 5u);
    }
};

VERDALO_TEST_MAIN(RaylinkDeviceTest)
#include "tst_raylinkdevice.moc"
