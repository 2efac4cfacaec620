// The Beamora HXT page of the fixture configuration frame and its RGBAW
// dialog, over the real controller manager and the fake facade: what the
// replies show, Read, programming and resetting one or every listed
// Beamora HXT with the waits in between, the fixed-mode list, and the
// fixed-colour button with the dialog it opens.

#include "familybed.h"
#include "familytimeline.h"
#include "fixtureconfig/rgbawdialog.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

// Serials are kept as numbers here, while the expected texts spell them in upper-case hex: Hxt1
// becomes "80000001" and Hxt2 "8000ABCD". G2 is discovered between these two in the tests that
// program or reset the whole list. Its serial is missing from their expected writes, so a write to
// it fails the comparison.
const quint64 Hxt1 = Q_UINT64_C(0x80000001);
const quint64 Hxt2 = Q_UINT64_C(0x8000ABCD);
const quint64 G2 = Q_UINT64_C(0x87000001);

// EEPROM addresses of the fixed colours, red to white.
const quint8 FixedColorAddress[] = {0xC4, 0xC5, 0xC6, 0xC7, 0xC8};

// Counts dialogs as the application sees them: every top-level widget that casts to RGBAWDialog,
// shown or not. A dialog with a parent is still a window, so it turns up in this list as well.
QList<RGBAWDialog*> openDialogs()
{
    // A widget passed to deleteLater() stays in the top-level list until its deferred delete is
    // delivered. Delivering those first, for all receivers (nullptr), keeps a dialog that is
    // already closed out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<RGBAWDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<RGBAWDialog*>(widget))
            dialogs << dialog;
    }
    return dialogs;
}

} // namespace

// The dialog's widgets, found by their names as the user meets them.
class RGBAWDialogTestAccess
{
public:
    // Plain pointers to widgets the dialog owns, so they may be used only while that dialog lives.
    // findChild gives null for a name it does not find, and the tests dereference the pointers
    // without checking.
    struct Widgets
    {
        QLabel *redLabel, *greenLabel, *blueLabel, *amberLabel, *whiteLabel;
        QSpinBox *redSpinBox, *greenSpinBox, *blueSpinBox, *amberSpinBox, *whiteSpinBox;
        QCheckBox* programAllRgbawCheckBox;
        QPushButton *readButton, *programButton;
    };

    static Widgets ui(RGBAWDialog& dialog)
    {
        const auto label = [&](const char* name) { return dialog.findChild<QLabel*>(QLatin1String(name)); };
        const auto spin = [&](const char* name) { return dialog.findChild<QSpinBox*>(QLatin1String(name)); };
        const auto button = [&](const char* name) { return dialog.findChild<QPushButton*>(QLatin1String(name)); };
        // The values fill the struct in the order its members are declared. The five labels share
        // one type, as do the five spin boxes, so two swapped names here would still compile and
        // the tests would compare the wrong colours.
        return {label("redLabel"),      label("greenLabel"),     label("blueLabel"),
                label("amberLabel"),    label("whiteLabel"),     spin("redSpinBox"),
                spin("greenSpinBox"),   spin("blueSpinBox"),     spin("amberSpinBox"),
                spin("whiteSpinBox"),   dialog.findChild<QCheckBox*>(QStringLiteral("programAllRgbawCheckBox")),
                button("readButton"),   button("programButton")};
    }
};

// Each test sets up a fixture through the bed, presses a button and compares the exact order of
// facade calls and waits. Most tests let the fixture be discovered; typeOn is for those that
// depend on the kind of controller. The static helpers build the expected texts, so a change to
// the order of writes or to a wait on the page has to be made in them too. A slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestBeamoraHxtPage : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class. A test fills it through discover() or typeOn(), and
    // cleanup() stops it after every row, so no fixture, reply or listed serial is carried into
    // the next one.
    FamilyBed bed;

    // The serial typed on the Manual tab of a controller of these codes.
    void typeOn(quint32 interfaceType, quint32 deviceType, quint64 sn)
    {
        // The bed has to be started for the wanted controller before its frame is prepared and the
        // serial typed. The serial goes in as hex digits, so Hxt1 is typed as "80000001" and not
        // as a decimal number.
        bed.start(interfaceType, deviceType);
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        bed.frame->prepareFrame(true, false);
        bed.typeSerial(QString::number(sn, 16).toUpper());
        bed.forgetSetup();
    }

    // Arguments are positions in the combo boxes, not the values sent to the fixture. For the LED
    // mode, speed and colour mode the two are equal. Curve item 0 stands for value 1, item 1 for
    // value 0 and item 2 for value 2; unlock items 0, 1 and 2 stand for 1, 2 and 5 seconds.
    void setPageInputs(int ledMode, int curve, int speed, int colorMode, int unlock)
    {
        bed.ui().ledModeComboBox->setCurrentIndex(ledMode);
        bed.ui().dimmingCurveComboBox->setCurrentIndex(curve);
        bed.ui().hxtTransitionComboBox->setCurrentIndex(speed);
        bed.ui().hxtResolutionCombo->setCurrentIndex(colorMode);
        bed.ui().unlockComboBox->setCurrentIndex(unlock);
    }

    // Takes the values as written, unlike setPageInputs, which takes positions. Page inputs (0, 2,
    // 4, 1, 2) therefore pair with fiveWrites(sn, 0, 2, 4, 1, 5). The order of the list is part of
    // what the tests check: LED mode, curve, speed, colour mode, unlock time.
    static QStringList fiveWrites(quint64 sn, int ledMode, int curveValue, int speed, int colorMode, int seconds)
    {
        const QString hex = QString::number(sn, 16).toUpper();
        return {QStringLiteral("fixtureProgramLEDmode %1 %2").arg(hex).arg(ledMode),
                QStringLiteral("fixtureProgramDimCurveType %1 %2").arg(hex).arg(curveValue),
                QStringLiteral("fixtureProgramLEDspeed %1 %2").arg(hex).arg(speed),
                QStringLiteral("fixtureProgramNumChannels %1 %2").arg(hex).arg(colorMode),
                QStringLiteral("fixtureProgramUiUnlockTime %1 %2").arg(hex).arg(seconds)};
    }

    // The factory settings in the order they are written.
    static QStringList factoryWrites(quint64 sn)
    {
        // Two of the twelve values are not zero: curve 1 (Normal) and an unlock time of 1 second.
        // Both are item 0 of their combo boxes.
        QStringList out;
        const char* const writes[] = {"DMXAddress 0", "16BitMode 0",  "LEDspeed 0",   "DimCurveType 1",
                                      "UiUnlockTime 1", "LEDmode 0",  "NumChannels 0", "FixedRed 0",
                                      "FixedGreen 0",   "FixedBlue 0", "FixedAmber 0",  "FixedWhite 0"};
        // Each entry is split at its space, and the serial goes in between the parts: "LEDspeed 0"
        // with Hxt1 becomes "fixtureProgramLEDspeed 80000001 0".
        for (const char* write : writes) {
            const QString text = QLatin1String(write);
            out << QStringLiteral("fixtureProgram%1 %2 %3")
                       .arg(text.section(QLatin1Char(' '), 0, 0), QString::number(sn, 16).toUpper(),
                            text.section(QLatin1Char(' '), 1, 1));
        }
        // The address write has to stay first in this list, because
        // resetOneWritesTheFactorySettings inserts a wait at index 1, directly behind it.
        return out;
    }

    // Two entries for each repetition, the reset and the wait that follows it, so three times
    // gives six entries. The tests expect one repetition after the page programs or resets a
    // single fixture, and three after a run over the whole list or any programming from the
    // dialog.
    static QStringList resets(quint64 sn, int times)
    {
        QStringList out;
        for (int i = 0; i < times; ++i)
            out << QStringLiteral("fixtureReset %1").arg(QString::number(sn, 16).toUpper()) << QStringLiteral("wait 2500");
        return out;
    }

    // What the tests expect ahead of the first write: advanced mode is entered once for the whole
    // run, however many fixtures are written, with a short wait before it and a longer one after
    // it.
    static const QStringList& advancedMode()
    {
        static const QStringList entries{"wait 100", "fixtureEnterAdvancedMode", "wait 1000"};
        return entries;
    }

    // The last entry of a complete run. It names the fixture chosen on the page, so after
    // programming the whole list it is still sent once, for Hxt1.
    static QString identify(quint64 sn)
    {
        return QStringLiteral("identifyFixture %1").arg(QString::number(sn, 16).toUpper());
    }

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, also when a comparison
    // failed and the test returned early.
    void cleanup()
    {
        // Dialogs go before the bed stops, because they were given pointers to its manager and
        // frame. openDialogs() returns a list of its own, so deleting while looping over it does
        // not disturb the loop.
        for (RGBAWDialog* dialog : openDialogs())
            delete dialog;
        bed.stop();
    }

    // Rows pair one reply with the label text and the combo box item it must lead to. A value the
    // page has no text for must show "unknown" and leave the combo box where it was.
    void repliesShowOnThePage_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("selected"); // the combo box starts at item 1

        // Curve values and items are not in the same order: value 0 (Linear) is item 1 and value 1
        // (Normal) is item 0. In this row the item equals the starting one, so the label text is
        // what proves that the reply arrived.
        QTest::newRow("curve 0") << "curve_type" << 0 << "currentCurveLabel" << "Linear" << "dimmingCurveComboBox" << 1;
        QTest::newRow("curve 1") << "curve_type" << 1 << "currentCurveLabel" << "Normal" << "dimmingCurveComboBox" << 0;
        QTest::newRow("curve 2") << "curve_type" << 2 << "currentCurveLabel" << "Tungsten" << "dimmingCurveComboBox"
                                 << 2;
        // Value 3 is past the last known curve, so the combo box has to keep item 1.
        QTest::newRow("curve 3") << "curve_type" << 3 << "currentCurveLabel" << "unknown" << "dimmingCurveComboBox" << 1;
        // Unlock times are seconds, not positions: 1, 2 and 5 map to items 0, 1 and 2. A reply of
        // 3 lies between two offered times and still counts as unknown; it is not rounded to a
        // neighbour.
        QTest::newRow("unlock 1") << "ui_unlock_time" << 1 << "currentUnlockLabel" << "1 sec" << "unlockComboBox" << 0;
        QTest::newRow("unlock 2") << "ui_unlock_time" << 2 << "currentUnlockLabel" << "2 sec" << "unlockComboBox" << 1;
        QTest::newRow("unlock 5") << "ui_unlock_time" << 5 << "currentUnlockLabel" << "5 sec" << "unlockComboBox" << 2;
        QTest::newRow("unlock 3") << "ui_unlock_time" << 3 << "currentUnlockLabel" << "unknown" << "unlockComboBox"
                                  << 1;
        // Speed values equal their items, so 4 selects item 4 and 5 is the first value beyond the
        // known ones.
        QTest::newRow("speed 4") << "led_speed" << 4 << "currentSpeedLabel" << "Delay-4" << "hxtTransitionComboBox" << 4;
        QTest::newRow("speed 5") << "led_speed" << 5 << "currentSpeedLabel" << "unknown" << "hxtTransitionComboBox"
                                 << 1;
        QTest::newRow("colour mode 2") << "num_channels" << 2 << "currentResolutionLabel" << "RGB5 (RGB in, RGBAW out)"
                                       << "hxtResolutionCombo" << 2;
        QTest::newRow("colour mode 3") << "num_channels" << 3 << "currentResolutionLabel" << "unknown"
                                       << "hxtResolutionCombo" << 1;
        QTest::newRow("LED mode 0") << "led_mode" << 0 << "currentLEDmodeLabel" << "DMX" << "ledModeComboBox" << 0;
        QTest::newRow("LED mode 2") << "led_mode" << 2 << "currentLEDmodeLabel" << "unknown" << "ledModeComboBox" << 1;
    }

    void repliesShowOnThePage()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, combo);
        QFETCH(int, selected);

        bed.discover({Hxt1});
        auto* box = bed.frame->findChild<QComboBox*>(combo);
        // The starting item is set before the reply, so that a row expecting item 1 after an
        // unknown value shows that the reply left the selection alone.
        box->setCurrentIndex(1);
        bed.reply(Hxt1, property, value);

        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), shown);
        QCOMPARE(box->currentIndex(), selected);
    }

    // Either cause is enough for the warning: the fixture reports mode 1, or its serial is in the
    // frame's fixed-mode list. The last row has the list win over a reply that says DMX.
    void theWarningFollowsTheModeOrTheList_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("warned");

        QTest::newRow("DMX") << 0 << false << false;
        QTest::newRow("Fixed Color") << 1 << false << true;
        QTest::newRow("DMX, but switched to Fixed Color here") << 0 << true << true;
    }

    void theWarningFollowsTheModeOrTheList()
    {
        QFETCH(int, mode);
        QFETCH(bool, listed);
        QFETCH(bool, warned);

        bed.discover({Hxt1});
        if (listed)
            FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Hxt1});
        bed.reply(Hxt1, QStringLiteral("led_mode"), mode);
        // isHidden() tells whether the label itself was hidden. isVisible() would also depend on
        // its parents being on screen.
        QCOMPARE(!bed.ui().hxtWarningLabel->isHidden(), warned);
    }

    void aListedFixtureIsNotReadAndStillWarns()
    {
        // The curve reply comes before the read request, so "unknown" at the end means that no
        // value shown earlier outlives the request. The list alone must keep the warning up, since
        // no LED mode reply is sent here.
        bed.discover({Hxt1});
        FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Hxt1});
        bed.reply(Hxt1, QStringLiteral("curve_type"), 0);
        FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, Hxt1);

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDimCurveType")), 0);
        QCOMPARE(bed.ui().currentCurveLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(bed.ui().currentLEDmodeLabel->text(), QStringLiteral("unknown"));
        QVERIFY(!bed.ui().hxtWarningLabel->isHidden());
    }

    void theFixedColourButtonShowsWithFixedColorOnly()
    {
        // Fixed Color (item 1) is chosen first and DMX (item 0) after it, so the button has to be
        // shown and then hidden again by the combo box alone, without a reply from the fixture.
        bed.discover({Hxt1});
        bed.ui().ledModeComboBox->setCurrentIndex(1);
        QVERIFY(!bed.ui().rgbawColorsPushButton->isHidden());
        bed.ui().ledModeComboBox->setCurrentIndex(0);
        QVERIFY(bed.ui().rgbawColorsPushButton->isHidden());
    }

    void readAsksTenValuesAndForgetsTheShownOnes()
    {
        bed.discover({Hxt1});
        bed.reply(Hxt1, QStringLiteral("curve_type"), 0);
        bed.reply(Hxt1, QStringLiteral("led_mode"), 1);
        // Waits and calls made by the discovery and the replies are dropped here, so what follows
        // belongs to the button press alone.
        bed.sleeps->clear();
        FakeRigcore::clearCalls();
        bed.ui().readHXTButton->click();

        // Calls other than reads are filtered out, which leaves the comparison to the reads and
        // their order.
        QStringList reads;
        for (const QString& name : FakeRigcore::callNames()) {
            if (name.startsWith(QLatin1String("fixtureRead")))
                reads << name;
        }
        QCOMPARE(reads, (QStringList{"fixtureReadDimCurveType", "fixtureReadLEDspeed", "fixtureReadFixedRed",
                                     "fixtureReadFixedGreen", "fixtureReadFixedBlue", "fixtureReadFixedAmber",
                                     "fixtureReadFixedWhite", "fixtureReadLEDmode", "fixtureReadNumChannels",
                                     "fixtureReadUiUnlockTime"}));
        // Ten reads with 200 ms each. The vector is built as ten copies of 200 and turned into a
        // list to match the type of waits().
        QCOMPARE(bed.sleeps->waits(), QVector<int>(10, 200).toList());
        QCOMPARE(bed.ui().currentCurveLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(bed.ui().currentLEDmodeLabel->text(), QStringLiteral("unknown"));
        // The LED mode reply of 1 had called for the warning. Pressing Read forgets that mode with
        // the other values, so the warning must go until a new reply brings it back.
        QVERIFY(bed.ui().hxtWarningLabel->isHidden());
    }

    // A value goes out when the page does not know the current one or when the choice differs from
    // it. With nothing read all five are written; after five matching replies a new speed gives
    // one write, and no change gives none.
    void programOneWritesWhatDiffers_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<int>("speedChoice");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("logged");

        // The inputs are all item 0, which for the curve means value 1 and for the unlock time 1
        // second, hence the arguments 0, 1, 0, 0, 1.
        QTest::newRow("nothing read") << false << 0 << fiveWrites(Hxt1, 0, 1, 0, 0, 1)
                                      << QStringList{"Beamora HXT 80000001 programmed to Fixture Mode: DMX, Dimming "
                                                     "Curve: Normal, LED Transition Speed: Fast, Color Control Mode: "
                                                     "Normal (RGBAW in/out), UI Unlock Time: 1 sec"};
        QTest::newRow("read, the speed changed")
            << true << 3 << QStringList{"fixtureProgramLEDspeed 80000001 3"}
            << QStringList{"Beamora HXT 80000001 programmed to LED Transition Speed: Delay-3"};
        // With nothing to write the press still runs the rest of the sequence: advanced mode, the
        // waits, one reset and the identify call. Only the writes and the log line are missing.
        QTest::newRow("read, nothing changed") << true << 0 << QStringList() << QStringList();
    }

    void programOneWritesWhatDiffers()
    {
        QFETCH(bool, readFirst);
        QFETCH(int, speedChoice);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, logged);

        bed.discover({Hxt1});
        // The replies also move the combo boxes: curve 1 selects item 0 and unlock time 1 selects
        // item 0. The page therefore ends with the same choices as in the other branch, but here
        // it knows the current values.
        if (readFirst) {
            bed.reply(Hxt1, QStringLiteral("led_mode"), 0);
            bed.reply(Hxt1, QStringLiteral("curve_type"), 1);
            bed.reply(Hxt1, QStringLiteral("led_speed"), 0);
            bed.reply(Hxt1, QStringLiteral("num_channels"), 0);
            bed.reply(Hxt1, QStringLiteral("ui_unlock_time"), 1);
        } else {
            setPageInputs(0, 0, 0, 0, 0);
        }
        // Must come after the replies, because the led_speed reply moves this combo box and would
        // undo the choice.
        bed.ui().hxtTransitionComboBox->setCurrentIndex(speedChoice);
        bed.logs->clear();
        FamilyTimeline timeline;
        bed.ui().programHXTButton->click();

        // The wait of 2500 after the writes is separate from the one inside resets(), so the reset
        // has a wait on both sides. The whole list is compared, so an extra call or wait fails as
        // well.
        QCOMPARE(timeline.entries(), advancedMode() + writes + QStringList{"wait 2500"} + resets(Hxt1, 1)
                                         + QStringList{identify(Hxt1)});
        QCOMPARE(bed.logLines(), logged);
        // Programming a single fixture asks no question, unlike programming the whole list.
        // Afterwards the button must be usable again and the manager running.
        QVERIFY(bed.prompts->prompts().isEmpty());
        QVERIFY(bed.ui().programHXTButton->isEnabled());
        QVERIFY(!bed.manager->isPaused());
    }

    // Fixed Color must put both written serials into the fixed-mode list, in the order they were
    // discovered, and show the warning. DMX must leave the list empty.
    void programAllWritesEveryListedBeamoraHxt_data()
    {
        QTest::addColumn<int>("ledMode");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QList<quint64>>("fixedMode");

        QTest::newRow("DMX") << 0 << false << QList<quint64>();
        QTest::newRow("Fixed Color") << 1 << true << QList<quint64>{Hxt1, Hxt2};
    }

    void programAllWritesEveryListedBeamoraHxt()
    {
        QFETCH(int, ledMode);
        QFETCH(bool, warned);
        QFETCH(QList<quint64>, fixedMode);

        bed.discover({Hxt1, G2, Hxt2});
        bed.reply(Hxt1, QStringLiteral("curve_type"), 0); // shown, and written all the same
        // Positions again: curve item 2 is Tungsten (value 2) and unlock item 2 is 5 seconds,
        // which is why the expected writes end with 5.
        setPageInputs(ledMode, 2, 4, 1, 2);
        bed.ui().programAllHXTCheckBox->setChecked(true);
        // The answer has to be set before the click, since the question is asked while the click
        // is still being handled.
        bed.prompts->answerButton(QMessageBox::Yes);
        bed.logs->clear();
        FamilyTimeline timeline;
        bed.ui().programHXTButton->click();

        QCOMPARE(bed.prompts->titles(), QStringList{"Programming Beamora HXT"});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("Are you sure you want to program ALL discovered Beamora HXT fixtures?"));
        // Both fixtures are written in one go, without waits between them or a second advanced
        // mode. One wait follows the last write, and the three resets all name Hxt1, the fixture
        // chosen on the page.
        QCOMPARE(timeline.entries(), advancedMode() + fiveWrites(Hxt1, ledMode, 2, 4, 1, 5)
                                         + fiveWrites(Hxt2, ledMode, 2, 4, 1, 5) + QStringList{"wait 2500"}
                                         + resets(Hxt1, 3) + QStringList{identify(Hxt1)});
        const QString summary = QStringLiteral("Fixture Mode: %1, Dimming Curve: Tungsten, LED Transition Speed: "
                                               "Delay-4, Color Control Mode: RGB3 (RGB in/out), UI Unlock Time: 5 sec")
                                    .arg(ledMode == 1 ? "Fixed Color" : "DMX");
        QCOMPARE(bed.logLines(), (QStringList{"Beamora HXT 80000001 programmed to " + summary,
                                          "Beamora HXT 8000ABCD programmed to " + summary,
                                          "Done programming all Beamora HXT"}));
        QCOMPARE(!bed.ui().hxtWarningLabel->isHidden(), warned);
        QCOMPARE(bed.frame->fixedModeSerials(), fixedMode);
    }

    // Programming a single fixture has no row because it asks nothing. Resetting asks for one
    // fixture as well as for all, with a different title for each.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("programAll");
        QTest::addColumn<QString>("title");

        QTest::newRow("program all") << "programHXTButton" << true << "Programming Beamora HXT";
        QTest::newRow("reset one") << "resetBeamoraHXTButton" << false << "Resetting Beamora HXT";
        QTest::newRow("reset all") << "resetBeamoraHXTButton" << true << "Resetting All Beamora HXT";
    }

    void cancelWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(bool, programAll);
        QFETCH(QString, title);

        bed.discover({Hxt1, Hxt2});
        bed.ui().programAllHXTCheckBox->setChecked(programAll);
        bed.prompts->answerButton(QMessageBox::Cancel);
        FamilyTimeline timeline;
        bed.frame->findChild<QPushButton*>(button)->click();

        QCOMPARE(bed.prompts->titles(), QStringList{title});
        // An empty timeline means that Cancel is handled before advanced mode is entered, so not
        // even the first wait of 100 has run.
        QCOMPARE(timeline.entries(), QStringList());
        QVERIFY(bed.logLines().isEmpty());
        // Whatever the press may have disabled or paused before asking must be undone on Cancel
        // too, or the page would stay unusable.
        QVERIFY(bed.ui().programHXTButton->isEnabled());
        QVERIFY(bed.ui().readHXTButton->isEnabled());
        QVERIFY(!bed.manager->isPaused());
    }

    void resetOneWritesTheFactorySettings()
    {
        bed.discover({Hxt1, Hxt2});
        // Hxt1 is listed twice on purpose: the reset must remove every copy of its serial and keep
        // Hxt2, so {Hxt1, Hxt2, Hxt1} has to become {Hxt2}.
        FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Hxt1, Hxt2, Hxt1});
        bed.reply(Hxt1, QStringLiteral("curve_type"), 0);
        bed.prompts->answerButton(QMessageBox::Yes);
        FamilyTimeline timeline;
        bed.ui().resetBeamoraHXTButton->click();

        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("Are you sure you want to reset all properties for Beamora HXT 80000001?"));
        // The factory list holds writes only. The single wait in the middle of them belongs after
        // the address, at index 1.
        QStringList factory = factoryWrites(Hxt1);
        factory.insert(1, QStringLiteral("wait 2500")); // the address write waits
        QCOMPARE(timeline.entries(),
                 advancedMode() + factory + QStringList{"wait 2500"} + resets(Hxt1, 1) + QStringList{identify(Hxt1)});
        QCOMPARE(bed.logLines(), QStringList{"Beamora HXT 80000001 was reset to its factory settings"});
        QCOMPARE(bed.frame->fixedModeSerials(), QList<quint64>{Hxt2});
        QCOMPARE(bed.ui().currentCurveLabel->text(), QStringLiteral("unknown"));
        QVERIFY(bed.ui().readHXTButton->isEnabled());
    }

    void resetAllResetsEveryListedBeamoraHxt()
    {
        bed.discover({Hxt1, G2, Hxt2});
        bed.ui().programAllHXTCheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        FamilyTimeline timeline;
        bed.ui().resetBeamoraHXTButton->click();

        // writes() is compared without waits here, so this line checks which fixture gets which
        // values and in what order: all twelve for Hxt1, then all twelve for Hxt2.
        QCOMPARE(timeline.writes(), factoryWrites(Hxt1) + factoryWrites(Hxt2));
        // The last eight entries are one wait, three resets with a wait each (six) and one
        // identify call: 1 + 6 + 1 = 8.
        QCOMPARE(timeline.entries().mid(timeline.entries().size() - 8),
                 QStringList{"wait 2500"} + resets(Hxt1, 3) + QStringList{identify(Hxt1)});
        QCOMPARE(bed.logLines(), (QStringList{"Beamora HXT 80000001 was reset to its factory settings",
                                          "Beamora HXT 8000ABCD was reset to its factory settings",
                                          "Done resetting all Beamora HXT"}));
    }

    // Reading back needs both a controller that can read and a fixture left in DMX mode. Fixed
    // Color closes Read on the first controller; the other two offer no Read even in DMX mode. The
    // rows hold the codes as int, and the test casts them to quint32.
    void readIsOfferedAfterProgrammingOnlyWhereItCanWork_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("ledMode");
        QTest::addColumn<bool>("readable");

        QTest::newRow("Raylink supply, DMX") << 1 << 4 << 0 << true;
        QTest::newRow("Raylink supply, Fixed Color") << 1 << 4 << 1 << false;
        QTest::newRow("USB interface") << 2 << 7 << 0 << false;
        QTest::newRow("Omnibridge") << 1 << 11 << 0 << false;
    }

    void readIsOfferedAfterProgrammingOnlyWhereItCanWork()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(int, ledMode);
        QFETCH(bool, readable);

        typeOn(quint32(interfaceType), quint32(deviceType), Hxt1);
        bed.ui().ledModeComboBox->setCurrentIndex(ledMode);
        bed.ui().programHXTButton->click();
        QCOMPARE(FrameBed::enabledByRule(bed.ui().readHXTButton), readable);
        // Programming must stay possible in every row, also where Read is not offered.
        QVERIFY(FrameBed::enabledByRule(bed.ui().programHXTButton));
    }

    void theFixedModeListLastsUntilResetOrAnotherController()
    {
        bed.discover({Hxt1});
        bed.ui().ledModeComboBox->setCurrentIndex(1);
        bed.ui().programHXTButton->click();
        // The shown mode is set back to "unknown" before the second press. However often the
        // fixture is programmed to Fixed Color, its serial may stand in the list only once.
        bed.ui().currentLEDmodeLabel->setText(QStringLiteral("unknown"));
        bed.ui().programHXTButton->click();
        QCOMPARE(bed.frame->fixedModeSerials(), QList<quint64>{Hxt1});

        // The reset asks first, so without a Yes set here the serial would have no reason to leave
        // the list.
        bed.prompts->answerButton(QMessageBox::Yes);
        bed.ui().resetBeamoraHXTButton->click();
        QVERIFY(bed.frame->fixedModeSerials().isEmpty());

        // The list is filled once more, so that the next step has something to clear: choosing
        // another controller must empty it without any reset.
        bed.ui().programHXTButton->click();
        QCOMPARE(bed.frame->fixedModeSerials(), QList<quint64>{Hxt1});
        bed.frame->handleNewControllerSelected(false);
        QVERIFY(bed.frame->fixedModeSerials().isEmpty());
    }

    // The RGBAW dialog -------------------------------------------------------

    void theDialogShowsTheTextsItIsGiven_data()
    {
        // The two conditions act differently. Being in the fixed-mode list takes away only Read,
        // while "limited" takes away Read and the choice to program all.
        QTest::addColumn<bool>("limited");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("programAllUsable");
        QTest::addColumn<bool>("readUsable");

        QTest::newRow("discovered behind a supply") << false << false << true << true;
        QTest::newRow("in Fixed LED mode") << false << true << true << false;
        QTest::newRow("limited") << true << false << false << false;
    }

    void theDialogShowsTheTextsItIsGiven()
    {
        QFETCH(bool, limited);
        QFETCH(bool, listed);
        QFETCH(bool, programAllUsable);
        QFETCH(bool, readUsable);

        bed.discover({Hxt1});
        if (listed)
            FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Hxt1});
        // The five texts go in the order red, green, blue, amber, white, followed by the serial
        // and the limited flag. Being all strings, they can be swapped without a compiler error,
        // so each test value is different.
        RGBAWDialog dialog(bed.manager.get(), bed.frame.get(), QStringLiteral("unknown"), QStringLiteral("abc"),
                           QStringLiteral("128"), QStringLiteral("0"), QStringLiteral("255"), Hxt1, limited);
        const auto ui = RGBAWDialogTestAccess::ui(dialog);

        QCOMPARE((QStringList{ui.redLabel->text(), ui.greenLabel->text(), ui.blueLabel->text(), ui.amberLabel->text(),
                              ui.whiteLabel->text()}),
                 (QStringList{"unknown", "abc", "128", "0", "255"}));
        // Labels keep the text as given, but a spin box needs a number: "unknown" and "abc" both
        // give 0, while "128" and "255" are taken over.
        QCOMPARE((QList<int>{ui.redSpinBox->value(), ui.greenSpinBox->value(), ui.blueSpinBox->value(),
                             ui.amberSpinBox->value(), ui.whiteSpinBox->value()}),
                 (QList<int>{0, 0, 128, 0, 255}));
        QCOMPARE(ui.programAllRgbawCheckBox->isEnabled(), programAllUsable);
        QCOMPARE(ui.readButton->isEnabled(), readUsable);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("RGBAW Picker"));
    }

    void theDialogProgramsTheChangedColours_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("programAll");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("logged");

        const QStringList allUnknown{"unknown", "unknown", "unknown", "unknown", "unknown"};
        // LED mode 1 is written ahead of the colours, and all five colours follow because none of
        // the current values is known.
        QTest::newRow("nothing known") << allUnknown << QList<int>{1, 2, 3, 4, 5} << false
                                       << QStringList{"fixtureProgramLEDmode 80000001 1",
                                                      "fixtureProgramFixedRed 80000001 1",
                                                      "fixtureProgramFixedGreen 80000001 2",
                                                      "fixtureProgramFixedBlue 80000001 3",
                                                      "fixtureProgramFixedAmber 80000001 4",
                                                      "fixtureProgramFixedWhite 80000001 5"}
                                       << QStringList{"Beamora HXT 80000001 programmed to Fixed mode - red: 1, "
                                                      "green: 2, blue: 3, amber: 4, white: 5"};
        // Red goes from 128 to 10 and white from 128 to 20. The three colours that stay at 0 are
        // neither written nor logged, but the LED mode still is.
        QTest::newRow("red and white changed")
            << QStringList{"128", "0", "0", "0", "128"} << QList<int>{10, 0, 0, 0, 20} << false
            << QStringList{"fixtureProgramLEDmode 80000001 1", "fixtureProgramFixedRed 80000001 10",
                           "fixtureProgramFixedWhite 80000001 20"}
            << QStringList{"Beamora HXT 80000001 programmed to Fixed mode - red: 10, white: 20"};
        // Red stays at 128 and is written all the same: the shown values belong to one fixture and
        // say nothing about the others. That makes six writes for each of the two fixtures.
        QTest::newRow("program all sends every colour to every Beamora HXT")
            << QStringList{"128", "0", "0", "0", "128"} << QList<int>{128, 0, 0, 0, 20} << true
            << QStringList{"fixtureProgramLEDmode 80000001 1",   "fixtureProgramFixedRed 80000001 128",
                           "fixtureProgramFixedGreen 80000001 0", "fixtureProgramFixedBlue 80000001 0",
                           "fixtureProgramFixedAmber 80000001 0", "fixtureProgramFixedWhite 80000001 20",
                           "fixtureProgramLEDmode 8000ABCD 1",   "fixtureProgramFixedRed 8000ABCD 128",
                           "fixtureProgramFixedGreen 8000ABCD 0", "fixtureProgramFixedBlue 8000ABCD 0",
                           "fixtureProgramFixedAmber 8000ABCD 0", "fixtureProgramFixedWhite 8000ABCD 20"}
            << QStringList{"Beamora HXT 80000001 programmed to Fixed mode - red: 128, green: 0, blue: 0, amber: 0, "
                           "white: 20",
                           "Beamora HXT 8000ABCD programmed to Fixed mode - red: 128, green: 0, blue: 0, amber: 0, "
                           "white: 20",
                           "Done programming all Beamora HXT RGBAW colors"};
    }

    void theDialogProgramsTheChangedColours()
    {
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, values);
        QFETCH(bool, programAll);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, logged);

        bed.discover({Hxt1, G2, Hxt2});
        RGBAWDialog dialog(bed.manager.get(), bed.frame.get(), labels.at(0), labels.at(1), labels.at(2),
                           labels.at(3), labels.at(4), Hxt1, false);
        const auto ui = RGBAWDialogTestAccess::ui(dialog);
        // Same order as the values in the rows, so index 0 is red and index 4 is white.
        QSpinBox* spins[] = {ui.redSpinBox, ui.greenSpinBox, ui.blueSpinBox, ui.amberSpinBox, ui.whiteSpinBox};
        for (int i = 0; i < 5; ++i)
            spins[i]->setValue(values.at(i));
        ui.programAllRgbawCheckBox->setChecked(programAll);
        FamilyTimeline timeline;
        ui.programButton->click();

        // Three resets are expected in every row, also when a single fixture is programmed; the
        // page itself sends one in that case.
        QCOMPARE(timeline.entries(), advancedMode() + writes + QStringList{"wait 2500"} + resets(Hxt1, 3)
                                         + QStringList{identify(Hxt1)});
        QCOMPARE(bed.logLines(), logged);
        // Once programmed, the old values no longer count and the fixture is in Fixed Color mode.
        // The dialog forgets its labels and closes Read, and the page behind it shows its warning
        // and closes its own Read button.
        for (QLabel* label : {ui.redLabel, ui.greenLabel, ui.blueLabel, ui.amberLabel, ui.whiteLabel})
            QCOMPARE(label->text(), QStringLiteral("unknown"));
        QVERIFY(!ui.readButton->isEnabled());
        QVERIFY(ui.programButton->isEnabled());
        QVERIFY(!bed.ui().hxtWarningLabel->isHidden());
        QVERIFY(!FrameBed::enabledByRule(bed.ui().readHXTButton));
    }

    void theDialogSendsNothingWhenNothingChanged()
    {
        // The spin boxes start from the given texts 1 to 5, so nothing differs when Program is
        // pressed. Unlike the page, the dialog then leaves out the whole sequence, including the
        // LED mode write, advanced mode and the reset.
        bed.discover({Hxt1});
        RGBAWDialog dialog(bed.manager.get(), bed.frame.get(), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), Hxt1, false);
        FamilyTimeline timeline;
        RGBAWDialogTestAccess::ui(dialog).programButton->click();
        QCOMPARE(timeline.entries(), QStringList());
        QVERIFY(RGBAWDialogTestAccess::ui(dialog).programButton->isEnabled());
    }

    void theDialogReadsTheFiveColours()
    {
        bed.discover({Hxt1});
        RGBAWDialog dialog(bed.manager.get(), bed.frame.get(), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), Hxt1, false);
        bed.sleeps->clear();
        FakeRigcore::clearCalls();
        RGBAWDialogTestAccess::ui(dialog).readButton->click();

        // The full list of calls is compared without a filter, so reading must not enter advanced
        // mode or ask for anything besides the five colours.
        QCOMPARE(FakeRigcore::callNames(),
                 (QStringList{"fixtureReadFixedRed", "fixtureReadFixedGreen", "fixtureReadFixedBlue",
                              "fixtureReadFixedAmber", "fixtureReadFixedWhite"}));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{200, 200, 200, 200, 200}));
        // White was given as "5". Asking for a new value drops the old text at once, and "unknown"
        // stays until a reply arrives.
        QCOMPARE(RGBAWDialogTestAccess::ui(dialog).whiteLabel->text(), QStringLiteral("unknown"));
    }

    void theDialogTakesOnlyItsOwnFixturesReplies()
    {
        bed.discover({Hxt1, Hxt2});
        RGBAWDialog dialog(bed.manager.get(), bed.frame.get(), QStringLiteral("unknown"), QStringLiteral("unknown"),
                           QStringLiteral("unknown"), QStringLiteral("unknown"), QStringLiteral("unknown"), Hxt1,
                           false);
        const auto ui = RGBAWDialogTestAccess::ui(dialog);
        // The same property and value are sent for both fixtures, so the serial is the only thing
        // that can make the dialog ignore the first reply and take the second.
        bed.reply(Hxt2, QStringLiteral("fixed_blue"), 77);
        QCOMPARE(ui.blueLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(ui.blueSpinBox->value(), 0);
        bed.reply(Hxt1, QStringLiteral("fixed_blue"), 77);
        // A reply from the right fixture about something other than a colour must change no colour
        // label; red is still "unknown" at the end.
        bed.reply(Hxt1, QStringLiteral("led_mode"), 9);
        QCOMPARE(ui.blueLabel->text(), QStringLiteral("77"));
        QCOMPARE(ui.blueSpinBox->value(), 77);
        QCOMPARE(ui.redLabel->text(), QStringLiteral("unknown"));
    }

    void aClosedDialogIsGone()
    {
        bed.discover({Hxt1});
        // Created with new because closing the dialog deletes it. A dialog on the stack would be
        // destroyed a second time at the end of the test.
        auto* dialog = new RGBAWDialog(bed.manager.get(), bed.frame.get(), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), Hxt1, false);
        // A QPointer turns null when its object is destroyed, so the test can ask whether the
        // dialog is gone without touching freed memory.
        const QPointer<RGBAWDialog> watched(dialog);
        dialog->show();
        dialog->close();
        // Closing only schedules the deletion, and no event loop runs here to carry it out, so it
        // is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
        // Its fixture's replies now reach no dialog.
        bed.reply(Hxt1, QStringLiteral("fixed_red"), 3);
    }

    // The fixed-colour button ---------------------------------------------------

    void theColourButtonOpensOneDialog_data()
    {
        // The rows cover the ways the dialog can open after the press: at once when every colour
        // is known, on the reply for white, or when the time-out runs out. Only unknown colours
        // are read.
        QTest::addColumn<QList<int>>("known");   // colours answered before the press, -1 unknown
        QTest::addColumn<QList<int>>("arriving"); // answered after the press, -1 none
        QTest::addColumn<bool>("whiteReplyFirst");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("shown");

        const QList<int> none{-1, -1, -1, -1, -1};
        const QStringList allReads{"fixtureReadFixedRed", "fixtureReadFixedGreen", "fixtureReadFixedBlue",
                                   "fixtureReadFixedAmber", "fixtureReadFixedWhite"};
        const QStringList unknown{"unknown", "unknown", "unknown", "unknown", "unknown"};
        QTest::newRow("reply first") << none << QList<int>{1, 2, 3, 4, 5} << true << allReads
                                     << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("time-out first") << none << none << false << allReads << unknown;
        // One read is sent, for red. White is known already and no reply for it follows, so the
        // time-out opens the dialog, by then with all five values.
        QTest::newRow("white known, red read, no white reply")
            << QList<int>{-1, 2, 3, 4, 5} << QList<int>{1, -1, -1, -1, -1} << false
            << QStringList{"fixtureReadFixedRed"} << QStringList{"1", "2", "3", "4", "5"};
        // A single missing colour makes the dialog open with "unknown" throughout, although four
        // of the values are known.
        QTest::newRow("white known, red never answers")
            << QList<int>{-1, 2, 3, 4, 5} << none << false << QStringList{"fixtureReadFixedRed"} << unknown;
        QTest::newRow("all known") << QList<int>{6, 7, 8, 9, 10} << none << false << QStringList()
                                   << QStringList{"6", "7", "8", "9", "10"};
    }

    void theColourButtonOpensOneDialog()
    {
        QFETCH(QList<int>, known);
        QFETCH(QList<int>, arriving);
        QFETCH(bool, whiteReplyFirst);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, shown);

        bed.discover({Hxt1});
        for (int i = 0; i < 5; ++i) {
            // -1 means no answer for that colour. The test takes 0 as a real value, hence the
            // comparison with >= 0.
            if (known.at(i) >= 0)
                bed.answered(Hxt1, FixedColorAddress[i], quint8(known.at(i)));
        }
        bed.ui().ledModeComboBox->setCurrentIndex(1);
        bed.sleeps->clear();
        FakeRigcore::clearCalls();
        bed.ui().rgbawColorsPushButton->click();

        QStringList asked;
        for (const QString& name : FakeRigcore::callNames()) {
            if (name.startsWith(QLatin1String("fixtureRead")))
                asked << name;
        }
        QCOMPARE(asked, reads);
        // One wait of 200 for each read that was sent: five waits for five reads, and an empty
        // list when nothing had to be asked.
        QCOMPARE(bed.sleeps->waits(), QVector<int>(reads.size(), 200).toList());
        const bool atOnce = reads.isEmpty();
        // While reads are outstanding no dialog may be open yet; with nothing to ask it must be
        // there as soon as the click returns.
        QCOMPARE(openDialogs().size(), atOnce ? 1 : 0);

        for (int i = 0; i < 5; ++i) {
            if (arriving.at(i) >= 0)
                bed.answered(Hxt1, FixedColorAddress[i], quint8(arriving.at(i)));
        }
        // The answers above are given by EEPROM address and open nothing that is checked here. It
        // is the fixed_white reply, the last of the five asked for, that must have opened the
        // dialog before the time-out.
        if (whiteReplyFirst) {
            bed.reply(Hxt1, QStringLiteral("fixed_white"), arriving.at(4));
            QCOMPARE(openDialogs().size(), 1);
        }
        // The time-out runs; a white reply after it opens nothing more.
        QTest::qWait(350);
        // Comes after the time-out in every row, when the dialog is already open. It must change
        // white in that dialog and not open a second one.
        bed.reply(Hxt1, QStringLiteral("fixed_white"), 5);
        const QList<RGBAWDialog*> dialogs = openDialogs();
        QCOMPARE(dialogs.size(), 1);
        const auto ui = RGBAWDialogTestAccess::ui(*dialogs.first());
        // White is left out because the reply above has just set it to 5, whatever the row
        // expected: in the "all known" row it was 10 before.
        QCOMPARE((QStringList{ui.redLabel->text(), ui.greenLabel->text(), ui.blueLabel->text(), ui.amberLabel->text()}),
                 shown.mid(0, 4));
        // The open dialog takes its own fixture's replies.
        QCOMPARE(ui.whiteLabel->text(), QStringLiteral("5"));
        QVERIFY(dialogs.first()->isModal());
    }

    void aFixtureInFixedModeOpensWithUnknownColours()
    {
        bed.discover({Hxt1});
        // All five colours are known, as 10 to 14, so without the fixed-mode entry the dialog
        // would have values to show. The entry must outweigh them.
        for (int i = 0; i < 5; ++i)
            bed.answered(Hxt1, FixedColorAddress[i], quint8(10 + i));
        FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {Hxt1});
        bed.reply(Hxt1, QStringLiteral("led_mode"), 1);
        bed.ui().rgbawColorsPushButton->click();

        // Checked right after the click, with no wait for the time-out: the dialog has to open at
        // once here.
        const QList<RGBAWDialog*> dialogs = openDialogs();
        QCOMPARE(dialogs.size(), 1);
        const auto ui = RGBAWDialogTestAccess::ui(*dialogs.first());
        QCOMPARE(ui.redLabel->text(), QStringLiteral("unknown"));
        QVERIFY(!ui.readButton->isEnabled());
    }

    void onAUsbInterfaceTheDialogOpensAtOnceLimited()
    {
        typeOn(2, 7, Hxt1);
        bed.ui().rgbawColorsPushButton->click();

        // No read is sent on this controller, so there is nothing to wait for. The dialog opens in
        // its limited form, with neither Read nor program all, and shows "unknown".
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadFixedRed")), 0);
        const QList<RGBAWDialog*> dialogs = openDialogs();
        QCOMPARE(dialogs.size(), 1);
        const auto ui = RGBAWDialogTestAccess::ui(*dialogs.first());
        QCOMPARE(ui.whiteLabel->text(), QStringLiteral("unknown"));
        QVERIFY(!ui.programAllRgbawCheckBox->isEnabled());
        QVERIFY(!ui.readButton->isEnabled());
    }
};

// Provides a main() with a QApplication, which the widgets need. The .moc include below it is
// required because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestBeamoraHxtPage)
#include "tst_beamorahxtpage.moc"
