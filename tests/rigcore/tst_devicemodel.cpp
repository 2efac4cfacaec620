// The device model: serial texts, outputs, fixtures and the EEPROM replies
// that fill a fixture's values, and the buffers that scripts hand in.

#include "fixture.h"
#include "messagecapture.h"
#include "port.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QScriptEngine>
#include <QSignalSpy>
#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Device;
using ZRRigcore::Fixture;
using ZRRigcore::Port;

namespace {

const quint32 SupplyAddress = 0x0A010203; // 10.1.2.3
// Differs from SupplyAddress in the last byte only, for replies that come from the wrong supply.
const quint32 OtherSupplyAddress = 0x0A010204;

// Stands for the Raylink endpoint's EEPROM-reply signal.
class EepromReplySource : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The connections below name this signal and its slot as strings. Qt compares the parameter
    // types as text and only at run time, so a changed type here would compile and then leave the
    // fixtures without replies.
    void reply(quint32 ip, quint32 sn, uchar addr, uchar b);
};

// The two parts of an updatedFixture signal that the tests with several announcements compare.
struct Emitted
{
    QString name;
    QVariant value;
};

// Takes the name and the value from arguments 3 and 4 of each recorded signal; 0 to 2 are the
// device's uid, the output's index and the serial. The order of emission is kept, and the tests
// rely on it.
QList<Emitted> emittedUpdates(const QSignalSpy& spy)
{
    QList<Emitted> list;
    for (const QList<QVariant>& args : spy)
        list.append({args.at(3).toString(), args.at(4)});
    return list;
}

} // namespace

class DeviceModelTest : public QObject
{
    Q_OBJECT

    TestDevice* device = nullptr;
    // Refers to objects that init() sets up anew. cleanup() deletes only the source and the
    // device, so tests must not delete the output or the fixture themselves.
    Port* output = nullptr;
    Fixture* fixture = nullptr;
    EepromReplySource* source = nullptr;

    // Adds a fixture to the first output and lets it hear the source. All fixtures attached this
    // way get every reply and have to pick out their own. The serial must not be on the output
    // yet: a refused duplicate is destroyed by addFixture, and the connect after it would use a
    // dead object.
    Fixture* attachFixture(quint64 sn)
    {
        auto* f = new Fixture(device, device->getUid(), 0, sn);
        output->addFixture(f);
        connect(source, SIGNAL(reply(quint32, quint32, uchar, uchar)), f,
                SLOT(handleSignalBlinkEEReadResponse(quint32, quint32, uchar, uchar)));
        return f;
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so no value or flag
    // is carried over. attachFixture() uses the device, the output and the source, so it has to
    // come last.
    void init()
    {
        device = new TestDevice;
        device->setAddress(SupplyAddress);
        output = device->addOutput(1);
        source = new EepromReplySource;
        fixture = attachFixture(0x0A0B0C0D);
    }

    void cleanup()
    {
        delete source;
        delete device;
    }

    // The rows walk along the borders of the format. An upper half of zero gives eight digits
    // alone, up to 0xFFFF it is written with four digits before the colon, and above that with
    // eight.
    void serialNumberText_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("maker's serial") << quint64(0x12AB) << "000012ab";
        QTest::newRow("full 32 bits") << quint64(0xDEADBEEF) << "deadbeef";
        QTest::newRow("zero") << quint64(0) << "00000000";
        // The cast comes before the shift because shifting a 32-bit int by 32 places is undefined.
        QTest::newRow("small upper half") << ((quint64(1) << 32) | 5) << "0001:00000005";
        QTest::newRow("upper half at 0xFFFF") << ((quint64(0xFFFF) << 32) | 0xA) << "ffff:0000000a";
        QTest::newRow("upper half above 0xFFFF") << ((quint64(0x10000) << 32) | 0xA) << "00010000:0000000a";
        QTest::newRow("RDM UID") << ((quint64(0x454E) << 32) | 0x12345678) << "454e:12345678";
    }

    // The static function and the property must give the same text. A serial counts as an RDM one
    // as soon as its upper half is not zero.
    void serialNumberText()
    {
        QFETCH(quint64, serial);
        QFETCH(QString, text);
        QCOMPARE(Device::formatSerialNumber(serial), text);
        device->setSerialNumber(serial, false);
        QCOMPARE(device->property("serial_number_string").toString(), text);
        QCOMPARE(Device::isRdmSerial(serial), (serial >> 32) != 0);
    }

    // Pins what scripts and views see before anything was set. The device is a fresh one because
    // init() has already given the shared one an address and an output.
    void newDeviceAndOutputDefaults()
    {
        TestDevice fresh;
        QCOMPARE(fresh.getDeviceName(), QStringLiteral("Uninitialized device"));
        QCOMPARE(fresh.property("number_outputs").toInt(), 0);
        QCOMPARE(fresh.property("discovered").toBool(), false);
        QCOMPARE(fresh.toString(), QStringLiteral("Device: Uninitialized device"));

        // An output without a device has the number it was given but no place in a list, so its
        // index is -1.
        Port port(4, nullptr);
        QCOMPARE(port.property("node_count").toUInt(), 170u);
        QCOMPARE(port.property("port_type").toInt(), 0);
        QCOMPARE(port.property("port_type_name").toString(), QStringLiteral("Null"));
        QCOMPARE(port.property("index").toInt(), -1);
        QCOMPARE(port.toString(), QStringLiteral("Port #4 (170 nodes)"));
        // The position in this list is the port type's number, so the order must not change. Types
        // 1 and 3 are the discoverable ones.
        const QStringList names = {"Null", "DMX (discoverable)", "DMX", "Lumavet"};
        for (int type = 0; type < names.size(); ++type) {
            port.setPortType(uchar(type));
            QCOMPARE(port.portTypeName(), names.at(type));
            QCOMPARE(port.isDiscoverable(), type == 1 || type == 3);
        }
    }

    // Setting a node count for an unknown number creates the output. Output 1 exists from init(),
    // so number 7 lands at index 1: number and index are different things.
    void outputsAndNodeCounts()
    {
        QSignalSpy nodeCounts(device, &Device::updatedNodeCounts);
        QSignalSpy updates(device, qOverload<int>(&Device::updated));
        // The spies count each signal for itself and cannot tell which came first. This shared
        // list records that the node counts are announced before the general update.
        QList<QString> order;
        connect(device, &Device::updatedNodeCounts, this, [&order] { order << "nodeCounts"; });
        connect(device, qOverload<int>(&Device::updated), this, [&order] { order << "updated"; });

        device->setNodeCountForPortNumber(7, 42, true);
        QCOMPARE(device->getNumberOfPorts(), 2);
        Port* created = device->getPortByIndex(1);
        QVERIFY(created);
        QCOMPARE(created->number(), 7);
        QCOMPARE(created->index(), 1);
        QCOMPARE(device->nodeCountForPortNumber(7), 42);
        QCOMPARE(nodeCounts.count(), 1);
        QCOMPARE(nodeCounts.first(), (QList<QVariant>{device->getUid(), 7, 42}));
        QCOMPARE(order, (QList<QString>{"nodeCounts", "updated"}));

        // Reading, unlike setting, creates nothing: the unknown number gives 0, and afterwards
        // there is still no output 99.
        QCOMPARE(device->nodeCountForPortNumber(99), 0);
        QVERIFY(!device->getPortByNumber(99));

        // The index runs from 0 to one below the count. The "max" in the message is the count
        // itself, so with two outputs index 2 is already refused.
        MessageCapture capture;
        QVERIFY(!device->getPortByIndex(-1));
        QVERIFY(!device->getPortByIndex(2));
        QCOMPARE(capture.lines(), (QStringList{"getPortByIndex: invalid port index: -1 (max: 2 )",
                                               "getPortByIndex: invalid port index: 2 (max: 2 )"}));
    }

    // Only the first call both changes the flag and asks for the signal. The second changes
    // nothing, and the third changes the flag silently, so one signal is expected although the
    // flag ends up false.
    void discoveredFlagEmitsOnlyOnChange()
    {
        QSignalSpy updates(device, qOverload<int>(&Device::updated));
        device->setDiscovered(true, true);
        device->setDiscovered(true, true);
        device->setDiscovered(false, false);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(device->getDiscovered(), false);
    }

    void duplicateFixtureIsRefused()
    {
        QSignalSpy errors(output, qOverload<quint64, quint64>(&Port::portError));
        // The QPointer turns null when its object is destroyed. It shows that a refused fixture
        // does not survive addFixture, so a caller must not touch it afterwards.
        QPointer<Fixture> duplicate = new Fixture(device, device->getUid(), 0, 0x0A0B0C0D);
        QVERIFY(!output->addFixture(duplicate));
        QVERIFY(duplicate.isNull());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first(), (QList<QVariant>{quint64(16), quint64(0)}));
        // The fixture that was there first stays in place, and the list does not grow.
        QCOMPARE(output->getFixture(0x0A0B0C0D), fixture);
        QCOMPARE(output->fixtures().size(), 1);
    }

    // Each row sends one EEPROM byte and names the property it fills and the signal it causes. The
    // address and the byte are int columns because QtTest wants the exact type of the literals;
    // they are narrowed to uchar when sent. The emitted value stands apart from the stored one
    // since their names or types can differ.
    void eepromReplyDecoding_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("emittedName");
        QTest::addColumn<QVariant>("emittedValue");

        // The version is stored as a quint64 but announced as an int, so the two columns are not
        // interchangeable.
        QTest::newRow("firmware") << 0x05 << 7 << "fixture_firmware_version" << QVariant(quint64(7))
                                  << "fixture_firmware_version" << QVariant(7);
        QTest::newRow("multi-channel on") << 0x35 << 1 << "multi_channel_mode" << QVariant(true) << "multi_channel_mode"
                                          << QVariant(true);
        // Only the value 1 was on in the row before; 2 reads as off, so this is no plain test for
        // non-zero.
        QTest::newRow("multi-channel 2 is off") << 0x35 << 2 << "multi_channel_mode" << QVariant(false)
                                                << "multi_channel_mode" << QVariant(false);
        // The EEPROM holds this flag the other way round: 0 means that the 16-bit mode is on, 1
        // that it is off.
        QTest::newRow("16-bit stored inverted, 0") << 0x6E << 0 << "sixteen_bit_mode" << QVariant(true)
                                                   << "sixteen_bit_mode" << QVariant(true);
        QTest::newRow("16-bit stored inverted, 1") << 0x6E << 1 << "sixteen_bit_mode" << QVariant(false)
                                                   << "sixteen_bit_mode" << QVariant(false);
        // Here 9 counts as on, in contrast to the multi-channel byte, where 2 is off.
        QTest::newRow("tk enabled") << 0x34 << 9 << "tk_enabled" << QVariant(true) << "tk_enabled" << QVariant(true);
        QTest::newRow("temperature") << 0x6C << 3 << "temperature_mode" << QVariant(quint32(3)) << "temperature_mode"
                                     << QVariant(uint(3));
        QTest::newRow("channels") << 0xC0 << 4 << "num_channels" << QVariant(4) << "num_channels" << QVariant(4);
        QTest::newRow("led mode") << 0xC1 << 2 << "led_mode" << QVariant(2) << "led_mode" << QVariant(2);
        QTest::newRow("LpFIR") << 0x33 << 0 << "led_speed_enabled" << QVariant(false) << "led_speed_enabled"
                               << QVariant(false);
        QTest::newRow("curve") << 0x6D << 1 << "curve_type" << QVariant(1) << "curve_type" << QVariant(1);
        QTest::newRow("unlock time") << 0xCB << 30 << "ui_unlock_time" << QVariant(30) << "ui_unlock_time"
                                     << QVariant(30);
        QTest::newRow("led speed") << 0xC2 << 5 << "led_speed" << QVariant(5) << "led_speed" << QVariant(5);
        QTest::newRow("fixed red") << 0xC4 << 10 << "fixed_red" << QVariant(10) << "fixed_red" << QVariant(10);
        QTest::newRow("fixed green") << 0xC5 << 11 << "fixed_green" << QVariant(11) << "fixed_green" << QVariant(11);
        QTest::newRow("fixed blue") << 0xC6 << 12 << "fixed_blue" << QVariant(12) << "fixed_blue" << QVariant(12);
        QTest::newRow("fixed amber") << 0xC7 << 13 << "fixed_amber" << QVariant(13) << "fixed_amber" << QVariant(13);
        QTest::newRow("fixed white") << 0xC8 << 14 << "fixed_white" << QVariant(14) << "fixed_white" << QVariant(14);
        // The startup colours are announced under another name than their property: fixture_ is
        // put in front. A listener that uses the emitted name to read the property back would miss
        // it.
        QTest::newRow("startup red") << 0x43 << 200 << "startup_red" << QVariant(quint32(200))
                                     << "fixture_startup_red" << QVariant(uint(200));
        QTest::newRow("startup green") << 0x44 << 201 << "startup_green" << QVariant(quint32(201))
                                       << "fixture_startup_green" << QVariant(uint(201));
        QTest::newRow("startup blue") << 0x45 << 202 << "startup_blue" << QVariant(quint32(202))
                                      << "fixture_startup_blue" << QVariant(uint(202));
        QTest::newRow("startup cool white") << 0x64 << 99 << "startup_cool_white" << QVariant(quint32(99))
                                            << "fixture_startup_cool_white" << QVariant(uint(99));
    }

    // The flag's name is the property's name with _queried behind it. It must be false before the
    // reply and true after it, which tells a value that was read from one that is still the
    // default.
    void eepromReplyDecoding()
    {
        QFETCH(int, address);
        QFETCH(int, byte);
        QFETCH(QString, property);
        QFETCH(QVariant, stored);
        QFETCH(QString, emittedName);
        QFETCH(QVariant, emittedValue);

        const QByteArray name = property.toLatin1();
        const QByteArray flag = name + "_queried";
        QCOMPARE(fixture->property(flag).toBool(), false);

        QSignalSpy updates(fixture, &Fixture::updatedFixture);
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, uchar(address), uchar(byte));

        QCOMPARE(fixture->property(name), stored);
        QCOMPARE(fixture->property(flag).toBool(), true);
        // Exactly one signal per byte. The tests for the DMX address, the input mode and the gamut
        // cover bytes that cause none, two or a request for more.
        QCOMPARE(updates.count(), 1);
        const QList<QVariant> args = updates.first();
        QCOMPARE(args.at(0).toInt(), device->getUid());
        QCOMPARE(args.at(1).value<quint8>(), quint8(0));
        QCOMPARE(args.at(2).toULongLong(), quint64(0x0A0B0C0D));
        QCOMPARE(args.at(3).toString(), emittedName);
        QCOMPARE(args.at(4), emittedValue);
        // QVariant's comparison converts between number types, so an int 3 equals an unsigned 3.
        // The type is checked separately to notice when a signal changes from one to the other.
        QCOMPARE(args.at(4).userType(), emittedValue.userType());
    }

    // The address is two bytes wide, the high one at 0x40 and the low one at 0x41. The first half
    // alone must not show: value, flag and signal wait for the low byte. Then 0x01 and 0x2C make
    // 0x012C, which is 300.
    void dmxAddressNeedsBothBytes()
    {
        QSignalSpy updates(fixture, &Fixture::updatedFixture);
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0x40, 0x01);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(fixture->property("dmx_address_queried").toBool(), false);
        QCOMPARE(fixture->property("dmx_address").toUInt(), 0u);

        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0x41, 0x2C);
        QCOMPARE(fixture->property("dmx_address").toUInt(), 300u);
        QCOMPARE(fixture->property("dmx_address_queried").toBool(), true);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.first().at(3).toString(), QStringLiteral("dmx_address"));
        QCOMPARE(updates.first().at(4), QVariant(300));
    }

    // One EEPROM byte, 0x63, serves two values. Both are stored and flagged, and two signals go
    // out, input_mode first. The first carries an int and the second an unsigned value.
    void sharedInputModeByteAnnouncesTwoValues()
    {
        QSignalSpy updates(fixture, &Fixture::updatedFixture);
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0x63, 0x02);
        const QList<Emitted> emitted = emittedUpdates(updates);
        QCOMPARE(emitted.size(), 2);
        QCOMPARE(emitted.at(0).name, QStringLiteral("input_mode"));
        QCOMPARE(emitted.at(0).value, QVariant(2));
        QCOMPARE(emitted.at(1).name, QStringLiteral("fixture_startup_warm_white"));
        QCOMPARE(emitted.at(1).value, QVariant(uint(2)));
        QCOMPARE(fixture->inputMode(), quint8(2));
        QVERIFY(fixture->inputModeQueried());
        QCOMPARE(fixture->property("startup_warm_white").toUInt(), 2u);
        QVERIFY(fixture->property("startup_warm_white_queried").toBool());
    }

    // Each channel takes six bytes from 0x90 on, so channel 1 covers 0x96 to 0x9B. A byte that is
    // not the channel's last asks for the next address, and each finished word is announced.
    void measuredGamutChainsByteRequests()
    {
        QSignalSpy updates(fixture, &Fixture::updatedFixture);
        QSignalSpy nextBytes(fixture, &Fixture::requestNextByte);
        // Channel 1: X = 0x0102, Y = 0x0304, Z = 0x0506, big-endian words.
        const uchar bytes[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
        for (int i = 0; i < 6; ++i)
            Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, uchar(0x96 + i), bytes[i]);

        // Six bytes give five requests, for 0x97 to 0x9B. The sixth byte ends the channel and must
        // not run on into the next one.
        QCOMPARE(nextBytes.count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(nextBytes.at(i).at(0).toULongLong(), quint64(0x0A0B0C0D));
            QCOMPARE(nextBytes.at(i).at(1).value<quint8>(), quint8(0x97 + i));
        }
        // Three signals for six bytes: a word is announced when its low byte arrives, never after
        // the high one alone.
        const QList<Emitted> emitted = emittedUpdates(updates);
        QCOMPARE(emitted.size(), 3);
        QCOMPARE(emitted.at(0).name, QStringLiteral("measured_gamut_X1"));
        QCOMPARE(emitted.at(0).value, QVariant(0x0102));
        QCOMPARE(emitted.at(1).name, QStringLiteral("measured_gamut_Y1"));
        QCOMPARE(emitted.at(1).value, QVariant(0x0304));
        QCOMPARE(emitted.at(2).name, QStringLiteral("measured_gamut_Z1"));
        QCOMPARE(emitted.at(2).value, QVariant(0x0506));
        QVERIFY(fixture->measuredGamutQueried());
        QCOMPARE(fixture->measuredGamutZ(1), quint16(0x0506));

        // The last byte of channel 0 completes it without asking for more.
        nextBytes.clear();
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0x95, 0x00);
        QCOMPARE(nextBytes.count(), 0);
        // The last gamut byte of all, channel 7.
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0xBF, 0x11);
        QCOMPARE(fixture->measuredGamutZ(7), quint16(0x0011));
    }

    // Each row breaks one condition for accepting a reply: the full serial, the supply's address
    // or a known EEPROM address.
    void repliesThatMustNotChangeTheFixture_data()
    {
        QTest::addColumn<quint64>("fixtureSerial");
        QTest::addColumn<quint32>("replyAddress");
        QTest::addColumn<quint32>("replySerial");
        QTest::addColumn<int>("eepromAddress");
        // Whether a gamut byte is sent as well: a fixture that ignores the
        // sender must not start a gamut chain either.
        QTest::addColumn<bool>("withGamutByte");

        // A reply carries only 32 bits of serial. An RDM fixture whose lower half happens to match
        // must not take it for its own.
        QTest::newRow("RDM fixture with the same lower half")
            << ((quint64(0x454E) << 32) | 0x0A0B0C0D) << SupplyAddress << quint32(0x0A0B0C0D) << 0x05 << true;
        QTest::newRow("another serial") << quint64(0x0A0B0C0D) << SupplyAddress << quint32(0x0A0B0C0E) << 0x05
                                        << true;
        QTest::newRow("another supply") << quint64(0x0A0B0C0D) << OtherSupplyAddress << quint32(0x0A0B0C0D) << 0x05
                                        << true;
        // Here and in the next row the sender is the right one, so a gamut byte would rightly
        // start a chain. It is left out for that reason.
        QTest::newRow("unlisted address") << quint64(0x0A0B0C0D) << SupplyAddress << quint32(0x0A0B0C0D) << 0x06
                                          << false;
        QTest::newRow("address beyond the gamut") << quint64(0x0A0B0C0D) << SupplyAddress << quint32(0x0A0B0C0D)
                                                  << 0xC3 << false;
    }

    void repliesThatMustNotChangeTheFixture()
    {
        QFETCH(quint64, fixtureSerial);
        QFETCH(quint32, replyAddress);
        QFETCH(quint32, replySerial);
        QFETCH(int, eepromAddress);
        QFETCH(bool, withGamutByte);

        // The fixture from init() is used when it has the row's serial, because a second one would
        // be refused as a duplicate. In the RDM row both hang on the output and the first one does
        // accept the reply; only the target is watched.
        Fixture* target = fixtureSerial == fixture->serialNumber() ? fixture : attachFixture(fixtureSerial);
        QSignalSpy updates(target, &Fixture::updatedFixture);
        QSignalSpy nextBytes(target, &Fixture::requestNextByte);
        // The source calls the slots directly, so a wrong reaction would already be in the spies
        // when they are counted.
        Q_EMIT source->reply(replyAddress, replySerial, uchar(eepromAddress), 0x33);
        if (withGamutByte)
            Q_EMIT source->reply(replyAddress, replySerial, 0x90, 0x33);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(nextBytes.count(), 0);
        QCOMPARE(target->firmwareVersionQueried(), false);
    }

    // Clearing makes a fixture's values count as unread again, apart from three flags that survive
    // it. Only clearAllQueried() resets those as well.
    void clearingQueriedValuesKeepsTheSlowFlags()
    {
        // One reply for each value with a flag, and both halves of the DMX address. A flag that
        // was never set would pass the check below without proving anything.
        const QList<QPair<int, int>> replies = {{0x05, 1}, {0x40, 0}, {0x41, 1}, {0x35, 1}, {0x6E, 0}, {0x34, 1},
                                                {0x6C, 2}, {0xC0, 3}, {0xC1, 1}, {0x33, 1}, {0x6D, 1}, {0xCB, 5},
                                                {0xC2, 2}, {0xC4, 1}, {0xC5, 1}, {0xC6, 1}, {0xC7, 1}, {0xC8, 1},
                                                {0x43, 1}, {0x44, 1}, {0x45, 1}, {0x63, 1}, {0x64, 1}};
        for (const auto& reply : replies)
            Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, uchar(reply.first), uchar(reply.second));
        // Six bytes complete channel 0, which sets the gamut's flag too.
        for (int i = 0; i < 6; ++i)
            Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, uchar(0x90 + i), 1);

        device->clearFixtureQueriedValues(0x0A0B0C0D);

        const QStringList kept = {"temperature_mode_queried", "tk_enabled_queried", "ui_unlock_time_queried"};
        const QMetaObject* meta = fixture->metaObject();
        // Starts at Fixture's own properties and skips the inherited ones. The loop finds the
        // flags by their ending, so a new _queried property is covered without a change here, and
        // must be listed in kept if it should survive.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            if (!name.endsWith(QLatin1String("_queried")))
                continue;
            // The name is compared along with the flag so that a failure is tied to its property
            // and not just to a bare true or false.
            QCOMPARE(qMakePair(name, fixture->property(meta->property(i).name()).toBool()),
                     qMakePair(name, kept.contains(name)));
        }
        QVERIFY(!fixture->inputModeQueried());
        QVERIFY(!fixture->measuredGamutQueried());

        fixture->clearAllQueried();
        for (const QString& name : kept)
            QVERIFY(!fixture->property(name.toLatin1()).toBool());
    }

    // Duplicates are refused per output, so the same serial may exist on two. Both fixtures take
    // the reply, but clearing by serial stops at the first output that has it and leaves the
    // twin's flag set.
    void clearingReachesOnlyTheFirstOutputWithTheSerial()
    {
        Port* second = device->addOutput(2);
        // Built by hand because attachFixture() puts its fixture on the first output with index 0.
        auto* twin = new Fixture(device, device->getUid(), 1, 0x0A0B0C0D);
        second->addFixture(twin);
        connect(source, SIGNAL(reply(quint32, quint32, uchar, uchar)), twin,
                SLOT(handleSignalBlinkEEReadResponse(quint32, quint32, uchar, uchar)));
        Q_EMIT source->reply(SupplyAddress, 0x0A0B0C0D, 0x05, 1);

        device->clearFixtureQueriedValues(0x0A0B0C0D);
        QVERIFY(!fixture->firmwareVersionQueried());
        QVERIFY(twin->firmwareVersionQueried());
    }

    // The list form passes the values on unchanged. It gives no start code, which the device sees
    // as -1, and an empty list is a valid frame without data.
    void listFormOfAFrame()
    {
        QVERIFY(device->sendBufferByPortIndex(0, QList<unsigned char>{1, 2, 3}));
        QVERIFY(device->sendBufferByPortIndex(0, QList<unsigned char>{}));
        QCOMPARE(device->frames.size(), 2);
        QCOMPARE(device->frames.at(0).data, QByteArray("\x01\x02\x03", 3));
        QCOMPARE(device->frames.at(0).startCode, -1);
        QCOMPARE(device->frames.at(1).data.size(), 0);

        // 512 values are the most that is accepted, and they arrive whole. The content wraps after
        // 255, but only the size is checked.
        QList<unsigned char> full;
        for (int i = 0; i < 512; ++i)
            full.append(uchar(i));
        QVERIFY(device->sendBufferByPortIndex(0, full));
        QCOMPARE(device->frames.last().data.size(), 512);

        MessageCapture capture;
        full.append(0);
        // One value more and the frame is refused: the device gets nothing, and a single message
        // names the size.
        QVERIFY(!device->sendBufferByPortIndex(0, full));
        QCOMPARE(device->frames.size(), 3);
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().contains(QLatin1String("513")));
    }

    // The same frames as a script sends them. The script form is stricter than the list form: an
    // argument that is no array raises an error, and an empty array gives false without a frame.
    void scriptBuffersOfAnOutput()
    {
        QScriptEngine engine;
        engine.globalObject().setProperty(QStringLiteral("port"), engine.newQObject(output));

        QScriptValue result = engine.evaluate(QStringLiteral("port.sendBuffer(5)"));
        QVERIFY(result.isError());
        QCOMPARE(result.property(QStringLiteral("message")).toString(), QStringLiteral("Argument must be an array"));
        // The error stays pending in the engine. It is removed so that the next evaluations start
        // without it.
        engine.clearExceptions();

        result = engine.evaluate(QStringLiteral("port.sendBuffer([])"));
        QCOMPARE(result.toBool(), false);
        QVERIFY(device->frames.isEmpty());

        // Script numbers are cut to a byte and not refused: 300 is 0x12C, and 0x2C remains.
        result = engine.evaluate(QStringLiteral("port.sendBuffer([1, 2, 300])"));
        QCOMPARE(result.toBool(), true);
        QCOMPARE(device->frames.size(), 1);
        QCOMPARE(device->frames.at(0).portIndex, 0);
        QCOMPARE(device->frames.at(0).data, QByteArray("\x01\x02\x2C", 3));

        // Reading the property gives 0 and no earlier data. Assigning to it sends the frame just
        // as sendBuffer does, but without a result for the script.
        QCOMPARE(engine.evaluate(QStringLiteral("port.buffer")).toInt32(), 0);
        engine.evaluate(QStringLiteral("port.buffer = [9, 8]"));
        QCOMPARE(device->frames.size(), 2);
        QCOMPARE(device->frames.at(1).data, QByteArray("\x09\x08", 2));

        MessageCapture capture;
        // The var lives on in the engine's global object. The next evaluation takes one element
        // from the same array and gets from 513 down to the accepted 512.
        result = engine.evaluate(QStringLiteral("var a = []; for (var i = 0; i < 513; ++i) a.push(i); port.sendBuffer(a)"));
        QCOMPARE(result.toBool(), false);
        QCOMPARE(device->frames.size(), 2);
        QCOMPARE(capture.lines().size(), 1);
        result = engine.evaluate(QStringLiteral("a.pop(); port.sendBuffer(a)"));
        QCOMPARE(result.toBool(), true);
        QCOMPARE(device->frames.last().data.size(), 512);

        // A failing device is reported to the script as false.
        device->setResult(false);
        QCOMPARE(engine.evaluate(QStringLiteral("port.sendBuffer([1])")).toBool(), false);
    }

    // A script reaches the outputs through the ports array, which counts from 0, while number is
    // the output's own and starts at 1 here.
    void scriptSeesOutputsOfADevice()
    {
        device->addOutput(2)->setNodeCount(10);
        QScriptEngine engine;
        // By default newQObject leaves the ownership in C++, so the engine does not delete the
        // device when its wrapper is collected.
        engine.globalObject().setProperty(QStringLiteral("dev"), engine.newQObject(device));
        QCOMPARE(engine.evaluate(QStringLiteral("dev.ports.length")).toInt32(), 2);
        QCOMPARE(engine.evaluate(QStringLiteral("dev.ports[1].number")).toInt32(), 2);
        QCOMPARE(engine.evaluate(QStringLiteral("dev.ports[1].node_count")).toInt32(), 10);
        QCOMPARE(engine.evaluate(QStringLiteral("dev.ports[0].toString()")).toString(),
                 QStringLiteral("Port #1 (170 nodes)"));
        // The outputs stay the device's: dropping the script's view keeps them.
        engine.collectGarbage();
        QCOMPARE(device->getNumberOfPorts(), 2);
    }
};

// The moc file below has to stay in this source file, since both Q_OBJECT classes are defined here
// and not in a header.
VERDALO_TEST_MAIN(DeviceModelTest)
#include "tst_devicemodel.moc"
