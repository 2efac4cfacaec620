// The channel test frame on real widgets, offscreen: All On / All Off, a
// click on a grouped channel, the value controls, the wheel over the combo
// boxes, the zoom, the keyboard on the grid, and its settings, including
// stored values that are none of its list's.

#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"
#include "controllers/devicemanager.h"
#include "fakerigcore.h"
#include "lighttests/testdmxframe.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;

// Drives the channel test frame through its widgets and judges it by the 512 bytes its effect
// hands out. init() gives each test row empty settings and a new DeviceManager; makeFrame() builds
// a visible frame on it, and control() finds the widgets by object name. After each action tick()
// fetches the bytes, which channelsAt() rebuilds for comparison. Channel numbers are 1-based in
// the tests, while bytes and scene positions count from 0. Frames are locals of their test, so
// they are gone before cleanup() destroys the manager.
Q_DECLARE_METATYPE(const unsigned char*)

namespace {

// Stops the program when nothing fits, because it is called within expressions that use the result
// at once and QVERIFY cannot return a value. A widget with the right name but another type counts
// as missing.
template <typename T>
T* control(QWidget& frame, const QString& name)
{
    T* found = frame.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// What the frame's effect sends on a tick, whatever the range asked.
QByteArray tick(BaseFrame& frame)
{
    unsigned char buffer[512] = {};
    // Not a valid result, so an effect that leaves the start code alone is refused below.
    int startCode = -1;
    // Asks for channels 100 to 123, which are 24, but expects all 512 back: this effect must
    // ignore the range.
    const int length = frame.fillBuffer(&startCode, buffer, 100, 123, 24, true);
    // An empty array never equals a 512-byte expectation, so a wrong length or start code fails
    // the caller's comparison.
    if (length != 512 || startCode != 0)
        return QByteArray();
    // The explicit length is needed because the data contains zero bytes, at which a plain C
    // string would end. The bytes are copied, as the buffer goes away on return.
    return QByteArray(reinterpret_cast<const char*>(buffer), 512);
}

// Builds a dark frame with the given channels lit: channelsAt({7}, 90) sets byte 6 to 90 and
// leaves the other 511 at zero.
QByteArray channelsAt(const QList<int>& oneBased, unsigned char value)
{
    QByteArray bytes(512, '\0');
    for (int channel : oneBased)
        bytes[channel - 1] = char(value);
    return bytes;
}

// Both ends are included: from(4, 6) gives 4, 5 and 6.
QList<int> from(int first, int last)
{
    QList<int> channels;
    for (int channel = first; channel <= last; ++channel)
        channels << channel;
    return channels;
}

// Sends one notch downwards, an angle delta of -120. sendEvent() delivers at once and passes the
// widget's event filters, so the caller can read the effect straight away.
void turnWheel(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class TestDmxFrameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;

    // The frame must be laid out and exposed before use, since clickChannel() turns scene
    // positions into viewport pixels. qFatal() is used because QVERIFY cannot leave a function
    // that returns a value.
    std::unique_ptr<TestDmxFrame> makeFrame()
    {
        auto frame = std::make_unique<TestDmxFrame>(manager.get(), nullptr);
        frame->resize(1200, 800);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            qFatal("frame not shown");
        return frame;
    }

    static DmxMapScene* scene(TestDmxFrame& frame) { return frame.findChild<DmxMapScene*>(); }
    static DmxMapView* view(TestDmxFrame& frame) { return control<DmxMapView>(frame, "mapView"); }

    // A click in the middle of a channel's cell (1-based).
    static void clickChannel(TestDmxFrame& frame, int oneBased)
    {
        // channelPosition() counts from 0, hence the minus one.
        const QPointF at = scene(frame)->channelPosition(oneBased - 1);
        // A cell is 100 by 50 at scale 1 and grows with the scene's scale, so at 200% it is 200 by
        // 100 and its middle lies 100 and 50 from its corner.
        const int cellWidth = int(100 * scene(frame)->scale());
        const int cellHeight = int(50 * scene(frame)->scale());
        DmxMapView* grid = view(frame);
        // Scrolling has to come before the mapping below, because mapFromScene() depends on the
        // scroll position.
        grid->ensureVisible(QRectF(at, QSizeF(cellWidth, cellHeight)), 0, 0);
        const QPoint point = grid->mapFromScene(at + QPointF(cellWidth / 2.0, cellHeight / 2.0));
        // A graphics view gets its mouse events through the viewport, so the click goes there and
        // not to the view.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These names choose the store behind QSettings(). They have to be set before init()
        // clears it, so that only this test's own values are wiped.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_testdmxframe"));
        // Lets QSignalSpy record a signal argument of this pointer type.
        qRegisterMetaType<const unsigned char*>();
    }

    // Runs before every data row, not just once per slot, so rows cannot see each other's settings
    // or fake facade state.
    void init()
    {
        FakeRigcore::reset();
        QSettings().clear();
        manager = std::make_unique<DeviceManager>();
    }

    void cleanup() { manager.reset(); }

    void allOnAndAllOff()
    {
        auto frame = makeFrame();
        QCOMPARE(frame->startMessage(), QString("Starting Test Channels"));
        QCOMPARE(tick(*frame), QByteArray(512, '\0'));
        // The value is set before the spy exists, so the count starts with the button.
        control<QSpinBox>(*frame, "dmxValue_spinBox")->setValue(128);
        QSignalSpy sent(frame.get(), &TestDmxFrame::bufferUpdated);
        QTest::mouseClick(control<QPushButton>(*frame, "allOnButton"), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        // Argument 1 of the signal is the length: a button sends the full frame and not just the
        // changed channels.
        QCOMPARE(sent.first().at(1).toInt(), 512);
        QCOMPARE(tick(*frame), QByteArray(512, char(128)));
        QTest::mouseClick(control<QPushButton>(*frame, "allOffButton"), Qt::LeftButton);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(tick(*frame), QByteArray(512, '\0'));
    }

    // The grouping column is the combo box index, and index n stands for groups of n + 1 channels
    // counted from channel 1. With 12 to a group, channel 510 falls into the group starting at 42
    // * 12 + 1 = 505; that group would end at 516 and is cut off at 512.
    void clickSelectsTheGroup_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<int>>("lit");
        QTest::newRow("individual, channel 4") << 0 << 4 << QList<int>{4};
        QTest::newRow("3 channel fixtures, channel 4") << 2 << 4 << from(4, 6);
        QTest::newRow("12 channel fixtures, channel 4") << 11 << 4 << from(1, 12);
        QTest::newRow("12 channel fixtures, channel 510") << 11 << 510 << from(505, 512);
    }

    void clickSelectsTheGroup()
    {
        QFETCH(int, grouping);
        QFETCH(int, clicked);
        QFETCH(QList<int>, lit);
        auto frame = makeFrame();
        control<QComboBox>(*frame, "channelsComboBox")->setCurrentIndex(grouping);
        control<QSpinBox>(*frame, "dmxValue_spinBox")->setValue(200);
        clickChannel(*frame, clicked);
        QCOMPARE(tick(*frame), channelsAt(lit, 200));
    }

    // Slider and spin box follow each other. Each change must still send exactly one frame, so the
    // control that is brought into line must not send a second one.
    void valueControls()
    {
        auto frame = makeFrame();
        auto* slider = control<QSlider>(*frame, "dmxValue_slider");
        auto* spinBox = control<QSpinBox>(*frame, "dmxValue_spinBox");
        // Clicked before the spy is made, so that whatever the selection sends is not counted.
        clickChannel(*frame, 7);
        QSignalSpy sent(frame.get(), &TestDmxFrame::bufferUpdated);
        spinBox->setValue(90);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(slider->value(), 90);
        QCOMPARE(tick(*frame), channelsAt({7}, 90));
        slider->setValue(30);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(spinBox->value(), 30);
        QCOMPARE(tick(*frame), channelsAt({7}, 30));
    }

    void wheelOverTheComboBoxesChangesNothing()
    {
        auto frame = makeFrame();
        for (const QString name : {"channelsComboBox", "zoomComboBox"}) {
            auto* box = control<QComboBox>(*frame, name);
            const int before = box->currentIndex();
            turnWheel(box);
            QCOMPARE(box->currentIndex(), before);
        }
        // The same turn moves a combo box nobody filters.
        QComboBox plain;
        plain.addItems({"a", "b", "c"});
        plain.show();
        // Shows that turnWheel() really moves an ordinary combo box, from index 0 to 1; without
        // this the loop above would pass even if the event did nothing.
        turnWheel(&plain);
        QCOMPARE(plain.currentIndex(), 1);
    }

    // Index 2, the 100% entry, has no row: a new frame already stands at scale 1.0, so choosing it
    // would show nothing.
    void zoom_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("50%") << 0 << 0.5;
        QTest::newRow("75%") << 1 << 0.75;
        QTest::newRow("150%") << 3 << 1.5;
        QTest::newRow("200%") << 4 << 2.0;
    }

    void zoom()
    {
        QFETCH(int, index);
        QFETCH(qreal, scale);
        auto frame = makeFrame();
        QCOMPARE(scene(*frame)->scale(), 1.0);
        control<QComboBox>(*frame, "zoomComboBox")->setCurrentIndex(index);
        QCOMPARE(scene(*frame)->scale(), scale);
        // The cells keep a scale of their own, which must change together with the scene's.
        QCOMPARE(scene(*frame)->backgroundChannels().first()->cellScale(), scale);
    }

    // The period key switches all channels: the first press lights them at the current value, the
    // second turns them off. An arrow moves the selection, so Right after channel 20 leaves only
    // 21 lit, while Shift with Left extends it back to 20 and 21.
    void keyboardOnTheGrid()
    {
        auto frame = makeFrame();
        control<QSpinBox>(*frame, "dmxValue_spinBox")->setValue(60);
        QSignalSpy sent(frame.get(), &TestDmxFrame::bufferUpdated);
        QTest::keyClick(view(*frame), Qt::Key_Period);
        QCOMPARE(tick(*frame), QByteArray(512, char(60)));
        QCOMPARE(sent.count(), 1);
        QTest::keyClick(view(*frame), Qt::Key_Period);
        QCOMPARE(tick(*frame), QByteArray(512, '\0'));
        clickChannel(*frame, 20);
        QTest::keyClick(view(*frame), Qt::Key_Right);
        QCOMPARE(tick(*frame), channelsAt({21}, 60));
        QTest::keyClick(view(*frame), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(tick(*frame), channelsAt({20, 21}, 60));
    }

    // The grid takes the keyboard when the frame is shown with focus and
    // after a press on the frame itself.
    void gridTakesTheFocus()
    {
        auto frame = makeFrame();
        auto* spinBox = control<QSpinBox>(*frame, "dmxValue_spinBox");
        spinBox->setFocus();
        // focusWidget() names the child that holds the focus within the frame, so this does not
        // depend on the window being the active one.
        QCOMPARE(frame->focusWidget(), spinBox);
        // With false as the first argument the focus stays where the user left it; with true it
        // goes to the grid.
        frame->prepareFrame(false, false);
        QCOMPARE(frame->focusWidget(), spinBox);
        frame->prepareFrame(true, false);
        QCOMPARE(frame->focusWidget(), view(*frame));
        spinBox->setFocus();
        QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, frame->height() - 2));
        QCOMPARE(frame->focusWidget(), view(*frame));
        QCOMPARE(frame->objectName(), QString("TestDmxFrameClass"));
    }

    // The first frame ends with the inner block, so the second can get the changed values only
    // from the stored settings.
    void settingsDefaultsAndRoundTrip()
    {
        {
            auto frame = makeFrame();
            frame->loadDefaultSettings();
            QSettings settings;
            // Loading the defaults also writes them. ZOOM holds a list index, not a percentage: 2
            // is the 100% entry.
            QCOMPARE(settings.value("ZOOM").toInt(), 2);
            QCOMPARE(settings.value("TEST_VALUE").toInt(), 255);
            QCOMPARE(settings.value("FIXTURE_CHANNELS").toInt(), 0);
            QCOMPARE(control<QComboBox>(*frame, "zoomComboBox")->currentText(), QString("100%"));
            QCOMPARE(control<QSpinBox>(*frame, "dmxValue_spinBox")->value(), 255);

            control<QComboBox>(*frame, "zoomComboBox")->setCurrentIndex(4);
            control<QSlider>(*frame, "dmxValue_slider")->setValue(77);
            control<QComboBox>(*frame, "channelsComboBox")->setCurrentIndex(11);
            frame->saveLastSettings();
        }
        QCOMPARE(QSettings().value("FIXTURE_CHANNELS").toInt(), 11);
        auto frame = makeFrame();
        frame->loadLastSettings();
        QCOMPARE(control<QComboBox>(*frame, "channelsComboBox")->currentText(), QString("12 Channel Fixtures"));
        QCOMPARE(control<QComboBox>(*frame, "zoomComboBox")->currentText(), QString("200%"));
        QCOMPARE(control<QSpinBox>(*frame, "dmxValue_spinBox")->value(), 77);
        QCOMPARE(scene(*frame)->scale(), 2.0);
        // Clicking checks that the loaded grouping is in force and not merely displayed: channel
        // 13 opens the second group of 12, which is 13 to 24.
        clickChannel(*frame, 13);
        QCOMPARE(tick(*frame), channelsAt(from(13, 24), 77));

        frame->loadDefaultSettings();
        QCOMPARE(control<QComboBox>(*frame, "channelsComboBox")->currentIndex(), 0);
        QCOMPARE(scene(*frame)->scale(), 1.0);
    }

    // List indexes outside 0 to 4 for the zoom or 0 to 11 for the grouping fall back to the
    // default. The test value is clamped instead: -5 becomes 0 and 300 becomes 255.
    void corruptStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("grouping");
        QTest::newRow("ZOOM -1") << "ZOOM" << QVariant(-1) << 2 << 255 << 0;
        QTest::newRow("ZOOM 5") << "ZOOM" << QVariant(5) << 2 << 255 << 0;
        QTest::newRow("ZOOM 99") << "ZOOM" << QVariant(99) << 2 << 255 << 0;
        // Text converts to 0, which would be a valid index for 50%. The default of 2 is expected,
        // so a failed conversion must be told apart from a stored 0.
        QTest::newRow("ZOOM x") << "ZOOM" << QVariant("x") << 2 << 255 << 0;
        QTest::newRow("FIXTURE_CHANNELS -1") << "FIXTURE_CHANNELS" << QVariant(-1) << 2 << 255 << 0;
        QTest::newRow("FIXTURE_CHANNELS 12") << "FIXTURE_CHANNELS" << QVariant(12) << 2 << 255 << 0;
        QTest::newRow("FIXTURE_CHANNELS 500") << "FIXTURE_CHANNELS" << QVariant(500) << 2 << 255 << 0;
        QTest::newRow("TEST_VALUE -5") << "TEST_VALUE" << QVariant(-5) << 2 << 0 << 0;
        QTest::newRow("TEST_VALUE 300") << "TEST_VALUE" << QVariant(300) << 2 << 255 << 0;
        // Here too the failed conversion must give the default 255 and not the 0 that toInt()
        // returns.
        QTest::newRow("TEST_VALUE x") << "TEST_VALUE" << QVariant("x") << 2 << 255 << 0;
    }

    void corruptStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, zoom);
        QFETCH(int, value);
        QFETCH(int, grouping);
        auto frame = makeFrame();
        // Away from the defaults first, so that falling back to one shows.
        control<QComboBox>(*frame, "zoomComboBox")->setCurrentIndex(0);
        control<QComboBox>(*frame, "channelsComboBox")->setCurrentIndex(4);
        control<QSpinBox>(*frame, "dmxValue_spinBox")->setValue(9);
        QSettings().setValue(key, stored);
        frame->loadLastSettings();
        QCOMPARE(control<QComboBox>(*frame, "zoomComboBox")->currentIndex(), zoom);
        QCOMPARE(control<QSpinBox>(*frame, "dmxValue_spinBox")->value(), value);
        QCOMPARE(control<QSlider>(*frame, "dmxValue_slider")->value(), value);
        QCOMPARE(control<QComboBox>(*frame, "channelsComboBox")->currentIndex(), grouping);
        // Each row ends at zoom index 2, so the scene must be back at 1.0 after index 0 had set it
        // to 0.5.
        QCOMPARE(scene(*frame)->scale(), 1.0);
        // Rebuilding the grid must neither lose cells nor add a second set.
        QCOMPARE(scene(*frame)->backgroundChannels().size(), 512);
        // All On sends the value the frame really works with, which proves more than the controls
        // do; in the -5 row that is a dark frame.
        QTest::mouseClick(control<QPushButton>(*frame, "allOnButton"), Qt::LeftButton);
        QCOMPARE(tick(*frame), QByteArray(512, char(value)));
    }
};

VERDALO_TEST_MAIN(TestDmxFrameTest)
#include "tst_testdmxframe.moc"
