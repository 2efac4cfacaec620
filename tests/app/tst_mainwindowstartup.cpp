// The window's start-up (what the controller manager may already report
// while it starts, the frame applied first, its start message, the splash,
// the effect timer), the wiring of the frame buttons, and the log pane with
// its comment line.

#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "fakerigcore.h"
#include "mainwindow/splashdlg.h"
#include "mainwindowtestcase.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

// What the controller manager reports in the middle of its own start-up
// (its first discovery runs inside init).
enum EarlyReport { LogLine, LinkwellDisablesButtons, TimerRestart, FramesUsable };

QFrame* centreArea(StartedWindow& started)
{
    return started.window.findChild<QFrame*>(QStringLiteral("centerFrame"));
}

int currentIndex(StartedWindow& started)
{
    BaseFrame* current = VerdaloProTestAccess::currentFrame(started.window);
    for (int index = 0; index < VerdaloProTestAccess::frameCount(started.window); ++index)
        if (VerdaloProTestAccess::frame(started.window, index) == current)
            return index;
    return -1;
}

} // namespace

class MainWindowStartupTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Every connection to the manager exists before its init runs.
    void reportsDuringStartUp_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<bool>("centreEnabled");
        QTest::addColumn<int>("currentFrame"); // -1: none
        QTest::addColumn<QString>("logged");

        QTest::newRow("a log line") << int(LogLine) << "0123456M" << false << 0 << "Connecting to Supply";
        // The restored frame's button is disabled: no frame becomes current.
        QTest::newRow("a Linkwell Pro disables the buttons")
            << int(LinkwellDisablesButtons) << "----4-6-" << false << -1 << QString();
        // Nothing to restart yet; the timer starts at the end of init.
        QTest::newRow("the timer asked for before it exists")
            << int(TimerRestart) << "0123456M" << false << 0 << QString();
        QTest::newRow("a controller connected") << int(FramesUsable) << "0123456M" << true << 0 << QString();
    }

    void reportsDuringStartUp()
    {
        QFETCH(int, report);
        QFETCH(QString, buttons);
        QFETCH(bool, centreEnabled);
        QFETCH(int, currentFrame);
        QFETCH(QString, logged);

        StartedWindow started(false);
        DeviceManager& manager = started.manager();
        FakeRigcore::setAction(QStringLiteral("queryDevices"), [&manager, report] {
            switch (report) {
            case LogLine:
                Q_EMIT manager.logAppend(QStringLiteral("Connecting to Supply"));
                break;
            case LinkwellDisablesButtons:
                Q_EMIT manager.disableButtonsForLWg2(true);
                break;
            case TimerRestart:
                Q_EMIT manager.useTimer(true);
                break;
            case FramesUsable:
                Q_EMIT manager.enableCenterFrame(true);
                break;
            }
        });

        started.window.init();

        QCOMPARE(started.enabledButtons(), buttons);
        QCOMPARE(centreArea(started)->isEnabled(), centreEnabled);
        QCOMPARE(currentIndex(started), currentFrame);
        QCOMPARE(started.logLines().value(0), logged);
        QTimer* timer = VerdaloProTestAccess::effectTimer(started.window);
        QVERIFY(timer && timer->isActive());
    }

    // Frame 0 says it runs at start-up only when it is the frame restored
    // and there are controllers in the list already.
    void startMessageAtStartUp_data()
    {
        QTest::addColumn<int>("restored");
        QTest::addColumn<bool>("controllerListed");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("frame 0, controller listed") << 0 << true << QStringList{"Running Fixed Color Effect"};
        QTest::newRow("frame 0, empty list") << 0 << false << QStringList();
        QTest::newRow("frame 2, controller listed") << 2 << true << QStringList();
    }

    void startMessageAtStartUp()
    {
        QFETCH(int, restored);
        QFETCH(bool, controllerListed);
        QFETCH(QStringList, logged);

        QSettings().setValue(QStringLiteral("BUTTON_INDEX"), restored);
        StartedWindow started(false);
        DeviceManager& manager = started.manager();
        if (controllerListed)
            FakeRigcore::setAction(QStringLiteral("queryDevices"),
                                   [&] {
                                       DeviceManagerTestAccess::listController(
                                           manager, new DisplayDevice(QStringLiteral("Supply"), 0, false, 0xFFFF,
                                                                      InterfaceType::Raylink, 0, true, nullptr));
                                   });

        started.window.init();

        QCOMPARE(started.logLines(), logged);
        QCOMPARE(currentIndex(started), restored);
    }

    void startUpState_data()
    {
        QTest::addColumn<QVariant>("storedInterval");
        QTest::addColumn<int>("interval");

        QTest::newRow("default period") << QVariant() << 50;
        QTest::newRow("stored period") << QVariant(80) << 80;
        // What the Options dialog offers, and a hand-edited file beyond it:
        // zero would flood the supply, a negative or huge one stop output.
        QTest::newRow("shortest offered") << QVariant(24) << 24;
        QTest::newRow("longest offered") << QVariant(500) << 500;
        QTest::newRow("just below the offer") << QVariant(23) << 50;
        QTest::newRow("just past the offer") << QVariant(501) << 50;
        QTest::newRow("zero") << QVariant(0) << 50;
        QTest::newRow("negative") << QVariant(-100) << 50;
        QTest::newRow("largest int") << QVariant(2147483647) << 50;
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 50;
        QTest::newRow("number as text") << QVariant(QStringLiteral("80")) << 80;
    }

    void startUpState()
    {
        QFETCH(QVariant, storedInterval);
        QFETCH(int, interval);
        if (storedInterval.isValid())
            QSettings().setValue(QStringLiteral("timer_interval"), storedInterval);

        StartedWindow started(false);
        auto* splash = started.window.findChild<SplashDlg*>();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->frameGeometry().center(), started.window.frameGeometry().center());
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!splash->isModal());

        started.window.init();

        QVERIFY(!started.window.findChild<SplashDlg*>());
        QVERIFY(!centreArea(started)->isEnabled());
        QCOMPARE(currentIndex(started), 0);
        QCOMPARE(VerdaloProTestAccess::effectTimer(started.window)->interval(), interval);
        QCOMPARE(QSettings().value(QStringLiteral("BEFORE_APP_CLOSE")), QVariant(false));
    }

    // The controller manager may take the splash away before the start-up
    // ends (an update offer must not hide behind it).
    void splashPushedBack()
    {
        StartedWindow started(false);
        DeviceManager& manager = started.manager();
        bool splashGone = false;
        FakeRigcore::setAction(QStringLiteral("queryDevices"), [&] {
            Q_EMIT manager.pushSplashDlgBack();
            splashGone = !started.window.findChild<SplashDlg*>();
        });

        started.window.init();

        QVERIFY(splashGone);
    }

    // Each button shows its own frame, which says so in the log.
    void eachButtonShowsItsFrame_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("frameClass");
        QTest::addColumn<QString>("logged");

        QTest::newRow("Fixed Color") << 0 << "SolidColorEffectFrame" << "Running Fixed Color Effect";
        QTest::newRow("Color Wash") << 1 << "WashEffectFrame" << "Running Color Wash Effect";
        QTest::newRow("Streak") << 2 << "StreakEffectFrame" << "Running Streak Effect";
        QTest::newRow("Test Channels") << 3 << "TestDmxFrame" << "Starting Test Channels";
        QTest::newRow("VMQ Configuration") << 4 << "VMQConfigurationFrame" << "Starting VMQ Configuration";
        QTest::newRow("Fixture Configuration") << 5 << "FixtureConfigurationFrame" << "Starting Fixture Configuration";
        QTest::newRow("Import / Export SN") << 6 << "SerialNumberFrame" << "Starting Serial Number Import/Export";
    }

    void eachButtonShowsItsFrame()
    {
        QFETCH(int, id);
        QFETCH(QString, frameClass);
        QFETCH(QString, logged);

        StartedWindow started;
        started.selectController(InterfaceType::Raylink, 0);
        // From a frame other than the one chosen, so that a start message is due.
        QTest::mouseClick(started.button(id == 0 ? 1 : 0), Qt::LeftButton);

        QTest::mouseClick(started.button(id), Qt::LeftButton);

        QCOMPARE(QString::fromLatin1(VerdaloProTestAccess::currentFrame(started.window)->metaObject()->className()),
                 frameClass);
        QCOMPARE(started.logLines().last(), logged);
    }

    // Log lines are taken as they are, markup included, one paragraph each,
    // and pending events run before the line returns.
    void logLines()
    {
        StartedWindow started;
        bool eventRan = false;
        QTimer::singleShot(0, [&eventRan] { eventRan = true; });

        started.window.logAppend(QStringLiteral("<b>Supply</b> & 1"));
        QVERIFY(eventRan);
        started.window.logAppend(QString());
        started.window.logAppend(QStringLiteral("** Update"));

        QCOMPARE(started.logLines(), (QStringList{"<b>Supply</b> & 1", "", "** Update"}));
    }

    void comments_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("a comment") << "checked run 3"
                                   << QStringList{"Connecting to Supply", " <<-- checked run 3 -->>", "next"};
        QTest::newRow("blanks only") << "   " << QStringList{"Connecting to Supply", " <<--     -->>", "next"};
        QTest::newRow("empty") << "" << QStringList{"Connecting to Supply", "next"};
    }

    void comments()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, logged);

        StartedWindow started;
        started.window.logAppend(QStringLiteral("Connecting to Supply"));
        auto* logger = started.window.findChild<QTextEdit*>(QStringLiteral("logger"));
        const Qt::TextInteractionFlags interaction = logger->textInteractionFlags();

        QTest::mouseClick(started.window.findChild<QPushButton*>(QStringLiteral("commentButton")), Qt::LeftButton);
        auto* dialog = started.window.findChild<QDialog*>();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        auto* line = dialog->findChild<QLineEdit*>();
        line->setText(comment);
        // Enter in the line presses "&Add".
        QTest::keyClick(line, Qt::Key_Return);
        started.window.logAppend(QStringLiteral("next"));

        QCOMPARE(started.logLines(), logged);
        QVERIFY(logger->isReadOnly());
        QCOMPARE(logger->textInteractionFlags(), interaction);
        QCOMPARE(line->text(), comment);
        QVERIFY(dialog->isVisible());

        // The same dialog on the next use.
        QTest::mouseClick(started.window.findChild<QPushButton*>(QStringLiteral("commentButton")), Qt::LeftButton);
        QCOMPARE(started.window.findChildren<QDialog*>().size(), 1);
    }
};

VERDALO_TEST_MAIN(MainWindowStartupTest)
#include "tst_mainwindowstartup.moc"
