// The Raylink endpoint on a real socket against simulated supplies in the
// private namespace: the syncs it sends when created and when rebound, the
// interface it keeps, and requests answered by a supply.

#include "fixture.h"
#include "messagecapture.h"
#include "raylink/raylink.h"
#include "raylinksignallog.h"
#include "raylinksimulator.h"
#include "raylinktestaccess.h"
#include "sleeprecorder.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QNetworkInterface>
#include <QFile>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <functional>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::RaylinkSignalLog;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkTestAccess;

using RequestCall = std::function<bool(Raylink&)>;
// QTest::addColumn<RequestCall> and QFETCH carry their values through Qt's metatype system, which
// has to know the std::function type. The macro specialises a Qt template and therefore stands at
// global scope, before the unnamed namespace.
Q_DECLARE_METATYPE(RequestCall)

namespace {

const char* const NewSupply = "10.1.2.3";  // protocol 2
const char* const OldSupply = "10.1.2.4";  // protocol 1
// Both supplies hold this variable with the same value. Tests must not use the id for anything
// else, since its reply is taken as the end of the traffic under test.
const quint16 MarkerId = 0xFFFF;
const quint32 MarkerValue = 0x4D41524Bu;
// Types and variable ids travel low byte first: in SyncBytes the type sits at offset 6 as 09 01,
// which reads as 0x0109.
const quint16 PortOutSyncType = 0x0109;
const quint16 DiscoverType = 0x0001;
// fromHex skips the space, so this is 16 bytes: a 12-byte start like that of the replies built
// below, and four zero bytes.
const QByteArray SyncBytes = QByteArray::fromHex("0401dc4a0100090100000000 00000000");

// Gives the first IPv4 entry of veth0. If the interface or an IPv4 address on it does not exist,
// the entry is empty and its address null, which the address check at the start of
// rebindToAnInterface turns into a failure.
QNetworkAddressEntry veth0Entry()
{
    const QNetworkInterface veth0 = QNetworkInterface::interfaceFromName(QStringLiteral("veth0"));
    for (const QNetworkAddressEntry& e : veth0.addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return e;
    }
    return QNetworkAddressEntry();
}

// A device-variable reply from the protocol-2 supply carrying value.
QByteArray variableReply(quint32 value)
{
    // The type at offset 6 is 0x0106. The last four bytes are a place for the supply's address,
    // filled in by the next statement.
    QByteArray reply = QByteArray::fromHex("0401dc4a0200060100000000");
    // The address goes in high byte first, unlike the type and the variable id. The id appended
    // after it, 58 02, reads as 0x0258, which is 600. The value is copied in the byte order of the
    // machine running the test.
    qToBigEndian(QHostAddress(QString::fromLatin1(NewSupply)).toIPv4Address(), reply.data() + 8);
    reply += QByteArray::fromHex("5802ffff");
    reply.append(reinterpret_cast<const char*>(&value), 4);
    return reply;
}

// Has to match the text RaylinkSignalLog writes, character for character: the id in decimal
// (0xFFFF is 65535) and the value as eight hex digits. If the log's format changes, each wait for
// a marker runs into its timeout.
QString markerLine(const char* supply)
{
    return QStringLiteral("Variable ip=%1 id=65535 value=4d41524b").arg(QLatin1String(supply));
}

} // namespace

// Runs a real endpoint against one simulator that lives as long as the test object. The two
// supplies are added once and keep their places, index 0 for protocol 2 and index 1 for protocol
// 1, while endpoint, signal log and sleep recorder are made afresh for each test and each data
// row. Tests look at both ends: the datagrams the simulator received, and the signals the endpoint
// emitted, written as text lines in the log. To show that something did not happen, they send one
// more request and wait for its effect instead of waiting for time to pass.
class RaylinkEndpointTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    Raylink* endpoint = nullptr;
    RaylinkSignalLog* log = nullptr;
    SleepRecorder* sleeps = nullptr;

    // Supply number 3, protocol 2, with two ports of two fixtures. The number shows up in the
    // generated fixture serials: 12030102 is supply 3, port 1, fixture 2. The fields set here
    // replace generated ones with values the expected log lines spell out, so a change here needs
    // the same change there.
    SupplyConfig newSupplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(3, 2, 2, 2);
        config.address = QHostAddress(QString::fromLatin1(NewSupply));
        config.mac = QByteArray::fromHex("001a2b3c4d5e");
        config.serial = 0x7F000123u;
        config.universe = 9;
        config.name = "Stage left";
        config.versionText = "VMQ #RVN-004412-00 R:00";
        config.ports[1].type = 3;
        // The BlinkScan2 rows expect these sizes in hex: 50 is 32 and 20 is 14.
        config.ports[1].fixtures[0].sizeInNodes = 50;
        config.ports[1].fixtures[1].sizeInNodes = 20;
        config.variables.insert(600, 2);
        config.variables.insert(MarkerId, MarkerValue);
        return config;
    }

    // Supply number 4, protocol 1, with one port of three fixtures. Address and marker apart, it
    // keeps the generated values, so the discovery test expects serial 80000004, universe 4 and
    // the name "Sim Supply 4".
    SupplyConfig oldSupplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(4, 1, 1, 3);
        config.address = QHostAddress(QString::fromLatin1(OldSupply));
        config.variables.insert(MarkerId, MarkerValue);
        return config;
    }

    // Waits for a supply's answer to a GetValue of the marker variable: the
    // supply answers in order and the endpoint reads in order, so every
    // reply the supply sent before has been handled too. Returns the lines
    // logged before the marker's.
    QStringList linesBeforeMarker(const char* supply)
    {
        // Call this once per supply in a test. The log is not cleared here, so a second call would
        // find the first marker line and return without waiting.
        const QString marker = markerLine(supply);
        if (!endpoint->getValue(supply, MarkerId))
            return {QStringLiteral("marker not sent")};
        // The wait runs the event loop, which lets both the simulator and the endpoint work. On
        // failure the returned text matches no expected answer, so a test that compares the result
        // fails with the reason in its output.
        if (!QTest::qWaitFor([&] { return log->lines.contains(marker); }, 5000))
            return {QStringLiteral("marker not answered")};
        QStringList before = log->lines;
        before.removeAll(marker);
        return before;
    }

    // The count runs from the last clearDatagrams, not from this call. A failed QVERIFY leaves
    // only this helper: the test is marked as failed, but its function carries on with the next
    // statement.
    void waitForSyncs(int count)
    {
        QVERIFY(simulator.waitForDatagrams(count, PortOutSyncType));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order of the two addSupply calls fixes the indexes that cleanup and the tests pass
        // to simulator.supply().
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(newSupplyConfig()), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(oldSupplyConfig()), qPrintable(simulator.errorText()));
    }

    void init()
    {
        // Has to come before the endpoint is made, because its constructor already sends syncs.
        // Clearing afterwards could throw away some of those the tests count.
        simulator.clearDatagrams();
        // Made before the endpoint and deleted after it, so the recorder is in place for the
        // endpoint's whole life.
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        log = new RaylinkSignalLog(*endpoint);
    }

    void cleanup()
    {
        // The log was built on the endpoint and goes first.
        delete log;
        delete endpoint;
        delete sleeps;
        // Tests change the supplies through requests (name, universe, variable 600) and directly
        // (EEPROM bytes). QTest calls cleanup after a failed test too, so the next one starts from
        // the known configuration either way.
        simulator.supply(0)->config() = newSupplyConfig();
        simulator.supply(1)->config() = oldSupplyConfig();
    }

    void constructionBroadcastsFiveSyncs()
    {
        waitForSyncs(5);
        // A discovery behind them shows that no further sync was sent.
        QVERIFY(endpoint->discover("10.135.136.137"));
        QVERIFY(simulator.waitForDatagrams(1, DiscoverType));

        const QList<ReceivedDatagram> syncs = simulator.datagramsOfType(PortOutSyncType);
        // waitForSyncs is satisfied once five have arrived. Only this exact count, taken after the
        // discovery came through, rules out a sixth.
        QCOMPARE(syncs.size(), 5);
        for (const ReceivedDatagram& sync : syncs) {
            QCOMPARE(sync.data.toHex(' '), SyncBytes.toHex(' '));
            QCOMPARE(sync.destination.toString(), QStringLiteral("255.255.255.255"));
            QCOMPARE(sync.receiver, int(ReceivedDatagram::ListenerIndex));
            QCOMPARE(sync.senderPort, RaylinkTestAccess::localPort(*endpoint));
        }

        QHostAddress ip, broadcast;
        // Starts at a value other than the expected 0, so the check below fails if getInterface
        // leaves the netmask untouched.
        quint32 netmask = 1;
        endpoint->getInterface(ip, netmask, broadcast);
        QCOMPARE(ip, QHostAddress(QHostAddress::AnyIPv4));
        QCOMPARE(netmask, 0u);
        QCOMPARE(broadcast.toString(), QStringLiteral("255.255.255.255"));
    }

    void discoverIsAnsweredByEverySupply()
    {
        QVERIFY(endpoint->discover("10.135.136.137"));
        QTRY_COMPARE(log->lines.size(), 2);
        QStringList lines = log->lines;
        // The two supplies may answer in either order. Sorting puts the line with mac 00... before
        // the one with 02....
        lines.sort();
        QCOMPARE(lines,
                 (QStringList{"Discover mac=001a2b3c4d5e ip=10.1.2.3 sn=7f000123 ver=2 uni=9 "
                              "version=\"VMQ #RVN-004412-00 R:00\" id=\"Stage left\"",
                              "Discover mac=02524c000104 ip=10.1.2.4 sn=80000004 ver=1 uni=4 "
                              "version=\"Simulated supply #RVN-000000-00 R:01\" id=\"Sim Supply 4\""}));
    }

    void rebindToAnInterface()
    {
        QNetworkAddressEntry veth0 = veth0Entry();
        QCOMPARE(veth0.ip().toString(), QStringLiteral("10.0.0.1"));
        // The syncs from construction must all be in before the list is cleared. A late one would
        // be counted among those of the rebind and fail the check of its destination.
        waitForSyncs(5);
        simulator.clearDatagrams();

        QVERIFY(endpoint->setInterface(veth0));
        waitForSyncs(5);
        for (const ReceivedDatagram& sync : simulator.datagramsOfType(PortOutSyncType)) {
            QCOMPARE(sync.data.toHex(' '), SyncBytes.toHex(' '));
            QCOMPARE(sync.destination.toString(), QStringLiteral("10.0.0.255"));
            QCOMPARE(sync.sender.toString(), QStringLiteral("10.0.0.1"));
        }

        QHostAddress ip, broadcast;
        quint32 netmask = 0;
        endpoint->getInterface(ip, netmask, broadcast);
        QCOMPARE(ip.toString(), QStringLiteral("10.0.0.1"));
        // The netmask is a number in host order: a prefix of 24 bits gives 0xFFFFFF00.
        QCOMPARE(netmask, 0xFFFFFF00u);
        QCOMPARE(broadcast.toString(), QStringLiteral("10.0.0.255"));

        // Discovery now announces the interface's network and still hears
        // the supplies on the rebound socket.
        QVERIFY(endpoint->discover("10.135.136.137"));
        QVERIFY(simulator.waitForDatagrams(1, DiscoverType));
        const ReceivedDatagram discover = simulator.datagramsOfType(DiscoverType).first();
        // The four bytes after the 12-byte start are the announced address. The network part comes
        // from the interface and the host part from the argument: 10.0.0 from veth0 and the final
        // 137, which is 0x89.
        QCOMPARE(discover.data.mid(12).toHex('.'), QByteArray("0a.00.00.89"));
        QCOMPARE(discover.destination.toString(), QStringLiteral("10.0.0.255"));
        QTRY_COMPARE(log->lines.size(), 2);
    }

    void socketHoldsTheAnswersOfALargeNetwork()
    {
        // A discovery makes every supply answer at once: the socket asks for
        // a buffer far above the system's default (4 MiB), and gets as much
        // of it as the system allows, on the first socket and on one
        // rebound to an interface. (The kernel reports twice the size set.)
        QFile limitFile(QStringLiteral("/proc/sys/net/core/rmem_max"));
        QVERIFY(limitFile.open(QIODevice::ReadOnly));
        const qint64 systemLimit = limitFile.readAll().trimmed().toLongLong();
        // With a system limit of 212992 bytes the socket should report 425984. With a limit of 8
        // MiB the 4 MiB asked for decide, and it should report 8388608.
        const qint64 expected = 2 * qMin<qint64>(4 << 20, systemLimit);
        QCOMPARE(ZRRigcore::RaylinkTestAccess::receiveBufferSize(*endpoint), expected);
        QNetworkAddressEntry veth0 = veth0Entry();
        // The size must be asked for again on a rebind, because a new socket starts with the
        // system's default.
        QVERIFY(endpoint->setInterface(veth0));
        QCOMPARE(ZRRigcore::RaylinkTestAccess::receiveBufferSize(*endpoint), expected);
    }

    // Bursts larger than the endpoint reads in one turn of the event loop,
    // with quiet between them: every reply is taken, also when whoever
    // listens runs the event loop while it handles one (as the windows do
    // while they show a value).
    void everyReplyOfABurstIsTaken_data()
    {
        QTest::addColumn<int>("burstSize");
        QTest::addColumn<bool>("listenerRunsEvents");
        QTest::newRow("bursts of 100") << 100 << false;
        QTest::newRow("bursts of 100, the listener running the event loop") << 100 << true;
        // What the endpoint reads in one turn (64): each turn ends with the
        // queue empty, before a read has found it so.
        QTest::newRow("bursts of exactly one turn's reading") << 64 << false;
    }

    void everyReplyOfABurstIsTaken()
    {
        QFETCH(int, burstSize);
        QFETCH(bool, listenerRunsEvents);
        const int bursts = 20;
        QUdpSocket supply;
        QVERIFY(supply.bind(QHostAddress(QString::fromLatin1(NewSupply)), 0));
        const quint16 endpointPort = RaylinkTestAccess::localPort(*endpoint);
        int taken = 0;
        connect(endpoint, &Raylink::signalDeviceVariableReply, this, [&] {
            // Counted before the nested event loop runs, so a reply handled inside it adds to a
            // count that already includes this one.
            ++taken;
            if (listenerRunsEvents)
                QCoreApplication::processEvents();
        });
        for (int burst = 0; burst < bursts; ++burst) {
            // Nothing in this loop runs the event loop, so the whole burst waits in the endpoint's
            // socket until the qWait below. That wait also makes the quiet between bursts, in
            // which no new datagram arrives to wake a reader that stopped too early.
            for (int i = 0; i < burstSize; ++i) {
                QByteArray reply = QByteArray::fromHex("0401dc4a0200060100000000");
                qToBigEndian(QHostAddress(QString::fromLatin1(NewSupply)).toIPv4Address(), reply.data() + 8);
                reply += QByteArray::fromHex("5802ffff");
                reply.append(reinterpret_cast<const char*>(&i), 4);
                QCOMPARE(supply.writeDatagram(reply, QHostAddress::LocalHost, endpointPort), qint64(reply.size()));
            }
            QTest::qWait(20);
        }
        // The total has to be exact: 20 bursts of 100 make 2000, and 20 bursts of 64 make 1280.
        QTRY_COMPARE_WITH_TIMEOUT(taken, bursts * burstSize, 5000);
    }

    // The system drops datagrams that find the receive queue full, before
    // the endpoint can see them: the endpoint tells so, from the first
    // datagram it reads after them, and tells no drop where none happened.
    void droppedDatagramsAreReported_data()
    {
        QTest::addColumn<int>("burstSize");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("a burst the queue holds") << 2 << false;
        QTest::newRow("a burst that overflows the queue") << 400 << true;
    }

    void droppedDatagramsAreReported()
    {
        QFETCH(int, burstSize);
        QFETCH(bool, dropped);
        // Shrinks the queue so that two replies still fit and 400 do not, whatever limit the
        // system sets.
        RaylinkTestAccess::setReceiveBufferSize(*endpoint, 2048);
        QUdpSocket supply;
        QVERIFY(supply.bind(QHostAddress(QString::fromLatin1(NewSupply)), 0));
        const quint16 endpointPort = RaylinkTestAccess::localPort(*endpoint);
        QList<quint32> taken;
        connect(endpoint, &Raylink::signalDeviceVariableReply, this,
                [&](quint32, quint16, quint32 value) { taken.append(value); });

        // The mark is taken before the burst, because droppedSince reports only losses noticed
        // after its mark.
        const quint32 mark = endpoint->receiveDropMark();
        for (int i = 0; i < burstSize; ++i) {
            const QByteArray reply = variableReply(quint32(i));
            QCOMPARE(supply.writeDatagram(reply, QHostAddress::LocalHost, endpointPort), qint64(reply.size()));
        }
        // Read the queue empty, then one more behind it.
        QTRY_VERIFY(!taken.isEmpty());
        // Cannot be mistaken for a reply of the burst, whose values end at 399. As datagrams are
        // read in order, taken is complete once this value is in it.
        const quint32 last = 0xFFFFFFFFu;
        supply.writeDatagram(variableReply(last), QHostAddress::LocalHost, endpointPort);
        QTRY_VERIFY(taken.contains(last));

        // With a burst of 2, all three replies arrive, and 3 < 3 is false. With 400, a loss leaves
        // fewer than 401.
        QCOMPARE(taken.size() < burstSize + 1, dropped);
        QCOMPARE(endpoint->droppedSince(mark), dropped);
        // A mark taken now already covers the losses above, so one overflow is not reported again
        // to somebody who starts waiting later.
        QVERIFY(!endpoint->droppedSince(endpoint->receiveDropMark()));
    }

    // A read whose control messages did not all fit may have lost the drop
    // count: whether datagrams were lost is unknown, which counts as a
    // drop. The messages the socket carries of itself all fit.
    void aReadMissingControlMessagesCountsAsADrop_data()
    {
        QTest::addColumn<bool>("moreMessages");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("the messages the socket carries") << false << false;
        QTest::newRow("more messages than a read has room for") << true << true;
    }

    void aReadMissingControlMessagesCountsAsADrop()
    {
        QFETCH(bool, moreMessages);
        QFETCH(bool, dropped);
        if (moreMessages)
            QVERIFY(RaylinkTestAccess::addControlMessages(*endpoint));
        QUdpSocket supply;
        QVERIFY(supply.bind(QHostAddress(QString::fromLatin1(NewSupply)), 0));
        QList<quint32> taken;
        connect(endpoint, &Raylink::signalDeviceVariableReply, this,
                [&](quint32, quint16, quint32 value) { taken.append(value); });

        const quint32 mark = endpoint->receiveDropMark();
        const QByteArray reply = variableReply(7);
        QCOMPARE(supply.writeDatagram(reply, QHostAddress::LocalHost, RaylinkTestAccess::localPort(*endpoint)),
                 qint64(reply.size()));
        // The reply itself arrives in both rows. Only the knowledge of whether others were lost
        // differs.
        QTRY_COMPARE(taken, QList<quint32>{7});
        QCOMPARE(endpoint->droppedSince(mark), dropped);
    }

    // A bind leaves the old socket's queue behind (a loss for whoever
    // awaited an answer) and starts the system's count anew: drops on the
    // new socket are still told, and none where none happened.
    void aBindStartsTheDropCountAnew()
    {
        QUdpSocket supply;
        QVERIFY(supply.bind(QHostAddress(QString::fromLatin1(NewSupply)), 0));
        QList<quint32> taken;
        connect(endpoint, &Raylink::signalDeviceVariableReply, this,
                [&](quint32, quint16, quint32 value) { taken.append(value); });
        const quint32 beforeBind = endpoint->receiveDropMark();
        QNetworkAddressEntry veth0 = veth0Entry();
        QVERIFY(endpoint->setInterface(veth0));
        // True without a single datagram read: the bind alone counts as a loss for marks taken
        // before it.
        QVERIFY(endpoint->droppedSince(beforeBind));
        // The port is asked for on each call because the bind has replaced the socket. The replies
        // go to veth0's own address, since a socket bound to that address does not receive what is
        // sent to the loopback address. The QTRY checks return from the lambda only, not from the
        // test.
        const auto sendBurst = [&](int count, quint32 last) {
            const quint16 port = RaylinkTestAccess::localPort(*endpoint);
            for (int i = 0; i < count; ++i)
                supply.writeDatagram(variableReply(quint32(i)), veth0.ip(), port);
            // Read the queue empty, then one more behind it.
            QTRY_VERIFY(!taken.isEmpty());
            supply.writeDatagram(variableReply(last), veth0.ip(), port);
            QTRY_VERIFY(taken.contains(last));
        };

        const quint32 quiet = endpoint->receiveDropMark();
        sendBurst(2, 0xFFFFFFF0u);
        QVERIFY(!endpoint->droppedSince(quiet));

        // Has to follow setInterface, as a rebind asks for the large buffer again.
        RaylinkTestAccess::setReceiveBufferSize(*endpoint, 2048);
        const quint32 flooded = endpoint->receiveDropMark();
        // Without this, the replies of the first burst would satisfy the lambda's wait for a
        // non-empty list at once, and the last reply could be sent into a queue that is still
        // full.
        taken.clear();
        sendBurst(400, 0xFFFFFFF1u);
        QVERIFY(taken.size() < 401);
        QVERIFY(endpoint->droppedSince(flooded));
    }

    void failedRebindKeepsTheInterface_data()
    {
        QTest::addColumn<bool>("firstToVeth0");
        QTest::addColumn<QString>("broadcast");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<quint32>("netmask");

        // QTest checks the type of each value against its column, so the netmasks carry the u
        // suffix to be quint32.
        QTest::newRow("after veth0 was chosen") << true << "10.0.0.255" << "10.0.0.1" << 0xFFFFFF00u;
        QTest::newRow("before any interface was chosen") << false << "255.255.255.255" << "0.0.0.0" << 0u;
    }

    void failedRebindKeepsTheInterface()
    {
        QFETCH(bool, firstToVeth0);
        QFETCH(QString, broadcast);
        QFETCH(QString, ip);
        QFETCH(quint32, netmask);

        waitForSyncs(5);
        if (firstToVeth0) {
            QNetworkAddressEntry veth0 = veth0Entry();
            QVERIFY(endpoint->setInterface(veth0));
            // Ten in all, five from construction and five from the rebind, since the list has not
            // been cleared in between. All must be in before it is, or late ones would mix with
            // the syncs expected after the failure.
            waitForSyncs(10);
        }
        simulator.clearDatagrams();

        // An address of no interface in this namespace cannot be bound.
        QNetworkAddressEntry elsewhere;
        elsewhere.setIp(QHostAddress(QStringLiteral("192.0.2.10")));
        // The address has to be set first: Qt works out the netmask for the protocol of the
        // address the entry holds at this moment.
        elsewhere.setPrefixLength(24);
        elsewhere.setBroadcast(QHostAddress(QStringLiteral("192.0.2.255")));
        MessageCapture capture;
        QVERIFY(!endpoint->setInterface(elsewhere));
        // Exactly one message: the attempt on the foreign address fails, and going back to the
        // former one does not.
        QCOMPARE(capture.linesStartingWith(QStringLiteral("bind failed: ")).size(), 1);

        // The failed call still ends in five syncs, sent to the broadcast address of the interface
        // that was kept.
        waitForSyncs(5);
        for (const ReceivedDatagram& sync : simulator.datagramsOfType(PortOutSyncType)) {
            QCOMPARE(sync.data.toHex(' '), SyncBytes.toHex(' '));
            QCOMPARE(sync.destination.toString(), broadcast);
        }
        QHostAddress keptIp, keptBroadcast;
        quint32 keptNetmask = 1;
        endpoint->getInterface(keptIp, keptNetmask, keptBroadcast);
        QCOMPARE(keptIp.toString(), ip);
        QCOMPARE(keptNetmask, netmask);
        QCOMPARE(keptBroadcast.toString(), broadcast);
    }

    void supplyAnswers_data()
    {
        QTest::addColumn<RequestCall>("send");
        QTest::addColumn<QByteArray>("supply");
        QTest::addColumn<QStringList>("answers");

        // In each row, supply names who gets the marker request and must be the supply that send
        // talks to. Only then does the marker's reply come behind all the answers. An empty list
        // means that nothing but the marker came back.
        QTest::newRow("DiscoverPorts")
            << RequestCall([](Raylink& r) { return r.discoverPorts(NewSupply); }) << QByteArray(NewSupply)
            << QStringList{"Ports ip=10.1.2.3 count=2 numbers=[1,2] types=[1,3]"};
        QTest::newRow("DiscoverPorts to a protocol-1 supply goes unanswered")
            << RequestCall([](Raylink& r) { return r.discoverPorts(OldSupply); }) << QByteArray(OldSupply)
            << QStringList();
        QTest::newRow("BlinkScan, one reply per fixture")
            << RequestCall([](Raylink& r) { return r.blinkScan(OldSupply); }) << QByteArray(OldSupply)
            << QStringList{"BlinkScan ip=10.1.2.4 sn=12040101", "BlinkScan ip=10.1.2.4 sn=12040102",
                           "BlinkScan ip=10.1.2.4 sn=12040103"};
        QTest::newRow("BlinkScan2, serials of port 1 and sizes of port 2")
            << RequestCall([](Raylink& r) { return r.blinkScan2(NewSupply); }) << QByteArray(NewSupply)
            << QStringList{"BlinkScan2SN ip=10.1.2.3 port=1 serials=[12030101,12030102]",
                           "BlinkScan2CA ip=10.1.2.3 port=2 sizes=[32,14]",
                           "BlinkScan2 ip=10.1.2.3 entries=2 more=0 [1/1/2:12030101,12030102,2/2/2:32,14]"};
        QTest::newRow("BlinkEERead")
            << RequestCall([](Raylink& r) { return r.blinkEERead(OldSupply, 0x12040102u, 0x41); })
            << QByteArray(OldSupply) << QStringList{"EERead ip=10.1.2.4 sn=12040102 addr=41 byte=03"};
        QTest::newRow("BlinkEERead of an unknown fixture goes unanswered")
            << RequestCall([](Raylink& r) { return r.blinkEERead(OldSupply, 0x0BADF00Du, 0x41); })
            << QByteArray(OldSupply) << QStringList();
        QTest::newRow("GetValue")
            << RequestCall([](Raylink& r) { return r.getValue(NewSupply, 600); }) << QByteArray(NewSupply)
            << QStringList{"Variable ip=10.1.2.3 id=600 value=00000002"};
        // The && sends the SetValue first and asks for the value only if that was sent. The single
        // line expected shows that SetValue itself brought no reply.
        QTest::newRow("SetValue is not acknowledged, GetValue reads it back")
            << RequestCall([](Raylink& r) { return r.setValue(NewSupply, 600, 0x01020304u) && r.getValue(NewSupply, 600); })
            << QByteArray(NewSupply) << QStringList{"Variable ip=10.1.2.3 id=600 value=01020304"};
    }

    void supplyAnswers()
    {
        QFETCH(RequestCall, send);
        QFETCH(QByteArray, supply);
        QFETCH(QStringList, answers);

        // A false result means the request was not sent, which is told apart here from a supply
        // that stays silent.
        QVERIFY(send(*endpoint));
        QCOMPARE(linesBeforeMarker(supply.constData()), answers);
    }

    void eepromRepliesReachAFixture()
    {
        // The fixture model listens to the endpoint's EEPROM replies.
        SimulatedSupply* supply = simulator.supply(1);
        // The two bytes make up the DMX address, high byte first: 0x01 and 0x2C give 0x012C, which
        // is 300. fixtures[2] is the third one, hence the serial ending in 03 below.
        supply->config().ports[0].fixtures[2].setByte(0x40, 0x01);
        supply->config().ports[0].fixtures[2].setByte(0x41, 0x2C);
        // The fixture takes replies only from the supply it sits behind.
        Verdalo::Testing::TestDevice device;
        // OldSupply's address as a number in host order: 0A 01 02 04 is 10.1.2.4.
        device.setAddress(0x0A010204u);
        auto* fixture = new ZRRigcore::Fixture(&device, device.getUid(), 0, 0x12040103u);
        // Signal and slot are matched by their text at run time, so a changed signature would
        // still compile. The QVERIFY catches it here.
        QVERIFY(connect(endpoint, SIGNAL(signalBlinkEEReadResponse(quint32, quint32, uchar, uchar)), fixture,
                        SLOT(handleSignalBlinkEEReadResponse(quint32, quint32, uchar, uchar))));

        QVERIFY(endpoint->blinkEERead(OldSupply, 0x12040103u, 0x40));
        QVERIFY(endpoint->blinkEERead(OldSupply, 0x12040103u, 0x41));
        // One wait of 200 for each read. It is checked before the marker request goes out, so it
        // covers the two reads alone.
        QCOMPARE(sleeps->waits(), (QList<int>{200, 200}));
        // Used only for its wait; the result is not looked at. Both replies have reached the
        // fixture by the time the marker's is logged.
        linesBeforeMarker(OldSupply);
        QVERIFY(fixture->dmxAddressQueried());
        QCOMPARE(int(fixture->dmxAddress()), 300);
    }

    void supplyTakesNameAndUniverse()
    {
        QVERIFY(endpoint->setName(NewSupply, "Truss 2"));
        QVERIFY(endpoint->setUniverse(NewSupply, 77));
        // The checks below read the supply's own state, so the supply must have handled both
        // requests first. Its answer to a later request shows that it has.
        linesBeforeMarker(NewSupply);
        QCOMPARE(simulator.supply(0)->config().name, QByteArray("Truss 2"));
        QCOMPARE(simulator.supply(0)->config().universe, 77u);
    }

    void receivedLengthBoundsTheDecoder()
    {
        // Through the socket: a short reply is dropped although the receive
        // buffer behind it is large, and a datagram longer than the buffer
        // is read as far as the buffer goes.
        SimulatedSupply* supply = simulator.supply(0);
        // The endpoint has not been rebound here and listens on all addresses, so it also hears
        // what is sent to this one.
        const QHostAddress to(QStringLiteral("10.1.0.1"));
        const quint16 port = RaylinkTestAccess::localPort(*endpoint);
        // These are 32 bytes, up to and including the universe: serial 01 00 00 80 reads as
        // 80000001 and universe 05 00 00 00 as 5. Texts would follow from here.
        const QByteArray discoverStart =
            QByteArray::fromHex("0401dc4a01000200 0a010203 0a010203 001a2b3c4d5e 0200 01000080 05000000");

        MessageCapture capture;
        // One byte less than the fixed part, so the universe is incomplete. A decoder that went by
        // the buffer instead of the received length would log a second Discover line.
        QVERIFY(supply->sendDatagram(discoverStart.left(31), to, port));
        QVERIFY(supply->sendDatagram(discoverStart + QByteArray(5000, 'v'), to, port));
        // The second datagram has 5032 bytes. What is left of it is a version of 511 characters
        // and an empty id.
        QCOMPARE(linesBeforeMarker(NewSupply),
                 QStringList{QStringLiteral("Discover mac=001a2b3c4d5e ip=10.1.2.3 sn=80000001 ver=2 uni=5 "
                                            "version=\"%1\" id=\"\"")
                                 .arg(QString(511, 'v'))});
        QVERIFY(capture.contains(QStringLiteral("Raylink: dropped short reply of type 0x0002 (31 bytes) from %1")
                                     .arg(QLatin1String(NewSupply))));
    }
};

VERDALO_TEST_MAIN(RaylinkEndpointTest)
#include "tst_raylinkendpoint.moc"
