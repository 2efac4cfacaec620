// The Vivra Player tab of the supply configuration frame over the fake
// facade: the unit conversions, reading a player's effects into the
// editors, the editors themselves, and programming and resetting one
// player or every player in turn.

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "lighttests/colorpickerdialog.h"
#include "messagecapture.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "supplyconfig/vpxpropertylist.h"
#include "supplyconfig/vpxunits.h"
#include "supplyframetesting.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using SupplyConfig::VpxPropertyList;
using SupplyConfig::VpxUnits;
using SupplyFrameTesting::texts;
using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::TestDevice;

namespace {

// Interface and device type that together make a test controller a Vivra Player for the frame.
const int Usb = 2;
const int VivraPlayer = 6;

// The property writes the frame asked for: "uid property=a|b|c".
QStringList writes()
{
    QStringList done;
    // Calls come in the order in which they were made, so comparing the list also checks the order
    // of writes. A value with one entry has no bar, as in "vpx_playback=active_effect". The two
    // texts go into one arg() call, so a percent sign in the first is not taken for a placeholder.
    for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("setDeviceProperty")))
        done << QStringLiteral("%1 %2=%3")
                    .arg(call.arguments.at(0).toInt())
                    .arg(call.arguments.at(1).toString(), call.arguments.at(2).toStringList().join(QLatin1Char('|')));
    return done;
}

// Swatches are coloured through the Base role of their palette. The Active group is named
// outright, so the result does not depend on whether the test window has the focus.
QColor baseOf(QWidget* swatch)
{
    return swatch->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

// The private base brings the manager, the frame, the device parent, the scripted prompts and the
// widget lookup. Each test starts with two Vivra Players: one is current and connected, the other
// takes part when the "all" check box is set. Tests act through widgets and compare three things:
// the writes the fake recorded, the lines the frame logged and what the widgets show.
class SupplyConfigVpxTest : public QObject, private SupplyFrameTesting::FrameFixture
{
    Q_OBJECT

    TestDevice* player = nullptr;
    // The player that is known but not current. Tests of the "all" runs mark it as not connected,
    // so that it has to be opened first.
    TestDevice* second = nullptr;
    // Both uids are taken from the devices in init(), after these were added to the fake, and
    // prefix the expected writes.
    int playerUid = -1;
    int secondUid = -1;

    // What a widget shows: a label's or swatch line's text, a spin box's
    // text, a combo box's current text.
    QString shown(const QString& name)
    {
        // The types are tried in turn. A spin box gives its text and not its value, so an emptied
        // one shows as empty; a combo box without a selection gives an empty text too.
        QWidget* widget = control<QWidget>(name);
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* box = qobject_cast<QSpinBox*>(widget))
            return box->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        // Matches no expected text, so a row that names a widget of another type fails with a
        // telling message.
        return QStringLiteral("<?>");
    }

    // The device belongs to the shared parent object, so the pointer returned must not be deleted
    // by the caller. The name is set before the fake gets the device, since log lines quote it.
    TestDevice* addPlayer(const QString& name)
    {
        TestDevice* device = Verdalo::Testing::makeTestController(&devices, Usb, VivraPlayer, 1);
        device->setDeviceName(name);
        FakeRigcore::addDevice(device);
        return device;
    }

    // A spin box holds the value within its range and reports a change when the value differs from
    // the current one. Tests that need a reaction must therefore start from another value.
    void setSpin(const QString& name, int value) { control<QSpinBox>(name)->setValue(value); }
    void setCombo(const QString& name, int index) { control<QComboBox>(name)->setCurrentIndex(index); }

    // The user picks a show: the page follows, the player's list is read.
    void chooseShow(int index)
    {
        // Choosing a show also reads its property list from the player, so tests set that property
        // beforehand and clear the recorded calls afterwards.
        auto* shows = control<QComboBox>("vivraPlayerShow");
        {
            // From no show, so that choosing the one shown is a change too.
            const QSignalBlocker quiet(shows);
            // A combo box signals a change of index, not a repeated choice. The blocker keeps this
            // step to -1 from reaching the frame, and its scope ends before the real choice is
            // made.
            shows->setCurrentIndex(-1);
        }
        shows->setCurrentIndex(index);
    }

    void clear(const QString& spinBox)
    {
        // Emptied without the focus: a spin box that loses the focus fills
        // its last value back in.
        auto* box = control<QSpinBox>(spinBox);
        // Emptying the inner line edit leaves the spin box with a number as its value, so a
        // missing entry shows in the text and not in value().
        box->findChild<QLineEdit*>()->clear();
        QVERIFY(box->text().isEmpty());
    }


    // Sets fields as the user would: "name=value", a spin box's value or a
    // combo box's item text.
    void fill(const QStringList& fields)
    {
        // Fields are set in the order given, and that order matters where one field acts on
        // others: hours set to 24 after the minutes clear the minutes.
        for (const QString& field : fields) {
            const QString name = field.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign. For a combo box it must match an item
            // exactly, including case; otherwise findText() gives -1 and the box ends up with no
            // selection.
            const QString value = field.section(QLatin1Char('='), 1);
            QWidget* widget = control<QWidget>(name);
            if (auto* box = qobject_cast<QSpinBox*>(widget))
                box->setValue(value.toInt());
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                combo->setCurrentIndex(combo->findText(value));
        }
    }

    // The same check box governs resetting, so resetAll() uses this as well.
    void programAllChecked() { control<QAbstractButton>("programAllVPXcheckBox")->setChecked(true); }
    // click() returns when the slots have run, so results can be checked right after it. On a
    // disabled button it does nothing, which is why the tests also check that the buttons are
    // enabled again.
    void program() { control<QAbstractButton>("programVivraPlayerButton")->click(); }
    void reset() { control<QAbstractButton>("resetVPXButton")->click(); }

    // The state to which each operation must return, whether it succeeded, failed or was
    // cancelled: the three buttons and the editor pages usable, and the manager running. A failed
    // check leaves this helper but not the calling test.
    void verifyIdle()
    {
        for (const char* name : {"readVivraPlayerButton", "programVivraPlayerButton", "resetVPXButton",
                                 "vpxEffectsStackedWidget"})
            QVERIFY2(control<QWidget>(name)->isEnabled(), name);
        QVERIFY(!manager->isPaused());
    }

private Q_SLOTS:
    // Names the settings store for this program, so it shares none with other tests or with the
    // application.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_supplyconfigvpx"));
    }

    void init()
    {
        FakeRigcore::reset();
        beginCase();
        // Player Two is added first and also leads the list of known controllers. That makes
        // programAll() and resetAll() meaningful: they expect the current player first, which the
        // order of the list alone would not give.
        second = addPlayer(QStringLiteral("Player Two"));
        player = addPlayer(QStringLiteral("Player One"));
        playerUid = player->getUid();
        secondUid = second->getUid();
        manager = std::make_unique<DeviceManager>();
        // The manager is told its controllers directly, without a device query, and must know both
        // before one of them is selected.
        DeviceManagerTestAccess::setKnownControllers(*manager, {secondUid, playerUid});
        DeviceManagerTestAccess::select(*manager, playerUid, true);
        // Marks the current player as open, so that programming it needs no connecting.
        player->setProperty("connected", true);
        QVERIFY(showFrame());
        // The library takes every property write.
        FakeRigcore::setResult(QStringLiteral("setDeviceProperty"), true);
        // Drops the calls made while the frame was being shown, so tests that don't clear again
        // still start from none.
        FakeRigcore::clearCalls();
    }

    void cleanup()
    {
        endCase();
    }

    // Conversions -------------------------------------------------------------

    void writeConversions()
    {
        // percent: nearest, truncated
        const QList<QList<int>> bytes = {{0, 0, 0}, {1, 3, 2}, {50, 128, 127}, {99, 252, 252}, {100, 255, 255}};
        // The two roundings differ where 2.55 times the percentage is not whole: 1 % is 2.55 and
        // gives 3 or 2, 50 % is 127.5 and gives 128 or 127. For 99 % it is 252.45, and both give
        // 252.
        for (const QList<int>& row : bytes) {
            QCOMPARE(VpxUnits::nearestByte(row[0]), row[1]);
            QCOMPARE(VpxUnits::truncatedByte(row[0]), row[2]);
        }
        // The player divides the circle into 1536 steps, and fractions are dropped: 1 degree is
        // 4.27 and gives 4, 359 degrees are 1531.7 and give 1531.
        const QList<QPair<int, int>> hues = {{0, 0}, {1, 4}, {120, 512}, {180, 768}, {359, 1531}};
        for (const auto& hue : hues)
            QCOMPARE(VpxUnits::hueToPlayer(hue.first), hue.second);
        // Plain arithmetic without a limit: 24 h 59 min 59 s is 86400 + 3540 + 59 = 89999. Holding
        // a duration at 24 hours is left to the editors.
        QCOMPARE(VpxUnits::durationSeconds(0, 0, 1), 1);
        QCOMPARE(VpxUnits::durationSeconds(1, 30, 0), 5400);
        QCOMPARE(VpxUnits::durationSeconds(24, 59, 59), 89999);
    }

    void readConversions()
    {
        // Rounds to the nearest degree, so that a written hue reads back unchanged: 1531 is 358.8
        // and gives 359 again. 1535 would round to 360, which is outside the range, and is held at
        // 359; negative values give 0.
        const QList<QPair<int, int>> hues = {{0, 0}, {768, 180}, {1531, 359}, {1532, 359}, {1535, 359},
                                             {4000, 359}, {-5, 0}};
        for (const auto& hue : hues)
            QCOMPARE(VpxUnits::hueToDegrees(hue.first), hue.second);
        // Nearest again: 1 is 0.39 % and gives 0, 2 is 0.78 % and gives 1. Both 127 and 128 give
        // 50, so either way of writing 50 % reads back as 50.
        const QList<QPair<int, int>> percents = {{0, 0}, {1, 0}, {2, 1}, {128, 50}, {127, 50}, {255, 100},
                                                 {300, 100}, {-1, 0}};
        for (const auto& percent : percents)
            QCOMPARE(VpxUnits::byteToPercent(percent.first), percent.second);
        // Out-of-range parts are brought into range before the colour is
        // built: the colour stays valid.
        QCOMPARE(VpxUnits::playerColor(1600, 300, -4), QColor::fromHsv(359, 255, 0));
        QVERIFY(VpxUnits::playerColor(1600, 300, -4).isValid());
        // A text that is no number counts as 0 and raises no error; the readers rely on this for
        // odd list entries.
        QCOMPARE(VpxUnits::number(QStringLiteral("12")), 12);
        QCOMPARE(VpxUnits::number(QStringLiteral("-3")), -3);
        QCOMPARE(VpxUnits::number(QStringLiteral("abc")), 0);
        QCOMPARE(VpxUnits::number(QStringLiteral("")), 0);
    }

    // One list entry holds a whole colour as text. The rows show how lenient the parser is:
    // missing parts and words become 0, surplus parts are ignored and the brackets may be absent.
    void colourElements_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QList<int>>("parts");
        QTest::newRow("three parts") << "[768,128,255]" << QList<int>{768, 128, 255};
        QTest::newRow("two parts") << "[768,128]" << QList<int>{768, 128, 0};
        QTest::newRow("no brackets") << "5,6,7" << QList<int>{5, 6, 7};
        QTest::newRow("words") << "[a,b,c]" << QList<int>{0, 0, 0};
        QTest::newRow("extra parts") << "[1,2,3,4]" << QList<int>{1, 2, 3};
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0};
    }

    void colourElements()
    {
        QFETCH(QString, element);
        QFETCH(QList<int>, parts);
        const VpxPropertyList list(QStringLiteral("x"), QStringList{element});
        // The parts are in the player's own units here. Conversion to degrees and percent comes
        // later, so 768 stays 768.
        const VpxPropertyList::Color color = list.color(0);
        QCOMPARE((QList<int>{color.hue, color.saturation, color.intensity}), parts);
    }

    // Reading -----------------------------------------------------------------

    void readers_data()
    {
        // The index in the show box, which is also the index of the editor page.
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QStringList>("list");
        // Names of "current..." labels and of editor fields are mixed here: a read must fill both.
        // The pairs listed are a selection, not the complete page.
        QTest::addColumn<QStringList>("expected"); // widget=text

        // 768 of 1536 steps is 180 degrees, 128 is 50 % and 255 is 100 %. Label and spin box must
        // agree.
        QTest::newRow("fixed colour") << 0 << "vpx_fixed_color_properties" << QStringList{"768", "128", "255"}
                                      << QStringList{"fixedHueSpinBox=180", "currentFixedHue=180",
                                                     "fixedSatSpinBox=50", "currentFixedSat=50",
                                                     "fixedIntstSpinBox=100", "currentFixedIntst=100"};
        // Longer lists are accepted and the surplus is ignored. The word in the place of the hue
        // counts as 0 and does not spoil the entries after it.
        QTest::newRow("fixed colour, extra and non-numbers")
            << 0 << "vpx_fixed_color_properties" << QStringList{"x", "255", "0", "9", "9"}
            << QStringList{"fixedHueSpinBox=0", "fixedSatSpinBox=100", "fixedIntstSpinBox=0", "currentFixedIntst=0"};
        // 1535 is held at 359 degrees, -7 at 0 % and 999 at 100 %. The labels show the held
        // values, not the raw ones.
        QTest::newRow("fixed colour, out of range")
            << 0 << "vpx_fixed_color_properties" << QStringList{"1535", "-7", "999"}
            << QStringList{"fixedHueSpinBox=359", "currentFixedHue=359", "fixedSatSpinBox=0", "currentFixedSat=0",
                           "fixedIntstSpinBox=100", "currentFixedIntst=100"};
        // The player's word "wc" appears as "tK". The temperature is shown as it is, 200, while
        // the intensity of 128 is turned into 50 %.
        QTest::newRow("fixed white tK") << 1 << "vpx_fixed_white_properties" << QStringList{"wc", "200", "128"}
                                        << QStringList{"whiteModeComboBox=tK", "currentWhiteMode=tK",
                                                       "currentWhiteTemperature=200", "whiteTemperatureSpinBox=200",
                                                       "whiteInensitySpinBox=50", "currentWhiteIntensity=50"};
        // An unknown mode leaves the box without a selection and the label empty. The temperature
        // label repeats the raw text "0x10", while the spin box gets 0 because that text is no
        // decimal number.
        QTest::newRow("fixed white, unknown mode")
            << 1 << "vpx_fixed_white_properties" << QStringList{"RGB", "0x10", "255"}
            << QStringList{"whiteModeComboBox=", "currentWhiteMode=", "currentWhiteTemperature=0x10",
                           "whiteTemperatureSpinBox=0", "currentWhiteIntensity=100"};
        // 5400 s splits into 1 h, 30 min and 0 s. The fade word is recognised whatever its case:
        // "DISABLE" selects "Disable".
        QTest::newRow("random colour") << 3 << "vpx_random_color_properties"
                                       << QStringList{"5400", "DISABLE", "0", "255"}
                                       << QStringList{"randomHrSpinBox=1", "randomMinSpinBox=30", "randomSecSpinBox=0",
                                                      "currentRandColDuration=1hr 30min 0sec",
                                                      "randColFadeComboBox=Disable", "currentRandColFade=Disable",
                                                      "currentRandColSaturation=0", "currentRandColIntensity=100"};
        // 86400 s is shown as 24 hours and not as a day that starts again at 0. The unknown fade
        // word gives an empty selection and an empty label.
        QTest::newRow("random colour, a day and more")
            << 3 << "vpx_random_color_properties" << QStringList{"86400", "sometimes", "128", "128"}
            << QStringList{"randomHrSpinBox=24", "randomMinSpinBox=0", "randomSecSpinBox=0",
                           "currentRandColDuration=24hr 0min 0sec", "randColFadeComboBox=", "currentRandColFade="};
        // 3599 s is one second short of an hour, so it splits into 59 min and 59 s. 64 is 25.1 %
        // and gives 25.
        QTest::newRow("colour wash") << 4 << "vpx_color_wash_properties" << QStringList{"3599", "reverse", "128", "64"}
                                     << QStringList{"washMinSpinBox=59", "currentWashSpeed=0hr 59min 59sec",
                                                    "washDirectionComboBox=Reverse", "currentWashSaturation=50",
                                                    "washIntenstiySpinBox=25", "currentWashIntensity=25"};
        // The width label shows the 500 that the player reported, while the spin box stops at its
        // upper end of 170.
        QTest::newRow("rainbow wash") << 5 << "vpx_chasing_rainbow_properties"
                                      << QStringList{"61", "Forward", "255", "255", "500"}
                                      << QStringList{"rainbowMinSpinBox=1", "rainbowSecSpinBox=1",
                                                     "chasingDirectionComboBox=Forward", "currentChasingWidth=500",
                                                     "chasingWidthSpinBox=170"};
        // The order when reading is count, six colours, fade, duration, direction, width. Writing
        // uses another order, with the colours last, as programOne_data() shows, so the two
        // layouts must not be merged. Colour 2 lacks its third part and gets intensity 0; 191 is
        // 74.9 % and gives 75.
        QTest::newRow("chasing") << 6 << "vpx_custom_rainbow_properties"
                                 << QStringList{"4", "[0,255,255]", "[768,128]", "[x,y,z]", "[1535,255,0]",
                                                "[0,0,0]", "[384,64,191]", "Enable", "30", "reverse", "12"}
                                 << QStringList{"currentCustomColorCount=4", "customColorCountComboBox=4",
                                                "currentCustomColor1=[0,100,100]", "color1HueSpinBox=0",
                                                "currentCustomColor2=[180,50,0]", "currentCustomColor3=[0,0,0]",
                                                "currentCustomColor4=[359,100,0]", "currentCustomColor6=[90,25,75]",
                                                "color6SatSpinBox=25", "customFadeComboBox=Enable",
                                                "currentCustomRainbowSpeed=0hr 0min 30sec",
                                                "customDirectionComboBox=Reverse", "customWidthSpinBox=12",
                                                "currentCustomWidth=12"};
        // The list has the required eleven entries, so it is accepted even though most are empty
        // or words. The box has no item 7 and is left unselected; the label still shows the 7.
        QTest::newRow("chasing, count 7") << 6 << "vpx_custom_rainbow_properties"
                                          << QStringList{"7", "", "", "", "", "", "", "x", "1", "x", "1"}
                                          << QStringList{"currentCustomColorCount=7", "customColorCountComboBox="};
    }

    void readers()
    {
        QFETCH(int, show);
        QFETCH(QString, property);
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);

        // The property must be in place before the show is chosen, because that choice triggers
        // the read.
        player->setProperty(property.toLatin1().constData(), list);
        chooseShow(show);
        QCOMPARE(control<QStackedWidget>("vpxEffectsStackedWidget")->currentIndex(), show);
        // The name is put in front on both sides, so that a failing comparison says which widget
        // is wrong.
        for (const QString& pair : expected) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + shown(name), pair);
        }
    }

    // A list shorter than its layout changes nothing and says so once.
    void shortLists_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("watched");
        // Each list in these rows is shorter than its layout, by one entry in most of them; the
        // empty list is covered too. The fourth column names a label that a full list would have
        // changed.
        QTest::newRow("fixed colour") << 0 << "vpx_fixed_color_properties" << QStringList{"768", "128"}
                                      << "currentFixedHue";
        QTest::newRow("fixed white") << 1 << "vpx_fixed_white_properties" << QStringList{"wc"} << "currentWhiteMode";
        QTest::newRow("random colour") << 3 << "vpx_random_color_properties" << QStringList{"5", "enable", "3"}
                                       << "currentRandColDuration";
        QTest::newRow("colour wash") << 4 << "vpx_color_wash_properties" << QStringList{} << "currentWashSpeed";
        QTest::newRow("rainbow wash") << 5 << "vpx_chasing_rainbow_properties"
                                      << QStringList{"5", "forward", "1", "1"} << "currentChasingSpeed";
        // Ten entries where eleven are needed: the width is missing at the end. The ten present
        // must not be shown either.
        QTest::newRow("chasing") << 6 << "vpx_custom_rainbow_properties"
                                 << QStringList{"2", "[1,1,1]", "[1,1,1]", "[1,1,1]", "[1,1,1]", "[1,1,1]", "[1,1,1]",
                                                "enable", "5", "forward"}
                                 << "currentCustomColorCount";
    }

    void shortLists()
    {
        QFETCH(int, show);
        QFETCH(QString, property);
        QFETCH(QStringList, list);
        QFETCH(QString, watched);

        // Puts "unknown" into the labels, so that a label still showing it proves that the short
        // list was not partly applied.
        frame->clearCurrentValues();
        player->setProperty(property.toLatin1().constData(), list);
        MessageCapture capture;
        chooseShow(show);
        QCOMPARE(shown(watched), QStringLiteral("unknown"));
        // The message begins with the name of the property. Capture starts just before the show is
        // chosen, so a second read would show up as a second line.
        QCOMPARE(capture.linesStartingWith(property).size(), 1);
    }

    // The first entry read names the show. This is unlike the written list, where "active_effect"
    // comes first and the show second.
    void playback_data()
    {
        QTest::addColumn<QVariant>("playback");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        QTest::newRow("fixed colour") << QVariant(QStringList{"fixed_color", "x"}) << 0 << 0 << "Fixed Color";
        QTest::newRow("black") << QVariant(QStringList{"fixed_black", "x"}) << 2 << 2 << "Black Color";
        QTest::newRow("custom show") << QVariant(QStringList{"custom_show"}) << 7 << 7 << "Custom Show";
        QTest::newRow("rainbow") << QVariant(QStringList{"chasing_rainbow", "x"}) << 5 << 5 << "Rainbow Wash";
        // An unknown name clears the selection and the label but leaves the page where it was, 3.
        // The next row shows that the comparison is case-sensitive.
        QTest::newRow("unknown key") << QVariant(QStringList{"strobe", "x"}) << -1 << 3 << "";
        QTest::newRow("capital key") << QVariant(QStringList{"Fixed_Color", "x"}) << -1 << 3 << "";
        // With no entry to read, the choice stays as it was and the label says "unknown". This
        // differs from an unknown name, which clears the choice.
        QTest::newRow("empty list") << QVariant(QStringList{}) << 3 << 3 << "unknown";
        QTest::newRow("no value") << QVariant() << 3 << 3 << "unknown";
    }

    void playback()
    {
        QFETCH(QVariant, playback);
        QFETCH(int, index);
        QFETCH(int, page);
        QFETCH(QString, label);

        // Starts from show 3, which no row reads from the player, so a 3 afterwards means that the
        // choice was left alone.
        chooseShow(3);
        // Set for all rows although just the fixed colour row should show it. In the others the
        // hue label must still say "unknown", which proves that the read follows the show found on
        // the player.
        player->setProperty("vpx_fixed_color_properties", QStringList{"768", "255", "255"});
        player->setProperty("vpx_playback", playback);
        FakeRigcore::clearCalls();
        control<QAbstractButton>("readVivraPlayerButton")->click();
        // Called once for each press of the Read button.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("clearReadDeviceProperties")), 1);
        QCOMPARE(control<QComboBox>("vivraPlayerShow")->currentIndex(), index);
        QCOMPARE(control<QStackedWidget>("vpxEffectsStackedWidget")->currentIndex(), page);
        QCOMPARE(shown("currenVivraPlayerShow"), label);
        // The hue of 768 appears as 180 when the fixed colour was read, and in no other row.
        QCOMPARE(shown("currentFixedHue"), index == 0 ? QStringLiteral("180") : QStringLiteral("unknown"));
        for (const char* name : {"readVivraPlayerButton", "programVivraPlayerButton", "resetVPXButton",
                                 "vpxEffectsStackedWidget"})
            QVERIFY2(control<QWidget>(name)->isEnabled(), name);
    }


    // Programming -------------------------------------------------------------

    void programOne_data()
    {
        // A row says which show to choose, which fields to change, which writes must follow and
        // how the log describes them. Fields not listed keep their initial values, and these
        // appear in the writes as well.
        QTest::addColumn<int>("show");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("written"); // without the uid
        QTest::addColumn<QString>("summary");

        // Properties go first, then the playback command that starts the show with them. 120
        // degrees is 512 and 50 % is 128, the nearest byte, while the log keeps the units of the
        // editors.
        QTest::newRow("fixed colour") << 0 << QStringList{"fixedHueSpinBox=120", "fixedSatSpinBox=100",
                                                          "fixedIntstSpinBox=50"}
                                      << QStringList{"vpx_fixed_color_properties=512|255|128",
                                                     "vpx_playback=active_effect|fixed_color"}
                                      << "Active effect: Fixed Color, Hue: 120, Saturation: 100, Intensity: 50";
        // 359 degrees gives 1531, the highest hue the editor can send, and 1 % is 2.55, rounded to
        // 3.
        QTest::newRow("fixed colour edges") << 0 << QStringList{"fixedHueSpinBox=359", "fixedSatSpinBox=1",
                                                                "fixedIntstSpinBox=0"}
                                            << QStringList{"vpx_fixed_color_properties=1531|3|0",
                                                           "vpx_playback=active_effect|fixed_color"}
                                            << "Active effect: Fixed Color, Hue: 359, Saturation: 1, Intensity: 0";
        // "tK" in the editor is written as "wc", the reverse of the reading. The temperature is
        // sent unconverted.
        QTest::newRow("fixed white") << 1 << QStringList{"whiteModeComboBox=tK", "whiteTemperatureSpinBox=200",
                                                         "whiteInensitySpinBox=50"}
                                     << QStringList{"vpx_fixed_white_properties=wc|200|128",
                                                    "vpx_playback=active_effect|fixed_white"}
                                     << "Active effect: Fixed White, Mode: tK, Intensity: 50, Temperature: 200";
        // Black has nothing to set, so the playback command is the single write; the custom show
        // behaves the same.
        QTest::newRow("black") << 2 << QStringList{} << QStringList{"vpx_playback=active_effect|fixed_black"}
                               << "Active effect: Black Color";
        // 3600 + 120 + 3 = 3723 seconds. "Disable" is written in lower case, but the log quotes it
        // as the editor shows it.
        QTest::newRow("random colour") << 3 << QStringList{"randomHrSpinBox=1", "randomMinSpinBox=2",
                                                           "randomSecSpinBox=3", "randColFadeComboBox=Disable",
                                                           "randColSaturationSpinBox=1",
                                                           "randColIntensitySpinBox=100"}
                                       << QStringList{"vpx_random_color_properties=3723|disable|3|255",
                                                      "vpx_playback=active_effect|random_color"}
                                       << "Active effect: Random Color, Duration: 1hr 2min 3sec, Fade: Disable, "
                                          "Saturation: 1, Intensity: 100";
        // Minutes and seconds are filled in first and the 24 hours after them. That clears both,
        // so 86400 is written and not 89999.
        QTest::newRow("colour wash") << 4 << QStringList{"washMinSpinBox=59", "washSecSpinBox=59",
                                                         "washHrSpinBox=24", "washDirectionComboBox=Reverse",
                                                         "washSaturationSpinBox=50", "washIntenstiySpinBox=0"}
                                     << QStringList{"vpx_color_wash_properties=86400|reverse|128|0",
                                                    "vpx_playback=active_effect|color_wash"}
                                     << "Active effect: Color Wash, Duration: 24hr 0min 0sec, Direction: Reverse, "
                                        "Saturation: 50, Intensity: 0";
        // Direction, saturation and intensity are not filled in: their initial values, forward and
        // 100 % twice, go out as "forward", 255 and 255.
        QTest::newRow("rainbow wash") << 5 << QStringList{"rainbowSecSpinBox=1", "chasingWidthSpinBox=33"}
                                      << QStringList{"vpx_chasing_rainbow_properties=1|forward|255|255|33",
                                                     "vpx_playback=active_effect|chasing_rainbow"}
                                      << "Active effect: Rainbow Wash, Duration: 0hr 0min 1sec, Direction: Forward, "
                                         "Saturation: 100, Intensity: 100, Width: 33";
        // Colours are sent with truncated bytes here: 50 % gives 127 and 1 % gives 2, where the
        // other shows would send 128 and 3. All six colours go out although the count is 2, and
        // they come last in the list.
        QTest::newRow("chasing") << 6 << QStringList{"customRainbowSecSpinBox=5", "customWidthSpinBox=9",
                                                     "customColorCountComboBox=2", "color1HueSpinBox=359",
                                                     "color1SatSpinBox=50", "color1IntstSpinBox=1",
                                                     "color6HueSpinBox=180"}
                                 << QStringList{"vpx_custom_rainbow_properties=2|enable|5|forward|9|[1531,127,2]|"
                                                "[0,255,255]|[0,255,255]|[0,255,255]|[0,255,255]|[768,255,255]",
                                                "vpx_playback=active_effect|custom_rainbow"}
                                 << "Active effect: Chasing, Duration: 0hr 0min 5sec, Direction: Forward, Fade: "
                                    "Enable, Width 9, Color Count: 2, Color 1: [359,50,1], Color 2: [0,100,100], "
                                    "Color 3: [0,100,100], Color 4: [0,100,100], Color 5: [0,100,100], "
                                    "Color 6: [180,100,100]";
        QTest::newRow("custom show") << 7 << QStringList{} << QStringList{"vpx_playback=active_effect|custom_show"}
                                     << "Active effect: Custom Show";
    }

    void programOne()
    {
        QFETCH(int, show);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, written);
        QFETCH(QString, summary);

        chooseShow(show);
        fill(fields);
        // Choosing the show has already read from the player. Clearing now leaves the calls that
        // the Program button causes.
        FakeRigcore::clearCalls();
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        QStringList expected;
        for (const QString& write : written)
            expected << QString::number(playerUid) + QLatin1Char(' ') + write;
        // Compares the complete list, so an extra write or a playback command sent before its
        // properties fails the test.
        QCOMPARE(writes(), expected);
        QCOMPARE(texts(logged), QStringList{"Player One was programmed to " + summary});
        verifyIdle();
        // Programming also flashes the controller, so it is at full level right after the click.
        QCOMPARE(SupplyFrameTesting::level(*frame), 255);
    }

    void missingValues_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("cleared");
        // An empty field is treated differently from show to show. Where this is false, nothing is
        // written at all; where it is true, programming goes ahead in spite of the gap.
        QTest::addColumn<bool>("programmed");
        QTest::newRow("fixed saturation") << 0 << "fixedSatSpinBox" << false;
        QTest::newRow("white temperature") << 1 << "whiteTemperatureSpinBox" << false;
        QTest::newRow("random hours") << 3 << "randomHrSpinBox" << false;
        QTest::newRow("random minutes") << 3 << "randomMinSpinBox" << true;
        QTest::newRow("wash seconds") << 4 << "washSecSpinBox" << true;
        QTest::newRow("rainbow width") << 5 << "chasingWidthSpinBox" << false;
        QTest::newRow("chasing width") << 6 << "customWidthSpinBox" << true;
        QTest::newRow("chasing colour") << 6 << "color2SatSpinBox" << true;
    }

    void missingValues()
    {
        QFETCH(int, show);
        QFETCH(QString, cleared);
        QFETCH(bool, programmed);

        chooseShow(show);
        // Gives the random and wash durations a part that is still there once minutes or seconds
        // are emptied: 4 seconds for the one, 4 minutes for the other.
        fill({"randomSecSpinBox=4", "washMinSpinBox=4"});
        // Emptied after the other fields are filled in, so that no later change can put a number
        // back.
        clear(cleared);
        FakeRigcore::clearCalls();
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        // Each show in these rows has properties, so success means two writes. A refusal must come
        // before the first write, not between the two.
        QCOMPARE(writes().size(), programmed ? 2 : 0);
        QCOMPARE(texts(logged).size(), 1);
        QCOMPARE(texts(logged).first().startsWith(QLatin1String("Player One was programmed to")), programmed);
        if (!programmed)
            QCOMPARE(texts(logged).first(),
                     QStringLiteral("*** Player One has missing values and it was not programmed"));
    }

    void noShowChosen()
    {
        // The signal is not blocked here, so the frame sees that no show is chosen, just as when a
        // read finds an unknown name.
        control<QComboBox>("vivraPlayerShow")->setCurrentIndex(-1);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        QVERIFY(writes().isEmpty());
        QCOMPARE(texts(logged), QStringList{"*** Player One has missing values and it was not programmed"});
    }

    void refusedWrite()
    {
        chooseShow(0);
        FakeRigcore::clearCalls();
        FakeRigcore::setResult(QStringLiteral("setDeviceProperty"), false);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        // Once the properties are refused, the playback command is not sent, so the player is not
        // told to start a show with its old values. 0, 255 and 255 are the initial hue, saturation
        // and intensity.
        QCOMPARE(writes(), QStringList{QString::number(playerUid) + " vpx_fixed_color_properties=0|255|255"});
        QCOMPARE(texts(logged), QStringList{"ERROR: Player One was not programmed"});
    }

    void programAll()
    {
        // Lets the fake open further players. The second one starts closed, so the run has to
        // connect it before writing.
        FakeRigcore::setUsbConnectionsOpen(true);
        second->setProperty("connected", false);
        // Black needs just one write per player, which keeps the expected sequence short.
        chooseShow(2);
        programAllChecked();
        // The prompt runs inside the click, so its answer must be lined up beforehand.
        prompts->answerButton(QMessageBox::Yes);
        FakeRigcore::clearCalls();
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        const QString one = QString::number(playerUid);
        const QString two = QString::number(secondUid);
        // The current player comes first. The other one gets a further playback write without a
        // show name before it is left; the current player does not get it.
        QCOMPARE(writes(), (QStringList{one + " vpx_playback=active_effect|fixed_black",
                                        two + " vpx_playback=active_effect|fixed_black",
                                        two + " vpx_playback=active_effect"}));
        QCOMPARE(texts(logged), (QStringList{"Player One was programmed to Active effect: Black Color",
                                             "Player Two was programmed to Active effect: Black Color",
                                             "Done programming all Vivra Players"}));
        QCOMPARE(prompts->titles(), QStringList{"Program All"});
        // A player opened for the run is closed again, while the current one stays connected, for
        // the device as well as in the manager.
        QVERIFY(!second->property("connected").toBool());
        QVERIFY(player->property("connected").toBool());
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        verifyIdle();
    }

    void programAllWithAPlayerThatDoesNotConnect()
    {
        // The second player can't be opened now. The run must log this for that player, still
        // reach its end and leave everything usable.
        FakeRigcore::setUsbConnectionsOpen(false);
        second->setProperty("connected", false);
        chooseShow(2);
        programAllChecked();
        prompts->answerButton(QMessageBox::Yes);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        program();
        QCOMPARE(texts(logged), (QStringList{"Player One was programmed to Active effect: Black Color",
                                             "ERROR: Player Two could not be connected and was not programmed",
                                             "Done programming all Vivra Players"}));
        // The current player still gets its ticks.
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        verifyIdle();
    }

    void otherPlayerLeavesCurrentUnconnected()
    {
        // A current controller that is not open must not be taken for open
        // because another player opened.
        FakeRigcore::setUsbConnectionsOpen(true);
        // Selects the same player again, this time as not connected in the manager's view.
        DeviceManagerTestAccess::select(*manager, playerUid, false);
        second->setProperty("connected", false);
        // Connects the other player straight through the manager, without the frame. The device
        // must become connected while the manager's own state, which belongs to the current
        // player, stays as it was.
        manager->connectToUSBDevice(secondUid);
        QVERIFY(second->property("connected").toBool());
        QVERIFY(!DeviceManagerTestAccess::isConnected(*manager));
    }

    void cancelWritesNothing_data()
    {
        // There is no row for programming a single player, since that asks no question:
        // programOne() scripts no answer.
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("resetting");
        QTest::newRow("program all") << true << false;
        QTest::newRow("reset one") << false << true;
        QTest::newRow("reset all") << true << true;
    }

    void cancelWritesNothing()
    {
        QFETCH(bool, all);
        QFETCH(bool, resetting);
        // Set in each row, since the check box decides whether one or all players are meant for
        // both buttons.
        control<QAbstractButton>("programAllVPXcheckBox")->setChecked(all);
        prompts->answerButton(QMessageBox::Cancel);
        FakeRigcore::clearCalls();
        if (resetting)
            reset();
        else
            program();
        QVERIFY(writes().isEmpty());
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("resetDeviceToFactorySettings")), 0);
        // Exactly one question was asked. Without this check, the test would also pass if the
        // click had done nothing.
        QCOMPARE(prompts->prompts().size(), 1);
        verifyIdle();
        // The flash follows the Program button whatever the answer.
        QCOMPARE(SupplyFrameTesting::level(*frame), resetting ? 60 : 255);
    }

    void resetOne_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("line");
        QTest::newRow("reset") << true << "Player One was reset to its factory settings";
        QTest::newRow("refused") << false << "ERROR: Player One could not be reset to its factory settings";
    }

    void resetOne()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, line);
        FakeRigcore::setResult(QStringLiteral("resetDeviceToFactorySettings"), accepted);
        // Gives the read that follows the reset something to find. It is expected in both rows, so
        // the frame reads the player again even when the reset was refused.
        player->setProperty("vpx_playback", QStringList{"color_wash", "x"});
        prompts->answerButton(QMessageBox::Yes);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        reset();
        QCOMPARE(prompts->titles(), QStringList{"Reset to Factory Settings"});
        QCOMPARE(FakeRigcore::calls(QStringLiteral("resetDeviceToFactorySettings")).size(), 1);
        // The reset must go to the current player, not merely to some player.
        QCOMPARE(FakeRigcore::calls(QStringLiteral("resetDeviceToFactorySettings")).first().arguments.first().toInt(),
                 playerUid);
        QCOMPARE(texts(logged), QStringList{line});
        QCOMPARE(shown("currenVivraPlayerShow"), QStringLiteral("Color Wash"));
        verifyIdle();
    }

    void resetAll()
    {
        FakeRigcore::setUsbConnectionsOpen(true);
        second->setProperty("connected", false);
        // Answers are used up in the order of the calls: the current player accepts and the second
        // refuses. One queue thus covers both messages in a single run.
        FakeRigcore::queueResults(QStringLiteral("resetDeviceToFactorySettings"), {true, false});
        player->setProperty("vpx_playback", QStringList{"fixed_white", "x"});
        programAllChecked();
        prompts->answerButton(QMessageBox::Yes);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        reset();
        QList<int> order;
        for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("resetDeviceToFactorySettings")))
            order << call.arguments.first().toInt();
        // The refusal comes last here; the closing line in the log must follow all the same.
        QCOMPARE(order, (QList<int>{playerUid, secondUid}));
        QCOMPARE(texts(logged), (QStringList{"Player One was reset to its factory settings",
                                             "ERROR: Player Two could not be reset to its factory settings",
                                             "Done resetting all Vivra Players"}));
        // The opened player is closed again although its reset was refused.
        QVERIFY(!second->property("connected").toBool());
        // When the run is over, the current player is read again, and its show appears and not
        // that of the last player reset.
        QCOMPARE(shown("currenVivraPlayerShow"), QStringLiteral("Fixed White"));
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        verifyIdle();
    }

    // Editors -----------------------------------------------------------------

    void swatches_data()
    {
        // Hue in degrees, saturation and intensity in percent, as typed into the editor.
        QTest::addColumn<QList<int>>("hsi");
        QTest::addColumn<QColor>("color");
        QTest::newRow("red") << QList<int>{0, 100, 100} << QColor(255, 0, 0);
        // At intensity 0 the colour is black whatever hue and saturation say.
        QTest::newRow("black") << QList<int>{200, 80, 0} << QColor(0, 0, 0);
        // Without saturation the hue does not matter. 50 % is truncated to 127 here, not rounded
        // to 128, and the next row shows the same for the saturation.
        QTest::newRow("grey") << QList<int>{200, 0, 50} << QColor(127, 127, 127);
        QTest::newRow("50/50") << QList<int>{120, 50, 50} << QColor::fromHsv(120, 127, 127);
    }

    void swatches()
    {
        QFETCH(QList<int>, hsi);
        QFETCH(QColor, color);
        // The two lists belong together by index, and an addition to one needs its partner in the
        // other.
        const QStringList editors = {"fixed", "color1", "color4", "color6"};
        const QStringList swatchNames = {"programFixedColor", "programColor1", "programColor4", "programColor6"};
        for (int e = 0; e < editors.size(); ++e) {
            const QString prefix = editors[e];
            // Start away from the target so each field change repaints.
            setSpin(prefix + "HueSpinBox", 10);
            setSpin(prefix + "SatSpinBox", 10);
            setSpin(prefix + "IntstSpinBox", 10);
            setSpin(prefix + "HueSpinBox", hsi[0]);
            setSpin(prefix + "SatSpinBox", hsi[1]);
            setSpin(prefix + "IntstSpinBox", hsi[2]);
            // Compared as RGB values because QColor's own comparison also looks at the colour
            // model, and one side may be built from HSV.
            QCOMPARE(baseOf(control<QWidget>(swatchNames[e])).rgb(), color.rgb());
        }
    }

    // Follows a picker through its three endings: rejected, accepted, and still open when the
    // frame goes. The frame's slot is also called directly, to give it a result that no dialog had
    // to be operated for.
    void pickers()
    {
        // Two colours get different hues, so that a result landing on the wrong one would be
        // noticed.
        setSpin("color3HueSpinBox", 30);
        setSpin("color2HueSpinBox", 40);
        // The picker is a window of its own, not a child that can be looked up by name. The list
        // of windows from before the click tells the new one apart.
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        control<QAbstractButton>("pickCustomColor3Button")->click();
        ColorPickerDialog* picker = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!before.contains(window))
                picker = qobject_cast<ColorPickerDialog*>(window);
        }
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        // Becomes null when the dialog is deleted. The raw pointer would be left dangling.
        QPointer<ColorPickerDialog> watched(picker);
        picker->reject();
        // The deletion may wait for the event loop, so this polls. A closed picker must not just
        // hide and pile up.
        QTRY_VERIFY(watched.isNull());
        QCOMPARE(control<QSpinBox>("color3HueSpinBox")->value(), 30);

        // The accepted result lands on colour 3 alone.
        QMetaObject::invokeMethod(frame.get(), "handleHSIChanged", Q_ARG(QString, "pickCustomColor3Button"),
                                  Q_ARG(int, 240), Q_ARG(int, 50), Q_ARG(int, 100));
        QCOMPARE(control<QSpinBox>("color3HueSpinBox")->value(), 240);
        QCOMPARE(control<QSpinBox>("color3SatSpinBox")->value(), 50);
        // A saturation of 50 % is 127 after truncation, and the intensity of 100 % is 255. The
        // swatch follows a picked colour as it follows typed values.
        QCOMPARE(baseOf(control<QWidget>("programColor3")).rgb(), QColor::fromHsv(240, 127, 255).rgb());
        QCOMPARE(control<QSpinBox>("color2HueSpinBox")->value(), 40);
        QMetaObject::invokeMethod(frame.get(), "handleHSIChanged", Q_ARG(QString, "elsewhere"), Q_ARG(int, 1),
                                  Q_ARG(int, 1), Q_ARG(int, 1));
        // A name that belongs to no picker button must change nothing.
        QCOMPARE(control<QSpinBox>("color3HueSpinBox")->value(), 240);

        // A picker accepted through its own OK button.
        control<QAbstractButton>("fixedColorPushButton")->click();
        picker = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Looks for a visible picker this time; the one before it has been deleted.
            if (auto* found = qobject_cast<ColorPickerDialog*>(window); found && found->isVisible())
                picker = found;
        }
        QVERIFY(picker);
        watched = picker;
        // Changed after the picker was opened. The 0 expected below can therefore come from the
        // accepted dialog alone, not from the field having been left untouched.
        setSpin("fixedHueSpinBox", 77);
        picker->accept();
        QTRY_VERIFY(watched.isNull());
        QCOMPARE(control<QSpinBox>("fixedHueSpinBox")->value(), 0);

        // One still open goes with the frame.
        control<QAbstractButton>("pickCustomColor1Button")->click();
        QPointer<ColorPickerDialog> left;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ColorPickerDialog*>(window); found && found->isVisible())
                left = found;
        }
        // If no picker was found, the null check after the frame is gone would pass without
        // proving anything.
        QVERIFY(left);
        frame.reset();
        // Checked without running the event loop: an open picker must be destroyed together with
        // the frame and not at some later time.
        QVERIFY(left.isNull());
    }

    // Four editors share one set of rules, and their fields differ just by this prefix. The
    // chasing editor uses "customRainbow" here, although its other fields begin with "custom".
    void durationRules_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("random") << "random";
        QTest::newRow("wash") << "wash";
        QTest::newRow("rainbow") << "rainbow";
        QTest::newRow("custom") << "customRainbow";
    }

    void durationRules()
    {
        // The rules keep a duration between 1 second and 24 hours. The steps below build on each
        // other, so their order matters.
        QFETCH(QString, prefix);
        auto* hours = control<QSpinBox>(prefix + "HrSpinBox");
        auto* minutes = control<QSpinBox>(prefix + "MinSpinBox");
        auto* seconds = control<QSpinBox>(prefix + "SecSpinBox");
        minutes->setValue(5);
        seconds->setValue(30);
        // 24 hours is the upper end, so the 5 minutes and 30 seconds entered before must be
        // cleared and their fields and labels disabled.
        hours->setValue(24);
        QCOMPARE(minutes->value(), 0);
        QCOMPARE(seconds->value(), 0);
        for (const QString& part : {prefix + "MinSpinBox", prefix + "SecSpinBox", prefix + "MinLabel",
                                    prefix + "SecLabel"})
            QVERIFY2(!control<QWidget>(part)->isEnabled(), qPrintable(part));
        // Going back to 0 hours would leave 0:00:00, because the minutes and seconds were cleared.
        // The seconds are raised to 1.
        hours->setValue(0);
        QVERIFY(minutes->isEnabled() && seconds->isEnabled());
        QCOMPARE(seconds->value(), 1);
        minutes->setValue(5);
        // Zero seconds is allowed as long as the minutes are not zero.
        seconds->setValue(0);
        QCOMPARE(minutes->value(), 5);
        QCOMPARE(seconds->value(), 0);
        seconds->setValue(30);
        // The reverse case: 30 seconds are enough, so they are not replaced by 1.
        minutes->setValue(0);
        QCOMPARE(seconds->value(), 30);
        // Now hours and minutes are both 0, so the zero is turned into 1 at once.
        seconds->setValue(0);
        QCOMPARE(seconds->value(), 1);
    }

    void temperature()
    {
        // Fixed points of the colour scale, from warm to cold. They lie 32 apart, with one more at
        // 144, where the scale is pure white, and the last at 255, the end of the slider.
        const QList<QPair<int, QColor>> rows = {
            {0, QColor(255, 205, 77)},    {32, QColor(255, 226, 158)},  {64, QColor(255, 241, 204)},
            {96, QColor(255, 250, 237)},  {128, QColor(255, 255, 253)}, {144, QColor(255, 255, 255)},
            {160, QColor(248, 252, 255)}, {192, QColor(229, 245, 254)}, {224, QColor(207, 236, 249)},
            {255, QColor(187, 232, 251)}};
        auto* slider = control<QSlider>("whiteTemperatureSlider");
        auto* spin = control<QSpinBox>("whiteTemperatureSpinBox");
        for (const auto& row : rows) {
            // Moves to a different value first, because setting the value already shown would
            // cause no change and the old colour would pass.
            spin->setValue(row.first == 0 ? 1 : 0);
            spin->setValue(row.first);
            QCOMPARE(slider->value(), row.first);
            QCOMPARE(baseOf(control<QWidget>("whiteTemperatureColor")).rgb(), row.second.rgb());
        }
        // The other direction: moving the slider must update the number and the colour, without
        // the two controls setting each other off endlessly.
        slider->setValue(0);
        QCOMPARE(spin->value(), 0);
        QCOMPARE(baseOf(control<QWidget>("whiteTemperatureColor")).rgb(), QColor(255, 205, 77).rgb());
        const QImage scale(QStringLiteral(":/VerdaloPro/Resources/TempScale.png"));
        // One image row for each temperature from 0 to 255, so the height has to stay 256.
        QCOMPARE(scale.size(), QSize(19, 256));
        QVERIFY(!scale.hasAlphaChannel());
        // Between two fixed rows the scale runs smoothly: half way is the mean.
        QCOMPARE(scale.pixelColor(0, 16).green(), (205 + 226 + 1) / 2);
        // Each row has one colour over its whole width; the first and the last of the 19 columns
        // are compared.
        QCOMPARE(scale.pixelColor(18, 200), scale.pixelColor(0, 200));
    }

    void buttonsSlot()
    {
        // The slot is called by its name as text, so a renamed slot shows up when the test runs
        // and not when it is compiled. The argument true means disabled. Both calls take effect at
        // once, since the frame lives in the same thread.
        QMetaObject::invokeMethod(frame.get(), "disableReadProgramButtonsForVPX", Q_ARG(bool, true));
        for (const char* name : {"readVivraPlayerButton", "programVivraPlayerButton", "resetVPXButton"})
            QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
        QMetaObject::invokeMethod(frame.get(), "disableReadProgramButtonsForVPX", Q_ARG(bool, false));
        for (const char* name : {"readVivraPlayerButton", "programVivraPlayerButton", "resetVPXButton"})
            QVERIFY2(control<QWidget>(name)->isEnabled(), name);
    }
};

// Supplies main() with a QApplication, which the widgets need. As the test class is defined in
// this source file, its moc output is included right after.
QTEST_MAIN(SupplyConfigVpxTest)
#include "tst_supplyconfigvpx.moc"
