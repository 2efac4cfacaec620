// The Raylink socket's batched sends on a real socket, received by the
// simulator's listener in the private namespace: runs of datagrams to one
// destination with one length go as segmented messages, cut where the
// destination or the length changes, where a message would grow too long
// for the system and where a batch ends, and every datagram arrives on its
// own with its bytes, to its address, in the order sent.

#include "raylink/rsocket.h"
#include "raylinksimulator.h"
#include "segmentedmessages.h"
#include "testenvironment.h"

#include <QtTest>

#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

using Verdalo::Testing::datagramsIn;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using ZRRigcore::RSocket;

namespace {

const quint32 FirstAddress = 0x0A010901u;  // 10.1.9.1
const quint32 SecondAddress = 0x0A010902u; // 10.1.9.2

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

} // namespace

Q_DECLARE_METATYPE(PlannedList)

class RSocketBatchesTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator network;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(network.listen(), qPrintable(network.errorText())); }

    void cleanup() { RSocket::installBatchSend(nullptr); }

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
};

VERDALO_TEST_MAIN(RSocketBatchesTest)
#include "tst_rsocketbatches.moc"
