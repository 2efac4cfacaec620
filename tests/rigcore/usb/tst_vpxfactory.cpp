// The compact controller's discovery against simulated players on
// pseudo-terminals, listed through VERDALO_SERIAL_PORTS as USB serial ports:
// what the descriptor gives the device, which ports are probed, keeping the
// connected player across discoveries, a player lost or moved to another
// port, and the facade creating and asking its factories in their orders.

#include "enttecwidgetpeer.h"
#include "fakedrivertetherpod.h"
#include "fakeftdibus.h"
#include "fakeusbdriver.h"
#include "keepawakerecorder.h"
#include "messagecapture.h"
#include "port.h"
#include "protocolsettings.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "serialportlist.h"
#include "showplayerpeer.h"
#include "sleeprecorder.h"
#include "testenvironment.h"
#include "usb/vpxdevice.h"
#include "usb/vpxfactory.h"
#include "vpxplayersimulator.h"

#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

// The singleton outlives each test, so devices and uids found by one test are still there in the
// next. That is why the checks below use fresh serials and compare counts or pointers with what
// was there before.
Rigcore& facade()
{
    return Rigcore::Instance();
}

// Discovery is mostly driven through this factory alone, so the other USB families stay out of the
// counts. The pointer is used unchecked: the facade must already own its VpxFactory.
VpxFactory& factory()
{
    return *RigcoreTestAccess::vpxFactory(facade());
}

// Builds one entry as path, vendor id and product id, separated by commas. Both ids are written in
// hexadecimal without a prefix, so product 0x2125 becomes "2125". Entries are later joined with
// semicolons.
QByteArray portEntry(const QString& path, quint16 productId = VpxFactory::ProductId)
{
    return path.toLocal8Bit() + ',' + QByteArray::number(ProtocolSettings::makerUsbVendorId(), 16) + ','
        + QByteArray::number(productId, 16);
}

// Simulated players, each on a terminal of its own with the descriptor
// given, and the list of ports naming exactly them. Every test uses serials
// of its own: the facade keeps its devices for the process.
struct Players {
    // Held by pointer, so the references handed out by add() stay valid when the vector grows.
    std::vector<std::unique_ptr<VpxPlayerSimulator>> players;

    // Starts a player, gives it its descriptor and rewrites the port list. The list is replaced,
    // not extended: it names the players of this object only, so a second Players object takes
    // over from the first as soon as it adds one.
    VpxPlayerSimulator& add(const QByteArray& serial, const QByteArray& firmware = "v1P0")
    {
        players.push_back(std::make_unique<VpxPlayerSimulator>());
        // QVERIFY would return without a value, which a function returning a reference cannot do,
        // so a missing terminal ends the whole run here.
        if (!players.back()->start())
            qFatal("no pseudo-terminal");
        // The serial and firmware are pasted in as they are, so they must not hold quotes or
        // backslashes. With "123" and "x2P7" the object starts with "serial_number":"123" and ends
        // with "firmware_version":"x2P7".
        players.back()->setResource(QStringLiteral("descriptor"),
                                    R"({"serial_number":")" + serial + R"(","product_string":"Vivra Player",)"
                                        R"("production_date":"2026-03-14","firmware_version":")"
                                        + firmware + "\"}");
        list();
        return *players.back();
    }
    VpxPlayerSimulator& player(int index) { return *players.at(index); }
    // Lists the players' terminals, then the extra entries.
    void list(const QList<QByteArray>& extra = {})
    {
        QList<QByteArray> entries;
        for (const auto& player : players)
            entries << portEntry(player->portPath());
        qputenv(Verdalo::SerialPortList::OverrideVariable, (entries + extra).join(';'));
    }
    // The terminals go away with this object, so their names must not stay listed for a later
    // discovery.
    ~Players() { qputenv(Verdalo::SerialPortList::OverrideVariable, QByteArray()); }
};

// The key is the serial read as hexadecimal, so the player added as "b01" is found under 0xb01. A
// player without a device gives -1, which makes the caller's comparison fail instead of following
// a null pointer.
int uidOf(quint64 key)
{
    VpxDevice* device = factory().deviceByKey(key);
    return device ? device->getUid() : -1;
}

} // namespace

// Qt Test runs all slots on one instance, so the recorders and fake buses below are built once and
// shared by every test.
class TestVpxFactory : public QObject
{
    Q_OBJECT

    KeepAwakeRecorder quietAwake;
    // The other USB families' buses stay in place for the process, as the
    // devices found on them do.
    SleepRecorder sleeps;
    FakeFtdiBus bus;
    FakeUsbDriver driver;

private Q_SLOTS:
    // QSignalSpy looks up an argument's type by the name used in the signal's declaration, and a
    // typedef's name has to be registered for that. connectedPlayerLost reads the fault code back
    // as this type.
    void initTestCase() { qRegisterMetaType<quint32>("quint32"); }
    void cleanup() { qputenv(Verdalo::SerialPortList::OverrideVariable, QByteArray()); }

    void descriptor_data();
    void descriptor();
    void portsWithoutAPlayer();
    void connectedPlayerKeptAcrossDiscoveries();
    void connectedPlayerLost();
    void playerMovedToAnotherPort();
    void facadeOrders();
};

// Each serial is read twice: as hexadecimal for the key and as decimal for the serial_number
// property, which is 0 when the text is not a decimal number. The firmware number is the part
// before the P shifted by 16 plus the part after it shifted by 8.
void TestVpxFactory::descriptor_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<quint64>("serialNumber");
    QTest::addColumn<quint64>("firmwareNumber");
    QTest::addColumn<QString>("firmwareText");
    QTest::addColumn<QString>("name");

    // The same digits give two different numbers: key 0x123 is 291, while the property is 123.
    // Firmware "x2P7" gives 131072 + 1792 = 132864, and its first letter need not be a v.
    QTest::newRow("decimal serial") << QByteArray("123") << QByteArray("x2P7") << quint64(0x123) << quint64(123)
                                    << quint64((2 << 16) + (7 << 8)) << "2.7.0" << "Vivra Player SN: 123";
    // Letters leave no decimal number, so the property is 0 and only the key and the string tell
    // the serial. The name shows it in upper case, while serial_number_string keeps the player's
    // own spelling.
    QTest::newRow("hexadecimal serial") << QByteArray("1a2b") << QByteArray("v10P12") << quint64(0x1a2b) << quint64(0)
                                        << quint64((10 << 16) + (12 << 8)) << "10.12.0" << "Vivra Player SN: 1A2B";
    // Without the P nothing of the number is kept: "v27" becomes 0.0.0, not 27.0.0.
    QTest::newRow("firmware without P") << QByteArray("7f0") << QByteArray("v27") << quint64(0x7f0) << quint64(0)
                                        << quint64(0) << "0.0.0" << "Vivra Player SN: 7F0";
}

void TestVpxFactory::descriptor()
{
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, firmware);
    QFETCH(quint64, key);
    QFETCH(quint64, serialNumber);
    QFETCH(quint64, firmwareNumber);
    QFETCH(QString, firmwareText);
    QFETCH(QString, name);
    Players players;
    VpxPlayerSimulator& player = players.add(serial, firmware);
    QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);
    MessageCapture messages;

    // True means that a player was found for the first time. The later tests get false when a
    // discovery finds known players only, or none.
    QVERIFY(factory().queryDevices());
    QCOMPARE(messages.lines().mid(0, 3), QStringList({"\r\n", "--", "ZRRigcore::VpxFactory::queryDevices"}));
    QVERIFY(messages.lines().contains(QStringLiteral("List of ports: 1")));
    // Looked up after the query, because the device does not exist before it.
    const int uid = uidOf(key);
    QCOMPARE(discovered.size(), 1);
    QCOMPARE(discovered.first().first().toInt(), uid);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("serial_number")).toULongLong(), serialNumber);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("serial_number_string")).toString(), QString::fromLatin1(serial));
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("firmware_version")).toULongLong(), firmwareNumber);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("firmware_version_string")).toString(), firmwareText);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("name")).toString(), name);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("device_type")).toUInt(), 6u);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("interface_type")).toUInt(), 2u);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("discovered")).toBool(), true);
    // The probe talks to the player but does not leave the device connected; that takes
    // usbConnect().
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("connected")).toBool(), false);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("number_outputs")).toInt(), 1);
    QCOMPARE(facade().getOutputProperty(uid, 0, QStringLiteral("node_count")).toInt(), 170);
    QCOMPARE(facade().getOutputProperty(uid, 0, QStringLiteral("port_type_name")).toString(), QStringLiteral("DMX"));
    QCOMPARE(factory().deviceByKey(key)->toString(),
             QStringLiteral("Vivra Player: %1 (%2)").arg(QString::fromLatin1(serial), player.portPath()));
    // The probe asked for the descriptor only.
    QCOMPARE(player.receivedRequests().size(), 1);
    QVERIFY(player.receivedRequests().first().startsWith("GET /v1/descriptor.json HTTP/1.1\r\n"));
}

// Three ports that must not yield a device, each for its own reason: a product id that is not
// looked for, an answer without a serial, and a terminal that cannot be opened.
void TestVpxFactory::portsWithoutAPlayer()
{
    Players players;
    VpxPlayerSimulator& otherProduct = players.add("e01");
    VpxPlayerSimulator& noSerial = players.add("e02");
    // Replaces the descriptor from add(). The player still answers properly, so the missing serial
    // is the one thing that keeps it from becoming a device.
    noSerial.setResource(QStringLiteral("descriptor"), R"({"product_string":"Vivra Player","firmware_version":"v1P0"})");
    // Written by hand, since list() would give each terminal the default product id. It comes
    // after both add() calls because each of them rewrites the variable.
    qputenv(Verdalo::SerialPortList::OverrideVariable,
            portEntry(otherProduct.portPath(), 0x2125) + ';' + portEntry(noSerial.portPath()) + ';'
                + portEntry(QStringLiteral("/dev/pts/no-such-terminal")));
    // The pointers are kept, not just their number, so a device replaced by another would be
    // noticed too.
    const QList<VpxDevice*> before = factory().findChildren<VpxDevice*>();
    QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);
    MessageCapture messages;

    QVERIFY(!factory().queryDevices());
    QVERIFY(discovered.isEmpty());
    QVERIFY2(otherProduct.receivedPackets().isEmpty(), "a port of another product is not opened");
    QCOMPARE(noSerial.receivedRequests().size(), 1);
    // One line for the player without a serial and one for the missing terminal. The port of the
    // other product is passed over before any probe and leaves none.
    QCOMPARE(messages.linesStartingWith(QStringLiteral("handleDiscoverResponse: failed to find or create VpxDevice")).size(), 2);
    QCOMPARE(factory().findChildren<VpxDevice*>(), before);
}

void TestVpxFactory::connectedPlayerKeptAcrossDiscoveries()
{
    Players players;
    VpxPlayerSimulator& first = players.add("b01");
    VpxPlayerSimulator& second = players.add("b02");
    QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);
    QVERIFY(factory().queryDevices());
    QCOMPARE(discovered.size(), 2);
    const int connectedUid = uidOf(0xb01);
    const int otherUid = uidOf(0xb02);
    // Players are announced in the order of the port list.
    QCOMPARE(QList<int>({discovered.at(0).first().toInt(), discovered.at(1).first().toInt()}),
             QList<int>({connectedUid, otherUid}));
    // Only the first is connected, so that the same discoveries can be watched on a connected and
    // on an idle player.
    QCOMPARE(facade().usbConnect(connectedUid), 1);
    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("vpx_status")).toString(), QStringLiteral("playing"));

    QVERIFY(!factory().queryDevices());
    const int count = factory().findChildren<VpxDevice*>().size();
    // With the two queries above this makes 22 discoveries. A device created anew or announced
    // again in each round would show in the two counts that follow.
    for (int i = 0; i < 20; ++i)
        QVERIFY(!factory().queryDevices());
    QCOMPARE(factory().findChildren<VpxDevice*>().size(), count);
    QCOMPARE(discovered.size(), 2);

    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("connected")).toBool(), true);
    QCOMPARE(facade().getDeviceProperty(otherUid, QStringLiteral("connected")).toBool(), false);
    QCOMPARE(facade().getDeviceProperty(otherUid, QStringLiteral("discovered")).toBool(), true);
    // The reopened port answers.
    facade().clearReadDeviceProperties(connectedUid);
    // Counted after the cached values are dropped: the next read has to go to the player, which
    // adds exactly one request. A value still served from the cache would leave the count
    // unchanged.
    const int asked = first.receivedRequests().size();
    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("vpx_status")).toString(), QStringLiteral("playing"));
    QCOMPARE(first.receivedRequests().size(), asked + 1);
    // One descriptor request for each of the 22 discoveries: 1 + 1 + 20. This player was never
    // connected, so no status request is among them.
    QCOMPARE(second.receivedRequests().size(), 22);

    // The facade only relays the player's fault: a frame that failed
    // leaves the link open for the next one.
    QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
    // The fault is handed in directly while the player is still well, so the state checked next
    // depends on the facade's handling alone.
    RigcoreTestAccess::handleDeviceFault(facade(), connectedUid, VpxDevice::CommunicationFault);
    QCOMPARE(faults.size(), 1);
    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("connected")).toBool(), true);
    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("discovered")).toBool(), true);
    QCOMPARE(facade().usbDisconnect(connectedUid), 1);
    QCOMPARE(facade().getDeviceProperty(connectedUid, QStringLiteral("connected")).toBool(), false);
}

void TestVpxFactory::connectedPlayerLost()
{
    Players players;
    VpxPlayerSimulator& player = players.add("c01");
    players.add("c02");
    QVERIFY(factory().queryDevices());
    const int uid = uidOf(0xc01);
    const int otherUid = uidOf(0xc02);
    QCOMPARE(facade().usbConnect(uid), 1);
    QVERIFY(facade().getDeviceProperty(uid, QStringLiteral("vpx_status")).isValid());
    // Makes sure that the status read has filled the cache; otherwise finding it empty after the
    // loss would prove nothing.
    QVERIFY(!factory().deviceByKey(0xc01)->propertyCache().isEmpty());
    QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);

    player.stop();
    // The port is still listed, but nobody answers there. The discovery itself notices the loss:
    // it reports the fault, empties the cache and clears both flags, without any property read in
    // between.
    QVERIFY(!factory().queryDevices());
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().at(0).value<qint32>(), uid);
    QCOMPARE(faults.first().at(1).value<quint32>(), 51u);
    QVERIFY(factory().deviceByKey(0xc01)->propertyCache().isEmpty());
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("discovered")).toBool(), false);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("connected")).toBool(), false);
    // A player that was not connected goes unreported.
    players.players.at(1)->stop();
    // The spy still holds the first player's fault, so a size of 1 means that nothing was added
    // for this one, though it too stops being discovered.
    QVERIFY(!factory().queryDevices());
    QCOMPARE(faults.size(), 1);
    QCOMPARE(facade().getDeviceProperty(otherUid, QStringLiteral("discovered")).toBool(), false);
}

void TestVpxFactory::playerMovedToAnotherPort()
{
    Players players;
    players.add("d01");
    QVERIFY(factory().queryDevices());
    const int uid = uidOf(0xd01);
    // Plugged into another port: a terminal of another name.
    Players moved;
    // The first terminal is still open at this moment, so the system cannot give its name to the
    // new one. Adding the player also leaves the new port as the only one listed.
    VpxPlayerSimulator& after = moved.add("d01");
    // Ends the old simulator without touching the list, which only the destructor of Players
    // clears.
    players.players.clear();
    QVERIFY(factory().deviceByKey(0xd01)->portName() != after.portPath());
    QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);

    // The serial gives the same key, so the known device is kept and merely gets the new port
    // name: no new player, hence false and no signal.
    QVERIFY(!factory().queryDevices());
    QVERIFY(discovered.isEmpty());
    QCOMPARE(factory().deviceByKey(0xd01)->portName(), after.portPath());
    // The uid from before the move still works, and the status now comes from the new terminal.
    QCOMPARE(facade().usbConnect(uid), 1);
    QCOMPARE(facade().getDeviceProperty(uid, QStringLiteral("vpx_status")).toString(), QStringLiteral("playing"));
    QCOMPARE(facade().usbDisconnect(uid), 1);
}

void TestVpxFactory::facadeOrders()
{
    QStringList factories;
    // QObject keeps its children in the order they were added, so this list shows the order of
    // creation. Children that are not factories are skipped by class name.
    for (QObject* child : facade().children()) {
        const QString name = QString::fromLatin1(child->metaObject()->className());
        if (name.endsWith(QLatin1String("Factory")))
            factories << name;
    }
    QCOMPARE(factories, QStringList({"ZRRigcore::RaylinkFactory", "ZRRigcore::Cx3Factory", "ZRRigcore::EnttecFactory",
                                     "ZRRigcore::VpxFactory", "ZRRigcore::TetherpodFactory"}));

    // One controller of each USB family: they are registered in the order
    // their factories are asked.
    FakeFtdiChip& showPlayerChip = bus.addChip();
    showPlayerChip.setManufacturerId("QL");
    showPlayerChip.setUserAreaSize(4);
    QByteArray userArea(4, '\0');
    // Stored low byte first: 0x5001 fills the four bytes as 01 50 00 00.
    qToLittleEndian(quint32(0x5001), userArea.data());
    showPlayerChip.setUserArea(userArea);
    ShowPlayerPeer showPlayer;
    showPlayerChip.setPeer(&showPlayer);
    FakeFtdiChip& widgetChip = bus.addChip();
    widgetChip.setDescription("DMX USB PRO");
    EnttecWidgetPeer widget;
    widget.serial = 0x5002;
    widgetChip.setPeer(&widget);
    FakeDriverTetherpod box(driver, 0x5003, ProtocolSettings::makerUsbVendorId());
    Players players;
    // Read as hexadecimal this is 0x5004, which continues the numbers 0x5001 to 0x5003 of the
    // other three controllers.
    players.add("5004");
    QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);

    // Asked through the facade this time, since the order among the factories is what counts.
    facade().queryDevices();
    QList<quint32> types;
    for (const QList<QVariant>& signal : discovered)
        types << facade().getDeviceProperty(signal.first().toInt(), QStringLiteral("device_type")).toUInt();
    // The order of asking is not the order of creation. Type 6 is the compact controller, as
    // descriptor() checks, and it is announced second, although its factory was created fourth of
    // five.
    QCOMPARE(types, QList<quint32>({5, 6, 7, 8}));
    // The fake driver belongs to the fixture and outlives this test, so the box is taken off it by
    // hand.
    box.device().present = false;
}

VERDALO_TEST_MAIN(TestVpxFactory)
#include "tst_vpxfactory.moc"
