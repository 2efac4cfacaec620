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

#include <functional>
#include <memory>

using Verdalo::Testing::MessageCapture;

namespace {

// A published object whose slot acts while the script that called it is
// still running, as a user's click does when a script lets events through.
class Interrupter : public QObject
{
    Q_OBJECT

public:
    std::function<void()> action;

public Q_SLOTS:
    void now()
    {
        if (action)
            action();
    }
};

} // namespace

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

    void aRunningScriptKeepsItsEngine()
    {
        Evalon evalon;
        ConsoleWindow first(evalon);
        ConsoleWindow second(evalon);
        Interrupter interrupter;
        evalon.addObject(&interrupter, QStringLiteral("interrupter"));
        interrupter.action = [&] {
            first.click("resetButton");
            second.enter("1 + 1");
        };

        MessageCapture capture;
        first.enter("var before = 5; interrupter.now(); before + 1");

        // The script ran to its end in the engine it started in, nothing
        // was reset under it, and the other window's entry waited.
        QCOMPARE(first.lastResult(), QStringLiteral("6"));
        first.enter("before");
        QCOMPARE(first.lastResult(), QStringLiteral("5"));
        QVERIFY(capture.contains(QStringLiteral("Evalon: the environment is not reset while a script is running")));
        QVERIFY2(second.text().endsWith(QLatin1String("1> 1 + 1")), qPrintable(second.text()));

        // Once the script is over, both work again.
        second.key(Qt::Key_Return);
        QCOMPARE(second.lastResult(), QStringLiteral("2"));
        first.click("resetButton");
        QCOMPARE(first.text(), QStringLiteral("1> "));
    }

    void publishedObjectsShowNoChildren()
    {
        Evalon evalon;
        ConsoleWindow window(evalon);
        QObject parent;
        auto* child = new QObject(&parent);
        child->setObjectName(QStringLiteral("hidden"));
        evalon.addObject(&parent, QStringLiteral("holder"));
        window.enter("typeof holder.hidden");
        QCOMPARE(window.lastResult(), QStringLiteral("undefined"));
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
