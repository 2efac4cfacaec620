// The fixture configuration form built on a small owner widget: every
// editor, button and page under its name and class with its range, start
// value, items and caption; the tab and page orders; the state setupUi
// leaves; and what re-applying the texts does.

#include "common/hexspinbox.h"
#include "formowner.h"
#include "testenvironment.h"
#include "ui_fixtureconfigurationframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Six rows of comboBoxes_data expect this list and six expect Speeds, so an edit here changes the
// expectation for each of those combo boxes at once. The order counts, because the lists are
// compared item by item.
const QStringList Curves{"Normal", "Linear", "Tungsten"};
const QStringList Speeds{"Fast", "Delay-1", "Delay-2", "Delay-3", "Delay-4"};
// The blanks inside the brackets belong to the expected text: the comparison is exact, so
// "(Warm/Cool)" would fail against "( Warm/Cool )".
const QStringList WhiteModes{"2-channel ( Warm/Cool )", "3-channel ( Warm/Neutral/Cool )"};

// Counts from 1 up to and including last, so numbers(10) gives "1" to "10". A last of 0 would give
// an empty list, which comboBoxes reads as a combo box that starts without items.
QStringList numbers(int last)
{
    QStringList texts;
    for (int n = 1; n <= last; ++n)
        texts << QString::number(n);
    return texts;
}

// Collects the item texts in index order. A combo box without items gives an empty list, the same
// value the data rows use for the boxes that start empty.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Joins each page's object name to its caption, as in "tab_5=Light Number", so that one list
// comparison fixes the order, the identity and the title of the tabs together. Swapped pages with
// unchanged captions would still show up.
QStringList tabTitles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->widget(i)->objectName() + QLatin1Char('=') + tabs->tabText(i);
    return titles;
}

} // namespace

// Each test function, and each data row, builds a FormOwner of its own, so an index moved or a
// text typed in one test cannot reach the next. Widgets in the data-driven tests are found by
// object name, which makes a renamed widget fail just as a missing one does.
class TestFixtureConfigForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row for each combo box, with the object name serving both as the lookup key and as the
    // row's tag in the test output.
    void comboBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");

        // An empty list marks a box that setupUi leaves without items, and sends comboBoxes down
        // its other branch. Names and texts are matched to the letter, including the spelling of
        // mirelNumChannelsSomboBox and the blank that ends "RGB in/out ".
        const QList<QPair<const char*, QStringList>> rows{
            {"serialCombo", {}},
            {"RDM_Personalities_Combo", {}},
            {"resolutionCombo", {"8-bit", "16-bit"}},
            {"modeCombo", {"Full Fixture", "Half Fixture"}},
            {"dimmingCurveComboBox", Curves},
            {"hxtTransitionComboBox", Speeds},
            {"ledModeComboBox", {"DMX", "Fixed Color"}},
            {"hxtResolutionCombo", {"Normal (RGBAW in/out)", "RGB3 (RGB in/out)", "RGB5 (RGB in, RGBAW out)"}},
            {"unlockComboBox", {"1 sec", "2 sec", "5 sec"}},
            {"dimmingG2CurveComboBox", Curves},
            {"g2TransitionComboBox", Speeds},
            {"mirelInputModeComboBox", {"Standalone", "DMX / Ethernet"}},
            {"mirelEffectsComboBox", {"Fixed Color", "Color Wash", "Chasing Rainbow"}},
            {"mirelNumChannelsSomboBox", {"RGBAW in/out", "RGB in/out ", "RGB  -> RGBAW"}},
            {"mirelDimmingCurveComboBox", Curves},
            {"mirelTransitionComboBox", Speeds},
            {"mirelPixelSegmentComboBox",
             {"4 inches", "8 inches", "12 inches", "24 inches", "36 inches", "72 inches"}},
            {"mirelSegmentOrderComboBox", {"Normal", "Reverse"}},
            {"mirelDisplayOrientationComboBox", {"No", "Yes"}},
            {"mirelDisplayTimeoutCombobox", {"15 sec", "30 sec", "1 min", "2 min"}},
            {"mirelFanModeComboBox", {"Constant", "Thermally Regulated"}},
            {"mirelFanSpeedComboBox", numbers(10)},
            {"flarionHXTMasterMode", {"Slave Mode", "Master Mode"}},
            {"flarionHXTMasterOutput", {"Raylink", "DMX"}},
            {"flarionHXTSendRaylink", {"1", "2"}},
            {"flarionHXTRaylinkPorts", numbers(16)},
            {"flarionHXTDMXTrigger", {"Off", "On"}},
            {"flarionHXTIntensityChannel", {"Disabled", "Enabled"}},
            {"temperatureModeComboBox", WhiteModes},
            {"dimmingBeamoraG3CurveComboBox", Curves},
            {"beamoraG3TransitionComboBox", Speeds},
            {"beamoraG3InputModeComboBox", WhiteModes},
            {"pivellaDimmingCurveComboBox", Curves},
            {"pivellaTransitionComboBox", Speeds},
            {"pivellaControlModeComboBox", {"RGB3", "RGB3 SYNC"}},
            {"orvelleDimmingCurveComboBox", Curves},
            {"orvelleTransitionComboBox", Speeds},
            {"orvelleControlModeComboBox", {"Norm", "RGB3", "RGB5", "Norm SYNC", "RGB3 SYNC"}},
        };
        for (const auto& row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
    }

    void comboBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);

        FormOwner owner;
        auto* combo = owner.findChild<QComboBox*>(name);
        QVERIFY(combo);
        // findChild also accepts classes derived from QComboBox, so the exact class is checked
        // apart from the lookup.
        QCOMPARE(combo->metaObject()->className(), "QComboBox");
        QCOMPARE(itemsOf(combo), items);
        // Qt selects the first item when one is added to an empty combo box, and reports -1 while
        // there is none.
        QCOMPARE(combo->currentIndex(), items.isEmpty() ? -1 : 0);
        QVERIFY(combo->isEnabled());

        // Re-applying the texts returns a combo box with items to its first
        // item and leaves one the frame fills alone.
        if (items.size() > 1)
            combo->setCurrentIndex(items.size() - 1);
        else if (items.isEmpty())
            combo->addItems({"found 1", "found 2"});
        // Taken after the change above. A box with Curves now stands at index 2, so finding it at
        // 0 later proves that it was moved back; left at 0 it would prove nothing. A box that
        // started empty now holds two items, with the first selected.
        const QStringList before = itemsOf(combo);
        const int indexBefore = combo->currentIndex();
        // setupUi has already run on this form, so this is a second application of the texts to
        // widgets whose state has changed since.
        owner.ui.retranslateUi(&owner);
        // The two kinds of box have opposite rules: items that came from outside the form must
        // survive with their selection, while the form's own items must be as they were at the
        // start, with the selection back on the first.
        if (items.isEmpty()) {
            QCOMPARE(itemsOf(combo), before);
            QCOMPARE(combo->currentIndex(), indexBefore);
        } else {
            QCOMPARE(itemsOf(combo), items);
            QCOMPARE(combo->currentIndex(), 0);
        }
    }

    // Range and start value for each spin box. The class column separates the four HexSpinBox
    // editors from the plain ones.
    void spinBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");

        const char* spin = "QSpinBox";
        // Where the start value equals the minimum, a start value missing from the form would go
        // unnoticed, because the range alone brings the box there. The rows that start elsewhere,
        // such as incrementDmxSpin at 3 in 1 to 511 or the brightness at 100 in 0 to 100, do
        // depend on the form setting it.
        const struct
        {
            const char* name;
            const char* className;
            int minimum, maximum, value;
        } rows[] = {
            {"hex1", "HexSpinBox", 0, 255, 0},
            {"hex2", "HexSpinBox", 0, 255, 0},
            {"hex3", "HexSpinBox", 0, 255, 0},
            {"hex4", "HexSpinBox", 0, 255, 0},
            {"dmxSpin", spin, 1, 512, 1},
            {"incrementDmxSpin", spin, 1, 511, 3},
            {"lightNumberSpin", spin, 1, 170, 1},
            {"baseLightNumberSpinBox", spin, 1, 170, 1},
            {"resolutionSpinBox", spin, 1, 100, 1},
            {"flarionHXTTriggerSlot", spin, 1, 512, 1},
            {"nQPellisLightNumberSpinBox", spin, 1, 170, 1},
            {"nQPellisResolutionSpinBox", spin, 1, 100, 1},
            {"nQPellisBrightnessSpinBox", spin, 0, 100, 100},
            {"pivellaRedSpinBox", spin, 0, 255, 255},
            {"pivellaGreenSpinBox", spin, 0, 255, 255},
            {"pivellaBlueSpinBox", spin, 0, 255, 255},
            {"orvelleRedSpinBox", spin, 0, 255, 255},
            {"orvelleGreenSpinBox", spin, 0, 255, 255},
            {"orvelleBlueSpinBox", spin, 0, 255, 255},
            {"orvelleWarmWhiteSpinBox", spin, 0, 255, 255},
            {"orvelleCoolWhiteSpinBox", spin, 0, 255, 255},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.className)
                                    << row.minimum << row.maximum << row.value;
    }

    void spinBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);

        FormOwner owner;
        // The lookup by QSpinBox finds the hex boxes too, provided HexSpinBox inherits from
        // QSpinBox, so one test body serves both classes.
        auto* box = owner.findChild<QSpinBox*>(name);
        QVERIFY(box);
        // Tells a HexSpinBox from a QSpinBox, which the lookup above lets through alike.
        QCOMPARE(QString::fromLatin1(box->metaObject()->className()), className);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(box->value(), value);
        QVERIFY(box->isEnabled());
    }

    // Buttons, check boxes and a few labels share one table, since the test reads the caption in
    // the same way from all three classes.
    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");

        const char* button = "QPushButton";
        const char* check = "QCheckBox";
        // Leading and trailing blanks are part of the captions: "Reset " ends in one, " Program
        // all" begins with one, and the Flarion check box ends in four. rgbawColorsPushButton is
        // expected to have no text at all.
        const struct
        {
            const char* name;
            const char* className;
            const char* caption;
        } rows[] = {
            {"refreshFixturesButton", button, "Refresh"},
            {"saveButton", button, "Export..."},
            {"readDmxAddressButton", button, "Read"},
            {"programDmxAddressButton", button, "Program"},
            {"readLightNumberButton", button, "Read"},
            {"programLightNumberButton", button, "Program"},
            {"readResolutionButton", button, "Read"},
            {"programResolutionButton", button, "Program"},
            {"RDM_PersonalitySet_Button", button, "Set"},
            {"readTalvoModeButton", button, "Read"},
            {"programTalvoModeButton", button, "Program"},
            {"readHXTButton", button, "Read"},
            {"programHXTButton", button, "Program"},
            {"rgbawColorsPushButton", button, ""},
            {"resetBeamoraHXTButton", button, "Reset "},
            {"readG2Button", button, "Read"},
            {"programG2Button", button, "Program"},
            {"readPellisButton", button, "Read"},
            {"programPellisButton", button, "Program"},
            {"configureEffectButton", button, "Parameters..."},
            {"readMirelPushButton", button, "Read"},
            {"programMirelPushButton", button, "Program"},
            {"resetFlarionHXTButton", button, "Reset "},
            {"readTemperatureModeButton", button, "Read"},
            {"programTemperatureModeButton", button, "Program"},
            {"readNQPellisButton", button, "Read"},
            {"programNQPellisButton", button, "Program"},
            {"readTKBeamoraG3Button", button, "Read"},
            {"programTKBeamoraG3Button", button, "Program"},
            {"pivellaReadButton", button, "Read"},
            {"pivellaProgramButton", button, "Program"},
            {"orvelleReadButton", button, "Read"},
            {"orvelleProgramButton", button, "Program"},
            {"s1_checkBox", check, "Set"},
            {"s2_checkBox", check, "Set"},
            {"s3_checkBox", check, "Set"},
            {"programAllDMXcheckBox", check, " Program all"},
            {"incrementDmxCheckBox", check, "Auto-increment by"},
            {"incrementLightNumberCheckBox", check, "Auto-increment"},
            {"programAllResolutionCheckBox", check, "Program All Discovered Fixtures"},
            {"programAllTalvoModesCheckBox", check, "Program All Discovered Talvo Fixtures"},
            {"programAllHXTCheckBox", check, "Program / Reset All Discovered Beamora HXT Fixtures"},
            {"programAllG2CheckBox", check, "Program All Discovered Beamora Fixtures"},
            {"allKDPellisCheckBox", check, "Program All Pellis Kordane"},
            {"programAllFlarionCheckBox", check, "Program / Reset all Flarion HXT    "},
            {"programAllTKLorvanCheckBox", check, "Program All Discovered tK Lorvan RZ"},
            {"allQPellisCheckBox", check, "Program All nQ Pellis Kordane"},
            {"programAllBeamoraG3CheckBox", check, "Program All Discovered tK Beamora Fixtures"},
            {"pivellaProgramAllCheckBox", check, "Program All Discovered Vivra Pivella Fixtures"},
            {"orvelleProgramAllCheckBox", check, "Program All Discovered Vivra Orvelle Fixtures"},
            // Captions whose blanks and colons are easy to lose.
            {"label_4", "QLabel", "Color Control Mode"},
            {"label_49", "QLabel", "Color Control Mode:"},
            {"label_44", "QLabel", "Flip Display :"},
            {"SN_valid_icon", "QLabel", "XXX"},
            {"label", "QLabel", "Enter Serial Number:"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.className)
                                    << QString::fromLatin1(row.caption);
    }

    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, caption);

        FormOwner owner;
        // Looked up as a plain QWidget because the rows mix three classes; the class name is
        // compared afterwards.
        QWidget* widget = owner.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        // QPushButton, QCheckBox and QLabel each have a "text" property, so no cast is needed. A
        // widget without that property would read as an empty string, which is why the class is
        // checked first.
        QCOMPARE(widget->property("text").toString(), caption);
        // The cast gives null for buttons and labels, so the unticked start state is asked of
        // check boxes only.
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            QVERIFY(!box->isChecked());
        // Of the widgets listed, saveButton is the one that starts disabled; the comparison
        // demands that of it and the opposite of the rest.
        QCOMPARE(widget->isEnabled(), name != QLatin1String("saveButton"));
    }

    // Labels that show a value read from a fixture say "unknown" until one arrives. The two RDM
    // labels spell it with a capital, so they are compared separately.
    void valueLabelsStartUnknown()
    {
        FormOwner owner;
        const QStringList valueLabels{"currentDMXLabel", "currentLightNumberLabel", "currentResolution",
                                      "currentMode", "currentCurveLabel", "currentLEDmodeLabel",
                                      "nodeCountLabel", "mirelCurrentNumSegmentsLabel",
                                      "currentFlarionHXTIntensityChannel", "currentTemperatureModeLabel",
                                      "brightnessNQPellisLabel", "currentBeamoraG3InputModeLabel",
                                      "currentPivellaBlueLabel", "orvelleCurrentCoolWhiteLabel"};
        for (const QString& name : valueLabels) {
            auto* label = owner.findChild<QLabel*>(name);
            // This loop has no data rows to name the failing case, so the label's name is passed
            // along as the message.
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), QStringLiteral("unknown"));
        }
        QCOMPARE(owner.ui.RDM_Mfg_Label->text(), QStringLiteral("Unknown"));
        QCOMPARE(owner.ui.RDM_Model_Label->text(), QStringLiteral("Unknown"));
    }

    // Fixes the order of tabs and pages as well as their presence. The order matters because pages
    // are chosen by number: the frame's tests expect stack page 1 for a 0x80 serial, which is
    // beamoraHxtPage here, and page 7 for class 0x1001, which is tKBeamoraG3page.
    void tabsAndPages()
    {
        FormOwner owner;
        QCOMPARE(owner.objectName(), QStringLiteral("FixtureConfigurationFrameClass"));
        QCOMPARE(owner.windowTitle(), QStringLiteral("AddressingFrame"));
        QCOMPARE(tabTitles(owner.ui.serialNumberTab),
                 (QStringList{"manualTab=Manual", "searchTab=Search", "discoverTab=Discover"}));
        QCOMPARE(tabTitles(owner.ui.addressingTab),
                 (QStringList{"tab=DMX Address", "tab_5=Light Number", "tab_2=Resolution", "tab_8=Other",
                              "tab_4=RDM"}));
        // The form opens on Discover and, below, on Other. Code that fills the form must expect
        // these indexes rather than 0.
        QCOMPARE(owner.ui.serialNumberTab->currentIndex(), 2);
        QCOMPARE(owner.ui.addressingTab->currentIndex(), 3);

        const QStringList pages{"talvoPage",   "beamoraHxtPage",  "beamoraG2Page",   "kdPellisPage",
                                "mirelFlarionHXTpage", "lorvanRZpage", "nQPellis", "tKBeamoraG3page",
                                "pivellaPage", "orvellePage"};
        QStackedWidget* stack = owner.ui.customStackedWidget;
        // The count is compared first, so that pages.at(i) in the loop stays inside the list.
        QCOMPARE(stack->count(), pages.size());
        for (int i = 0; i < stack->count(); ++i)
            QCOMPARE(stack->widget(i)->objectName(), pages.at(i));
        // Page 9 is orvellePage, the last of the ten, and it is the page the stack shows until a
        // fixture selects another.
        QCOMPARE(stack->currentIndex(), 9);
        // Ties index 3 of the addressing tabs to tab_8, and tab_8 to the stack of fixture pages,
        // so that opening that tab is what brings the pages into view.
        QCOMPARE(owner.ui.addressingTab->widget(3), owner.ui.tab_8);
        QVERIFY(owner.ui.tab_8->isAncestorOf(stack));

        // The Flarion HXT page alone scrolls, and holds its device frame.
        QCOMPARE(owner.findChildren<QScrollArea*>().size(), 1);
        QVERIFY(owner.ui.scrollArea->widgetResizable());
        QVERIFY(owner.ui.mirelFlarionHXTpage->isAncestorOf(owner.ui.flarionHXTWidget));
        QVERIFY(owner.ui.scrollAreaWidgetContents_3->isAncestorOf(owner.ui.flarionHXTTriggerSlot));
        for (QPushButton* button : {owner.ui.programDmxAddressButton, owner.ui.programLightNumberButton,
                                    owner.ui.programResolutionButton, owner.ui.programTalvoModeButton})
            QVERIFY(button->isDefault());
    }

    // setupUi moves the serial tabs to index 2 while it builds the form. Were the owner's slots
    // connected before that, the owner would count a tab change that no user made; a count of 0
    // shows that the connection comes after the start values.
    void setupConnectsOwnerSlotsLast()
    {
        FormOwner owner;
        QCOMPARE(owner.tabChangesDuringSetup, 0);
        // The form stands at index 2, so going to 0 is a real change. Setting the index already
        // shown would emit nothing, and the list would stay empty.
        owner.ui.serialNumberTab->setCurrentIndex(0);
        QCOMPARE(owner.serialTabChanges, QList<int>{0});
    }

    // Fourteen characters are typed and thirteen stay: four digits, the colon and eight digits,
    // the length of an RDM UID written as text. The last "5" is dropped, and the characters before
    // it are kept.
    void serialFieldTakesThirteenCharacters()
    {
        FormOwner owner;
        // The window is shown and turned to the Manual tab so that the keys reach a visible field,
        // as they would from a user.
        owner.show();
        owner.ui.serialNumberTab->setCurrentIndex(0);
        QTest::keyClicks(owner.ui.SN_lineEdit, QStringLiteral("4C4E:000012345"));
        QCOMPARE(owner.ui.SN_lineEdit->text(), QStringLiteral("4C4E:00001234"));
    }

    // The Tab key runs from the serial tabs through the four byte boxes and
    // their "Set" boxes to the discovered list.
    void focusOrder()
    {
        // hex4 is followed directly by the list because the fourth byte has no "Set" box of its
        // own.
        FormOwner owner;
        const QList<QWidget*> expected{owner.ui.serialNumberTab, owner.ui.SN_lineEdit, owner.ui.hex1,
                                       owner.ui.s1_checkBox,     owner.ui.hex2,        owner.ui.s2_checkBox,
                                       owner.ui.hex3,            owner.ui.s3_checkBox, owner.ui.hex4,
                                       owner.ui.serialCombo};
        QList<QWidget*> met;
        QWidget* widget = owner.ui.serialNumberTab;
        // The focus chain is a ring, so the walk needs a limit: if an expected widget were absent
        // from it, the loop would end after 2000 steps with a short list, and the comparison would
        // fail instead of hanging.
        for (int step = 0; step < 2000 && met.size() < expected.size(); ++step) {
            // Widgets in between, such as the inner parts of tabs and spin boxes, are passed over,
            // so only the relative order of the expected ones is tested. The second condition
            // keeps a later lap from adding a widget twice.
            if (expected.contains(widget) && !met.contains(widget))
                met.append(widget);
            widget = widget->nextInFocusChain();
        }
        QCOMPARE(met, expected);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
VERDALO_TEST_MAIN(TestFixtureConfigForm)
#include "tst_fixtureconfigform.moc"
