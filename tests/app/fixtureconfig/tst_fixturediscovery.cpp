// The fixture configuration frame's discovery: the list of fixtures found,
// the wait dialog with its time-out, Cancel and retry, reports that arrive
// while the dialog runs the event loop, and the fixture list file.

#include "controllers/productresourcelibrary.h"
#include "filecontents.h"
#include "framebed.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::fileContents;

namespace {

// The two lengths matter: a serial that fits in eight hex digits is listed as it stands, while the
// twelve digits of RdmBar are split after the first four, giving 1234:56789ABC.
const quint64 Beamora = Q_UINT64_C(0x80001234);
const quint64 Talvo = Q_UINT64_C(0x83000042);
const quint64 RdmBar = Q_UINT64_C(0x123456789ABC);

// Expected labels are built from the product library's own names, so a renamed model does not
// break these tests; only the serial formatting is spelled out in them.
QString modelName(quint64 sn)
{
    return ProductResourceLibrary::instance().fixtureModelName(sn);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. The tests play the hardware's part by emitting the manager's signals, and
// reach the frame's internals through Access.
class TestFixtureDiscovery : public QObject
{
    Q_OBJECT

private:
    // One bed serves all tests, because Qt Test uses a single object for the whole run. A test has
    // to start it itself and can rely on cleanup() to stop it.
    FrameBed bed;

    using Access = FixtureConfigurationFrameTestAccess;

    // Shows the frame on a Raylink supply, which starts a discovery.
    void startDiscovery()
    {
        // A failing QVERIFY or QCOMPARE in here returns from this helper only. The calling test is
        // marked as failed but carries on with its next statement.
        bed.start(1, 1);
        bed.frame->prepareFrame(true, false);
        QVERIFY(bed.frame->isWaitDialogShown());
        QCOMPARE(bed.discoveryRequests(), 1);
    }

    // The tests look at the list directly after this call without running the event loop, so they
    // count on the frame handling the signal before the emit returns.
    void report(quint64 sn) { Q_EMIT bed.manager->discoveredFixture(sn); }

    QStringList listed()
    {
        QStringList texts;
        for (int i = 0; i < bed.ui().serialCombo->count(); ++i)
            texts << bed.ui().serialCombo->itemText(i);
        return texts;
    }

private Q_SLOTS:
    // Runs after every test and every data row, also after a failed check, so no dialog or timer
    // of one case reaches the next.
    void cleanup() { bed.stop(); }

    void discoveredFixturesAreListedOnceInOrderOfArrival()
    {
        startDiscovery();
        QVERIFY(!bed.ui().saveButton->isEnabled());
        // Beamora comes again after another fixture, so the check for repeats has to cover the
        // whole list and not just the latest entry.
        report(Beamora);
        report(RdmBar);
        report(Beamora);
        report(Talvo);

        QCOMPARE(listed(), (QStringList{modelName(Beamora) + ": 80001234", modelName(RdmBar) + ": 1234:56789ABC",
                                        modelName(Talvo) + ": 83000042"}));
        // The serial list must have the same order as the combo box entries, with the repeated
        // serial dropped from both.
        QCOMPARE(Access::discoveredSerials(*bed.frame), (QList<quint64>{Beamora, RdmBar, Talvo}));
        QVERIFY(bed.ui().saveButton->isEnabled());
        // The first fixture found is the selection, its tabs chosen.
        quint64 sn = 0;
        QVERIFY(bed.frame->getSelectedSerial(sn));
        QCOMPARE(sn, Beamora);
        QVERIFY(bed.ui().addressingTab->isTabEnabled(FixtureConfigurationFrame::FixturePageTab));
    }

    void theEndOfTheWaitRelabelsRdmFixturesAndLightsTheSelection()
    {
        startDiscovery();
        // Only one description is queued and two RDM fixtures are reported. The first takes "Bar
        // 12", and the second finds no answer left and ends up as "RDM: Unknown".
        FakeRigcore::queueResults(QStringLiteral("getFixtureModelDescription"), {QStringLiteral("Bar 12")});
        report(Beamora);
        report(RdmBar);
        report(Q_UINT64_C(0x222200000001));
        // Forgets the calls made while the reports came in, so the identifyFixture count below
        // covers the end of the wait alone.
        FakeRigcore::clearCalls();

        Access::closeWaitDlg(*bed.frame);

        QVERIFY(!bed.frame->isWaitDialogShown());
        QCOMPARE(listed(), (QStringList{modelName(Beamora) + ": 80001234", "Bar 12: 1234:56789ABC",
                                        "RDM: Unknown: 2222:00000001"}));
        const auto lights = FakeRigcore::calls(QStringLiteral("identifyFixture"));
        // Three fixtures are listed but just one is lit: the selection, which is the first one
        // found. The serial is the call's argument at index 2.
        QCOMPARE(lights.size(), 1);
        QCOMPARE(lights.first().arguments.at(2).toULongLong(), Beamora);
        QVERIFY(!Access::discoveryTimer(*bed.frame)->isActive());
        QCOMPARE(bed.liveWaitDialogs(), 0);
    }

    void eachReplyRestartsTheWait()
    {
        startDiscovery();
        QTimer* timer = Access::discoveryTimer(*bed.frame);
        QVERIFY(timer->isActive());

        // The last check of this test wants the dialog gone within 6 s of a reply. A time-out that
        // short, if it were not restarted, would run out before the 7 s mark checked further down.
        QTest::qWait(3500);
        QVERIFY(bed.frame->isWaitDialogShown());
        report(Beamora);
        // More than 4 s left right after the reply shows a fresh start of the timer. A stopped
        // timer would fail here too, since remainingTime() is then -1.
        QVERIFY(timer->remainingTime() > 4000);
        QTest::qWait(3500);
        // 7 s after the start, 3.5 s after the reply: still waiting.
        QVERIFY(bed.frame->isWaitDialogShown());
        report(Beamora); // a repeat still extends the wait
        QVERIFY(timer->remainingTime() > 4000);
        QCOMPARE(bed.ui().serialCombo->count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!bed.frame->isWaitDialogShown(), 6000);
        QCOMPARE(bed.liveWaitDialogs(), 0);
    }

    void anEmptyDiscoveryIsRepeatedOnce_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        // Counts the first request and its repeat. An empty result on the Raylink supply is asked
        // for a second time, giving 2, while the USB interface leaves it at 1.
        QTest::addColumn<int>("discoveries");
        QTest::newRow("Raylink supply") << 1 << 1 << 2;
        QTest::newRow("USB interface") << 2 << 7 << 1;
    }

    void anEmptyDiscoveryIsRepeatedOnce()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        bed.start(quint32(interfaceType), quint32(deviceType), 1);
        bed.frame->prepareFrame(true, false);
        // click() does nothing on a disabled button, so the button is enabled by hand whatever
        // state prepareFrame left it in.
        bed.ui().refreshFixturesButton->setEnabled(true);
        // Drops what prepareFrame caused, so that the expected number of discoveries starts with
        // the click.
        FakeRigcore::clearCalls();
        QSignalSpy mapper(bed.frame.get(), &FixtureConfigurationFrame::clearMapperList);

        bed.ui().refreshFixturesButton->click();
        QCOMPARE(bed.shortFrames(), 1);
        QCOMPARE(mapper.size(), 1);
        QCOMPARE(mapper.first().first().toBool(), false);
        // On the supply the first call finds the list empty and starts the repeat, the second ends
        // that wait, and the third has nothing left to end. On USB the first call already ends it.
        // The surplus calls prove that the repeat does not go on for ever.
        Access::closeWaitDlg(*bed.frame);
        Access::closeWaitDlg(*bed.frame);
        Access::closeWaitDlg(*bed.frame);

        QTEST(bed.discoveryRequests(), "discoveries");
        QVERIFY(!bed.frame->isWaitDialogShown());
        QCOMPARE(bed.liveWaitDialogs(), 0);
    }

    void refreshDuringTheWaitMakesNoSecondDialog()
    {
        startDiscovery();
        report(Beamora);
        QProgressDialog* first = Access::waitDialog(*bed.frame);
        bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
        bed.ui().refreshFixturesButton->click();
        // Comparing pointers proves that the running dialog is kept; a replacement could look just
        // the same. The two requests are the one from startDiscovery and the one from the click.
        QCOMPARE(Access::waitDialog(*bed.frame), first);
        QCOMPARE(bed.discoveryRequests(), 2);
        // The refresh has to empty both the combo box and the serial list. If a serial stayed
        // behind, the report below would count as a repeat and Beamora would never be listed
        // again.
        QCOMPARE(bed.ui().serialCombo->count(), 0);
        QVERIFY(Access::discoveredSerials(*bed.frame).isEmpty());
        QVERIFY(!bed.ui().saveButton->isEnabled());
        // Fixtures found before are found again.
        report(Beamora);
        QCOMPARE(bed.ui().serialCombo->count(), 1);
    }

    void cancelEndsTheWaitUntilTheNextReport()
    {
        startDiscovery();
        Access::waitDialog(*bed.frame)->cancel();
        // The report after the cancel must not extend or reopen the wait: the dialog has to be
        // gone, not merely hidden.
        report(Beamora);
        QVERIFY(!bed.frame->isWaitDialogShown());
        QCOMPARE(bed.liveWaitDialogs(), 0);
        // The timer's end finds no dialog and does nothing.
        FakeRigcore::clearCalls();
        Access::closeWaitDlg(*bed.frame);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("identifyFixture")), 0);

        // A progress report brings up a new dialog after a cancelled wait, but only while the
        // frame is active: the same signal after leaveFrame() shows nothing.
        Q_EMIT bed.manager->progressHasBeenMade();
        QVERIFY(bed.frame->isWaitDialogShown());
        bed.frame->leaveFrame();
        Q_EMIT bed.manager->progressHasBeenMade();
        QVERIFY(!bed.frame->isWaitDialogShown());
        QCOMPARE(bed.liveWaitDialogs(), 0);
    }

    void leavingTheFrameEndsTheWait()
    {
        startDiscovery();
        bed.frame->leaveFrame();
        QVERIFY(!bed.frame->isWaitDialogShown());
        QCOMPARE(bed.liveWaitDialogs(), 0);
        // A reply that arrives late, after the frame was left, must neither fill the list nor
        // bring the dialog back.
        report(Beamora);
        QCOMPARE(bed.ui().serialCombo->count(), 0);
        QVERIFY(!bed.frame->isWaitDialogShown());
    }

    // Reports and ends of the wait arriving while a step of the dialog runs
    // the event loop: one dialog at a time, none used after it ended.
    void eventsInsideAStepLeaveOneDialog_data()
    {
        QTest::addColumn<int>("inside");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("time-out") << 0 << false;
        QTest::newRow("leaving the frame") << 1 << false;
        QTest::newRow("progress report") << 2 << true;
        QTest::newRow("fixture report") << 3 << true;
        // Runs the same action as the time-out row, but with no fixture listed. The empty list
        // makes the supply repeat its discovery, so here a dialog is shown at the end.
        QTest::newRow("time-out with an empty list, then a new wait") << 4 << true;
    }

    void eventsInsideAStepLeaveOneDialog()
    {
        QFETCH(int, inside);
        startDiscovery();
        if (inside != 4)
            report(Beamora);
        // A zero timer fires as soon as an event loop runs. It is set before the signal below, so
        // the action lands inside the dialog step which that signal starts, as soon as the step
        // processes events.
        QTimer::singleShot(0, bed.frame.get(), [this, inside] {
            switch (inside) {
            case 0:
            case 4:
                Access::closeWaitDlg(*bed.frame);
                break;
            case 1:
                bed.frame->leaveFrame();
                break;
            case 2:
                Q_EMIT bed.manager->progressHasBeenMade();
                break;
            default:
                report(Talvo);
                break;
            }
        });
        Q_EMIT bed.manager->progressHasBeenMade();
        // Gives queued events, deferred deletions among them, time to finish before the dialogs
        // are counted.
        QTest::qWait(20);

        QTEST(bed.frame->isWaitDialogShown(), "shownAfter");
        // Holds for every row: a shown dialog is the only one alive, and after the end of a wait
        // no hidden one is left behind.
        QCOMPARE(bed.liveWaitDialogs(), bed.frame->isWaitDialogShown() ? 1 : 0);
    }

    void aReportWhileTheDialogOpensMakesNoSecond()
    {
        bed.start(1, 1);
        // Setting the flag directly skips prepareFrame and its discovery, so no dialog exists yet
        // and the progress report below is what opens the first one. The timer's report then
        // arrives during that opening.
        bed.frame->frameActive = true;
        QTimer::singleShot(0, bed.frame.get(), [this] { Q_EMIT bed.manager->progressHasBeenMade(); });
        Q_EMIT bed.manager->progressHasBeenMade();
        QTest::qWait(20);
        QVERIFY(bed.frame->isWaitDialogShown());
        QCOMPARE(bed.liveWaitDialogs(), 1);
    }

    void emptyingTheListForgetsTheFixtures()
    {
        startDiscovery();
        report(Beamora);
        bed.frame->clearSerialCombo();
        QVERIFY(!bed.ui().saveButton->isEnabled());
        QVERIFY(Access::discoveredSerials(*bed.frame).isEmpty());
        // The same serial must be accepted as new, which works only if clearing the combo box also
        // cleared the list used to spot repeats.
        report(Beamora);
        QCOMPARE(bed.ui().serialCombo->count(), 1);
    }

    // The fixture list file -----------------------------------------------------

    void exportWritesTheDiscoveredFixtures_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("storedAddress"); // per listed fixture: queried, address
        QTest::addColumn<QVariantList>("rdmAddress");    // result and value of the RDM read, USB only
        QTest::addColumn<QByteArray>("expected");

        const QByteArray header = "Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number\n";
        QTest::newRow("Raylink supply")
            << 1 << 1 << "Supply 7" << QVariantList{true, 4, false} << QVariantList()
            << header + "80001234,5," + modelName(Beamora).toLatin1() + ",Supply 7,10.1.0.7\n"
                   + "123456789ABC,unknown,Bar 12,Supply 7,10.1.0.7\n";
        QTest::newRow("a comma in the supply's name")
            << 1 << 1 << "Hall A, left" << QVariantList{false, false} << QVariantList()
            << header + "80001234,unknown," + modelName(Beamora).toLatin1() + ",\"Hall A, left\",10.1.0.7\n"
                   + "123456789ABC,unknown,Bar 12,\"Hall A, left\",10.1.0.7\n";
        QTest::newRow("Portiva Pro, RDM address read")
            << 2 << 7 << "" << QVariantList{false} << QVariantList{true, 9}
            << header + "80001234,unknown," + modelName(Beamora).toLatin1() + ",Portiva Pro SN: %SERIAL%\n"
                   + "123456789ABC,10,Bar 12,Portiva Pro SN: %SERIAL%\n";
        QTest::newRow("USB box without a product word")
            << 2 << 8 << "" << QVariantList{false, false} << QVariantList{false, 0}
            << header + "80001234,unknown," + modelName(Beamora).toLatin1() + ", SN: %SERIAL%\n"
                   + "123456789ABC,unknown,Bar 12, SN: %SERIAL%\n";
    }

    void exportWritesTheDiscoveredFixtures()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(QString, name);
        QFETCH(QVariantList, storedAddress);
        QFETCH(QVariantList, rdmAddress);
        QFETCH(QByteArray, expected);
        bed.start(quint32(interfaceType), quint32(deviceType), 1);
        bed.device->setSerialNumber(Q_UINT64_C(0xab12cd34), false);
        bed.device->setDeviceName(name);
        bed.device->setProperty("ip", QStringLiteral("10.1.0.7"));
        bed.frame->frameActive = true;
        {
            // Blocks the tab widget's signals, so choosing the tab does not set off the frame's
            // reaction to a tab change.
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
        }
        report(Beamora);
        report(RdmBar);
        // Set after the reports, so the "Bar 12" in the file has to come from a query made later
        // than the listing.
        FakeRigcore::setResult(QStringLiteral("getFixtureModelDescription"), QStringLiteral("Bar 12"));
        // The results form one flat queue used up in order: a true is followed by its address, a
        // false stands alone. {true, 4, false} therefore means address 4 for Beamora and none for
        // RdmBar.
        FakeRigcore::queueResults(QStringLiteral("getFixtureProperty"), storedAddress);
        if (!rdmAddress.isEmpty()) {
            FakeRigcore::setResult(QStringLiteral("fixtureReadDMXAddress"), rdmAddress.at(0));
            FakeRigcore::setOutputs(QStringLiteral("fixtureReadDMXAddress"), {rdmAddress.at(1)});
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fixtures.csv"));
        // The answer must be in place before the click, since the export asks for the file name
        // while the click is being handled.
        bed.prompts->answerFile(path);

        bed.ui().saveButton->click();

        expected.replace("%SERIAL%", bed.device->serialNumberString().toUpper().toLatin1());
        QCOMPARE(fileContents(path), expected);
        // The folder is remembered, not the file.
        QCOMPARE(QSettings().value(QStringLiteral("filepath")).toString(), QFileInfo(path).absolutePath());
    }

    void exportToAnUnwritablePathSaysSo()
    {
        bed.start(1, 1);
        bed.frame->frameActive = true;
        QSignalSpy log(bed.frame.get(), &FixtureConfigurationFrame::logMessage);
        // Opening a file for writing does not create missing folders, so this path fails without
        // any change to permissions.
        const QString path = QStringLiteral("/nonexistent-folder/fixtures.csv");
        bed.prompts->answerFile(path);
        Access::exportList(*bed.frame);
        QCOMPARE(log.size(), 1);
        // The first prompt is the file dialog itself and the second the warning, hence the index 1
        // below.
        QCOMPARE(log.first().first().toString(), "Unable to write file: " + path);
        // The user is told too, with the program's warning naming the file.
        QCOMPARE(bed.prompts->prompts().size(), 2);
        const auto warning = bed.prompts->prompts().at(1);
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.parent.data(), bed.frame.get());
        QCOMPARE(warning.title, QStringLiteral("Error"));
        QCOMPARE(warning.text, "Unable to write the file:\n\n" + path);

        // A cancelled dialog writes nothing and says nothing.
        log.clear();
        bed.prompts->clear();
        // No file answer is queued this time, which stands for Cancel. The single prompt left is
        // the file dialog.
        Access::exportList(*bed.frame);
        QCOMPARE(log.size(), 0);
        QCOMPARE(bed.prompts->prompts().size(), 1);
    }
};

// Supplies main(), which creates the application object and runs the test class. The .moc include
// after it is needed because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestFixtureDiscovery)
#include "tst_fixturediscovery.moc"
