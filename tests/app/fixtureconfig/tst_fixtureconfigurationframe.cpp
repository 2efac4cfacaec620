// The fixture configuration frame over the real controller manager and the
// fake facade: what showing it does on each kind of controller, which tabs
// and page each kind of fixture gets, the search frames and the rules of the
// serial entry.

#include "common/serialnumbers.h"
#include "controllers/productresourcelibrary.h"
#include "framebed.h"

#include <QTabBar>
#include <QWheelEvent>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

// Makes QList<bool> usable as a test data column and in QFETCH. It has to stand at file scope,
// ahead of the first use of the type.
Q_DECLARE_METATYPE(QList<bool>)

namespace {

// One entry per tab in tab order: DMX address, light number, resolution, fixture page, RDM. A
// whole row of tabs can thus be compared with one list in the data tables.
QList<bool> addressingTabsEnabled(QTabWidget* tabs)
{
    QList<bool> enabled;
    for (int i = 0; i < tabs->count(); ++i)
        enabled << tabs->isTabEnabled(i);
    return enabled;
}

// Takes ints so that values such as 0xFF can stand in a braced list, where a signed char would
// make them narrowing errors. Each is cut to one byte, so values have to lie within 0 to 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

// Asks the product library for the title, so the tests need not repeat the model names and follow
// the library if one changes.
QString modelName(quint64 sn)
{
    return ProductResourceLibrary::instance().fixtureModelName(sn);
}

} // namespace

// Each test starts the bed with the kind of controller it needs, acts through the form or the
// manager's signals, and then reads two things: the state of the widgets and the calls that
// FakeRigcore recorded. Calls made during preparation are recorded too, which is why many tests
// clear them just before the step under test.
class TestFixtureConfigurationFrame : public QObject
{
    Q_OBJECT

private:
    // One bed for all tests, started anew in each. The arguments of start are the interface type,
    // the device type and, where it matters, the capabilities.
    FrameBed bed;

private Q_SLOTS:
    // Runs after each data row as well, and also after a failed check, so no frame or manager of
    // one row is left running when the next one starts.
    void cleanup() { bed.stop(); }

    // Showing the frame -----------------------------------------------------

    void showingTheFrameFitsTheController_data()
    {
        // Interface and device type together decide which controller the bed offers. The remaining
        // columns describe the frame after it has been shown, and the last two count what it sent
        // on the way.
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<int>("selection"); // 0 the controller, 1 placeholder, 2 All Supplies
        QTest::addColumn<bool>("frameEnabled");
        QTest::addColumn<bool>("serialTabEnabled");
        QTest::addColumn<int>("serialTab");
        QTest::addColumn<bool>("discoverTabEnabled");
        QTest::addColumn<QList<bool>>("addressingTabs");
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<int>("stackPage");
        QTest::addColumn<int>("discoveries");
        QTest::addColumn<int>("shortFrames");

        // The form starts on the Discover tab. Stack page -1: not examined.
        const QList<bool> fixtureView{true, true, false, false, false};
        // A supply whose own page is configured, without a fixture serial: only the page tab is
        // open and the serial tabs are closed. Compare fixtureView, where the address and light
        // number tabs are open until a fixture is known.
        const QList<bool> devicePage{false, false, false, true, false};
        // This row and the next start with a Raylink supply like the one further down and then
        // select something else, so the differences between them come from the selection alone.
        QTest::newRow("placeholder") << 1 << 1 << 0 << 1 << true << true << 2 << true << fixtureView << "Other" << -1
                                     << 0 << 0;
        QTest::newRow("All Supplies") << 1 << 1 << 0 << 2 << false << false << 2 << true << fixtureView << "Other"
                                      << -1 << 0 << 0;
        QTest::newRow("VMQ supply") << 1 << 4 << 0 << 0 << false << false << 2 << true << fixtureView << "Other"
                                    << -1 << 0 << 0;
        // The single discovery here comes from reading the node count. No short frame goes with
        // it, unlike the Raylink row, which has one of each.
        QTest::newRow("Pellis Kordane") << 1 << 2 << 0 << 0 << true << false << 2 << true << devicePage
                                        << "Pellis Kordane" << 3 << 1 << 0;
        QTest::newRow("nQ Pellis Kordane") << 1 << 3 << 0 << 0 << true << false << 2 << true << devicePage
                                           << "nQ Pellis Kordane" << 6 << 1 << 0;
        // The third supply with its own page, yet its address, light number and resolution tabs
        // stay open too, and showing it starts no discovery.
        QTest::newRow("Flarion HXT") << 1 << 10 << 0 << 0 << true << false << 2 << true
                                     << QList<bool>{true, true, true, true, false} << "Flarion HXT" << 4 << 0 << 0;
        // Its Discover tab goes; the tab widget moves to Search.
        QTest::newRow("Omnibridge") << 1 << 11 << 0 << 0 << true << true << 1 << false << fixtureView << "Other"
                                    << -1 << 0 << 0;
        // Discover already shown: the short frame, then the discovery.
        QTest::newRow("Raylink supply") << 1 << 1 << 0 << 0 << true << true << 2 << true << fixtureView << "Other"
                                        << -1 << 1 << 1;
        // USB interfaces open on Manual. Discover is offered only where the capabilities are 1, as
        // in the next row, which otherwise expects the same.
        QTest::newRow("USB interface") << 2 << 7 << 0 << 0 << true << true << 0 << false << fixtureView << "Other"
                                       << -1 << 0 << 0;
        QTest::newRow("USB interface with RDM") << 2 << 7 << 1 << 0 << true << true << 0 << true << fixtureView
                                                << "Other" << -1 << 0 << 0;
    }

    void showingTheFrameFitsTheController()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(int, capabilities);
        QFETCH(int, selection);
        bed.start(quint32(interfaceType), quint32(deviceType), quint32(capabilities));
        // The bed is already running with its controller; only now does the selection move to the
        // placeholder, for which -2 stands, or to All Supplies.
        if (selection == 1)
            bed.select(-2);
        if (selection == 2)
            bed.select(DeviceManager::AllSuppliesUid);

        // The change of controller is reported first and the frame shown afterwards, so the checks
        // below see the combined result of both calls. The All Supplies flag has to agree between
        // them.
        bed.frame->handleNewControllerSelected(selection == 2);
        bed.frame->prepareFrame(true, selection == 2);

        QVERIFY(bed.frame->frameActive);
        // QTEST compares with the column of the given name, which saves a QFETCH for each of
        // these.
        QTEST(bed.frame->isEnabled(), "frameEnabled");
        QTEST(bed.ui().serialNumberTab->isEnabled(), "serialTabEnabled");
        QTEST(bed.ui().serialNumberTab->currentIndex(), "serialTab");
        QTEST(bed.ui().serialNumberTab->isTabEnabled(FixtureConfigurationFrame::DiscoverTab), "discoverTabEnabled");
        QTEST(addressingTabsEnabled(bed.ui().addressingTab), "addressingTabs");
        QTEST(bed.ui().addressingTab->tabText(FixtureConfigurationFrame::FixturePageTab), "pageTitle");
        QFETCH(int, stackPage);
        // The stack keeps whatever page it had when no device page applies, so a row with -1 says
        // nothing about it.
        if (stackPage >= 0)
            QCOMPARE(bed.ui().customStackedWidget->currentIndex(), stackPage);
        QTEST(bed.discoveryRequests(), "discoveries");
        QTEST(bed.shortFrames(), "shortFrames");
        // The supply pages' read asks for the node count with a discovery of
        // its own, without the short frame and the wait.
        QCOMPARE(bed.frame->isWaitDialogShown(), bed.shortFrames() > 0);
    }

    void showingTheFrameOnManualSwitchesToDiscoverThenRepeatsWithTheShortFrame()
    {
        bed.start(1, 1);
        bed.frame->handleNewControllerSelected(false);
        {
            // With the signals blocked, the move to Manual runs none of the frame's slots, and
            // what is counted below comes from prepareFrame alone.
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        }
        bed.frame->prepareFrame(true, false);
        QCOMPARE(bed.ui().serialNumberTab->currentIndex(), int(FixtureConfigurationFrame::DiscoverTab));
        // On this first showing the tab moves from Manual to Discover, which brings one discovery
        // and no short frame.
        QCOMPARE(bed.discoveryRequests(), 1);
        QCOMPARE(bed.shortFrames(), 0);
        bed.frame->leaveFrame();
        QVERIFY(!bed.frame->isWaitDialogShown());
        // The counters start again here, so the figures below belong to the second showing only.
        FakeRigcore::clearCalls();

        // Discover is now the current tab already, so there is no tab change to start the
        // discovery; the frame sends the short frame and then asks for it itself.
        bed.frame->prepareFrame(true, false);

        QCOMPARE(bed.shortFrames(), 1);
        QCOMPARE(bed.discoveryRequests(), 1);
        const QStringList order = FakeRigcore::callNames();
        // The counts above have shown that each call was made, so neither index is -1 and the
        // comparison really tests the order.
        QVERIFY(order.indexOf(QStringLiteral("sendBuffer")) < order.indexOf(QStringLiteral("discoverLights")));
    }

    void showingTheFrameOnUsbAfterAControllerChangeReturnsToManual()
    {
        bed.start(2, 7, 1);
        // Leaves the frame on Search, so that ending on Manual is a move the frame made and not
        // the form's start state.
        bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::SearchTab);
        bed.frame->handleNewControllerSelected(false);
        bed.frame->prepareFrame(true, false);
        QCOMPARE(bed.ui().serialNumberTab->currentIndex(), int(FixtureConfigurationFrame::ManualTab));
        // The program-all boxes of a USB interface stay off.
        QVERIFY(!bed.ui().programAllDMXcheckBox->isEnabled());
    }

    void leavingTheFrameResetsRdmFixturesUnlessAllSupplies_data()
    {
        // The reset is expected only where the controller has the RDM capability and a single
        // controller is selected; each of the two other rows takes away one of these conditions.
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<bool>("allSupplies");
        QTest::addColumn<int>("resets");
        QTest::newRow("RDM interface") << 1 << false << 1;
        QTest::newRow("no RDM") << 0 << false << 0;
        QTest::newRow("All Supplies") << 1 << true << 0;
    }

    void leavingTheFrameResetsRdmFixturesUnlessAllSupplies()
    {
        QFETCH(int, capabilities);
        QFETCH(bool, allSupplies);
        bed.start(2, 7, quint32(capabilities));
        if (allSupplies) {
            bed.select(DeviceManager::AllSuppliesUid);
            // Even when the selection reports an RDM-capable controller.
            FakeRigcore::setResult(QStringLiteral("getDeviceProperty"), 1);
        }
        bed.ui().addressingTab->setCurrentIndex(FixtureConfigurationFrame::LightNumberTab);
        bed.frame->prepareFrame(true, allSupplies);
        FakeRigcore::clearCalls();
        // prepareFrame may have waited as well, so the recorded sleeps are emptied to measure
        // leaveFrame alone.
        bed.sleeps->clear();

        bed.frame->leaveFrame();

        const auto resets = FakeRigcore::calls(QStringLiteral("fixtureReset"));
        QTEST(int(resets.size()), "resets");
        // Argument 2 is the fixture's serial. All 48 bits set is the RDM broadcast UID, so one
        // call reaches the fixtures together and no list of them is needed.
        if (!resets.isEmpty())
            QCOMPARE(resets.first().arguments.at(2).toULongLong(), Q_UINT64_C(0x0000FFFFFFFFFFFF));
        // A broadcast reset waits for no fixture.
        QCOMPARE(bed.sleeps->totalMs(), 0);
        QVERIFY(!bed.frame->frameActive);
    }

    // Tabs and page for the selected fixture ---------------------------------

    void tabsAndPageFollowTheFixture_data()
    {
        // The tabs column covers only indexes 2 to 4, because the DMX address tab is expected to
        // be open for each fixture and is checked in the test itself.
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QVariantList>("storedFirmware"); // queried flag, version
        QTest::addColumn<QList<bool>>("tabs");            // resolution, page, RDM
        QTest::addColumn<int>("stackPage");               // -1: no page

        // An empty list means that no firmware version is stored for the fixture; the test then
        // leaves the fake's own answer in place.
        const QVariantList unknown;
        const QList<bool> none{false, false, false};
        const QList<bool> resolution{true, false, false};
        const QList<bool> page{true, true, false};
        QTest::newRow("0x71 outside the table") << 1 << 1 << "71000001" << unknown << none << -1;
        // For 0x72 the resolution tab depends on the firmware: version 3 opens it and version 2
        // does not. While the version is unknown, it stays closed behind a Raylink supply but is
        // open behind a USB interface.
        QTest::newRow("0x72 firmware unknown, Raylink") << 1 << 1 << "72000001" << unknown << none << -1;
        QTest::newRow("0x72 firmware unknown, USB") << 2 << 7 << "72000001" << unknown << resolution << -1;
        QTest::newRow("0x72 firmware 2") << 1 << 1 << "72000001" << QVariantList{true, 2} << none << -1;
        QTest::newRow("0x72 firmware 3") << 1 << 1 << "72000001" << QVariantList{true, 3} << resolution << -1;
        QTest::newRow("0x76") << 1 << 1 << "76000001" << unknown << resolution << -1;
        QTest::newRow("0x80") << 1 << 1 << "80000001" << unknown << page << 1;
        QTest::newRow("0x83") << 1 << 1 << "83000001" << unknown << page << 0;
        QTest::newRow("0x87") << 1 << 1 << "87000001" << unknown << page << 2;
        QTest::newRow("0x88") << 1 << 1 << "88000001" << unknown << none << -1;
        QTest::newRow("0x89") << 1 << 1 << "89000001" << unknown << none << -1;
        QTest::newRow("0x8A") << 1 << 1 << "8A000001" << unknown << page << 5;
        // From here the leading four digits of the serial choose the class, so "10010001" is class
        // 0x1001, where "80000001" above goes by its first two digits.
        QTest::newRow("class 0x1001") << 1 << 1 << "10010001" << unknown << page << 7;
        QTest::newRow("class 0x1003") << 1 << 1 << "10030001" << unknown << page << 2;
        QTest::newRow("class 0x1004") << 1 << 1 << "10040001" << unknown << resolution << -1;
        // The same UID is used in both rows; only the controller differs. The RDM tab opens behind
        // the Raylink supply and stays closed behind the Cuebox 3.
        QTest::newRow("RDM UID behind a Raylink supply")
            << 1 << 1 << "1234:56789ABC" << unknown << QList<bool>{false, false, true} << -1;
        QTest::newRow("RDM UID behind a Cuebox 3") << 2 << 5 << "1234:56789ABC" << unknown << none << -1;
    }

    void tabsAndPageFollowTheFixture()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(QString, serial);
        QFETCH(QVariantList, storedFirmware);
        QFETCH(QList<bool>, tabs);
        QFETCH(int, stackPage);
        bed.start(quint32(interfaceType), quint32(deviceType));
        // Queued results are handed out in order: first the flag that says the version was
        // queried, then the version. With {true, 2} the frame takes the fixture to have firmware
        // 2.
        if (!storedFirmware.isEmpty())
            FakeRigcore::queueResults(QStringLiteral("getFixtureProperty"), storedFirmware);

        // Listed by a discovery, as the first fixture found.
        quint64 listed = 0;
        QVERIFY(serialFromText(listed, serial));
        // Set directly and not through prepareFrame, which would start a discovery of its own on a
        // Raylink supply and add calls to the record.
        bed.frame->frameActive = true;
        {
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
        }
        // Stands in for the controller's answer: the manager's signal puts the fixture into the
        // list and, being the first found, it becomes the selected one.
        Q_EMIT bed.manager->discoveredFixture(listed);

        QTabWidget* addressing = bed.ui().addressingTab;
        QVERIFY(addressing->isEnabled());
        QVERIFY(addressing->isTabEnabled(FixtureConfigurationFrame::DmxAddressTab));
        QCOMPARE((QList<bool>{addressing->isTabEnabled(2), addressing->isTabEnabled(3), addressing->isTabEnabled(4)}),
                 tabs);
        // The page inside the tab has its own enabled state, apart from that of the tab, and the
        // two have to agree.
        QCOMPARE(addressing->widget(FixtureConfigurationFrame::FixturePageTab)->isEnabled(), stackPage >= 0);
        if (stackPage >= 0) {
            QCOMPARE(bed.ui().customStackedWidget->currentIndex(), stackPage);
            quint64 sn = 0;
            QVERIFY(bed.frame->getSelectedSerial(sn));
            // The title is looked up for the serial the frame reports as selected, which also
            // shows that the listed fixture was selected. Without a page, the title has to fall
            // back to "Other".
            QCOMPARE(addressing->tabText(FixtureConfigurationFrame::FixturePageTab), modelName(sn));
        } else {
            QCOMPARE(addressing->tabText(FixtureConfigurationFrame::FixturePageTab), QStringLiteral("Other"));
        }
        // A fixture whose version is not known yet is asked for it.
        const bool asked = FakeRigcore::callCount(QStringLiteral("fixtureReadFirmwareVersion")) > 0;
        QCOMPARE(asked, serial.startsWith(QLatin1String("72")) && storedFirmware.isEmpty());
    }

    void readButtonsFollowControllerAndFixedMode_data()
    {
        // Reading back depends on the controller and the fixture together: a maker serial is
        // readable behind Raylink but not behind USB, while an RDM UID is readable behind USB but
        // not behind a Cuebox 3. A fixed LED mode rules reading out even behind Raylink.
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("fixedMode");
        QTest::addColumn<bool>("readable");
        QTest::newRow("Raylink") << 1 << 1 << "80000001" << false << true;
        QTest::newRow("USB") << 2 << 7 << "80000001" << false << false;
        QTest::newRow("RDM behind USB") << 2 << 7 << "1234:56789ABC" << false << true;
        QTest::newRow("RDM behind Cuebox 3") << 2 << 5 << "1234:56789ABC" << false << false;
        QTest::newRow("fixed LED mode") << 1 << 1 << "80000001" << true << false;
    }

    void readButtonsFollowControllerAndFixedMode()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(QString, serial);
        QFETCH(bool, fixedMode);
        bed.start(quint32(interfaceType), quint32(deviceType));
        // Put in place before the serial is entered, since the entry is the step after which the
        // buttons are examined.
        if (fixedMode)
            FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Q_UINT64_C(0x80000001)});
        bed.typeSerial(serial);
        QTEST(FrameBed::enabledByRule(bed.ui().readDmxAddressButton), "readable");
        QTEST(FrameBed::enabledByRule(bed.ui().readTKBeamoraG3Button), "readable");
        // isVisibleTo tells whether the label would show if the frame did, so the check works
        // although the frame is not on the screen.
        QCOMPARE(bed.ui().hxtWarningLabel->isVisibleTo(bed.frame.get()), fixedMode);
    }

    // Typed serial ------------------------------------------------------------

    void typedSerialShowsItsValidityAndLightsIt_data()
    {
        // The lit column is the serial expected in the last identify call. The UID's two parts
        // join to one 48-bit number, 1234:56789ABC becoming 0x123456789ABC, and a text that is no
        // serial gives 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("lit");
        QTest::newRow("maker serial") << "80123456" << true << Q_UINT64_C(0x80123456);
        QTest::newRow("RDM UID") << "1234:56789ABC" << true << Q_UINT64_C(0x123456789ABC);
        QTest::newRow("five digits") << "12345" << false << quint64(0);
    }

    void typedSerialShowsItsValidityAndLightsIt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint64, lit);
        bed.start(1, 1);
        bed.typeSerial(text);
        // The pixmaps are turned into images because QImage compares by its pixels, which QPixmap
        // does not offer.
        const QImage shown = bed.ui().SN_valid_icon->pixmap(Qt::ReturnByValue).toImage();
        const QImage expected =
            QPixmap(valid ? QStringLiteral(":/VerdaloPro/Resources/sn_valid.png")
                          : QStringLiteral(":/VerdaloPro/Resources/sn_invalid.png"))
                .toImage();
        QCOMPARE(shown, expected);
        QCOMPARE(bed.ui().addressingTab->isEnabled(), valid);
        // Only the last call is examined, since entering a serial may cause more than one. For
        // "12345" it must carry 0, so that no fixture stays lit for an incomplete entry.
        const auto lights = FakeRigcore::calls(QStringLiteral("identifyFixture"));
        QVERIFY(!lights.isEmpty());
        QCOMPARE(lights.last().arguments.at(2).toULongLong(), lit);
    }

    void fixturesThisControllerCannotConfigureAreNoted_data()
    {
        // The serials are valid, but their fixtures need another controller than the Raylink
        // supply this test starts.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("tabsUsable");
        QTest::newRow("Flarion HXT") << "89000001"
                                     << "** Note: This fixture type (Flarion HXT) cannot be configured using the "
                                        "currently selected controller."
                                     << false;
        QTest::newRow("Pellis") << "64000001"
                                << "** Note: This fixture type (Pellis) cannot be configured using the currently "
                                   "selected controller."
                                << false; // the refresh of its values closes the tabs
    }

    void fixturesThisControllerCannotConfigureAreNoted()
    {
        QFETCH(QString, serial);
        bed.start(1, 1);
        {
            // Brings up the typed entry without running the frame's tab slots, which keeps the log
            // to what the serial itself causes.
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        }
        // Attached before the text is set and after the start, so that the single message counted
        // is the note and nothing from starting up.
        QSignalSpy log(bed.frame.get(), &FixtureConfigurationFrame::logMessage);
        bed.ui().SN_lineEdit->setText(serial);
        QCOMPARE(log.size(), 1);
        QTEST(log.first().first().toString(), "note");
        QTEST(bed.ui().addressingTab->isEnabled(), "tabsUsable");
    }

    // Search --------------------------------------------------------------------

    void searchSendsTheLightBySerialFrames()
    {
        bed.start(1, 1);
        bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::SearchTab);
        // Choosing the Search tab may already have sent something, so the record is emptied before
        // the first byte is entered.
        FakeRigcore::clearCalls();

        bed.ui().hex1->setValue(0x80);
        // The frame holds the four serial bytes, then a mask byte for each of them, then three
        // bytes that are the same in each frame here. With only the first byte set, its mask is FF
        // and the others are 00, which takes in the serials beginning with 80.
        QCOMPARE(bed.framesWithStartCode(222).last(),
                 bytes({0x80, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}));

        bed.ui().s1_checkBox->setChecked(true);
        bed.ui().hex2->setValue(0x12);
        // Ticking the first box brings in byte 2: its mask turns to FF and its value 12 counts,
        // narrowing the search to serials beginning with 8012.
        QCOMPARE(bed.framesWithStartCode(222).last(),
                 bytes({0x80, 0x12, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}));
        bed.ui().s2_checkBox->setChecked(true);
        bed.ui().hex3->setValue(0x34);
        bed.ui().s3_checkBox->setChecked(true);
        bed.ui().hex4->setValue(0x56);

        // With all three boxes ticked, the masks are FF throughout and the frame names a single
        // fixture, 80123456.
        QCOMPARE(bed.framesWithStartCode(222).last(),
                 bytes({0x80, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00}));
        // The complete serial chooses its tabs: a Beamora HXT gets its page.
        QVERIFY(bed.ui().addressingTab->isEnabled());
        QVERIFY(bed.ui().addressingTab->isTabEnabled(FixtureConfigurationFrame::FixturePageTab));
        QCOMPARE(bed.ui().customStackedWidget->currentIndex(), int(FixtureConfigurationFrame::BeamoraHxtPage));
        for (const QByteArray& frame : bed.framesWithStartCode(222))
            QCOMPARE(frame.size(), 11);
    }

    // The boxes change while another tab shows too (a reset empties them):
    // the frame then lights the serial that tab names, under the boxes'
    // masks, and releases every fixture when the tab names none.
    void theSearchFrameLightsTheShownTabsSerial_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("discovered");
        QTest::addColumn<QByteArray>("frame");
        // Serial 0 under full masks. It addresses no fixture by its prefix, and is what the rows
        // expect when the shown tab names no valid serial.
        const QByteArray blank = bytes({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00});
        // The boxes are unticked, so only the first mask is FF, although the whole typed serial is
        // in the frame. Changing a hex box therefore never widens or narrows the masks by itself
        // here.
        QTest::newRow("typed serial")
            << int(FixtureConfigurationFrame::ManualTab) << "83123456" << QVariantList()
            << bytes({0x83, 0x12, 0x34, 0x56, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00});
        QTest::newRow("malformed typed serial")
            << int(FixtureConfigurationFrame::ManualTab) << "8312" << QVariantList() << blank;
        // Two fixtures are found, and the first of them, 83000042, is the one in the frame.
        QTest::newRow("discovered fixture")
            << int(FixtureConfigurationFrame::DiscoverTab) << ""
            << QVariantList{Q_UINT64_C(0x83000042), Q_UINT64_C(0x83000043)}
            << bytes({0x83, 0x00, 0x00, 0x42, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00});
        QTest::newRow("nothing discovered") << int(FixtureConfigurationFrame::DiscoverTab) << "" << QVariantList()
                                            << blank;
        // On the Search tab the typed serial is ignored: the frame carries the 0x21 that the test
        // enters in hex1.
        QTest::newRow("search") << int(FixtureConfigurationFrame::SearchTab) << "83123456" << QVariantList()
                                << bytes({0x21, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00});
    }

    void theSearchFrameLightsTheShownTabsSerial()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QVariantList, discovered);
        QFETCH(QByteArray, frame);
        bed.start(1, 1);
        bed.frame->prepareFrame(true, false); // Discover, with a discovery under way
        for (const QVariant& sn : discovered)
            Q_EMIT bed.manager->discoveredFixture(sn.toULongLong());
        // Ends the wait for the discovery that prepareFrame began, before the tabs are turned.
        bed.frame->closeWaitDialog();
        {
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(tab);
        }
        bed.ui().SN_lineEdit->setText(typed);
        FakeRigcore::clearCalls();

        // The same value is entered for each row, whichever tab shows. If 0x21 turned up as the
        // serial outside the Search row, the frame would have taken the hex boxes for the shown
        // tab's entry.
        bed.ui().hex1->setValue(0x21);

        // Compared as a whole list, so one change of a box must send exactly one frame.
        QCOMPARE(bed.framesWithStartCode(222), QList<QByteArray>{frame});
    }

    void searchBoxesOpenAndCloseInTurn()
    {
        bed.start(1, 1);
        bed.frame->show();
        // hasFocus is true only in the active window, so the test waits for the window before it
        // checks where the focus went.
        QApplication::setActiveWindow(bed.frame.get());
        QVERIFY(QTest::qWaitForWindowActive(bed.frame.get()));
        auto& ui = bed.ui();
        ui.serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::SearchTab);

        // Ticking a box confirms its byte: the next byte opens and takes the focus, while the one
        // after that stays closed.
        ui.s1_checkBox->setChecked(true);
        QVERIFY(ui.byte2Widget->isEnabled());
        QVERIFY(!ui.byte3Widget->isEnabled());
        QVERIFY(ui.hex2->hasFocus());
        ui.hex1->setFocus();
        // The focus was moved away on purpose; the frame has to return it to the last open byte,
        // hex2, and not to the first box.
        bed.frame->focusSerialEntry();
        QVERIFY(ui.hex2->hasFocus());

        ui.s2_checkBox->setChecked(true);
        ui.s3_checkBox->setChecked(true);
        QVERIFY(ui.byte4Widget->isEnabled());
        QVERIFY(ui.hex4->hasFocus());

        FakeRigcore::clearCalls();
        // Unticking the first box has to undo the later ones too, because bytes 3 and 4 mean
        // nothing while byte 2 is open again.
        ui.s1_checkBox->setChecked(false);
        QVERIFY(!ui.s2_checkBox->isChecked());
        QVERIFY(!ui.s3_checkBox->isChecked());
        for (QWidget* byte : {ui.byte2Widget, ui.byte3Widget, ui.byte4Widget})
            QVERIFY(!byte->isEnabled());
        QVERIFY(ui.hex1->hasFocus());
        QVERIFY(!ui.addressingTab->isEnabled());
        // One frame for the released search, masks of bytes 2 to 4 open.
        QCOMPARE(bed.framesWithStartCode(222).size(), 1);
        // Bytes 4 to 7 of the frame are the four masks, so this compares the masks without the
        // serial bytes before them.
        QCOMPARE(bed.framesWithStartCode(222).first().mid(4, 4), bytes({0xFF, 0x00, 0x00, 0x00}));

        ui.s1_checkBox->setChecked(true);
        ui.s2_checkBox->setChecked(true);
        // Taking back the second box closes byte 3 only. Byte 2 stays open because the first box
        // is still ticked, and the focus returns to it.
        ui.s2_checkBox->setChecked(false);
        QVERIFY(ui.byte2Widget->isEnabled());
        QVERIFY(!ui.byte3Widget->isEnabled());
        QVERIFY(ui.hex2->hasFocus());
    }

    // Serial entry rules --------------------------------------------------------

    void advancedModeIsLeftOutForRdmFixturesOnly_data()
    {
        // Tabs are given by index: 0 Manual, 1 Search, 2 Discover. The result says whether the
        // caller may go on, which is a different matter from whether the command was sent: for an
        // RDM UID it is true with no command. Only the malformed entry gives false.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("discovered");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("commandSent");
        QTest::newRow("search") << 1 << "" << QVariantList() << true << true;
        QTest::newRow("typed maker serial") << 0 << "80000001" << QVariantList() << true << true;
        QTest::newRow("typed RDM UID") << 0 << "1234:56789ABC" << QVariantList() << true << false;
        QTest::newRow("typed nonsense") << 0 << "12" << QVariantList() << false << false;
        QTest::newRow("empty list") << 2 << "" << QVariantList() << true << false;
        QTest::newRow("only RDM listed") << 2 << "" << QVariantList{Q_UINT64_C(0x123456789ABC)} << true << false;
        // One maker fixture among the listed ones is enough for the command to be sent, even
        // though the RDM fixture comes first and is the selected one.
        QTest::newRow("a maker fixture listed")
            << 2 << "" << QVariantList{Q_UINT64_C(0x123456789ABC), Q_UINT64_C(0x80000001)} << true << true;
    }

    void advancedModeIsLeftOutForRdmFixturesOnly()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QVariantList, discovered);
        bed.start(1, 1);
        // The facade reports success, so a false result can come only from the serial entry and
        // not from a failed command.
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        bed.frame->prepareFrame(true, false); // Discover, with a discovery under way
        for (const QVariant& sn : discovered)
            Q_EMIT bed.manager->discoveredFixture(sn.toULongLong());
        bed.frame->closeWaitDialog();
        bed.ui().SN_lineEdit->setText(typed);
        {
            const QSignalBlocker block(bed.ui().serialNumberTab);
            bed.ui().serialNumberTab->setCurrentIndex(tab);
        }
        // Showing the frame and typing may have made calls of their own; what counts is only
        // whether the next call sends the command.
        FakeRigcore::clearCalls();

        QTEST(bed.frame->enterAdvancedModeIfNeeded(), "result");
        QTEST(FakeRigcore::callCount(QStringLiteral("fixtureEnterAdvancedMode")) > 0, "commandSent");
    }

    void theWheelNeverSwitchesTheTabs()
    {
        bed.start(1, 1);
        // A valid serial opens the addressing tabs, so a wheel step would have an enabled
        // neighbour to move to.
        bed.typeSerial(QStringLiteral("80000001"));
        for (QTabWidget* tabs : {bed.ui().serialNumberTab, bed.ui().addressingTab}) {
            const int before = tabs->currentIndex();
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // A true result means that the filter swallowed the event. The event is then sent
            // through the application as well, which also shows that the filter is installed on
            // the tab bar and not merely correct when called directly.
            QVERIFY(bed.frame->eventFilter(tabs->tabBar(), &wheel));
            QApplication::sendEvent(tabs->tabBar(), &wheel);
            QCOMPARE(tabs->currentIndex(), before);
        }
        // Anything else passes.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The same event for a widget that is not a tab bar must be let through, so that a list
        // can still be scrolled with the wheel.
        QVERIFY(!bed.frame->eventFilter(bed.ui().serialCombo, &wheel));
    }

    void firmwareMajorVersionReadsTwoDigitsAfterTheV_data()
    {
        // The version is the two characters after a capital V, and both must be digits: "xV03"
        // gives 3 and "xV1.2" gives 0. The rows with a blank or a sign matter because Qt's number
        // conversion would accept " 1" or "+1". A V at the very start does not count, and 0 stands
        // for no version.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("digits after V") << "HXT V12.3" << 12;
        QTest::newRow("leading zero") << "xV03" << 3;
        QTest::newRow("V first") << "V12" << 0;
        QTest::newRow("no V") << "version 12" << 0;
        QTest::newRow("digit and point") << "xV1.2" << 0;
        QTest::newRow("space and digit") << "xV 1" << 0;
        QTest::newRow("plus sign") << "xV+1" << 0;
        QTest::newRow("minus sign") << "xV-1" << 0;
        QTest::newRow("one character") << "xV1" << 0;
        QTest::newRow("lower-case v") << "xv12" << 0;
    }

    void firmwareMajorVersionReadsTwoDigitsAfterTheV()
    {
        QFETCH(QString, text);
        QTEST(FixtureConfigurationFrame::firmwareMajorVersion(text), "version");
    }

    void resetToDefaultsKeepsTheEntryOfAFixedModeFixture()
    {
        bed.start(1, 1);
        bed.typeSerial(QStringLiteral("80000001"));
        // The label and the enabled fixture page together make the frame regard the fixture as one
        // in fixed mode. Both are set by hand, so no reading from a fixture is needed.
        bed.ui().currentLEDmodeLabel->setText(QStringLiteral("Fixed Color"));
        bed.ui().addressingTab->widget(FixtureConfigurationFrame::FixturePageTab)->setEnabled(true);
        // A stored value away from the default, so that the 1 found in the box shows that the
        // stored settings were reset.
        QSettings().setValue(QStringLiteral("DMX_NUMBER"), 200);

        bed.frame->loadDefaultSettings();

        QCOMPARE(bed.ui().SN_lineEdit->text(), QStringLiteral("80000001"));
        QCOMPARE(bed.ui().dmxSpin->value(), 1);

        // The label still says "Fixed Color", but with the page disabled the fixture no longer
        // counts as one in fixed mode, and the same reset now empties the serial entry.
        bed.ui().addressingTab->widget(FixtureConfigurationFrame::FixturePageTab)->setEnabled(false);
        bed.frame->loadDefaultSettings();
        QCOMPARE(bed.ui().SN_lineEdit->text(), QString());
    }
};

QTEST_MAIN(TestFixtureConfigurationFrame)
#include "tst_fixtureconfigurationframe.moc"
