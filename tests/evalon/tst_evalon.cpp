// The engine holder: start-up scripts and their diagnostics, what a script
// sees of a published object, and how the published objects come back after
// a reset, including objects deleted in the meantime.

#include "evalon.h"
#include "messagecapture.h"
#include "scriptfolder.h"
#include "scriptprobe.h"
#include "testenvironment.h"

#include <QPointer>
#include <QScriptEngine>
#include <QtTest>

using Verdalo::Testing::MessageCapture;

namespace {

// Asks the holder for its engine on each call, so after a reset the program runs in the new one. A
// script that throws yields the text of the thrown value, which callers can only tell from a
// result by asking the engine.
QString evaluate(Evalon& evalon, const QString& program)
{
    return evalon.engine()->evaluate(program).toString();
}

} // namespace

class EvalonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In a diagnostic, %1 stands for the script's full path, filled in by the test. A null
    // diagnostic means that the script must run without any message.
    void startupScriptDiagnostics_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("diagnostic");

        // An empty text stands for a file that is never written.
        QTest::newRow("missing file") << "missing.qs" << QString() << "Failed to evaluate script: %1";
        QTest::newRow("throw on line 3") << "throws.qs" << "var a = 1;\n\nthrow new Error('boom');"
                                         << "%1 Uncaught exception at line 3: Error: boom";
        QTest::newRow("unknown name") << "unknown.qs" << "var a = 1;\nnoSuchThing.call();"
                                      << "%1 Uncaught exception at line 2: ReferenceError: Can't find variable: noSuchThing";
        QTest::newRow("syntax error") << "broken.qs" << "var = ;" << "%1 Uncaught exception at line 1: SyntaxError: Parse error";
        QTest::newRow("clean script") << "clean.qs" << "var fine = 1;" << QString();
    }

    void startupScriptDiagnostics()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, diagnostic);

        ScriptFolder folder;
        // Tests for null rather than empty: a null text yields a path inside the folder without
        // creating the file.
        const QString path = text.isNull() ? folder.path(name) : folder.write(name, text);
        Evalon evalon;
        evalon.addStartupScript(path);

        MessageCapture capture;
        // Initializing succeeds even when a start-up script is missing, broken or throws; the
        // failure shows up only as a message.
        QVERIFY(evalon.initialize());
        const QStringList expected = diagnostic.isNull() ? QStringList() : QStringList{diagnostic.arg(path)};
        QCOMPARE(capture.lines(), expected);

        // A reset runs the start-up scripts again, with the same outcome.
        capture.clear();
        evalon.reset();
        QCOMPARE(capture.lines(), expected);
    }

    void startupScriptsRunInOrderPastFailures()
    {
        ScriptFolder folder;
        Evalon evalon;
        evalon.addStartupScript(folder.write("first.qs", "var order = ['first'];"));
        evalon.addStartupScript(folder.path("absent.qs"));
        // The push comes before the throw, so "failing" in the result proves that the script ran
        // up to its error and that its effects stay.
        evalon.addStartupScript(folder.write("failing.qs", "order.push('failing'); throw 'stop';"));
        evalon.addStartupScript(folder.write("last.qs", "order.push('last');"));

        MessageCapture capture;
        QVERIFY(evalon.initialize());
        QCOMPARE(evaluate(evalon, "order.join()"), QStringLiteral("first,failing,last"));
        // One message for the absent file and one for the uncaught 'stop'; the two good scripts
        // add none.
        QCOMPARE(capture.lines().size(), 2);
    }

    void startupScriptsRunBeforeObjectsArePublished()
    {
        ScriptFolder folder;
        const QString path = folder.write("uses.qs", "var seen = rigcoreInterface.label;\nvar name = 'from script';");
        ScriptProbe bridge("bridge");
        ScriptProbe window("window");

        Evalon evalon;
        evalon.addStartupScript(path);
        MessageCapture capture;
        // The script runs in here, before either object is published, so its first line already
        // fails once. Those messages are cleared below to leave the reset's own.
        evalon.initialize();
        evalon.addObject(&bridge, "rigcoreInterface");
        evalon.addObject(&window, "name");

        capture.clear();
        evalon.reset();
        // The same error after a reset shows that the objects, though known by now, are again
        // published only after the scripts have run.
        QCOMPARE(capture.lines(),
                 QStringList{path + " Uncaught exception at line 1: ReferenceError: Can't find variable: rigcoreInterface"});
        // Published after the start-up scripts ran, the objects win over
        // what a script put under the same name.
        QCOMPARE(evaluate(evalon, "rigcoreInterface.label"), QStringLiteral("bridge"));
        QCOMPARE(evaluate(evalon, "name.label"), QStringLiteral("window"));
    }

    void publishOrderSurvivesReset()
    {
        ScriptProbe first("first");
        ScriptProbe second("second");
        ScriptProbe other("other");
        Evalon evalon;
        evalon.addObject(&first, "thing");
        evalon.addObject(&other, "other");
        // The name "thing" is taken twice, with another object in between. The later publication
        // wins, and a reset that replayed the two in the opposite order would give "first" instead
        // of "second".
        evalon.addObject(&second, "thing");
        QVERIFY(evalon.engine());
        QCOMPARE(evaluate(evalon, "thing.label + ',' + other.label"), QStringLiteral("second,other"));

        QScriptEngine* before = evalon.engine();
        evalon.reset();
        QVERIFY(evalon.engine() != before);
        QCOMPARE(evaluate(evalon, "thing.label + ',' + other.label"), QStringLiteral("second,other"));
        // A second reset shows that the first one neither used up nor reordered what the holder
        // remembers.
        evalon.reset();
        QCOMPARE(evaluate(evalon, "thing.label + ',' + other.label"), QStringLiteral("second,other"));
    }

    void scriptsSeeTheObjectsOwnClassOnly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("result");
        QTest::newRow("own property") << "probe.label" << "seen";
        QTest::newRow("own slot") << "probe.twice(21)" << "42";
        // For a member that is not there, typeof gives "undefined" instead of throwing, so a
        // hidden member can be compared like any other result.
        QTest::newRow("inherited property") << "typeof probe.objectName" << "undefined";
        QTest::newRow("inherited slot") << "typeof probe.deleteLater" << "undefined";
        QTest::newRow("inherited signal") << "typeof probe.destroyed" << "undefined";
    }

    void scriptsSeeTheObjectsOwnClassOnly()
    {
        QFETCH(QString, program);
        QFETCH(QString, result);
        ScriptProbe probe("seen");
        Evalon evalon;
        evalon.addObject(&probe, "probe");
        QCOMPARE(evaluate(evalon, program), result);
        // The new engine must hide the inherited members as well, so the same program is checked
        // again after the objects were published anew.
        evalon.reset();
        QCOMPARE(evaluate(evalon, program), result);
    }

    void aNullObjectIsPublishedAsNullAndSkippedByReset()
    {
        ScriptProbe kept("kept");
        Evalon evalon;
        evalon.addObject(nullptr, "nothing");
        evalon.addObject(&kept, "kept");
        // Strict equality tells null from undefined: the name exists and holds null. After the
        // reset it is not defined at all, which typeof can report without a ReferenceError.
        QCOMPARE(evaluate(evalon, "nothing === null"), QStringLiteral("true"));

        evalon.reset();
        QCOMPARE(evaluate(evalon, "typeof nothing"), QStringLiteral("undefined"));
        QCOMPARE(evaluate(evalon, "kept.label"), QStringLiteral("kept"));
    }

    void anObjectDeletedWhilePublished()
    {
        // Made on the heap so that the test can delete it while the engine still has it under its
        // name.
        auto* doomed = new ScriptProbe("doomed");
        ScriptProbe kept("kept");
        Evalon evalon;
        evalon.addObject(doomed, "doomed");
        evalon.addObject(&kept, "kept");
        QCOMPARE(evaluate(evalon, "doomed.label"), QStringLiteral("doomed"));

        delete doomed;
        // The current engine notices by itself: the script gets an error.
        const QString access = evaluate(evalon, "doomed.label");
        // Must be asked before the next evaluation, because evaluate clears the engine's exception
        // state.
        QVERIFY(evalon.engine()->hasUncaughtException());
        QVERIFY2(access.contains("deleted"), qPrintable(access));

        // A reset must not publish the dangling pointer again.
        evalon.reset();
        QCOMPARE(evaluate(evalon, "typeof doomed"), QStringLiteral("undefined"));
        QCOMPARE(evaluate(evalon, "kept.label"), QStringLiteral("kept"));
    }

    void publishedObjectsOutliveTheirEngines()
    {
        ScriptProbe probe("probe");
        // Turns null if anything destroys the probe, which makes a wrongful deletion by an engine
        // visible.
        QPointer<ScriptProbe> guard(&probe);
        {
            // The inner scope destroys the holder and its engines before the guard is checked, so
            // their teardown is covered along with the two collections.
            Evalon evalon;
            evalon.addObject(&probe, "probe");
            // Dropping the script's last reference and collecting must not
            // take the host's object with it.
            evaluate(evalon, "probe = null");
            evalon.engine()->collectGarbage();
            // Publishes the probe again in a new engine, so the second collection runs with a
            // fresh script wrapper for the same object.
            evalon.reset();
            evalon.engine()->collectGarbage();
        }
        QVERIFY(guard);
        QCOMPARE(probe.label(), QStringLiteral("probe"));
    }

    void engineLifetimes()
    {
        Evalon evalon;
        QVERIFY(!evalon.engine());

        // The first publication creates the engine when none exists.
        ScriptProbe probe("probe");
        evalon.addObject(&probe, "probe");
        // A QPointer turns null when its object is deleted, so the checks below can tell a living
        // engine from a deleted one without touching it.
        QPointer<QScriptEngine> first = evalon.engine();
        QVERIFY(first);
        // As a child of the holder, the engine is deleted with it at the latest.
        QCOMPARE(first->parent(), &evalon);

        // A further initialize makes a new current engine and keeps the
        // earlier one alive for whoever still uses it.
        QVERIFY(evalon.initialize());
        QPointer<QScriptEngine> second = evalon.engine();
        QVERIFY(second && second != first);
        QVERIFY(first);

        // A reset replaces only the current one.
        evalon.reset();
        // The replaced engine is already gone when reset returns; the test runs no event loop of
        // its own in between.
        QVERIFY(!second);
        QVERIFY(first);
        QVERIFY(evalon.engine());
    }

    void scriptsFolder()
    {
        Evalon evalon;
        // Until a folder is set, the holder uses the current directory of the process.
        QCOMPARE(evalon.scriptsFolder().absolutePath(), QDir::currentPath());
        ScriptFolder folder;
        evalon.setScriptsFolder(folder.dir());
        QCOMPARE(evalon.scriptsFolder(), folder.dir());
    }
};

VERDALO_TEST_MAIN(EvalonTest)
#include "tst_evalon.moc"
