// The Raylink socket's batched sends on a real socket, received by the
// simulator's listener in the private namespace: runs of datagrams to one
// destination with one length go as segmented messages, cut where the
// destination or the length changes, where a message would grow too long
// for the system and where a batch ends, and every datagram arrives on its
// own with its bytes, to its address, in the order sent. A link slower than
// the sends fills the send buffer: the socket waits for it to drain rather
// than drop, within its budget, and counts and reports once what it still
// could not send.

#include "messagecapture.h"
#include "raylink/rsocket.h"
#include "raylinksimulator.h"
#include "segmentedmessages.h"
#include "testenvironment.h"
#include "throttledlink.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

using Verdalo::Testing::datagramsIn;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::ThrottledLink;
using ZRRigcore::RSocket;

namespace {

const quint32 FirstAddress = 0x0A010901u;  // 10.1.9.1
const quint32 SecondAddress = 0x0A010902u; // 10.1.9.2
// Beyond veth0, on the throttled link.
const quint32 DistantAddress = 0x0A000002u; // 10.0.0.2
const QString ThrottledDevice = QStringLiteral("veth0");
const QString WriteError = QStringLiteral("RSocket write error: ");

// One datagram of a case: where it goes, how long it is, and whether its
// bytes lie apart from the previous datagram's in memory.
struct Planned {
    quint32 destination;
    int length;
    bool apart;
};
using PlannedList = QList<Planned>;

PlannedList repeated(int count, quint32 destination, int length, bool apart = false)
{
    PlannedList list;
    for (int i = 0; i < count; ++i)
        list << Planned{destination, length, apart};
    return list;
}

// The batch calls the socket made: for each, the number of datagrams in
// each of its messages.
struct BatchShapes
{
    static QStringList calls;

    static int send(int descriptor, mmsghdr* messages, unsigned int count, int flags)
    {
        QStringList shape;
        for (unsigned int i = 0; i < count; ++i)
            shape << QString::number(datagramsIn(messages[i].msg_hdr));
        calls << shape.join(QLatin1Char(' '));
        return ::sendmmsg(descriptor, messages, count, flags);
    }
};
QStringList BatchShapes::calls;

// Passes batches on and counts the ones the system refused with a full
// send buffer.
struct FullBuffers
{
    static int met;

    static int send(int descriptor, mmsghdr* messages, unsigned int count, int flags)
    {
        const int sent = ::sendmmsg(descriptor, messages, count, flags);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            ++met;
        return sent;
    }
};
int FullBuffers::met = 0;

int sendBufferOf(const RSocket& socket)
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &bytes, &length) != 0)
        return -1;
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(PlannedList)

class RSocketBatchesTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator network;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(network.listen(), qPrintable(network.errorText())); }

    void cleanup() { RSocket::installBatchSend(nullptr); }

    void cleanupTestCase() { ThrottledLink::lift(ThrottledDevice); }

    void runsGoSegmented_data()
    {
        QTest::addColumn<PlannedList>("planned");
        QTest::addColumn<QStringList>("expectedCalls");

        QTest::newRow("a run to one destination") << repeated(10, FirstAddress, 536) << QStringList{"10"};
        QTest::newRow("runs cut where the destination or the length changes")
            << (repeated(2, FirstAddress, 536) + repeated(2, SecondAddress, 536) + repeated(1, SecondAddress, 300)
                + repeated(1, SecondAddress, 536) + repeated(1, FirstAddress, 536))
            << QStringList{"2 2 1 1 1"};
        QTest::newRow("a lone datagram between two runs")
            << (repeated(2, FirstAddress, 536) + repeated(1, SecondAddress, 536) + repeated(2, FirstAddress, 536))
            << QStringList{"2 1 2"};
        QTest::newRow("a shorter last datagram goes alone")
            << (repeated(3, FirstAddress, 536) + repeated(1, FirstAddress, 100)) << QStringList{"3 1"};
        QTest::newRow("a run whose bytes lie apart") << repeated(4, FirstAddress, 536, true) << QStringList{"4"};
        // 46 datagrams of 1,400 bytes are the most within 65,507.
        QTest::newRow("a run longer than one message carries")
            << repeated(RSocket::MaxBatch, FirstAddress, 1400) << QStringList{"46 18"};
        QTest::newRow("a run longer than one batch")
            << repeated(100, SecondAddress, 100) << QStringList{"64", "36"};
    }

    void runsGoSegmented()
    {
        QFETCH(PlannedList, planned);
        QFETCH(QStringList, expectedCalls);

        // The datagrams' bytes, each after the previous one but where it
        // lies apart; each datagram's bytes are its own.
        std::vector<char> memory;
        QList<int> offsets;
        for (int i = 0; i < planned.size(); ++i) {
            if (planned.at(i).apart)
                memory.resize(memory.size() + 8, '\0');
            offsets << int(memory.size());
            for (int k = 0; k < planned.at(i).length; ++k)
                memory.push_back(char((i * 31 + k * 7) & 0xFF));
            // No Raylink request type the simulator would answer.
            if (planned.at(i).length >= 8)
                std::memset(&memory[size_t(offsets.last()) + 6], 0xEE, 2);
        }
        std::vector<RSocket::OutgoingDatagram> datagrams;
        QStringList sent;
        for (int i = 0; i < planned.size(); ++i) {
            const char* data = memory.data() + offsets.at(i);
            datagrams.push_back({planned.at(i).destination, data, planned.at(i).length});
            sent << QHostAddress(planned.at(i).destination).toString() + " "
                        + QString::fromLatin1(QByteArray(data, planned.at(i).length).toHex());
        }

        RSocket socket(nullptr);
        BatchShapes::calls.clear();
        RSocket::installBatchSend(&BatchShapes::send);
        network.clearDatagrams();
        QCOMPARE(socket.sendEach(datagrams.data(), int(datagrams.size())), planned.size());
        QCOMPARE(BatchShapes::calls, expectedCalls);

        QTRY_COMPARE(network.datagrams().size(), planned.size());
        QStringList received;
        for (const ReceivedDatagram& datagram : network.datagrams())
            received << datagram.destination.toString() + " " + QString::fromLatin1(datagram.data.toHex());
        QCOMPARE(received, sent);
    }

    // The socket asks for a send buffer that holds the burst announced, and
    // never for less than it asked before; the system may give less.
    void sendBufferHoldsTheBurst()
    {
        RSocket socket(nullptr);
        const int before = sendBufferOf(socket);
        QVERIFY(before > 0);
        const int burst = 16 * before;
        socket.reserveSendBuffer(burst);
        const int grown = sendBufferOf(socket);
        QVERIFY2(grown > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(grown)));
        socket.reserveSendBuffer(burst / 4);
        QCOMPARE(sendBufferOf(socket), grown);
    }

    // A link that drains slowly: datagrams the socket cannot hand over at
    // once wait for room. A burst the link drains within the wait budget
    // goes whole, batched or one datagram at a time; of a burst it cannot,
    // what is left is dropped, counted, and reported in one line.
    void fullSendBufferWaits_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("batched");
        QTest::addColumn<bool>("drainsInTime");
        QTest::addColumn<QString>("rate");
        // 100 Mbit/s takes 200 datagrams of 536 bytes in about 10 ms, well
        // within the budget. 10 Mbit/s takes one in about 430 µs, longer
        // than a send takes even on a loaded machine, so 4,000 (about 1.7 s)
        // fill the buffer faster than it drains, far beyond the budget.
        QTest::newRow("batched, drained within the wait") << 200 << true << true << QStringLiteral("100mbit");
        QTest::newRow("one at a time, drained within the wait") << 200 << false << true << QStringLiteral("100mbit");
        QTest::newRow("batched, more than the wait allows") << 4000 << true << false << QStringLiteral("10mbit");
        QTest::newRow("one at a time, more than the wait allows") << 4000 << false << false << QStringLiteral("10mbit");
    }

    void fullSendBufferWaits()
    {
        QFETCH(int, count);
        QFETCH(bool, batched);
        QFETCH(bool, drainsInTime);
        QFETCH(QString, rate);
        QVERIFY(ThrottledLink::throttle(ThrottledDevice, rate));
        QVERIFY(ThrottledLink::routeToVeth1(QHostAddress(DistantAddress)));

        std::vector<char> bytes(536, '\x5A');
        std::vector<RSocket::OutgoingDatagram> datagrams(size_t(count), {DistantAddress, bytes.data(), 536});
        RSocket socket(nullptr);
        // The smallest buffer the system allows, which a few datagrams fill.
        const int smallest = 1;
        QCOMPARE(::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
        FullBuffers::met = 0;
        RSocket::installBatchSend(&FullBuffers::send);
        const qint64 receivedBefore = ThrottledLink::bytesReceivedByVeth1();
        QVERIFY(receivedBefore >= 0);
        const qint64 droppedBefore = ThrottledLink::packetsDroppedBy(ThrottledDevice);

        MessageCapture capture;
        QElapsedTimer sending;
        sending.start();
        int taken = 0;
        if (batched) {
            taken = socket.sendEach(datagrams.data(), count);
            QVERIFY2(FullBuffers::met > 0, "the send buffer was never full");
        } else {
            for (const RSocket::OutgoingDatagram& datagram : datagrams)
                taken += socket.sendTo(datagram.destination, datagram.data, datagram.length) ? 1 : 0;
        }

        QCOMPARE(quint64(count - taken), socket.refusedDatagrams());
        const QStringList errors = capture.linesStartingWith(WriteError);
        if (drainsInTime) {
            QCOMPARE(taken, count);
            QCOMPARE(errors, QStringList());
        } else {
            QVERIFY(taken > 0);
            QVERIFY(taken < count);
            // One line for every second begun, whatever the count.
            QVERIFY(!errors.isEmpty());
            QVERIFY(errors.size() <= 1 + sending.elapsed() / 1000);
        }
        // What the socket took left the link; the link dropped none of it.
        QTRY_VERIFY(ThrottledLink::bytesReceivedByVeth1() - receivedBefore >= qint64(taken) * 536);
        QCOMPARE(ThrottledLink::packetsDroppedBy(ThrottledDevice), droppedBefore);
    }
};

VERDALO_TEST_MAIN(RSocketBatchesTest)
#include "tst_rsocketbatches.moc"
