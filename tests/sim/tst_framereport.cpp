// raylink-sim's report of what the lights were given: the frames the device
// library sends, as simulated supplies of either protocol receive them,
// counted per output and period with the first channels of the last one,
// and an output that falls silent reported once.

#include "framereport.h"
#include "simulatedrig.h"
#include "testenvironment.h"

#include "rigcore.h"

#include <QtTest>

using namespace Verdalo::Testing;

namespace {

// One frame the library is asked to send: to which of the test's supplies,
// to which output index, and its channels.
struct Send
{
    int supply;
    int portIndex;
    QByteArray channels;
};
using Sends = QList<Send>;

QByteArray counting(int length)
{
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char(i + 1);
    return data;
}

} // namespace

Q_DECLARE_METATYPE(Sends)

class FrameReportTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    // The test's supplies: protocol 2 with two outputs (PortOut to each),
    // protocol 1 (one DmxOut for all of them).
    QList<int> uids;
    FrameReport* report = nullptr;

    ZRRigcore::Rigcore& facade() { return rig.facade(); }

    // Sends the frames through the library and returns once every supply
    // has received them.
    bool send(const Sends& sends)
    {
        for (const Send& frame : sends) {
            if (!facade().sendBuffer(uids.at(frame.supply), frame.portIndex,
                                     reinterpret_cast<const uchar*>(frame.channels.constData()),
                                     frame.channels.size()))
                return false;
        }
        for (int supply = 0; supply < uids.size(); ++supply) {
            if (!rig.simulator().flush(supply))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
        const QByteArray version("Simulated supply #RVN-000000-00 R:01");
        uids << rig.discover(rig.nextSupply(0x20000001u, version, 2))
             << rig.discover(rig.nextSupply(0x20000002u, version, 1));
        QVERIFY(!uids.contains(-1));
        facade().setLivePlay(true);
        connect(&rig.simulator(), &RaylinkSimulator::datagramRecorded, this, [this](int position) {
            if (report)
                report->take(rig.simulator().datagrams().at(position));
        });
    }

    void init()
    {
        rig.simulator().clearDatagrams();
        report = new FrameReport;
    }

    void cleanup()
    {
        delete report;
        report = nullptr;
    }

    void linesOfOnePeriod_data()
    {
        QTest::addColumn<Sends>("sends");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("one frame") << Sends{{0, 0, QByteArray::fromHex("ff0000")}}
                                   << QStringList{"supply 1 output 1: 1 frame, first channels ff 00 00"};
        QTest::newRow("the last frame's channels")
            << Sends{{0, 1, QByteArray::fromHex("ff0000")}, {0, 1, QByteArray::fromHex("00ff00")},
                     {0, 1, QByteArray::fromHex("0000ff")}}
            << QStringList{"supply 1 output 2: 3 frames, first channels 00 00 ff"};
        QTest::newRow("a longer frame shows its start")
            << Sends{{0, 0, counting(512)}}
            << QStringList{"supply 1 output 1: 1 frame, first channels 01 02 03 04 05 06 07 08 09 0a 0b 0c ..."};
        QTest::newRow("exactly the channels shown") << Sends{{0, 0, counting(FrameReport::ShownChannels)}}
                                                    << QStringList{"supply 1 output 1: 1 frame, first channels 01 02 "
                                                                   "03 04 05 06 07 08 09 0a 0b 0c"};
        QTest::newRow("each output apart, in order")
            << Sends{{0, 1, QByteArray::fromHex("02")}, {0, 0, QByteArray::fromHex("01")},
                     {0, 1, QByteArray::fromHex("03")}}
            << QStringList{"supply 1 output 1: 1 frame, first channels 01",
                           "supply 1 output 2: 2 frames, first channels 03"};
        QTest::newRow("protocol 1: every output")
            << Sends{{1, 0, QByteArray::fromHex("102030")}, {1, 0, QByteArray::fromHex("405060")}}
            << QStringList{"supply 2 every output: 2 frames, first channels 40 50 60"};
        QTest::newRow("two supplies") << Sends{{1, 0, QByteArray::fromHex("aa")}, {0, 0, QByteArray::fromHex("bb")}}
                                      << QStringList{"supply 1 output 1: 1 frame, first channels bb",
                                                     "supply 2 every output: 1 frame, first channels aa"};
        QTest::newRow("nothing sent") << Sends{} << QStringList{};
    }

    void linesOfOnePeriod()
    {
        QFETCH(Sends, sends);
        QFETCH(QStringList, lines);
        QVERIFY(send(sends));
        QCOMPARE(report->endPeriod(), lines);
    }

    // Only frames that a supply received count: not its other requests (a
    // listing of its outputs here), and not a frame that reached only the
    // broadcast listener, which no supply puts on its outputs.
    void onlyFramesASupplyReceivedCount()
    {
        facade().discoverPorts(uids.at(0));
        QVERIFY(rig.settle(rig.simulator().supply(0)));
        QVERIFY(send({{0, 0, QByteArray::fromHex("ff")}}));
        QCOMPARE(report->endPeriod(), QStringList{"supply 1 output 1: 1 frame, first channels ff"});

        const QList<ReceivedDatagram> received = rig.simulator().datagramsReceivedBy(0);
        QVERIFY(received.size() >= 2);
        ReceivedDatagram broadcast = received.last();
        broadcast.receiver = ReceivedDatagram::ListenerIndex;
        report->take(broadcast);
        QCOMPARE(report->endPeriod(), QStringList{"supply 1 output 1: no frames"});
    }

    // Each period counts its own frames; an output that stops receiving is
    // reported once, then no more.
    void periods()
    {
        QVERIFY(send({{0, 0, QByteArray::fromHex("01")}, {0, 1, QByteArray::fromHex("02")},
                      {1, 0, QByteArray::fromHex("03")}}));
        QCOMPARE(report->endPeriod(), (QStringList{"supply 1 output 1: 1 frame, first channels 01",
                                                   "supply 1 output 2: 1 frame, first channels 02",
                                                   "supply 2 every output: 1 frame, first channels 03"}));
        QVERIFY(send({{0, 0, QByteArray::fromHex("04")}, {0, 0, QByteArray::fromHex("05")}}));
        QCOMPARE(report->endPeriod(), (QStringList{"supply 1 output 1: 2 frames, first channels 05",
                                                   "supply 1 output 2: no frames",
                                                   "supply 2 every output: no frames"}));
        QVERIFY(send({}));
        QCOMPARE(report->endPeriod(), QStringList{"supply 1 output 1: no frames"});
        QCOMPARE(report->endPeriod(), QStringList{});
        QVERIFY(send({{0, 1, QByteArray::fromHex("06")}}));
        QCOMPARE(report->endPeriod(), QStringList{"supply 1 output 2: 1 frame, first channels 06"});
    }
};

VERDALO_TEST_MAIN(FrameReportTest)
#include "tst_framereport.moc"
