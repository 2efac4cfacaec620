// What the window sends: one effect tick (skipped for placeholders, while
// paused and while the address map owns the output), the hand-over of the
// output to the address map and back, and the end of the output when the
// window closes or is destroyed.

#include "addressing/dmxmapcontroller.h"
#include "controllers/devicecodes.h"
#include "fakerigcore.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "lighttests/testdmx.h"
#include "mainwindowtestcase.h"
#include "sleeprecorder.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QProgressDialog>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::SleepRecorder;

namespace {

// tick() puts the window into one of these states before it runs a tick. The values travel through
// an int column. Connected has no case in the switch there, because it leaves the prepared
// controller as it is.
enum Situation { Connected, StartUpPlaceholder, NoController, Paused, MapOpen };

const int Configuration = 4;
const int FixtureConfiguration = 5;

// Holds the sends recorded since the last clearCalls(), so a test clears the record after its
// set-up and before the step it measures. The tests read the arguments as controller, selected
// outputs, start code and data.
QList<FakeRigcore::Call> sends()
{
    return FakeRigcore::calls(QStringLiteral("sendBuffer"));
}

// topLevelWidgets() also lists hidden windows, hence the filter. mapHandOver() takes this list
// before and after opening the map and subtracts one from the other.
QWidgetList visibleTopLevels()
{
    QWidgetList visible;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            visible << widget;
    return visible;
}

// The vpx_playback values written, in order.
QStringList playbackWrites()
{
    // Argument 1 of setDeviceProperty is the property name and argument 2 its value, a string
    // list. Joining with commas lets a one-word value compare as that plain word.
    QStringList written;
    for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("setDeviceProperty")))
        if (call.arguments.at(1) == QStringLiteral("vpx_playback"))
            written << call.arguments.at(2).toStringList().join(QLatin1Char(','));
    return written;
}

} // namespace

// Qt Test runs each slot by itself and feeds it the rows of the slot with the same name plus
// _data. The call record of FakeRigcore is static, not part of a window, so a test that counts
// sends has to clear it first.
class MainWindowOutputTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void tick_data()
    {
        // frameResult is what the recording frame returns when it is asked to fill the buffer. A
        // row with fills 0 expects the tick to stop before it asks the frame at all. A row with
        // fills 1 and bytesSent -1 expects the frame to be asked and its answer to be dropped.
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("frameResult");
        QTest::addColumn<int>("fills");
        QTest::addColumn<int>("bytesSent"); // -1: nothing sent

        QTest::newRow("connected controller") << int(Connected) << 3 << 1 << 3;
        QTest::newRow("placeholder selected at start-up") << int(StartUpPlaceholder) << 3 << 0 << -1;
        QTest::newRow("no controller after a fault") << int(NoController) << 3 << 0 << -1;
        QTest::newRow("output paused") << int(Paused) << 3 << 0 << -1;
        QTest::newRow("address map open") << int(MapOpen) << 3 << 0 << -1;
        QTest::newRow("frame has nothing to send") << int(Connected) << 0 << 1 << -1;
        QTest::newRow("frame too short for the range") << int(Connected) << -1 << 1 << -1;
        // The answer 600 is limited to the 512 bytes of the buffer: the three pattern bytes and
        // 509 zeros are sent.
        QTest::newRow("frame claims more than the buffer") << int(Connected) << 600 << 1 << 512;
    }

    void tick()
    {
        QFETCH(int, situation);
        QFETCH(int, frameResult);
        QFETCH(int, fills);
        QFETCH(int, bytesSent);

        StartedWindow started;
        started.recordEffectFrames();
        // With no frame stored the window starts on frame 0, so the tick asks the first recorder.
        RecordingFrame* frame = started.recorders[0];
        frame->result = frameResult;
        // Other tests here expect start code 0. A value other than 0 shows that the tick passes on
        // what the frame wrote.
        frame->startCodeToWrite = 0x17;
        frame->pattern = QByteArray::fromHex("0a0b0c");
        const int uid = started.selectController(InterfaceType::Raylink, 0, 3);
        // Output selection 2 must come back as the second argument of the send. Tests that select
        // no outputs expect 0 there.
        DeviceManagerTestAccess::selectOutputs(started.manager(), 2, false);
        switch (situation) {
        case StartUpPlaceholder:
            DeviceManagerTestAccess::select(started.manager(), -1, false);
            break;
        case NoController:
            DeviceManagerTestAccess::select(started.manager(), DeviceManager::NoControllerUid, false);
            break;
        case Paused:
            started.manager().setPaused(true);
            break;
        case MapOpen:
            // Button 7 opens the address map instead of a frame, and the map then owns the output.
            QTest::mouseClick(started.button(7), Qt::LeftButton);
            break;
        }
        // Selecting a controller, pausing or opening the map may send something too. Only what the
        // tick sends may be counted.
        FakeRigcore::clearCalls();

        // The tick is called directly, so the test does not have to wait for the timer.
        VerdaloProTestAccess::tick(started.window);

        QCOMPARE(frame->fills, fills);
        if (fills > 0) {
            // The zeros expected after the pattern in the 600 row depend on the frame being given
            // a cleared buffer.
            QVERIFY(frame->bufferWasClean);
            // Without a reduced frame the arguments are first channel 0, last channel 511, frame
            // size 512 and the reduced flag false.
            QCOMPARE(frame->lastArguments, (QVariantList{0, 511, 512, false}));
        }
        // This return is also needed because a bytesSent of -1 would give a negative padding
        // length below.
        if (bytesSent < 0) {
            QVERIFY(sends().isEmpty());
            return;
        }
        QByteArray expected = frame->pattern;
        // Pads the pattern to the expected length: 3 - 3 = 0 zeros for the connected row, 512 - 3
        // = 509 for the row with 600. A row that sends must therefore expect at least three bytes.
        expected.append(QByteArray(bytesSent - expected.size(), 0));
        QCOMPARE(sends().size(), 1);
        QCOMPARE(sends().first().arguments, (QVariantList{uid, 2, 0x17u, expected}));
    }

    // The range and frame size come from the controller manager.
    void tickUsesTheManagersRange()
    {
        StartedWindow started;
        started.recordEffectFrames();
        started.recorders[0]->result = 1;
        started.selectController(InterfaceType::Raylink, 0);
        started.manager().setReducedFrame(true);
        // The slot is called by name, so a changed name or signature shows only at run time, as a
        // false result. QVERIFY turns that into a failure.
        QVERIFY(QMetaObject::invokeMethod(&started.manager(), "handleDmxRangeChanged", Q_ARG(int, 9), Q_ARG(int, 99)));

        VerdaloProTestAccess::tick(started.window);

        // The frame size is the last channel plus one, 99 + 1 = 100. It counts from channel 0, not
        // from the first channel of the range, which would give 91.
        QCOMPARE(started.recorders[0]->lastArguments, (QVariantList{9, 99, 100, true}));
    }

    // A real frame of the window, not a recording one: the channel test
    // sends the values it holds on all 512 channels.
    void channelTestFrameReachesTheController()
    {
        StartedWindow started;
        const int uid = started.selectController(InterfaceType::Raylink, 0);
        QTest::mouseClick(started.button(3), Qt::LeftButton);
        unsigned char values[512] = {};
        // Values on the first and the last channel reveal a send that is shifted or cut short.
        values[0] = 255;
        values[511] = 7;
        auto* effect = VerdaloProTestAccess::frame(started.window, 3)->findChild<TestDmx*>();
        QVERIFY(effect);
        // Hands the values straight to the effect, in place of moving its controls.
        effect->handleDMXValuesChanged(values, 512);
        FakeRigcore::clearCalls();

        VerdaloProTestAccess::tick(started.window);

        QCOMPARE(sends().size(), 1);
        QCOMPARE(sends().first().arguments,
                 (QVariantList{uid, 0, 0u, QByteArray(reinterpret_cast<const char*>(values), 512)}));
    }

    // The channel test's own frame, driven by its controls: all 512
    // channels go out on every tick, also under a reduced frame with a DMX
    // range of 24 channels.
    void channelTestSendsEveryChannelWhateverTheRange()
    {
        useProgramSettingsScope();
        // The key is stored before the window is built and removed right after, so it is present
        // only during start-up.
        QSettings().setValue("dmx_full_range", false);
        StartedWindow started;
        QSettings().remove("dmx_full_range");
        const int uid = started.selectController(InterfaceType::Raylink, 0);
        started.manager().setReducedFrame(true);
        QVERIFY(QMetaObject::invokeMethod(&started.manager(), "handleDmxRangeChanged", Q_ARG(int, 0), Q_ARG(int, 23)));
        // Shows that the manager really asks for a short frame of 23 + 1 = 24 bytes. Otherwise the
        // 512 bytes expected below would prove nothing.
        QCOMPARE(started.manager().getFrameSize(), 24);
        QTest::mouseClick(started.button(3), Qt::LeftButton);
        BaseFrame* frame = VerdaloProTestAccess::frame(started.window, 3);
        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), frame);
        // The value is set before the click, and the test then expects 77 on all 512 channels.
        frame->findChild<QSpinBox*>("dmxValue_spinBox")->setValue(77);
        QTest::mouseClick(frame->findChild<QPushButton*>("allOnButton"), Qt::LeftButton);
        FakeRigcore::clearCalls();

        // Several ticks show that every send is complete, not just the first one after a change.
        for (int tick = 0; tick < 3; ++tick)
            VerdaloProTestAccess::tick(started.window);

        QCOMPARE(sends().size(), 3);
        for (const auto& send : sends())
            QCOMPARE(send.arguments, (QVariantList{uid, 0, 0u, QByteArray(512, char(77))}));
    }

    void mapHandOver_data()
    {
        // shortFrame tells whether coming back sends one short frame followed by a wait. The
        // playback list is empty for device type 0, where no vpx_playback write is expected.
        QTest::addColumn<int>("shown");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<bool>("shortFrame");
        QTest::addColumn<QStringList>("playback"); // vpx_playback at opening, then at closing

        QTest::newRow("effect frame") << 1 << quint32(0) << false << QStringList();
        QTest::newRow("fixture frame") << FixtureConfiguration << quint32(0) << true << QStringList();
        QTest::newRow("effect frame, Vivra Player")
            << 1 << DeviceType::VivraPlayer << false << QStringList{"passthrough", "passthrough"};
        // Only the closing value differs from the row above: back on the configuration frame the
        // player returns to active_effect, while an effect frame keeps it in passthrough.
        QTest::newRow("configuration frame, Vivra Player")
            << Configuration << DeviceType::VivraPlayer << false << QStringList{"passthrough", "active_effect"};
    }

    // Opens the map from a shown frame, checks that timer and frame are given up, then reports the
    // map as finished and checks that the same frame gets the output back without being started
    // anew.
    void mapHandOver()
    {
        QFETCH(int, shown);
        QFETCH(quint32, deviceType);
        QFETCH(bool, shortFrame);
        QFETCH(QStringList, playback);

        SleepRecorder waits;
        StartedWindow started;
        started.recordEffectFrames();
        const int uid = started.selectController(InterfaceType::Raylink, deviceType);
        QTest::mouseClick(started.button(shown), Qt::LeftButton);
        // A fixture found by the frame's discovery: coming back, the frame
        // keeps its list and sends nothing of its own.
        if (shown == FixtureConfiguration)
            Q_EMIT VerdaloProTestAccess::manager(started.window)->discoveredFixture(Q_UINT64_C(0x80000001));
        // Emptied here so that the check after the hand-back sees any leave, start or prepare call
        // that opening or closing the map causes on a recorded frame.
        started.journal.clear();
        // Away from the screen's origin, so that the position check below measures an offset from
        // the window.
        started.window.move(100, 50);
        BaseFrame* shownFrame = VerdaloProTestAccess::currentFrame(started.window);
        FixtureConfigurationFrame* fixtureFrame = VerdaloProTestAccess::fixtureFrame(started.window);
        QTimer* timer = VerdaloProTestAccess::effectTimer(started.window);
        // The timer has to run beforehand, or finding it stopped after the click would say
        // nothing.
        QVERIFY(timer->isActive());
        const QWidgetList visibleBefore = visibleTopLevels();
        FakeRigcore::clearCalls();

        QTest::mouseClick(started.button(7), Qt::LeftButton);

        QVERIFY(!timer->isActive());
        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), static_cast<BaseFrame*>(nullptr));
        QVERIFY(!fixtureFrame->frameActive);
        QCOMPARE(started.logLines().last(), QStringLiteral("Starting Address Fixtures"));
        QWidgetList opened = visibleTopLevels();
        for (QWidget* widget : visibleBefore)
            opened.removeAll(widget);
        // The map's own progress dialog of its fixture discovery aside.
        for (QWidget* widget : QWidgetList(opened)) {
            // The loop runs over a copy of the list, since removeAll() changes opened meanwhile.
            if (qobject_cast<QProgressDialog*>(widget))
                opened.removeAll(widget);
        }
        QCOMPARE(opened.size(), 1);
        const QRect windowRect = started.window.geometry();
        // The size is taken from geometry(), which leaves out the window frame, while the position
        // is taken from pos(), which includes it.
        QCOMPARE(opened.first()->size(), QSize(windowRect.width() - 15, windowRect.height() - 30));
        QCOMPARE(opened.first()->pos(), started.window.pos() + QPoint(10, 25));

        // Changed while the map is open: the interval of 70 checked below shows that the setting
        // is read again at the hand-back.
        QSettings().setValue(QStringLiteral("timer_interval"), 70);
        waits.clear();
        // What the map sent for its own discovery is not the hand-over.
        const int sentByTheMap = sends().size();
        // Emitting the signal stands in for the user finishing the map.
        Q_EMIT VerdaloProTestAccess::mapController(started.window)->dmxMapFinished();

        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), shownFrame);
        QVERIFY(started.journal.isEmpty());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 70);
        QCOMPARE(fixtureFrame->frameActive, shown == FixtureConfiguration);
        const QVariantList shortFrameSend{uid, 0, 0u, QByteArray::fromHex("0100")};
        // Skips the sends made before the hand-back. If the map had sent four, mid(4) would begin
        // with the fifth.
        const QList<FakeRigcore::Call> handOver = sends().mid(sentByTheMap);
        QCOMPARE(handOver.size(), shortFrame ? 1 : 0);
        if (shortFrame)
            QCOMPARE(handOver.first().arguments, shortFrameSend);
        // The wait of 100 belongs to the short frame, so it must be missing in the rows that send
        // none.
        QCOMPARE(waits.waits().contains(100), shortFrame);
        // The record was last cleared before the map was opened and not since, so it holds the
        // write at opening and the one at closing, in that order.
        QCOMPARE(playbackWrites(), playback);
    }

    // While the map is open, the serial-number frame or the manager may
    // restart the timer; the ticks still send nothing until the map closes.
    void timerRestartedWhileTheMapIsOpen()
    {
        StartedWindow started;
        started.recordEffectFrames();
        // A full frame is ready to go, so silence while the map is open cannot come from the frame
        // having nothing to send.
        started.recorders[0]->result = 512;
        started.selectController(InterfaceType::Raylink, 0);
        QTest::mouseClick(started.button(7), Qt::LeftButton);
        FakeRigcore::clearCalls();

        Q_EMIT started.manager().useTimer(true);
        // The timer does run again here. The tick itself has to notice that the map is open.
        QVERIFY(VerdaloProTestAccess::effectTimer(started.window)->isActive());
        VerdaloProTestAccess::tick(started.window);
        QVERIFY(sends().isEmpty());

        Q_EMIT VerdaloProTestAccess::mapController(started.window)->dmxMapFinished();
        VerdaloProTestAccess::tick(started.window);
        QCOMPARE(sends().size(), 1);
    }

    // After the close nothing the manager, the frames or the map report
    // reaches the window any more, and the output stays stopped.
    void closingStopsTheOutput()
    {
        StartedWindow started;
        started.recordEffectFrames();
        started.recorders[0]->result = 512;
        started.selectController(InterfaceType::Raylink, 0);
        QTimer* timer = VerdaloProTestAccess::effectTimer(started.window);
        const QStringList logBefore = started.logLines();

        // close() hides the window but leaves the object alive, so the signals emitted below could
        // still reach it if they were connected.
        QVERIFY(started.window.close());

        QVERIFY(!timer->isActive());
        Q_EMIT started.manager().logAppend(QStringLiteral("- Disconnecting from late"));
        Q_EMIT started.manager().useTimer(true);
        QObject* serialNumberFrame = VerdaloProTestAccess::frame(started.window, 6);
        // Goes through the meta-object system by name, and QVERIFY fails if the frame has no such
        // method.
        QVERIFY(QMetaObject::invokeMethod(serialNumberFrame, "useTimer", Q_ARG(bool, true)));
        Q_EMIT VerdaloProTestAccess::mapController(started.window)->dmxMapFinished();
        QCOMPARE(started.logLines(), logBefore);
        QVERIFY(!timer->isActive());
    }

    // The controller manager is destroyed after the window's own parts: its
    // black frames, the Vivra Player's hand-back (which lets events run)
    // and its "- Disconnecting from" line must not reach the window, and a
    // due effect tick must not run in the middle.
    void destroyingTheWindowWithAControllerSelected()
    {
        QSettings().setValue(QStringLiteral("send_black_when_changing_supplies"), true);
        // Held by pointer so that the destruction can be set off in the middle of the test, with
        // the spies still there to be read.
        auto started = std::make_unique<StartedWindow>();
        const int uid = started->selectController(InterfaceType::Usb, DeviceType::VivraPlayer);
        FakeRigcore::facade().device(uid)->setProperty("connected", true);
        FakeRigcore::facade().device(uid)->setProperty("name", QStringLiteral("Player 7"));
        // A QSignalSpy keeps what it recorded after its sender is gone, so both spies can be read
        // once the window and the manager no longer exist.
        QSignalSpy managerLog(&started->manager(), &DeviceManager::logAppend);
        auto* logPane = started->window.findChild<QTextEdit*>(QStringLiteral("logger"));
        QSignalSpy paneChanges(logPane, &QTextEdit::textChanged);
        // Due at the next pass of the event loop.
        VerdaloProTestAccess::effectTimer(started->window)->start(0);
        FakeRigcore::clearCalls();

        started.reset();

        // Shows that the manager did send while being destroyed. Without that, the quiet log pane
        // would prove little.
        QVERIFY(!sends().isEmpty());
        QCOMPARE(managerLog.size(), 1);
        QCOMPARE(managerLog.first().first().toString(), QStringLiteral("- Disconnecting from Player 7"));
        // The manager reported its line once, yet the pane must not have changed.
        QCOMPARE(paneChanges.size(), 0);
    }
};

VERDALO_TEST_MAIN(MainWindowOutputTest)
#include "tst_mainwindowoutput.moc"
