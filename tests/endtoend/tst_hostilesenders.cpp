// Another host on the LAN sends the program replies in the name of the
// supply it drives: spoofed scan lists, a spoofed discovery reply for the
// supply's MAC address, the node-count overflow pair, and a flood of junk.
// Through the real program and library beside simulated supplies, the
// driven supply must go on receiving the effect's frames at the timer's
// rate with the effect's bytes: no black frame, no rename, no frames sent
// elsewhere, few diagnostic lines, and no growth of memory.

#include "common/baseframe.h"
#include "messagecapture.h"
#include "peakresident.h"
#include "raylink/raylinkmovecheck.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <random>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::peakResidentKb;
using Verdalo::Testing::resetPeakResident;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;

namespace {

const quint16 PortOutType = 0x0108;
const quint16 SetNameType = 0x0006;
const quint16 DiscoverType = 0x0001;
const int TimerMs = 50;
const int MeasureMs = 2000;
const QHostAddress HijackAddress(QStringLiteral("10.1.250.250"));

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// A reply header naming the given address in its address word.
QByteArray replyHeader(quint16 type, const QHostAddress& named)
{
    QByteArray out = QByteArray::fromHex("0401dc4a0100");
    out.append(char(type & 0xFF)).append(char(type >> 8));
    QByteArray word(4, '\0');
    qToBigEndian(named.toIPv4Address(), word.data());
    return out + word;
}

// Fifteen entries of 63 serials each: a 3.9 kB list.
QByteArray longScanList(const QHostAddress& named)
{
    QByteArray out = replyHeader(0x0208, named) + QByteArray::fromHex("0f000000");
    quint32 serial = 0x0D000000u;
    for (int entry = 0; entry < 15; ++entry) {
        out.append(char(1 + entry % 2)).append(char(1)).append(char(252)).append('\0');
        for (int i = 0; i < 63; ++i)
            out += le32(serial++);
    }
    return out;
}

QByteArray overflowList(const QHostAddress& named)
{
    return replyHeader(0x0208, named) + QByteArray::fromHex("01000000 02020800") + le32(0x7FFFFFFFu)
           + le32(0x7FFFFFFFu);
}

QByteArray discoveryReply(const SupplyConfig& config, const QHostAddress& named,
                          const QByteArray& name = QByteArrayLiteral("Hijacked"))
{
    QByteArray body(4, '\0');
    qToBigEndian(named.toIPv4Address(), body.data());
    body += config.mac;
    QByteArray fields(10, '\0');
    qToLittleEndian(config.protocolVersion, fields.data());
    qToLittleEndian(config.serial, fields.data() + 2);
    qToLittleEndian(config.universe, fields.data() + 6);
    return replyHeader(0x0002, named) + body + fields + config.versionText + '\0' + name + '\0';
}

// Sends junk from the stranger's address as fast as it can, up to a rate,
// on a thread of its own so that the program's thread only receives. With a
// burst size the junk comes in bursts of that many, each sent at once and
// followed by a pause.
class JunkSender : public QThread
{
public:
    JunkSender(QHostAddress from, QHostAddress to, quint16 port, QHostAddress named, int perSecond, int ms,
               int burstSize = 0)
        : source(std::move(from))
        , target(std::move(to))
        , targetPort(port)
        , victim(std::move(named))
        , rate(perSecond)
        , durationMs(ms)
        , burst(burstSize)
    {
    }

    std::atomic<qint64> sent{0};

protected:
    void run() override
    {
        QUdpSocket socket;
        if (!socket.bind(source, 0))
            return;
        std::mt19937 random(17);
        const quint16 types[] = {0x0002, 0x000B, 0x0106, 0x010B, 0x0202, 0x0204, 0x0205, 0x0206, 0x0208, 0x7777};
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < durationMs) {
            // Paced in steps of a millisecond, or a burst at a time.
            const qint64 due = burst > 0 ? (clock.elapsed() * rate / 1000 / burst + 1) * burst
                                         : clock.elapsed() * rate / 1000;
            if (sent >= due) {
                QThread::usleep(200);
                continue;
            }
            const quint16 type = types[random() % (sizeof types / sizeof types[0])];
            QByteArray junk = replyHeader(type, random() % 2 ? victim : source);
            const int length = int(random() % 64);
            for (int i = 0; i < length; ++i)
                junk.append(char(random()));
            // Now and then one too short even for the type field.
            if (random() % 8 == 0)
                junk.truncate(int(random() % 8));
            socket.writeDatagram(junk, target, targetPort);
            ++sent;
        }
    }

private:
    QHostAddress source;
    QHostAddress target;
    quint16 targetPort;
    QHostAddress victim;
    int rate;
    int durationMs;
    int burst;
};

} // namespace

class HostileSendersTest : public QObject, private StartedProgram
{
    Q_OBJECT

    SimulatedSupply* driven = nullptr;
    SimulatedSupply* stranger = nullptr;
    SimulatedSupply* hijackTarget = nullptr;
    SimulatedSupply* neighbour = nullptr;

    QList<PortOutFrame> framesAt(SimulatedSupply* supply)
    {
        QList<PortOutFrame> frames;
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            if (frame.receiver == supply->index())
                frames << frame;
        }
        return frames;
    }

    QList<PortOutFrame> framesAt(SimulatedSupply* supply, const QList<PortOutFrame>& frames)
    {
        QList<PortOutFrame> at;
        for (const PortOutFrame& frame : frames) {
            if (frame.receiver == supply->index())
                at << frame;
        }
        return at;
    }

    int received(SimulatedSupply* supply, quint16 type)
    {
        int count = 0;
        for (const ReceivedDatagram& datagram : rig.simulator().datagramsReceivedBy(supply->index()))
            count += datagram.type() == type ? 1 : 0;
        return count;
    }

    QByteArray effectBytes(int* startCode)
    {
        BaseFrame* frame = VerdaloProTestAccess::currentFrame(*window);
        unsigned char buffer[512] = {};
        const int length = frame->fillBuffer(startCode, buffer, manager().getStartDmx(), manager().getEndDmx(),
                                             manager().getFrameSize(), manager().isReducedFrame());
        return QByteArray(reinterpret_cast<const char*>(buffer), qMax(length, 0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        driven = rig.addSupply(SupplyConfig::numbered(1));
        SupplyConfig strangerConfig = SupplyConfig::numbered(2);
        strangerConfig.answersDiscovery = false;
        stranger = rig.addSupply(strangerConfig);
        SupplyConfig hijackConfig = SupplyConfig::numbered(3);
        hijackConfig.address = HijackAddress;
        hijackConfig.answersDiscovery = false;
        hijackTarget = rig.addSupply(hijackConfig);
        // A second supply that the program knows and does not drive.
        neighbour = rig.addSupply(SupplyConfig::numbered(4));
        QVERIFY2(driven && stranger && hijackTarget && neighbour, qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        QTRY_COMPARE(manager().getCurrentDeviceUID(), rig.uidOf(driven->config().serial));
        // A frame whose bytes are not all zero, so that black is told apart.
        window->findChild<QAbstractButton*>(QStringLiteral("DMXButton"))->click();
        BaseFrame* frame = VerdaloProTestAccess::currentFrame(*window);
        frame->findChild<QSpinBox*>(QStringLiteral("dmxValue_spinBox"))->setValue(77);
        QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("allOnButton")), Qt::LeftButton);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    // A discovery reply with the driven supply's MAC address, sent from the
    // address it names: another host's, or that of a supply the program
    // knows (carrying the driven supply's own name, as a copy of its reply
    // would). The supply still answers at its address, so it stays there.
    // In the last row the supply really moved: its old address has gone
    // silent and it answers from a new one, where it is followed.
    void theSupplyMovesOnlyWhenItHasMoved_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("afterDiscovery");

        QTest::newRow("another host, naming itself") << QStringLiteral("host") << false;
        QTest::newRow("another host, naming itself, after a discovery") << QStringLiteral("host") << true;
        QTest::newRow("the other supply, naming itself") << QStringLiteral("neighbour") << false;
        QTest::newRow("the other supply, naming itself, after a discovery") << QStringLiteral("neighbour") << true;
        QTest::newRow("the supply moved, its old address silent") << QStringLiteral("moved") << false;
    }

    void theSupplyMovesOnlyWhenItHasMoved()
    {
        QFETCH(QString, sender);
        QFETCH(bool, afterDiscovery);
        const int uid = rig.uidOf(driven->config().serial);
        const QHostAddress endpoint = rig.endpointAddress();
        const quint16 endpointPort = rig.endpointPort();
        if (afterDiscovery)
            QVERIFY(rig.discoverAll());

        SimulatedSupply* from = stranger;
        SimulatedSupply* expectedAt = driven;
        QByteArray reply = discoveryReply(driven->config(), stranger->config().address);
        if (sender == QLatin1String("neighbour")) {
            from = neighbour;
            reply = discoveryReply(driven->config(), neighbour->config().address, driven->config().name);
        } else if (sender == QLatin1String("moved")) {
            // Unplugged here, plugged in there.
            driven->config().answersDiscovery = false;
            SupplyConfig movedConfig = driven->config();
            movedConfig.address = QHostAddress(QStringLiteral("10.1.1.9"));
            movedConfig.answersDiscovery = true;
            from = expectedAt = rig.addSupply(movedConfig);
            QVERIFY2(from, qPrintable(rig.errorText()));
            reply = from->discoverResponse();
        }
        const QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour, expectedAt};

        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        MessageCapture capture;
        QVERIFY(from->sendDatagram(reply, endpoint, endpointPort));
        if (expectedAt != driven) {
            QTRY_COMPARE_WITH_TIMEOUT(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                                      expectedAt->config().address.toString(), 4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
        }

        // Frames from now on: past the end of the wait for the old address.
        const int framesBefore = rig.simulator().portOutFrames().size();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(ZRRigcore::RaylinkMoveCheck::WaitMs + 1000);
        const double expected = double(clock.elapsed()) / TimerMs;
        for (SimulatedSupply* each : everyone)
            QVERIFY(rig.simulator().flush(each->index()));
        const QList<PortOutFrame> measured = rig.simulator().portOutFrames().mid(framesBefore);

        int startCode = 0;
        const QByteArray bytes = effectBytes(&startCode);
        const QList<PortOutFrame> frames = framesAt(expectedAt, measured);
        QVERIFY2(frames.size() >= 0.5 * expected && frames.size() <= 1.5 * expected,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames.size()).arg(expected)));
        for (const PortOutFrame& out : frames)
            QVERIFY(out.channels == bytes && out.startCode == quint16(startCode));
        int elsewhere = 0;
        for (SimulatedSupply* each : everyone)
            elsewhere += each == expectedAt ? 0 : framesAt(each, measured).size();
        QCOMPARE(elsewhere, 0);
        for (SimulatedSupply* each : everyone)
            QCOMPARE(received(each, SetNameType), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 expectedAt->config().address.toString());
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("name")).toString(),
                 QString::fromLatin1(driven->config().name));
        // The supply's old address was asked whether it still answers.
        QCOMPARE(received(driven, DiscoverType), sender == QLatin1String("neighbour") ? 0 : 1);
        const QStringList dropped = capture.linesStartingWith(QStringLiteral("Raylink: dropped"));
        QCOMPARE(dropped.size(), expectedAt == driven ? 1 : 0);

        if (expectedAt != driven) {
            // Back where it was, for the tests that follow: the same way.
            expectedAt->config().answersDiscovery = false;
            driven->config().answersDiscovery = true;
            QVERIFY(driven->sendDatagram(driven->discoverResponse(), endpoint, endpointPort));
            QTRY_COMPARE_WITH_TIMEOUT(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                                      driven->config().address.toString(), 4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
        }
    }

    void theDrivenSupplyKeepsItsFrames_data()
    {
        QTest::addColumn<QString>("attack");
        QTest::newRow("spoofed 3.9 kB scan lists, 35 a second") << QStringLiteral("scan list");
        QTest::newRow("spoofed discovery reply for the supply's MAC") << QStringLiteral("discovery");
        QTest::newRow("node-count overflow pair, spoofed and from the supply") << QStringLiteral("overflow");
        QTest::newRow("junk at up to 100,000 datagrams a second for 5 s") << QStringLiteral("junk");
        // A batch larger than the program reads at a time, then quiet: the
        // rest of each batch is read while the socket may signal once more.
        QTest::newRow("junk in bursts of 100, 20 a second for 2 s") << QStringLiteral("bursts");
    }

    void theDrivenSupplyKeepsItsFrames()
    {
        QFETCH(QString, attack);
        const QHostAddress victim = driven->config().address;
        const QHostAddress endpoint = rig.endpointAddress();
        const quint16 endpointPort = rig.endpointPort();
        const int uid = rig.uidOf(driven->config().serial);

        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        MessageCapture capture;
        QVERIFY2(resetPeakResident(), "the peak resident size cannot be reset");
        const qint64 before = peakResidentKb();

        QTimer attacker;
        std::unique_ptr<JunkSender> junk;
        int measureMs = MeasureMs;
        if (attack == QLatin1String("scan list")) {
            const QByteArray list = longScanList(victim);
            connect(&attacker, &QTimer::timeout,
                    [this, list, endpoint, endpointPort] { stranger->sendDatagram(list, endpoint, endpointPort); });
            attacker.start(1000 / 35);
        } else if (attack == QLatin1String("discovery")) {
            QVERIFY(stranger->sendDatagram(discoveryReply(driven->config(), HijackAddress), endpoint, endpointPort));
        } else if (attack == QLatin1String("overflow")) {
            for (int i = 0; i < 2; ++i) {
                QVERIFY(stranger->sendDatagram(overflowList(victim), endpoint, endpointPort));
                QVERIFY(driven->sendDatagram(overflowList(victim), endpoint, endpointPort));
            }
        } else if (attack == QLatin1String("bursts")) {
            measureMs = 2000;
            junk = std::make_unique<JunkSender>(stranger->config().address, endpoint, endpointPort, victim, 2000,
                                                measureMs, 100);
            junk->start();
        } else {
            measureMs = 5000;
            junk = std::make_unique<JunkSender>(stranger->config().address, endpoint, endpointPort, victim, 100000,
                                                measureMs);
            junk->start();
        }

        QElapsedTimer clock;
        clock.start();
        QTest::qWait(measureMs);
        attacker.stop();
        if (junk)
            QVERIFY(junk->wait(10000));
        const double expected = double(clock.elapsed()) / TimerMs;
        QVERIFY(rig.simulator().flush(driven->index()));

        int startCode = 0;
        const QByteArray bytes = effectBytes(&startCode);
        QCOMPARE(bytes, QByteArray(512, char(77)));
        const QList<PortOutFrame> frames = framesAt(driven);
        // Output driven by the timer, not a speed target: a wide margin.
        QVERIFY2(frames.size() >= 0.5 * expected && frames.size() <= 1.5 * expected,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames.size()).arg(expected)));
        int others = 0;
        for (const PortOutFrame& out : frames)
            others += (out.channels != bytes || out.startCode != quint16(startCode)) ? 1 : 0;
        QCOMPARE(others, 0);
        QCOMPARE(received(driven, SetNameType), 0);
        QCOMPARE(received(hijackTarget, SetNameType), 0);
        QCOMPARE(framesAt(hijackTarget).size(), 0);
        QCOMPARE(framesAt(stranger).size(), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(), victim.toString());

        // A flood of drops writes a line per kind and interval, not per datagram.
        const int dropLines = capture.linesStartingWith(QStringLiteral("Raylink: dropped")).size();
        QVERIFY2(dropLines <= 20 * (measureMs / 1000 + 1), qPrintable(QString::number(dropLines)));
        if (junk)
            qInfo("%lld junk datagrams sent, %d drop lines", qint64(junk->sent), dropLines);

        const qint64 grownKb = peakResidentKb() - before;
        QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("peak resident size grew by %1 kB").arg(grownKb)));

        // Once the attack is over the program still hears its supplies: each
        // one's answers to a new discovery are taken. (Answers that arrive
        // while the socket's queue is still full of junk are lost before the
        // program sees them, so a discovery may be asked for again.)
        QVERIFY(QTest::qWaitFor([this] { return rig.discoverAll(); }, 30000));
    }

};

VERDALO_TEST_MAIN(HostileSendersTest)
#include "tst_hostilesenders.moc"
