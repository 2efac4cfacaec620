// The supply configuration form as the frame builds it: every object with
// its class, the ranges, start values, texts and item orders the frame's
// code relies on by index, and a set-up that runs no slot of the frame.

#include "controllers/devicemanager.h"
#include "fakerigcore.h"
#include "messagecapture.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "supplyframetesting.h"
#include "testenvironment.h"
#include "ui_vmqconfigurationframe.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::MessageCapture;

namespace {

// Every object name the frame's code and the connection by name use, with
// its class.
const QList<QPair<const char*, const char*>> FormObjects = {
    {"nameWidget", "QWidget"}, {"name", "QLineEdit"}, {"setNameButton", "QPushButton"},
    {"address", "QLineEdit"}, {"setAddressButton", "QPushButton"}, {"universeSpinBox", "QSpinBox"},
    {"setUniverseButton", "QPushButton"}, {"lumavetNodeCountButton", "QPushButton"},
    {"serialNumberLabel", "QLabel"}, {"macLabel", "QLabel"}, {"protocolLabel", "QLabel"},
    {"deviceTab", "QTabWidget"}, {"vmqComboTab", "QWidget"}, {"vmqTab", "QWidget"},
    {"linkwellProTab", "QWidget"}, {"omnibridgeTab", "QWidget"}, {"vpxTab", "QWidget"},
    {"comboOutput1SpinBox", "QSpinBox"}, {"comboOutput2SpinBox", "QSpinBox"},
    {"comboBaseAddressSpinBox", "QSpinBox"}, {"comboSameAddressCheckBox", "QCheckBox"},
    {"comboRedSpinBox", "QSpinBox"}, {"comboGreenSpinBox", "QSpinBox"}, {"comboBlueSpinBox", "QSpinBox"},
    {"comboProgramButton", "QPushButton"}, {"output1SpinBox", "QSpinBox"}, {"output2SpinBox", "QSpinBox"},
    {"baseAddressSpinBox", "QSpinBox"}, {"sameAddressCheckBox", "QCheckBox"}, {"redSpinBox", "QSpinBox"},
    {"greenSpinBox", "QSpinBox"}, {"blueSpinBox", "QSpinBox"}, {"programButton", "QPushButton"},
    {"normalModeRadioButton", "QRadioButton"}, {"passThroughRadioButton", "QRadioButton"},
    {"DMXbuttonGroup", "QButtonGroup"}, {"powerModeComboBox", "QComboBox"}, {"minSpinBox", "QSpinBox"},
    {"labelNoData", "QLabel"}, {"protocolVersionComboBox", "QComboBox"}, {"readLWProButton", "QPushButton"},
    {"programLWProButton", "QPushButton"}, {"warningMsg", "QLabel"}, {"programAllLWProCheckBox", "QCheckBox"},
    {"raylinkVersionComboBox", "QComboBox"}, {"dmxOffsetSpinBox", "QSpinBox"},
    {"numberOfPortsComboBox", "QComboBox"}, {"numberOfLightsSpinBox", "QSpinBox"},
    {"currentRaylinkVersionLabel", "QLabel"}, {"currentDMXOffsetLabel", "QLabel"},
    {"currentNumberOfPortsLabel", "QLabel"}, {"currentNumberOfLightsLabel", "QLabel"},
    {"readOmnibridgeButton", "QPushButton"}, {"programOmnibridgeButton", "QPushButton"},
    {"programAllOBXCheckBox", "QCheckBox"}, {"currenVivraPlayerShow", "QLabel"}, {"vivraPlayerShow", "QComboBox"},
    {"vpxEffectsStackedWidget", "QStackedWidget"}, {"readVivraPlayerButton", "QPushButton"},
    {"programVivraPlayerButton", "QPushButton"}, {"resetVPXButton", "QPushButton"},
    {"programAllVPXcheckBox", "QCheckBox"}, {"fixedColorPage", "QWidget"}, {"whiteColorPage", "QWidget"},
    {"blackColorPage", "QWidget"}, {"randomColorPage", "QWidget"}, {"colorWashPage", "QWidget"},
    {"chasingRainbowPage", "QWidget"}, {"customRainbowPage", "QWidget"}, {"widget", "QWidget"},
    {"groupBox", "QGroupBox"}, {"groupBox_2", "QGroupBox"}, {"groupBox_8", "QGroupBox"},
    {"groupBox_5", "QGroupBox"}, {"groupBox_3", "QGroupBox"}, {"groupBox_4", "QGroupBox"},
    {"groupBox_6", "QGroupBox"}, {"groupBox_7", "QGroupBox"}, {"scrollArea", "QScrollArea"},
    {"scrollArea_2", "QScrollArea"}, {"scrollArea_3", "QScrollArea"}, {"scrollArea_4", "QScrollArea"},
    {"scrollArea_5", "QScrollArea"}, {"fixedHueSpinBox", "QSpinBox"}, {"fixedSatSpinBox", "QSpinBox"},
    {"fixedIntstSpinBox", "QSpinBox"}, {"currentFixedColor", "QLineEdit"}, {"programFixedColor", "QLineEdit"},
    {"fixedColorPushButton", "QPushButton"}, {"whiteModeComboBox", "QComboBox"},
    {"whiteInensitySpinBox", "QSpinBox"}, {"whiteTemperatureSlider", "QSlider"},
    {"whiteTemperatureSpinBox", "QSpinBox"}, {"whiteTemperatureColor", "QLineEdit"},
    {"currentWhiteTemperatureColor", "QLineEdit"}, {"randColFadeComboBox", "QComboBox"},
    {"randColSaturationSpinBox", "QSpinBox"}, {"randColIntensitySpinBox", "QSpinBox"},
    {"washDirectionComboBox", "QComboBox"}, {"washSaturationSpinBox", "QSpinBox"},
    {"washIntenstiySpinBox", "QSpinBox"}, {"chasingDirectionComboBox", "QComboBox"},
    {"chasingWashSaturationSpinBox", "QSpinBox"}, {"chasingIntensitySpinBox", "QSpinBox"},
    {"chasingWidthSpinBox", "QSpinBox"}, {"customDirectionComboBox", "QComboBox"},
    {"customFadeComboBox", "QComboBox"}, {"customWidthSpinBox", "QSpinBox"},
    {"customColorCountComboBox", "QComboBox"},
};

// Each prefix is joined to Hr, Min or Sec and then SpinBox to form an object name, so "wash" gives
// washHrSpinBox, washMinSpinBox and washSecSpinBox. The class check and the range check both loop
// over this list, so a new prefix needs all three boxes in the form.
const QStringList DurationPrefixes = {"random", "wash", "rainbow", "customRainbow"};

// The read-value labels of the Vivra Player tab, which start "unknown".
QStringList vivraPlayerCurrentLabels()
{
    // The spellings must match the form's object names letter for letter, odd ones included,
    // because the widgets are looked up by these strings. The list feeds both objectsAndClasses,
    // which wants a QLabel, and texts, which wants "unknown", so an entry added here is checked
    // twice.
    QStringList names = {"currenVivraPlayerShow", "currentFixedHue", "currentFixedSat", "currentFixedIntst",
                         "currentWhiteMode", "currentWhiteIntensity", "currentWhiteTemperature",
                         "currentRandColDuration", "currentRandColFade", "currentRandColSaturation",
                         "currentRandColIntensity", "currentWashSpeed", "currentWashDirection",
                         "currentWashSaturation", "currentWashIntensity", "currentChasingSpeed",
                         "currentChasingDirection", "currentChasingSaturation", "currentChasingIntensity",
                         "currentChasingWidth", "currentCustomRainbowSpeed", "currentCustomDirection",
                         "currentCustomFade", "currentCustomWidth", "currentCustomColorCount"};
    // Adds currentCustomColor1 to currentCustomColor6 to the 25 fixed names, which makes 31
    // labels.
    for (int n = 1; n <= 6; ++n)
        names << QStringLiteral("currentCustomColor%1").arg(n);
    return names;
}

// Collects the item texts in index order, so comparing the result with a literal list checks the
// count, the wording and the position of each item at once. A combo box without items gives an
// empty list.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Stands in for the frame while the generated set-up runs on it: its slots
// carry the names of the form's widgets, so the connection by name ties
// them, and each records that it ran.
class SetUpProbe : public QWidget
{
    Q_OBJECT

public:
    // Names are appended in the order the slots run and are not filtered for repeats, so an exact
    // comparison also catches a slot that ran twice or out of turn.
    QStringList ran;

public Q_SLOTS:
    // The connection by name reads the pattern on_<object name>_<signal> from the meta-object, so
    // these must stay declared as slots, with the signal's argument type. Here the object is
    // powerModeComboBox and the signal currentIndexChanged(int). A widget renamed in the form
    // leaves its slot without a match, and Qt then prints a warning.
    void on_powerModeComboBox_currentIndexChanged(int) { ran << QStringLiteral("powerModeComboBox"); }
    void on_vivraPlayerShow_currentIndexChanged(int) { ran << QStringLiteral("vivraPlayerShow"); }
    void on_numberOfPortsComboBox_currentIndexChanged(int) { ran << QStringLiteral("numberOfPortsComboBox"); }
    void on_deviceTab_currentChanged(int) { ran << QStringLiteral("deviceTab"); }
    void on_vpxEffectsStackedWidget_currentChanged(int) { ran << QStringLiteral("vpxEffectsStackedWidget"); }
    void on_comboOutput1SpinBox_valueChanged(int) { ran << QStringLiteral("comboOutput1SpinBox"); }
    void on_fixedSatSpinBox_valueChanged(int) { ran << QStringLiteral("fixedSatSpinBox"); }
    void on_chasingWidthSpinBox_valueChanged(int) { ran << QStringLiteral("chasingWidthSpinBox"); }
    void on_color6IntstSpinBox_valueChanged(int) { ran << QStringLiteral("color6IntstSpinBox"); }
    // Listens to the normal button although the test clicks the other one: the two are exclusive,
    // so checking one toggles the other off.
    void on_normalModeRadioButton_toggled(bool) { ran << QStringLiteral("normalModeRadioButton"); }
};

} // namespace

// Most tests here read one frame that initTestCase builds once, and they expect it in its start
// state. A test that changes a widget must therefore put it back, as lengthLimits does, or work on
// a form of its own, as setUpRunsNoSlot does.
class SupplyConfigFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;
    // Declared after the manager so that it is destroyed first, since it is built with a raw
    // pointer to that manager.
    std::unique_ptr<VMQConfigurationFrame> frame;
    // What was logged while the frame was built, kept so that setUpIsQuiet can judge it later as a
    // test of its own.
    QStringList setUpMessages;

    // Looks the widget up in the shared frame, so it can be used only between initTestCase and
    // cleanupTestCase, while the frame exists.
    template <typename T>
    T* control(const QString& name)
    {
        return SupplyFrameTesting::control<T>(*frame, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The organization and application names decide which store a default QSettings opens.
        // They have to be set before the clear below, so that it empties this test's own store and
        // not another one.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_supplyconfigform"));
        FakeRigcore::reset();
        QSettings().clear();
        // Built only after the fake and the settings have been reset, so nothing left from an
        // earlier run is there when the manager and the frame start up.
        manager = std::make_unique<DeviceManager>();
        // Created after the manager, so the captured lines cover the building of the frame and
        // nothing before it.
        MessageCapture capture;
        frame = std::make_unique<VMQConfigurationFrame>(manager.get(), nullptr);
        // Copied into a member because the capture itself ends with this function.
        setUpMessages = capture.lines();
    }

    void cleanupTestCase()
    {
        // The frame goes before the manager whose pointer it was given.
        frame.reset();
        manager.reset();
    }

    // Nothing in the form is left without a widget to connect to, or the
    // toolkit complains while the frame is built.
    void setUpIsQuiet() { QCOMPARE(setUpMessages, QStringList()); }

    // The generated set-up fills and positions every widget before it
    // connects by name, so no slot runs while the form is built; afterwards
    // the same widgets do reach their slots.
    void setUpRunsNoSlot()
    {
        // The probe takes the frame's place as the parent of the form's widgets and owns them. The
        // form object holds only pointers to them, so it must not be used after the probe is gone.
        // The shared frame is left untouched.
        SetUpProbe probe;
        Ui::VMQConfigurationFrameClass form;
        MessageCapture capture;
        form.setupUi(&probe);
        // An entry here would mean that a widget was filled or positioned after the connection by
        // name, so that its change signal reached a slot during set-up.
        QCOMPARE(probe.ran, QStringList());
        // A probe slot that found no widget of its name would show up here as a warning, so this
        // also proves that the names used in the probe exist in the form.
        QCOMPARE(capture.lines(), QStringList());

        // Qt sends these change signals only when the value really changes, so each new value has
        // to differ from the start value. Here the index moves from 0 to 2.
        form.powerModeComboBox->setCurrentIndex(2);
        form.vivraPlayerShow->setCurrentIndex(5);
        // Index 15 is the last of the 16 entries, port "16". An index past the end would not
        // select an entry.
        form.numberOfPortsComboBox->setCurrentIndex(15);
        // The form opens on tab 4, so going to tab 0 is a real change. If the start tab became 0,
        // this line would send no signal and the comparison below would fail.
        form.deviceTab->setCurrentIndex(0);
        form.vpxEffectsStackedWidget->setCurrentIndex(3);
        // The spin boxes below start at 72, 100, 170 and 100, and 3 lies inside the range of each,
        // so it is stored as given and counts as a change.
        form.comboOutput1SpinBox->setValue(3);
        form.fixedSatSpinBox->setValue(3);
        form.chasingWidthSpinBox->setValue(3);
        form.color6IntstSpinBox->setValue(3);
        // Checking this button makes the exclusive group uncheck the normal one, which sends
        // toggled(false) and reaches the probe's last slot.
        form.passThroughRadioButton->setChecked(true);
        // Ten changes must give exactly ten names in the order of the calls above. The extra
        // parentheses keep the commas of the list from being read as macro arguments.
        QCOMPARE(probe.ran,
                 (QStringList{"powerModeComboBox", "vivraPlayerShow", "numberOfPortsComboBox", "deviceTab",
                              "vpxEffectsStackedWidget", "comboOutput1SpinBox", "fixedSatSpinBox",
                              "chasingWidthSpinBox", "color6IntstSpinBox", "normalModeRadioButton"}));
    }

    // Qt Test calls this function first and then runs objectsAndClasses once for each row, so a
    // missing object is reported under its own name and does not stop the other rows.
    void objectsAndClasses_data()
    {
        // Column names and types must agree with the QFETCH lines in the test function, or the
        // fetch fails at run time.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        for (const auto& object : FormObjects)
            QTest::newRow(object.first) << object.first << object.second;
        // Six custom colours with six widgets each give 36 rows. For n = 3 the first pattern
        // becomes color3HueSpinBox.
        for (int n = 1; n <= 6; ++n) {
            const QList<QPair<const char*, const char*>> row = {{"color%1HueSpinBox", "QSpinBox"},
                                                                 {"color%1SatSpinBox", "QSpinBox"},
                                                                 {"color%1IntstSpinBox", "QSpinBox"},
                                                                 {"pickCustomColor%1Button", "QPushButton"},
                                                                 {"currentColor%1", "QLineEdit"},
                                                                 {"programColor%1", "QLineEdit"}};
            for (const auto& object : row) {
                const QString name = QString::fromLatin1(object.first).arg(n);
                QTest::newRow(qPrintable(name)) << name << object.second;
            }
        }
        for (const QString& prefix : DurationPrefixes) {
            // Four prefixes with three units give 12 rows, for example customRainbowMinSpinBox.
            for (const char* unit : {"Hr", "Min", "Sec"})
                QTest::addRow("%s%sSpinBox", qPrintable(prefix), unit)
                    << prefix + QLatin1String(unit) + QLatin1String("SpinBox") << "QSpinBox";
        }
        for (const QString& name : vivraPlayerCurrentLabels())
            QTest::newRow(qPrintable(name)) << name << "QLabel";
    }

    void objectsAndClasses()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        // Searches for a QObject and not a QWidget because DMXbuttonGroup is a QButtonGroup, which
        // is not a widget.
        QObject* object = frame->findChild<QObject*>(name);
        // Leaves the test function when nothing was found, so the next line never follows a null
        // pointer.
        QVERIFY2(object, qPrintable(name));
        // Compares the exact class name. A cast would also accept a subclass, so promoting a
        // widget in the form to a custom class makes its row fail.
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    }

    // Minimum, maximum and start value of each spin box.
    void spinBoxes_data()
    {
        // The three numbers are minimum, maximum and start value, in that order, and spinBoxes
        // builds its list the same way.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("rangeAndValue");

        // The two VMQ-24xb tabs have the same set of controls, told apart only by the "combo"
        // prefix, so one loop holds both to the same limits.
        for (const char* prefix : {"combo", ""}) {
            const QString p = QString::fromLatin1(prefix);
            // Builds the object name in the form's camel case. With "combo", output1SpinBox
            // becomes comboOutput1SpinBox; with the empty prefix the name stays as it is, because
            // only a prefixed name gets a capital first letter.
            auto field = [&p](const char* name) {
                QString n = QString::fromLatin1(name);
                if (!p.isEmpty())
                    n[0] = n.at(0).toUpper();
                return p + n;
            };
            for (const char* name : {"output1SpinBox", "output2SpinBox"})
                QTest::newRow(qPrintable(field(name))) << field(name) << QList<int>{0, 72, 72};
            QTest::newRow(qPrintable(field("baseAddressSpinBox")))
                << field("baseAddressSpinBox") << QList<int>{1, 170, 1};
            // Together the three rows set the start colour to red 0, green 255, blue 0, which is
            // pure green.
            QTest::newRow(qPrintable(field("redSpinBox"))) << field("redSpinBox") << QList<int>{0, 255, 0};
            QTest::newRow(qPrintable(field("greenSpinBox"))) << field("greenSpinBox") << QList<int>{0, 255, 255};
            QTest::newRow(qPrintable(field("blueSpinBox"))) << field("blueSpinBox") << QList<int>{0, 255, 0};
        }
        QTest::newRow("universe") << "universeSpinBox" << QList<int>{0, 255, 0};
        QTest::newRow("power time") << "minSpinBox" << QList<int>{1, 999999, 1};
        QTest::newRow("DMX base address") << "dmxOffsetSpinBox" << QList<int>{1, 512, 1};
        QTest::newRow("lights per port") << "numberOfLightsSpinBox" << QList<int>{1, 170, 1};
        QTest::newRow("fixed hue") << "fixedHueSpinBox" << QList<int>{0, 359, 0};
        QTest::newRow("fixed saturation") << "fixedSatSpinBox" << QList<int>{0, 100, 100};
        QTest::newRow("fixed intensity") << "fixedIntstSpinBox" << QList<int>{0, 100, 100};
        QTest::newRow("white intensity") << "whiteInensitySpinBox" << QList<int>{0, 100, 100};
        QTest::newRow("white temperature") << "whiteTemperatureSpinBox" << QList<int>{0, 255, 0};
        for (const char* name : {"randColSaturationSpinBox", "randColIntensitySpinBox", "washSaturationSpinBox",
                                 "washIntenstiySpinBox", "chasingWashSaturationSpinBox", "chasingIntensitySpinBox"})
            QTest::newRow(name) << name << QList<int>{0, 100, 100};
        QTest::newRow("chasing width") << "chasingWidthSpinBox" << QList<int>{1, 170, 170};
        QTest::newRow("custom width") << "customWidthSpinBox" << QList<int>{1, 170, 170};
        // The hour box includes 24 and the other two stop at 59, so the three boxes together can
        // show up to 24:59:59, or 89,999 seconds. All start at zero.
        for (const QString& prefix : DurationPrefixes) {
            QTest::newRow(qPrintable(prefix + "Hr")) << prefix + "HrSpinBox" << QList<int>{0, 24, 0};
            QTest::newRow(qPrintable(prefix + "Min")) << prefix + "MinSpinBox" << QList<int>{0, 59, 0};
            QTest::newRow(qPrintable(prefix + "Sec")) << prefix + "SecSpinBox" << QList<int>{0, 59, 0};
        }
        for (int n = 1; n <= 6; ++n) {
            QTest::addRow("colour %d hue", n) << QStringLiteral("color%1HueSpinBox").arg(n) << QList<int>{0, 359, 0};
            QTest::addRow("colour %d saturation", n)
                << QStringLiteral("color%1SatSpinBox").arg(n) << QList<int>{0, 100, 100};
            QTest::addRow("colour %d intensity", n)
                << QStringLiteral("color%1IntstSpinBox").arg(n) << QList<int>{0, 100, 100};
        }
    }

    void spinBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, rangeAndValue);
        auto* box = control<QSpinBox>(name);
        // Comparing the three numbers as one list lets a failure name the first position that
        // differs: 0 for the minimum, 1 for the maximum, 2 for the start value.
        QCOMPARE((QList<int>{box->minimum(), box->maximum(), box->value()}), rangeAndValue);
    }

    void comboItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");

        // The order matters as much as the wording, since the frame works with the index: 2 is the
        // "no data" choice and 3 the "black data" choice.
        QTest::newRow("power mode") << "powerModeComboBox"
                                    << QStringList{"Enable Power", "Disable Power", "Turn off after no data for",
                                                   "Turn off after black data for"};
        QTest::newRow("protocol version") << "protocolVersionComboBox" << QStringList{"Raylink 1", "Raylink 2"};
        QTest::newRow("Raylink mode") << "raylinkVersionComboBox" << QStringList{"1", "2"};
        // The entries run from 1 to 16, so the port count is the index plus one.
        QStringList ports;
        for (int port = 1; port <= 16; ++port)
            ports << QString::number(port);
        QTest::newRow("ports") << "numberOfPortsComboBox" << ports;
        // The position of each show is also the position of its page in the stacked widget, which
        // tabsAndPages checks, so a show can't be moved here alone.
        QTest::newRow("shows") << "vivraPlayerShow"
                               << QStringList{"Fixed Color", "Fixed White", "Black Color", "Random Color",
                                              "Color Wash", "Rainbow Wash", "Chasing", "Custom Show"};
        QTest::newRow("white mode") << "whiteModeComboBox" << QStringList{"RGB", "tK"};
        QTest::newRow("random fade") << "randColFadeComboBox" << QStringList{"Enable", "Disable"};
        QTest::newRow("wash direction") << "washDirectionComboBox" << QStringList{"Forward", "Reverse"};
        QTest::newRow("rainbow direction") << "chasingDirectionComboBox" << QStringList{"Forward", "Reverse"};
        // The row tags follow the show titles the user sees, not the object names. The page
        // customRainbowPage carries the title "Chasing", and chasingRainbowPage carries "Rainbow
        // Wash".
        QTest::newRow("chasing direction") << "customDirectionComboBox" << QStringList{"Forward", "Reverse"};
        QTest::newRow("chasing fade") << "customFadeComboBox" << QStringList{"Enable", "Disable"};
        // The list starts at two colours, so the count is the index plus two: index 0 means 2 and
        // index 4 means 6.
        QTest::newRow("colour count") << "customColorCountComboBox" << QStringList{"2", "3", "4", "5", "6"};
    }

    void comboItems()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto* combo = control<QComboBox>(name);
        QCOMPARE(itemsOf(combo), items);
        // Each of these combo boxes must start on its first entry, which makes the order of the
        // items decide the start choice as well.
        QCOMPARE(combo->currentIndex(), 0);
    }

    // Texts the user reads and the frame compares or replaces.
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("name caption") << "nameLabel" << "Name:";
        QTest::newRow("name") << "name" << "";
        QTest::newRow("address") << "address" << "";
        // "TextLabel" is the text Qt Designer gives a new label, and it stands here until
        // something replaces it.
        QTest::newRow("serial number") << "serialNumberLabel" << "TextLabel";
        QTest::newRow("MAC caption") << "macTextLabel" << "MAC Addr:";
        QTest::newRow("node count") << "lumavetNodeCountButton" << "Node Count";
        QTest::newRow("same address") << "sameAddressCheckBox" << "All Same Address";
        QTest::newRow("combo start colour caption") << "label_11" << "Start Color:";
        QTest::newRow("start colour caption") << "label_4" << "Start Color:";
        QTest::newRow("normal") << "normalModeRadioButton" << "Normal";
        QTest::newRow("backward compatible") << "passThroughRadioButton" << "Backward Compatible";
        QTest::newRow("minutes") << "labelNoData" << "min";
        QTest::newRow("warning") << "warningMsg"
                                 << "Verdalo Pro is disabled because Linkwell Pro is in Backward Compatible Mode";
        QTest::newRow("program all Linkwell Pro") << "programAllLWProCheckBox"
                                                  << "Program All Discovered Linkwell Pro Supplies";
        QTest::newRow("program all Omnibridges") << "programAllOBXCheckBox" << "Program All Discovered Omnibridges";
        QTest::newRow("Omnibridge DMX offset") << "currentDMXOffsetLabel" << "unknown";
        // The space after the colon is part of the text and is compared too.
        QTest::newRow("active effect caption") << "label_17" << "Active Effect: ";
        QTest::newRow("reset") << "resetVPXButton" << "Reset";
        QTest::newRow("program all players") << "programAllVPXcheckBox" << "Program/Reset All Vivra Players";
        // The object numbers run against the captions: label_75 belongs to colour 4 and label_74
        // to colour 5.
        QTest::newRow("colour 4 caption") << "label_75" << "Color 4:";
        QTest::newRow("colour 5 caption") << "label_74" << "Color 5:";
        QTest::newRow("picker has no text") << "pickCustomColor3Button" << "";
        for (const QString& name : vivraPlayerCurrentLabels())
            QTest::newRow(qPrintable(name)) << name << "unknown";
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* widget = control<QWidget>(name);
        // Reading the text as a property works alike for labels, line edits and buttons without a
        // cast to each class. A class without that property would give an empty string, so the
        // rows that expect no text rely on objectsAndClasses to fix the widget's class.
        QCOMPARE(widget->property("text").toString(), text);
    }

    void tabsAndPages()
    {
        auto* tabs = control<QTabWidget>("deviceTab");
        QStringList titles;
        QStringList pages;
        for (int i = 0; i < tabs->count(); ++i) {
            titles << tabs->tabText(i);
            pages << tabs->widget(i)->objectName();
        }
        // Titles and page names are compared separately, so moving a tab, or giving a page another
        // tab's title, is caught even if the number of tabs stays the same.
        QCOMPARE(titles, (QStringList{"VMQ-24xb DMX/Ethernet", "VMQ-24xb DMX", "Linkwell Pro", "Omnibridge",
                                      "Vivra Player"}));
        QCOMPARE(pages, (QStringList{"vmqComboTab", "vmqTab", "linkwellProTab", "omnibridgeTab", "vpxTab"}));
        // Index 4 is the Vivra Player tab, the last of the five.
        QCOMPARE(tabs->currentIndex(), 4);
        QVERIFY(tabs->isEnabled());

        // The show combo box and the effect pages share one index.
        auto* stack = control<QStackedWidget>("vpxEffectsStackedWidget");
        QStringList effectPages;
        QStringList groupTitles;
        for (int i = 0; i < stack->count(); ++i) {
            effectPages << stack->widget(i)->objectName();
            // Takes the title from a group box found inside the page, so each effect page has to
            // contain one.
            groupTitles << stack->widget(i)->findChild<QGroupBox*>()->title();
        }
        QCOMPARE(effectPages, (QStringList{"fixedColorPage", "whiteColorPage", "blackColorPage", "randomColorPage",
                                           "colorWashPage", "chasingRainbowPage", "customRainbowPage", "widget"}));
        // Ties the pages to the combo box: at index 6 the page customRainbowPage has the title
        // "Chasing", and so must item 6. A show added to one side only fails here.
        QCOMPARE(groupTitles, itemsOf(control<QComboBox>("vivraPlayerShow")));
        QCOMPARE(stack->currentIndex(), 0);
    }

    // What starts disabled, checked, read-only or length-limited.
    void startState()
    {
        // These two start disabled while the power mode stands at index 0, "Enable Power", a
        // choice that names no time.
        for (const char* name : {"minSpinBox", "labelNoData"})
            QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
        // A widget counts as enabled only if its parents are enabled too, so these checks also
        // cover the containers around each one.
        for (const char* name : {"nameWidget", "name", "setNameButton", "deviceTab", "powerModeComboBox",
                                 "vpxEffectsStackedWidget", "resetVPXButton", "lumavetNodeCountButton"})
            QVERIFY2(control<QWidget>(name)->isEnabled(), name);

        auto* normal = control<QAbstractButton>("normalModeRadioButton");
        auto* passThrough = control<QAbstractButton>("passThroughRadioButton");
        QVERIFY(normal->isChecked());
        QVERIFY(!passThrough->isChecked());
        auto* group = control<QButtonGroup>("DMXbuttonGroup");
        QVERIFY(group->exclusive());
        // Two buttons in all, and both known ones among them, means that the group holds exactly
        // this pair. A third button would take part in the exclusive choice.
        QCOMPARE(group->buttons().size(), 2);
        QVERIFY(group->buttons().contains(normal) && group->buttons().contains(passThrough));
        for (const char* name : {"comboSameAddressCheckBox", "sameAddressCheckBox", "programAllLWProCheckBox",
                                 "programAllOBXCheckBox", "programAllVPXcheckBox"})
            QVERIFY2(!control<QAbstractButton>(name)->isChecked(), name);

        QCOMPARE(control<QLineEdit>("name")->maxLength(), 30);
        // Fifteen characters is the length of the longest dotted IPv4 address, four groups of
        // three digits with three dots.
        QCOMPARE(control<QLineEdit>("address")->maxLength(), 15);

        // Every colour swatch shows a colour and takes no typing.
        QStringList swatches{"currentFixedColor", "programFixedColor", "whiteTemperatureColor",
                             "currentWhiteTemperatureColor"};
        // Adds a current and a program swatch for each of the six custom colours, 12 names on top
        // of the four above.
        for (int n = 1; n <= 6; ++n)
            swatches << QStringLiteral("currentColor%1").arg(n) << QStringLiteral("programColor%1").arg(n);
        for (const QString& name : swatches)
            QVERIFY2(control<QLineEdit>(name)->isReadOnly(), qPrintable(name));
    }

    void lengthLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        QTest::newRow("name refuses a 31st character") << "name" << QString(31, QLatin1Char('n'))
                                                       << QString(30, QLatin1Char('n'));
        // The typed text has 16 characters. The first 15 already fill the field, so the final "1"
        // is dropped and the rest stays unchanged.
        QTest::newRow("address refuses a 16th character") << "address" << "100.100.100.1001" << "100.100.100.100";
    }

    void lengthLimits()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto* edit = control<QLineEdit>(name);
        // Typing adds to what is already there, so the field has to be empty for the count of
        // characters to be right.
        edit->clear();
        // Sends one key event per character, as a user would, so the limit is met by the last key
        // and not by setting the whole text at once.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
        // Puts back the empty start text, which texts expects of both fields in the shared frame
        // if it is run after this test.
        edit->clear();
    }
};

// The moc output is included after this line because SetUpProbe and SupplyConfigFormTest declare
// Q_OBJECT in a source file and not in a header. Their generated code needs to see the class
// definitions, and SetUpProbe can't be named outside this source file at all.
VERDALO_TEST_MAIN(SupplyConfigFormTest)
#include "tst_supplyconfigform.moc"
