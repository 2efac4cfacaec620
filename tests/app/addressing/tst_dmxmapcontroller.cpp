// The address map's controller over the fake device library: its wiring to
// the window, the frames it sends, the operations that place fixtures on
// the map and take them off, hand-entered fixtures, the table's identify
// and closing.

#include "controllers/productresourcelibrary.h"
#include "mapcontrollerbed.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

// Needed for the hand-entry tables, which carry both lists as columns.
Q_DECLARE_METATYPE(QList<quint64>)
Q_DECLARE_METATYPE(QList<quint16>)

namespace {

// The first three fit in 32 bits and can be written as the four serial bytes of a light frame.
// RdmBar needs 48 bits, is handled as an RDM UID and gets no such frame.
const quint64 Beamora = Q_UINT64_C(0x80001234);
const quint64 Talvo = Q_UINT64_C(0x83000042);
const quint64 Other = Q_UINT64_C(0x83000043);
const quint64 RdmBar = Q_UINT64_C(0x123456789ABC);

// Takes ints so that values above 0x7F need no cast in the braces, and keeps zero bytes, at which
// a plain string literal would be cut off.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

} // namespace

// Most tests emit the window's own signals instead of calling the controller, so they also check
// that the two are connected. The bed is set up and torn down around every test and data row, so
// recorded frames and prompts belong to the test at hand.
class TestDmxMapController : public QObject
{
    Q_OBJECT

private:
    MapControllerBed bed;
    using Access = DmxMapControllerTestAccess;

    // A listed fixture (as discovery lists them) of the given footprint.
    DmxMapFixture* list(quint64 sn, int channels, int stored = DmxMapFixture::NoAddress)
    {
        // If the model refuses the fixture it is deleted here, so a null result means nothing was
        // listed and nothing is left to free.
        auto* fixture = new DmxMapFixture(bed.model(), QStringLiteral("F"), sn, channels, stored);
        if (!bed.model()->addFixture(fixture)) {
            delete fixture;
            return nullptr;
        }
        return fixture;
    }

    // Found by object name: the result is null if the table is renamed in the window.
    QTableView* table() { return bed.window()->findChild<QTableView*>(QStringLiteral("tableView")); }

    // Selects the rows of the given serials in the table, as a click would.
    void selectRows(const QList<quint64>& serials)
    {
        // Collected first and applied in one call, so the controller sees a single selection
        // change covering all the rows.
        QItemSelection selection;
        for (quint64 sn : serials) {
            const QModelIndex source = bed.model()->index(bed.model()->rowOfFixture(sn), 0);
            // The table shows the proxy, whose rows may be sorted differently from the model's. A
            // source index must be mapped before the table's selection model can use it.
            const QModelIndex shown = Access::proxy(*bed.controller)->mapFromSource(source);
            selection.select(shown, shown);
        }
        table()->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Start code 222 picks out the frames that address a fixture by serial. The 512-channel DMX
    // frames go out with 0 and are not included.
    QList<QByteArray> lightFrames() const { return bed.framesWithStartCode(222); }

private Q_SLOTS:
    void init() { bed.start(); }
    void cleanup() { bed.stop(); }

    void theWindowsRequestsReachTheController()
    {
        list(Talvo, 3);
        DmxMapWidget* window = bed.window();
        QCOMPARE(table()->model(), static_cast<QAbstractItemModel*>(Access::proxy(*bed.controller)));
        QCOMPARE(Access::proxy(*bed.controller)->sourceModel(), static_cast<QAbstractItemModel*>(bed.model()));
        // Keeps the rows in order as fixture data changes, not just when the user sorts.
        QVERIFY(Access::proxy(*bed.controller)->dynamicSortFilter());

        Q_EMIT window->fixtureDropped(Talvo, 40);
        QVERIFY(bed.listed(Talvo)->isOnMap());
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 40);

        Q_EMIT window->moveAllFixturesTo(7);
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 7);
        // The only fixture on the map is packed against the start, so it goes from 7 to 0.
        Q_EMIT window->doDistributeAllFixtures();
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 0);
        Q_EMIT window->removeAllFixtures();
        QVERIFY(!bed.listed(Talvo)->isOnMap());
        Q_EMIT window->addAllFixtures();
        QVERIFY(bed.listed(Talvo)->isOnMap());

        Q_EMIT window->fixturesManuallyDiscovered({Other}, {12});
        QVERIFY(bed.listed(Other));

        // Only the first channel is set; the remaining 511 are zero by the rules of array
        // initialisation, which makes the expected size and first byte easy to tell.
        const unsigned char frame[512] = {9};
        Q_EMIT window->bufferUpdated(frame);
        Q_EMIT window->trySerialNumber(Talvo, true, true, false, true, false);
        Q_EMIT window->sendBlack();
        // One send per signal above, in the order they were emitted: the buffer, the serial frame,
        // the blackout.
        const auto sends = FakeRigcore::calls(QStringLiteral("sendBuffer"));
        QCOMPARE(sends.size(), 3);
        QCOMPARE(sends.at(0).arguments.at(2).toUInt(), 0u);
        QCOMPARE(sends.at(0).arguments.at(3).toByteArray().size(), 512);
        QCOMPARE(sends.at(0).arguments.at(3).toByteArray().at(0), char(9));
        // The serial comes first, high byte first. The last four flags, true, false, true and
        // false, match bytes 4 to 7 as FF, 00, FF and 00. Byte 9 is the on state, as
        // lightBySerialFrames_data() shows by changing it alone.
        QCOMPARE(sends.at(1).arguments.at(3).toByteArray(),
                 bytes({0x83, 0x00, 0x00, 0x42, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00}));
        QCOMPARE(sends.at(2).arguments.at(3).toByteArray(), QByteArray(512, '\0'));

        QSignalSpy finished(bed.controller.get(), &DmxMapController::dmxMapFinished);
        Q_EMIT window->dmxMapFinished();
        QCOMPARE(finished.count(), 1);
    }

    // The fixture is put on the map first and then selected there directly, without the table. The
    // model has to pass that on once, with the new state as its second argument.
    void theMapSelectionReachesTheModelAndBack()
    {
        DmxMapFixture* fixture = list(Talvo, 3);
        Q_EMIT bed.window()->fixtureDropped(Talvo, 0);
        QSignalSpy told(bed.model(), &DmxMapFixtureModel::fixtureSelectionChanged);
        fixture->setSelected(true);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(1).toBool(), true);
    }

    void sendBlackGoesToEveryOutputOfTheController_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("allSupplies");
        QTest::newRow("four outputs") << 4 << false;
        QTest::newRow("one output") << 1 << false;
        QTest::newRow("All Supplies") << 4 << true;
    }

    void sendBlackGoesToEveryOutputOfTheController()
    {
        QFETCH(int, outputs);
        QFETCH(bool, allSupplies);
        // init() has already started a bed with its default outputs, so it is stopped and started
        // again with the number this row needs.
        bed.stop();
        bed.start(1, 0, outputs);
        if (allSupplies)
            DeviceManagerTestAccess::select(*bed.manager, DeviceManager::AllSuppliesUid, true);

        Q_EMIT bed.window()->sendBlack();

        const auto sends = FakeRigcore::calls(QStringLiteral("sendBuffer"));
        // With All Supplies selected there is no single controller to send to, and no frame may go
        // out.
        QCOMPARE(sends.size(), allSupplies ? 0 : outputs);
        // One full frame per output, numbered from 0 in the order sent, and each to the bed's own
        // controller.
        for (int i = 0; i < sends.size(); ++i) {
            QCOMPARE(sends.at(i).arguments.at(0).toInt(), bed.uid);
            QCOMPARE(sends.at(i).arguments.at(1).toInt(), i);
            QCOMPARE(sends.at(i).arguments.at(2).toUInt(), 0u);
            QCOMPARE(sends.at(i).arguments.at(3).toByteArray(), QByteArray(512, '\0'));
        }
    }

    void lightBySerialFrames_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("frame");
        // Eleven bytes: four of serial, high byte first, four of FF, a zero, the on state and a
        // zero. The lit and dark rows differ in byte 9 alone.
        QTest::newRow("lit") << Q_UINT64_C(0x8A001234) << true
                             << bytes({0x8A, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00});
        QTest::newRow("dark") << Q_UINT64_C(0x8A001234) << false
                              << bytes({0x8A, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00});
        // An empty array here means that no frame is expected, not a frame without bytes.
        QTest::newRow("RDM UID: nothing") << RdmBar << true << QByteArray();
    }

    void lightBySerialFrames()
    {
        QFETCH(quint64, serial);
        QFETCH(bool, on);
        QFETCH(QByteArray, frame);
        // Invoked by name, so the method has to stay known to the meta-object system under this
        // signature. Otherwise invokeMethod() returns false and the check fails.
        QVERIFY(QMetaObject::invokeMethod(bed.controller.get(), "setLightStateBySerialNum", Q_ARG(quint64, serial),
                                          Q_ARG(bool, on)));
        const QList<QByteArray> frames = lightFrames();
        QCOMPARE(frames, frame.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{frame});
        // Counts sends of any start code, so a stray DMX frame beside the light frame would be
        // noticed.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("sendBuffer")), frames.size());
    }

    // From 500 a footprint of 3 ends at 503 and fits in 512, while one of 16 would need 516. The
    // wide fixture keeps the 0 that adding gave it, and the others move without regard to sharing
    // an address.
    void moveAllLeavesFixturesThatWouldRunPastTheEnd()
    {
        for (quint64 sn : {Talvo, Other})
            list(sn, 3);
        list(Q_UINT64_C(0x83000044), 16);
        Q_EMIT bed.window()->addAllFixtures();

        Q_EMIT bed.window()->moveAllFixturesTo(500);

        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 500);
        QCOMPARE(bed.listed(Other)->dmxAddress(), 500);
        QCOMPARE(bed.listed(Q_UINT64_C(0x83000044))->dmxAddress(), 0);
        QCOMPARE(bed.prompts->titles(), QStringList{"Error"});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("1 fixtures were not moved because they would have gone past the end of the map."));
    }

    // Placement follows the order in which the fixtures were listed and dropped, not their
    // addresses of 100, 10 and 30. Talvo takes 0 to 199 and Other 200 to 499. Beamora's 20
    // channels would run to 520, so it starts again at 0, over Talvo. The reported total is 200 +
    // 300 + 20 and leaves out the fixture that is not on the map.
    void distributeWrapsAndReportsTheTotal()
    {
        list(Talvo, 200);
        list(Other, 300);
        list(Beamora, 20);
        list(Q_UINT64_C(0x83000050), 5); // not on the map: left alone
        Q_EMIT bed.window()->fixtureDropped(Talvo, 100);
        Q_EMIT bed.window()->fixtureDropped(Other, 10);
        Q_EMIT bed.window()->fixtureDropped(Beamora, 30);

        Q_EMIT bed.window()->doDistributeAllFixtures();

        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 0);
        QCOMPARE(bed.listed(Other)->dmxAddress(), 200);
        QCOMPARE(bed.listed(Beamora)->dmxAddress(), 0);
        QVERIFY(!bed.listed(Q_UINT64_C(0x83000050))->isOnMap());
        QCOMPARE(bed.prompts->titles(), QStringList{"Overflow"});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("A DMX buffer holds 512 channels and these fixtures occupy 520 channels, so some "
                                "fixtures wrapped around to the beginning of the buffer."));
    }

    void distributeWithinTheUniverseSaysNothing()
    {
        list(Talvo, 3);
        list(Other, 3);
        Q_EMIT bed.window()->addAllFixtures();
        Q_EMIT bed.window()->doDistributeAllFixtures();
        QCOMPARE(bed.listed(Other)->dmxAddress(), 3);
        QVERIFY(bed.prompts->prompts().isEmpty());
    }

    // A drop acts on listed fixtures: the unknown serial adds no row, and the listed fixture is
    // not placed in its stead.
    void droppingAnUnlistedSerialChangesNothing()
    {
        list(Talvo, 3);
        Q_EMIT bed.window()->fixtureDropped(Other, 5);
        QVERIFY(!bed.listed(Talvo)->isOnMap());
        QCOMPARE(bed.model()->rowCount(), 1);
    }

    // The expected rows include Talvo, which the test lists before entering anything.
    void handEnteredFixtures_data()
    {
        QTest::addColumn<QList<quint64>>("serials");
        QTest::addColumn<QList<quint16>>("addresses");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");

        QTest::newRow("new") << QList<quint64>{Other} << QList<quint16>{12} << 2 << QString();
        QTest::newRow("one duplicate") << QList<quint64>{Talvo} << QList<quint16>{999} << 1
                                       << "One fixture was skipped because it already exists in the list.";
        // Talvo is already listed and the second Other repeats the first, so two are skipped. One
        // new row beside Talvo makes 2.
        QTest::newRow("two duplicates, one twice in the list")
            << QList<quint64>{Talvo, Other, Other} << QList<quint16>{999, 3, 4} << 2
            << "2 fixtures were skipped because they already exist in the list.";
        // One address for two serials makes one pair. Beamora is left without a partner and is
        // dropped without a message.
        QTest::newRow("lists of unequal length use the common part")
            << QList<quint64>{Other, Beamora} << QList<quint16>{5} << 2 << QString();
    }

    void handEnteredFixtures()
    {
        QFETCH(QList<quint64>, serials);
        QFETCH(QList<quint16>, addresses);
        QFETCH(int, rows);
        QFETCH(QString, message);
        list(Talvo, 3);

        bed.enter(serials, addresses);

        QCOMPARE(bed.model()->rowCount(), rows);
        // However many serials are skipped, they share one box.
        QCOMPARE(bed.prompts->prompts().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(bed.prompts->prompts().at(0).title, QStringLiteral("Duplicate"));
            QCOMPARE(bed.prompts->prompts().at(0).text, message);
        }
        // Entering a serial that discovery has already listed must not turn that fixture into a
        // hand-entered one, since closing the map deletes those.
        for (DmxMapFixture* fixture : bed.model()->fixtures())
            QCOMPARE(fixture->isManuallyAdded(), fixture->serialNumber() != Talvo);
    }

    // The address goes in counted from 0 and is shown counted from 1, so 100 reads as 101. With
    // 999 the fixture keeps 999 as its stored address and the column shows a question mark; with a
    // real address the stored one is -1 and the column adds a delta.
    void aHandEnteredFixtureTakesItsNameFootprintAndAddress_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("dmxText");

        // Taken from the library at run time, so the test does not depend on the wording of its
        // product names.
        const QString talvoName = ProductResourceLibrary::instance().fixtureModelName(Talvo);
        // The library reports 0 channels here and Talvo still gets 3: the reported count matters
        // for the RDM rows below.
        QTest::newRow("address given") << Talvo << 100 << 0 << talvoName << 3 << -1 << "101 \u0394";
        QTest::newRow("no address") << Talvo << 999 << 0 << talvoName << 3 << 999 << "?";
        QTest::newRow("class 1004: one channel")
            << Q_UINT64_C(0x10040001) << 0 << 0
            << ProductResourceLibrary::instance().fixtureModelName(Q_UINT64_C(0x10040001)) << 1 << -1 << "1 \u0394";
        QTest::newRow("RDM 12 channels") << RdmBar << 0 << 12 << "RDM: Unknown" << 12 << -1 << "1 \u0394";
        // A footprint of 0 would take no room on the map, so 3 is used instead.
        QTest::newRow("RDM footprint 0 counts 3") << RdmBar << 0 << 0 << "RDM: Unknown" << 3 << -1 << "1 \u0394";
        // Limited to the 512 channels a universe has.
        QTest::newRow("RDM footprint 600 counts 512") << RdmBar << 0 << 600 << "RDM: Unknown" << 512 << -1
                                                      << "1 \u0394";
    }

    void aHandEnteredFixtureTakesItsNameFootprintAndAddress()
    {
        QFETCH(quint64, serial);
        QFETCH(int, address);
        QFETCH(int, reported);
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(int, stored);
        QFETCH(QString, dmxText);
        // Has to be set before the fixture is entered, because its footprint is settled while it
        // is being added.
        FakeRigcore::setResult(QStringLiteral("getFixtureChannelCount"), reported);

        bed.enter({serial}, {quint16(address)});

        DmxMapFixture* fixture = bed.listed(serial);
        QVERIFY(fixture);
        QCOMPARE(fixture->name(), name);
        QCOMPARE(fixture->numChannels(), channels);
        QCOMPARE(fixture->storedDmxAddress(), stored);
        QCOMPARE(bed.model()->index(0, DmxMapFixtureModel::DmxColumn).data().toString(), dmxText);
    }

    // Adding everything gives the fixture a real address, 0, shown as 1. Taking it off must
    // restore 999 and the question mark instead of leaving the 0 behind as if it were known.
    void addAllAndRemoveAllBringAnUnaddressedFixtureBackToUnknown()
    {
        bed.enter({Talvo}, {999});
        QCOMPARE(bed.model()->index(0, DmxMapFixtureModel::DmxColumn).data().toString(), QStringLiteral("?"));

        Q_EMIT bed.window()->addAllFixtures();
        QVERIFY(bed.listed(Talvo)->isOnMap());
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 0);
        QCOMPARE(bed.model()->index(0, DmxMapFixtureModel::DmxColumn).data().toString(), QStringLiteral("1 \u0394"));

        Q_EMIT bed.window()->removeAllFixtures();
        QVERIFY(!bed.listed(Talvo)->isOnMap());
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 999);
        QCOMPARE(bed.model()->index(0, DmxMapFixtureModel::DmxColumn).data().toString(), QStringLiteral("?"));
    }

    // The stored address, 40, is what counts on removal, not the 200 the fixture was dropped at.
    void removeAllPutsFixturesBackAtTheAddressTheyHold()
    {
        list(Talvo, 3, 40);
        Q_EMIT bed.window()->fixtureDropped(Talvo, 200);
        Q_EMIT bed.window()->removeAllFixtures();
        QCOMPARE(bed.listed(Talvo)->dmxAddress(), 40);
    }

    // Hand-entered and discovered rows alternate, with two hand-entered ones next to each other
    // and one at the end, so removal that skips a row after deleting one would show. Five rows
    // must become two.
    void closingKeepsDiscoveredFixturesAndDeletesHandEnteredOnes()
    {
        list(Talvo, 3);
        bed.enter({Other, Q_UINT64_C(0x83000044)}, {5, 999});
        list(Beamora, 3);
        bed.enter({Q_UINT64_C(0x83000045)}, {999});
        // A QPointer turns null when the object is deleted, which makes the deletion itself
        // visible and not just the removal from the list.
        QPointer<DmxMapFixture> handEntered = bed.listed(Other);
        Q_EMIT bed.window()->addAllFixtures();
        // Shown first, as otherwise the later check that the window is hidden would prove nothing.
        bed.show();
        QVERIFY(bed.window()->isVisible());
        QSignalSpy finished(bed.controller.get(), &DmxMapController::dmxMapFinished);
        QSignalSpy logged(bed.controller.get(), &DmxMapController::logMessage);

        Q_EMIT bed.window()->dmxMapFinished();

        QVERIFY(!bed.window()->isVisible());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("Closing Address Fixtures"));
        QCOMPARE(bed.model()->rowCount(), 2);
        QVERIFY(bed.listed(Talvo) && bed.listed(Beamora));
        QVERIFY(!bed.listed(Talvo)->isOnMap() && !bed.listed(Beamora)->isOnMap());
        QVERIFY(handEntered.isNull());
        // The idle timer must be gone after closing, so that it cannot fire for a map that is no
        // longer open.
        QCOMPARE(Access::idleTimer(*bed.controller), nullptr);
        QCOMPARE(bed.liveDialogs(), 0);
    }

    // Beamora is not listed and is passed over without disturbing the removal of Talvo. Other,
    // which was not named, stays.
    void removeFixturesDeletesTheListedOnes()
    {
        QPointer<DmxMapFixture> talvo = list(Talvo, 3);
        list(Other, 3);
        bed.controller->removeFixtures({Talvo, Beamora});
        QCOMPARE(bed.model()->rowCount(), 1);
        QVERIFY(talvo.isNull());
    }

    // The argument tells whether All Supplies was chosen. The list is emptied and its fixtures
    // deleted, and the window can be used again as soon as a single controller is selected.
    void aControllerChangeEmptiesTheListAndDisablesTheMapForAllSupplies()
    {
        QPointer<DmxMapFixture> talvo = list(Talvo, 3);
        bed.controller->handleNewControllerSelected(true);
        QVERIFY(talvo.isNull());
        QCOMPARE(bed.model()->rowCount(), 0);
        QVERIFY(!bed.window()->isEnabled());
        bed.controller->handleNewControllerSelected(false);
        QVERIFY(bed.window()->isEnabled());
    }

    void selectingRowsOffTheMapLightsThemOneWaitPerFrame()
    {
        bed.show();
        list(Talvo, 3);
        list(Other, 3);
        list(Beamora, 3);
        list(RdmBar, 3);
        // Cleared after listing and showing, so the counts below come from the selection alone.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();

        selectRows({Talvo, Other, Beamora, RdmBar});

        QList<QByteArray> frames = lightFrames();
        // Four rows are selected but the RDM fixture gets neither a frame nor a wait, which leaves
        // three of each.
        QCOMPARE(frames.size(), 3);
        for (const QByteArray& frame : frames)
            QCOMPARE(frame.at(9), char(0xFF));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 100, 100}));

        FakeRigcore::clearCalls();
        bed.sleeps->clear();
        // Deselecting sends the same three fixtures a dark frame, again with a 100 wait for each,
        // so none stays lit.
        table()->clearSelection();
        frames = lightFrames();
        QCOMPARE(frames.size(), 3);
        for (const QByteArray& frame : frames)
            QCOMPARE(frame.at(9), char(0x00));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 100, 100}));
    }

    // A fixture on the map is marked there instead of being lit: no serial frame and no wait, and
    // clearing the table's selection clears the cells again.
    void selectingRowsOnTheMapSelectsTheirCellsAndSendsNoLight()
    {
        bed.show();
        list(Talvo, 3);
        list(Other, 3);
        Q_EMIT bed.window()->addAllFixtures();
        FakeRigcore::clearCalls();
        bed.sleeps->clear();

        selectRows({Talvo, Other});

        QVERIFY(lightFrames().isEmpty());
        QVERIFY(bed.sleeps->waits().isEmpty());
        QVERIFY(bed.listed(Talvo)->isAnyChannelSelected());
        QVERIFY(bed.listed(Other)->isAnyChannelSelected());
        table()->clearSelection();
        QVERIFY(!bed.listed(Talvo)->isAnyChannelSelected());
    }
};

// Starts the application object that the widgets need. The moc file is included after it because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDmxMapController)
#include "tst_dmxmapcontroller.moc"
