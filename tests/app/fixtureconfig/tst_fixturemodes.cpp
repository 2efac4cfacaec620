// The resolution tab and the multi-channel and temperature mode pages of the
// fixture configuration frame over the real controller manager and the fake
// facade, with recorded waits and scripted questions: reads, program one and
// program all, and a Flarion HXT controller's own resolution.

#include "controllers/productresourcelibrary.h"
#include "framebed.h"
#include "recordedcalls.h"

#include <QtTest>

using Verdalo::Testing::FakeRigcore;

// Drives the resolution, multi-channel and temperature pages of the fixture configuration frame by
// clicking its buttons, then compares what the fake facade, the log, the prompts and the recorded
// waits captured. A test brings up the bed through start(), selects fixtures with typeSerial() or
// listOnDiscoverTab(), calls forget() so that only the operation under test is counted, and
// clicks. The bed and the log are members shared by all data rows, so start() empties the log and
// cleanup() stops the bed after each row. Tests that program end in verifyRestored(), which checks
// that the frame is usable again.
class TestFixtureModes : public QObject
{
    Q_OBJECT

private:
    FrameBed bed;
    // Lines the frame emitted through logMessage since start(); forget() leaves them in place.
    QStringList log;

    // The defaults give interface type 1 with device type 4. The frame is prepared before the log
    // is connected and the recordings are dropped last, so neither the lines nor the calls and
    // waits of the setup reach a test's expectations.
    void start(quint32 interfaceType = 1, quint32 deviceType = 4)
    {
        bed.start(interfaceType, deviceType);
        bed.frame->prepareFrame(false, false);
        log.clear();
        connect(bed.frame.get(), &FixtureConfigurationFrame::logMessage, this, [this](QString line) { log << line; });
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        forget();
    }

    // Drops the recorded facade calls and waits only. The log and the scripted prompt answers
    // survive, so a test may script its answer first and call this just before the click.
    void forget()
    {
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
    }

    // Enters the serial as upper-case hex padded with zeros to eight digits: 0x8AB00001 becomes
    // "8AB00001", and 0x1A would become "0000001A". Whatever typing it sets off is forgotten, so
    // that later counts start from zero.
    void typeSerial(quint64 sn)
    {
        bed.typeSerial(QString::number(sn, 16).toUpper().rightJustified(8, QLatin1Char('0')));
        forget();
    }

    // The Discover tab listing the serials, the first selected (none for
    // selected -1); nothing is discovered.
    void listOnDiscoverTab(const QList<quint64>& serials, int selected = 0)
    {
        {
            // Both blockers last until the end of this inner block, so filling the list triggers
            // none of the frame's handlers. The tab is put on Manual in silence because QTabWidget
            // reports only a real change: were Discover already current, the switch after the
            // block would emit nothing and the pages would not follow the selection.
            const QSignalBlocker blockTabs(bed.ui().serialNumberTab);
            const QSignalBlocker blockList(bed.ui().serialCombo);
            bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
            for (quint64 sn : serials)
                bed.ui().serialCombo->addItem(QString::number(sn, 16), QVariant(sn));
            // Set explicitly because a combo box selects its first item by itself when it is
            // filled from empty; -1 takes that selection away again.
            bed.ui().serialCombo->setCurrentIndex(selected);
        }
        // As the user turns to the list: the pages of the selection show.
        bed.ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
    }

    // Checks the enabled state first, since setChecked() would also work on a disabled box and
    // hide that the user could not have ticked it.
    static void tick(QCheckBox* box)
    {
        QVERIFY(box->isEnabled());
        box->setChecked(true);
    }

    // QAbstractButton::click() does nothing on a disabled button, so the button is enabled first.
    // This lets a test reach the handler even where the frame keeps the button disabled, as with
    // no fixture selected.
    static void click(QPushButton* button)
    {
        button->setEnabled(true);
        button->click();
    }

    // What has to hold after an operation whether it ran through, was cancelled or had nothing to
    // do: the manager is not left paused, no override cursor remains, and the three program
    // buttons pass the enabling rule.
    void verifyRestored()
    {
        QVERIFY(!bed.manager->isPaused());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(FrameBed::enabledByRule(bed.ui().programResolutionButton));
        QVERIFY(FrameBed::enabledByRule(bed.ui().programTalvoModeButton));
        QVERIFY(FrameBed::enabledByRule(bed.ui().programTemperatureModeButton));
    }

private Q_SLOTS:
    // QtTest runs this after each data row, also when a check failed and the test returned early.
    // The property action set by programAllResolutionsChecksFirmware() is therefore removed here
    // and not at the end of that test.
    void cleanup()
    {
        FakeRigcore::setAction(QStringLiteral("getFixtureProperty"), {});
        bed.stop();
    }

    // The button, combo and label columns hold object names that the test looks up with
    // findChild(), so they must match the names in the form. The index is the combo entry to
    // choose, and value is what the facade must receive for it.
    void programOneWritesResetsAndIdentifies_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("resets");

        QTest::newRow("16-bit") << quint64(0x8AB00001) << "programResolutionButton" << "resolutionCombo" << 1
                                << "fixtureProgram16BitMode" << QVariant(true)
                                << "Set serial number 8ab00001 to 16-bit mode" << "currentResolution" << 3;
        QTest::newRow("8-bit") << quint64(0x8AB00001) << "programResolutionButton" << "resolutionCombo" << 0
                               << "fixtureProgram16BitMode" << QVariant(false)
                               << "Set serial number 8ab00001 to 8-bit mode" << "currentResolution" << 3;
        QTest::newRow("half fixture") << quint64(0x83C00001) << "programTalvoModeButton" << "modeCombo" << 1
                                      << "fixtureProgramMultiChMode" << QVariant(true)
                                      << "Set serial number 83c00001 to half fixture mode" << "currentMode" << 3;
        QTest::newRow("full fixture") << quint64(0x83C00001) << "programTalvoModeButton" << "modeCombo" << 0
                                      << "fixtureProgramMultiChMode" << QVariant(false)
                                      << "Set serial number 83c00001 to full fixture mode" << "currentMode" << 3;
        // Differs from the other rows in three ways: the written value is the number 1 and not a
        // bool, the logged serial is in upper case, and a single reset follows instead of three.
        QTest::newRow("three-channel input")
            << quint64(0x8AB00001) << "programTemperatureModeButton" << "temperatureModeComboBox" << 1
            << "fixtureProgramTemperatureMode" << QVariant(1)
            << "8AB00001 was programmed to 3-channel ( Warm/Neutral/Cool ) mode" << "currentTemperatureModeLabel" << 1;
    }

    // Programs one typed fixture and follows the whole sequence. The waits are three fixed ones
    // plus one of 2500 for each reset, so a resolution row records six waits and the temperature
    // row four.
    void programOneWritesResetsAndIdentifies()
    {
        QFETCH(quint64, sn);
        QFETCH(QString, button);
        QFETCH(QString, combo);
        QFETCH(int, index);
        QFETCH(QString, operation);
        QFETCH(QVariant, value);
        QFETCH(QString, line);
        QFETCH(QString, label);
        QFETCH(int, resets);

        start();
        typeSerial(sn);
        // A text the frame would not write itself, so that finding "unknown" at the end proves
        // that programming replaced it.
        bed.frame->findChild<QLabel*>(label)->setText(QStringLiteral("old"));
        bed.frame->findChild<QComboBox*>(combo)->setCurrentIndex(index);
        click(bed.frame->findChild<QPushButton*>(button));

        // In the recorded arguments, index 2 is the serial and index 3 the value written.
        const auto written = FakeRigcore::calls(operation);
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).arguments.at(2).toULongLong(), sn);
        QCOMPARE(written.at(0).arguments.at(3), value);
        QCOMPARE(log, QStringList{line});
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(resets, sn));
        // Only the last identify call is compared; earlier ones may name other serials.
        QCOMPARE(serialsOf(QStringLiteral("identifyFixture")).last(), sn);
        // Short frame, advanced mode, settle, then the resets.
        QCOMPARE(bed.sleeps->waits(), QList<int>({100, 1000, 2500}) + repeated<int>(resets, 2500));
        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), QStringLiteral("unknown"));
        verifyRestored();
    }

    void programOneWithoutSelectionDoesNothing_data()
    {
        QTest::addColumn<QString>("button");

        QTest::newRow("resolution") << "programResolutionButton";
        QTest::newRow("multi-channel mode") << "programTalvoModeButton";
        QTest::newRow("temperature mode") << "programTemperatureModeButton";
    }

    // No serial is typed or listed after start(), so each handler has to return before it logs,
    // waits or resets anything, and still leave the manager and the buttons as verifyRestored()
    // expects.
    void programOneWithoutSelectionDoesNothing()
    {
        QFETCH(QString, button);

        start();
        click(bed.frame->findChild<QPushButton*>(button));
        QVERIFY(log.isEmpty());
        QVERIFY(bed.sleeps->waits().isEmpty());
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 0);
        verifyRestored();
    }

    // The first entry, 0x83000001, is selected, so its top byte 0x83 decides which fixtures are
    // programmed. 0x84000002 has another code, and 0x0001830000AA has 0x83 only in its low 32
    // bits, so a comparison that cut the serial to 32 bits would wrongly take it. The two left are
    // programmed in list order.
    void programAllMultiChannelModesTakesTheSelectedModel()
    {
        start();
        // An RDM UID whose low half carries the same code takes no part.
        listOnDiscoverTab({0x83000001, 0x84000002, 0x0001830000AAull, 0x83000003});
        tick(bed.ui().programAllTalvoModesCheckBox);
        bed.ui().modeCombo->setCurrentIndex(1);
        // Scripted before the click because the question is asked and answered while click() is
        // still running.
        bed.prompts->answerButton(QMessageBox::Yes);
        forget();
        click(bed.ui().programTalvoModeButton);

        QCOMPARE(bed.prompts->titles(), QStringList{"Programming Talvo Mode"});
        QVERIFY(bed.prompts->prompts().at(0).text.startsWith(
            QStringLiteral("Are you sure you want to program ALL discovered %1 fixtures")
                .arg(ProductResourceLibrary::instance().fixtureModelName(0x83000001))));
        QCOMPARE(serialsOf(QStringLiteral("fixtureProgramMultiChMode")), (QList<quint64>{0x83000001, 0x83000003}));
        // The three resets all go to the selected serial, not to each programmed fixture.
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(3, 0x83000001));
        QCOMPARE(log, (QStringList{"Set serial number 83000001 to half fixture mode",
                                   "Set serial number 83000003 to half fixture mode"}));
        verifyRestored();
    }

    void programAllTemperatureModes_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<quint64>>("programmed");
        QTest::addColumn<int>("resets");

        QTest::newRow("selected 0x8A") << 0 << int(QMessageBox::Yes) << QList<quint64>{0x8A000001, 0x8A000003} << 3;
        // Entry 1 is 0x83000002, so the question names that model and no fixture is programmed,
        // yet the three resets and the final identify still go to the selected fixture.
        QTest::newRow("selected of another model") << 1 << int(QMessageBox::Yes) << QList<quint64>() << 3;
        QTest::newRow("cancelled") << 0 << int(QMessageBox::Cancel) << QList<quint64>() << 0;
    }

    // The question is expected in every row, including the cancelled one, and its title and text
    // name the model of the selected entry. Combo index 0 supplies the "2-channel ( Warm/Cool )"
    // part of the text.
    void programAllTemperatureModes()
    {
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QList<quint64>, programmed);
        QFETCH(int, resets);

        start();
        const QList<quint64> listed{0x8A000001, 0x83000002, 0x8A000003};
        listOnDiscoverTab(listed, selected);
        tick(bed.ui().programAllTKLorvanCheckBox);
        bed.ui().temperatureModeComboBox->setCurrentIndex(0);
        bed.prompts->answerButton(QMessageBox::StandardButton(answer));
        forget();
        click(bed.ui().programTemperatureModeButton);

        const QString model = ProductResourceLibrary::instance().fixtureModelName(listed.at(selected));
        QCOMPARE(bed.prompts->titles(), QStringList{QStringLiteral("Programming %1 Input Mode").arg(model)});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("Are you sure you want to program ALL discovered %1 to \n2-channel ( Warm/Cool ) Input "
                                "Mode?")
                     .arg(model));
        QCOMPARE(serialsOf(QStringLiteral("fixtureProgramTemperatureMode")), programmed);
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(resets, listed.at(selected)));
        // Guarded because a cancelled run need not identify anything, and last() must not be
        // called on an empty list.
        if (resets > 0)
            QCOMPARE(serialsOf(QStringLiteral("identifyFixture")).last(), listed.at(selected));
        verifyRestored();
    }

    // Only the 0x72 fixtures depend on their firmware. 0x72000001 reports version 2, not yet
    // queried, so it is asked once and then left out as it still reports 2. 0x72000002 reports 3,
    // already queried, and is programmed without asking. 0x8A000003 is programmed without a
    // version read, and 0x77000004 is passed over.
    void programAllResolutionsChecksFirmware()
    {
        start();
        // 0x72 fixtures with firmware 2 and 3, a programmable fixture (the
        // selected one) and one whose resolution is fixed.
        listOnDiscoverTab({0x72000001, 0x72000002, 0x8A000003, 0x77000004}, 2);
        // Answers each property read according to its own arguments, which a single fixed result
        // could not do. It finds the serial and the property name in the newest recorded call and
        // queues the matching value; other properties get 0.
        FakeRigcore::setAction(QStringLiteral("getFixtureProperty"), [] {
            const auto last = FakeRigcore::calls(QStringLiteral("getFixtureProperty")).last();
            const quint64 sn = last.arguments.at(2).toULongLong();
            const QString name = last.arguments.at(3).toString();
            QVariant value = 0;
            if (name == QLatin1String("fixture_firmware_version"))
                value = sn == 0x72000001 ? 2 : 3;
            else if (name == QLatin1String("fixture_firmware_version_queried"))
                value = sn == 0x72000002;
            FakeRigcore::queueResults(QStringLiteral("getFixtureProperty"), {value});
        });
        tick(bed.ui().programAllResolutionCheckBox);
        bed.ui().resolutionCombo->setCurrentIndex(1);
        bed.prompts->answerButton(QMessageBox::Yes);
        forget();
        click(bed.ui().programResolutionButton);

        QCOMPARE(bed.prompts->titles(), QStringList{"Programming Resolution"});
        // The version is asked where it is not yet known.
        QCOMPARE(serialsOf(QStringLiteral("fixtureReadFirmwareVersion")), QList<quint64>{0x72000001});
        QCOMPARE(serialsOf(QStringLiteral("fixtureProgram16BitMode")), (QList<quint64>{0x72000002, 0x8A000003}));
        // Resets go to the selected fixture, entry 2 of the list, although 0x72000002 was
        // programmed as well.
        QCOMPARE(serialsOf(QStringLiteral("fixtureReset")), repeated<quint64>(3, 0x8A000003));
        QCOMPARE(log.last(), QStringLiteral("Done programming all fixtures to 16-bit"));
        QCOMPARE(bed.sleeps->waits().first(), 2000);
        verifyRestored();
    }

    // Interface type 2 is USB and 1 is Raylink. The Raylink rows script the same successful answer
    // as their USB counterparts but expect "unknown", so they show that the value is not taken
    // straight from the call.
    void readsShowAtOnceOnlyForAnRdmFixtureOnUsb_data()
    {
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");

        QTest::newRow("resolution, RDM on USB") << quint32(2) << "1234:00000001" << "readResolutionButton"
                                                << "fixtureRead16BitMode" << QVariant(true) << "currentResolution"
                                                << "16-bit";
        QTest::newRow("resolution, Raylink") << quint32(1) << "8A000001" << "readResolutionButton"
                                             << "fixtureRead16BitMode" << QVariant(true) << "currentResolution"
                                             << "unknown";
        QTest::newRow("multi-channel, RDM on USB") << quint32(2) << "1234:00000001" << "readTalvoModeButton"
                                                   << "fixtureReadMultiChMode" << QVariant(true) << "currentMode"
                                                   << "Half Fixture";
        QTest::newRow("temperature, RDM on USB")
            << quint32(2) << "1234:00000001" << "readTemperatureModeButton" << "fixtureReadTemperatureMode"
            << QVariant(0) << "currentTemperatureModeLabel" << "2-channel ( Warm/Cool )";
        QTest::newRow("temperature, Raylink") << quint32(1) << "8A000001" << "readTemperatureModeButton"
                                              << "fixtureReadTemperatureMode" << QVariant(0)
                                              << "currentTemperatureModeLabel" << "unknown";
    }

    // Calls the click slot by its name, for instance on_readResolutionButton_clicked, so a renamed
    // button or slot makes invokeMethod() return false and fails the row.
    void readsShowAtOnceOnlyForAnRdmFixtureOnUsb()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, operation);
        QFETCH(QVariant, answer);
        QFETCH(QString, label);
        QFETCH(QString, shown);

        // USB rows use device type 1, the Raylink rows type 4.
        start(interfaceType, interfaceType == 2 ? 1 : 4);
        bed.typeSerial(typed);
        forget();
        FakeRigcore::setResult(operation, true);
        // The result says that the read succeeded, while the output carries the value read; both
        // are scripted for the call.
        FakeRigcore::setOutputs(operation, {answer});
        // The tabs of an RDM fixture hide these reads; the refresh uses them.
        QVERIFY(QMetaObject::invokeMethod(bed.frame.get(), qPrintable(QStringLiteral("on_%1_clicked").arg(button))));

        QCOMPARE(FakeRigcore::callCount(operation), 1);
        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), shown);
    }

    // With the box ticked, two controllers are written and the waits are 2000, 2000 and 2500; for
    // this device alone a single wait of 2000 is expected.
    void flarionControllerTakesTheResolution_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("waits");

        QTest::newRow("this device") << false << QList<int>{2000};
        QTest::newRow("every Flarion HXT") << true << QList<int>{2000, 2000, 2500};
    }

    // With device type 10 the resolution belongs to the controller, so reading and programming
    // must go to device properties and no fixture call may be made. A second controller of the
    // same type is added in both rows, which shows that it is left alone unless the box is ticked.
    void flarionControllerTakesTheResolution()
    {
        QFETCH(bool, all);
        QFETCH(QList<int>, waits);

        start(1, 10);
        bed.frame->frameActive = true;
        bed.device->setProperty("name", QStringLiteral("Flarion A"));
        bed.device->setProperty("ip", QStringLiteral("10.1.1.8"));
        auto* second = Verdalo::Testing::makeTestController(bed.owner.get(), 1, 10, 1);
        second->setProperty("name", QStringLiteral("Flarion B"));
        second->setProperty("ip", QStringLiteral("10.1.1.9"));
        const int secondUid = FakeRigcore::addDevice(second);
        // The current device is listed first here, yet the writes are expected to reach it last,
        // so the order of this list is not the order of programming.
        DeviceManagerTestAccess::setKnownControllers(*bed.manager, {bed.uid, secondUid});
        // Only the row for all controllers ticks the box and scripts an answer to the question.
        if (all) {
            tick(bed.ui().programAllResolutionCheckBox);
            bed.prompts->answerButton(QMessageBox::Yes);
        }
        bed.ui().resolutionCombo->setCurrentIndex(1);
        forget();
        // Reading needs no serial: the device answers for itself.
        click(bed.ui().readResolutionButton);
        click(bed.ui().programResolutionButton);

        // Whole argument lists are compared, so an additional write, a wrong device or a changed
        // order fails the test.
        QList<QVariantList> writes;
        for (const auto& call : FakeRigcore::calls(QStringLiteral("setDeviceProperty")))
            writes << call.arguments;
        QList<QVariantList> expected;
        // The other controller comes before the current one; the log lines below follow the same
        // order, B before A.
        if (all)
            expected << QVariantList{secondUid, QStringLiteral("resolution"), 1};
        expected << QVariantList{bed.uid, QStringLiteral("resolution"), 1};
        QCOMPARE(writes, expected);
        QCOMPARE(bed.sleeps->waits(), waits);
        if (all)
            QCOMPARE(log, (QStringList{"Flarion B   IP: 10.1.1.9 was programmed to 16-bit mode",
                                       "Flarion A   IP: 10.1.1.8 was programmed to 16-bit mode",
                                       "Done programming all Flarion HXT to 16-bit mode"}));
        else
            QCOMPARE(log, QStringList{bed.manager->currentControllerText() + " was programmed to 16-bit mode"});
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureProgram16BitMode")), 0);
        // Reading asks the current device alone, once, even when the box for all controllers is
        // ticked.
        const auto asked = FakeRigcore::calls(QStringLiteral("queryDeviceVariable"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).arguments, (QVariantList{bed.uid, QStringLiteral("resolution")}));
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureRead16BitMode")), 0);
        verifyRestored();
    }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output has to be
// included after it for the meta-object code to be built.
QTEST_MAIN(TestFixtureModes)
#include "tst_fixturemodes.moc"
