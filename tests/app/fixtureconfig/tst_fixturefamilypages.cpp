// The Beamora G2, tK Beamora G3, Pivella and Orvelle pages of the fixture
// configuration frame, over the real controller manager and the fake
// facade: what the replies and the refresh show on them, Read, and
// programming one or every listed fixture of a family with the waits in
// between.

#include "controllers/productresourcelibrary.h"
#include "familybed.h"
#include "familytimeline.h"

#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

// G2 and G2Class count as one family, and so do G3 and G3b, although the numbers of the first pair
// look unrelated. Hxt has a page of its own, and Plain belongs to no family.
const quint64 G2 = Q_UINT64_C(0x87000001);
const quint64 G2Class = Q_UINT64_C(0x10030005);
const quint64 G3 = Q_UINT64_C(0x1001000E);
const quint64 G3b = Q_UINT64_C(0x10010002);
const quint64 Hxt = Q_UINT64_C(0x80000001);
const quint64 Plain = Q_UINT64_C(0x76000001);

QString modelName(quint64 sn)
{
    return ProductResourceLibrary::instance().fixtureModelName(sn);
}

// Gives upper case without leading zeros, the form in which serials appear in the timeline entries
// and in the log.
QString hex(quint64 sn)
{
    return QString::number(sn, 16).toUpper();
}

} // namespace

// The tests list fixtures with discover(), feed values in through reply() or answered(), press a
// page's button and compare what was called, waited, logged and shown. Several use a G3 fixture on
// pages of other families, because the pages do not check the family when reading or programming
// one fixture.
class TestFixtureFamilyPages : public QObject
{
    Q_OBJECT

private:
    FamilyBed bed;

    // Keeps the order of the calls and any duplicates, so comparing the result also checks the
    // sequence of the reads and that none is made twice.
    QStringList reads() const
    {
        QStringList out;
        for (const QString& name : FakeRigcore::callNames()) {
            if (name.startsWith(QLatin1String("fixtureRead")))
                out << name;
        }
        return out;
    }

    // Every programming run starts with these entries, even one that has nothing to write. The
    // waits on both sides of the call are part of what is checked.
    static const QStringList& advancedMode()
    {
        static const QStringList entries{"wait 100", "fixtureEnterAdvancedMode", "wait 1000"};
        return entries;
    }

    // Builds the end of a programming run. One reset gives wait, reset, wait, identify; three
    // resets give 1 + 3 * 2 + 1 = 8 entries. All of them name the same fixture, the selected one,
    // also when a whole family was programmed.
    static QStringList settleResetIdentify(quint64 sn, int resets)
    {
        QStringList out{"wait 2500"};
        for (int i = 0; i < resets; ++i)
            out << QStringLiteral("fixtureReset %1").arg(hex(sn)) << QStringLiteral("wait 2500");
        out << QStringLiteral("identifyFixture %1").arg(hex(sn));
        return out;
    }

    // Combo boxes are looked up first and give their index; any other name is taken for a spin
    // box. The name must belong to one of the two, because the spin box pointer is used unchecked.
    int widgetValue(const QString& name) const
    {
        if (auto* combo = bed.frame->findChild<QComboBox*>(name))
            return combo->currentIndex();
        return bed.frame->findChild<QSpinBox*>(name)->value();
    }

    // For a combo box the value is an index and not the fixture's own code, and -1 clears the
    // selection.
    void setWidgetValue(const QString& name, int value)
    {
        if (auto* combo = bed.frame->findChild<QComboBox*>(name))
            combo->setCurrentIndex(value);
        else
            bed.frame->findChild<QSpinBox*>(name)->setValue(value);
    }

private Q_SLOTS:
    void cleanup()
    {
        bed.stop();
    }

    void repliesShowOnEveryFamilyPage_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("before");
        // Where before and after differ, the reply moved the widget. Where they are equal, the
        // reply must leave the user's choice alone.
        QTest::addColumn<int>("after");

        QTest::newRow("G2 curve 0: label only")
            << "curve_type" << 0 << "currentG2CurveLabel" << "Linear" << "dimmingG2CurveComboBox" << 2 << 2;
        // The index is not the value: this list has Normal first and Linear second, so the reply 0
        // for Linear selects index 1.
        QTest::newRow("G3 curve 0: label and selection")
            << "curve_type" << 0 << "currentBeamoraG3CurveLabel" << "Linear" << "dimmingBeamoraG3CurveComboBox" << 2
            << 1;
        // The G2 page never takes over a reply as its choice; it just shows the value in the
        // label. That is why both G2 speed rows keep their index.
        QTest::newRow("G2 speed 3: label only")
            << "led_speed" << 3 << "currentG2SpeedLabel" << "Delay-3" << "g2TransitionComboBox" << 0 << 0;
        QTest::newRow("G2 speed beyond the list")
            << "led_speed" << 255 << "currentG2SpeedLabel" << "" << "g2TransitionComboBox" << 1 << 1;
        // A value past the end of the list empties the label and clears the selection to -1.
        // Programming relies on this, as it skips a setting without an item.
        QTest::newRow("G3 speed beyond the list: no item")
            << "led_speed" << 255 << "currentBeamoraG3SpeedLabel" << "" << "beamoraG3TransitionComboBox" << 1 << -1;
        QTest::newRow("G3 input mode 1")
            << "temperature_mode" << 1 << "currentBeamoraG3InputModeLabel" << "3-channel ( Warm/Neutral/Cool )"
            << "beamoraG3InputModeComboBox" << 0 << 1;
        // The two Pivella modes have the codes 1 and 4 at the indexes 0 and 1. Code 2 is in
        // neither place, so the label turns to "unknown" and the index stays.
        QTest::newRow("Pivella control 4")
            << "num_channels" << 4 << "currentPivellaControlModeLabel" << "RGB3 SYNC" << "pivellaControlModeComboBox"
            << 0 << 1;
        QTest::newRow("Pivella control 1")
            << "num_channels" << 1 << "currentPivellaControlModeLabel" << "RGB3" << "pivellaControlModeComboBox" << 1
            << 0;
        QTest::newRow("Pivella control 2: unchanged")
            << "num_channels" << 2 << "currentPivellaControlModeLabel" << "unknown" << "pivellaControlModeComboBox"
            << 1 << 1;
        // The same property reads differently on each page: 2 is RGB5 at index 2 here but has no
        // item on the Pivella page.
        QTest::newRow("Orvelle control 2")
            << "num_channels" << 2 << "orvelleCurrentControlModeLabel" << "RGB5" << "orvelleControlModeComboBox" << 0
            << 2;
        QTest::newRow("Orvelle curve 0")
            << "curve_type" << 0 << "orvelleCurrentDimmingCurveLabel" << "Linear" << "orvelleDimmingCurveComboBox" << 0
            << 1;
        QTest::newRow("Pivella curve 3: unchanged")
            << "curve_type" << 3 << "currentPivellaDimmingCurveLabel" << "unknown" << "pivellaDimmingCurveComboBox"
            << 2 << 2;
        // The Orvelle and Pivella pages take their transition speed from led_mode, whereas the G2
        // and G3 pages take it from led_speed.
        QTest::newRow("Orvelle speed from the LED mode")
            << "led_mode" << 4 << "orvelleCurrentSpeedLabel" << "Delay-4" << "orvelleTransitionComboBox" << 0 << 4;
        QTest::newRow("Pivella speed beyond the list")
            << "led_mode" << 9 << "currentPivellaSpeedLabel" << "" << "pivellaTransitionComboBox" << 2 << -1;
        QTest::newRow("Orvelle start-up warm white")
            << "fixture_startup_warm_white" << 77 << "orvelleCurrentWarmWhiteLabel" << "77" << "orvelleWarmWhiteSpinBox"
            << 255 << 77;
        QTest::newRow("Pivella start-up red")
            << "fixture_startup_red" << 12 << "currentPivellaRedLabel" << "12" << "pivellaRedSpinBox" << 255 << 12;
    }

    void repliesShowOnEveryFamilyPage()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, widget);
        QFETCH(int, before);
        QFETCH(int, after);

        // Only a G2 is listed, yet the rows look at the G3, Pivella and Orvelle pages too: a reply
        // is shown on all pages that have the property, whatever the fixture's family.
        bed.discover({G2});
        // Set before the reply, so that the value read afterwards tells whether the reply changed
        // it.
        setWidgetValue(widget, before);
        bed.reply(G2, property, value);

        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), shown);
        QCOMPARE(widgetValue(widget), after);
    }

    void theRefreshShowsStoredFamilyValuesAndAsksForTheOthers()
    {
        bed.discover({G3});
        // Makes the curve a value that is already stored, so the refresh can show it without a
        // read. The speed has no stored value and has to be asked for.
        bed.answered(G3, 0x6D, 0); // curve: Linear
        FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, G3);

        QVERIFY(!reads().contains(QStringLiteral("fixtureReadDimCurveType")));
        QVERIFY(reads().contains(QStringLiteral("fixtureReadLEDspeed")));
        QCOMPARE(bed.ui().currentBeamoraG3CurveLabel->text(), QStringLiteral("Linear"));
        QCOMPARE(bed.ui().dimmingBeamoraG3CurveComboBox->currentIndex(), 1);
        // The stored curve reaches the G2 page as well, though the fixture is a G3.
        QCOMPARE(bed.ui().currentG2CurveLabel->text(), QStringLiteral("Linear"));
        // The read for the speed was sent but no reply is given in this test, so the label has
        // nothing to show yet.
        QCOMPARE(bed.ui().currentBeamoraG3SpeedLabel->text(), QStringLiteral("unknown"));
    }

    void theRefreshOfABeamoraHxtShowsItsOwnRows()
    {
        bed.discover({Hxt});
        bed.answered(Hxt, 0xC0, 1); // colour control mode
        bed.answered(Hxt, 0xC1, 1); // LED mode: Fixed Color
        bed.answered(Hxt, 0xCB, 5); // unlock time
        // Puts the label into a known state, so that the check at the end shows whether the
        // refresh wrote to it.
        bed.ui().currentPivellaControlModeLabel->setText(QStringLiteral("unknown"));
        FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, Hxt);

        QCOMPARE(bed.ui().currentResolutionLabel->text(), QStringLiteral("RGB3 (RGB in/out)"));
        QCOMPARE(bed.ui().currentLEDmodeLabel->text(), QStringLiteral("Fixed Color"));
        QCOMPARE(bed.ui().currentUnlockLabel->text(), QStringLiteral("5 sec"));
        // isHidden() looks at the label's own flag. isVisible() would be false as well whenever
        // the page around it is not on show.
        QVERIFY(!bed.ui().hxtWarningLabel->isHidden());
        // The rows of one family reach only its own page.
        QCOMPARE(bed.ui().currentPivellaControlModeLabel->text(), QStringLiteral("unknown"));
        // The stored LED mode is 1, which this page would show as Delay-1 if the value reached it.
        QCOMPARE(bed.ui().currentPivellaSpeedLabel->text(), QStringLiteral("unknown"));
    }

    void aFixtureOfNoFamilyClearsTheBeamoraHxtPage()
    {
        bed.discover({Hxt, Plain});
        bed.reply(Hxt, QStringLiteral("curve_type"), 0);
        bed.reply(Hxt, QStringLiteral("led_mode"), 1);
        // Makes sure the page really held values, so that "unknown" after the next refresh is a
        // change and not the starting text.
        QCOMPARE(bed.ui().currentCurveLabel->text(), QStringLiteral("Linear"));
        FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, Plain);

        QCOMPARE(bed.ui().currentCurveLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(bed.ui().currentLEDmodeLabel->text(), QStringLiteral("unknown"));
        QVERIFY(bed.ui().hxtWarningLabel->isHidden());
    }

    void readsAskTheirPagesValues_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("expected");
        // The pause kept for each read: 200 on the G2 and G3 pages, 15 on the two pages with
        // start-up colours.
        QTest::addColumn<int>("wait");

        QTest::newRow("G2") << "readG2Button" << "currentG2CurveLabel"
                            << QStringList{"fixtureReadDimCurveType", "fixtureReadLEDspeed"} << 200;
        QTest::newRow("G3") << "readTKBeamoraG3Button" << "currentBeamoraG3InputModeLabel"
                            << QStringList{"fixtureReadDimCurveType", "fixtureReadLEDspeed",
                                           "fixtureReadTemperatureMode"}
                            << 200;
        QTest::newRow("Pivella") << "pivellaReadButton" << "currentPivellaBlueLabel"
                                 << QStringList{"fixtureReadDimCurveType", "fixtureReadLEDmode",
                                                "fixtureReadNumChannels", "fixtureReadStartupRed",
                                                "fixtureReadStartupGreen", "fixtureReadStartupBlue"}
                                 << 15;
        QTest::newRow("Orvelle") << "orvelleReadButton" << "orvelleCurrentCoolWhiteLabel"
                                 << QStringList{"fixtureReadDimCurveType",   "fixtureReadLEDmode",
                                                "fixtureReadNumChannels",    "fixtureReadStartupRed",
                                                "fixtureReadStartupGreen",   "fixtureReadStartupBlue",
                                                "fixtureReadStartupWarmWhite", "fixtureReadStartupCoolWhite"}
                                 << 15;
    }

    void readsAskTheirPagesValues()
    {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QStringList, expected);
        QFETCH(int, wait);

        bed.discover({G3});
        // A text other than "unknown", so the last check proves that pressing Read resets the
        // label until a reply comes.
        bed.frame->findChild<QLabel*>(label)->setText(QStringLiteral("7"));
        bed.frame->findChild<QPushButton*>(button)->click();

        QCOMPARE(reads(), expected);
        for (const auto& call : FakeRigcore::calls()) {
            // All reads must go to the selected fixture, whose serial is the argument at index 2.
            if (call.name.startsWith(QLatin1String("fixtureRead")))
                QCOMPARE(call.arguments.at(2).toULongLong(), G3);
        }
        // There is one wait per read: two reads on the G2 page give {200, 200}, eight on the
        // Orvelle page give 15 eight times.
        QCOMPARE(bed.sleeps->waits(), QVector<int>(expected.size(), wait).toList());
        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), QStringLiteral("unknown"));
    }

    void programOneG2WritesBothSettings()
    {
        bed.discover({G2});
        // The fixture already reports Linear, and Linear is chosen again below. The write is still
        // expected, because the G2 page writes both settings without comparing them with what was
        // read.
        bed.reply(G2, QStringLiteral("curve_type"), 0);
        bed.ui().dimmingG2CurveComboBox->setCurrentIndex(1);
        bed.ui().g2TransitionComboBox->setCurrentIndex(2);
        // Created after the set-up and right before the click, so the entries hold just what the
        // programming does, with calls and waits in one sequence.
        FamilyTimeline timeline;
        bed.ui().programG2Button->click();

        QCOMPARE(timeline.entries(), (advancedMode()
                                      + QStringList{"fixtureProgramDimCurveType 87000001 0",
                                                    "fixtureProgramLEDspeed 87000001 2"}
                                      + settleResetIdentify(G2, 1)));
        QCOMPARE(bed.logLines(), QStringList{modelName(G2) + " 87000001 programmed to Dimming Curve: Linear, LED "
                                                         "Transition Speed: Delay-2"});
        // The value shown before is out of date once the fixture was written and reset, so the
        // label falls back to "unknown".
        QCOMPARE(bed.ui().currentG2CurveLabel->text(), QStringLiteral("unknown"));
        QVERIFY(bed.prompts->prompts().isEmpty());
    }

    void programAllG2WritesTheFamilyOnly()
    {
        // Mixes the families on purpose. Only G2 and G2Class may be written, in the order of the
        // list, and Hxt and G3 must not appear.
        bed.discover({G2, Hxt, G2Class, G3});
        bed.ui().dimmingG2CurveComboBox->setCurrentIndex(2);
        bed.ui().g2TransitionComboBox->setCurrentIndex(4);
        bed.ui().programAllG2CheckBox->setChecked(true);
        // The question is asked while the click is being handled, so the answer has to be queued
        // beforehand.
        bed.prompts->answerButton(QMessageBox::Yes);
        FamilyTimeline timeline;
        bed.ui().programG2Button->click();

        QCOMPARE(bed.prompts->titles(), QStringList{"Programming " + modelName(G2)});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 "Are you sure you want to program ALL discovered " + modelName(G2) + " fixtures?");
        // Both fixtures get both writes, one fixture after the other, but the three resets and the
        // identify go to the selected G2 alone.
        QCOMPARE(timeline.entries(), (advancedMode()
                                      + QStringList{"fixtureProgramDimCurveType 87000001 2",
                                                    "fixtureProgramLEDspeed 87000001 4",
                                                    "fixtureProgramDimCurveType 10030005 2",
                                                    "fixtureProgramLEDspeed 10030005 4"}
                                      + settleResetIdentify(G2, 3)));
        QCOMPARE(bed.logLines().last(), "Done programming all " + modelName(G2));
        // One line for each fixture written, then the closing line.
        QCOMPARE(bed.logLines().size(), 3);
    }

    void programOneG3WritesWhatDiffers_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<int>("speedChoice");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("logged");

        // With no value known there is nothing to compare with, so all three settings are written.
        // Index 0 of the curve list is Normal, written as 1.
        QTest::newRow("nothing read")
            << false << 0
            << QStringList{"fixtureProgramDimCurveType 1001000E 1", "fixtureProgramLEDspeed 1001000E 0",
                           "fixtureProgramTemperatureMode 1001000E 0"}
            << QStringList{"tK Beamora 1001000E programmed to Dimming Curve: Normal, LED Transition Speed: Fast, "
                           "Input Mode: 2-channel ( Warm/Cool )"};
        QTest::newRow("read, the speed changed")
            << true << 2 << QStringList{"fixtureProgramLEDspeed 1001000E 2"}
            << QStringList{"tK Beamora 1001000E programmed to LED Transition Speed: Delay-2"};
        // Advanced mode, the reset and the identify still take place when no setting differs; only
        // the writes and the log line are missing.
        QTest::newRow("read, nothing changed") << true << 0 << QStringList() << QStringList();
    }

    void programOneG3WritesWhatDiffers()
    {
        QFETCH(bool, readFirst);
        QFETCH(int, speedChoice);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, logged);

        bed.discover({G3});
        if (readFirst) {
            // These replies set the selections as well as the known values: curve 1 selects Normal
            // at index 0. The page then matches the fixture until the speed is changed.
            bed.reply(G3, QStringLiteral("curve_type"), 1);
            bed.reply(G3, QStringLiteral("led_speed"), 0);
            bed.reply(G3, QStringLiteral("temperature_mode"), 0);
        } else {
            bed.ui().dimmingBeamoraG3CurveComboBox->setCurrentIndex(0);
            bed.ui().beamoraG3InputModeComboBox->setCurrentIndex(0);
        }
        // Has to come after the replies, since the reply for led_speed selects its own item and
        // would undo the choice.
        bed.ui().beamoraG3TransitionComboBox->setCurrentIndex(speedChoice);
        FamilyTimeline timeline;
        bed.ui().programTKBeamoraG3Button->click();

        QCOMPARE(timeline.entries(), advancedMode() + writes + settleResetIdentify(G3, 1));
        QCOMPARE(bed.logLines(), logged);
    }

    void programAllG3WritesNoSettingWithoutAnItem()
    {
        bed.discover({G3, G2, G3b});
        // A blank EEPROM answers 0xFF: the speed and input mode have no item.
        bed.reply(G3, QStringLiteral("curve_type"), 0);
        bed.reply(G3, QStringLiteral("led_speed"), 0xFF);
        bed.reply(G3, QStringLiteral("temperature_mode"), 0xFF);
        bed.ui().programAllBeamoraG3CheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        FamilyTimeline timeline;
        bed.ui().programTKBeamoraG3Button->click();

        // The first fixture already reported curve 0 and is written all the same: programming a
        // family does not leave out values that match, as programming one fixture does.
        QCOMPARE(timeline.writes(), (QStringList{"fixtureProgramDimCurveType 1001000E 0",
                                                 "fixtureProgramDimCurveType 10010002 0"}));
        // The last eight entries are the first wait, three resets with a wait each, and the
        // identify.
        QCOMPARE(timeline.entries().mid(timeline.entries().size() - 8), settleResetIdentify(G3, 3));
        QCOMPARE(bed.logLines(), (QStringList{"tK Beamora 1001000E programmed to Dimming Curve: Linear",
                                          "tK Beamora 10010002 programmed to Dimming Curve: Linear",
                                          "Done programming all " + modelName(G3)}));
    }

    void programOneStartupPageWritesWhatDiffers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("Orvelle, nothing read")
            << "orvelleProgramButton" << false
            << QStringList{"fixtureProgramDimCurveType 1001000E 1",     "fixtureProgramLEDmode 1001000E 1",
                           "fixtureProgramNumChannels 1001000E 3",      "fixtureProgramStartupRed 1001000E 10",
                           "fixtureProgramStartupGreen 1001000E 20",    "fixtureProgramStartupBlue 1001000E 30",
                           "fixtureProgramStartupWarmWhite 1001000E 40", "fixtureProgramStartupCoolWhite 1001000E 50"}
            << QStringList{"Vivra Orvelle 1001000E programmed to Fixture Dimming Curve: Normal, LED Transition Speed: "
                           "Delay-1, Color Control Mode: Norm SYNC, Startup Red: 10, Startup Green: 20, Startup Blue: "
                           "30, Startup Warm White: 40, Startup Cool White: 50"};
        QTest::newRow("Orvelle, read, blue changed")
            << "orvelleProgramButton" << true << QStringList{"fixtureProgramStartupBlue 1001000E 30"}
            << QStringList{"Vivra Orvelle 1001000E programmed to Startup Blue: 30"};
        QTest::newRow("Pivella, nothing read")
            << "pivellaProgramButton" << false
            << QStringList{"fixtureProgramDimCurveType 1001000E 1", "fixtureProgramLEDmode 1001000E 1",
                           "fixtureProgramNumChannels 1001000E 4",  "fixtureProgramStartupRed 1001000E 10",
                           "fixtureProgramStartupGreen 1001000E 20", "fixtureProgramStartupBlue 1001000E 30"}
            << QStringList{"nQ Pivella 1001000E programmed to Fixture Dimming Curve: Normal, LED Transition Speed: "
                           "Delay-1, Color Control Mode: RGB3 SYNC, Startup Red: 10, Startup Green: 20, Startup Blue: "
                           "30"};
        QTest::newRow("Pivella, read, blue changed")
            << "pivellaProgramButton" << true << QStringList{"fixtureProgramStartupBlue 1001000E 30"}
            << QStringList{"nQ Pivella 1001000E programmed to Startup Blue: 30"};
    }

    void programOneStartupPageWritesWhatDiffers()
    {
        QFETCH(QString, button);
        QFETCH(bool, readFirst);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, logged);

        bed.discover({G3});
        // With replies, the pages and the known values agree before blue is changed. Without them,
        // every widget is set by hand and no value is known, so each setting counts as different.
        if (readFirst) {
            bed.reply(G3, QStringLiteral("curve_type"), 1);
            bed.reply(G3, QStringLiteral("led_mode"), 1);
            bed.reply(G3, QStringLiteral("num_channels"), 4);
            bed.reply(G3, QStringLiteral("fixture_startup_red"), 10);
            bed.reply(G3, QStringLiteral("fixture_startup_green"), 20);
            bed.reply(G3, QStringLiteral("fixture_startup_blue"), 12);
            bed.reply(G3, QStringLiteral("fixture_startup_warm_white"), 40);
            bed.reply(G3, QStringLiteral("fixture_startup_cool_white"), 50);
        } else {
            for (const char* combo : {"pivellaDimmingCurveComboBox", "orvelleDimmingCurveComboBox"})
                setWidgetValue(QLatin1String(combo), 0);
            for (const char* combo : {"pivellaTransitionComboBox", "orvelleTransitionComboBox",
                                      "pivellaControlModeComboBox"})
                setWidgetValue(QLatin1String(combo), 1);
            setWidgetValue(QStringLiteral("orvelleControlModeComboBox"), 3);
            // Pairs the spin boxes of both pages by colour, so that the loop gives red 10, green
            // 20 and blue 30 on each.
            const char* spins[][2] = {{"pivellaRedSpinBox", "orvelleRedSpinBox"},
                                      {"pivellaGreenSpinBox", "orvelleGreenSpinBox"},
                                      {"pivellaBlueSpinBox", "orvelleBlueSpinBox"}};
            for (int i = 0; i < 3; ++i) {
                setWidgetValue(QLatin1String(spins[i][0]), 10 * (i + 1));
                setWidgetValue(QLatin1String(spins[i][1]), 10 * (i + 1));
            }
            setWidgetValue(QStringLiteral("orvelleWarmWhiteSpinBox"), 40);
            setWidgetValue(QStringLiteral("orvelleCoolWhiteSpinBox"), 50);
        }
        // After the replies this is the only difference, 12 against 30. In the other case blue
        // already has this value and nothing changes.
        setWidgetValue(QStringLiteral("pivellaBlueSpinBox"), 30);
        setWidgetValue(QStringLiteral("orvelleBlueSpinBox"), 30);
        FamilyTimeline timeline;
        bed.frame->findChild<QPushButton*>(button)->click();

        QCOMPARE(timeline.entries(), advancedMode() + writes + settleResetIdentify(G3, 1));
        QCOMPARE(bed.logLines(), logged);
    }

    void aSettingWithoutAnItemIsNotWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("writes");

        // Speed and control mode replies beyond the lists leave no item.
        QTest::newRow("Orvelle")
            << "orvelleProgramButton"
            << QStringList{"fixtureProgramStartupRed", "fixtureProgramStartupGreen", "fixtureProgramStartupBlue",
                           "fixtureProgramStartupWarmWhite", "fixtureProgramStartupCoolWhite"};
        // This page writes control mode 4 even with no item selected, unlike the Orvelle page,
        // which leaves the setting out.
        QTest::newRow("Pivella keeps its control mode 4")
            << "pivellaProgramButton"
            << QStringList{"fixtureProgramNumChannels", "fixtureProgramStartupRed", "fixtureProgramStartupGreen",
                           "fixtureProgramStartupBlue"};
    }

    void aSettingWithoutAnItemIsNotWritten()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, writes);

        bed.discover({G3});
        // Clears the speed selection on both pages, since 0xFF lies beyond their lists.
        bed.reply(G3, QStringLiteral("led_mode"), 0xFF);
        bed.reply(G3, QStringLiteral("num_channels"), 0xFF);
        // A mode the Pivella page does not know leaves its selection alone, so the reply above is
        // not enough and the item is removed by hand.
        bed.ui().pivellaControlModeComboBox->setCurrentIndex(-1);
        // No curve reply is given in this test, so the curve selections are cleared directly.
        for (QComboBox* curve : {bed.ui().pivellaDimmingCurveComboBox, bed.ui().orvelleDimmingCurveComboBox})
            curve->setCurrentIndex(-1);
        FamilyTimeline timeline;
        bed.frame->findChild<QPushButton*>(button)->click();

        QStringList written;
        // Keeps the call name and drops the serial and the value. The one value that matters here
        // is checked on the full entry below.
        for (const QString& entry : timeline.writes())
            written << entry.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(written, writes);
        if (button == QLatin1String("pivellaProgramButton"))
            QVERIFY(timeline.writes().contains(QStringLiteral("fixtureProgramNumChannels 1001000E 4")));
    }

    void programAllOfAStartupPageProgramsNoListedFixture_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("question");

        QTest::newRow("Pivella") << "pivellaProgramButton" << "pivellaProgramAllCheckBox"
                                 << "Programming Vivra Pivella Fixture"
                                 << "Are you sure you want to program ALL discovered Vivra Pivella fixtures?";
        QTest::newRow("Orvelle") << "orvelleProgramButton" << "orvelleProgramAllCheckBox"
                                 << "Programming Orvelle Fixture"
                                 << "Are you sure you want to program ALL discovered Orvelle fixtures?";
    }

    void programAllOfAStartupPageProgramsNoListedFixture()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, title);
        QFETCH(QString, question);

        // Neither fixture belongs to the Pivella or Orvelle family, so the run for the whole
        // family finds nothing to write.
        bed.discover({G3, G2});
        bed.frame->findChild<QCheckBox*>(box)->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        FamilyTimeline timeline;
        bed.frame->findChild<QPushButton*>(button)->click();

        QCOMPARE(bed.prompts->titles(), QStringList{title});
        QCOMPARE(bed.prompts->prompts().at(0).text, question);
        // The steps around the writes still happen: advanced mode, three resets of the selected
        // fixture and the identify.
        QCOMPARE(timeline.entries(), advancedMode() + settleResetIdentify(G3, 3));
        // The closing line names the model of the selected fixture, not the family in the question
        // that was asked.
        QCOMPARE(bed.logLines(), QStringList{"Done programming all " + modelName(G3)});
    }

    void theReadButtonEndsAsItWas_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("readEnabled");

        // Each page is run with its Read button on and off beforehand, because programming has to
        // restore the earlier state and not simply enable the button.
        for (bool enabled : {true, false}) {
            const QByteArray state = enabled ? " read on" : " read off";
            QTest::newRow(("G2" + state).constData()) << "programG2Button" << "readG2Button" << enabled;
            QTest::newRow(("G3" + state).constData()) << "programTKBeamoraG3Button" << "readTKBeamoraG3Button"
                                                      << enabled;
            QTest::newRow(("Pivella" + state).constData()) << "pivellaProgramButton" << "pivellaReadButton" << enabled;
            QTest::newRow(("Orvelle" + state).constData()) << "orvelleProgramButton" << "orvelleReadButton" << enabled;
        }
    }

    void theReadButtonEndsAsItWas()
    {
        QFETCH(QString, button);
        QFETCH(QString, read);
        QFETCH(bool, readEnabled);

        bed.discover({G3});
        auto* readButton = bed.frame->findChild<QPushButton*>(read);
        // Set after the discovery, which may itself change the button, and before the click whose
        // effect is being checked.
        readButton->setEnabled(readEnabled);
        bed.frame->findChild<QPushButton*>(button)->click();

        QCOMPARE(FrameBed::enabledByRule(readButton), readEnabled);
        QVERIFY(FrameBed::enabledByRule(bed.frame->findChild<QPushButton*>(button)));
        // The controller manager must be running again when programming ends.
        QVERIFY(!bed.manager->isPaused());
    }

    void withoutASelectionNothingIsWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("G2") << "programG2Button";
        QTest::newRow("G3") << "programTKBeamoraG3Button";
        QTest::newRow("Pivella") << "pivellaProgramButton";
        QTest::newRow("Orvelle") << "orvelleProgramButton";
    }

    void withoutASelectionNothingIsWritten()
    {
        QFETCH(QString, button);

        bed.discover({G3});
        // A typed serial that does not parse names no fixture.
        bed.typeSerial(QStringLiteral(":"));
        FamilyTimeline timeline;
        // Calls the slot by name, so it runs even if the button is disabled, where click() would
        // do nothing. invokeMethod returns false when no such slot exists, so a renamed slot fails
        // here.
        QVERIFY(QMetaObject::invokeMethod(bed.frame.get(), qPrintable("on_" + button + "_clicked")));
        // An empty timeline means that not even the wait before advanced mode was started.
        QCOMPARE(timeline.entries(), QStringList());
        QVERIFY(bed.logLines().isEmpty());
    }
};

QTEST_MAIN(TestFixtureFamilyPages)
#include "tst_fixturefamilypages.moc"
