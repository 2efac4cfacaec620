// Opening the address map: discovery with its idle time and retry, values
// the library already holds, the requests for fresh ones with their replies
// and time-outs, and what Cancel, closing and a controller change do while
// replies still arrive.

#include "addressing/fixturetable.h"
#include "common/progressrepaintthrottle.h"
#include "manualprogressclock.h"
#include "mapcontrollerbed.h"
#include "progresspaints.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::ManualProgressClock;
using Verdalo::Testing::ProgressPaints;
using Setting = ZRRigcore::FixtureEeprom::Setting;

namespace {

// Serials of this class get three requests: address, multi-channel mode and 16-bit mode. The tests
// count on that, so three equal entries in the outstanding list, or three replies, stand for one
// whole fixture.
const quint64 Talvo = Q_UINT64_C(0x83000042);
const quint64 Other = Q_UINT64_C(0x83000043);
// Besides the three common settings, the footprint of this serial depends on the NumChannels
// setting, and that of Type72 on the firmware version. Both therefore need a fourth value before
// their channel count is final.
const quint64 Beamora = Q_UINT64_C(0x80001234);
const quint64 Type72 = Q_UINT64_C(0x72000001);
// A serial wider than 32 bits. Its reads are answered inside the call, so it does not show up in
// the outstanding or pending lists that the tests compare.
const quint64 RdmBar = Q_UINT64_C(0x123456789ABC);
// Of the class whose model name is the longest.
const quint64 LongName = Q_UINT64_C(0x10040001);

// Shared by readsSucceed() and readRequests(), so that the reads a test switches on are the same
// ones it counts. A read left out here would escape the checks that expect no requests.
const QStringList Reads = {"fixtureReadDMXAddress",      "fixtureReadMultiChMode", "fixtureRead16BitMode",
                           "fixtureReadTemperatureMode", "fixtureReadNumChannels", "fixtureReadFirmwareVersion"};

// With true, a request stays outstanding until a reply or a time-out settles it. With false
// nothing is left to wait for, and the query phase is over before discover() returns.
void readsSucceed(bool succeed)
{
    for (const QString& read : Reads)
        FakeRigcore::setResult(read, succeed);
}

// Sums the calls recorded for all the listed reads. A test interested in later requests alone
// calls FakeRigcore::clearCalls() first.
int readRequests()
{
    int count = 0;
    for (const QString& read : Reads)
        count += FakeRigcore::callCount(read);
    return count;
}

} // namespace

// The tests play both sides of the controller: they emit the manager's signals and feed replies as
// the device library would, and emit the window's signals as the user would. Waits of several
// seconds are skipped by calling discoveryFinished() and queriesFinished() through the test
// access, after checking that the idle timer is set to end that phase. The bed is started before
// and stopped after each test and data row, so fixtures listed by one do not reach the next.
class TestDmxMapControllerQueries : public QObject
{
    Q_OBJECT

private:
    MapControllerBed bed;
    using Access = DmxMapControllerTestAccess;

    // Goes through the bed's pointer on each call, so a test that restarts the bed carries on with
    // the controller the bed holds then. Don't keep the reference across a stop and start.
    DmxMapController& controller() { return *bed.controller; }

    // Stands in for the library finding a fixture. The tests look at the list as soon as this
    // returns, so they rely on the controller handling the signal within the emit.
    void report(quint64 sn) { Q_EMIT bed.manager->discoveredFixture(sn); }

    // Opens the map on an empty list, reports the serials and lets the
    // discovery end.
    void discover(const QList<quint64>& serials)
    {
        // The map has to be open first, since reports that arrive while it is hidden list nothing.
        bed.show();
        for (quint64 sn : serials)
            report(sn);
        // Ends the wait without the 4.5 seconds of idle time. With fixtures listed this leads
        // straight into the queries, so requests are already out when discover() returns. With an
        // empty list on a Raylink supply it would start a second discovery instead.
        Access::discoveryFinished(controller());
    }

    // Opens, discovers the serials, closes: they stay listed for the next
    // opening.
    void listAndClose(const QList<quint64>& serials)
    {
        discover(serials);
        Q_EMIT bed.window()->dmxMapFinished();
        // Carries out the deletions that closing has put off, so that the next opening does not
        // meet leftovers of this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives -1 for a serial that is not listed, which no expected count equals, so a missing
    // fixture fails the comparison rather than crashing the test.
    int channelsOf(quint64 sn)
    {
        DmxMapFixture* fixture = bed.listed(sn);
        return fixture ? fixture->numChannels() : -1;
    }

    FixtureTable* table() { return bed.window()->findChild<FixtureTable*>(QStringLiteral("tableView")); }

    // The table's row that lists the serial.
    int shownRow(quint64 sn)
    {
        // Walks the model the table shows, not bed.model(), because the tests ask about the order
        // the user sees after sorting. A serial that is not shown gives -1, which is less than any
        // row, so comparing two rows tells something only while both serials are listed.
        const QAbstractItemModel* shown = table()->model();
        const QString text = DmxMapFixture::serialText(sn);
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (shown->index(row, DmxMapFixtureModel::SerialColumn).data().toString() == text)
                return row;
        }
        return -1;
    }

    // Settles all three requests of a fixture such as Talvo and leaves it at 3 channels, as both
    // modes are off. A Beamora or type 72 fixture would still lack its fourth value.
    void replyAll(quint64 sn, int address)
    {
        bed.reply(sn, "dmx_address", address);
        bed.reply(sn, "multi_channel_mode", false);
        bed.reply(sn, "sixteen_bit_mode", false);
    }

    int liveObjects()
    {
        // Objects already handed to deleteLater() still count as children until their delete event
        // runs. Without this step the totals would depend on when the event loop last ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // findChildren() descends through the whole tree, so timers, dialogs and fixtures anywhere
        // below the controller or the window are counted.
        return controller().findChildren<QObject*>().size() + bed.window()->findChildren<QObject*>().size();
    }

private Q_SLOTS:
    void init() { bed.start(); }
    void cleanup() { bed.stop(); }

    void controllersWithoutFixtureDiscoveryOnlyShowTheMap_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::newRow("Cuebox 3") << quint32(5);
        QTest::newRow("Vivra Player") << quint32(6);
        QTest::newRow("Omnibridge") << quint32(11);
    }

    void controllersWithoutFixtureDiscoveryOnlyShowTheMap()
    {
        QFETCH(quint32, deviceType);
        bed.stop();
        // init() has already started a bed with the default device, hence the stop before this.
        // Device type 11 is tried on interface type 1, the other two on type 2.
        bed.start(deviceType == 11 ? 1 : 2, deviceType);
        // Set up after the start and before the map opens, so that the one message counted comes
        // from the opening.
        QSignalSpy logged(&controller(), &DmxMapController::logMessage);

        bed.show();

        QVERIFY(bed.window()->isVisible());
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("Starting Address Fixtures"));
        QCOMPARE(bed.discoveries(), 0);
        QCOMPARE(readRequests(), 0);
        QVERIFY(bed.framesWithStartCode(0).isEmpty());
        QCOMPARE(Access::progressDialog(controller()), nullptr);
    }

    void anEmptyListIsDiscoveredOnceMoreOnRaylinkOnly_data()
    {
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<int>("discoveries");
        // The last column is the total number of discoveries for an empty list: two on interface
        // type 1, where the first empty result is followed by another try, and one on interface
        // type 2.
        QTest::newRow("Raylink supply") << quint32(1) << quint32(0) << 2;
        QTest::newRow("USB interface") << quint32(2) << quint32(7) << 1;
    }

    void anEmptyListIsDiscoveredOnceMoreOnRaylinkOnly()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(quint32, deviceType);
        QFETCH(int, discoveries);
        bed.stop();
        bed.start(interfaceType, deviceType);

        bed.show();
        QCOMPARE(bed.discoveries(), 1);
        QVERIFY(Access::idleEndsDiscovery(controller()));
        QCOMPARE(Access::idleTimer(controller())->interval(), 4500);
        QVERIFY(Access::idleTimer(controller())->isActive());
        QVERIFY(Access::progressDialog(controller()));
        // The length is given because the second byte is zero and would otherwise end the string
        // after one byte.
        QCOMPARE(bed.framesWithStartCode(0), QList<QByteArray>{QByteArray("\x01\x00", 2)});

        // The first wait ends with nothing found. Raylink begins its second discovery here, while
        // USB goes on to the query phase.
        Access::discoveryFinished(controller());
        QCOMPARE(bed.discoveries(), discoveries);
        if (discoveries == 2) {
            QVERIFY(Access::idleEndsDiscovery(controller()));
            QCOMPARE(bed.framesWithStartCode(0).size(), 2);
            // The second empty result must not lead to a third try, or a rig without fixtures
            // would keep the dialog up for good.
            Access::discoveryFinished(controller());
            QCOMPARE(bed.discoveries(), 2);
        }
        // Nothing to query: the query phase ends as it starts.
        QVERIFY(Access::idleEndsQueries(controller()));
        QVERIFY(!Access::idleTimer(controller())->isActive());
        QCOMPARE(bed.liveDialogs(), 0);
    }

    void discoveredFixturesAreListedOnceAndRestartTheWait()
    {
        bed.show();
        // Set away from its normal value on purpose: finding 4500 again below shows that a report
        // sets the timer anew, rather than that nobody touched it.
        Access::idleTimer(controller())->setInterval(100);
        report(Talvo);
        report(Talvo);
        report(RdmBar);

        QCOMPARE(bed.model()->rowCount(), 2);
        // Counts the objects under the model as well as its rows, so a fixture created for the
        // repeated report and then left unlisted would be noticed.
        QCOMPARE(bed.model()->findChildren<DmxMapFixture*>().size(), 2);
        DmxMapFixture* fixture = bed.listed(Talvo);
        QCOMPARE(fixture->numChannels(), 3);
        // A fixture starts with 999 as its stored address and sits at 0 on the map until a real
        // address is known. Other tests use 999 in the same way, as the sign that no address has
        // come in.
        QCOMPARE(fixture->storedDmxAddress(), 999);
        QCOMPARE(fixture->dmxAddress(), 0);
        QCOMPARE(Access::idleTimer(controller())->interval(), 4500);
        QVERIFY(Access::idleTimer(controller())->isActive());
    }

    // Reports of a large rig come faster than anyone can watch: each one
    // steps the dialog, which repaints at most once per interval and ends
    // on the last step.
    void aLargeDiscoveryRepaintsItsDialogAtMostOncePerInterval()
    {
        // Time for the throttle moves by advance() alone, so the number of repaints does not
        // depend on how fast the machine runs the loop.
        ManualProgressClock clock;
        const int fixtures = 10000;
        const int msPerReport = 1;
        const int interval = ProgressRepaintThrottle::IntervalMs;
        bed.show();
        QProgressDialog* dialog = Access::progressDialog(controller());
        QVERIFY(dialog);
        ProgressPaints paints(dialog->findChild<QProgressBar*>(QStringLiteral("bar")));
        for (int i = 0; i < fixtures; ++i) {
            clock.advance(msPerReport);
            report(Q_UINT64_C(0x83000000) + quint64(i));
        }
        QCOMPARE(bed.model()->rowCount(), fixtures);
        // One paint for each full interval that passes, plus one for the first step. If the
        // interval were 100 ms, 10000 reports at 1 ms apart would allow 10000 / 100 + 1 = 101
        // paints.
        QVERIFY2(paints.count() <= fixtures * msPerReport / interval + 1, qPrintable(QString::number(paints.count())));
        // Five steps to a turn of the bar, from 0.
        const int lastStep = (fixtures - 1) % (dialog->maximum() + 1);
        // The first report shows step 0, so the last one has index 9999. With five steps, 0 to 4,
        // that gives 9999 % 5 = 4.
        QCOMPARE(dialog->value(), lastStep);
        // The last step may have fallen inside an interval and not been painted yet. Once another
        // interval has passed, the event loop run by the next line must bring it to the screen.
        clock.advance(interval);
        QTRY_COMPARE(paints.last(), lastStep);
    }

    // The map is not opened here, so the signal reaches a controller that must leave its list
    // alone.
    void reportsWhileTheMapIsHiddenListNothing()
    {
        report(Talvo);
        QCOMPARE(bed.model()->rowCount(), 0);
    }

    void progressMakesADialogAndACancelOnlyDropsIt()
    {
        bed.show();
        QProgressDialog* dialog = Access::progressDialog(controller());
        QVERIFY(dialog);
        // Cancel alone changes nothing yet: it is noticed at the next sign of progress. Here that
        // is the general progress signal, which drops the dialog and leaves the map open, and a
        // further signal makes a new dialog.
        dialog->cancel();
        Q_EMIT bed.manager->progressHasBeenMade();
        QCOMPARE(Access::progressDialog(controller()), nullptr);
        QVERIFY(bed.window()->isVisible());
        QCOMPARE(bed.liveDialogs(), 0);

        Q_EMIT bed.manager->progressHasBeenMade();
        QVERIFY(Access::progressDialog(controller()));
        QVERIFY(bed.window()->isVisible());
    }

    void cancellingThroughADiscoveredFixtureClosesTheMap()
    {
        bed.show();
        QSignalSpy finished(&controller(), &DmxMapController::dmxMapFinished);
        // The same Cancel as in the test before, but noticed while a fixture is being reported,
        // and then it closes the map. The fixture is listed all the same, and the idle timer is
        // gone, not merely stopped.
        Access::progressDialog(controller())->cancel();
        report(Talvo);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!bed.window()->isVisible());
        QCOMPARE(Access::idleTimer(controller()), nullptr);
        QCOMPARE(bed.liveDialogs(), 0);
        QVERIFY(bed.listed(Talvo)); // discovered: kept
    }

    void knownValuesArePlacedAndTheFixtureStillQueued()
    {
        readsSucceed(true);
        // Three values the library already holds for Talvo and none for Other, so the two show the
        // difference between placing at once and waiting for a reply.
        bed.know(Talvo, Setting::DmxAddress, 100);
        bed.know(Talvo, Setting::MultiChannelMode, 1);
        bed.know(Talvo, Setting::SixteenBitMode, 0);

        discover({Talvo, Other, RdmBar});

        QCOMPARE(bed.listed(Talvo)->storedDmxAddress(), 100);
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 100);
        // 3 channels, doubled by multi-channel mode, with 16-bit mode off: 6.
        QCOMPARE(channelsOf(Talvo), 6);
        QCOMPARE(bed.listed(Other)->storedDmxAddress(), 999);
        // Known values do not spare the requests, since fresh ones are still wanted. One fixture
        // is asked at a time: Talvo's three are out, Other waits in the pending list, and RdmBar
        // is in neither.
        QCOMPARE(Access::outstanding(controller()), (QList<quint64>{Talvo, Talvo, Talvo}));
        QCOMPARE(Access::pending(controller()), QList<quint64>{Other});
        QVERIFY(Access::idleEndsQueries(controller()));
        // Queries have a longer time-out than discovery, 6000 ms against 4500, on the same idle
        // timer.
        QCOMPARE(Access::idleTimer(controller())->interval(), 6000);
        QVERIFY(Access::idleTimer(controller())->isActive());
        QVERIFY(Access::progressDialog(controller()));
        QCOMPARE(Access::progressDialog(controller())->labelText(), QStringLiteral("Querying DMX addresses..."));
    }

    void anRdmFixtureIsReadInsideTheCallAndNeverQueued()
    {
        readsSucceed(true);
        // The read hands its value back through an output argument, so the address is there when
        // the call returns and no reply signal is needed.
        FakeRigcore::setOutputs(QStringLiteral("fixtureReadDMXAddress"), {quint16(300)});
        // A count of zero from the library must not become a footprint without channels: the
        // fixture keeps 3.
        FakeRigcore::setResult(QStringLiteral("getFixtureChannelCount"), 0);
        discover({RdmBar});
        QCOMPARE(bed.listed(RdmBar)->storedDmxAddress(), 300);
        QCOMPARE(channelsOf(RdmBar), 3);
        QVERIFY(Access::outstanding(controller()).isEmpty());
        QVERIFY(Access::pending(controller()).isEmpty());
        QCOMPARE(bed.liveDialogs(), 0);
    }

    void footprints_data()
    {
        QTest::addColumn<quint64>("serial");
        // Setting and value alternate in one flat list, which is why the loops over it go in steps
        // of two. Rows for different models can then carry different numbers of settings.
        QTest::addColumn<QList<int>>("settings"); // pairs of setting, value, in request order
        QTest::addColumn<int>("channels");

        const auto s = [](Setting setting) { return int(setting); };
        // 3 channels, doubled for multi-channel mode and again for 16-bit mode: 3 * 2 * 2 = 12.
        QTest::newRow("multi-channel and 16-bit on")
            << Talvo << QList<int>{s(Setting::DmxAddress), 0, s(Setting::MultiChannelMode), 1,
                                   s(Setting::SixteenBitMode), 1}
            << 12;
        QTest::newRow("type 72, firmware 2: 16-bit does not count")
            << Type72 << QList<int>{s(Setting::DmxAddress), 0, s(Setting::MultiChannelMode), 0,
                                    s(Setting::SixteenBitMode), 1, s(Setting::FirmwareVersion), 2}
            << 3;
        QTest::newRow("type 72, firmware 3, multi-channel and 16-bit on")
            << Type72 << QList<int>{s(Setting::DmxAddress), 0, s(Setting::MultiChannelMode), 1,
                                    s(Setting::SixteenBitMode), 1, s(Setting::FirmwareVersion), 3}
            << 12;
        // Colour control 0 takes 5 channels, and 1 and 2 take 3. Multi-channel mode doubles the
        // result, hence 10 in the row after this loop.
        for (int mode : {0, 1, 2}) {
            QTest::addRow("Beamora colour control %d", mode)
                << Beamora << QList<int>{s(Setting::DmxAddress), 0, s(Setting::MultiChannelMode), 0,
                                         s(Setting::SixteenBitMode), 0, s(Setting::NumChannels), mode}
                << (mode == 0 ? 5 : 3);
        }
        QTest::newRow("Beamora colour control 0, multi-channel on")
            << Beamora << QList<int>{s(Setting::DmxAddress), 0, s(Setting::MultiChannelMode), 1,
                                     s(Setting::SixteenBitMode), 0, s(Setting::NumChannels), 0}
            << 10;
    }

    // The same count whether the values were known when the map opened or
    // arrive as replies.
    void footprints()
    {
        QFETCH(quint64, serial);
        QFETCH(QList<int>, settings);
        QFETCH(int, channels);
        readsSucceed(true);

        // Known values.
        for (int i = 0; i < settings.size(); i += 2)
            bed.know(serial, Setting(settings.at(i)), settings.at(i + 1));
        // The values must be known before this call, because it is the opening and discovery that
        // pick them up.
        discover({serial});
        QCOMPARE(channelsOf(serial), channels);

        // Replies, after the library forgot everything.
        bed.stop();
        // The same serial is used again, so a new start is what makes its settings unknown. The
        // check for 3 channels before the replies confirms that none of the known values survived.
        bed.start();
        readsSucceed(true);
        discover({serial});
        QCOMPARE(channelsOf(serial), 3);
        for (int i = 0; i < settings.size(); i += 2)
            bed.replyKnown(serial, Setting(settings.at(i)), settings.at(i + 1));
        QCOMPARE(channelsOf(serial), channels);
    }

    void everyReplyOrderGivesTheSameFootprint_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QList<int>>("settings"); // pairs of setting, value
        QTest::addColumn<int>("channels");

        const auto s = [](Setting setting) { return int(setting); };
        // The address 508 lets 3 channels fit (508 + 3 = 511) but not 5 or more (508 + 5 = 513,
        // past 512). A fixture whose address comes in first therefore fits for a while and has to
        // leave its place when a later reply makes it wider.
        for (int half : {0, 1}) {
            for (int sixteen : {0, 1}) {
                QTest::addRow("plain, %s fixture, %d-bit", half ? "half" : "full", sixteen ? 16 : 8)
                    << Talvo << QList<int>{s(Setting::DmxAddress), 508, s(Setting::MultiChannelMode), half,
                                           s(Setting::SixteenBitMode), sixteen}
                    << 3 * (half + 1) * (sixteen + 1);
            }
        }
        for (int mode : {0, 1, 2}) {
            for (int both : {0, 1}) {
                // With both modes on the count is multiplied by 4, so the rows give 5 or 20
                // channels for colour control 0 and 3 or 12 for the others.
                QTest::addRow("Beamora HXT, colour control %d, half and 16-bit %s", mode, both ? "on" : "off")
                    << Beamora << QList<int>{s(Setting::DmxAddress), 508, s(Setting::MultiChannelMode), both,
                                             s(Setting::SixteenBitMode), both, s(Setting::NumChannels), mode}
                    << (mode == 0 ? 5 : 3) * (both ? 4 : 1);
            }
        }
        // On a Raylink supply its 16-bit mode takes a second channel only
        // from firmware 3 on, and only when it is on.
        for (int firmware : {2, 3}) {
            for (int sixteen : {0, 1}) {
                QTest::addRow("type 72, firmware %d, %d-bit", firmware, sixteen ? 16 : 8)
                    << Type72 << QList<int>{s(Setting::DmxAddress), 508, s(Setting::MultiChannelMode), 0,
                                            s(Setting::SixteenBitMode), sixteen, s(Setting::FirmwareVersion),
                                            firmware}
                    << (firmware >= 3 && sixteen ? 6 : 3);
            }
        }
    }

    // Replies may come in any order: each order leaves the footprint the
    // fixture's settings give, and the fixture at its stored address only
    // when that whole footprint fits there.
    void everyReplyOrderGivesTheSameFootprint()
    {
        QFETCH(quint64, serial);
        QFETCH(QList<int>, settings);
        QFETCH(int, channels);
        readsSucceed(true);
        const int stored = settings.at(1);
        // The address is the first pair of each row, so its value is at index 1. The place is kept
        // when the footprint ends exactly at the end of the universe, and becomes 0 when it runs
        // over.
        const int mapped = stored + channels <= DmxMapFixture::UniverseChannels ? stored : 0;

        // Holds the index where each pair begins, in ascending order. std::next_permutation stops
        // after the last arrangement in sorted order, so starting from anything else would skip
        // some: three settings give 6 orders, four give 24.
        QList<int> order;
        for (int i = 0; i < settings.size(); i += 2)
            order << i;
        QList<QList<int>> orders;
        // The body runs before the first permutation, so the ascending order itself is tried too.
        do {
            orders << order;
        } while (std::next_permutation(order.begin(), order.end()));
        // One fixture of the same model per order, all on one map.
        QList<quint64> serials;
        // Counting up from the first serial stays within the same model, as there are at most 24
        // orders.
        for (int k = 0; k < orders.size(); ++k)
            serials << serial + quint64(k);
        discover(serials);

        for (int k = 0; k < orders.size(); ++k) {
            QStringList names;
            for (int i : orders.at(k)) {
                const Setting setting = Setting(settings.at(i));
                bed.replyKnown(serials.at(k), setting, settings.at(i + 1));
                // Collects the names in the order they were sent, so a failure tells which order
                // of replies led to the wrong result.
                names << QString::fromLatin1(ZRRigcore::FixtureEeprom::entry(setting).property);
            }
            const QByteArray what = names.join(QStringLiteral(", ")).toLatin1();
            QVERIFY2(channelsOf(serials.at(k)) == channels, what.constData());
            // Looked at after the last reply of the fixture, since the values in between may
            // differ from order to order.
            QVERIFY2(bed.listed(serials.at(k))->dmxAddress() == mapped, what.constData());
        }
    }

    void anAddressThatWouldRunPastTheEndIsStoredAndMappedAtZero()
    {
        readsSucceed(true);
        discover({Talvo});
        // 510 + 3 channels makes 513, one past the 512 of a universe. The stored address still
        // shows what the fixture holds, while the map places it at 0.
        bed.reply(Talvo, "dmx_address", 510);
        QCOMPARE(bed.listed(Talvo)->storedDmxAddress(), 510);
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 0);
    }

    void theLastReplyEndsTheQueriesAtOnce()
    {
        readsSucceed(true);
        discover({Talvo, Other});
        for (const char* name : {"dmx_address", "multi_channel_mode", "sixteen_bit_mode"})
            bed.reply(Talvo, name, 0);
        // Other's requests went out as Talvo's last reply came in.
        QCOMPARE(Access::outstanding(controller()), (QList<quint64>{Other, Other, Other}));
        QCOMPARE(Access::idleTimer(controller())->interval(), 6000);
        for (const char* name : {"dmx_address", "multi_channel_mode", "sixteen_bit_mode"})
            bed.reply(Other, name, 0);

        // Nothing is left to wait for, so the timer is cut from 6000 ms to 1 and the queries end
        // from the event loop, not inside the reply that is still being handled.
        QCOMPARE(Access::idleTimer(controller())->interval(), 1);
        QVERIFY(Access::idleTimer(controller())->isActive());
        QVERIFY(QTest::qWaitFor([&] { return bed.liveDialogs() == 0; }, 1000));
        QVERIFY(!Access::idleTimer(controller())->isActive());
        QVERIFY(bed.window()->isVisible());
    }

    // Replies change rows one by one while the table neither sorts nor
    // measures; when the queries end it is sorted by its DMX column and its
    // columns fit what they show, and later changes sort at once again.
    void theTableEndsSortedAndFittedWhenTheQueriesEnd()
    {
        readsSucceed(true);
        discover({Talvo, Other});
        // The user's click on the header sorts at once.
        table()->sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::AscendingOrder);
        // Both fixtures hold the same address at this point, and Talvo, which was reported first,
        // shows first.
        QCOMPARE(Access::proxy(controller())->sortColumn(), int(DmxMapFixtureModel::DmxColumn));
        QVERIFY(shownRow(Talvo) < shownRow(Other));

        replyAll(Talvo, 300);
        // By address Other (5) now belongs above Talvo (300). The unchanged order checked below
        // shows that sorting is held back while replies come in.
        bed.reply(Other, "dmx_address", 5);
        // A fixture reported meanwhile joins the list with its long name.
        report(LongName);
        QVERIFY(bed.listed(LongName));
        QVERIFY(shownRow(Talvo) < shownRow(Other));
        bed.reply(Other, "multi_channel_mode", false);
        bed.reply(Other, "sixteen_bit_mode", false);
        QVERIFY(QTest::qWaitFor([&] { return bed.liveDialogs() == 0; }, 1000));

        QVERIFY(shownRow(Other) < shownRow(Talvo));
        // What the rows in view need (the view's own measure). The name
        // column takes what the table has left: it may only fall short when
        // the columns already fill the table.
        const QAbstractItemView* view = table();
        // The stretched column is excused when the header already fills the viewport, because it
        // then has no more width to take. Any other column must be as wide as its contents ask
        // for.
        const QHeaderView* header = table()->horizontalHeader();
        for (int column = 0; column < DmxMapFixtureModel::ColumnCount; ++column) {
            const bool fits = table()->columnWidth(column) >= view->sizeHintForColumn(column);
            const bool tableFull = header->sectionResizeMode(column) == QHeaderView::Stretch
                && header->length() >= table()->viewport()->width();
            QVERIFY2(fits || tableFull, qPrintable(QString::number(column)));
        }
        // Address 0 comes before Other's 5. The row has to move without the event loop running,
        // which shows that sorting is live again.
        bed.listed(Talvo)->setStoredDmxAddress(0);
        QVERIFY(shownRow(Talvo) < shownRow(Other));
    }

    // Closed while replies still change rows, the table sorts at once again.
    void closingWhileQueryingLeavesTheTableSortingAgain()
    {
        readsSucceed(true);
        discover({Talvo, Other});
        table()->sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::AscendingOrder);
        replyAll(Talvo, 300);
        bed.reply(Other, "dmx_address", 5);
        QVERIFY(shownRow(Talvo) < shownRow(Other));

        // Other still has two replies to come, so this closes the map in the middle of the
        // queries. The sort held back until now must be made up for within the closing.
        Q_EMIT bed.window()->dmxMapFinished();

        QVERIFY(shownRow(Other) < shownRow(Talvo));
        bed.listed(Talvo)->setStoredDmxAddress(0);
        QVERIFY(shownRow(Talvo) < shownRow(Other));
    }

    void aSilentRigEndsAfterOneTimeOutPerFixture()
    {
        readsSucceed(true);
        discover({Talvo, Other});
        QCOMPARE(Access::outstanding(controller()).size(), 3);

        // Stands for a time-out without any reply. The first gives up all of Talvo's requests
        // together and asks Other, the second leaves nothing outstanding and sets the 1 ms timer,
        // and the third closes the dialog. The total wait thus grows by 6 seconds per silent
        // fixture, not per request.
        Access::queriesFinished(controller());
        QCOMPARE(Access::outstanding(controller()), (QList<quint64>{Other, Other, Other}));
        QCOMPARE(Access::idleTimer(controller())->interval(), 6000);
        QVERIFY(Access::idleTimer(controller())->isActive());

        Access::queriesFinished(controller());
        QVERIFY(Access::outstanding(controller()).isEmpty());
        QCOMPARE(Access::idleTimer(controller())->interval(), 1);

        Access::queriesFinished(controller());
        QCOMPARE(bed.liveDialogs(), 0);
        QVERIFY(!Access::idleTimer(controller())->isActive());
    }

    void reopeningWithFixturesListedStartsTheTimeOut()
    {
        readsSucceed(true);
        listAndClose({Talvo});
        // Forgets the reads of the first opening, so the single address read counted below belongs
        // to the second one.
        FakeRigcore::clearCalls();

        bed.show();

        // A list that already has fixtures is not discovered again: opening goes directly to the
        // queries and their time-out.
        QCOMPARE(bed.discoveries(), 0);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDMXAddress")), 1);
        QVERIFY(Access::idleEndsQueries(controller()));
        QVERIFY(Access::idleTimer(controller())->isActive());
        QCOMPARE(Access::idleTimer(controller())->interval(), 6000);
    }

    void failingReadsEndTheQueriesAtOnce()
    {
        readsSucceed(false);
        discover({Talvo, Other});
        // One attempt per fixture: a failed read is not repeated, and it does not keep the next
        // fixture from being tried.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDMXAddress")), 2);
        QVERIFY(Access::outstanding(controller()).isEmpty());
        QVERIFY(Access::pending(controller()).isEmpty());
        QCOMPARE(bed.liveDialogs(), 0);
        QVERIFY(!Access::idleTimer(controller())->isActive());
    }

    void repliesAfterACancelChangeNothingAndAskNothing()
    {
        readsSucceed(true);
        discover({Talvo, Other});
        QSignalSpy finished(&controller(), &DmxMapController::dmxMapFinished);
        Access::progressDialog(controller())->cancel();
        // The Cancel is noticed in this reply, which closes the map. The requests sent before
        // cannot be recalled, so their replies still come in below.
        bed.reply(Talvo, "dmx_address", 7);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!bed.window()->isVisible());
        // Must follow the closing, so that what is counted from here on could come from the late
        // replies alone.
        FakeRigcore::clearCalls();

        bed.reply(Talvo, "multi_channel_mode", true);
        bed.reply(Talvo, "sixteen_bit_mode", true);
        bed.reply(Other, "dmx_address", 9);

        QCOMPARE(readRequests(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(Access::idleTimer(controller()), nullptr);
        QCOMPARE(bed.liveDialogs(), 0);
        // Had the two late replies been applied, the footprint would be 3 * 2 * 2 = 12.
        QCOMPARE(channelsOf(Talvo), 3);
    }

    void theMapClosedInsideAStepIsLeftAlone()
    {
        ManualProgressClock clock;
        readsSucceed(true);
        discover({Talvo, Other});
        QSignalSpy finished(&controller(), &DmxMapController::dmxMapFinished);
        // A step that shows runs the event loop; the user closes the map in
        // it.
        clock.advance(ProgressRepaintThrottle::IntervalMs);
        // A zero timer waits for the next run of the event loop, and that happens inside the step
        // shown by the reply below. The controller thus finds its map closed halfway through
        // handling that reply.
        QTimer::singleShot(0, bed.window(), [this] { Q_EMIT bed.window()->dmxMapFinished(); });
        FakeRigcore::clearCalls();

        bed.reply(Talvo, "dmx_address", 7);

        QCOMPARE(finished.count(), 1);
        QVERIFY(!bed.window()->isVisible());
        // After the step the reply handler has to notice the closing: asking for more values or
        // touching the timer or dialog would work on a map that is gone.
        QCOMPARE(readRequests(), 0);
        QCOMPARE(Access::idleTimer(controller()), nullptr);
        QCOMPARE(bed.liveDialogs(), 0);
    }

    void aClearInsideAReplyWaitsForIt()
    {
        ManualProgressClock clock;
        readsSucceed(true);
        discover({Talvo, Other});
        // The reply's step shows, and runs the event loop.
        clock.advance(ProgressRepaintThrottle::IntervalMs);
        // The clear arrives while the reply is still working on one of the listed fixtures. It has
        // to wait until the handler is done with that fixture, yet the list must be empty once the
        // reply has returned. The map itself stays open.
        QTimer::singleShot(0, bed.window(), [this] { controller().handleNewControllerSelected(false); });

        bed.replyKnown(Talvo, Setting::MultiChannelMode, 1);

        QCOMPARE(bed.model()->rowCount(), 0);
        QVERIFY(bed.window()->isVisible());
        // A later reply for a serial no longer listed only settles its entry.
        bed.reply(Talvo, "sixteen_bit_mode", true);
        QCOMPARE(bed.model()->rowCount(), 0);
    }

    void repeatedReportsAndOpeningsLeaveNothingBehind()
    {
        readsSucceed(true);
        bed.show();
        report(Talvo);
        // Taken after the first report, when the timer, the dialog and the fixture exist, so any
        // growth afterwards comes from the repeated reports.
        const int afterFirst = liveObjects();
        for (int i = 0; i < 100; ++i)
            report(Talvo);
        QCOMPARE(liveObjects(), afterFirst);
        Q_EMIT bed.window()->dmxMapFinished();

        const int closed = liveObjects();
        for (int i = 0; i < 20; ++i) {
            bed.show();
            // Adds a fixture by hand, which must go when the map closes, whereas the discovered
            // Talvo stays listed. Each round leaves the count as it was only if both hold.
            bed.enter({Other}, {999});
            bed.reply(Talvo, "dmx_address", i);
            Q_EMIT bed.window()->dmxMapFinished();
        }
        // Timers, dialogs and the hand-entered fixture went with each closing.
        QCOMPARE(liveObjects(), closed);
        QVERIFY(!bed.listed(Other));
    }
};

// Supplies main() and runs the private slots as tests. The moc output has to be included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDmxMapControllerQueries)
#include "tst_dmxmapcontrollerqueries.moc"
