// Reading, writing and listing device, output and fixture properties by
// name through the facade. (Device variables of Raylink devices are asked
// for against simulated supplies, in tst_facaderaylink.)

#include "fixture.h"
#include "messagecapture.h"
#include "port.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QPoint>
#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Fixture;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

namespace {

// Plays tables of property names against one shared facade and checks both the answer and the
// exact log lines that go with it. A test function takes a uid from uidFor or registeredSupply,
// starts a MessageCapture once that setup is done, makes the facade call and compares the captured
// lines with the row's. Each registered supply is built afresh with one output and one fixture, so
// what a row writes stays on a device that no later row asks about. Fixture values have no setter
// here: they come in through the reply signal, matched by the address and serial number below.
const quint64 FixtureSerial = 0x0A0B0C0D;
const quint32 SupplyAddress = 0x0A010203; // 10.1.2.3

// Says which facade call a row is meant for. Rows carry it as an int, because a test column of the
// enum type itself would need a metatype declaration.
enum Target { OnDevice, OnOutput, OnFixture };

// Stands for the Raylink endpoint's EEPROM-reply signal.
class EepromReplySource : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The fixtures are connected to this by its text signature, so the parameter types have to
    // stay spelled as in the SIGNAL() string in registeredSupply. A difference shows up at run
    // time, not when building.
    void reply(quint32 ip, quint32 sn, uchar addr, uchar b);
};

// A device class with a property of its own, as the Raylink classes have.
class PropertyDevice : public TestDevice
{
    Q_OBJECT
    Q_PROPERTY(int dmx_offset READ dmxOffset WRITE setDmxOffset)
public:
    using TestDevice::TestDevice;
    // Together with the Q_PROPERTY this gives the class one declared property beyond those of its
    // base, which propertyLists expects to find at the end of the list.
    int dmxOffset() const { return offset; }
    void setDmxOffset(int value) { offset = value; }

private:
    int offset = 0;
};

// A compact controller drops what it fetched from the player on request.
class PlayerDevice : public TestDevice
{
    Q_OBJECT
public:
    using TestDevice::TestDevice;
    // Counts the calls instead of dropping anything, so that a test can tell one call from none.
    int drops = 0;
public Q_SLOTS:
    void clearReadDeviceProperty() { ++drops; }
};

// Fills the uid into expected log lines, since a uid is known only once the row's device exists.
// With uid 7, "getDevice: unknown uid: %1" becomes "getDevice: unknown uid: 7". The list comes in
// by value, so the caller's rows stay untouched. It uses replace and not arg() because a line
// without a marker, such as "getOutputProperty: unknown property: bogus", has to pass unchanged,
// and arg() would print a warning for it.
QStringList withUid(QStringList lines, int uid)
{
    for (QString& line : lines)
        line.replace(QLatin1String("%1"), QString::number(uid));
    return lines;
}

// The order counts, since the whole list is compared. QObject's own objectName is not among the
// names the facade is expected to list.
const QStringList DeviceProperties{"name",          "serial_number", "serial_number_string", "interface_type",
                                   "number_outputs", "discovered",   "discovered_lights",    "ports",
                                   "device_type",    "capabilities"};

} // namespace

// Qt Test runs the private slots on a single object, and a slot with a matching _data slot once
// per row. Devices made along the way have this object as their parent, so they outlive the row
// that made them.
class FacadePropertiesTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return Rigcore::Instance(); }

    // One source feeds every fixture that registeredSupply makes, and those share address and
    // serial number. An emitted reply therefore also reaches living fixtures from earlier tests; a
    // test has to look at values through the uid of its own supply.
    EepromReplySource replies;

    // A supply with one output and one fixture on it.
    template <typename DeviceClass = TestDevice>
    DeviceClass* registeredSupply()
    {
        // The template parameter lets a test put its own device class behind the same setup, for
        // instance one with an extra property or slot.
        auto* device = new DeviceClass(this);
        // This pair of types is the default for the tests; the compact controller test overrides
        // it after registering.
        device->setTypes(1, 1);
        // The rows expect this number in two forms: 0x12AB from "serial_number" and "000012ab"
        // from "serial_number_string".
        device->setSerialNumber(0x12AB, false);
        device->setDeviceName(QStringLiteral("bench supply"));
        device->setAddress(SupplyAddress);
        // The fixture is tied to the supply by uid and output index 0, the index under which the
        // rows look it up.
        auto* fixture = new Fixture(device, device->getUid(), 0, FixtureSerial);
        device->addOutput(1)->addFixture(fixture);
        // Connects by text signature, which is checked at run time. If the fixture's slot changes
        // its parameters the build still passes, and the tests that emit replies are the ones that
        // fail.
        connect(&replies, SIGNAL(reply(quint32, quint32, uchar, uchar)), fixture,
                SLOT(handleSignalBlinkEEReadResponse(quint32, quint32, uchar, uchar)));
        // Registered last, with name, address, output and fixture in place, so that a lookup by
        // uid finds a finished supply.
        RigcoreTestAccess::addDevice(facade(), device);
        return device;
    }

    // Gives a uid that the facade knows or one that it doesn't. The unknown one belongs to a real
    // device that was never added, so it can't happen to equal the uid of a registered device, as
    // an invented number might.
    int uidFor(bool registered)
    {
        if (registered)
            return registeredSupply()->getUid();
        return (new TestDevice(this))->getUid();
    }

private Q_SLOTS:
    // In these rows an invalid QVariant stands for "nothing to read", and an empty line list
    // demands silence. A missing object is reported twice, first by the lookup that failed and
    // then by the property call; an unknown name on an existing object gives one line.
    void read_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("outputIndex");
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("lines");

        const quint64 sn = FixtureSerial;
        // The text form is lower-case hex, padded with zeros to eight digits: 0x12AB gives
        // "000012ab".
        QTest::newRow("device serial text") << int(OnDevice) << true << 0 << sn << "serial_number_string"
                                            << QVariant(QStringLiteral("000012ab")) << QStringList{};
        QTest::newRow("device name") << int(OnDevice) << true << 0 << sn << "name"
                                     << QVariant(QStringLiteral("bench supply")) << QStringList{};
        QTest::newRow("device output count") << int(OnDevice) << true << 0 << sn << "number_outputs" << QVariant(1)
                                             << QStringList{};
        QTest::newRow("device, unknown name") << int(OnDevice) << true << 0 << sn << "bogus" << QVariant()
                                              << QStringList{"getDeviceProperty: unknown property: bogus"};
        QTest::newRow("device, unregistered uid")
            << int(OnDevice) << false << 0 << sn << "serial_number_string" << QVariant()
            << QStringList{"getDevice: unknown uid: %1",
                           "getDeviceProperty serial_number_string : NULL object for uid: %1"};
        QTest::newRow("output node count") << int(OnOutput) << true << 0 << sn << "node_count" << QVariant(170u)
                                           << QStringList{};
        QTest::newRow("output type name") << int(OnOutput) << true << 0 << sn << "port_type_name"
                                          << QVariant(QStringLiteral("Null")) << QStringList{};
        QTest::newRow("output, unknown name") << int(OnOutput) << true << 0 << sn << "bogus" << QVariant()
                                              << QStringList{"getOutputProperty: unknown property: bogus"};
        // The "max" in the message is the number of outputs, not the highest index. With one
        // output index 0 is the valid one, and 3 is refused with "max: 1".
        QTest::newRow("output index out of range")
            << int(OnOutput) << true << 3 << sn << "node_count" << QVariant()
            << QStringList{"getPortByIndex: invalid port index: 3 (max: 1 )",
                           "getOutputProperty: NULL object for uid: %1, outputIndex: 3"};
        QTest::newRow("output, unregistered uid")
            << int(OnOutput) << false << 0 << sn << "node_count" << QVariant()
            << QStringList{"getDevice: unknown uid: %1", "getOutputProperty: NULL object for uid: %1, outputIndex: 0"};
        // A fixture that has had no replies still answers this property: the flag reads false,
        // without a message, instead of an invalid value.
        QTest::newRow("fixture address not read yet") << int(OnFixture) << true << 0 << sn << "dmx_address_queried"
                                                      << QVariant(false) << QStringList{};
        QTest::newRow("fixture channel count") << int(OnFixture) << true << 0 << sn << "num_channels"
                                               << QVariant(qint32(5)) << QStringList{};
        QTest::newRow("fixture, unknown name") << int(OnFixture) << true << 0 << sn << "bogus" << QVariant()
                                               << QStringList{"getFixtureProperty: unknown property: bogus"};
        // The supply and output exist, so just the fixture lookup fails and there is no getDevice
        // line. This message prints the serial number in hex, 0xABC as "abc", while the one from
        // isFixturePropertyEditable prints it in decimal.
        QTest::newRow("fixture serial not on the output")
            << int(OnFixture) << true << 0 << quint64(0xABC) << "num_channels" << QVariant()
            << QStringList{"getFixtureProperty: NULL object for uid:%1  outputIndex:0  sn:abc"};
        // The hex serial number is not padded here: 0x0A0B0C0D appears as "a0b0c0d".
        QTest::newRow("fixture, unregistered uid")
            << int(OnFixture) << false << 0 << sn << "num_channels" << QVariant()
            << QStringList{"getDevice: unknown uid: %1",
                           "getFixtureProperty: NULL object for uid:%1  outputIndex:0  sn:a0b0c0d"};
    }

    void read()
    {
        QFETCH(int, target);
        QFETCH(bool, registered);
        QFETCH(int, outputIndex);
        QFETCH(quint64, sn);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QStringList, lines);

        // Comes before the capture, so that messages from building the device don't count towards
        // the row.
        const int uid = uidFor(registered);
        MessageCapture capture;
        QVariant read;
        if (target == OnDevice)
            read = facade().getDeviceProperty(uid, name);
        else if (target == OnOutput)
            read = facade().getOutputProperty(uid, outputIndex, name);
        else
            read = facade().getFixtureProperty(uid, outputIndex, sn, name);

        QCOMPARE(read, value);
        // Compares the whole list, so one unexpected message fails a row even when its value is
        // right.
        QCOMPARE(capture.lines(), withUid(lines, uid));
    }

    // The address takes two replies, the high byte from 0x40 and the low byte from 0x41. It counts
    // as queried once both are in: 0x01 and 0x2C give 0x012C, which is 300.
    void fixtureValuesArriveThroughReplies()
    {
        TestDevice* device = registeredSupply();
        // The narrowing cast loses nothing, because the test serial number fits in 32 bits.
        Q_EMIT replies.reply(SupplyAddress, quint32(FixtureSerial), 0x40, 0x01);
        QCOMPARE(facade().getFixtureProperty(device->getUid(), 0, FixtureSerial, "dmx_address_queried"), QVariant(false));
        Q_EMIT replies.reply(SupplyAddress, quint32(FixtureSerial), 0x41, 0x2C);
        QCOMPARE(facade().getFixtureProperty(device->getUid(), 0, FixtureSerial, "dmx_address_queried"), QVariant(true));
        QCOMPARE(facade().getFixtureProperty(device->getUid(), 0, FixtureSerial, "dmx_address").toInt(), 300);
    }

    // The result column is what the setter returns and readBack what the property holds
    // afterwards. The two are separate because a refused write can still leave a value behind; an
    // invalid readBack means there is no object to read from.
    void write_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("outputIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("readBack");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("device name") << int(OnDevice) << true << 0 << "name" << QVariant(QStringLiteral("renamed"))
                                     << true << QVariant(QStringLiteral("renamed")) << QStringList{};
        // A QPoint has no conversion to a string, so the write fails and the old name has to
        // survive.
        QTest::newRow("device name, value of no text form")
            << int(OnDevice) << true << 0 << "name" << QVariant(QPoint(1, 2)) << false
            << QVariant(QStringLiteral("bench supply")) << QStringList{};
        QTest::newRow("device serial is read-only") << int(OnDevice) << true << 0 << "serial_number"
                                                    << QVariant(5) << false << QVariant(quint64(0x12AB))
                                                    << QStringList{};
        // This is how QObject::setProperty behaves: for a name that the class doesn't declare it
        // stores a dynamic property and returns false. The result is false, and yet "north wall"
        // can be read back.
        QTest::newRow("device, undeclared name is kept dynamically")
            << int(OnDevice) << true << 0 << "site_note" << QVariant(QStringLiteral("north wall")) << false
            << QVariant(QStringLiteral("north wall")) << QStringList{};
        QTest::newRow("device, unregistered uid")
            << int(OnDevice) << false << 0 << "name" << QVariant(QStringLiteral("x")) << false << QVariant()
            << QStringList{"getDevice: unknown uid: %1", "setDeviceProperty: NULL object for uid: %1"};
        QTest::newRow("output node count is read-only") << int(OnOutput) << true << 0 << "node_count" << QVariant(5u)
                                                        << false << QVariant(170u) << QStringList{};
        QTest::newRow("output, undeclared name is kept dynamically")
            << int(OnOutput) << true << 0 << "label" << QVariant(QStringLiteral("stairs")) << false
            << QVariant(QStringLiteral("stairs")) << QStringList{};
        // Index 1 is the first one past the end of a supply with one output, so this row pins the
        // upper bound.
        QTest::newRow("output index out of range")
            << int(OnOutput) << true << 1 << "label" << QVariant(1) << false << QVariant()
            << QStringList{"getPortByIndex: invalid port index: 1 (max: 1 )",
                           "setOutputProperty: NULL object for uid: %1, outputIndex: 1"};
    }

    void write()
    {
        QFETCH(int, target);
        QFETCH(bool, registered);
        QFETCH(int, outputIndex);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QFETCH(QVariant, readBack);
        QFETCH(QStringList, lines);

        const int uid = uidFor(registered);
        MessageCapture capture;
        const bool written = target == OnDevice ? facade().setDeviceProperty(uid, name, value)
                                                : facade().setOutputProperty(uid, outputIndex, name, value);
        QCOMPARE(written, result);
        // Checked before the value is read back, so that the lines can come from the write alone.
        QCOMPARE(capture.lines(), withUid(lines, uid));
        if (readBack.isValid()) {
            const QVariant read = target == OnDevice ? facade().getDeviceProperty(uid, name)
                                                     : facade().getOutputProperty(uid, outputIndex, name);
            QCOMPARE(read, readBack);
        }
    }

    // Editable means declared and writable. A read-only property gives a silent false, whereas a
    // name that the class doesn't declare gives false and a message.
    void editable_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("outputIndex");
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("lines");

        const quint64 sn = FixtureSerial;
        QTest::newRow("device name") << int(OnDevice) << true << 0 << sn << "name" << true << QStringList{};
        QTest::newRow("device serial") << int(OnDevice) << true << 0 << sn << "serial_number" << false << QStringList{};
        // The property does exist on the device, since editable() sets it beforehand, but it is
        // dynamic and so counts as unknown here.
        QTest::newRow("device, dynamic property") << int(OnDevice) << true << 0 << sn << "site_note" << false
                                                  << QStringList{"isPropertyEditable: unknown property: site_note"};
        QTest::newRow("device, unregistered uid")
            << int(OnDevice) << false << 0 << sn << "name" << false
            << QStringList{"getDevice: unknown uid: %1", "isDevicePropertyEditable: NULL object for uid: %1"};
        QTest::newRow("output buffer") << int(OnOutput) << true << 0 << sn << "buffer" << true << QStringList{};
        QTest::newRow("output index") << int(OnOutput) << true << 0 << sn << "index" << false << QStringList{};
        // Covers the lower bound: a negative index is refused with the same message as one that is
        // too large.
        QTest::newRow("output index out of range")
            << int(OnOutput) << true << -1 << sn << "buffer" << false
            << QStringList{"getPortByIndex: invalid port index: -1 (max: 1 )",
                           "isOutputPropertyEditable: NULL object for uid: %1, outputIndex: -1"};
        QTest::newRow("fixture address") << int(OnFixture) << true << 0 << sn << "dmx_address" << false
                                         << QStringList{};
        QTest::newRow("fixture, unknown name") << int(OnFixture) << true << 0 << sn << "bogus" << false
                                               << QStringList{"isPropertyEditable: unknown property: bogus"};
        // The serial number is printed in decimal in this message: 0xABC is 2748.
        QTest::newRow("fixture serial not on the output")
            << int(OnFixture) << true << 0 << quint64(0xABC) << "dmx_address" << false
            << QStringList{"isFixturePropertyEditable: NULL object for uid:%1  outputIndex:0  sn:2748"};
    }

    void editable()
    {
        QFETCH(int, target);
        QFETCH(bool, registered);
        QFETCH(int, outputIndex);
        QFETCH(quint64, sn);
        QFETCH(QString, name);
        QFETCH(bool, editable);
        QFETCH(QStringList, lines);

        const int uid = uidFor(registered);
        // Gives each registered device the dynamic property that one row asks about. The setter
        // returns false for it, as in write_data, so the result isn't checked, and it runs ahead
        // of the capture.
        if (registered)
            facade().setDeviceProperty(uid, QStringLiteral("site_note"), QStringLiteral("north wall"));
        MessageCapture capture;
        bool result = false;
        if (target == OnDevice)
            result = facade().isDevicePropertyEditable(uid, name);
        else if (target == OnOutput)
            result = facade().isOutputPropertyEditable(uid, outputIndex, name);
        else
            result = facade().isFixturePropertyEditable(uid, outputIndex, sn, name);
        QCOMPARE(result, editable);
        QCOMPARE(capture.lines(), withUid(lines, uid));
    }

    void propertyLists()
    {
        const int uid = registeredSupply<PropertyDevice>()->getUid();
        // Properties of the subclass follow those of the base class.
        QCOMPARE(facade().listDeviceProperties(uid), DeviceProperties + QStringList{"dmx_offset"});
        QCOMPARE(facade().listOutputProperties(uid, 0),
                 (QStringList{"node_count", "port_type", "port_type_name", "number", "index", "buffer"}));

        const int unregistered = uidFor(false);
        MessageCapture capture;
        QVERIFY(facade().listDeviceProperties(unregistered).isEmpty());
        QVERIFY(facade().listOutputProperties(uid, 1).isEmpty());
        // Two lines per failed call, in the order of the calls. They name two different uids, so
        // each line gets its own arg() instead of going through withUid.
        QCOMPARE(capture.lines(),
                 (QStringList{QStringLiteral("getDevice: unknown uid: %1").arg(unregistered),
                              QStringLiteral("listDeviceProperties: NULL object for uid: %1").arg(unregistered),
                              "getPortByIndex: invalid port index: 1 (max: 1 )",
                              QStringLiteral("listOutputProperties: NULL object for uid: %1, outputIndex: 1").arg(uid)}));
    }

    // Clearing makes the fixture forget its address but not its temperature mode, whose flag has
    // to remain set. The fixture is found by serial number, without an output index.
    void clearingQueriedValues()
    {
        const int uid = registeredSupply()->getUid();
        // 0x40 and 0x41 complete the address and 0x6C supplies the temperature mode, so that both
        // kinds of value have been read before the call.
        for (uchar addr : {uchar(0x40), uchar(0x41), uchar(0x6C)})
            Q_EMIT replies.reply(SupplyAddress, quint32(FixtureSerial), addr, 1);

        facade().clearFixtureQueriedValues(uid, FixtureSerial);
        QCOMPARE(facade().getFixtureProperty(uid, 0, FixtureSerial, "dmx_address_queried"), QVariant(false));
        QCOMPARE(facade().getFixtureProperty(uid, 0, FixtureSerial, "temperature_mode_queried"), QVariant(true));

        const int unregistered = uidFor(false);
        MessageCapture capture;
        facade().clearFixtureQueriedValues(unregistered, FixtureSerial);
        QCOMPARE(capture.lines(), withUid({"getDevice: unknown uid: %1",
                                           "clearFixtureQueriedValues: NULL object for uid: %1"},
                                          unregistered));
    }

    void clearingReadDevicePropertiesOnlyReachesTheCompactController()
    {
        auto* player = registeredSupply<PlayerDevice>();
        // Both devices have the slot and differ in their types alone. The change comes after
        // registering, so the facade has to go by the types the device has at the time of the
        // call.
        player->setTypes(2, 6);
        auto* notAPlayer = registeredSupply<PlayerDevice>();

        facade().clearReadDeviceProperties(player->getUid());
        facade().clearReadDeviceProperties(notAPlayer->getUid());
        QCOMPARE(player->drops, 1);
        QCOMPARE(notAPlayer->drops, 0);

        const int unregistered = uidFor(false);
        MessageCapture capture;
        facade().clearReadDeviceProperties(unregistered);
        // An unknown uid gives just the lookup's line here, with no second "NULL object" line as
        // in the other calls.
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("getDevice: unknown uid: %1").arg(unregistered)});
    }
};

// Supplies main(). The moc include after it is needed because classes with Q_OBJECT are defined in
// this .cpp and not in a header.
VERDALO_TEST_MAIN(FacadePropertiesTest)
#include "tst_facadeproperties.moc"
