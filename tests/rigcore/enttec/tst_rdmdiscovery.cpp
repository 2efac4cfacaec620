// RDM discovery on the interface against simulated responders whose
// simultaneous replies meet as a wired AND: an empty line, UIDs one bit
// apart, responders that misbehave beside good ones, the request budget,
// the time limit, and discovery through the facade with the fixtures it leaves on the
// output. The waits are recorded, not spent.

#include "librarysettings.h"
#include "messagecapture.h"
#include "rdmtestwidget.h"
#include "testenvironment.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace ZRRigcore;
using namespace ZRRigcore::RdmProtocol;
using namespace Verdalo::Testing;

namespace {

// Each test puts responders on the RDM line of a fresh simulated widget, runs a discovery and
// compares three views of it: the signals sent, the request counters on the line and the messages
// logged. The limits on a search come from the library settings, so a test that changes one sets
// it before the discovery and removes it straight after. These two templates must match the logged
// text exactly, with the limit as the first argument and the number of fixtures found as the
// second.
const QString BudgetLine = QStringLiteral("RDMHelper::discover: %1 requests spent, search stopped with %2 fixtures found");
const QString TimeLine = QStringLiteral("RDMHelper::discover: %1 ms spent, search stopped with %2 fixtures found");
const QString BudgetKey = QStringLiteral("rigcore/rdm_discovery_max_requests");
const QString TimeLimitKey = QStringLiteral("rigcore/rdm_discovery_max_milliseconds");

// The seed fixes the list, so a failure can be repeated. Values are cut to 48 bits, and zero, the
// broadcast UID and repeats are drawn again, so the list has exactly count different UIDs.
QList<quint64> randomUids(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<quint64> uids;
    while (uids.size() < count) {
        const quint64 uid = random.generate64() & UidMask;
        if (uid != BroadcastUid && uid != 0 && !uids.contains(uid))
            uids.append(uid);
    }
    return uids;
}

// Takes the UID from the first argument of each signal and keeps order and repeats, which unique
// and the time limit test depend on.
QList<quint64> announced(const QSignalSpy& spy)
{
    QList<quint64> uids;
    for (const QList<QVariant>& arguments : spy)
        uids.append(arguments.at(0).toULongLong());
    return uids;
}

// Order and repeats are lost here, so a test that must notice a repeat checks a count as well.
QSet<quint64> setOf(const QList<quint64>& uids)
{
    return QSet<quint64>(uids.begin(), uids.end());
}

// A repeat makes the set smaller than the list: 5, 5 gives a set of one against a list of two.
bool unique(const QList<quint64>& uids)
{
    return setOf(uids).size() == uids.size();
}

} // namespace

class TestRdmDiscovery : public QObject
{
    Q_OBJECT

    quint32 nextSerial = 0x0B000001;

    // Each widget gets the next serial number, so no two of them in this run share one.
    std::unique_ptr<RdmTestWidget> widget() { return std::make_unique<RdmTestWidget>(nextSerial++); }

private Q_SLOTS:
    void emptyLine()
    {
        auto w = widget();
        QVERIFY(w->device);
        RDMHelper& helper = w->device->rdmHelper();
        QSignalSpy found(&helper, &RDMHelper::discoveredRDMFixture);
        QSignalSpy progress(&helper, &RDMHelper::progressHasBeenMade);
        QVERIFY(helper.discover());
        const RdmLine& line = w->peer.rdmLine();
        // Two unmutes are sent, which matches the two unmute waits in the list checked below.
        QCOMPARE(line.unMuteRequests(), 2);
        // Two halves with three tries each; the undivided range is not asked for.
        QCOMPARE(line.discoveryRequests(), 6);
        QCOMPARE(line.muteRequests(), 0);
        QCOMPARE(found.count(), 0);
        QCOMPARE(progress.count(), 0);
        QCOMPARE(w->sleeps.waits(), QList<int>({RDMHelper::UnMuteWaitMs, 100, RDMHelper::UnMuteWaitMs}));
        // The log holds the unmutes at 0 and 1, the lower half at 2 to 4 and the upper half at 5
        // to 7. value() gives an empty array for a missing entry, so a short log fails the
        // comparison and does not run past the list.
        const QList<QByteArray> sent = w->rdmRequests();
        // The unmute is addressed to the broadcast UID, so it reaches every fixture on the line.
        QCOMPARE(sent.value(0).mid(OffDestination, UidSize).toHex(), QByteArray("ffffffffffff"));
        // The searched halves: three tries each, the broadcast UID left out.
        QCOMPARE(sent.value(2).mid(OffData, 12).toHex(), QByteArray("0000000000007fffffffffff"));
        QCOMPARE(sent.value(5).mid(OffData, 12).toHex(), QByteArray("800000000000fffffffffffe"));
    }

    void uidsOneBitApart()
    {
        auto w = widget();
        QVERIFY(w->device);
        // The two UIDs end in 0x30 and 0x31 and fall into the same half at each split until the
        // ranges are single UIDs, so the search has to go all the way down.
        const quint64 first = Q_UINT64_C(0x4C4D00001230);
        w->peer.rdmLine().add(first);
        w->peer.rdmLine().add(first + 1);
        RDMHelper& helper = w->device->rdmHelper();
        QSignalSpy found(&helper, &RDMHelper::discoveredRDMFixture);
        QSignalSpy progress(&helper, &RDMHelper::progressHasBeenMade);
        QVERIFY(helper.discover());
        QCOMPARE(setOf(announced(found)), QSet<quint64>({first, first + 1}));
        // The set above would hide a fixture announced twice; the count does not.
        QCOMPARE(found.count(), 2);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(setOf(helper.discoveredUids()), QSet<quint64>({first, first + 1}));
        QVERIFY(w->peer.rdmLine().responder(0).isMuted());
        QVERIFY(w->peer.rdmLine().responder(1).isMuted());
    }

    void misbehavingResponders_data()
    {
        // The kind travels as an int and is cast back when the responder is added.
        QTest::addColumn<int>("kind");
        // The expected result for the odd responder. The ten good ones must be found in each row
        // but the garbled one.
        QTest::addColumn<bool>("oddAnnounced");
        QTest::addColumn<bool>("twins");
        QTest::addColumn<bool>("phantom");
        QTest::addColumn<bool>("garbled");
        QTest::newRow("good") << int(RdmResponder::Good) << true << false << false << false;
        QTest::newRow("corrupted discovery checksum")
            << int(RdmResponder::CorruptDiscoveryChecksum) << true << false << false << false;
        QTest::newRow("brief discovery reply") << int(RdmResponder::BriefDiscoveryReply) << true << false << false << false;
        QTest::newRow("trailing bytes") << int(RdmResponder::TrailingBytes) << true << false << false << false;
        // A fixture counts as found only once its mute has been acknowledged with a valid reply,
        // so this row and the two with a wrong mute reply expect no announcement.
        QTest::newRow("no mute ack") << int(RdmResponder::NoMuteAck) << false << false << false << false;
        // This one acknowledges its mute, so it is announced, but its further answers must not
        // announce it again or keep the search going.
        QTest::newRow("mutes but keeps answering") << int(RdmResponder::KeepsAnswering) << true << false << false << false;
        QTest::newRow("mutes at the fourth try") << int(RdmResponder::MutesAtFourthTry) << true << false << false << false;
        // Two fixtures with one UID cannot be told apart, so a single announcement is expected for
        // both.
        QTest::newRow("two sharing a UID") << int(RdmResponder::Good) << true << true << false << false;
        QTest::newRow("answers every range, never mutes")
            << int(RdmResponder::AnswersEveryRange) << false << false << false << false;
        // The phantom UID belongs to no responder on the line, so it must never be announced.
        QTest::newRow("collision phantom") << int(RdmResponder::Good) << true << false << true << false;
        QTest::newRow("mute reply with wrong PDL") << int(RdmResponder::WrongMutePdl) << false << false << false << false;
        QTest::newRow("mute reply with wrong checksum")
            << int(RdmResponder::WrongMuteChecksum) << false << false << false << false;
        // The search cannot finish here, so the test returns after the budget checks and does not
        // look at the announcement column.
        QTest::newRow("every discovery reply garbled") << int(RdmResponder::Good) << true << false << false << true;
    }

    void misbehavingResponders()
    {
        QFETCH(int, kind);
        QFETCH(bool, oddAnnounced);
        QFETCH(bool, twins);
        QFETCH(bool, phantom);
        QFETCH(bool, garbled);
        auto w = widget();
        QVERIFY(w->device);
        RdmLine& line = w->peer.rdmLine();
        // Twelve UIDs: the first ten are good, number 10 is the odd one and number 11 the phantom.
        const QList<quint64> uids = randomUids(12, 2323);
        const QList<quint64> good = uids.mid(0, 10);
        const quint64 odd = uids.at(10);
        const quint64 phantomUid = uids.at(11);
        for (quint64 uid : good)
            line.add(uid);
        line.add(odd, RdmResponder::Kind(kind));
        if (twins)
            line.add(odd);
        if (phantom)
            line.setPhantomOnFirstCollision(phantomUid);
        line.setEveryDiscoveryGarbled(garbled);
        w->peer.setLogging(false);

        RDMHelper& helper = w->device->rdmHelper();
        QSignalSpy found(&helper, &RDMHelper::discoveredRDMFixture);
        QSignalSpy progress(&helper, &RDMHelper::progressHasBeenMade);
        MessageCapture capture;
        QVERIFY(helper.discover());

        const QList<quint64> uidsFound = announced(found);
        QVERIFY2(unique(uidsFound), "each UID is announced once");
        // Progress is reported once for each fixture found and not for each request.
        QCOMPARE(progress.count(), uidsFound.size());
        QVERIFY(!uidsFound.contains(phantomUid));
        // This test sets no budget of its own, so this is the one used by default. Branch and mute
        // requests count against it; unmutes are left out of the sum.
        const int budget = 8192;
        QVERIFY(line.discoveryRequests() + line.muteRequests() <= budget);
        const QStringList budgetLines = capture.linesStartingWith(QStringLiteral("RDMHelper::discover:"));
        if (garbled) {
            // The budget must be used up to the last request and not passed, and the stop logged
            // exactly once.
            QCOMPARE(line.discoveryRequests() + line.muteRequests(), budget);
            QCOMPARE(budgetLines, QStringList({BudgetLine.arg(budget).arg(uidsFound.size())}));
            return;
        }
        // In all other rows the search ends by itself, so no stop may be logged.
        QCOMPARE(budgetLines, QStringList());
        for (quint64 uid : good)
            QVERIFY2(uidsFound.contains(uid), qPrintable(QString::number(uid, 16)));
        QCOMPARE(uidsFound.contains(odd), oddAnnounced);
        // With the ten good ones known to be there, the size rules out any further UID: 11 with
        // the odd one, 10 without it.
        QCOMPARE(uidsFound.size(), good.size() + (oddAnnounced ? 1 : 0));
    }

    void budgetFromTheSettings()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmLine& line = w->peer.rdmLine();
        for (quint64 uid : randomUids(3, 7))
            line.add(uid);
        // With each discovery reply garbled, none of the three fixtures can be found, hence the 0
        // in the expected line.
        line.setEveryDiscoveryGarbled(true);
        LibrarySettings::set(BudgetKey, 300);
        MessageCapture capture;
        w->device->rdmHelper().discover();
        // Removed before the checks, because a failed check returns at once and would leave the
        // setting to the tests that follow.
        LibrarySettings::remove(BudgetKey);
        QCOMPARE(line.discoveryRequests() + line.muteRequests(), 300);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RDMHelper::discover:")),
                 QStringList({BudgetLine.arg(300).arg(0)}));
    }

    // A responder that answers every branch with a corrupt reply makes every
    // range a collision, down to each single UID: without a limit on the
    // time the search only ends when the requests run out. The request
    // budget is set far beyond what the time allows, so the time ends it.
    void corruptResponderStoppedByTheTimeLimit()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmLine& line = w->peer.rdmLine();
        // The search takes the top of each range first: these two are met
        // within the first hundred requests.
        const QList<quint64> good = {Q_UINT64_C(0x7FFFFFFFFFFF), Q_UINT64_C(0x7FFFFFFFFFFE)};
        for (quint64 uid : good)
            line.add(uid);
        const quint64 corrupt = Q_UINT64_C(0x4C4D00000042);
        line.add(corrupt, RdmResponder::CorruptEveryBranch);
        w->peer.setLogging(false);
        const int budget = 200000;
        const int limitMs = 300;
        LibrarySettings::set(BudgetKey, budget);
        LibrarySettings::set(TimeLimitKey, limitMs);

        RDMHelper& helper = w->device->rdmHelper();
        QSignalSpy found(&helper, &RDMHelper::discoveredRDMFixture);
        MessageCapture capture;
        QVERIFY(helper.discover());
        LibrarySettings::remove(BudgetKey);
        LibrarySettings::remove(TimeLimitKey);

        // Fewer requests than the budget shows that it was the time that ended the search.
        QVERIFY(line.discoveryRequests() + line.muteRequests() < budget);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RDMHelper::discover:")),
                 QStringList({TimeLine.arg(limitMs).arg(good.size())}));
        // Compared as a list, so the order counts too: the UID ending in FF is announced before
        // the one ending in FE.
        QCOMPARE(announced(found), good);
        QVERIFY(line.responder(0).isMuted());
        QVERIFY(line.responder(1).isMuted());
    }

    void throughTheFacade()
    {
        auto w = widget();
        QVERIFY(w->device);
        const QList<quint64> uids = randomUids(10, 10);
        for (quint64 uid : uids)
            w->peer.rdmLine().add(uid);
        Rigcore& facade = RdmTestWidget::facade();
        // The facade's number for the device, not an RDM UID.
        const int uid = w->device->getUid();
        QSignalSpy fixtures(&facade, &Rigcore::discoveredFixture);
        QSignalSpy progress(&facade, &Rigcore::progressHasBeenMade);
        facade.discoverLights(uid);
        QCOMPARE(fixtures.count(), 10);
        QCOMPARE(progress.count(), 10);
        QSet<quint64> announcedUids;
        for (const QList<QVariant>& arguments : qAsConst(fixtures)) {
            // The first argument is the port, always 0 here, and the second the fixture's UID.
            QCOMPARE(arguments.at(0).toUInt(), 0u);
            announcedUids.insert(arguments.at(1).toULongLong());
        }
        // Ten signals and a set equal to the ten UIDs together mean that none was announced twice.
        QCOMPARE(announcedUids, setOf(uids));
        QCOMPARE(setOf(facade.portFixtureList(uid, 0)), setOf(uids));

        // A second discovery announces them again and adds nothing.
        facade.discoverLights(uid);
        // The spy goes on counting from the first run: 10 + 10 = 20.
        QCOMPARE(fixtures.count(), 20);
        QCOMPARE(facade.portFixtureList(uid, 0).size(), 10);

        // Responders keep the order in which they were added, so uids.at(3) is the fixture behind
        // responder(3) below.
        const quint64 fixture = uids.at(3);
        QVERIFY(facade.fixtureProgramDMXAddress(uid, 0, fixture, 99));
        quint16 address = 0;
        QVERIFY(facade.fixtureReadDMXAddress(uid, 0, fixture, address));
        QCOMPARE(address, quint16(99));
        // The facade counts DMX addresses from 0 and the fixture from 1, so 99 is stored as 100
        // and reads back as 99.
        QCOMPARE(w->peer.rdmLine().responder(3).startAddress, 100);
    }
};

// Written out in place of a Qt Test macro so that the test environment is in place before the
// application object and outlives it. The result of qExec becomes the exit code, which is 0 only
// if no test failed.
int main(int argc, char* argv[])
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    TestRdmDiscovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rdmdiscovery.moc"
