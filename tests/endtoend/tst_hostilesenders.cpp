// Another host on the LAN sends the program replies in the name of the
// supply it drives: spoofed scan lists, a spoofed discovery reply for the
// supply's MAC address, claims of its MAC address (also while the supply is
// silent, and under a flood), the node-count overflow pair, a flood of junk
// and one of ever new MAC addresses. Through the real program and library
// beside simulated supplies, the driven supply must go on receiving the
// effect's frames at the timer's rate with the effect's bytes: no black
// frame, no rename, no frames sent elsewhere, few diagnostic lines, and no
// growth of memory. A supply that really moves is still followed.

#include "common/baseframe.h"
#include "librarysettings.h"
#include "messagecapture.h"
#include "pacedsender.h"
#include "peakresident.h"
#include "raylink/raylinkfactory.h"
#include "raylink/raylinkmovecheck.h"
#include "raylink/rsocket.h"
#include "raylinktestaccess.h"
#include "rigcore.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>
#include <random>

using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PacedSender;
using Verdalo::Testing::peakResidentKb;
using Verdalo::Testing::resetPeakResident;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ScopedLibrarySetting;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::RaylinkMoveCheck;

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

// Junk from the stranger's address: replies of every type, half of them
// naming the victim's address, of random lengths.
class JunkSender : public PacedSender
{
public:
    JunkSender(QHostAddress from, QHostAddress to, quint16 port, QHostAddress named, int perSecond, int ms,
               int burstSize = 0)
        : PacedSender(std::move(from), std::move(to), port, perSecond, ms, burstSize)
        , victim(std::move(named))
    {
    }

protected:
    QByteArray datagram(qint64) override
    {
        const quint16 types[] = {0x0002, 0x000B, 0x0106, 0x010B, 0x0202, 0x0204, 0x0205, 0x0206, 0x0208, 0x7777};
        const quint16 type = types[random() % (sizeof types / sizeof types[0])];
        QByteArray junk = replyHeader(type, random() % 2 ? victim : source);
        const int length = int(random() % 64);
        for (int i = 0; i < length; ++i)
            junk.append(char(random()));
        // Now and then one too short even for the type field.
        if (random() % 8 == 0)
            junk.truncate(int(random() % 8));
        return junk;
    }

private:
    QHostAddress victim;
    std::mt19937 random{17};
};

// Discovery replies from ever new MAC addresses, each naming its sender's
// address.
class NewMacSender : public PacedSender
{
public:
    NewMacSender(const SupplyConfig& from, QHostAddress to, quint16 port, int perSecond, int ms)
        : PacedSender(from.address, std::move(to), port, perSecond, ms, 0)
        , stranger(from)
    {
    }

protected:
    QByteArray datagram(qint64 index) override
    {
        const quint32 n = quint32(index);
        stranger.mac = QByteArray::fromHex("0299") + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n);
        stranger.serial = 0x80F00000u + n;
        return discoveryReply(stranger, source);
    }

private:
    SupplyConfig stranger;
};

// Discovery replies for a supply's MAC address, each naming the sender's own
// address, at a steady rate: a host repeating a claim on its own clock, also
// while the program's thread is busy.
class ClaimSender : public PacedSender
{
public:
    ClaimSender(const SupplyConfig& claimed, QHostAddress from, QHostAddress to, quint16 port, int perSecond, int ms)
        : PacedSender(std::move(from), std::move(to), port, perSecond, ms, 0)
        , claim(discoveryReply(claimed, source, claimed.name))
    {
    }

protected:
    QByteArray datagram(qint64) override { return claim; }

private:
    QByteArray claim;
};

// A datagram of a type the program does not read: it is dropped without a
// line, and fills the receive queue as well as any.
const QByteArray QueueFiller = QByteArray::fromHex("0401dc4a01007777000000000000000000000000");

QString macText(const SupplyConfig& config)
{
    return QString::fromLatin1(config.mac.toHex(':').toUpper());
}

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

    RaylinkMoveCheck& moveCheck() { return *rig.factory().findChild<RaylinkMoveCheck*>(); }

    // Measures the frames for ms: all of them at the target, at the timer's
    // rate, with the effect's bytes.
    void expectFramesOnlyAt(SimulatedSupply* target, const QList<SimulatedSupply*>& everyone, int ms)
    {
        for (SimulatedSupply* each : everyone)
            QVERIFY(rig.simulator().flush(each->index()));
        const int framesBefore = rig.simulator().portOutFrames().size();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(ms);
        const double expected = double(clock.elapsed()) / TimerMs;
        for (SimulatedSupply* each : everyone)
            QVERIFY(rig.simulator().flush(each->index()));
        const QList<PortOutFrame> measured = rig.simulator().portOutFrames().mid(framesBefore);
        int startCode = 0;
        const QByteArray bytes = effectBytes(&startCode);
        const QList<PortOutFrame> frames = framesAt(target, measured);
        QVERIFY2(frames.size() >= 0.5 * expected && frames.size() <= 1.5 * expected,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames.size()).arg(expected)));
        for (const PortOutFrame& out : frames)
            QVERIFY(out.channels == bytes && out.startCode == quint16(startCode));
        int elsewhere = 0;
        for (SimulatedSupply* each : everyone)
            elsewhere += each == target ? 0 : framesAt(each, measured).size();
        QCOMPARE(elsewhere, 0);
    }

    // Whether a check of that supply ended with a move.
    static bool movedIn(const QSignalSpy& ended, const QString& mac)
    {
        for (const QList<QVariant>& check : ended) {
            if (check.at(0).toString() == mac && check.at(1).value<RaylinkMoveCheck::Outcome>() == RaylinkMoveCheck::Outcome::Moved)
                return true;
        }
        return false;
    }

    // One discovery, and the checks it starts, until each supply named has
    // been followed: within two rounds of a check (a claim that joins a
    // running check late is heard out in a round of its own).
    void discoverUntilMoved(const QList<const SimulatedSupply*>& movers)
    {
        QSignalSpy ended(&moveCheck(), &RaylinkMoveCheck::ended);
        QVERIFY(rig.discoverAll());
        for (const SimulatedSupply* mover : movers)
            QTRY_VERIFY_WITH_TIMEOUT(movedIn(ended, macText(mover->config())), 2 * RaylinkMoveCheck::WaitMs + 1500);
    }

    static int movesIn(const QSignalSpy& ended)
    {
        int moves = 0;
        for (const QList<QVariant>& check : ended)
            moves += check.at(1).value<RaylinkMoveCheck::Outcome>() == RaylinkMoveCheck::Outcome::Moved ? 1 : 0;
        return moves;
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
        expectFramesOnlyAt(expectedAt, everyone, RaylinkMoveCheck::WaitMs + 1000);
        for (SimulatedSupply* each : everyone)
            QCOMPARE(received(each, SetNameType), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 expectedAt->config().address.toString());
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("name")).toString(),
                 QString::fromLatin1(driven->config().name));
        // The supply's old address was asked whether it still answers at
        // every step of the check.
        QCOMPARE(received(driven, DiscoverType), RaylinkMoveCheck::ProbesPerRound);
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

    // The supply goes silent for 3 s (a reboot, a pulled cable) and meanwhile
    // another host claims its MAC address from that host's own address; then
    // the supply answers a discovery again. A claim may hold the supply only
    // while the supply is silent: once it answers again its frames come back
    // at the timer's rate, and the claimant is never sent a name. In the last
    // row the supply is never silent while another host answers as it all
    // along: nothing moves, and one line per discovery names both addresses.
    void aClaimHoldsTheSupplyOnlyWhileItIsSilent_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("claimantAnswers");
        QTest::addColumn<bool>("heldWhileSilent");
        QTest::addColumn<int>("conflictLines");

        QTest::newRow("silent 3 s, claimed by a host answering as it") << true << true << true << 1;
        QTest::newRow("silent 3 s, claimed by a host that does not answer") << true << false << false << 0;
        QTest::newRow("never silent, another host answering as it") << false << true << false << 2;
    }

    void aClaimHoldsTheSupplyOnlyWhileItIsSilent()
    {
        QFETCH(bool, silent);
        QFETCH(bool, claimantAnswers);
        QFETCH(bool, heldWhileSilent);
        QFETCH(int, conflictLines);
        const int uid = rig.uidOf(driven->config().serial);
        SimulatedSupply* claimant = rig.addTwin(driven->config(), claimantAnswers);
        QVERIFY2(claimant, qPrintable(rig.errorText()));
        const QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour, claimant};
        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &RaylinkMoveCheck::ended);

        driven->config().answersDiscovery = !silent;
        QElapsedTimer silence;
        silence.start();
        QVERIFY(claimant->sendDatagram(claimant->discoverResponse(), rig.endpointAddress(), rig.endpointPort()));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 4 * RaylinkMoveCheck::WaitMs);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 (heldWhileSilent ? claimant : driven)->config().address.toString());
        if (silent)
            QTest::qWait(int(qMax<qint64>(0, 3000 - silence.elapsed())));

        // Back: the next discovery finds the supply where it was.
        driven->config().answersDiscovery = true;
        ended.clear();
        QVERIFY(rig.discoverAll());
        if (claimantAnswers)
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, RaylinkMoveCheck::WaitMs + 1500);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 driven->config().address.toString());
        expectFramesOnlyAt(driven, everyone, MeasureMs);

        QCOMPARE(received(claimant, SetNameType), 0);
        QCOMPARE(received(driven, SetNameType), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("name")).toString(),
                 QString::fromLatin1(driven->config().name));
        const QStringList conflicts =
            capture.linesStartingWith(QStringLiteral("Raylink: dropped discovery replies for ") + macText(driven->config()));
        QCOMPARE(conflicts.size(), conflictLines);
        for (const QString& line : conflicts) {
            QVERIFY2(line.contains(driven->config().address.toString()) && line.contains(claimant->config().address.toString()),
                     qPrintable(line));
        }
        claimant->config().answersDiscovery = false;
    }

    // A supply that really moves is followed within one discovery after the
    // wait: also when another host claims it, without answering as it,
    // after each of its announcements; when its new address is that of a
    // supply that has gone (the address server handed it on), which then
    // counts as gone from it; and when two supplies swap addresses.
    void aSupplyThatMovesIsFollowed_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("to a free address") << QStringLiteral("free");
        QTest::newRow("to a free address, a silent host claiming it after each announcement")
            << QStringLiteral("claimed");
        QTest::newRow("to the address of a supply that has gone") << QStringLiteral("gone");
        QTest::newRow("two supplies swapping addresses") << QStringLiteral("swap");
    }

    void aSupplyThatMovesIsFollowed()
    {
        QFETCH(QString, move);
        const int uid = rig.uidOf(driven->config().serial);
        const int neighbourUid = rig.uidOf(neighbour->config().serial);
        const SupplyConfig drivenConfig = driven->config();
        const SupplyConfig neighbourConfig = neighbour->config();
        QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour};
        QList<const SimulatedSupply*> movers;

        // The host the supply answers from after the move.
        SimulatedSupply* movedTo = nullptr;
        SimulatedSupply* claimant = nullptr;
        QMetaObject::Connection claiming;
        if (move == QLatin1String("free") || move == QLatin1String("claimed")) {
            movedTo = rig.addTwin(driven->config(), true);
            QVERIFY2(movedTo, qPrintable(rig.errorText()));
            everyone << movedTo;
            driven->config().answersDiscovery = false;
            if (move == QLatin1String("claimed")) {
                claimant = rig.addTwin(driven->config(), false);
                QVERIFY2(claimant, qPrintable(rig.errorText()));
                everyone << claimant;
                claiming = connect(&rig.simulator(), &RaylinkSimulator::datagramRecorded, this, [this, claimant](int position) {
                    const ReceivedDatagram& datagram = rig.simulator().datagrams().at(position);
                    if (datagram.receiver != ReceivedDatagram::ListenerIndex || datagram.type() != DiscoverType)
                        return;
                    // Right behind the supply's own answer.
                    QTimer::singleShot(0, claimant, [this, claimant] {
                        claimant->sendDatagram(claimant->discoverResponse(), rig.endpointAddress(), rig.endpointPort());
                    });
                });
            }
        } else if (move == QLatin1String("gone")) {
            // The neighbour is gone; its address now belongs to the supply.
            movedTo = neighbour;
            SupplyConfig there = drivenConfig;
            there.address = neighbourConfig.address;
            neighbour->config() = there;
            driven->config().answersDiscovery = false;
        } else {
            movedTo = neighbour;
            SupplyConfig there = drivenConfig;
            there.address = neighbourConfig.address;
            SupplyConfig here = neighbourConfig;
            here.address = drivenConfig.address;
            neighbour->config() = there;
            driven->config() = here;
            movers << driven;
        }
        movers << movedTo;
        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        MessageCapture capture;

        discoverUntilMoved(movers);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(), movedTo->config().address.toString());
        if (move == QLatin1String("gone"))
            QCOMPARE(manager().getDeviceProperty(neighbourUid, QStringLiteral("discovered")).toBool(), false);
        if (move == QLatin1String("swap")) {
            QCOMPARE(manager().getDeviceProperty(neighbourUid, QStringLiteral("ip")).toString(),
                     drivenConfig.address.toString());
            QCOMPARE(manager().getDeviceProperty(neighbourUid, QStringLiteral("discovered")).toBool(), true);
        }
        expectFramesOnlyAt(movedTo, everyone, MeasureMs);
        for (SimulatedSupply* each : everyone)
            QCOMPARE(received(each, SetNameType), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("name")).toString(),
                 QString::fromLatin1(drivenConfig.name));
        const QStringList dropped = capture.linesStartingWith(QStringLiteral("Raylink: dropped"));
        QVERIFY2(dropped.size() == (claimant ? 1 : 0), qPrintable(dropped.join(QLatin1Char('\n'))));

        // Back where they were, for the tests that follow: the same way.
        disconnect(claiming);
        if (move == QLatin1String("free") || move == QLatin1String("claimed"))
            movedTo->config().answersDiscovery = false;
        driven->config() = drivenConfig;
        neighbour->config() = neighbourConfig;
        QList<const SimulatedSupply*> back{driven};
        if (move == QLatin1String("swap"))
            back << neighbour;
        discoverUntilMoved(back);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(), drivenConfig.address.toString());
        QCOMPARE(manager().getDeviceProperty(neighbourUid, QStringLiteral("ip")).toString(),
                 neighbourConfig.address.toString());
        QCOMPARE(manager().getDeviceProperty(neighbourUid, QStringLiteral("discovered")).toBool(), true);
    }

    // Hosts that send a discovery reply naming themselves for the driven
    // supply's MAC address on their own clock, and answer no Discover: a
    // repeat is no answer. Beside them the supply stays where it is, really
    // moves (it is followed, also past eight such hosts), or reboots for 4 s
    // (it keeps its address, and its frames reach it again as it comes
    // back). The rows without a repeater are the ordinary cases. A repeater
    // that also answers every ask (and so the discovery too) is still a
    // repeater: its repeats between the asks give it away, also in the wait
    // right after a discovery.
    void aRepeatedClaimIsNoAnswer_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("repeaters");
        QTest::addColumn<bool>("repeaterAnswers");
        QTest::addColumn<QString>("supply");

        QTest::newRow("no repeater, the supply moves") << 0 << 0 << false << QStringLiteral("moves");
        QTest::newRow("no repeater, the supply reboots for 4 s") << 0 << 0 << false << QStringLiteral("reboots");
        for (int period : {250, 1000, 3000}) {
            for (const char* supply : {"stays", "moves", "reboots"})
                QTest::addRow("a repeater every %d ms, the supply %s", period, supply)
                    << period << 1 << false << QString::fromLatin1(supply);
        }
        QTest::newRow("eight repeaters every 1000 ms, the supply moves")
            << 1000 << 8 << false << QStringLiteral("moves");
        QTest::newRow("a repeater every 250 ms answering every ask too, the supply moves")
            << 250 << 1 << true << QStringLiteral("moves");
    }

    void aRepeatedClaimIsNoAnswer()
    {
        QFETCH(int, periodMs);
        QFETCH(int, repeaters);
        QFETCH(bool, repeaterAnswers);
        QFETCH(QString, supply);
        const int uid = rig.uidOf(driven->config().serial);
        const SupplyConfig drivenConfig = driven->config();
        QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour};
        QList<SimulatedSupply*> repeating;
        for (int i = 0; i < repeaters; ++i) {
            repeating << rig.addTwin(drivenConfig, repeaterAnswers);
            QVERIFY2(repeating.last(), qPrintable(rig.errorText()));
        }
        everyone << repeating;
        SimulatedSupply* expectedAt = driven;
        if (supply == QLatin1String("moves")) {
            expectedAt = rig.addTwin(drivenConfig, true);
            QVERIFY2(expectedAt, qPrintable(rig.errorText()));
            everyone << expectedAt;
        }
        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &RaylinkMoveCheck::ended);

        // The repeaters take turns, spread evenly over the period; the first
        // claims at once.
        int turn = 0;
        const auto repeatOnce = [&] {
            SimulatedSupply* from = repeating.at(turn++ % repeating.size());
            from->sendDatagram(from->discoverResponse(), rig.endpointAddress(), rig.endpointPort());
        };
        QTimer repeat;
        connect(&repeat, &QTimer::timeout, this, repeatOnce);
        if (!repeating.isEmpty()) {
            repeatOnce();
            repeat.start(periodMs / repeating.size());
        }

        if (supply == QLatin1String("stays")) {
            QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 2 * RaylinkMoveCheck::WaitMs);
        } else if (supply == QLatin1String("moves")) {
            driven->config().answersDiscovery = false;
            discoverUntilMoved({expectedAt});
        } else {
            driven->config().answersDiscovery = false;
            QElapsedTimer silence;
            silence.start();
            if (!repeating.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 2 * RaylinkMoveCheck::WaitMs);
            // The rest of the reboot: the time the supply is away.
            QTest::qWait(int(qMax<qint64>(0, 4000 - silence.elapsed())));
            driven->config().answersDiscovery = true;
        }
        expectFramesOnlyAt(expectedAt, everyone, MeasureMs);
        repeat.stop();

        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 expectedAt->config().address.toString());
        QCOMPARE(movesIn(ended), expectedAt == driven ? 0 : 1);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        for (SimulatedSupply* each : everyone)
            QCOMPARE(received(each, SetNameType), 0);
        for (SimulatedSupply* each : repeating)
            QCOMPARE(framesAt(each).size(), 0);
        const QStringList crowded =
            capture.linesStartingWith(QStringLiteral("Raylink: dropped discovery reply moving ") + macText(drivenConfig))
                .filter(QStringLiteral("claim it already"));
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join(QLatin1Char('\n'))));

        // Back where it was, for the tests that follow: the same way.
        driven->config() = drivenConfig;
        for (SimulatedSupply* each : repeating)
            each->config().answersDiscovery = false;
        if (expectedAt != driven) {
            expectedAt->config().answersDiscovery = false;
            discoverUntilMoved({driven});
        }
    }

    // The program's thread is busy for 2.5 s (a compact controller's
    // exchange, programming) in the middle of a check, while a host keeps
    // claiming the supply 40 times a second and the supply answers at its
    // address: the check's asks keep their spacing after the pause, and the
    // claims queued meanwhile are no answers. Beside it the same without the
    // pause.
    void aBusyProgramKeepsTheSupply_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("no pause") << 0;
        QTest::newRow("a pause of 2.5 s") << 2500;
    }

    void aBusyProgramKeepsTheSupply()
    {
        QFETCH(int, pauseMs);
        const int uid = rig.uidOf(driven->config().serial);
        // The claims come from a host that answers no Discover.
        SimulatedSupply* host = rig.addTwin(driven->config(), false);
        QVERIFY2(host, qPrintable(rig.errorText()));
        const QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour, host};
        const QHostAddress claimant = host->config().address;
        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        QSignalSpy ended(&moveCheck(), &RaylinkMoveCheck::ended);

        const int claimingMs = pauseMs + 2 * RaylinkMoveCheck::WaitMs + MeasureMs;
        ClaimSender claims(driven->config(), claimant, rig.endpointAddress(), rig.endpointPort(), 40, claimingMs);
        claims.start();
        auto stopClaims = qScopeGuard([&claims] { claims.wait(); });
        // A check has asked the supply's address: it is under way.
        QTRY_VERIFY(received(driven, DiscoverType) >= 1);
        if (pauseMs > 0)
            QThread::msleep(ulong(pauseMs));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 2 * RaylinkMoveCheck::WaitMs);
        expectFramesOnlyAt(driven, everyone, MeasureMs);

        QCOMPARE(movesIn(ended), 0);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 driven->config().address.toString());
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        QCOMPARE(received(driven, SetNameType), 0);
        QCOMPARE(received(host, SetNameType), 0);
        QVERIFY(claims.wait(claimingMs + 10000));
        // The checks that the last claims started end in their own time.
        QTRY_VERIFY_WITH_TIMEOUT(!moveCheck().watches(claimant.toIPv4Address()), 2 * RaylinkMoveCheck::WaitMs);
    }

    // Junk floods the program's small receive queue while a host claims the
    // supply every 0.25 s. The supply's answers to the checks always meet a
    // full queue (it is filled as the supply records each ask, before it
    // answers), so the system drops them: no move may be decided on answers
    // that were dropped, and the supply keeps its frames.
    void claimsDuringAJunkFloodMoveNothing_data()
    {
        QTest::addColumn<bool>("claimantAnswers");
        QTest::newRow("a claimant that does not answer") << false;
        QTest::newRow("a claimant answering as the supply") << true;
    }

    void claimsDuringAJunkFloodMoveNothing()
    {
        QFETCH(bool, claimantAnswers);
        const int uid = rig.uidOf(driven->config().serial);
        const QHostAddress endpoint = rig.endpointAddress();
        const quint16 endpointPort = rig.endpointPort();
        SimulatedSupply* claimant = rig.addTwin(driven->config(), claimantAnswers);
        QVERIFY2(claimant, qPrintable(rig.errorText()));
        const QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour, claimant};
        QUdpSocket filler;
        QVERIFY(filler.bind(QHostAddress(QStringLiteral("10.1.3.250")), 0));

        ZRRigcore::RaylinkTestAccess::setReceiveBufferSize(rig.endpoint(), 2048);
        // Undone however the test ends: the filler goes with this scope.
        auto restoreBuffer = qScopeGuard([this] {
            ZRRigcore::RaylinkTestAccess::setReceiveBufferSize(rig.endpoint(), ZRRigcore::RSocket::ReceiveBufferBytes);
        });
        connect(&rig.simulator(), &RaylinkSimulator::datagramRecorded, &filler, [&](int position) {
                const ReceivedDatagram& datagram = rig.simulator().datagrams().at(position);
                if (datagram.receiver == driven->index() && datagram.type() == DiscoverType) {
                    for (int i = 0; i < 300; ++i)
                        filler.writeDatagram(QueueFiller, endpoint, endpointPort);
                }
            });
        QVERIFY(rig.simulator().flush(driven->index()));
        rig.simulator().clearDatagrams();
        QSignalSpy ended(&moveCheck(), &RaylinkMoveCheck::ended);
        const quint32 dropMark = rig.endpoint().receiveDropMark();

        const int measureMs = 6000;
        JunkSender junk(stranger->config().address, endpoint, endpointPort, driven->config().address, 20000,
                        measureMs);
        QTimer claims;
        connect(&claims, &QTimer::timeout, claimant, [claimant, endpoint, endpointPort] {
            claimant->sendDatagram(claimant->discoverResponse(), endpoint, endpointPort);
        });
        junk.start();
        auto stopJunk = qScopeGuard([&junk] { junk.wait(); });
        claims.start(250);
        expectFramesOnlyAt(driven, everyone, measureMs);
        claims.stop();
        QVERIFY(junk.wait(10000));
        const bool dropsSeen = rig.endpoint().droppedSince(dropMark);
        // The last check ends once the queue is quiet.
        QTRY_VERIFY_WITH_TIMEOUT(!moveCheck().watches(driven->config().address.toIPv4Address()),
                                 (RaylinkMoveCheck::MaxRounds + 1) * RaylinkMoveCheck::WaitMs);
        disconnect(&rig.simulator(), &RaylinkSimulator::datagramRecorded, &filler, nullptr);
        restoreBuffer.dismiss();
        ZRRigcore::RaylinkTestAccess::setReceiveBufferSize(rig.endpoint(), ZRRigcore::RSocket::ReceiveBufferBytes);

        QVERIFY(dropsSeen);
        int undecided = 0;
        for (const QList<QVariant>& check : qAsConst(ended)) {
            const auto outcome = check.at(1).value<RaylinkMoveCheck::Outcome>();
            QVERIFY(outcome != RaylinkMoveCheck::Outcome::Moved);
            undecided += outcome == RaylinkMoveCheck::Outcome::Undecided ? 1 : 0;
        }
        QVERIFY(undecided > 0);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("ip")).toString(),
                 driven->config().address.toString());
        QCOMPARE(received(claimant, SetNameType), 0);
        QCOMPARE(received(claimant, PortOutType), 0);
        QCOMPARE(manager().getCurrentDeviceUID(), uid);
        claimant->config().answersDiscovery = false;
        // Once the flood is over the program still hears its supplies.
        QVERIFY(QTest::qWaitFor([this] { return rig.discoverAll(); }, 30000));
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

    // Last, as it fills the library's table of devices: discovery replies
    // from ever new MAC addresses, each naming its sender. The library keeps
    // no more devices than its setting allows (a small bound here), memory
    // stays flat once the bound is reached, the driven supply keeps its
    // frames, and the drops are reported once per discovery.
    void newMacsBeyondTheBoundAreDropped()
    {
        const int bound = rig.raylinkDeviceCount() + 20;
        auto setBound = std::make_unique<ScopedLibrarySetting>(LibrarySettings::RaylinkMaxDevicesKey, bound);
        QVERIFY(rig.discoverAll()); // the bound is read at each discovery
        const QList<SimulatedSupply*> everyone{driven, stranger, hijackTarget, neighbour};
        MessageCapture capture;

        const int floodMs = 5000;
        NewMacSender flood(stranger->config(), rig.endpointAddress(), rig.endpointPort(), 5000, floodMs);
        flood.start();
        auto stopFlood = qScopeGuard([&flood] { flood.wait(); });
        QTRY_COMPARE(rig.raylinkDeviceCount(), bound);
        QVERIFY2(resetPeakResident(), "the peak resident size cannot be reset");
        const qint64 before = peakResidentKb();
        expectFramesOnlyAt(driven, everyone, floodMs - 1000);
        QVERIFY(flood.wait(10000));
        const qint64 grownKb = peakResidentKb() - before;

        QCOMPARE(rig.raylinkDeviceCount(), bound);
        QVERIFY2(grownKb < 32 * 1024, qPrintable(QStringLiteral("peak resident size grew by %1 kB").arg(grownKb)));
        const QString boundLine =
            QStringLiteral("Raylink: dropped discovery reply from %1 for ").arg(stranger->config().address.toString());
        QCOMPARE(capture.linesStartingWith(boundLine).size(), 1);
        qInfo("%lld replies from new MAC addresses sent", qint64(flood.sent));

        setBound.reset();
        QVERIFY(rig.discoverAll());
    }
};

VERDALO_TEST_MAIN(HostileSendersTest)
#include "tst_hostilesenders.moc"
