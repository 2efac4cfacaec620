// The fixed colour, colour wash and streak frames on real widgets: their
// settings (load, reset to the defaults, save, and the same values after a
// save and a load), their forms, and their controls driving their effects.

#include "controllers/devicemanager.h"
#include "fakerigcore.h"
#include "lighttests/hsbpickerwidget.h"
#include "lighttests/solidcoloreffect.h"
#include "lighttests/solidcoloreffectframe.h"
#include "lighttests/streakeffect.h"
#include "lighttests/streakeffectframe.h"
#include "lighttests/washeffectframe.h"
#include "testenvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;

namespace {

// The data tables carry these values as plain int, so the QTest columns need no metatype for the
// enum. makeFrame() turns the number back into a frame.
enum Kind { Solid, Wash, Streak };

// The default maps serve twice: as the expected values and, through their keys, as the list of
// settings that stored() reads back. This colour is RGB 64, 255, 64: full green, the rest 255 × (1
// − 0.75) = 63.75, rounded.
const QVariantMap SolidDefaults{{"SOLID_HUE", 120}, {"SOLID_SAT", 75}, {"SOLID_BBRIGNESS", 100}};
// COLORWASH true means wash mode and false rainbow. The hue change of 1 differs from the 10 that
// the freshly built form shows, so a frame has to load its settings before it shows these
// defaults.
const QVariantMap WashDefaults{{"COLORWASH", true},
                               {"COLORWASH_HUE", 1},
                               {"COLORWASH_SATURATION", 100},
                               {"COLORWASH_BRIGHTNESS", 100},
                               {"COLORWASH_COLORCYCLE", 4}};
// Length is in pixels here, while the effect counts channels, three to a pixel. The built form
// starts with length 5 and speed 1, so 4 and 6 can appear only after the settings are loaded or
// reset.
const QVariantMap StreakDefaults{{"FOREGROUND_HUE", 6},   {"FOREGROUND_SAT", 90}, {"FOREGROUND_BRIGHTNESS", 100},
                                 {"BACKGROUND_HUE", 120}, {"BACKGROUND_SAT", 75}, {"BACKGROUND_BRIGHTNESS", 100},
                                 {"STREAK_FOREGROUND", true}, {"STREAK_LENGTH", 4}, {"STREAK_SPEED", 6}};

// Adds to what is already stored: keys that are not in the map keep their values, and an empty map
// changes nothing.
void store(const QVariantMap& values)
{
    // A default-constructed QSettings takes its place from the organization and application names,
    // so initTestCase() has to set them first.
    QSettings settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// The stored values of the given keys, as the settings file would read them.
QVariantMap stored(const QVariantMap& keys)
{
    QSettings settings;
    QVariantMap values;
    // A key that was not saved reads as an empty string, so the comparison with asText() fails for
    // it. Keys beyond the given ones go unnoticed.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        values.insert(it.key(), settings.value(it.key()).toString());
    return values;
}

// Puts expected values into the form that stored() returns, for example 120 as "120" and true as
// "true". Without it a QCOMPARE could fail on the variant's type although the value is right.
QVariantMap asText(const QVariantMap& values)
{
    QVariantMap text;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.insert(it.key(), it.value().toString());
    return text;
}

// What one tick of the frame's effect writes into a zeroed frame for the
// 0-based range.
QByteArray tick(BaseFrame& frame, int startDmx, int endDmx)
{
    // The zeroes matter to the callers, which check that channels outside the range stay at 0.
    unsigned char buffer[512] = {};
    // Starts at a value that is no start code, so a fillBuffer() that leaves it alone is told
    // apart from one that sets 0.
    int startCode = -1;
    const int length = frame.fillBuffer(&startCode, buffer, startDmx, endDmx, 512, false);
    // QCOMPARE and QVERIFY cannot be used here because they return without a value. The empty
    // array reports the failure instead; a caller must check for it, or compare the whole frame,
    // before it indexes into the bytes.
    if (length != 512 || startCode != 0)
        return QByteArray();
    // The explicit length keeps the 512 bytes together; without it the array would end at the
    // first dark channel.
    return QByteArray(reinterpret_cast<const char*>(buffer), 512);
}

// The colour of the pixel whose first channel is at channel.
QColor pixel(const QByteArray& frame, int channel)
{
    // char may be signed, in which case 255 would arrive as -1 and make the QColor invalid; the
    // cast brings back 0 to 255. The frame must hold channel + 2.
    return QColor(quint8(frame.at(channel)), quint8(frame.at(channel + 1)), quint8(frame.at(channel + 2)));
}

// Finds a child at any depth by object name and type. A missing one ends the whole run with its
// name in the message, so callers can use the result without a null check.
template <typename T>
T* control(QWidget& frame, const QString& name)
{
    T* found = frame.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Reads the texts of the edits, not a colour object, so the tests see what the user sees. Text
// that is not a number counts as 0.
QList<int> pickerRgb(QWidget& frame)
{
    return {control<QLineEdit>(frame, "redLineEdit")->text().toInt(),
            control<QLineEdit>(frame, "greenLineEdit")->text().toInt(),
            control<QLineEdit>(frame, "blueLineEdit")->text().toInt()};
}

// Hue, saturation and brightness in the scale of the settings, read from the slider positions, so
// they can be compared directly with stored values.
QList<int> pickerHsb(QWidget& frame)
{
    return {control<QSlider>(frame, "hueSlider")->value(), control<QSlider>(frame, "saturationSlider")->value(),
            control<QSlider>(frame, "brightnessSlider")->value()};
}

// A press and release in the middle of a button, as the user clicks it.
void click(QAbstractButton* button)
{
    // Goes through the button's mouse handling, which needs a shown widget and emits clicked() as
    // well as toggled(); setChecked() would skip the former.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // The selection makes the first key replace the old text; otherwise the digits would be
    // inserted next to it. Keys arrive one by one, so typing 200 passes through 2 and 20, and the
    // edit reports each of them.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

// QTest runs init() and cleanup() around each data row, so a row starts with empty settings and
// its own device manager. A function ending in _data fills the table for the test of the same
// name, and QFETCH must use the column names and types given there.
class LightTestFramesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;

    // Builds the frame and shows it, but loads no settings: until loadLastSettings() the controls
    // hold the form's own values. The frame has no parent and belongs to the caller. It gets a
    // plain pointer to the manager, so it must be gone before cleanup(); a local variable in the
    // test sees to that, also when a check fails and returns early.
    std::unique_ptr<BaseFrame> makeFrame(int kind)
    {
        std::unique_ptr<BaseFrame> frame;
        switch (kind) {
        case Solid:
            frame = std::make_unique<SolidColorEffectFrame>(manager.get(), nullptr);
            break;
        case Wash:
            frame = std::make_unique<WashEffectFrame>(manager.get(), nullptr);
            break;
        // Takes Streak, and also any number that is not in the enum.
        default:
            frame = std::make_unique<StreakEffectFrame>(manager.get(), nullptr);
            break;
        }
        frame->show();
        // Clicks and keys need a window that is really on the screen, and windowHandle() is null
        // before the frame is shown. QVERIFY would not compile in a function that returns a value,
        // hence qFatal.
        if (!QTest::qWaitForWindowExposed(frame.get()))
            qFatal("frame not shown");
        return frame;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These names choose where every QSettings() in the process stores its values. With names
        // of their own the tests, which clear the settings again and again, do not wipe those of
        // an installed application.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_lighttestframes"));
    }

    void init()
    {
        FakeRigcore::reset();
        // Cleared before the manager is built, so that neither it nor a frame can read what the
        // previous row stored.
        QSettings().clear();
        manager = std::make_unique<DeviceManager>();
    }

    // Runs after the test function has returned, when its local frames are already destroyed, so
    // no frame outlives the manager it points to.
    void cleanup() { manager.reset(); }

    // Loading, then saving, writes back what was read, the defaults when
    // nothing was stored; restoring the defaults stores and shows them.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        // The settings present before the frame is made; an empty map stands for a first start.
        // The last column is what must be stored in the end.
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QVariantMap>("saved");

        // The numbers catch a conversion that cuts off: in doubles 29 / 100 × 100 is slightly
        // below 29, so truncating it would save 28.
        const QVariantMap solid{{"SOLID_HUE", 13}, {"SOLID_SAT", 29}, {"SOLID_BBRIGNESS", 57}};
        QTest::newRow("fixed colour, nothing stored") << int(Solid) << QVariantMap() << false << SolidDefaults;
        QTest::newRow("fixed colour, stored") << int(Solid) << solid << false << solid;
        QTest::newRow("fixed colour, reset") << int(Solid) << solid << true << SolidDefaults;

        // Each value differs from its default, so a frame that ignored the stored settings and
        // saved the defaults would fail.
        const QVariantMap wash{{"COLORWASH", false},
                               {"COLORWASH_HUE", 45},
                               {"COLORWASH_SATURATION", 29},
                               {"COLORWASH_BRIGHTNESS", 57},
                               {"COLORWASH_COLORCYCLE", 17}};
        QTest::newRow("wash, nothing stored") << int(Wash) << QVariantMap() << false << WashDefaults;
        QTest::newRow("wash, stored rainbow") << int(Wash) << wash << false << wash;
        QTest::newRow("wash, reset") << int(Wash) << wash << true << WashDefaults;
        // Each number leaves its slider's range: the hue change of 0 rises to 1, saturation falls
        // from 150 to 100, brightness rises from -5 to 0 and the cycle falls from 99 to 30. The
        // held values are the ones saved.
        QTest::newRow("wash, values beyond the sliders are held at their ends")
            << int(Wash)
            << QVariantMap{{"COLORWASH", true},
                           {"COLORWASH_HUE", 0},
                           {"COLORWASH_SATURATION", 150},
                           {"COLORWASH_BRIGHTNESS", -5},
                           {"COLORWASH_COLORCYCLE", 99}}
            << false
            << QVariantMap{{"COLORWASH", true},
                           {"COLORWASH_HUE", 1},
                           {"COLORWASH_SATURATION", 100},
                           {"COLORWASH_BRIGHTNESS", 0},
                           {"COLORWASH_COLORCYCLE", 30}};

        // 13 / 360 × 360 and 29 / 100 × 100 lie just below the whole number.
        const QVariantMap streak{{"FOREGROUND_HUE", 13},   {"FOREGROUND_SAT", 29}, {"FOREGROUND_BRIGHTNESS", 57},
                                 {"BACKGROUND_HUE", 26},   {"BACKGROUND_SAT", 58}, {"BACKGROUND_BRIGHTNESS", 98},
                                 {"STREAK_FOREGROUND", false}, {"STREAK_LENGTH", 3}, {"STREAK_SPEED", 2}};
        QTest::newRow("streak, nothing stored") << int(Streak) << QVariantMap() << false << StreakDefaults;
        QTest::newRow("streak, stored, background edited") << int(Streak) << streak << false << streak;
        // Differs from the row before in the edited colour alone. Both colours have to survive
        // whichever of them the picker shows, since the picker can hold just one at a time.
        QVariantMap foreground = streak;
        foreground["STREAK_FOREGROUND"] = true;
        QTest::newRow("streak, stored, foreground edited") << int(Streak) << foreground << false << foreground;
        QTest::newRow("streak, reset") << int(Streak) << streak << true << StreakDefaults;
        // Length 150 is held at 100 and speed 0 at 1; the other settings stay at their defaults
        // and must not be disturbed.
        QVariantMap outside = StreakDefaults;
        outside["STREAK_LENGTH"] = 150;
        outside["STREAK_SPEED"] = 0;
        QVariantMap held = StreakDefaults;
        held["STREAK_LENGTH"] = 100;
        held["STREAK_SPEED"] = 1;
        QTest::newRow("streak, length and speed beyond the spin boxes") << int(Streak) << outside << false << held;
    }

    void settingsRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QVariantMap, before);
        QFETCH(bool, reset);
        QFETCH(QVariantMap, saved);

        store(before);
        std::unique_ptr<BaseFrame> frame = makeFrame(kind);
        if (reset) {
            frame->loadDefaultSettings();
            // Checked before saveLastSettings() is called: restoring the defaults has to store
            // them by itself, not wait for the next save.
            QCOMPARE(stored(saved), asText(saved));
        } else {
            frame->loadLastSettings();
        }
        // Without this the values from store() or from the reset would still be there, and the
        // check below would pass even if saving wrote nothing.
        QSettings().clear();

        frame->saveLastSettings();
        QCOMPARE(stored(saved), asText(saved));

        // The next start reads and writes the same values again.
        std::unique_ptr<BaseFrame> next = makeFrame(kind);
        // Reads what the first frame saved. A value that lost one on the way, such as 29 becoming
        // 28, would drift further with each start; a second pass with the same result rules that
        // out.
        next->loadLastSettings();
        QSettings().clear();
        next->saveLastSettings();
        QCOMPARE(stored(saved), asText(saved));
    }

    void forms_data()
    {
        // A row names either the form itself, whose text is the window title, or one of its
        // children, whose text is the caption.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("fixed colour: form") << int(Solid) << "SolidColorEffectFrameClass" << "SolidColorEffectFrame";
        QTest::newRow("fixed colour: log button") << int(Solid) << "logColorButton" << "Log Color";
        QTest::newRow("wash: form") << int(Wash) << "WashEffectFrameClass" << "WashEffectFrame";
        QTest::newRow("wash: wash radio") << int(Wash) << "m_washRadio" << "Color Wash";
        QTest::newRow("wash: rainbow radio") << int(Wash) << "m_rainbowRadio" << "Rainbow";
        QTest::newRow("wash: cycle caption") << int(Wash) << "label_4" << "Color cycle in:";
        QTest::newRow("wash: hue caption") << int(Wash) << "m_hueChangeLabel" << "Hue change:";
        QTest::newRow("wash: saturation caption") << int(Wash) << "label_6" << "Saturation:";
        QTest::newRow("wash: brightness caption") << int(Wash) << "label_7" << "Brightness:";
        QTest::newRow("streak: form") << int(Streak) << "StreakEffectFrameClass" << "StreakEffectFrame";
        QTest::newRow("streak: colour caption") << int(Streak) << "label_2" << "Color:";
        QTest::newRow("streak: foreground radio") << int(Streak) << "foregroundRadioButton" << "Foreground";
        QTest::newRow("streak: background radio") << int(Streak) << "backgroundRadioButton" << "Background";
        QTest::newRow("streak: pixels caption") << int(Streak) << "nodes_label" << "Pixels:";
        QTest::newRow("streak: speed caption") << int(Streak) << "nodes_label_3" << "Speed:";
    }

    void forms()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, text);

        std::unique_ptr<BaseFrame> frame = makeFrame(kind);
        // findChild() looks at children and never returns the frame itself, so the form's own row
        // needs this branch. It also checks the minimum size, once for each kind of frame.
        if (frame->objectName() == name) {
            QCOMPARE(frame->windowTitle(), text);
            QCOMPARE(frame->minimumSize(), QSize(550, 319));
            return;
        }
        QWidget* widget = frame->findChild<QWidget*>(name);
        QVERIFY(widget);
        // Labels and buttons share no base class with a text() method, but both have a text
        // property. A widget without one gives an empty string and fails the comparison.
        QCOMPARE(widget->property("text").toString(), text);
    }

    // The picker's colour, however it is chosen, is the effect's colour on
    // the outputs, what "Log Color" reports and what the RGB controls show.
    void solidColourFollowsThePicker_data()
    {
        // The action is the object name of the control to use, and its ending, Slider or LineEdit,
        // decides how the argument is entered. "none" and "field" are handled apart.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QList<int>>("rgb");

        QTest::newRow("first start: the default colour") << "none" << QVariant() << QList<int>{64, 255, 64};
        // Turning the hue from 120 to 240 moves the full channel from green to blue; saturation 75
        // keeps the other two at 64.
        QTest::newRow("hue slider to 240") << "hueSlider" << QVariant(240) << QList<int>{64, 64, 255};
        // Half of 255 is 127.5, rounded to 128 for green; a quarter of that leaves 32 for red and
        // blue.
        QTest::newRow("brightness slider to 50") << "brightnessSlider" << QVariant(50) << QList<int>{32, 128, 32};
        // At saturation 20 the weaker channels rise to 255 × 0.8 = 204.
        QTest::newRow("saturation typed") << "saturationLineEdit" << QVariant("20") << QList<int>{204, 255, 204};
        // Typing one channel leaves the other two of the default colour as they were: 64, 255, 64
        // becomes 200, 255, 64.
        QTest::newRow("red typed") << "redLineEdit" << QVariant("200") << QList<int>{200, 255, 64};
        // The corner stands for hue 0 at full saturation, and the brightness of 100 comes from the
        // defaults, which gives pure red.
        QTest::newRow("click at the field's top left corner") << "field" << QVariant() << QList<int>{255, 0, 0};
    }

    void solidColourFollowsThePicker()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, argument);
        QFETCH(QList<int>, rgb);

        std::unique_ptr<BaseFrame> frame = makeFrame(Solid);
        // The settings are empty, so this loads the default colour, the starting point of each
        // row.
        frame->loadLastSettings();
        if (action == QLatin1String("field")) {
            // Through the window: a click at the widget's own (0, 0) would
            // land in its middle.
            QWidget* field = control<QWidget>(*frame, "HSBwidget");
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              field->mapTo(frame.get(), QPoint()));
        } else if (action.endsWith(QLatin1String("Slider"))) {
            control<QSlider>(*frame, action)->setValue(argument.toInt());
        } else if (action.endsWith(QLatin1String("LineEdit"))) {
            typeInto(control<QLineEdit>(*frame, action), argument.toString());
        }
        // Created after the action, so the count of one below concerns the button press and not
        // messages from changing the colour.
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));

        click(control<QPushButton>(*frame, "logColorButton"));

        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().first().toString(),
                 QStringLiteral("Color: %1, %2, %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
        QCOMPARE(pickerRgb(*frame), rgb);
        // Range 1–5: channel 1 is green, 3 red; 0 and 6 on stay dark.
        const QByteArray sent = tick(*frame, 1, 5);
        QByteArray expected(512, 0);
        // The colour order is counted from channel 0, not from the start of the range: channel 4
        // gives 4 % 3 = 1, green, although it is the fourth channel sent. Comparing the full 512
        // bytes also catches anything written outside the range.
        for (int channel = 1; channel <= 5; ++channel)
            expected[channel] = char(rgb[channel % 3]);
        QCOMPARE(sent, expected);
    }

    // Pins down the state between construction and loading. The form starts in wash mode with a
    // hue change of 10, and the three hue change controls are disabled because that mode does not
    // use them.
    void washFrameAsBuilt()
    {
        std::unique_ptr<BaseFrame> frame = makeFrame(Wash);
        const QList<QPair<const char*, const char*>> shown{{"m_secondsLabel", "4 seconds"},
                                                           {"m_degreesLabel", "10 degrees"},
                                                           {"m_saturationLabel", "100"},
                                                           {"m_brightnessLabel", "100"}};
        for (const auto& label : shown)
            QCOMPARE(control<QLabel>(*frame, label.first)->text(), QString::fromLatin1(label.second));
        QCOMPARE(control<QSlider>(*frame, "m_hueChangeSlider")->value(), 10);
        QVERIFY(control<QRadioButton>(*frame, "m_washRadio")->isChecked());
        for (const char* name : {"m_hueChangeLabel", "m_hueChangeSlider", "m_degreesLabel"})
            QVERIFY2(!control<QWidget>(*frame, name)->isEnabled(), name);

        // With nothing stored this applies the default hue change of 1, which moves the slider
        // from 10 and switches the label to the singular.
        frame->loadLastSettings();
        QCOMPARE(control<QLabel>(*frame, "m_degreesLabel")->text(), QStringLiteral("1 degree"));
        QCOMPARE(control<QSlider>(*frame, "m_hueChangeSlider")->value(), 1);
    }

    void washLabels_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");

        // The rows with 1 check the singular for seconds and degrees; saturation and brightness
        // show the bare number, also for 1 and 0.
        QTest::newRow("cycle 1") << "m_cycleTimeSlider" << 1 << "m_secondsLabel" << "1 second";
        QTest::newRow("cycle 17") << "m_cycleTimeSlider" << 17 << "m_secondsLabel" << "17 seconds";
        // The loaded default is already 1, so setValue(1) changes nothing and emits no
        // valueChanged(). The text checked here comes from loading the settings.
        QTest::newRow("hue change 1") << "m_hueChangeSlider" << 1 << "m_degreesLabel" << "1 degree";
        QTest::newRow("hue change 90") << "m_hueChangeSlider" << 90 << "m_degreesLabel" << "90 degrees";
        QTest::newRow("saturation 40") << "m_rainbowSaturationSlider" << 40 << "m_saturationLabel" << "40";
        QTest::newRow("saturation 1") << "m_rainbowSaturationSlider" << 1 << "m_saturationLabel" << "1";
        QTest::newRow("brightness 0") << "m_rainbowBrightnessSlider" << 0 << "m_brightnessLabel" << "0";
    }

    void washLabels()
    {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, text);

        std::unique_ptr<BaseFrame> frame = makeFrame(Wash);
        frame->loadLastSettings();
        // Set from code, a slider takes the value even while it is disabled, as the hue change
        // slider is in wash mode.
        control<QSlider>(*frame, slider)->setValue(value);
        QCOMPARE(control<QLabel>(*frame, label)->text(), text);
    }

    // The sliders and the mode reach the colours of the next tick. One tick
    // of the default 50 ms timer is 1/20 of a 1-second cycle: hue 18.
    void washControlsDriveTheEffect_data()
    {
        QTest::addColumn<bool>("rainbow");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<int>("hueChange");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QList<int>>("hues"); // of the first two pixels; -1 for grey
        QTest::addColumn<int>("value");       // 0–255, of every pixel

        QTest::newRow("wash, 1 s cycle") << false << 1 << 1 << 100 << 100 << QList<int>{18, 18} << 255;
        // A tick of 50 ms is 1/200 of ten seconds, and 360 / 200 = 1.8 rounds to hue 2.
        QTest::newRow("wash, 10 s cycle") << false << 10 << 1 << 100 << 100 << QList<int>{2, 2} << 255;
        QTest::newRow("wash ignores the hue change") << false << 1 << 90 << 100 << 100 << QList<int>{18, 18} << 255;
        // The first pixel is already one step ahead of the wash hue: 18 + 90 = 108, and the second
        // 18 + 180 = 198. The next row follows the same sum with 30: 48 and 78.
        QTest::newRow("rainbow, 90 degrees a pixel")
            << true << 1 << 90 << 100 << 100 << QList<int>{108, 198} << 255;
        QTest::newRow("rainbow, 30 degrees a pixel") << true << 1 << 30 << 100 << 100 << QList<int>{48, 78} << 255;
        // Without saturation the pixels are grey, for which QColor reports hue -1. The value is
        // 255 × 0.4 = 102.
        QTest::newRow("no saturation, 40 percent brightness")
            << false << 1 << 1 << 0 << 40 << QList<int>{-1, -1} << 102;
        // Half of 255 is 127.5, which has to round up to 128.
        QTest::newRow("half brightness") << false << 1 << 1 << 100 << 50 << QList<int>{18, 18} << 128;
    }

    void washControlsDriveTheEffect()
    {
        QFETCH(bool, rainbow);
        QFETCH(int, cycle);
        QFETCH(int, hueChange);
        QFETCH(int, saturation);
        QFETCH(int, brightness);
        QFETCH(QList<int>, hues);
        QFETCH(int, value);

        std::unique_ptr<BaseFrame> frame = makeFrame(Wash);
        // From the other mode and other values, so each control must act.
        frame->loadLastSettings();
        click(control<QRadioButton>(*frame, rainbow ? "m_rainbowRadio" : "m_washRadio"));
        control<QSlider>(*frame, "m_cycleTimeSlider")->setValue(cycle);
        control<QSlider>(*frame, "m_rainbowSaturationSlider")->setValue(saturation);
        control<QSlider>(*frame, "m_rainbowBrightnessSlider")->setValue(brightness);
        QSlider* hueSlider = control<QSlider>(*frame, "m_hueChangeSlider");
        hueSlider->setEnabled(true); // the slider holds its value in wash mode too
        hueSlider->setValue(hueChange);

        // Channels 0 to 5 hold exactly two pixels. The effect advances with the tick, so the first
        // one after the controls are set carries the hues in the table.
        const QByteArray sent = tick(*frame, 0, 5);
        QVERIFY(!sent.isEmpty());
        for (int i = 0; i < 2; ++i) {
            const QColor color = pixel(sent, 3 * i);
            // The hue is computed back from three bytes, which cannot hold each degree exactly, so
            // one degree of difference is allowed. The value needs no such margin, as it is simply
            // the largest byte.
            QVERIFY2(qAbs(color.hsvHue() - hues[i]) <= 1,
                     QByteArray::number(i) + ": hue " + QByteArray::number(color.hsvHue()));
            QCOMPARE(color.value(), value);
        }
        // The range ends at channel 5, so the remaining 506 channels must still be 0.
        QVERIFY(sent.mid(6) == QByteArray(512 - 6, 0));
    }

    void washModes_data()
    {
        // Either the object name of the radio button to press or "stored" with the value of
        // COLORWASH to load.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("rainbow");

        QTest::newRow("Rainbow pressed") << "m_rainbowRadio" << true;
        QTest::newRow("Color Wash pressed after Rainbow") << "m_washRadio" << false;
        QTest::newRow("COLORWASH false at start-up") << "stored false" << true;
        QTest::newRow("COLORWASH true at start-up") << "stored true" << false;
    }

    void washModes()
    {
        QFETCH(QString, how);
        QFETCH(bool, rainbow);

        std::unique_ptr<BaseFrame> frame = makeFrame(Wash);
        if (how.startsWith(QLatin1String("stored"))) {
            QSettings().setValue(QStringLiteral("COLORWASH"), how.endsWith(QLatin1String("true")));
            QSettings().setValue(QStringLiteral("COLORWASH_HUE"), 60);
            frame->loadLastSettings();
        } else {
            // Stores the mode opposite to the one about to be pressed: for Rainbow it is true,
            // which starts in wash mode. The click therefore has to change something to pass.
            QSettings().setValue(QStringLiteral("COLORWASH"), rainbow);
            // With 60 degrees between neighbouring pixels a rainbow gives them clearly different
            // colours, which the last check depends on.
            QSettings().setValue(QStringLiteral("COLORWASH_HUE"), 60);
            frame->loadLastSettings();
            click(control<QRadioButton>(*frame, how));
        }

        QCOMPARE(control<QRadioButton>(*frame, "m_rainbowRadio")->isChecked(), rainbow);
        QCOMPARE(control<QRadioButton>(*frame, "m_washRadio")->isChecked(), !rainbow);
        // The hue change controls are usable in rainbow mode and disabled in wash mode, whether
        // the mode came from a click or from the settings.
        for (const char* name : {"m_hueChangeLabel", "m_hueChangeSlider", "m_degreesLabel"})
            QVERIFY2(control<QWidget>(*frame, name)->isEnabled() == rainbow, name);
        const QByteArray sent = tick(*frame, 0, 5);
        // In wash mode both pixels share one colour, in rainbow mode they differ, so the effect
        // itself has followed the mode and not just the buttons.
        QCOMPARE(pixel(sent, 0) != pixel(sent, 3), rainbow);
    }

    // The longest streak is one pixel less than the range holds; a shorter
    // range shortens it, and a reversed one changes nothing.
    void streakLengthFollowsTheRange_data()
    {
        QTest::addColumn<QList<int>>("ranges"); // first and last channel, pairs in turn
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("position"); // and start position

        // 24 channels are 8 pixels, less one makes 7. The form's length of 5 fits and stays.
        QTest::newRow("24 channels allow 7 pixels") << QList<int>{0, 23} << 7 << 5 << 0;
        // 12 channels are 4 pixels, so at most 3; the length of 5 is pulled down with the maximum.
        QTest::newRow("then 12 channels: 3") << QList<int>{0, 23, 0, 11} << 3 << 3 << 0;
        // Too short for a whole pixel, yet the maximum does not go below 1. The position follows
        // the first channel of the range.
        QTest::newRow("one channel") << QList<int>{5, 5} << 1 << 1 << 5;
        QTest::newRow("two channels from 0") << QList<int>{0, 1} << 1 << 1 << 0;
        // 512 channels hold 170 whole pixels, so the range would allow 169; the spin box stops at
        // 100.
        QTest::newRow("whole frame: at most 100") << QList<int>{0, 511} << 100 << 5 << 0;
        // The second pair runs from 20 down to 3. Maximum 7 and position 6 still belong to the
        // first pair, 6 to 29.
        QTest::newRow("reversed range changes nothing") << QList<int>{6, 29, 20, 3} << 7 << 5 << 6;
        // The short range cuts 5 to 3; the long one afterwards raises the maximum but does not
        // bring the 5 back.
        QTest::newRow("a longer range keeps the length") << QList<int>{0, 11, 0, 511} << 100 << 3 << 0;
    }

    void streakLengthFollowsTheRange()
    {
        QFETCH(QList<int>, ranges);
        QFETCH(int, maximum);
        QFETCH(int, pixels);
        QFETCH(int, position);

        std::unique_ptr<BaseFrame> frame = makeFrame(Streak);
        auto* streak = frame->findChild<StreakEffect*>();
        QCOMPARE(streak->streakLength(), 15); // the form's 5 pixels
        // Applies the pairs in order to the same frame, so later ranges meet the length that
        // earlier ones left.
        for (int i = 0; i < ranges.size(); i += 2)
            frame->handleNewDmxRange(ranges[i], ranges[i + 1]);

        QSpinBox* length = control<QSpinBox>(*frame, "lengthSpinBox");
        QCOMPARE(length->maximum(), maximum);
        QCOMPARE(length->value(), pixels);
        // The spin box counts pixels and the effect channels, so the two must keep the ratio of
        // three.
        QCOMPARE(streak->streakLength(), 3 * pixels);
        QCOMPARE(streak->streakPosition(), position);
        QCOMPARE(streak->streakStartPosition(), position);
    }

    // The user's keys on the spin boxes, and stored values, set the effect;
    // it runs with what the spin box shows.
    void streakSpinBoxesDriveTheEffect_data()
    {
        QTest::addColumn<QString>("spinBox");
        QTest::addColumn<QString>("keys"); // "+" for Up, "-" for Down, digits typed over the value
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("length"); // channels

        // The built form has speed 1 and length 5, so one step up gives 2 while the effect keeps
        // its 15 channels.
        QTest::newRow("speed up") << "speedSpinBox" << "+" << 2 << 15;
        QTest::newRow("speed typed") << "speedSpinBox" << "5" << 5 << 15;
        // The spin box ends at 6, so the 9 is not taken and the speed stays at 1.
        QTest::newRow("speed typed beyond 6") << "speedSpinBox" << "9" << 1 << 15;
        QTest::newRow("length down") << "lengthSpinBox" << "-" << 1 << 12;
        QTest::newRow("length typed") << "lengthSpinBox" << "7" << 1 << 21;
        // The stored 10 pixels exceed the 7 that 24 channels allow, so the effect gets 7 × 3 = 21.
        // No speed is stored, which brings in the default of 6.
        QTest::newRow("stored length beyond the range") << "stored" << "" << 6 << 21;
    }

    void streakSpinBoxesDriveTheEffect()
    {
        QFETCH(QString, spinBox);
        QFETCH(QString, keys);
        QFETCH(int, speed);
        QFETCH(int, length);

        std::unique_ptr<BaseFrame> frame = makeFrame(Streak);
        // Set before keys or settings arrive, because it fixes the largest length at 7 pixels.
        frame->handleNewDmxRange(0, 23);
        auto* streak = frame->findChild<StreakEffect*>();
        if (spinBox == QLatin1String("stored")) {
            QSettings().setValue(QStringLiteral("STREAK_LENGTH"), 10);
            frame->loadLastSettings();
        } else {
            auto* box = control<QSpinBox>(*frame, spinBox);
            box->setFocus();
            if (keys == QLatin1String("+")) {
                QTest::keyClick(box, Qt::Key_Up);
            } else if (keys == QLatin1String("-")) {
                QTest::keyClick(box, Qt::Key_Down);
            } else {
                // Without the selection the typed digit would join the old one, giving 57 or 75
                // instead of 7.
                box->selectAll();
                QTest::keyClicks(box, keys);
            }
        }

        QCOMPARE(streak->streakSpeed(), speed);
        QCOMPARE(streak->streakLength(), length);
        // Reading the spin boxes as well as the effect shows that a refused or held value leaves
        // the two in agreement.
        QCOMPARE(control<QSpinBox>(*frame, "speedSpinBox")->value(), speed);
        QCOMPARE(control<QSpinBox>(*frame, "lengthSpinBox")->value() * 3, length);
    }

    // The radio buttons choose which colour the picker shows and edits.
    void streakColourChoice()
    {
        // STREAK_FOREGROUND is left out, so its default, true, makes the picker start with the
        // foreground colour. The two colours differ in hue, and a mix-up would show at once.
        store({{"FOREGROUND_HUE", 0}, {"FOREGROUND_SAT", 100}, {"FOREGROUND_BRIGHTNESS", 100},
               {"BACKGROUND_HUE", 240}, {"BACKGROUND_SAT", 50}, {"BACKGROUND_BRIGHTNESS", 80}});
        std::unique_ptr<BaseFrame> frame = makeFrame(Streak);
        frame->loadLastSettings();
        auto* streak = frame->findChild<StreakEffect*>();
        QCOMPARE(pickerHsb(*frame), (QList<int>{0, 100, 100}));
        QCOMPARE(pickerRgb(*frame), (QList<int>{255, 0, 0}));

        click(control<QRadioButton>(*frame, "backgroundRadioButton"));
        QVERIFY(control<QRadioButton>(*frame, "backgroundRadioButton")->isChecked());
        // Switching has to load the background into the picker without writing the foreground's
        // values over it.
        QCOMPARE(pickerHsb(*frame), (QList<int>{240, 50, 80}));

        control<QSlider>(*frame, "hueSlider")->setValue(120);
        QCOMPARE((QList<int>{streak->backgroundHue(), streak->backgroundSaturation(), streak->backgroundBrightness()}),
                 (QList<int>{120, 50, 80}));
        // The percentages become bytes: 50 gives 127.5, rounded to 128, and 80 gives 204. The
        // foreground checked next must not have followed the edit.
        QCOMPARE(streak->backgroundColor()->rgb(), QColor::fromHsv(120, 128, 204).rgb());
        QCOMPARE((QList<int>{streak->foregroundHue(), streak->foregroundSaturation(), streak->foregroundBrightness()}),
                 (QList<int>{0, 100, 100}));

        click(control<QRadioButton>(*frame, "foregroundRadioButton"));
        QCOMPARE(pickerHsb(*frame), (QList<int>{0, 100, 100}));
        // Blue added to the red foreground gives 255, 0, 255. This enters the colour through the
        // RGB edits, where the background was changed through a slider.
        typeInto(control<QLineEdit>(*frame, "blueLineEdit"), QStringLiteral("255"));
        QCOMPARE(streak->foregroundColor()->rgb(), qRgb(255, 0, 255));
        QCOMPARE(streak->backgroundHue(), 120);

        // The streak draws both: background over the range, the streak from
        // its position.
        frame->handleNewDmxRange(0, 11);
        // One pixel of streak covers channels 0 to 2, so the pixel at 3 already shows the
        // background. The range comes first because it sets the limit of this spin box.
        control<QSpinBox>(*frame, "lengthSpinBox")->setValue(1);
        control<QSpinBox>(*frame, "speedSpinBox")->setValue(1);
        const QByteArray sent = tick(*frame, 0, 11);
        QCOMPARE(pixel(sent, 0).rgb(), qRgb(255, 0, 255));
        QCOMPARE(pixel(sent, 3).rgb(), streak->backgroundColor()->rgb());
        QCOMPARE(pixel(sent, 9).rgb(), streak->backgroundColor()->rgb());
    }

    // Becoming current puts the streak back at the first channel of the
    // controller manager's range.
    void streakRestartsWhenPrepared()
    {
        std::unique_ptr<BaseFrame> frame = makeFrame(Streak);
        // Calls the slot by name, which works whatever its access level, and returns false if no
        // such method exists. It gives the manager the range 9 to 50.
        QVERIFY(QMetaObject::invokeMethod(manager.get(), "handleDmxRangeChanged", Q_ARG(int, 9), Q_ARG(int, 50)));
        auto* streak = frame->findChild<StreakEffect*>();
        // Moves the streak away from channel 9, so that finding it there afterwards proves
        // prepareFrame() put it back.
        streak->setPosition(30);

        frame->prepareFrame(false, false);

        QCOMPARE(streak->streakPosition(), 9);
    }
};

VERDALO_TEST_MAIN(LightTestFramesTest)
#include "tst_lighttestframes.moc"
