// Switching between the centre frames: what the old and the new frame are
// told and in which order, the start message in the log, the DMX range
// control, the button rules of a choice, and the frames the window picks by
// itself (the configuration frame on request, the fixture frame for a
// Flarion HXT, the Vivra Player's playback on leaving the configuration).

#include "controllers/devicecodes.h"
#include "fakerigcore.h"
#include "mainwindowtestcase.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

enum Selection { OneController, AllSupplies };
enum Action { Click, ManagerPrepares, ManagerSelectsConfiguration };

const int Configuration = 4;
const int FixtureConfiguration = 5;
const int SerialNumbers = 6;

QWidget* dmxRangeControls(StartedWindow& started)
{
    return started.window.findChild<QWidget*>(QStringLiteral("dmxRangeCtrlsWidget"));
}

// Shows frame index the way the user does, then forgets what that caused.
void showFrame(StartedWindow& started, int index)
{
    if (VerdaloProTestAccess::shownIndex(started.window) != index)
        QTest::mouseClick(started.button(index), Qt::LeftButton);
    started.journal.clear();
}

} // namespace

class MainWindowFramesTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void switching_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<bool>("dmxRangeEnabled");

        QTest::newRow("effect to effect")
            << int(OneController) << 0 << int(Click) << 1
            << QStringList{"leave:0", "start:1", "prepare:1 focus=1 all=0"} << QStringList{"Start 1"} << true;
        QTest::newRow("effect to test channels: range control off")
            << int(OneController) << 1 << int(Click) << 3
            << QStringList{"leave:1", "start:3", "prepare:3 focus=1 all=0"} << QStringList{"Start 3"} << false;
        QTest::newRow("test channels back to an effect: range control on")
            << int(OneController) << 3 << int(Click) << 2
            << QStringList{"leave:3", "start:2", "prepare:2 focus=1 all=0"} << QStringList{"Start 2"} << true;
        QTest::newRow("the shown frame's button again: prepared only")
            << int(OneController) << 2 << int(Click) << 2 << QStringList{"prepare:2 focus=1 all=0"} << QStringList()
            << true;
        QTest::newRow("under All Supplies")
            << int(AllSupplies) << 0 << int(Click) << 2
            << QStringList{"leave:0", "start:2", "prepare:2 focus=1 all=1"} << QStringList{"Start 2"} << true;
        QTest::newRow("into the configuration frame")
            << int(OneController) << 1 << int(Click) << Configuration << QStringList{"leave:1"}
            << QStringList{"Starting VMQ Configuration"} << false;
        QTest::newRow("out of the fixture frame")
            << int(OneController) << FixtureConfiguration << int(Click) << 0
            << QStringList{"start:0", "prepare:0 focus=1 all=0"} << QStringList{"Start 0"} << true;
        QTest::newRow("the manager re-prepares the shown frame")
            << int(OneController) << 1 << int(ManagerPrepares) << 1 << QStringList{"prepare:1 focus=0 all=0"}
            << QStringList() << true;
        // The button is checked only after the switch, so the range control
        // still follows the effect button checked before.
        QTest::newRow("the manager asks for the configuration frame")
            << int(OneController) << 0 << int(ManagerSelectsConfiguration) << Configuration
            << QStringList{"leave:0"} << QStringList{"Starting VMQ Configuration"} << true;
    }

    void switching()
    {
        QFETCH(int, selection);
        QFETCH(int, from);
        QFETCH(int, action);
        QFETCH(int, to);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, logged);
        QFETCH(bool, dmxRangeEnabled);

        StartedWindow started;
        started.recordEffectFrames();
        if (selection == AllSupplies)
            started.selectAllSupplies();
        else
            started.selectController(InterfaceType::Raylink, 0);
        showFrame(started, from);
        const int linesBefore = started.logLines().size();

        switch (action) {
        case Click:
            QTest::mouseClick(started.button(to), Qt::LeftButton);
            break;
        case ManagerPrepares:
            Q_EMIT started.manager().prepareFrame(false, false);
            break;
        case ManagerSelectsConfiguration:
            Q_EMIT started.manager().selectVMQFrame();
            break;
        }

        QCOMPARE(started.journal, journal);
        QCOMPARE(started.logLines().mid(linesBefore), logged);
        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), to);
        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), VerdaloProTestAccess::frame(started.window, to));
        QVERIFY(started.button(to)->isChecked());
        QCOMPARE(dmxRangeControls(started)->isEnabled(), dmxRangeEnabled);
    }

    // A frame that disabled itself is enabled again when it is entered from
    // a usable frame, and stays as it is when the frame left was disabled.
    void enablingTheNewFrame_data()
    {
        QTest::addColumn<bool>("oldFrameEnabled");
        QTest::addColumn<bool>("newFrameEnabledAfter");

        QTest::newRow("from a usable frame") << true << true;
        QTest::newRow("from a disabled frame") << false << false;
    }

    void enablingTheNewFrame()
    {
        QFETCH(bool, oldFrameEnabled);
        QFETCH(bool, newFrameEnabledAfter);

        StartedWindow started;
        started.recordEffectFrames();
        started.selectController(InterfaceType::Raylink, 0);
        started.recorders[0]->setEnabled(oldFrameEnabled);
        started.recorders[1]->setEnabled(false);

        QTest::mouseClick(started.button(1), Qt::LeftButton);

        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), started.recorders[1]);
        QCOMPARE(started.recorders[1]->isEnabled(), newFrameEnabledAfter);
    }

    // A choice is refused only by the button's own flag: the centre area is
    // disabled as a whole until a controller is connected, and a frame
    // chosen then (the restored one) is applied all the same. The first
    // applied choice after start-up ends the restore of the stored output.
    void choosingAFrame_data()
    {
        QTest::addColumn<bool>("centreEnabled");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<bool>("applied");

        QTest::newRow("centre and button on") << true << true << true;
        QTest::newRow("centre off, button on") << false << true << true;
        QTest::newRow("button off") << true << false << false;
        QTest::newRow("centre and button off") << false << false << false;
    }

    void choosingAFrame()
    {
        QFETCH(bool, centreEnabled);
        QFETCH(bool, buttonEnabled);
        QFETCH(bool, applied);

        StartedWindow started;
        started.recordEffectFrames();
        Q_EMIT started.manager().enableCenterFrame(centreEnabled);
        started.button(2)->setEnabled(buttonEnabled);
        QVERIFY(VerdaloProTestAccess::restoreLastPortPending(started.window));
        QVERIFY(DeviceManagerTestAccess::restoresLastPort(started.manager()));

        VerdaloProTestAccess::chooseFrame(started.window, 2);

        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), applied ? 2 : 0);
        const QStringList switched = {"leave:0", "start:2", "prepare:2 focus=1 all=0"};
        QCOMPARE(started.journal, applied ? switched : QStringList());
        QCOMPARE(VerdaloProTestAccess::restoreLastPortPending(started.window), !applied);
        QCOMPARE(DeviceManagerTestAccess::restoresLastPort(started.manager()), !applied);
    }

    // The configuration frame's button is checked on request even when the
    // frame cannot be shown.
    void configurationFrameOnRequest_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<int>("shownAfter");
        QTest::addColumn<QStringList>("journal");

        QTest::newRow("button on") << 1 << true << Configuration << QStringList{"leave:1"};
        QTest::newRow("button off: checked, not shown") << 1 << false << 1 << QStringList();
        QTest::newRow("already shown") << Configuration << true << Configuration << QStringList();
    }

    void configurationFrameOnRequest()
    {
        QFETCH(int, shown);
        QFETCH(bool, buttonEnabled);
        QFETCH(int, shownAfter);
        QFETCH(QStringList, journal);

        StartedWindow started;
        started.recordEffectFrames();
        started.selectController(InterfaceType::Raylink, 0);
        showFrame(started, shown);
        started.button(Configuration)->setEnabled(buttonEnabled);

        Q_EMIT started.manager().selectVMQFrame();

        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), shownAfter);
        QVERIFY(started.button(Configuration)->isChecked());
        QCOMPARE(started.journal, journal);
    }

    // The serial-number frame has nothing to offer for a Flarion HXT: when
    // one is selected, the fixture frame takes its place.
    void flarionReplacesTheSerialNumberFrame_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("shownAfter");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("serial numbers shown") << SerialNumbers << FixtureConfiguration
                                              << QStringList{"Starting Fixture Configuration"};
        QTest::newRow("an effect shown") << 1 << 1 << QStringList();
    }

    void flarionReplacesTheSerialNumberFrame()
    {
        QFETCH(int, shown);
        QFETCH(int, shownAfter);
        QFETCH(QStringList, logged);

        StartedWindow started;
        started.recordEffectFrames();
        started.selectController(InterfaceType::Raylink, 0);
        showFrame(started, shown);
        const int linesBefore = started.logLines().size();

        started.selectController(InterfaceType::Raylink, DeviceType::FlarionHXT);
        Q_EMIT started.manager().newControllerSelected(false);

        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), shownAfter);
        QVERIFY(started.button(shownAfter)->isChecked());
        QCOMPARE(started.logLines().mid(linesBefore), logged);
        QVERIFY(started.button(SerialNumbers)->testAttribute(Qt::WA_ForceDisabled));
    }

    // A Vivra Player plays its own show while the configuration frame is
    // shown and goes back to live play when the frame is left.
    void vivraPlayerBackToLivePlay_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("livePlay");

        QTest::newRow("Vivra Player leaves the configuration") << DeviceType::VivraPlayer << Configuration << 0 << true;
        QTest::newRow("Vivra Player between effects") << DeviceType::VivraPlayer << 1 << 0 << false;
        QTest::newRow("a supply leaves the configuration") << quint32(0) << Configuration << 0 << false;
    }

    void vivraPlayerBackToLivePlay()
    {
        QFETCH(quint32, deviceType);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, livePlay);

        StartedWindow started;
        started.recordEffectFrames();
        const int uid = started.selectController(InterfaceType::Usb, deviceType);
        showFrame(started, from);
        FakeRigcore::clearCalls();

        QTest::mouseClick(started.button(to), Qt::LeftButton);

        const QList<FakeRigcore::Call> writes = FakeRigcore::calls(QStringLiteral("setDeviceProperty"));
        if (!livePlay) {
            QVERIFY(writes.isEmpty());
            return;
        }
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().arguments,
                 (QVariantList{uid, QStringLiteral("vpx_playback"), QStringList{QStringLiteral("passthrough")}}));
    }

    // Choosing the configuration frame with a Vivra Player hands the player
    // its own show and then shows the show the player reports and its page.
    void vivraPlayerShowReadOnEntry()
    {
        StartedWindow started;
        const int uid = started.selectController(InterfaceType::Usb, DeviceType::VivraPlayer);
        QObject* player = nullptr;
        for (QObject* device : started.controllers.children())
            player = device;
        QVERIFY(player);
        player->setProperty("vpx_color_wash_properties", QStringList{"5400", "reverse", "255", "128"});
        // The player reports its playback as (effect, stream) once told to
        // play its own show.
        FakeRigcore::setAction(QStringLiteral("getDeviceProperty"), [player] {
            if (player->property("vpx_playback").toStringList() == QStringList{QStringLiteral("active_effect")})
                player->setProperty("vpx_playback", QStringList{"color_wash", "1"});
        });
        showFrame(started, 0);
        FakeRigcore::clearCalls();

        QTest::mouseClick(started.button(Configuration), Qt::LeftButton);

        const QList<FakeRigcore::Call> writes = FakeRigcore::calls(QStringLiteral("setDeviceProperty"));
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().arguments,
                 (QVariantList{uid, QStringLiteral("vpx_playback"), QStringList{QStringLiteral("active_effect")}}));
        auto* shows = started.window.findChild<QComboBox*>(QStringLiteral("vivraPlayerShow"));
        QCOMPARE(shows->currentText(), QStringLiteral("Color Wash"));
        QCOMPARE(started.window.findChild<QLabel*>(QStringLiteral("currenVivraPlayerShow"))->text(),
                 QStringLiteral("Color Wash"));
        auto* pages = started.window.findChild<QStackedWidget*>(QStringLiteral("vpxEffectsStackedWidget"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("colorWashPage"));
        QVERIFY(pages->isEnabled());
        QCOMPARE(started.window.findChild<QLabel*>(QStringLiteral("currentWashSpeed"))->text(),
                 QStringLiteral("1hr 30min 0sec"));
        QCOMPARE(started.window.findChild<QComboBox*>(QStringLiteral("washDirectionComboBox"))->currentText(),
                 QStringLiteral("Reverse"));
    }
};

VERDALO_TEST_MAIN(MainWindowFramesTest)
#include "tst_mainwindowframes.moc"
