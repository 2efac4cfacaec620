// The Flarion HXT effect dialog on its own, as an offscreen widget: how it
// shows the values a device reports, what it asks to read, and what it hands
// its opener to program.

#include "fixtureconfig/flarioneffectsconfigwidget.h"
#include "recordedcalls.h"
#include "sleeprecorder.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// Drives the dialog through its two inputs, device answers passed to handleUpdatedDevice() and
// clicks on its buttons, then checks the labels, editors and emitted signals. The access class
// hands the tests the dialog's form, through which they reach its controls. A new dialog and wait
// recorder are made before each test, so no state carries over. labels() and ProgramOrder run in
// parallel, and some tests find a property's label by its position. readBackEditors() makes labels
// and editors agree, after which a test can edit a few and collect the outcome with program().
class FlarionEffectsConfigWidgetTestAccess
{
public:
    static Ui::flarionEffectsConfigWidget& ui(FlarionEffectsConfigWidget& dialog) { return dialog.ui; }
};

namespace {

using ChangeMap = QMap<QString, int>;

// Entry i belongs to the label at position i of labels(), so both lists must change together. The
// summary text of a programming request is expected in this order too.
const QStringList ProgramOrder{"fixed_color_red",          "fixed_color_green",        "fixed_color_blue",
                               "fixed_color_amber",        "fixed_color_white",        "color_wash_speed",
                               "color_wash_direction",     "color_wash_saturation",    "color_wash_brightness",
                               "color_rainbow_brightness", "color_rainbow_speed",      "color_rainbow_direction",
                               "color_rainbow_saturation", "color_rainbow_width"};

} // namespace

// Lets a QVariant carry the map, which program() needs to take it out of the recorded signal. The
// alias is required here: the comma in QMap<QString, int> would split the macro's argument in two.
Q_DECLARE_METATYPE(ChangeMap)

class TestFlarionEffectsDialog : public QObject
{
    Q_OBJECT

private:
    // Exists only between init() and cleanup(); ui(), labels() and program() all dereference it
    // unchecked.
    std::unique_ptr<FlarionEffectsConfigWidget> dialog;
    std::unique_ptr<Verdalo::Testing::SleepRecorder> sleeps;

    Ui::flarionEffectsConfigWidget& ui() { return FlarionEffectsConfigWidgetTestAccess::ui(*dialog); }

    // Built anew on each call, because the labels belong to the current test's dialog and go with
    // it.
    QList<QLabel*> labels()
    {
        return {ui().redLabel,
                ui().greenLabel,
                ui().blueLabel,
                ui().amberLabel,
                ui().whiteLabel,
                ui().currentWashSpeedlabel,
                ui().currentWashDirectionLabel,
                ui().currentWashSatLabel,
                ui().currentWashBrightnessLabel,
                ui().currentRainbowBrightnessLabel,
                ui().currentRainbowSpeedLabel,
                ui().currentRainbowDirectionLabel,
                ui().currentRainbowSatLabel,
                ui().currentRainbowNodesLabel};
    }

    // Every editor as a read of the device would leave it.
    void readBackEditors()
    {
        // No device uid has been set when the tests call this, so the dialog takes answers from
        // any uid, here 7.
        for (const QString& property : ProgramOrder) {
            const bool percent = property.endsWith("saturation") || property.endsWith("brightness");
            const bool speed = property.endsWith("speed");
            // The speed must be a listed cycle time, since others are ignored, and the width must
            // fit the spin box's 2 to 170. Otherwise label and editor would differ and count as a
            // change. Level 255 shows as 100 percent; colours and directions get 0.
            const int value = percent ? 255 : speed ? 2 : property.endsWith("width") ? 10 : 0;
            dialog->handleUpdatedDevice(7, property, value);
        }
    }

    // The three arguments of one setCurrentDeviceProperty emission, in the signal's order.
    struct Programmed
    {
        bool all;
        ChangeMap map;
        QString summary;
    };

    // Clicks the program button and returns what the dialog emitted. Any number of emissions but
    // one gives an empty map and a summary such as "<0 emissions>", so a test that checks only the
    // map would not notice; check the summary or the flag as well.
    Programmed program()
    {
        // The spy must be connected before the click, because the emission is expected before
        // click() returns.
        QSignalSpy spy(dialog.get(), &FlarionEffectsConfigWidget::setCurrentDeviceProperty);
        ui().mirelEffectProgramButton->click();
        if (spy.size() != 1)
            return {false, {}, QStringLiteral("<%1 emissions>").arg(spy.size())};
        return {spy.at(0).at(0).toBool(), spy.at(0).at(1).value<ChangeMap>(), spy.at(0).at(2).toString()};
    }

private Q_SLOTS:
    // Runs before each test function and, for tests with data, before each row.
    void init()
    {
        qRegisterMetaType<ChangeMap>("QMap<QString,int>");
        // The recorder comes first and cleanup() removes it last, so it is in place for as long as
        // the dialog lives.
        sleeps = std::make_unique<Verdalo::Testing::SleepRecorder>();
        dialog = std::make_unique<FlarionEffectsConfigWidget>(nullptr);
    }

    void cleanup()
    {
        dialog.reset();
        sleeps.reset();
    }

    void formAsBuilt()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Flarion HXT Effects Configuration"));
        QCOMPARE(ui().washSpeedComboBox->count(), 23);
        QCOMPARE(ui().rainbowSpeedComboBox->itemText(16), QStringLiteral("2 min"));
        QCOMPARE(ui().rainbowSpeedComboBox->itemText(22), QStringLiteral("1 hr"));
        QCOMPARE(ui().washDirectionComboBox->itemText(1), QStringLiteral("Reverse"));
        QCOMPARE(ui().rainbowNodesSpinBox->minimum(), 2);
        QCOMPARE(ui().rainbowNodesSpinBox->maximum(), 170);
        for (QLabel* label : labels())
            QCOMPARE(label->text(), QStringLiteral("unknown"));
        // The text step empties the combo boxes and refills them: back on
        // their first items.
        ui().washSpeedComboBox->setCurrentIndex(5);
        // Index 5 was chosen beforehand so that the return to 0 can be seen. A count still at 23
        // shows that the items were replaced and not added a second time.
        ui().retranslateUi(dialog.get());
        QCOMPARE(ui().washSpeedComboBox->count(), 23);
        QCOMPARE(ui().washSpeedComboBox->currentIndex(), 0);
    }

    void readAsksInItsOwnOrderWithPauses()
    {
        // A text other than "unknown" makes it visible that the read itself resets the labels; no
        // answer arrives in this test to change them.
        for (QLabel* label : labels())
            label->setText(QStringLiteral("5"));
        QSignalSpy asked(dialog.get(), &FlarionEffectsConfigWidget::readCurrentDeviceProperty);
        // All 14 requests go out within the click, so the spy can be evaluated straight away.
        ui().mirelEffectReadButton->click();
        QStringList names;
        for (const auto& call : asked)
            names << call.at(0).toString();
        // Differs from ProgramOrder: both brightness values are asked for directly after the fixed
        // colours.
        QCOMPARE(names, (QStringList{"fixed_color_red", "fixed_color_green", "fixed_color_blue", "fixed_color_amber",
                                     "fixed_color_white", "color_wash_brightness", "color_rainbow_brightness",
                                     "color_wash_speed", "color_wash_direction", "color_wash_saturation",
                                     "color_rainbow_speed", "color_rainbow_direction", "color_rainbow_saturation",
                                     "color_rainbow_width"}));
        QCOMPARE(sleeps->waits(), repeated(14, 15));
        for (QLabel* label : labels())
            QCOMPARE(label->text(), QStringLiteral("unknown"));
    }

    void percentShownFromLevel_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QString>("shown");
        for (const char* property : {"color_wash_saturation", "color_wash_brightness", "color_rainbow_brightness",
                                     "color_rainbow_saturation"}) {
            QTest::addRow("%s 255", property) << property << QVariant(255u) << "100";
            QTest::addRow("%s 128", property) << property << QVariant(128u) << "50";
            // 127 * 100 / 255 is 49.8, so this row tells rounding from truncation, which would
            // show 49.
            QTest::addRow("%s 127", property) << property << QVariant(127u) << "50";
            // 100 / 255 is 0.39, so a level that is not quite off still shows as 0.
            QTest::addRow("%s 1", property) << property << QVariant(1u) << "0";
            QTest::addRow("%s 0", property) << property << QVariant(0u) << "0";
        }
    }

    void percentShownFromLevel()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, level);
        QFETCH(QString, shown);
        dialog->handleUpdatedDevice(3, property, level);
        const int index = ProgramOrder.indexOf(property);
        QCOMPARE(labels().at(index)->text(), shown);
        // A property added to the data needs an entry here too; a missing one gives a null editor,
        // which the last check dereferences.
        const QMap<QString, QSpinBox*> editors{{"color_wash_saturation", ui().washSatSpinBox},
                                               {"color_wash_brightness", ui().washBrightnessSpinBox},
                                               {"color_rainbow_brightness", ui().rainbowBrightnessSpinBox},
                                               {"color_rainbow_saturation", ui().rainbowSatSpinBox}};
        QCOMPARE(QString::number(editors.value(property)->value()), shown);
    }

    void percentProgrammedAsLevel_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("level");
        QTest::newRow("100 %") << 100 << 255;
        // 127.49999999999999 + 0.5 is cut to 127.
        QTest::newRow("50 %") << 50 << 127;
        // 2.55 + 0.5 is 3.05, cut to 3.
        QTest::newRow("1 %") << 1 << 3;
        QTest::newRow("0 %") << 0 << 0;
    }

    void percentProgrammedAsLevel()
    {
        QFETCH(int, percent);
        QFETCH(int, level);
        // Leaves all percent editors and their labels at 100, the state that the edits below are
        // compared with.
        readBackEditors();
        ui().rainbowSatSpinBox->setValue(percent);
        ui().washBrightnessSpinBox->setValue(percent);
        const Programmed sent = program();
        // The default of -1 marks an absent entry, which 0 could not, being a valid level. At 100
        // percent the editor still equals its label, so nothing is sent for it.
        QCOMPARE(sent.map.value("color_rainbow_saturation", -1), percent == 100 ? -1 : level);
        QCOMPARE(sent.map.value("color_wash_brightness", -1), percent == 100 ? -1 : level);
        // Calls the conversion directly, which also covers 100 percent, a row where the map holds
        // no level to compare.
        QCOMPARE(FlarionEffectsConfigWidget::levelOfPercent(percent), level);
    }

    void speedsAndDirectionsShown_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        // The device reports seconds: 120 becomes "2 min", item 16 of the list.
        QTest::newRow("wash speed 120 s") << "color_wash_speed" << QVariant(120u) << "2 min" << 16;
        QTest::newRow("rainbow speed 1 s") << "color_rainbow_speed" << QVariant(1u) << "1 sec" << 0;
        QTest::newRow("rainbow speed 3600 s") << "color_rainbow_speed" << QVariant(3600u) << "1 hr" << 22;
        // Not a listed cycle time: nothing changes.
        QTest::newRow("wash speed 11 s") << "color_wash_speed" << QVariant(11u) << "earlier" << 4;
        QTest::newRow("wash direction 1") << "color_wash_direction" << QVariant(1u) << "Reverse" << 1;
        QTest::newRow("rainbow direction 0") << "color_rainbow_direction" << QVariant(0u) << "Forward" << 0;
        // Beyond the list: no text and no current item.
        QTest::newRow("wash direction 2") << "color_wash_direction" << QVariant(2u) << "" << -1;
        QTest::newRow("rainbow direction 0xFFFFFFFF") << "color_rainbow_direction" << QVariant(0xFFFFFFFFu) << ""
                                                      << -1;
    }

    void speedsAndDirectionsShown()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        QFETCH(int, index);
        const int position = ProgramOrder.indexOf(property);
        // The two lists are parallel: the property's position in the names picks its combo box.
        auto* combo = qobject_cast<QComboBox*>(
            QList<QWidget*>{ui().washSpeedComboBox, ui().washDirectionComboBox, ui().rainbowSpeedComboBox,
                            ui().rainbowDirectionComboBox}
                .at(QStringList{"color_wash_speed", "color_wash_direction", "color_rainbow_speed",
                                "color_rainbow_direction"}
                        .indexOf(property)));
        // A marker text, so that a value that is ignored can be told from one that was shown.
        labels().at(position)->setText("earlier");
        // Speeds start at item 4, the index the unlisted 11 s must leave alone. The direction
        // lists have only two items, so they start at 1.
        combo->setCurrentIndex(qMin(4, combo->count() - 1));
        dialog->handleUpdatedDevice(1, property, value);
        QCOMPARE(labels().at(position)->text(), label);
        QCOMPARE(combo->currentIndex(), index);
    }

    // An editor without a current item stands for no value: it is never
    // programmed, not even with Program All.
    void editorWithoutItemIsNotProgrammed()
    {
        readBackEditors();
        // Only 0 and 1 are directions, so 5 leaves the combo box without a current item.
        dialog->handleUpdatedDevice(1, "color_wash_direction", 5u);
        ui().programAllCheckBox->setChecked(true);
        const Programmed sent = program();
        QVERIFY(sent.all);
        QVERIFY(!sent.map.contains("color_wash_direction"));
        // One less than the 14 properties of ProgramOrder.
        QCOMPARE(sent.map.size(), 13);
        QVERIFY(!sent.summary.contains("Color Wash direction"));
    }

    void fixedColoursAndWidthShown()
    {
        dialog->handleUpdatedDevice(1, "fixed_color_amber", 200u);
        QCOMPARE(ui().amberLabel->text(), QStringLiteral("200"));
        QCOMPARE(ui().amberSpinBox->value(), 200);
        dialog->handleUpdatedDevice(1, "color_rainbow_width", 40u);
        QCOMPARE(ui().currentRainbowNodesLabel->text(), QStringLiteral("40"));
        QCOMPARE(ui().rainbowNodesSpinBox->value(), 40);
        // The spin box holds what it can.
        dialog->handleUpdatedDevice(1, "color_rainbow_width", 400u);
        // The label keeps the reported number, while the editor is held at its maximum of 170.
        QCOMPARE(ui().currentRainbowNodesLabel->text(), QStringLiteral("400"));
        QCOMPARE(ui().rainbowNodesSpinBox->value(), 170);
        // A property this dialog does not show. The labels from wash speed to rainbow saturation,
        // positions 5 to 12, must stay untouched; amber and width are outside that range because
        // they were set above.
        dialog->handleUpdatedDevice(1, "fan_speed", 1100u);
        for (QLabel* label : labels().mid(5, 8))
            QCOMPARE(label->text(), QStringLiteral("unknown"));
    }

    void onlyTheDevicesOwnAnswersAreShown()
    {
        // From here on answers are filtered by uid: 5 is dropped and 4 is shown.
        dialog->setDeviceUid(4);
        dialog->handleUpdatedDevice(5, "fixed_color_red", 9u);
        QCOMPARE(ui().redLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(ui().redSpinBox->value(), 0);
        dialog->handleUpdatedDevice(4, "fixed_color_red", 9u);
        QCOMPARE(ui().redLabel->text(), QStringLiteral("9"));
    }

    void programTakesWhatChanged()
    {
        readBackEditors();
        ui().redSpinBox->setValue(200);
        // findText() gives -1 for a missing text, which would leave no current item and drop the
        // speed from the map.
        ui().washSpeedComboBox->setCurrentIndex(ui().washSpeedComboBox->findText("10 sec"));
        ui().washSatSpinBox->setValue(50);
        const Programmed sent = program();
        QVERIFY(!sent.all);
        // The summary shows what the user sees, the map what the device gets: saturation 50 here
        // is level 127 there, and "10 sec" is 10.
        QCOMPARE(sent.summary, QStringLiteral("Fixed Color red: 200, Color Wash cycle speed: 10 sec, "
                                              "Color Wash saturation: 50"));
        QCOMPARE(sent.map, (ChangeMap{{"fixed_color_red", 200}, {"color_wash_speed", 10},
                                      {"color_wash_saturation", 127}}));
        // What was programmed is unknown until read again.
        QCOMPARE(ui().redLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(ui().currentWashSpeedlabel->text(), QStringLiteral("unknown"));
        // Green was not sent, so its last reading still holds.
        QCOMPARE(ui().greenLabel->text(), QStringLiteral("0"));
        QVERIFY(ui().mirelEffectProgramButton->isEnabled());
    }

    void programWithNothingChangedSendsNothing()
    {
        readBackEditors();
        const Programmed sent = program();
        QVERIFY(sent.map.isEmpty());
        // Also proves that the signal was emitted once, with an empty map, since program() fills
        // the summary in any other case.
        QVERIFY(sent.summary.isEmpty());
    }

    void programBeforeAnyAnswerTakesEverything()
    {
        const Programmed sent = program();
        // QMap returns its keys sorted, so the expected names are sorted as well. With all labels
        // "unknown", every editor counts as changed.
        QCOMPARE(sent.map.keys(), [] {
            QStringList keys = ProgramOrder;
            keys.sort();
            return keys;
        }());
        // Untouched editors send their starting values: the spin box minimum of 2 and, for speed,
        // the first item, "1 sec".
        QCOMPARE(sent.map.value("color_rainbow_width"), 2);
        QCOMPARE(sent.map.value("color_wash_speed"), 1);
        for (QLabel* label : labels())
            QCOMPARE(label->text(), QStringLiteral("unknown"));
    }

    void programAllTakesEverythingAndKeepsTheLabels()
    {
        // Nothing differs from the labels after this, so only the check box can account for the 14
        // entries.
        readBackEditors();
        ui().programAllCheckBox->setChecked(true);
        const Programmed sent = program();
        QVERIFY(sent.all);
        QCOMPARE(sent.map.size(), 14);
        QVERIFY(sent.summary.startsWith("Fixed Color red: 0, Fixed Color green: 0"));
        QVERIFY(sent.summary.endsWith("Chasing Rainbow saturation: 100, Chasing Rainbow width: 10"));
        // Unlike a program of changes only, which sets the labels it sent to "unknown".
        QCOMPARE(ui().currentWashSatLabel->text(), QStringLiteral("100"));
    }

    void clearingSetsEveryLabelUnknown()
    {
        readBackEditors();
        // Despite its name the call is expected to clear the wash and rainbow labels too, not just
        // the fixed colours.
        dialog->handleClearFlarionHXTFixedColorValues();
        for (QLabel* label : labels())
            QCOMPARE(label->text(), QStringLiteral("unknown"));
    }
};

// Widgets need an application object, which this main function creates.
QTEST_MAIN(TestFlarionEffectsDialog)
#include "tst_flarioneffectsdialog.moc"
