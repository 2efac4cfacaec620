// Several console windows on one holder, and windows that outlive what they
// were built on: a reset must leave no window with a deleted engine, and a
// window whose holder is gone must fail quietly instead of crashing.

#include "consolewindow.h"
#include "evalon.h"
#include "evalonedit.h"
#include "messagecapture.h"
#include "scriptfolder.h"
#include "testenvironment.h"

#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Verdalo::Testing::MessageCapture;


class EvalonWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoWindowsShareOneEngine()
    {
        Evalon evalon;
        QVERIFY(!evalon.engine());
        ConsoleWindow first(evalon);
        QVERIFY(evalon.engine());
        ConsoleWindow second(evalon);

        first.enter("var shared = 5");
        second.enter("shared * 2");
        QCOMPARE(second.lastResult(), QStringLiteral("10"));

        // The window opened last holds the name "output".
        first.enter("output.append('to the latest window')");
        QCOMPARE(second.output->toPlainText(), QStringLiteral("to the latest window"));
        QCOMPARE(first.output->toPlainText(), QString());
    }

    void aResetReachesEveryWindow()
    {
        ScriptFolder folder;
        Evalon evalon;
        evalon.addStartupScript(folder.write("startup.qs", "var startupRan = true;"));
        ConsoleWindow first(evalon);
        ConsoleWindow second(evalon);
        second.enter("var mine = 1");
        second.enter("output.append('second output')");

        first.click("resetButton");

        // The other window was reset the same way: fresh prompt, empty
        // output pane, and it evaluates in the new engine, which still has
        // the start-up scripts and "output".
        QCOMPARE(second.text(), QStringLiteral("1> "));
        QCOMPARE(second.output->toPlainText(), QString());
        second.enter("typeof mine + ',' + startupRan");
        QCOMPARE(second.lastResult(), QStringLiteral("undefined,true"));
        first.enter("output.append('after the reset')");
        QCOMPARE(second.output->toPlainText(), QStringLiteral("after the reset"));

        // Its history survived the reset like that of the window reset by hand.
        for (int i = 0; i < 3; ++i)
            second.key(Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(second.text().endsWith("2> var mine = 1"), qPrintable(second.text()));
    }

    void aClosedWindowIsSkippedByReset()
    {
        Evalon evalon;
        ConsoleWindow first(evalon);
        auto second = std::make_unique<ConsoleWindow>(evalon);
        second.reset();

        // The output pane of the deleted window was the last "output"; the
        // reset publishes only what is still alive, in order.
        first.click("resetButton");
        first.enter("output.append('still here')");
        QCOMPARE(first.output->toPlainText(), QStringLiteral("still here"));
    }

    void aWindowWhoseHolderIsGone()
    {
        auto evalon = std::make_unique<Evalon>();
        ConsoleWindow window(*evalon);
        window.enter("1+1");
        evalon.reset();

        MessageCapture capture;
        window.enter("2+2");
        QCOMPARE(capture.lines(), QStringList{"NULL ScriptEngine"});
        QCOMPARE(window.text(), QStringLiteral("1> 1+1\n2\n2> 2+2"));

        // Reset Environment has nothing left to reset.
        window.click("resetButton");
        QCOMPARE(window.text(), QStringLiteral("1> 1+1\n2\n2> 2+2"));
    }
};

VERDALO_TEST_MAIN(EvalonWindowsTest)
#include "tst_evalonwindows.moc"
