// The window's menus and what they open: the layout of the menu bar, the
// entry that needs controllers, the help document, the about box, the
// options dialog with what the window applies afterwards, and Exit.

#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "datafolderfixture.h"
#include "fakerigcore.h"
#include "mainwindowtestcase.h"
#include "menukeys.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SleepRecorder;

namespace {

// "&File: &Save Log... | - | E&xit"
QString describe(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The texts keep their ampersands, so comparing descriptions pins the mnemonic keys along with
    // the wording and the order.
    return menu->title() + QStringLiteral(": ") + entries.join(QStringLiteral(" | "));
}

// Matches the full label, ampersand and dots included, and gives nullptr if no action carries it.
// The callers use the result unchecked, so the text here has to follow the menu's label.
QAction* saveListEntry(VerdaloPro& window)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QLatin1String("&Save List of Controllers..."))
            return action;
    return nullptr;
}

// Puts a Raylink device into the manager's list through the test access, without opening a menu,
// so a test can tell the list changing from the entry being refreshed.
void listAController(StartedWindow& started)
{
    DeviceManagerTestAccess::listController(started.manager(), new DisplayDevice(QStringLiteral("Supply"), 0, false, 0xFFFF,
                                                                                 InterfaceType::Raylink, 0, true, nullptr));
}

} // namespace

// Every test builds its own StartedWindow and reaches the entries by keyboard: the first key opens
// a menu by its mnemonic, the second picks the entry. Answers for dialogs, message boxes and URLs
// are queued in a PromptScript before the entry is chosen, because the prompts come up while
// chooseMenuEntry is still running.
class MainWindowMenusTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void menuBarLayout()
    {
        StartedWindow started;
        QStringList menus;
        for (QAction* entry : started.window.menuBar()->actions())
            menus << describe(entry->menu());

        QCOMPARE(menus, (QStringList{"&File: &Save Log... | &Save List of Controllers... | - | E&xit",
                                     "&Tools: &Scripting... | &Options...", "&Help: &About | &Help..."}));
        // The search also returns separators and the actions standing for the menus themselves;
        // both are skipped, leaving the entries a user can choose.
        for (QAction* action : started.window.findChildren<QAction*>()) {
            if (action->isSeparator() || action->menu())
                continue;
            QCOMPARE(action->parent(), &started.window);
            // No entry has a shortcut, so the mnemonics are the keyboard's way to them.
            QVERIFY(action->shortcut().isEmpty());
        }
    }

    // The entry is refreshed each time the File menu opens.
    void saveListFollowsTheControllerList()
    {
        StartedWindow started;
        QMenu* file = openMenu(started.window, Qt::Key_F);
        QVERIFY(file);
        QVERIFY(!saveListEntry(started.window)->isEnabled());
        // The menu has to close here, or the second openMenu would not be a new opening and the
        // refresh would go untested.
        QTest::keyClick(file, Qt::Key_Escape);

        listAController(started);
        // Still disabled although the list now has a controller: listing alone does not touch the
        // entry, the next opening does.
        QVERIFY(!saveListEntry(started.window)->isEnabled());
        QVERIFY(openMenu(started.window, Qt::Key_F));
        QVERIFY(saveListEntry(started.window)->isEnabled());
    }

    void helpOpensTheGuide_data()
    {
        // The answer given to the request to open the URL. False stands for a system that cannot
        // open it, which must bring up an error box as a second prompt.
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << true;
        QTest::newRow("no handler") << false;
    }

    void helpOpensTheGuide()
    {
        QFETCH(bool, opened);

        StartedWindow started;
        PromptScript prompts;
        prompts.answerUrl(opened);

        QVERIFY(chooseMenuEntry(started.window, Qt::Key_H, Qt::Key_H));

        // Put together as plain text, so the spaces in the file name stay unencoded. The prompt is
        // compared both as a parsed QUrl and as this exact text, which the error message repeats.
        const QString url = QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/Address and Configuration Guide.pdf");
        QCOMPARE(prompts.prompts().first().kind, PromptScript::Url);
        QCOMPARE(QUrl(prompts.prompts().first().text), QUrl::fromLocalFile(QDir::currentPath() + "/Address and Configuration Guide.pdf"));
        QCOMPARE(prompts.prompts().first().text, url);
        // One prompt, the URL, when it opens; the URL followed by the message box when it does
        // not.
        QCOMPARE(prompts.prompts().size(), opened ? 1 : 2);
        if (!opened) {
            const PromptScript::Prompt box = prompts.prompts().at(1);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.parent.data(), &started.window);
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.text, QStringLiteral("Failed to open web browser for help file at ") + url);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }

    void aboutBoxFromTheMenu()
    {
        StartedWindow started;
        PromptScript prompts;

        QVERIFY(chooseMenuEntry(started.window, Qt::Key_H, Qt::Key_A));

        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().dialogClass, QStringLiteral("AboutDialog"));
    }

    void exitClosesTheWindow()
    {
        // Declared before the window and therefore destroyed after it, so the folder outlives
        // everything the window does while closing.
        DataFolderFixture data;
        StartedWindow started;

        QVERIFY(chooseMenuEntry(started.window, Qt::Key_F, Qt::Key_X));

        QVERIFY(!started.window.isVisible());
        QCOMPARE(data.files(QStringLiteral("Logs")).size(), 1);
        // The flag turns false on a regular close; optionsApplyWhatChanged finds it true while the
        // window is still running.
        QCOMPARE(QSettings().value(QStringLiteral("BEFORE_APP_CLOSE")), QVariant(false));
    }

    // After the options dialog the window applies what the dialog changed:
    // a new refresh delay to the effect timer and the controller, a new
    // frame size mode to the controller manager.
    void optionsApplyWhatChanged_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("delay"); // 0: left as it was
        QTest::addColumn<int>("fullRange"); // -1: left as it was
        QTest::addColumn<int>("result");
        // The effect timer's interval afterwards; 50 is what it has when no new delay is applied.
        QTest::addColumn<int>("interval");
        // The rates passed to setEnttecRefreshRate, in call order. An empty list means that no
        // call may be made, not even one repeating the old rate.
        QTest::addColumn<QList<int>>("refreshRates");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("reachabilityChecks");

        // Only a Raylink controller's address is checked afterwards.
        QTest::newRow("new refresh delay, USB interface")
            << true << 80 << -1 << int(QDialog::Accepted) << 80 << QList<int>{80} << false << 0;
        QTest::newRow("new refresh delay, Raylink supply")
            << false << 80 << -1 << int(QDialog::Accepted) << 80 << QList<int>{80} << false << 1;
        // Selecting the channels button turns on the reduced frame without touching the delay: the
        // interval stays 50 and no rate is sent.
        QTest::newRow("the selected range")
            << false << 0 << 0 << int(QDialog::Accepted) << 50 << QList<int>() << true << 1;
        QTest::newRow("both") << true << 30 << 0 << int(QDialog::Accepted) << 30 << QList<int>{30} << true << 0;
        // Accepting is enough to have the Raylink address checked, even with nothing changed.
        QTest::newRow("nothing changed")
            << false << 0 << -1 << int(QDialog::Accepted) << 50 << QList<int>() << false << 1;
        // Both controls are changed before the dialog is rejected, so this row shows that the
        // edits are dropped and the address check is left out too.
        QTest::newRow("cancelled") << false << 80 << 0 << int(QDialog::Rejected) << 50 << QList<int>() << false << 0;
    }

    void optionsApplyWhatChanged()
    {
        QFETCH(bool, usb);
        QFETCH(int, delay);
        QFETCH(int, fullRange);
        QFETCH(int, result);
        QFETCH(int, interval);
        QFETCH(QList<int>, refreshRates);
        QFETCH(bool, reduced);
        QFETCH(int, reachabilityChecks);

        StartedWindow started;
        if (usb)
            started.selectController(InterfaceType::Usb, DeviceType::PortivaPro, 1);
        else
            FakeRigcore::facade()
                .device(started.selectController(InterfaceType::Raylink, 0))
                ->setProperty("ip", QStringLiteral("10.1.0.5"));
        // The spy, the sleep recorder and the cleared call list all come after the controller is
        // selected, so what the selection caused is not counted.
        QSignalSpy reachability(&started.manager(), &DeviceManager::deviceIsReachable);
        SleepRecorder sleeps;
        FakeRigcore::clearCalls();
        PromptScript prompts;
        // Runs on the open dialog: sets only the controls the row names, then ends it with the
        // row's result. For "both", the delay becomes 30 and the channels button is checked before
        // done(Accepted).
        prompts.answerDialog(result, [&](QDialog* dialog) {
            if (delay)
                dialog->findChild<QSpinBox*>(QStringLiteral("refreshDelaySpinbox"))->setValue(delay);
            if (fullRange == 0)
                dialog->findChild<QRadioButton*>(QStringLiteral("channelsRadioButton"))->setChecked(true);
            dialog->done(result);
        });

        QVERIFY(chooseMenuEntry(started.window, Qt::Key_T, Qt::Key_O));

        QCOMPARE(prompts.prompts().first().dialogClass, QStringLiteral("PreferencesDlg"));
        QCOMPARE(VerdaloProTestAccess::effectTimer(started.window)->interval(), interval);
        QList<int> applied;
        for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("setEnttecRefreshRate")))
            applied << call.arguments.value(1).toInt();
        QCOMPARE(applied, refreshRates);
        // Sending a rate comes with exactly one wait of 1000; without a new rate there is no wait
        // at all.
        QCOMPARE(sleeps.waits(), refreshRates.isEmpty() ? QList<int>() : QList<int>{1000});
        // Whatever the row did, the manager must not be left paused, or output would stay stopped
        // after the dialog.
        QVERIFY(!started.manager().isPaused());
        QCOMPARE(started.manager().isReducedFrame(), reduced);
        QCOMPARE(reachability.size(), reachabilityChecks);
        QCOMPARE(QSettings().value(QStringLiteral("BEFORE_APP_CLOSE")), QVariant(true));
    }

    // The dialog's reset restores the window's own defaults too: the first
    // frame, the frames' defaults in stack order, the start-up scripts
    // copied again without replacing one the user changed.
    void restoreDefaultsFromTheOptions_data()
    {
        QTest::addColumn<bool>("buttonsHeld");
        QTest::addColumn<int>("shownAfter");
        QTest::addColumn<QVariant>("buttonIndex");

        // With the buttons free the reset goes from frame 3 to frame 0 and stores that index.
        QTest::newRow("frame buttons free") << false << 0 << QVariant(0);
        // With the buttons held frame 3 stays, and the index removed before the reset stays
        // absent, hence the invalid QVariant.
        QTest::newRow("held by a Linkwell Pro") << true << 3 << QVariant();
    }

    void restoreDefaultsFromTheOptions()
    {
        QFETCH(bool, buttonsHeld);
        QFETCH(int, shownAfter);
        QFETCH(QVariant, buttonIndex);

        DataFolderFixture data;
        // Stands in for the program's folder, with a shipped script that differs from the user's
        // copy, so the final read tells which of the two survived.
        QTemporaryDir programFolder;
        QDir(programFolder.path()).mkdir(QStringLiteral("StartupScripts"));
        QFile shipped(programFolder.filePath(QStringLiteral("StartupScripts/Tool.qs")));
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        shipped.write("shipped");
        shipped.close();
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(programFolder.path()));

        StartedWindow started;
        started.recordEffectFrames();
        started.selectController(InterfaceType::Raylink, 0);
        // Leaves the first frame, so that a return to it is visible. The buttons are held only
        // after this click, since a disabled button would refuse it.
        QTest::mouseClick(started.button(3), Qt::LeftButton);
        if (buttonsHeld)
            Q_EMIT started.manager().disableButtonsForLWg2(true);
        // The user changed the copied script; the stored version is current.
        data.addFile(QStringLiteral("StartupScripts/Tool.qs"), 0, "changed");
        // Removed so that an index found afterwards can only come from the reset; START_DMX gets
        // 40 for the same reason, as the reset must bring it back to 0.
        QSettings().remove(QStringLiteral("BUTTON_INDEX"));
        QSettings().setValue(QStringLiteral("START_DMX"), 40);
        started.journal.clear();
        PromptScript prompts;
        // Yes answers the question that the reset button raises. The dialog itself ends as
        // Rejected, so the defaults have to be restored even though the dialog is not accepted.
        prompts.answerButton(QMessageBox::Yes);
        prompts.answerDialog(QDialog::Rejected, [](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("resetButton")), Qt::LeftButton);
        });

        QVERIFY(chooseMenuEntry(started.window, Qt::Key_T, Qt::Key_O));
        // Put back ahead of the comparisons: a failing one returns at once, and the working
        // directory is shared by the whole process, later tests included.
        QDir::setCurrent(previousFolder);

        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), shownAfter);
        QCOMPARE(QSettings().value(QStringLiteral("BUTTON_INDEX")), buttonIndex);
        // The switch to another frame adds leave, start and prepare entries in one row only; the
        // filter leaves the part that is the same in both.
        QCOMPARE(started.journal.filter(QStringLiteral("default:")),
                 (QStringList{"default:0", "default:1", "default:2", "default:3"}));
        QCOMPARE(QSettings().value(QStringLiteral("START_DMX")).toInt(), 0);
        QCOMPARE(data.read(QStringLiteral("StartupScripts/Tool.qs")), QByteArray("changed"));
        QCOMPARE(QSettings().value(QStringLiteral("ScriptsBuild")).toInt(), 20120103);
        QVERIFY(!VerdaloProTestAccess::restoreLastPortPending(started.window));
    }
};

VERDALO_TEST_MAIN(MainWindowMenusTest)
#include "tst_mainwindowmenus.moc"
