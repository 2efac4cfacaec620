// Whatever a show player sends back, every operation ends with an error code:
// valid answers cut at every length and random byte streams, with the
// sanitizers watching for reads and writes past any buffer.

#include "ccx3usbinterface.h"
#include "fakeftdibus.h"
#include "showplayerpeer.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;

namespace {

// Answers like the simulated show player, or, when armed, with the first
// bytes of that answer only, or with bytes chosen by the test.
class TamperingPeer : public FtdiChipPeer
{
public:
    ShowPlayerPeer player;
    // A negative value means no cut, while 0 is a real cut that leaves nothing of the answer. When
    // replacement is set, it wins over the cut.
    int cutAt = -1;
    std::function<QByteArray()> replacement;
    // Holds the answer as the player gave it, before any tampering, so a test can learn its full
    // length.
    QByteArray lastAnswer;

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override
    {
        // Bytes may still be waiting from earlier, so the new answer is whatever was added behind
        // them.
        const int before = chip.pendingReply().size();
        player.received(chip, bytes);
        lastAnswer = chip.pendingReply().mid(before);
        if (cutAt < 0 && !replacement)
            return;
        // The purge also removes those older bytes, leaving the host with the tampered answer
        // alone.
        chip.purge(FT_PURGE_RX);
        chip.queueReply(replacement ? replacement() : lastAnswer.left(cutAt));
    }
};

// An operation that writes into guarded buffers; false when a guard changed.
using Operation = std::function<Cx3USB_Error(CCx3USBInterface&, bool* guardsIntact)>;

// The usable part comes first, then 16 marker bytes. A small overrun changes a marker and is
// reported by name, even though it stays within the allocation and a sanitizer would not see it.
QByteArray guarded(int size)
{
    return QByteArray(size, '\0') + QByteArray(16, '#');
}

bool guardIntact(const QByteArray& buffer, int size)
{
    return buffer.mid(size) == QByteArray(16, '#');
}

// Operations without a guarded buffer never touch the flag, so the caller has to set it to true
// before each run. The handle in "read" is a fixed 1, the one the cutting test gets from its own
// open.
QList<QPair<const char*, Operation>> operations()
{
    return {
        {"getDateTime", [](CCx3USBInterface& c, bool*) { tm t = {}; return c.getDateTime(&t); }},
        {"getFirmwareVersion", [](CCx3USBInterface& c, bool*) { quint32 v = 0; return c.getFirmwareVersion(&v); }},
        {"getButtonData",
         [](CCx3USBInterface& c, bool* ok) {
             QByteArray b = guarded(10);
             const Cx3USB_Error e = c.getButtonData(reinterpret_cast<uchar*>(b.data()));
             *ok = guardIntact(b, 10);
             return e;
         }},
        {"getButtonCal",
         [](CCx3USBInterface& c, bool* ok) {
             QByteArray b = guarded(21);
             const Cx3USB_Error e = c.getButtonCal(reinterpret_cast<uchar*>(b.data()));
             *ok = guardIntact(b, 21);
             return e;
         }},
        {"getPref", [](CCx3USBInterface& c, bool*) { short v = 0; return c.getPref(1, &v); }},
        {"getExpansionPortData",
         [](CCx3USBInterface& c, bool* ok) {
             QByteArray b = guarded(8);
             // The capacity has to be in range afterwards on failure as well, since a caller could
             // use it to walk the buffer.
             int length = 8;
             const Cx3USB_Error e = c.getExpansionPortData(1, reinterpret_cast<uchar*>(b.data()), &length);
             *ok = guardIntact(b, 8) && length >= 0 && length <= 8;
             return e;
         }},
        {"getMemoryInfo", [](CCx3USBInterface& c, bool*) { Cx3USB_MemoryInfo m; return c.getMemoryInfo(&m); }},
        {"open",
         [](CCx3USBInterface& c, bool*) {
             int h = 0;
             return c.open(1, -1, reinterpret_cast<const uchar*>("DATA.BIN"), &h);
         }},
        {"read",
         [](CCx3USBInterface& c, bool* ok) {
             QByteArray b = guarded(100);
             uint got = 0;
             const Cx3USB_Error e = c.read(1, 100, reinterpret_cast<uchar*>(b.data()), &got);
             *ok = guardIntact(b, 100) && got <= 100;
             return e;
         }},
        {"ls",
         [](CCx3USBInterface& c, bool*) {
             std::vector<Cx3USB_FileInfo> files;
             return c.ls(-1, files);
         }},
        {"setPref", [](CCx3USBInterface& c, bool*) { return c.setPref(1, 2); }},
        {"disconnect then connect",
         [](CCx3USBInterface& c, bool*) {
             // The result of disconnect is dropped and that of connect counts. Both answers are
             // tampered with, and lastAnswer ends up holding the one to connect.
             c.disconnect();
             return c.connect();
         }},
    };
}

bool isKnownCode(Cx3USB_Error error)
{
    // A result outside this list, such as 9, fails the test even if it looks like an ordinary
    // error.
    static const QList<int> codes{0, 1, 2, 3, 8, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    return codes.contains(int(error));
}

} // namespace

class TestCCx3USBRobustness : public QObject
{
    Q_OBJECT

private slots:
    void answersCutAtEveryLength_data()
    {
        QTest::addColumn<int>("operation");
        // The rows carry an index because a test column needs a type known to Qt's meta-type
        // system. operations() builds the same order each time, so the index stays valid.
        for (int i = 0; i < operations().size(); ++i)
            QTest::newRow(operations().at(i).first) << i;
    }

    void answersCutAtEveryLength()
    {
        QFETCH(int, operation);
        const Operation run = operations().at(operation).second;
        SleepRecorder sleeps;
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setLogging(false);
        TamperingPeer peer;
        peer.player.setFile("DATA.BIN", QByteArray(65536, '\x5A'));
        chip.setPeer(&peer);
        CCx3USBInterface cx3(0, 0);
        QCOMPARE(cx3.connect(), Cx3USB_Ok);
        int handle = 0;
        QCOMPARE(cx3.open(1, -1, reinterpret_cast<const uchar*>("DATA.BIN"), &handle), Cx3USB_Ok);
        // The "read" operation relies on this number.
        QCOMPARE(handle, 1);

        bool intact = true;
        // The uncut run comes first: it shows that the operation works here and leaves the full
        // answer length in lastAnswer.
        QCOMPARE(run(cx3, &intact), Cx3USB_Ok);
        const int whole = peer.lastAnswer.size();
        // With an empty answer the loop below would not run once and the test would pass without
        // checking anything.
        QVERIFY(whole > 0);
        // Stops one short of the whole: an answer of 20 bytes is cut at 0 to 19, since a cut at 20
        // would be the full answer and succeed.
        for (int cut = 0; cut < whole; ++cut) {
            peer.cutAt = cut;
            intact = true;
            const Cx3USB_Error result = run(cx3, &intact);
            // Lifted before the checks, because the reconnect below needs complete answers.
            peer.cutAt = -1;
            QVERIFY2(result != Cx3USB_Ok, qPrintable(QStringLiteral("answer cut at %1 of %2").arg(cut).arg(whole)));
            QVERIFY(isKnownCode(result));
            QVERIFY(intact);
            // The connection is whole again for the next cut.
            if (cx3.getState() != Cx3USB_Connected)
                QCOMPARE(cx3.connect(), Cx3USB_Ok);
        }
    }

    void randomByteStreams()
    {
        SleepRecorder sleeps;
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setLogging(false);
        TamperingPeer peer;
        chip.setPeer(&peer);
        CCx3USBInterface cx3(0, 0);
        QCOMPARE(cx3.connect(), Cx3USB_Ok);

        // A fixed seed gives the same streams on each run, so a failing round can be repeated.
        QRandomGenerator random(20261217);
        // Pieces that make a stream look like packets often enough to reach
        // the deeper checks.
        const QList<QByteArray> pieces{QByteArray::fromHex("6f62755a"), QByteArray::fromHex("bcbc"),
                                       QByteArray::fromHex("bc00"), QByteArray::fromHex("0401"),
                                       QByteArray::fromHex("0000"), QByteArray::fromHex("ffff")};
        const std::function<QByteArray()> randomStream = [&random, &pieces]() {
            QByteArray stream;
            // Between 0 and 39 parts, about a third of them ready-made pieces of 2 or 4 bytes. A
            // stream is thus at most 39 * 4 = 156 bytes long and can also be empty, which looks
            // like silence.
            const int parts = int(random.bounded(40));
            for (int i = 0; i < parts; ++i) {
                if (random.bounded(3) == 0)
                    stream.append(pieces.at(int(random.bounded(pieces.size()))));
                else
                    stream.append(char(random.bounded(256)));
            }
            return stream;
        };
        // Armed after the first connect, which needs a proper acknowledgement.
        peer.replacement = randomStream;
        const auto all = operations();
        for (int round = 0; round < 10000; ++round) {
            const auto& operation = all.at(int(random.bounded(all.size())));
            bool intact = true;
            const Cx3USB_Error result = operation.second(cx3, &intact);
            // Success is allowed here, unlike with cut answers, because a random stream could
            // happen to be a valid one.
            QVERIFY2(isKnownCode(result), operation.first);
            QVERIFY2(intact, operation.first);
            if (cx3.getState() != Cx3USB_Connected) {
                // Reconnecting needs the real player for a moment. Staying disconnected would make
                // the following rounds end early without reading a single random byte.
                peer.replacement = nullptr;
                QCOMPARE(cx3.connect(), Cx3USB_Ok);
                peer.replacement = randomStream;
            }
        }
    }
};

VERDALO_TEST_MAIN(TestCCx3USBRobustness)
#include "tst_ccx3usbrobustness.moc"
