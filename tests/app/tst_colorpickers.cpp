// The colour pickers on real widgets: the field's coordinates and painting,
// the preview patch, the picker keeping its thirteen controls in step with
// one hsbColorChanged per user change, and the dialog's report.

#include "common/prompts.h"
#include "lighttests/colorpatch.h"
#include "lighttests/colorpickerdialog.h"
#include "lighttests/hsbpickerwidget.h"
#include "lighttests/hsbwidget.h"
#include "promptscript.h"
#include "testenvironment.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QtTest>

using Verdalo::Testing::PromptScript;

namespace {

// The order matters: verifyControls() walks this list beside the red, green, blue, hue, saturation
// and brightness numbers. Each name is also the start of two object names, so "red" leads to
// "redSlider" and "redLineEdit".
const char* const Channels[] = {"red", "green", "blue", "hue", "saturation", "brightness"};

// Gives null if the picker has no slider of that name. The callers use the result at once, so the
// names in the form and in Channels must agree.
QSlider* slider(QWidget& picker, const char* channel)
{
    return picker.findChild<QSlider*>(QLatin1String(channel) + QLatin1String("Slider"));
}

QLineEdit* lineEdit(QWidget& picker, const char* channel)
{
    return picker.findChild<QLineEdit*>(QLatin1String(channel) + QLatin1String("LineEdit"));
}

HsbWidget* field(QWidget& picker)
{
    return picker.findChild<HsbWidget*>(QStringLiteral("HSBwidget"));
}

// Hue, saturation and brightness through the picker's own slots, as the
// frames and the dialog set them.
void setHsb(HSBPickerWidget& picker, const QList<int>& hsb)
{
    // These are direct slot calls, not slider moves, and they can emit hsbColorChanged. Tests that
    // count signals therefore call setHsb() before they create their spies.
    picker.on_hueSlider_valueChanged(hsb[0]);
    picker.on_saturationSlider_valueChanged(hsb[1]);
    picker.on_brightnessSlider_valueChanged(hsb[2]);
}

// Selects the whole line edit and types over it, one key at a time.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // With everything selected, the first key replaces the old text and the later ones append.
    // Typing 200 thus passes through 2 and 20, which is why one entry can give three changes.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Every control of each channel shows the same number, and the member
// behind it agrees.
void verifyControls(HSBPickerWidget& picker, const QList<int>& rgb, const QList<int>& hsb)
{
    // Joined in the order of Channels, so index 0 to 2 is RGB and 3 to 5 is HSB.
    const QList<int> expected = rgb + hsb;
    for (int i = 0; i < 6; ++i) {
        const QByteArray what = QByteArray(Channels[i]);
        // A failed check returns from this helper only. The calling test is marked as failed but
        // goes on with its next statement.
        QVERIFY2(slider(picker, Channels[i])->value() == expected[i],
                 what + " slider " + QByteArray::number(slider(picker, Channels[i])->value()));
        QVERIFY2(lineEdit(picker, Channels[i])->text() == QString::number(expected[i]),
                 what + " line edit " + lineEdit(picker, Channels[i])->text().toLatin1());
    }
    QCOMPARE((QList<int>{picker.hue(), picker.saturation(), picker.brightness()}), hsb);
}

// Takes the arguments of one recorded hsbColorChanged or valueChanged signal: hue, saturation and
// brightness, as fractions.
void verifyFractions(const QList<QVariant>& actual, const QList<qreal>& expected)
{
    QCOMPARE(actual.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const qreal value = actual[i].toReal();
        // The tolerance lets the tables hold rounded numbers, such as 0.6667 for 240 / 360, which
        // is off by about 0.00003.
        QVERIFY2(qAbs(value - expected[i]) < 1e-4,
                 QByteArray::number(i) + ": " + QByteArray::number(value, 'g', 10) + " expected " +
                     QByteArray::number(expected[i], 'g', 10));
    }
}

// Renders the widget with its children afresh on each call, so two calls around a change show the
// state before and after it.
QRgb pixel(QWidget& widget, QPoint at)
{
    return widget.grab().toImage().pixel(at);
}

// One step per channel is allowed, because a half such as 255 * 0.5 = 127.5 may be painted as 127
// or 128.
bool near(QRgb actual, QRgb expected)
{
    return qAbs(qRed(actual) - qRed(expected)) <= 1 && qAbs(qGreen(actual) - qGreen(expected)) <= 1 &&
           qAbs(qBlue(actual) - qBlue(expected)) <= 1;
}

QByteArray describe(QRgb rgb)
{
    return QColor(rgb).name().toLatin1();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once per row.
class ColorPickersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A default-constructed QSettings takes its location from these two names, so they must be
        // set before the first one is made. They also keep the tests' settings apart from those
        // stored under other names.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_colorpickers"));
    }

    // Runs before each test function and each data row. Without it the hue and saturation stored
    // by one startState() row would still be there for the pickers made later.
    void init() { QSettings().clear(); }

    void pointToHsb_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<qreal>("hue");
        QTest::addColumn<qreal>("saturation");

        QTest::newRow("top left") << QPoint(0, 0) << 0.0 << 1.0;
        // On the 200 x 100 field hue is x / 200 and saturation is 1 - y / 100, so x 100 gives 0.5
        // and y 75 gives 0.25. Saturation is highest at the top.
        QTest::newRow("inside") << QPoint(100, 75) << 0.5 << 0.25;
        // x 200 would give hue 1.0, the same red as 0. It is held at 0.9999, so hue stays below a
        // full turn.
        QTest::newRow("right edge") << QPoint(200, 50) << 0.9999 << 0.5;
        QTest::newRow("beyond right and bottom") << QPoint(250, 150) << 0.9999 << 0.0;
        // Saturation would come out as 1.05 and hue below 0; both are held at the ends of their
        // ranges.
        QTest::newRow("above and left") << QPoint(-5, -5) << 0.0 << 1.0;
        QTest::newRow("last pixel") << QPoint(199, 99) << 0.995 << 0.01;
    }

    void pointToHsb()
    {
        QFETCH(QPoint, point);
        QFETCH(qreal, hue);
        QFETCH(qreal, saturation);

        HsbWidget widget;
        widget.resize(200, 100);
        // -1 lies outside both ranges, so a result that was not written cannot pass for a real
        // one.
        qreal h = -1;
        qreal s = -1;
        QVERIFY(widget.pointToHsb(point.x(), point.y(), &h, &s));
        QCOMPARE(h, hue);
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to almost nothing
        // near 0. Adding 1.0 to both sides keeps it usable for the rows that expect 0.0 and 0.01.
        QCOMPARE(s + 1.0, saturation + 1.0); // 1.0 − 0.99 is not exactly 0.01
    }

    void hsbToPoint_data()
    {
        QTest::addColumn<qreal>("hue");
        QTest::addColumn<qreal>("saturation");
        QTest::addColumn<QPoint>("point");

        // The reverse of pointToHsb(): x is 0.5 * 200 = 100 and y is (1 - 0.25) * 100 = 75.
        QTest::newRow("inside") << 0.5 << 0.25 << QPoint(100, 75);
        QTest::newRow("top left") << 0.0 << 1.0 << QPoint(0, 0);
        // 0.9999 * 200 = 199.98 is cut to 199, not rounded to 200. Saturation 0 gives y 100, one
        // row below the last pixel row of the field.
        QTest::newRow("far corner") << 0.9999 << 0.0 << QPoint(199, 100);
        // Hue -0.1 would give x -20 and saturation 1.2 would give y -20.
        QTest::newRow("negatives are raised to 0") << -0.1 << 1.2 << QPoint(0, 0);
    }

    void hsbToPoint()
    {
        QFETCH(qreal, hue);
        QFETCH(qreal, saturation);
        QFETCH(QPoint, point);

        HsbWidget widget;
        widget.resize(200, 100);
        QPoint at(-1, -1);
        QVERIFY(widget.hsbToPoint(hue, saturation, &at));
        QCOMPARE(at, point);
    }

    void fieldPainting_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("brightness");
        QTest::addColumn<QColor>("color"); // at (50, 25): hue 0.25

        // The pixel has saturation 1 - 25 / 100 = 0.75. Hue 0.25 is 90 degrees, so green is 255,
        // blue 255 * 0.25 = 64 and red lies halfway between them at 159.
        QTest::newRow("full brightness leaves the field clear") << true << 1.0 << QColor(159, 255, 64);
        QTest::newRow("brightness 0 covers it in black") << true << 0.0 << QColor(0, 0, 0);
        QTest::newRow("half brightness darkens it") << true << 0.5 << QColor(79, 127, 32);
        // The lowest channel, 57, is about three quarters of the highest, 77. That is a saturation
        // near 0.25 at a quarter of the height, where the enabled field has 0.75.
        QTest::newRow("disabled: the dim field, saturation rising downward")
            << false << 1.0 << QColor(67, 77, 57);
    }

    void fieldPainting()
    {
        QFETCH(bool, enabled);
        QFETCH(qreal, brightness);
        QFETCH(QColor, color);

        HsbWidget widget;
        widget.resize(200, 100);
        widget.setEnabled(enabled);
        // The marker is kept well away from (50, 25), so it cannot cover the pixel whose colour is
        // checked.
        widget.setHsb(0.9, 0.1, brightness); // marker at (180, 90)
        const QImage image = widget.grab().toImage();
        QVERIFY2(near(image.pixel(50, 25), color.rgb()),
                 describe(image.pixel(50, 25)) + " expected " + describe(color.rgb()));
        // The marker: white inside, only while enabled.
        const QRgb marker = image.pixel(180, 90);
        // Checks both directions at once: white is required when enabled and ruled out when
        // disabled. The row with brightness 0 also shows that the marker lies above the black
        // cover.
        QCOMPARE(marker == qRgb(255, 255, 255), enabled);
    }

    void fieldMouse()
    {
        HsbWidget widget;
        widget.resize(200, 100);
        // Set before the spy is created. The brightness 0.4 has no place in the field's
        // coordinates, so each signal below must carry it along unchanged.
        widget.setHsb(0.0, 1.0, 0.4);
        widget.show();
        // The native window must exist before windowHandle() is used, and be exposed before mouse
        // events are sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QWindow* window = widget.windowHandle();
        QSignalSpy changes(&widget, &HsbWidget::valueChanged);

        QTest::mouseMove(window, QPoint(150, 80));
        QCOMPARE(changes.count(), 0); // moving without a button picks nothing
        QCOMPARE(widget.cursor().shape(), Qt::PointingHandCursor);

        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
        QTest::mouseMove(window, QPoint(100, 75));
        QTest::mouseMove(window, QPoint(260, 140)); // dragged out of the field
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(260, 140));
        // One change for the press and one for each of the two moves; the release adds none.
        QCOMPARE(changes.count(), 3);
        verifyFractions(changes.at(0), {0.25, 0.75, 0.4});
        verifyFractions(changes.at(1), {0.5, 0.25, 0.4});
        // (260, 140) lies outside the 200 x 100 field. The drag still reports it, held at the
        // right and bottom edges as in pointToHsb().
        verifyFractions(changes.at(2), {0.9999, 0.0, 0.4});
        QCOMPARE(widget.brightness(), 0.4);
    }

    void colorPatch_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("inside");

        QTest::newRow("enabled shows the colour") << true << QColor(10, 20, 200);
        // Value 200 and saturation 20 of 255 put the lowest channel at 200 * (1 - 20 / 255), about
        // 184. Green, slightly above red in the original colour, stays slightly above it at 185.
        QTest::newRow("disabled keeps its hue at saturation 20, value 200") << false << QColor(184, 185, 200);
    }

    void colorPatch()
    {
        QFETCH(bool, enabled);
        QFETCH(QColor, inside);

        ColorPatch patch;
        // The colour a patch has before anyone sets it.
        QCOMPARE(patch.color, QColor(Qt::red));
        patch.resize(40, 20);
        patch.color = QColor(10, 20, 200);
        patch.setEnabled(enabled);
        const QImage image = patch.grab().toImage();
        // The centre shows the colour, while the first and last pixel of the 40 x 20 patch belong
        // to a grey border that is the same whether enabled or not.
        QCOMPARE(QColor(image.pixel(20, 10)), inside);
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::gray));
        QCOMPARE(QColor(image.pixel(39, 19)), QColor(Qt::gray));
    }

    void startState_data()
    {
        QTest::addColumn<QVariant>("storedHue");
        QTest::addColumn<QVariant>("storedSaturation");
        QTest::addColumn<QList<qreal>>("position");

        // The stored numbers are degrees and percent, the field's are fractions: 200 becomes 200 /
        // 360 and 40 becomes 0.4. Brightness starts at 1.0 in both rows.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QList<qreal>{120 / 360.0, 0.75, 1.0};
        QTest::newRow("the solid colour's settings") << QVariant(200) << QVariant(40)
                                                     << QList<qreal>{200 / 360.0, 0.4, 1.0};
    }

    void startState()
    {
        QFETCH(QVariant, storedHue);
        QFETCH(QVariant, storedSaturation);
        QFETCH(QList<qreal>, position);

        // An invalid QVariant stands for a setting that is absent. The values have to be stored
        // before the picker is constructed, since the field is read straight afterwards.
        if (storedHue.isValid()) {
            QSettings settings;
            settings.setValue(QStringLiteral("SOLID_HUE"), storedHue);
            settings.setValue(QStringLiteral("SOLID_SAT"), storedSaturation);
        }
        HSBPickerWidget picker;
        // hsbColorChanged has two overloads, one with three fractions and one with a QColor, so
        // the spy has to name the one it means.
        QSignalSpy changes(&picker, QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::hsbColorChanged));
        QCOMPARE((QList<qreal>{field(picker)->hue(), field(picker)->saturation(), field(picker)->brightness()}), position);
        // The other controls keep the form's values until a frame sets them.
        verifyControls(picker, {62, 255, 62}, {120, 75, 100});
        QCOMPARE(picker.findChild<ColorPatch*>(QStringLiteral("previewWidget"))->color, QColor(62, 255, 62));
        QCOMPARE(changes.count(), 0);
    }

    void controlsInStep_data()
    {
        QTest::addColumn<QList<int>>("start"); // hue, saturation, brightness
        // For the sliders and line edits this is the object name of the control itself; the other
        // words choose a branch in controlsInStep().
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QList<int>>("rgb");
        QTest::addColumn<QList<int>>("hsb");
        QTest::addColumn<QList<qreal>>("signal"); // the last hsbColorChanged
        QTest::addColumn<int>("emitted");

        QTest::newRow("hue slider to 240") << QList<int>{120, 100, 100} << "hueSlider" << QVariant(240)
                                           << QList<int>{0, 0, 255} << QList<int>{240, 100, 100}
                                           << QList<qreal>{0.6667, 1.0, 1.0} << 1;
        // Black has no hue or saturation of its own, and all three controls drop to 0. The signal
        // carries hue 0 here, not the -1 of the grey row further down.
        QTest::newRow("red slider to 0 with green and blue at 0: black")
            << QList<int>{0, 100, 100} << "redSlider" << QVariant(0) << QList<int>{0, 0, 0} << QList<int>{0, 0, 0}
            << QList<qreal>{0.0, 0.0, 0.0} << 1;
        // 255 * 0.9 = 229.5 is shown as 229, and a quarter of it, left by saturation 75, as 57.
        QTest::newRow("brightness slider down")
            << QList<int>{120, 75, 100} << "brightnessSlider" << QVariant(90) << QList<int>{57, 229, 57}
            << QList<int>{120, 75, 90} << QList<qreal>{1 / 3.0, 0.75, 0.9} << 1;
        QTest::newRow("green slider: the HSB controls follow, rounded")
            << QList<int>{0, 100, 100} << "greenSlider" << QVariant(255) << QList<int>{255, 255, 0}
            << QList<int>{60, 100, 100} << QList<qreal>{1 / 6.0, 1.0, 1.0} << 1;
        // The last key gives RGB 64, 255, 200. Saturation is (255 - 64) / 255 = 0.74902 and hue is
        // 120 + 60 * (200 - 64) / 191 = 162.7 degrees. The controls show 163 and 75, while the
        // signal keeps the fractions.
        QTest::newRow("typing 200 into blue: one change per key")
            << QList<int>{120, 75, 100} << "blueLineEdit" << QVariant("200") << QList<int>{64, 255, 200}
            << QList<int>{163, 75, 100} << QList<qreal>{0.452, 0.74902, 1.0} << 3;
        // The empty text counts as 0 and is replaced by it. Writing that 0 back into the line edit
        // must not give a second signal.
        QTest::newRow("clearing the red line edit shows 0")
            << QList<int>{120, 75, 100} << "redLineEdit" << QVariant("") << QList<int>{0, 255, 64}
            << QList<int>{135, 100, 100} << QList<qreal>{0.375167, 1.0, 1.0} << 1;
        QTest::newRow("typing a hue") << QList<int>{0, 100, 100} << "hueLineEdit" << QVariant("240")
                                      << QList<int>{0, 0, 255} << QList<int>{240, 100, 100}
                                      << QList<qreal>{0.6667, 1.0, 1.0} << 3;
        // 4 and 40 are accepted and the last 0 is refused, so the hue stays at 40 after two
        // changes.
        QTest::newRow("a hue above 359 cannot be typed")
            << QList<int>{120, 100, 100} << "hueLineEdit" << QVariant("400") << QList<int>{255, 170, 0}
            << QList<int>{40, 100, 100} << QList<qreal>{40 / 360.0, 1.0, 1.0} << 2;
        // The corner sets hue 0 and saturation 1 but leaves brightness at 50, so red becomes 255 *
        // 0.5, rounded to 128.
        QTest::newRow("a click at the field's top left corner")
            << QList<int>{200, 20, 50} << "field" << QVariant() << QList<int>{128, 0, 0} << QList<int>{0, 100, 50}
            << QList<qreal>{0.0, 1.0, 0.5} << 1;
        // 0.29 * 360 = 104.4 is shown as 104. Sending 104 / 360 = 0.2889 instead would fail the
        // check on the signal.
        QTest::newRow("updateSliders with fractions: the signal carries them exactly")
            << QList<int>{120, 75, 100} << "updateSliders" << QVariant::fromValue(QList<qreal>{0.29, 0.5, 1.0})
            << QList<int>{161, 255, 127} << QList<int>{104, 50, 100} << QList<qreal>{0.29, 0.5, 1.0} << 1;
        // 0.9999 * 360 = 359.96 rounds to 360, which the hue slider cannot show, so the controls
        // wrap to 0 while the signal keeps 0.9999.
        QTest::newRow("updateSliders: a hue that rounds to a full turn is 0")
            << QList<int>{120, 75, 100} << "updateSliders" << QVariant::fromValue(QList<qreal>{0.9999, 1.0, 1.0})
            << QList<int>{255, 0, 0} << QList<int>{0, 100, 100} << QList<qreal>{0.9999, 1.0, 1.0} << 1;
        // Saturation is (30 - 10) / 30 = 0.6667 and brightness 30 / 255 = 0.1176, shown as 67 and
        // 12.
        QTest::newRow("updateSliders with a colour")
            << QList<int>{120, 75, 100} << "updateSlidersColor" << QVariant(QColor(10, 20, 30))
            << QList<int>{10, 20, 30} << QList<int>{210, 67, 12} << QList<qreal>{0.583333, 0.666667, 0.117647} << 1;
        // QColor reports hue -1 for a colour without hue. The signal passes it on, but the slider
        // and line edit need a number in their range.
        QTest::newRow("updateSliders with a grey: hue 0 shown, -1 sent")
            << QList<int>{120, 75, 100} << "updateSlidersColor" << QVariant(QColor(128, 128, 128))
            << QList<int>{128, 128, 128} << QList<int>{0, 0, 50} << QList<qreal>{-1.0, 0.0, 0.501961} << 1;
        // Hue 359 is one degree short of red, which leaves 255 / 60 = 4 in blue. The signal
        // carries the held value, not 400 / 360.
        QTest::newRow("a hue from outside beyond the slider is held at its end")
            << QList<int>{120, 100, 100} << "hueSlot" << QVariant(400) << QList<int>{255, 0, 4}
            << QList<int>{359, 100, 100} << QList<qreal>{359 / 360.0, 1.0, 1.0} << 1;
    }

    void controlsInStep()
    {
        QFETCH(QList<int>, start);
        QFETCH(QString, action);
        QFETCH(QVariant, argument);
        QFETCH(QList<int>, rgb);
        QFETCH(QList<int>, hsb);
        QFETCH(QList<qreal>, signal);
        QFETCH(int, emitted);

        HSBPickerWidget picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Done before the spies exist, so the signals of this preparation are not counted.
        setHsb(picker, start);
        QSignalSpy changes(&picker, QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::hsbColorChanged));
        QSignalSpy colorChanges(&picker, QOverload<QColor>::of(&HSBPickerWidget::hsbColorChanged));

        // "updateSliders" ends in a small s and does not match here, so the action names can share
        // one string column.
        if (action.endsWith(QLatin1String("Slider"))) {
            picker.findChild<QSlider*>(action)->setValue(argument.toInt());
        } else if (action.endsWith(QLatin1String("LineEdit"))) {
            QLineEdit* edit = picker.findChild<QLineEdit*>(action);
            if (argument.toString().isEmpty()) {
                edit->setFocus();
                edit->selectAll();
                // keyClicks() with an empty string would send no key at all; Backspace deletes the
                // selected text.
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else {
                typeInto(edit, argument.toString());
            }
        } else if (action == QLatin1String("field")) {
            // The event goes to the picker's window, so the field's top left corner has to be
            // given in the picker's coordinates.
            QTest::mouseClick(picker.windowHandle(), Qt::LeftButton, Qt::NoModifier, field(picker)->mapTo(&picker, QPoint()));
        } else if (action == QLatin1String("updateSliders")) {
            const QList<qreal> f = argument.value<QList<qreal>>();
            picker.updateSliders(f[0], f[1], f[2]);
        } else if (action == QLatin1String("updateSlidersColor")) {
            picker.updateSliders(argument.value<QColor>());
        } else if (action == QLatin1String("hueSlot")) {
            // Called directly because QSlider::setValue() would cut 400 to the slider's maximum
            // before the slot saw it.
            picker.on_hueSlider_valueChanged(argument.toInt());
        } else {
            QFAIL("unknown action");
        }

        // Has to come before last(), which needs a non-empty list. Each row expects at least one
        // signal, so a mismatch ends the test here.
        QCOMPARE(changes.count(), emitted);
        verifyFractions(changes.last(), signal);
        // None of these actions may emit the QColor overload as well.
        QCOMPARE(colorChanges.count(), 0);
        verifyControls(picker, rgb, hsb);
        QCOMPARE(picker.findChild<ColorPatch*>(QStringLiteral("previewWidget"))->color.rgb(),
                 qRgb(rgb[0], rgb[1], rgb[2]));
    }

    // Real key and mouse events on the controls: each change the user makes
    // gives exactly one signal, and a step that changes nothing gives none.
    void oneSignalPerUserChange_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("emitted");

        // Besides click, drag and hover, the gesture is a Qt::Key name without its "Key_" for a
        // slider, or the text to type for a line edit.
        QTest::newRow("arrow key on the hue slider") << "hueSlider" << "Up" << 1;
        QTest::newRow("page key on the brightness slider") << "brightnessSlider" << "PageDown" << 1;
        QTest::newRow("End on the blue slider") << "blueSlider" << "End" << 1;
        // The start colour has red 0, so the key has nothing to change.
        QTest::newRow("Home on a slider already at 0") << "redSlider" << "Home" << 0;
        QTest::newRow("click on the saturation slider's groove") << "saturationSlider" << "click" << 1;
        QTest::newRow("click in the field") << "HSBwidget" << "click" << 1;
        // The press and the two moves count, the release does not.
        QTest::newRow("drag in the field") << "HSBwidget" << "drag" << 3;
        QTest::newRow("hovering over the field") << "HSBwidget" << "hover" << 0;
        QTest::newRow("one digit into the green line edit") << "greenLineEdit" << "7" << 1;
    }

    void oneSignalPerUserChange()
    {
        QFETCH(QString, control);
        QFETCH(QString, gesture);
        QFETCH(int, emitted);

        HSBPickerWidget picker;
        // A fixed size keeps the positions computed from the controls' geometry the same from run
        // to run.
        picker.resize(586, 409);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        setHsb(picker, {240, 100, 50}); // RGB 0, 0, 128
        QSignalSpy changes(&picker, QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::hsbColorChanged));

        QWidget* target = picker.findChild<QWidget*>(control);
        QVERIFY(target);
        QWindow* window = picker.windowHandle();
        // The mouse events are sent to the picker's window, so the positions inside the control
        // are shifted by its origin there.
        const QPoint origin = target->mapTo(&picker, QPoint());
        const QPoint middle = origin + target->rect().center();
        if (gesture == QLatin1String("click")) {
            const QPoint at = qobject_cast<QSlider*>(target) ? origin + QPoint(3, target->height() / 2)
                                                             : middle;
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        } else if (gesture == QLatin1String("drag")) {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, middle);
            QTest::mouseMove(window, middle + QPoint(10, 5));
            QTest::mouseMove(window, middle + QPoint(20, 10));
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, middle + QPoint(20, 10));
        } else if (gesture == QLatin1String("hover")) {
            QTest::mouseMove(window, middle);
            QTest::mouseMove(window, middle + QPoint(10, 5));
        } else if (qobject_cast<QLineEdit*>(target)) {
            typeInto(static_cast<QLineEdit*>(target), gesture);
        } else {
            // Turns the gesture into a key through Qt's meta-enum, so "PageDown" becomes
            // Qt::Key_PageDown. keyToValue() gives -1 for an unknown name, so the spelling in the
            // table must match the enum.
            const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
            target->setFocus();
            QTest::keyClick(target, Qt::Key(keys.keyToValue(("Key_" + gesture).toLatin1().constData())));
        }
        QCOMPARE(changes.count(), emitted);
    }

    void lineEditLimits_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("hue 359") << "hue" << "359" << "359";
        // 3 and 36 fit, but the key that would make it 360 is refused and the text stays at 36.
        // Red 256 and saturation 101 lose their last digit in the same way.
        QTest::newRow("hue 360") << "hue" << "360" << "36";
        QTest::newRow("red 256") << "red" << "256" << "25";
        QTest::newRow("saturation 101") << "saturation" << "101" << "10";
        QTest::newRow("brightness 100") << "brightness" << "100" << "100";
        // A refused key does not end the entry; the keys after it still count.
        QTest::newRow("green: no sign") << "green" << "-9" << "9";
        QTest::newRow("blue: no letters") << "blue" << "1x2" << "12";
    }

    void lineEditLimits()
    {
        QFETCH(QString, channel);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        HSBPickerWidget picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QByteArray name = channel.toLatin1();
        QLineEdit* edit = lineEdit(picker, name.constData());
        typeInto(edit, typed);
        QCOMPARE(edit->text(), shown);
        // The slider must hold the number that was accepted, not the one that was typed.
        QCOMPARE(slider(picker, name.constData())->value(), shown.toInt());
    }

    // The frames save hue(), saturation() and brightness() and give them
    // back as fractions; every value must come back unchanged.
    void storedValuesRoundTrip()
    {
        HSBPickerWidget picker;
        for (int hue = 0; hue < 360; ++hue) {
            // The result has to be rounded, not cut: 29 / 100.0 * 100 is slightly below 29 in
            // floating point and would come back as 28. The loop stops at 359 because a full turn
            // is shown as 0.
            picker.updateSliders(hue / 360.0, 0.5, 1.0);
            QCOMPARE(picker.hue(), hue);
            QCOMPARE(lineEdit(picker, "hue")->text(), QString::number(hue));
        }
        for (int percent = 0; percent <= 100; ++percent) {
            picker.updateSliders(0.5, percent / 100.0, percent / 100.0);
            QCOMPARE(picker.saturation(), percent);
            QCOMPARE(picker.brightness(), percent);
        }
    }

    void brightnessBarFollowsTheColour()
    {
        HSBPickerWidget picker;
        picker.resize(586, 409);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSlider* bar = slider(picker, "brightness");
        // The column read is one pixel inside the left edge of the brightness line edit; the rows
        // are the first and last of the slider.
        const QPoint top(lineEdit(picker, "brightness")->mapTo(&picker, QPoint()).x() + 1,
                         bar->mapTo(&picker, QPoint()).y());
        const QPoint bottom = top + QPoint(0, bar->height() - 1);

        // The top of the bar shows the chosen hue and saturation at full brightness, here the
        // colour the form starts with.
        QVERIFY2(pixel(picker, top) == qRgb(62, 255, 62), describe(pixel(picker, top)));
        picker.on_hueSlider_valueChanged(240);
        picker.on_saturationSlider_valueChanged(100);
        QVERIFY2(pixel(picker, top) == qRgb(0, 0, 255), describe(pixel(picker, top)));
        // The bottom row is nearly black, whatever the brightness chosen.
        picker.on_brightnessSlider_valueChanged(30);
        const QRgb dark = pixel(picker, bottom);
        // Blue may keep a small rest, since the last row need not reach the very end of the
        // gradient.
        QVERIFY2(qRed(dark) == 0 && qGreen(dark) == 0 && qBlue(dark) <= 3, describe(dark));
        // Brightness 30 must not darken the top: the bar shows the range to choose from, not the
        // current choice.
        QVERIFY2(pixel(picker, top) == qRgb(0, 0, 255), describe(pixel(picker, top)));
    }

    void dialogForm()
    {
        QObject target;
        ColorPickerDialog dialog(&target, 10, 20, 30);
        QCOMPARE(dialog.objectName(), QStringLiteral("colorPickerDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Color Picker"));
        QVERIFY(dialog.isModal());
        // The target is passed in as the object to report for; it does not become the dialog's
        // parent.
        QVERIFY(!dialog.parentWidget());
        auto* picker = dialog.findChild<HSBPickerWidget*>(QStringLiteral("hsbWidget"));
        QVERIFY(picker);
        QCOMPARE((QList<int>{picker->hue(), picker->saturation(), picker->brightness()}), (QList<int>{10, 20, 30}));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    }

    void dialogReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<QVariantList>("reported"); // empty: nothing

        const QList<int> start{200, 50, 80};
        // A report is the target's object name followed by hue, saturation and brightness. OK
        // reports even when nothing was changed.
        QTest::newRow("OK without changes") << "ok" << start << QVariantList{"startupColorButton", 200, 50, 80};
        QTest::newRow("Cancel") << "cancel" << start << QVariantList{};
        QTest::newRow("Escape") << "escape" << start << QVariantList{};
        QTest::newRow("a hue typed, then OK") << "type hue" << start << QVariantList{"startupColorButton", 30, 50, 80};
        // One press of the Down key lowers the brightness from 80 to 79.
        QTest::newRow("run through the prompts, OK") << "prompt ok" << start
                                                     << QVariantList{"startupColorButton", 200, 50, 79};
        // The same key press is made here, but the change must be dropped.
        QTest::newRow("run through the prompts, Cancel") << "prompt cancel" << start << QVariantList{};
        // The numbers are held by the picker, not just passed through: 400 becomes 359, 120
        // becomes 100 and -5 becomes 0.
        QTest::newRow("values outside the sliders come back held at their ends")
            << "ok" << QList<int>{400, 120, -5} << QVariantList{"startupColorButton", 359, 100, 0};
    }

    void dialogReport()
    {
        QFETCH(QString, how);
        QFETCH(QList<int>, start);
        QFETCH(QVariantList, reported);

        QObject target;
        target.setObjectName(QStringLiteral("startupColorButton"));
        ColorPickerDialog dialog(&target, start[0], start[1], start[2]);
        QSignalSpy values(&dialog, &ColorPickerDialog::valuesChanged);
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // Shared by both branches below, so the prompt run and the direct run end the dialog
        // through the same real buttons.
        const auto click = [buttons](QDialogButtonBox::StandardButton which) {
            QTest::mouseClick(buttons->button(which), Qt::LeftButton);
        };

        if (how.startsWith(QLatin1String("prompt"))) {
            PromptScript script;
            const bool ok = how.endsWith(QLatin1String("ok"));
            // The script is set up before exec() is called, because the steps in the callback have
            // to run while the dialog is open.
            script.answerDialog(ok ? QDialog::Accepted : QDialog::Rejected, [&](QDialog* shown) {
                shown->show();
                auto* brightness = shown->findChild<QSlider*>(QStringLiteral("brightnessSlider"));
                brightness->setFocus();
                QTest::keyClick(brightness, Qt::Key_Down);
                click(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
            QCOMPARE(Verdalo::Prompts::exec(&dialog), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
            QCOMPARE(script.prompts().size(), 1);
            QCOMPARE(script.prompts().first().dialogClass, QStringLiteral("ColorPickerDialog"));
        } else {
            // Shown without exec(), so the report must not depend on the dialog being run through
            // the prompts.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (how == QLatin1String("ok")) {
                click(QDialogButtonBox::Ok);
            } else if (how == QLatin1String("cancel")) {
                click(QDialogButtonBox::Cancel);
            } else if (how == QLatin1String("escape")) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                // Typing over the selected hue leaves saturation and brightness as they were: 200,
                // 50, 80 becomes 30, 50, 80.
                typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("hueLineEdit")), QStringLiteral("30"));
                click(QDialogButtonBox::Ok);
            }
        }

        QVERIFY(!dialog.isVisible());
        if (reported.isEmpty()) {
            QCOMPARE(values.count(), 0);
        } else {
            // Exactly one report per accepted dialog; the count is checked first because first()
            // needs an entry.
            QCOMPARE(values.count(), 1);
            QCOMPARE(values.first(), reported);
        }
    }

    void dialogWithoutTarget()
    {
        // On the heap, so that it can be deleted while the dialog is still alive.
        auto* target = new QObject;
        target->setObjectName(QStringLiteral("gone"));
        ColorPickerDialog dialog(target, 1, 2, 3);
        delete target;
        QSignalSpy values(&dialog, &ColorPickerDialog::valuesChanged);
        // Called directly, so the dialog need not be shown or clicked.
        dialog.handleFinished(QDialog::Accepted);
        QCOMPARE(values.count(), 1);
        // The values are still reported, with an empty name in place of "gone". A name remembered
        // from construction, or a dangling pointer to the target, would not meet this.
        QCOMPARE(values.first(), (QVariantList{QString(), 1, 2, 3}));
    }
};

VERDALO_TEST_MAIN(ColorPickersTest)
#include "tst_colorpickers.moc"
