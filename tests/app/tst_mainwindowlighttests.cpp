// The fixed colour, colour wash and streak frames in the running window:
// with a connected controller, each tick sends what the current frame's
// controls say on the DMX range set in the controller bar, as the fake
// facade records it.

#include "controllers/devicecodes.h"
#include "fakerigcore.h"
#include "mainwindowtestcase.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

enum FrameId { FixedColor = 0, ColorWash = 1, Streak = 2 };

// The frame data of each sendBuffer call since the last clear; every one
// must have gone to the controller's first output with start code 0.
QList<QByteArray> sentFrames(int uid)
{
    QList<QByteArray> frames;
    for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
        if (call.arguments.mid(0, 3) != (QVariantList{uid, 0, 0u}))
            qWarning() << "sent elsewhere:" << call.arguments.mid(0, 3);
        else
            frames << call.arguments.at(3).toByteArray();
    }
    return frames;
}

QColor pixel(const QByteArray& frame, int channel)
{
    return QColor(quint8(frame.at(channel)), quint8(frame.at(channel + 1)), quint8(frame.at(channel + 2)));
}

// A full frame with rgb on the channels first to last, by channel mod 3.
QByteArray colourOver(int first, int last, QRgb rgb)
{
    QByteArray frame(512, 0);
    const int components[] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    for (int channel = first; channel <= last; ++channel)
        frame[channel] = char(components[channel % 3]);
    return frame;
}

// The background over the range with a streak of the given channels laid
// over it.
QByteArray streakOver(int first, int last, QRgb background, int streakFirst, int streakLast, QRgb streak)
{
    QByteArray frame = colourOver(first, last, background);
    const QByteArray lit = colourOver(streakFirst, streakLast, streak);
    for (int channel = streakFirst; channel <= streakLast; ++channel)
        frame[channel] = lit[channel];
    return frame;
}

} // namespace

class MainWindowLightTestsTest : public MainWindowTestCase
{
    Q_OBJECT

    std::unique_ptr<StartedWindow> started;
    int uid = -1;

    BaseFrame* frame(int id) { return VerdaloProTestAccess::frame(started->window, id); }

    template <typename T>
    T* control(int id, const char* name)
    {
        T* found = frame(id)->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // The DMX range as the user enters it in the controller bar: 1-based.
    void enterRange(int first, int last)
    {
        started->manager().findChild<QSpinBox*>(QStringLiteral("dmxNumberEnd"))->setValue(last);
        started->manager().findChild<QSpinBox*>(QStringLiteral("dmxNumberStart"))->setValue(first);
    }

    void choose(int id) { QTest::mouseClick(started->button(id), Qt::LeftButton); }

    void click(int id, const char* name)
    {
        auto* button = control<QAbstractButton>(id, name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    void pickHsb(int id, int hue, int saturation, int brightness)
    {
        control<QSlider>(id, "hueSlider")->setValue(hue);
        control<QSlider>(id, "saturationSlider")->setValue(saturation);
        control<QSlider>(id, "brightnessSlider")->setValue(brightness);
    }

    // What the picker's RGB line edits show.
    QRgb pickerRgb(int id)
    {
        return qRgb(control<QLineEdit>(id, "redLineEdit")->text().toInt(),
                    control<QLineEdit>(id, "greenLineEdit")->text().toInt(),
                    control<QLineEdit>(id, "blueLineEdit")->text().toInt());
    }

    QList<QByteArray> tick(int times)
    {
        FakeRigcore::clearCalls();
        for (int i = 0; i < times; ++i)
            VerdaloProTestAccess::tick(started->window);
        return sentFrames(uid);
    }

    // The window started over the fresh fake and empty settings that the
    // base class's init leaves, with a connected controller.
    void start()
    {
        started = std::make_unique<StartedWindow>();
        // Every tick comes from the test, none from the clock.
        VerdaloProTestAccess::useTimer(started->window, false);
        uid = started->selectController(InterfaceType::Raylink, 0);
    }

private Q_SLOTS:
    void cleanup() { started.reset(); }

    void solidColourOnEveryTick()
    {
        start();
        enterRange(4, 9); // channels 3 to 8
        choose(ColorWash);
        choose(FixedColor);
        QCOMPARE(VerdaloProTestAccess::currentFrame(started->window), frame(FixedColor));
        pickHsb(FixedColor, 200, 60, 80);
        const QRgb picked = pickerRgb(FixedColor);
        // Three different components, so a channel given the wrong one shows.
        QVERIFY(qRed(picked) != qGreen(picked) && qGreen(picked) != qBlue(picked) && qRed(picked) != qBlue(picked));

        const QList<QByteArray> frames = tick(3);

        QCOMPARE(frames.size(), 3);
        for (const QByteArray& sent : frames)
            QCOMPARE(sent, colourOver(3, 8, picked));

        // A new colour goes out from the next tick on.
        pickHsb(FixedColor, 30, 100, 100);
        QCOMPARE(tick(1), QList<QByteArray>{colourOver(3, 8, pickerRgb(FixedColor))});
    }

    // The streak steps one pixel a tick at speed 6 over the background,
    // and starts again at the first channel when the frame is chosen again.
    void streakRunsOverTheRange()
    {
        start();
        enterRange(4, 27); // channels 3 to 26: 8 pixels
        choose(Streak);
        QCOMPARE(control<QSpinBox>(Streak, "lengthSpinBox")->maximum(), 7);
        pickHsb(Streak, 0, 100, 100);
        const QRgb streak = pickerRgb(Streak);
        click(Streak, "backgroundRadioButton");
        pickHsb(Streak, 240, 100, 100);
        const QRgb background = pickerRgb(Streak);
        QVERIFY(streak != background);
        control<QSpinBox>(Streak, "lengthSpinBox")->setValue(2);
        control<QSpinBox>(Streak, "speedSpinBox")->setValue(6);

        const QList<QByteArray> frames = tick(2);

        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0], streakOver(3, 26, background, 6, 11, streak));
        QCOMPARE(frames[1], streakOver(3, 26, background, 9, 14, streak));

        choose(FixedColor);
        choose(Streak);
        QCOMPARE(tick(1), QList<QByteArray>{streakOver(3, 26, background, 6, 11, streak)});
    }

    // The wash's sliders and mode reach the channels; the swatch shows the
    // colour each tick sends.
    void washDrivesTheOutput()
    {
        start();
        enterRange(4, 15); // channels 3 to 14: 4 pixels
        choose(ColorWash);
        click(ColorWash, "m_washRadio");
        control<QSlider>(ColorWash, "m_cycleTimeSlider")->setValue(1);
        control<QSlider>(ColorWash, "m_rainbowSaturationSlider")->setValue(0);
        control<QSlider>(ColorWash, "m_rainbowBrightnessSlider")->setValue(40);
        QCOMPARE(tick(1), QList<QByteArray>{colourOver(3, 14, qRgb(102, 102, 102))});

        control<QSlider>(ColorWash, "m_rainbowSaturationSlider")->setValue(100);
        control<QSlider>(ColorWash, "m_rainbowBrightnessSlider")->setValue(100);
        const auto* swatch = control<QWidget>(ColorWash, "previewSwatch");
        QList<QRgb> colours;
        for (int i = 0; i < 2; ++i) {
            const QList<QByteArray> frames = tick(1);
            QCOMPARE(frames.size(), 1);
            const QRgb shown = swatch->palette().color(QPalette::Window).rgb();
            QCOMPARE(frames.first(), colourOver(3, 14, shown));
            colours << shown;
        }
        // 50 ms of a 1-second cycle: 18 degrees further each tick.
        QVERIFY(qAbs(QColor(colours[1]).hsvHue() - QColor(colours[0]).hsvHue() - 18) <= 1);

        click(ColorWash, "m_rainbowRadio");
        control<QSlider>(ColorWash, "m_hueChangeSlider")->setValue(60);
        const QList<QByteArray> frames = tick(1);
        QCOMPARE(frames.size(), 1);
        for (int channel = 3; channel < 12; channel += 3) {
            const QByteArray& sent = frames.first();
            const int step = (pixel(sent, channel + 3).hsvHue() - pixel(sent, channel).hsvHue() + 360) % 360;
            QVERIFY2(qAbs(step - 60) <= 1, QByteArray::number(channel) + ": " + QByteArray::number(step));
        }
        QCOMPARE(swatch->palette().color(QPalette::Window).rgb(), pixel(frames.first(), 12).rgb());
    }
};

VERDALO_TEST_MAIN(MainWindowLightTestsTest)
#include "tst_mainwindowlighttests.moc"
