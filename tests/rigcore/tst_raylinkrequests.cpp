// What the Raylink endpoint puts on the wire: every request byte for byte as
// a simulated supply (or the broadcast listener beside it) receives it from
// a real socket, the requests refused before sending, and the address the
// discovery request announces.

#include "librarysettings.h"
#include "messagecapture.h"
#include "raylink/raylink.h"
#include "raylinksimulator.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Raylink;

using RequestCall = std::function<bool(Raylink&)>;
// Must stand at global scope, outside the anonymous namespace. It lets a QTest data column and
// QFETCH carry a std::function, so a data row can hold the call it tests.
Q_DECLARE_METATYPE(RequestCall)

namespace {

const char* const Supply = "10.1.2.3";
// Six raw bytes without a terminator, so this is not a C string. SetIP copies them to bytes 16 to
// 21 of its datagram.
const char Mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// Compared with a datagram's receiver field: this value stands for the broadcast listener, 0 for
// the one supply that initTestCase adds.
const int Listener = ReceivedDatagram::ListenerIndex;
// Bytes 6 and 7 of a datagram hold the type, low byte first, so this one travels as 09 01.
const quint16 PortOutSyncType = 0x0109;
const quint16 MarkerId = 0xFFFF; // a device variable the supply does not have

QByteArray bytes(const char* hex)
{
    // fromHex skips characters that are not hex digits, so the blanks in the expected texts are
    // free to group fields.
    return QByteArray::fromHex(hex);
}

// A pattern in which a shifted, cut or repeated stretch shows up. Byte i is i * 7 + 1 modulo 256:
// byte 36 is 253 and byte 37 wraps to 4. As 7 is odd, the pattern repeats only after 256 bytes.
QByteArray channelData(int length)
{
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 7 + 1);
    return data;
}

// The pointer lives as long as the array passed in. With a temporary, as in
// raw(channelData(2027)), that is the end of the full expression, which covers the request call
// but not a pointer stored for later.
const uchar* raw(const QByteArray& data)
{
    return reinterpret_cast<const uchar*>(data.constData());
}

} // namespace

// Each data row gets a fresh endpoint from init, while the simulator with its sockets serves the
// whole class. A test calls the endpoint, then collects through sentBeforeMarker what reached the
// simulator, and compares bytes, receiver and addresses.
class RaylinkRequestsTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    // Owned by the test: made in init and deleted in cleanup, so interface choices and remembered
    // destinations do not carry over to the next row.
    Raylink* endpoint = nullptr;
    // Exists before the endpoint and outlives it, so it covers the endpoint's whole life.
    // eepromReadLogsAndWaits reads the recorded waits.
    SleepRecorder* sleeps = nullptr;

    // Sends a marker on each path a request can take, to the supply and to
    // the broadcast listener, and waits for both: each socket hands over its
    // datagrams in order, so everything sent before has arrived too. Returns
    // the datagrams that came before the markers.
    QList<ReceivedDatagram> sentBeforeMarker()
    {
        const int before = simulator.datagrams().size();
        // The value request goes to the supply's address and the sync to the broadcast address,
        // which gives one marker per receiver.
        if (!endpoint->getValue(Supply, MarkerId) || !endpoint->sendPortOutSync()
            || !simulator.waitForDatagrams(before + 2))
            return {};
        QList<ReceivedDatagram> datagrams = simulator.datagrams();
        // Takes one marker out per receiver. With a request and its marker at the supply and a
        // sync at the listener, the first pass removes index 1 and the second the sync, which
        // leaves the request.
        for (int receiver : {0, Listener}) {
            // Searches from the back, because the marker was sent last and so is the newest
            // datagram of its receiver. A forward search would remove the request under test,
            // which may have the marker's type.
            for (int i = datagrams.size() - 1; i >= 0; --i) {
                if (datagrams.at(i).receiver == receiver) {
                    datagrams.removeAt(i);
                    break;
                }
            }
        }
        return datagrams;
    }

    // Builds an interface entry without needing such an interface in the system's own list. The IP
    // has to be set before the prefix length, since Qt checks the length against the address's
    // protocol.
    static QNetworkAddressEntry entry(const char* ip, int prefix, const char* broadcast)
    {
        QNetworkAddressEntry e;
        e.setIp(QHostAddress(QString::fromLatin1(ip)));
        e.setPrefixLength(prefix);
        e.setBroadcast(QHostAddress(QString::fromLatin1(broadcast)));
        return e;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        // The numbered configuration brings its own address, which is replaced so that the supply
        // answers to the one the expected bytes contain.
        SupplyConfig config = SupplyConfig::numbered(1);
        config.address = QHostAddress(QString::fromLatin1(Supply));
        QVERIFY2(simulator.addSupply(config), qPrintable(simulator.errorText()));
    }

    void init()
    {
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        // The five syncs of the construction are the endpoint test's concern.
        QVERIFY(simulator.waitForDatagrams(5, PortOutSyncType));
        // Tests count datagrams from an empty list; syncs left in it would be taken for the
        // request under test.
        simulator.clearDatagrams();
    }

    void cleanup()
    {
        // Deleted in the reverse order of init, the endpoint before the recorder.
        delete endpoint;
        endpoint = nullptr;
        delete sleeps;
        sleeps = nullptr;
        simulator.clearDatagrams();
    }

    // The rows share their first six bytes. Bytes 6 and 7 hold the request type, low byte first,
    // and bytes 8 to 11 are either zero or the supply's address. Numbers travel low byte first but
    // addresses in the order they are written, so most arguments have distinct bytes to expose a
    // swap.
    void requestOnTheWire_data()
    {
        QTest::addColumn<RequestCall>("send");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("receiver");
        QTest::addColumn<QString>("destination");

        const QString broadcast = QStringLiteral("255.255.255.255");
        const QString supply = QString::fromLatin1(Supply);

        QTest::newRow("Discover before an interface is chosen")
            << RequestCall([](Raylink& r) { return r.discover("10.135.136.137"); })
            << bytes("04 01 dc 4a 01 00 01 00 00 00 00 00  0a 87 88 89") << Listener << broadcast;
        QTest::newRow("Discover to one supply: the broadcast's bytes")
            << RequestCall([](Raylink& r) { return r.discoverAt("10.135.136.137", Supply); })
            << bytes("04 01 dc 4a 01 00 01 00 00 00 00 00  0a 87 88 89") << 0 << supply;
        // After the 12-byte header come the guard word, the six MAC bytes, two zero bytes and,
        // from byte 24, the new address. addressTextForms relies on that offset.
        QTest::newRow("SetIP")
            << RequestCall([](Raylink& r) { return r.setIP(Mac, "10.1.2.50"); })
            << bytes("04 01 dc 4a 01 00 03 00 00 00 00 00  ef be ad de  00 1a 2b 3c 4d 5e  00 00  0a 01 02 32")
            << Listener << broadcast;
        QTest::newRow("SetUniverse")
            << RequestCall([](Raylink& r) { return r.setUniverse(Supply, 0x01020304u); })
            << bytes("04 01 dc 4a 01 00 05 00 00 00 00 00  ef be ad de  04 03 02 01") << 0 << supply;
        // The name is not padded: 16 bytes, ten characters and one NUL make a datagram of 27
        // bytes.
        QTest::newRow("SetName")
            << RequestCall([](Raylink& r) { return r.setName(Supply, "Stage left"); })
            << (bytes("04 01 dc 4a 01 00 06 00 00 00 00 00  ef be ad de") + QByteArray("Stage left") + bytes("00"))
            << 0 << supply;
        // The text is 26 letters, ten digits and four letters. The cut after 31 characters falls
        // behind the digit 4, and the NUL makes 32 bytes of name.
        QTest::newRow("SetName of 40 characters sends 31 and a NUL")
            << RequestCall([](Raylink& r) { return r.setName(Supply, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"); })
            << (bytes("04 01 dc 4a 01 00 06 00 00 00 00 00  ef be ad de")
                + QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234") + bytes("00"))
            << 0 << supply;
        QTest::newRow("SetName empty")
            << RequestCall([](Raylink& r) { return r.setName(Supply, ""); })
            << bytes("04 01 dc 4a 01 00 06 00 00 00 00 00  ef be ad de  00") << 0 << supply;
        QTest::newRow("DiscoverPorts")
            << RequestCall([](Raylink& r) { return r.discoverPorts(Supply); })
            << bytes("04 01 dc 4a 01 00 0a 00 0a 01 02 03  00 00 00 00") << 0 << supply;
        QTest::newRow("BlinkScan")
            << RequestCall([](Raylink& r) { return r.blinkScan(Supply); })
            << bytes("04 01 dc 4a 01 00 01 02 0a 01 02 03  00 00 00 00") << 0 << supply;
        QTest::newRow("BlinkScan2")
            << RequestCall([](Raylink& r) { return r.blinkScan2(Supply); })
            << bytes("04 01 dc 4a 01 00 07 02 0a 01 02 03  00 00 00 00") << 0 << supply;
        // The serial number goes low byte first, 0x0A0B0C0D as 0d 0c 0b 0a. The one-byte EEPROM
        // address is followed by three zero bytes.
        QTest::newRow("BlinkEERead")
            << RequestCall([](Raylink& r) { return r.blinkEERead(Supply, 0x0A0B0C0Du, 0xC4); })
            << bytes("04 01 dc 4a 01 00 03 02 00 00 00 00  0d 0c 0b 0a  c4 00  00 00") << 0 << supply;
        QTest::newRow("GetValue")
            << RequestCall([](Raylink& r) { return r.getValue(Supply, 600); })
            << bytes("04 01 dc 4a 01 00 05 01 00 00 00 00  58 02 00 00") << 0 << supply;
        // 355 is 0x0163, hence 63 01 00 00. Unlike GetValue, this request carries the supply's
        // address in bytes 8 to 11, so the text must be converted before sending.
        QTest::newRow("SetValue")
            << RequestCall([](Raylink& r) { return r.setValue(Supply, 355, 0xAABBCCDDu); })
            << bytes("04 01 dc 4a 01 00 03 01 0a 01 02 03  63 01 00 00  dd cc bb aa") << 0 << supply;
        // The third argument, 0x1234, lands in bytes 14 and 15, four ff bytes follow, and the
        // second argument, 0xDE, is byte 20, directly before the data.
        QTest::newRow("DmxOut")
            << RequestCall([](Raylink& r) {
                   const uchar data[3] = {0x11, 0x22, 0x33};
                   return r.dmxOut(Supply, 0xDE, 0x1234, data, 3);
               })
            << bytes("04 01 dc 4a 01 00 01 01 00 00 00 00  00 00 34 12 ff ff ff ff de  11 22 33") << 0 << supply;
        // A null pointer is accepted when the length is 0; the 21 bytes in front of the data are
        // still sent.
        QTest::newRow("DmxOut without data")
            << RequestCall([](Raylink& r) { return r.dmxOut(Supply, 0, 0, nullptr, 0); })
            << bytes("04 01 dc 4a 01 00 01 01 00 00 00 00  00 00 00 00 ff ff ff ff 00") << 0 << supply;
        // 21 bytes precede the data, so 2027 more fill a datagram of 2048 bytes exactly. One byte
        // more is refused, as refusedBeforeSending shows.
        QTest::newRow("DmxOut of 2027 bytes, the most a request holds")
            << RequestCall([](Raylink& r) { return r.dmxOut(Supply, 0, 0, raw(channelData(2027)), 2027); })
            << (bytes("04 01 dc 4a 01 00 01 01 00 00 00 00  00 00 00 00 ff ff ff ff 00") + channelData(2027))
            << 0 << supply;
        // The arguments after the address appear on the wire in their call order. The universe
        // takes four bytes and the other four numbers two each, the third of those being the data
        // length.
        QTest::newRow("PortOut")
            << RequestCall([](Raylink& r) {
                   const uchar data[3] = {7, 8, 9};
                   return r.portOut(Supply, 0xFFFFFFFFu, 2, 4, 3, 0xFFF0, data);
               })
            << bytes("04 01 dc 4a 01 00 08 01 00 00 00 00  ff ff ff ff 02 00 04 00 03 00 f0 ff  07 08 09") << 0
            << supply;
        // 24 bytes precede the data here, three more than for DmxOut, so 2024 is what fits into
        // 2048. The length 2024 is 0x07E8 and goes as e8 07.
        QTest::newRow("PortOut of 2024 bytes with another universe")
            << RequestCall([](Raylink& r) { return r.portOut(Supply, 0x00000102u, 1, 0, 2024, 0, raw(channelData(2024))); })
            << (bytes("04 01 dc 4a 01 00 08 01 00 00 00 00  02 01 00 00 01 00 00 00 e8 07 00 00") + channelData(2024))
            << 0 << supply;
        QTest::newRow("PortOutSync")
            << RequestCall([](Raylink& r) { return r.sendPortOutSync(); })
            << bytes("04 01 dc 4a 01 00 09 01 00 00 00 00  00 00 00 00") << Listener << broadcast;
        // Only the address conversion is skipped here: the request goes to
        // the limited broadcast address like any other text.
        QTest::newRow("GetValue to the broadcast text is sent")
            << RequestCall([](Raylink& r) { return r.getValue("255.255.255.255", 1); })
            << bytes("04 01 dc 4a 01 00 05 01 00 00 00 00  01 00 00 00") << Listener << broadcast;
    }

    void requestOnTheWire()
    {
        QFETCH(RequestCall, send);
        QFETCH(QByteArray, expected);
        QFETCH(int, receiver);
        QFETCH(QString, destination);

        QVERIFY(send(*endpoint));
        const QList<ReceivedDatagram> sent = sentBeforeMarker();
        // Checked before first() is used: a failed QCOMPARE returns from the test, so an empty
        // list is not read.
        QCOMPARE(sent.size(), 1);
        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(sent.first().data.toHex(' '), expected.toHex(' '));
        QCOMPARE(sent.first().receiver, receiver);
        QCOMPARE(sent.first().destination.toString(), destination);
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<RequestCall>("send");

        // The conversion reports unreadable text as an address of all ones, which is also what
        // this text means. The two cannot be told apart, so both are refused.
        QTest::newRow("SetIP to the broadcast address")
            << RequestCall([](Raylink& r) { return r.setIP(Mac, "255.255.255.255"); });
        QTest::newRow("SetIP to a text that is no address")
            << RequestCall([](Raylink& r) { return r.setIP(Mac, "supply-7"); });
        QTest::newRow("SetIP with an octet above 255")
            << RequestCall([](Raylink& r) { return r.setIP(Mac, "10.1.2.256"); });
        QTest::newRow("SetIP with five parts")
            << RequestCall([](Raylink& r) { return r.setIP(Mac, "10.1.2.3.4"); });
        QTest::newRow("SetIP to an empty text") << RequestCall([](Raylink& r) { return r.setIP(Mac, ""); });
        // The address is a good one here, so the refusal can only come from the missing MAC.
        QTest::newRow("SetIP without a MAC") << RequestCall([](Raylink& r) { return r.setIP(nullptr, "10.1.2.50"); });
        QTest::newRow("SetUniverse") << RequestCall([](Raylink& r) { return r.setUniverse("10.1.2.x", 1); });
        QTest::newRow("SetName") << RequestCall([](Raylink& r) { return r.setName("255.255.255.255", "n"); });
        QTest::newRow("DiscoverPorts") << RequestCall([](Raylink& r) { return r.discoverPorts("10..2.3"); });
        QTest::newRow("BlinkScan") << RequestCall([](Raylink& r) { return r.blinkScan(nullptr); });
        QTest::newRow("BlinkScan2") << RequestCall([](Raylink& r) { return r.blinkScan2("0x1g.0.0.1"); });
        QTest::newRow("SetValue") << RequestCall([](Raylink& r) { return r.setValue("255.255.255.255", 1, 2); });
        // Readable text is required only while no interface is chosen. Once one is, the host part
        // of the failure value is sent, as the last row of discoverAnnouncesTheInterfaceNetwork
        // expects.
        QTest::newRow("Discover of the broadcast address before an interface is chosen")
            << RequestCall([](Raylink& r) { return r.discover("255.255.255.255"); });
        QTest::newRow("Discover of a text that is no address before an interface is chosen")
            << RequestCall([](Raylink& r) { return r.discover("anything"); });
        QTest::newRow("Discover to a text that is no address")
            << RequestCall([](Raylink& r) { return r.discoverAt("10.135.136.137", "supply-7"); });
        // Discover itself goes to the broadcast address, but discoverAt does not take it as a
        // destination.
        QTest::newRow("Discover to the broadcast address")
            << RequestCall([](Raylink& r) { return r.discoverAt("10.135.136.137", "255.255.255.255"); });
        // 21 + 2028 is 2049, one byte above the limit. The array really has 2028 bytes, so the
        // length alone is what is wrong.
        QTest::newRow("DmxOut longer than a request holds")
            << RequestCall([](Raylink& r) { return r.dmxOut(Supply, 0, 0, raw(channelData(2028)), 2028); });
        QTest::newRow("DmxOut of a negative length")
            << RequestCall([](Raylink& r) { return r.dmxOut(Supply, 0, 0, raw(channelData(4)), -1); });
        // 24 + 2025 is 2049, again one byte too many.
        QTest::newRow("PortOut longer than a request holds")
            << RequestCall([](Raylink& r) { return r.portOut(Supply, 0xFFFFFFFFu, 1, 0, 2025, 0, raw(channelData(2025))); });
    }

    void refusedBeforeSending()
    {
        QFETCH(RequestCall, send);
        QVERIFY(!send(*endpoint));
        // A result of false does not show that nothing left the socket, so the wire is checked as
        // well.
        QCOMPARE(sentBeforeMarker().size(), 0);
    }

    void addressTextForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        // The forms the classic conversion reads, as SetIP carries them.
        QTest::newRow("dotted decimal") << QByteArray("10.1.2.50") << bytes("0a 01 02 32");
        // The last part fills the bytes that remain, here two: 770 is 3 * 256 + 2, giving 03 02.
        QTest::newRow("three parts") << QByteArray("10.1.770") << bytes("0a 01 03 02");
        // The last part covers three bytes: 66051 is 65536 + 2 * 256 + 3, giving 01 02 03.
        QTest::newRow("two parts") << QByteArray("10.66051") << bytes("0a 01 02 03");
        QTest::newRow("one number") << QByteArray("167838211") << bytes("0a 01 02 03");
        // A leading 0x or 0X means hexadecimal and a leading 0 octal, so 012 is ten and arrives as
        // 0a.
        QTest::newRow("hexadecimal and octal parts") << QByteArray("0x0a.01.0X2.012") << bytes("0a 01 02 0a");
        QTest::newRow("ends at white space") << QByteArray("10.1.2.3 rest") << bytes("0a 01 02 03");
        QTest::newRow("zero address") << QByteArray("0.0.0.0") << bytes("00 00 00 00");
        // One below the all-ones value that stands for failure.
        QTest::newRow("highest valid") << QByteArray("255.255.255.254") << bytes("ff ff ff fe");
    }

    void addressTextForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QVERIFY(endpoint->setIP(Mac, text.constData()));
        const QList<ReceivedDatagram> sent = sentBeforeMarker();
        QCOMPARE(sent.size(), 1);
        // The new address starts at byte 24: 12 bytes of header, 4 of guard word, 6 of MAC and 2
        // zero bytes.
        QCOMPARE(sent.first().data.mid(24).toHex(' '), expected.toHex(' '));
    }

    void unreadableAddressTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The leading zero makes the part octal, where 8 is no digit.
        QTest::newRow("octal digit 8") << QByteArray("10.1.2.08");
        QTest::newRow("trailing dot") << QByteArray("10.1.2.3.");
        QTest::newRow("leading blank") << QByteArray(" 10.1.2.3");
        QTest::newRow("trailing letters") << QByteArray("10.1.2.3x");
        // With three parts the last one has 16 bits, at most 65535.
        QTest::newRow("last of three parts above 16 bits") << QByteArray("10.1.65536");
        QTest::newRow("one number above 32 bits") << QByteArray("4294967296");
        QTest::newRow("hexadecimal prefix alone") << QByteArray("10.1.2.0x");
        QTest::newRow("negative") << QByteArray("10.1.2.-3");
    }

    void unreadableAddressTexts()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!endpoint->setIP(Mac, text.constData()));
        QCOMPARE(sentBeforeMarker().size(), 0);
    }

    void guardWordComesFromTheSettings()
    {
        // The text is read as hexadecimal. init has already built the endpoint, so an existing
        // endpoint has to pick up the changed word.
        LibrarySettings::set(QStringLiteral("rigcore/raylink_guard_word"), QStringLiteral("01020304"));

        QVERIFY(endpoint->setUniverse(Supply, 7));
        QVERIFY(endpoint->setName(Supply, "x"));
        QVERIFY(endpoint->setIP(Mac, "10.1.2.50"));
        // Removed ahead of the comparisons, because a failed one returns at once and the word
        // would stay set for later tests, which expect ef be ad de.
        LibrarySettings::remove(QStringLiteral("rigcore/raylink_guard_word"));

        const QList<ReceivedDatagram> sent = sentBeforeMarker();
        QCOMPARE(sent.size(), 3);
        // In these three requests the guard word follows the 12-byte header directly, low byte
        // first, so 01020304 arrives as 04 03 02 01.
        for (const ReceivedDatagram& datagram : sent)
            QCOMPARE(datagram.data.mid(12, 4).toHex(' '), QByteArray("04 03 02 01"));
    }

    void discoverAnnouncesTheInterfaceNetwork_data()
    {
        QTest::addColumn<QString>("interfaceIp");
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("interfaceBroadcast");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("announced");

        // The network part comes from the interface and the host part from the given text: under
        // /24, 10.0.0 and 137 make 0a 00 00 89.
        QTest::newRow("veth0, /24") << "10.0.0.1" << 24 << "10.0.0.255" << QByteArray("10.135.136.137")
                                    << bytes("0a 00 00 89");
        // Under /16 two bytes of the given address survive, 88 89, behind the interface's 0a 01.
        QTest::newRow("lo, /16") << "10.1.0.1" << 16 << "10.1.255.255" << QByteArray("10.135.136.137")
                                 << bytes("0a 01 88 89");
        QTest::newRow("host part 255 is a valid address") << "10.0.0.1" << 24 << "10.0.0.255"
                                                          << QByteArray("10.135.136.255") << bytes("0a 00 00 ff");
        // The conversion's failure value is used as an address: its host part
        // survives the netmask.
        QTest::newRow("unreadable text keeps the network part") << "10.0.0.1" << 24 << "10.0.0.255"
                                                                << QByteArray("anything") << bytes("0a 00 00 ff");
    }

    void discoverAnnouncesTheInterfaceNetwork()
    {
        QFETCH(QString, interfaceIp);
        QFETCH(int, prefix);
        QFETCH(QString, interfaceBroadcast);
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, announced);

        QNetworkAddressEntry chosen = entry(interfaceIp.toLatin1().constData(), prefix,
                                            interfaceBroadcast.toLatin1().constData());
        QVERIFY(endpoint->setInterface(chosen));
        // Choosing an interface sends five syncs, as construction does. They are awaited and
        // cleared so that the discovery request is the one datagram counted below.
        QVERIFY(simulator.waitForDatagrams(5, PortOutSyncType));
        simulator.clearDatagrams();

        QVERIFY(endpoint->discover(given.constData()));
        const QList<ReceivedDatagram> sent = sentBeforeMarker();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().data.toHex(' '), (bytes("04 01 dc 4a 01 00 01 00 00 00 00 00") + announced).toHex(' '));
        QCOMPARE(sent.first().destination.toString(), interfaceBroadcast);
        QCOMPARE(sent.first().sender.toString(), interfaceIp);
    }

    void eepromReadLogsAndWaits_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<int>("eepromAddress");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("line");

        QTest::newRow("sent") << QByteArray(Supply) << 0x0A0B0C0Du << 0x41 << true
                              << "Requesting data from SN:0A0B0C0D  EEPROM address:41";
        // The serial number is padded to eight hex digits and the EEPROM address to two.
        QTest::newRow("leading zeros, upper case") << QByteArray(Supply) << 0xABCu << 0x5 << true
                                                   << "Requesting data from SN:00000ABC  EEPROM address:05";
        // No address test before this request: the socket refuses it, and
        // the supply still gets its time.
        QTest::newRow("refused by the socket") << QByteArray("no address") << 0xFFFFFFFFu << 0xFF << false
                                               << "Requesting data from SN:FFFFFFFF  EEPROM address:FF";
    }

    void eepromReadLogsAndWaits()
    {
        QFETCH(QByteArray, address);
        QFETCH(quint32, serial);
        QFETCH(int, eepromAddress);
        QFETCH(bool, sent);
        QFETCH(QString, line);

        MessageCapture capture;
        QCOMPARE(endpoint->blinkEERead(address.constData(), serial, quint8(eepromAddress)), sent);
        // Exactly one wait of 200 is expected, whether or not the socket took the request.
        QCOMPARE(sleeps->waits(), QList<int>{200});
        QVERIFY(!capture.lines().isEmpty());
        // The request line must come first, ahead of the write error that a refused send adds.
        QCOMPARE(capture.lines().first(), line);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RSocket write error: ")).size(), sent ? 0 : 1);
        QCOMPARE(sentBeforeMarker().size(), sent ? 1 : 0);
    }

    void refusedWriteIsReported()
    {
        MessageCapture capture;
        // These three requests do not test the address text themselves. The failure comes from the
        // socket, which reports one line per refused write.
        QVERIFY(!endpoint->getValue("not an address", 600));
        const uchar frame[2] = {1, 2};
        QVERIFY(!endpoint->dmxOut("not an address", 0, 0, frame, 2));
        QVERIFY(!endpoint->portOut("", 0xFFFFFFFFu, 1, 0, 2, 0, frame));
        const QStringList errors = capture.linesStartingWith(QStringLiteral("RSocket write error: "));
        QCOMPARE(errors.size(), 3);
        // Some error text has to follow the prefix.
        QVERIFY(errors.first().size() > QStringLiteral("RSocket write error: ").size());
        QCOMPARE(sentBeforeMarker().size(), 0);
    }

    void repeatedDestinationsStayApart()
    {
        // The socket remembers the last destination it read; alternating
        // texts must still reach their own addresses.
        const QList<QByteArray> destinations = {Supply, "255.255.255.255", Supply, "not an address", Supply};
        // The result is ignored because the fourth destination fails on purpose; the supply's
        // address after it must work again.
        for (const QByteArray& destination : destinations)
            endpoint->getValue(destination.constData(), 1);
        const QList<ReceivedDatagram> sent = sentBeforeMarker();
        // Five sends less the unreadable one leave four: three at the supply and one at the
        // listener.
        QCOMPARE(sent.size(), 4);
        int atSupply = 0;
        for (const ReceivedDatagram& datagram : sent)
            atSupply += datagram.receiver == 0 ? 1 : 0;
        QCOMPARE(atSupply, 3);
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file rather than a header.
VERDALO_TEST_MAIN(RaylinkRequestsTest)
#include "tst_raylinkrequests.moc"
