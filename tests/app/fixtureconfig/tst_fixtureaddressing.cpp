// The DMX address, light number and RDM tabs of the fixture configuration
// frame over the real controller manager and the fake facade, with recorded
// waits and scripted questions: what one programming sends and waits for,
// in what order; the channel limit; the auto-increment; program all; the
// Flarion HXT controller's own offset; the buttons and output restored on
// every way out; the RDM tab and its personality Set.

#include "controllers/productresourcelibrary.h"
#include "framebed.h"
#include "recordedcalls.h"

#include <QSignalSpy>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

// Both the name of the address write in the fake's call record and the key under which its results
// are queued, so one constant serves scripting and checking.
const QString Programming = QStringLiteral("fixtureProgramDMXAddress");

// The fixture operations and frames of a programming, in call order.
QStringList programmingCalls()
{
    // Calls outside this list, such as property reads, are dropped, so a test can compare the
    // whole sequence without depending on how often the frame reads state. An operation missing
    // here would be invisible to the order check.
    static const QStringList kept{"sendBuffer", "fixtureEnterAdvancedMode", "fixtureProgramDMXAddress",
                                  "fixtureReset", "identifyFixture"};
    QStringList names;
    for (const QString& name : FakeRigcore::callNames()) {
        if (kept.contains(name))
            names << name;
    }
    return names;
}

} // namespace

// A test selects a device and fixture with selectSerial(), scripts the fake's results and the
// prompt answers, clicks through one of the program helpers and then compares the recorded calls,
// waits, log lines and mappings. The order matters: selectSerial() resets results and records, so
// scripting has to come after it.
class TestFixtureAddressing : public QObject
{
    Q_OBJECT

private:
    FrameBed bed;
    QStringList log;
    // The mappings, each with the number of address writes sent before it.
    QList<QStringList> mappings;
    // Runs parallel to mappings: both lists grow in the same slot, so equal indexes belong to the
    // same report.
    QList<int> writesBeforeMapping;

    // A Raylink supply (or the given controller) with its name and address,
    // the frame shown and the serial typed; the selection's own calls and
    // waits are forgotten.
    void selectSerial(const QString& typed, quint32 interfaceType = 1, quint32 deviceType = 4)
    {
        // The defaults, interface type 1 and device type 4, give the Raylink supply; tests for
        // other hardware pass their own pair.
        bed.start(interfaceType, deviceType);
        bed.device->setProperty("name", QStringLiteral("Supply A"));
        bed.device->setProperty("ip", QStringLiteral("10.1.1.7"));
        bed.frame->prepareFrame(false, false);
        // An empty string leaves the frame without a typed serial, which the tests for program
        // all, a missing selection and the Flarion controller build on.
        if (!typed.isEmpty())
            bed.typeSerial(typed);
        // Connected only after the serial is typed, so whatever the selection logs or maps does
        // not reach the lists that the tests compare in full.
        listen();
        // Every command goes out.
        for (const char* operation : {"fixtureEnterAdvancedMode", "fixtureProgramDMXAddress", "fixtureReset"})
            FakeRigcore::setResult(QString::fromLatin1(operation), true);
        // Comes last in the setup, so call counts and waits start from zero for the programming
        // alone. The results set above stay in force until a test replaces them.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
    }

    // Must run once for each started frame: lambda connections are not unique, so a second call on
    // the same frame would record each line and each mapping twice.
    void listen()
    {
        log.clear();
        mappings.clear();
        writesBeforeMapping.clear();
        connect(bed.frame.get(), &FixtureConfigurationFrame::logMessage, this, [this](QString line) { log << line; });
        connect(bed.frame.get(), &FixtureConfigurationFrame::newSerialNumberMapping, this,
                [this](QString serial, QString dmx, QString supply, QString fixture, QString ip) {
                    mappings << QStringList{serial, dmx, supply, fixture, ip};
                    // Counted at the moment the signal arrives, because the total after the
                    // programming could no longer tell whether the report came before or after the
                    // write.
                    writesBeforeMapping << FakeRigcore::callCount(Programming);
                });
    }

    // The Discover tab listing the serials, the first selected, program all
    // ticked; nothing is discovered.
    void listOnDiscoverTab(const QList<quint64>& serials)
    {
        {
            // The blockers keep the frame from reacting to a half-filled list. They end with the
            // inner scope, so the tab change after it is signalled normally.
            const QSignalBlocker blockTabs(bed.ui().serialNumberTab);
            const QSignalBlocker blockList(bed.ui().serialCombo);
            // Starting from the manual tab makes the later switch to the Discover tab a real
            // change; a tab widget emits nothing when the index stays the same.
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
            // The item shows the serial as hex text, while the number itself travels in the item
            // data as a quint64.
            for (quint64 sn : serials)
                bed.ui().serialCombo->addItem(QString::number(sn, 16), QVariant(sn));
            bed.ui().serialCombo->setCurrentIndex(0);
        }
        // As the user turns to the list.
        bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
        // The tab switch has to have enabled the box. A failing QVERIFY here returns from this
        // helper only, and the calling test carries on.
        QVERIFY(bed.ui().programAllDMXcheckBox->isEnabled());
        bed.ui().programAllDMXcheckBox->setChecked(true);
        // Drops what the tab switch and the tick caused, so a test sees only the calls and waits
        // of its own programming.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
    }

    // Answers getFixtureProperty by name from the table, 0 for the rest.
    static void serveFixtureProperties(const QVariantMap& values)
    {
        // The action reads the property name from the newest recorded call, argument 3, and queues
        // the matching value as the answer to that same call. The table is captured by value, so
        // it outlives the caller's map.
        FakeRigcore::setAction(QStringLiteral("getFixtureProperty"), [values] {
            const auto last = FakeRigcore::calls(QStringLiteral("getFixtureProperty")).last();
            FakeRigcore::queueResults(QStringLiteral("getFixtureProperty"),
                                      {values.value(last.arguments.at(3).toString(), 0)});
        });
    }

    // Takes the address as the user sees it, counted from 1. The click goes through the real
    // button, and click() does nothing on a disabled one, so the frame must have it enabled.
    void programDmx(int dmx)
    {
        bed.ui().addressingTab->setCurrentIndex(FixtureConfigurationFrame::DmxAddressTab);
        bed.ui().dmxSpin->setValue(dmx);
        bed.ui().programDmxAddressButton->click();
    }

    // Same path as programDmx() but from the other tab; the light number is turned into an address
    // by the frame, not here.
    void programLightNumber(int light)
    {
        bed.ui().addressingTab->setCurrentIndex(FixtureConfigurationFrame::LightNumberTab);
        bed.ui().lightNumberSpin->setValue(light);
        bed.ui().programLightNumberButton->click();
    }

    // The state each programming must leave behind, whether it succeeded, failed or was cancelled.
    // A way out that skips one of these steps would leave the user with dead buttons, a paused
    // manager or a busy cursor.
    void verifyRestored()
    {
        QVERIFY(FrameBed::enabledByRule(bed.ui().programDmxAddressButton));
        QVERIFY(FrameBed::enabledByRule(bed.ui().programLightNumberButton));
        QVERIFY(!bed.manager->isPaused());
        // Override cursors form a stack, and this is null only when the stack is empty, so each
        // cursor set must have been taken back.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

private Q_SLOTS:
    // Qt Test runs this after each data row, also after a failed one. The action is removed so
    // that the property table of one row cannot answer the reads of the next.
    void cleanup()
    {
        FakeRigcore::setAction(QStringLiteral("getFixtureProperty"), {});
        bed.stop();
    }

    void oneProgrammingRunsInOrderWithItsWaits()
    {
        selectSerial(QStringLiteral("8A001234"));
        programDmx(1);

        // One output frame comes first, then advanced mode, the address write, three resets and
        // the identify at the end. Swapping or dropping a step in the frame shows up here.
        QCOMPARE(programmingCalls(),
                 (QStringList{"sendBuffer", "fixtureEnterAdvancedMode", "fixtureProgramDMXAddress", "fixtureReset",
                              "fixtureReset", "fixtureReset", "identifyFixture"}));
        // The length is given explicitly because the data contains a zero byte, at which a plain
        // string constructor would stop.
        QCOMPARE(bed.framesWithStartCode(0), QList<QByteArray>{QByteArray("\x01\x00", 2)});
        // The full list of waits in order: 100, then 1000, then five times 2500. A shortened or
        // missing wait fails here although the recorded calls would still match.
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 1000, 2500, 2500, 2500, 2500, 2500}));
        const auto written = FakeRigcore::calls(Programming);
        // Argument 2 of the write is the serial and argument 3 the address counted from 0, so DMX
        // address 1 is sent as 0.
        QCOMPARE(written.at(0).arguments.at(2).toULongLong(), quint64(0x8A001234));
        QCOMPARE(written.at(0).arguments.at(3).toInt(), 0);
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(3, 0x8A001234));
        QCOMPARE(serialsOf(QStringLiteral("identifyFixture")).last(), quint64(0x8A001234));

        // The log writes the serial in lower-case hex, whereas the mapping below carries it in
        // upper case; both forms are part of what is checked.
        QCOMPARE(log, QStringList{"Programming serial number 8a001234 to DMX address 1."});
        QCOMPARE(mappings.size(), 1);
        QCOMPARE(mappings.at(0).mid(0, 3), (QStringList{"8A001234", "1", "Supply A"}));
        // The expected name is looked up in the product library instead of spelled out, so a
        // changed model name does not break this test.
        QCOMPARE(mappings.at(0).at(3), ProductResourceLibrary::instance().fixtureModelName(0x8A001234));
        QCOMPARE(mappings.at(0).at(4), QStringLiteral("10.1.1.7"));
        // A single mapping, sent while no address had been written yet. This order is why a
        // fixture is still reported when one of its programming steps fails.
        QCOMPARE(writesBeforeMapping, QList<int>{0});
        verifyRestored();
    }

    void aFailedStepIsLoggedAndTheFixtureStillReported_data()
    {
        QTest::addColumn<QString>("failing");

        QTest::newRow("advanced mode") << "fixtureEnterAdvancedMode";
        QTest::newRow("the address") << "fixtureProgramDMXAddress";
        QTest::newRow("the first reset") << "fixtureReset";
    }

    // Makes one step fail per row and checks that the fixture is still reported, still identified
    // at the end, and that the problem is the last line logged.
    void aFailedStepIsLoggedAndTheFixtureStillReported()
    {
        QFETCH(QString, failing);

        selectSerial(QStringLiteral("76000001"));
        // Only the first of the three resets fails here. The two good ones after it must not wipe
        // out the failure, so the problem line is still expected.
        if (failing == QLatin1String("fixtureReset"))
            FakeRigcore::queueResults(failing, {false, true, true});
        else
            FakeRigcore::setResult(failing, false);
        programDmx(20);

        QCOMPARE(log.last(), QStringLiteral("There was a problem programming serial number 76000001"));
        QCOMPARE(mappings.size(), 1);
        QCOMPARE(serialsOf(QStringLiteral("identifyFixture")).last(), quint64(0x76000001));
        verifyRestored();
    }

    void lightNumberProgramsItsFirstChannel_data()
    {
        QTest::addColumn<int>("light");
        QTest::addColumn<int>("address");

        // Each light takes three channels, so the address counted from 0 is (light - 1) * 3: light
        // 5 gives 12 and light 170 gives 507, which covers channels 508 to 510.
        QTest::newRow("first") << 1 << 0;
        QTest::newRow("fifth") << 5 << 12;
        QTest::newRow("last") << 170 << 507;
    }

    void lightNumberProgramsItsFirstChannel()
    {
        QFETCH(int, light);
        QFETCH(int, address);

        selectSerial(QStringLiteral("76000001"));
        programLightNumber(light);

        QCOMPARE(FakeRigcore::calls(Programming).at(0).arguments.at(3).toInt(), address);
        QCOMPARE(log.first(), QStringLiteral("Programming serial number 76000001 to light number %1.").arg(light));
        // The mapping reports the address counted from 1, one more than the value sent to the
        // fixture: light 5 is sent as 12 and reported as 13.
        QCOMPARE(mappings.at(0).at(1), QString::number(address + 1));
        QCOMPARE(bed.ui().currentDMXLabel->text(), QStringLiteral("unknown"));
    }

    // The question is due when address + channels - 1 goes past 512. Three channels at 510 end on
    // 512 and pass; at 511 they would end on 513, so the user is asked.
    void channelLimitAsksOnlyPastTheEnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantMap>("modes");
        QTest::addColumn<int>("dmx");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("programmed");

        const QVariantMap none;
        // These modes together make eight channels: from 505 the last one is 512, from 506 it
        // would be 513.
        const QVariantMap eight{{"temperature_mode_queried", true},
                                {"temperature_mode", 0},
                                {"multi_channel_mode", true},
                                {"sixteen_bit_mode", true}};
        const QVariantMap threeChannelTemperature{{"temperature_mode_queried", true}, {"temperature_mode", 1}};
        const int yes = QMessageBox::Yes;
        const int cancel = QMessageBox::Cancel;

        // Cancel is scripted even where no question is expected, so a question asked by mistake
        // would also stop the write and fail the row twice over.
        QTest::newRow("3 channels end on 512") << "76000001" << none << 510 << cancel << "" << true;
        QTest::newRow("3 channels at 511, Cancel") << "76000001" << none << 511 << cancel << "3 DMX channels. "
                                                   "Setting its address to 511" << false;
        QTest::newRow("3 channels at 511, Yes") << "76000001" << none << 511 << yes << "3 DMX channels. "
                                                "Setting its address to 511" << true;
        QTest::newRow("3 channels at 512") << "76000001" << none << 512 << cancel << "address to 512" << false;
        QTest::newRow("class 0x1001 in its widest modes end on 512") << "10010001" << eight << 505 << cancel << ""
                                                                    << true;
        QTest::newRow("class 0x1001 in its widest modes at 506")
            << "10010001" << eight << 506 << cancel << "8 DMX channels" << false;
        QTest::newRow("model 0x8A three-channel input at 510") << "8A000001" << threeChannelTemperature << 510
                                                              << cancel << "" << true;
        // With a single channel even address 512 fits, as 512 + 1 - 1 is still 512.
        QTest::newRow("class 0x1004 counts one channel") << "10040001" << none << 512 << cancel << "" << true;
    }

    void channelLimitAsksOnlyPastTheEnd()
    {
        QFETCH(QString, typed);
        QFETCH(QVariantMap, modes);
        QFETCH(int, dmx);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, programmed);

        selectSerial(typed);
        // Installed after the selection, so the expected channel counts rest on the properties the
        // frame reads once programming has begun.
        serveFixtureProperties(modes);
        bed.prompts->answerButton(QMessageBox::StandardButton(answer));
        programDmx(dmx);

        const auto asked = bed.prompts->prompts();
        QCOMPARE(asked.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(asked.at(0).title, QStringLiteral("DMX Buffer Limit"));
            // The question column holds only a piece of the text; the actual text is passed along
            // so a mismatch can be read in the test output.
            QVERIFY2(asked.at(0).text.contains(question), qPrintable(asked.at(0).text));
            QVERIFY(asked.at(0).text.startsWith(ProductResourceLibrary::instance().fixtureModelName(
                typed.toULongLong(nullptr, 16))));
        }
        // Only declining stops the write. After Yes the fixture is programmed although its
        // channels run past 512.
        QCOMPARE(FakeRigcore::callCount(Programming), programmed ? 1 : 0);
        // A declined fixture is neither logged nor reported.
        QCOMPARE(log.isEmpty(), !programmed);
        QCOMPARE(mappings.isEmpty(), !programmed);
        verifyRestored();
    }

    void autoIncrementStopsBefore512_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("after");

        // With a step of 3, 509 moves to 512, which is still allowed, while 510 would become 513
        // and therefore stays.
        QTest::newRow("DMX 509 moves to 512") << 0 << true << 509 << 512;
        QTest::newRow("DMX 510 stays") << 0 << true << 510 << 510;
        QTest::newRow("DMX unticked") << 0 << false << 100 << 100;
        QTest::newRow("light 5 moves to 6") << 1 << true << 5 << 6;
        // Light 171 would begin at channel 511 and end on 513, so 170 is the last number the field
        // can reach.
        QTest::newRow("light 170 stays") << 1 << true << 170 << 170;
        QTest::newRow("light unticked") << 1 << false << 5 << 5;
    }

    void autoIncrementStopsBefore512()
    {
        QFETCH(int, tab);
        QFETCH(bool, ticked);
        QFETCH(int, start);
        QFETCH(int, after);

        selectSerial(QStringLiteral("76000001"));
        // Past the end the question is answered Yes.
        bed.prompts->answerButton(QMessageBox::Yes);
        if (tab == 0) {
            // Setting the opposite state first guarantees that the second call really toggles the
            // box, whatever its initial state; setChecked() emits nothing when the state does not
            // change.
            bed.ui().incrementDmxCheckBox->setChecked(!ticked);
            bed.ui().incrementDmxCheckBox->setChecked(ticked);
            QCOMPARE(bed.ui().incrementDmxSpin->isEnabled(), ticked);
            bed.ui().incrementDmxSpin->setValue(3);
            programDmx(start);
            QCOMPARE(bed.ui().dmxSpin->value(), after);
        } else {
            // The light number has no step field of its own in this test and goes up by one.
            bed.ui().incrementLightNumberCheckBox->setChecked(ticked);
            programLightNumber(start);
            QCOMPARE(bed.ui().lightNumberSpin->value(), after);
        }
    }

    void programAllStopsAtTheFirstFailure()
    {
        selectSerial(QString());
        listOnDiscoverTab({0x76000001, 0x76000002, 0x76000003});
        // The third result is never used: the run ends with the second fixture, so the third one
        // must not appear among the writes.
        FakeRigcore::queueResults(Programming, {true, false, true});
        bed.prompts->answerButton(QMessageBox::Yes);
        programDmx(7);

        QCOMPARE(bed.prompts->titles(), QStringList{"Programming DMX Address"});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("Are you sure you want to program ALL discovered fixtures to DMX address 7?"));
        QCOMPARE(serialsOf(Programming), (QList<quint64>{0x76000001, 0x76000002}));
        // Two mappings for one successful write, because the second fixture was announced before
        // its write failed.
        QCOMPARE(mappings.size(), 2);
        // Only the fixture that accepted its address is reset, three times. The failed one was
        // written to but not reset, and the third saw neither.
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(3, 0x76000001));
        QCOMPARE(log.last(), QStringLiteral("A problem occurred while programming the fixtures to DMX address 7"));
        // The field stays for a program all.
        QCOMPARE(bed.ui().dmxSpin->value(), 7);
        verifyRestored();
    }

    void programAllWithoutAFailure()
    {
        selectSerial(QString());
        listOnDiscoverTab({0x76000001, 0x76000002});
        bed.prompts->answerButton(QMessageBox::Yes);
        programDmx(7);

        QCOMPARE(serialsOf(Programming), (QList<quint64>{0x76000001, 0x76000002}));
        QCOMPARE(log.last(), QStringLiteral("Done programming all fixtures to DMX address 7"));
        // The same waits as for a single fixture: they are shared by the whole list, so a longer
        // list does not add further waits.
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 1000, 2500, 2500, 2500, 2500, 2500}));
    }

    void cancelAndNoSelectionRestoreButtonsAndOutput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("programAll");
        QTest::addColumn<bool>("lightNumber");

        QTest::newRow("no selection, DMX tab") << "" << false << false;
        QTest::newRow("text that does not parse, light number tab") << "XYZ" << false << true;
        QTest::newRow("program all cancelled") << "" << true << false;
        QTest::newRow("channel limit cancelled") << "76000001" << false << false;
    }

    // Covers the ways out before anything is sent. Buttons, cursor and output must come back here
    // just as after a full run.
    void cancelAndNoSelectionRestoreButtonsAndOutput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, programAll);
        QFETCH(bool, lightNumber);

        selectSerial(typed);
        if (programAll)
            listOnDiscoverTab({0x76000001});
        bed.prompts->answerButton(QMessageBox::Cancel);
        if (lightNumber)
            programLightNumber(3);
        else
            programDmx(programAll ? 1 : 512);

        QCOMPARE(FakeRigcore::callCount(Programming), 0);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 0);
        QVERIFY(log.isEmpty());
        // An early exit must not make the user sit through any of the programming waits.
        QVERIFY(bed.sleeps->waits().isEmpty());
        verifyRestored();
    }

    void flarionControllerTakesTheOffset_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("lightNumber");
        QTest::addColumn<QStringList>("lines");

        // Light number 2 begins at DMX address 4 and so becomes offset 3, the same offset as in
        // the row for DMX address 4. The closing line of program all names the address even when a
        // light number was entered.
        QTest::newRow("one, light number 2")
            << false << true << QStringList{"Flarion B was programmed to light number 2."};
        QTest::newRow("all, light number 2")
            << true << true
            << QStringList{"Flarion B   IP: 10.1.1.9 was programmed to light number 2.",
                           "Flarion A   IP: 10.1.1.8 was programmed to light number 2.",
                           "Done programming all Flarion HXT to DMX address 4."};
        QTest::newRow("all, DMX address 4")
            << true << false
            << QStringList{"Flarion B   IP: 10.1.1.9 was programmed to DMX address 4.",
                           "Flarion A   IP: 10.1.1.8 was programmed to DMX address 4.",
                           "Done programming all Flarion HXT to DMX address 4."};
    }

    void flarionControllerTakesTheOffset()
    {
        QFETCH(bool, all);
        QFETCH(bool, lightNumber);
        QFETCH(QStringList, lines);

        // Two Flarion HXT devices with a supply between them; the second is
        // the one selected.
        selectSerial(QString(), 1, 10);
        bed.device->setProperty("name", QStringLiteral("Flarion A"));
        bed.device->setProperty("ip", QStringLiteral("10.1.1.8"));
        auto* supply = Verdalo::Testing::makeTestController(bed.owner.get(), 1, 4, 1);
        auto* second = Verdalo::Testing::makeTestController(bed.owner.get(), 1, 10, 2);
        second->setProperty("name", QStringLiteral("Flarion B"));
        second->setProperty("ip", QStringLiteral("10.1.1.9"));
        const int supplyUid = FakeRigcore::addDevice(supply);
        const int secondUid = FakeRigcore::addDevice(second);
        // The selected device stands last in this list, yet it is expected to be written first,
        // with the other Flarion following and the supply between them left out.
        DeviceManagerTestAccess::setKnownControllers(*bed.manager, {bed.uid, supplyUid, secondUid});
        bed.select(secondUid);
        bed.frame->frameActive = true;
        if (all) {
            // Enabled by hand, since no serial has been listed here that would make the frame do
            // it.
            bed.ui().programAllDMXcheckBox->setEnabled(true);
            bed.ui().programAllDMXcheckBox->setChecked(true);
            bed.prompts->answerButton(QMessageBox::Yes);
        }
        // The controller list's text of the selected device.
        const QString shown = bed.manager->currentControllerText();
        // For a single device the log uses the controller list's text instead of name and IP, so
        // the placeholder is exchanged. The fetched list is a local copy, so the row's data stays
        // unchanged.
        if (!all)
            lines.replaceInStrings(QStringLiteral("Flarion B"), shown);
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
        if (lightNumber)
            programLightNumber(2);
        else
            programDmx(4);

        QList<QVariantList> writes;
        for (const auto& call : FakeRigcore::calls(QStringLiteral("setDeviceProperty")))
            writes << call.arguments;
        // The offset counts from 0, so address 4 is stored as 3. Comparing the complete list also
        // proves that no other device property was written.
        QList<QVariantList> expected{{secondUid, QStringLiteral("dmx_offset"), 3}};
        if (all)
            expected << QVariantList{bed.uid, QStringLiteral("dmx_offset"), 3};
        QCOMPARE(writes, expected);
        // One wait of 1000 for each controller written, unlike the shared waits of the fixture
        // path.
        QCOMPARE(bed.sleeps->waits(), repeated<int>(all ? 2 : 1, 1000));
        QCOMPARE(log, lines);
        QCOMPARE(bed.prompts->prompts().size(), all ? 1 : 0);
        // Both outputs of the selected device light green.
        const auto frames = FakeRigcore::calls(QStringLiteral("sendBuffer"));
        // Two frames even with program all: the other Flarion gets its offset but no output frame.
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).arguments.at(0).toInt(), secondUid);
        QCOMPARE(FakeRigcore::callCount(Programming), 0);
        verifyRestored();

        // Reading asks the device for its offset, not a fixture.
        FakeRigcore::clearCalls();
        // Invoked by name through the meta-object, which returns false if the slot has been
        // renamed, so the check fails instead of silently reading nothing.
        QVERIFY(QMetaObject::invokeMethod(bed.frame.get(), "on_readDmxAddressButton_clicked"));
        const auto asked = FakeRigcore::calls(QStringLiteral("queryDeviceVariable"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).arguments, (QVariantList{secondUid, QStringLiteral("dmx_offset")}));
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDMXAddress")), 0);
    }

    void readShowsAtOnceOnlyForAnRdmFixtureOnUsb_data()
    {
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("RDM fixture on a USB interface") << quint32(2) << "1234:00000001" << "10";
        QTest::newRow("RDM fixture on a Raylink supply") << quint32(1) << "1234:00000001" << "unknown";
        QTest::newRow("maker's fixture on a Raylink supply") << quint32(1) << "76000001" << "unknown";
    }

    // The read is sent in each row, but only the RDM fixture on USB gets its answer on the label
    // at once; the other rows must keep showing unknown.
    void readShowsAtOnceOnlyForAnRdmFixtureOnUsb()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        selectSerial(typed, interfaceType, interfaceType == 2 ? 1 : 4);
        FakeRigcore::setResult(QStringLiteral("fixtureReadDMXAddress"), true);
        // The fake reports 9, counted from 0, which the label has to show as 10.
        FakeRigcore::setOutputs(QStringLiteral("fixtureReadDMXAddress"), {9});
        QVERIFY(QMetaObject::invokeMethod(bed.frame.get(), "on_readDmxAddressButton_clicked"));

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDMXAddress")), 1);
        QCOMPARE(bed.ui().currentDMXLabel->text(), shown);
    }

    void rdmTabShowsWhatTheFixtureReports_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QStringList>("personalities");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("shownManufacturer");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("setEnabled");

        const QStringList three{"3 channel", "4 channel", "8 channel"};
        // Personalities count from 1 and combo rows from 0, so personality 2 selects row 1.
        // Personality 4 of three has no row and leaves the combo at -1, while Set stays enabled
        // because the list is not empty.
        QTest::newRow("second of three") << "Maker" << three << 2 << "Maker" << 1 << true;
        QTest::newRow("no manufacturer text") << "" << three << 1 << "unknown" << 0 << true;
        QTest::newRow("personality beyond the list") << "Maker" << three << 4 << "Maker" << -1 << true;
        QTest::newRow("empty list") << "Maker" << QStringList() << 1 << "Maker" << -1 << false;
    }

    void rdmTabShowsWhatTheFixtureReports()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QStringList, personalities);
        QFETCH(int, current);
        QFETCH(QString, shownManufacturer);
        QFETCH(int, index);
        QFETCH(bool, setEnabled);

        // Started without a serial, so the fake's answers are in place before typing one makes the
        // frame read the fixture.
        selectSerial(QString(), 2, 1);
        FakeRigcore::setResult(QStringLiteral("getFixtureManufacturerDescription"), manufacturer);
        FakeRigcore::setResult(QStringLiteral("getFixtureModelID"), 258);
        FakeRigcore::setResult(QStringLiteral("getFixtureModelDescription"), QStringLiteral("Wash"));
        FakeRigcore::setResult(QStringLiteral("getFixturePersonalityList"), personalities);
        FakeRigcore::setResult(QStringLiteral("getFixturePersonality"), current);
        bed.typeSerial(QStringLiteral("1234:00000001"));

        QCOMPARE(bed.ui().RDM_Mfg_Label->text(), shownManufacturer);
        QCOMPARE(bed.ui().RDM_Model_Label->text(), QStringLiteral("258: Wash"));
        QCOMPARE(bed.ui().RDM_Personalities_Combo->count(), personalities.size());
        QCOMPARE(bed.ui().RDM_Personalities_Combo->currentIndex(), index);
        QCOMPARE(FrameBed::enabledByRule(bed.ui().RDM_PersonalitySet_Button), setEnabled);
    }

    void personalitySetNamesTheChosenPersonality_data()
    {
        QTest::addColumn<QVariant>("listAfterReset");
        QTest::addColumn<QString>("line");

        QTest::newRow("the list read again")
            << QVariant(QStringList{"A", "B", "C renamed"}) << "Set serial number 123400000001 to personality C renamed.";
        // The name comes from the list read after the reset if that list still has the chosen row.
        // Here row 2 no longer exists, so the name shown before the reset is used; an empty list
        // is handled the same way.
        QTest::newRow("a shorter list after the reset")
            << QVariant(QStringList{"A"}) << "Set serial number 123400000001 to personality C.";
        QTest::newRow("no answer") << QVariant(QStringList()) << "Set serial number 123400000001 to personality C.";
    }

    void personalitySetNamesTheChosenPersonality()
    {
        QFETCH(QVariant, listAfterReset);
        QFETCH(QString, line);

        selectSerial(QStringLiteral("1234:00000001"), 2, 1);
        bed.ui().RDM_Personalities_Combo->clear();
        bed.ui().RDM_Personalities_Combo->addItems({"A", "B", "C"});
        bed.ui().RDM_Personalities_Combo->setCurrentIndex(2);
        bed.ui().RDM_PersonalitySet_Button->setEnabled(true);
        // Disabled beforehand so the test can tell restoring the earlier state from simply
        // enabling all buttons at the end.
        bed.ui().readDmxAddressButton->setEnabled(false);
        // Set after the selection, so this list answers the read that follows the reset while the
        // combo still holds the old names.
        FakeRigcore::setResult(QStringLiteral("getFixturePersonalityList"), listAfterReset);
        bed.ui().RDM_PersonalitySet_Button->click();

        // The pattern is anchored at both ends, so getFixturePersonality, whose name is only the
        // beginning of the list call, is not counted.
        QCOMPARE(FakeRigcore::callNames().filter(QRegularExpression("^(setFixturePersonality|fixtureReset|"
                                                                     "getFixturePersonalityList)$")),
                 (QStringList{"setFixturePersonality", "fixtureReset", "getFixturePersonalityList"}));
        // Row 2 of the combo is sent as personality 3.
        QCOMPARE(FakeRigcore::calls(QStringLiteral("setFixturePersonality")).at(0).arguments.at(3).toInt(), 3);
        QCOMPARE(log, QStringList{line});
        QCOMPARE(bed.sleeps->waits(), QList<int>{2500});
        // The read buttons come back as they were.
        QVERIFY(!FrameBed::enabledByRule(bed.ui().readDmxAddressButton));
        QVERIFY(FrameBed::enabledByRule(bed.ui().RDM_PersonalitySet_Button));
        QVERIFY(!bed.manager->isPaused());
    }

    // Two cases in one test: first no fixture is selected, then a fixture is selected but the
    // combo has no item. Neither click may send a personality or a reset.
    void personalitySetWithoutSelectionOrItem()
    {
        selectSerial(QString(), 2, 1);
        bed.ui().RDM_PersonalitySet_Button->setEnabled(true);
        bed.ui().RDM_PersonalitySet_Button->click();
        bed.typeSerial(QStringLiteral("1234:00000001"));
        bed.ui().RDM_Personalities_Combo->clear();
        // Enabled by hand because an empty list leaves Set disabled, and a click on a disabled
        // button would never reach the code under test.
        bed.ui().RDM_PersonalitySet_Button->setEnabled(true);
        FakeRigcore::clearCalls();
        bed.ui().RDM_PersonalitySet_Button->click();

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("setFixturePersonality")), 0);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 0);
        // The log is not cleared between the two clicks, so this covers both.
        QVERIFY(log.isEmpty());
        QVERIFY(!bed.manager->isPaused());
    }
};

// The class is declared in a source file, so its moc output has to be included below; without it
// the Q_OBJECT members would be undefined at link time.
QTEST_MAIN(TestFixtureAddressing)
#include "tst_fixtureaddressing.moc"
