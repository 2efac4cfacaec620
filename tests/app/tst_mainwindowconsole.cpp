// The script console as the program opens it from "Tools", "Scripting...":
// its own engine with the main window as "VDP" and the bridge as
// "rigcoreInterface", a top-level window that stays until the user closes
// it, and the window the main window closes when it closes itself.

#include "consoleprobe.h"
#include "controllers/devicecodes.h"
#include "controllers/rigcoreinterface.h"
#include "fakerigcore.h"
#include "mainwindowtestcase.h"
#include "menukeys.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QDir>
#include <QPointer>
#include <QScriptEngine>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;

namespace {

QWidget* openConsoleByKeys(VerdaloPro& window)
{
    QWidget* before = VerdaloProTestAccess::latestConsole(window);
    if (!chooseMenuEntry(window, Qt::Key_T, Qt::Key_S))
        return nullptr;
    QWidget* console = VerdaloProTestAccess::latestConsole(window);
    return console != before ? console : nullptr;
}

} // namespace

class MainWindowConsoleTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theConsolePublishesTheWindowAndTheBridge()
    {
        StartedWindow started;
        QWidget* opened = openConsoleByKeys(started.window);
        QVERIFY(opened);
        ConsoleProbe console(opened);

        QVERIFY(opened->isWindow());
        QVERIFY(!opened->parentWidget());
        QVERIFY(opened->isVisible());
        QCOMPARE(console.scriptsFolder(),
                 QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/VerdaloPro/StartupScripts")));

        // Both objects are the program's own: the log line reaches the log
        // pane, and the bridge answers for the placeholder it made.
        console.enter(QStringLiteral("VDP.logAppend('typed in the console')"));
        QCOMPARE(started.logLines().last(), QStringLiteral("typed in the console"));
        console.enter(QStringLiteral("rigcoreInterface.isFakeDevice(-1) + ',' + VDP.getCurrentDeviceUID()"));
        QCOMPARE(console.lastResult(), QStringLiteral("true,-1"));

        QScriptEngine* engine = VerdaloProTestAccess::latestEngine(started.window);
        QCOMPARE(engine->globalObject().property(QStringLiteral("VDP")).toQObject(), &started.window);
        QCOMPARE(engine->globalObject().property(QStringLiteral("rigcoreInterface")).toQObject(),
                 started.manager().getRigcoreInterface());
    }

    // The console's keys work inside the program as on their own: numbered
    // prompts, a statement over several lines, the history.
    void promptsAndHistoryKeepWorking()
    {
        StartedWindow started;
        QWidget* opened = openConsoleByKeys(started.window);
        QVERIFY(opened);
        ConsoleProbe console(opened);

        console.enter(QStringLiteral("var base = 40"));
        console.enter(QStringLiteral("function answer() {"));
        console.enter(QStringLiteral("return base + 2; }"));
        console.enter(QStringLiteral("answer()"));
        QCOMPARE(console.lastResult(), QStringLiteral("42"));
        QVERIFY2(console.text().endsWith(QStringLiteral("\n4> ")), qPrintable(console.text()));

        console.press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(console.text().endsWith(QStringLiteral("4> answer()")), qPrintable(console.text()));
        console.press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(console.text().endsWith(QStringLiteral("4> function answer() {\nreturn base + 2; }")),
                 qPrintable(console.text()));
        console.press(Qt::Key_N, Qt::ControlModifier);
        console.press(Qt::Key_Return);
        QCOMPARE(console.lastResult(), QStringLiteral("42"));
        QVERIFY(console.text().endsWith(QStringLiteral("\n5> ")));
    }

    // Each use of the entry makes a console with its own engine; a reset in
    // one publishes the two objects again there and leaves the other alone.
    void eachConsoleHasItsOwnEngine()
    {
        StartedWindow started;
        QWidget* firstWindow = openConsoleByKeys(started.window);
        QVERIFY(firstWindow);
        QWidget* secondWindow = openConsoleByKeys(started.window);
        QVERIFY(secondWindow);
        ConsoleProbe first(firstWindow);
        ConsoleProbe second(secondWindow);

        first.enter(QStringLiteral("var mine = 'first'"));
        second.enter(QStringLiteral("typeof mine"));
        QCOMPARE(second.lastResult(), QStringLiteral("undefined"));

        second.enter(QStringLiteral("var gone = 1"));
        second.click("resetButton");
        QCOMPARE(second.text(), QStringLiteral("1> "));
        second.enter(QStringLiteral("typeof gone + ',' + typeof VDP.logAppend + ',' + typeof rigcoreInterface.getDevice"));
        QCOMPARE(second.lastResult(), QStringLiteral("undefined,function,function"));

        first.enter(QStringLiteral("mine"));
        QCOMPARE(first.lastResult(), QStringLiteral("first"));
        QVERIFY(firstWindow->isVisible());
    }

    // Closing the main window closes the console opened last; earlier ones
    // stay open, and none is deleted while the window lives.
    // The objects a script reaches, published or handed back by a slot,
    // stay the program's: a script cannot schedule their deletion.
    void scriptsCannotDeleteTheProgramsObjects()
    {
        StartedWindow started;
        const int uid = started.selectController(InterfaceType::Raylink, 0);
        QPointer<QObject> device(started.manager().getRigcoreInterface()->getDevice(uid));
        QVERIFY(device);
        QWidget* opened = openConsoleByKeys(started.window);
        QVERIFY(opened);
        ConsoleProbe console(opened);

        console.enter(QStringLiteral("var d = rigcoreInterface.getDevice(VDP.getCurrentDeviceUID());"
                                     "[typeof VDP.deleteLater, typeof rigcoreInterface.deleteLater,"
                                     " typeof d.deleteLater, d !== null].join()"));
        QCOMPARE(console.lastResult(), QStringLiteral("undefined,undefined,undefined,true"));

        console.enter(QStringLiteral("rigcoreInterface.getDevice(VDP.getCurrentDeviceUID()).deleteLater()"));
        console.enter(QStringLiteral("VDP.deleteLater()"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(device);
        QCOMPARE(started.manager().getRigcoreInterface()->getDevice(uid), device.data());
        console.enter(QStringLiteral("VDP.getCurrentDeviceUID()"));
        QCOMPARE(console.lastResult(), QString::number(uid));
    }

    // A script can hand over an "array" of any claimed length; the
    // conversion reads one element past a universe at most and the frame
    // sent is one universe.
    void scriptArraysAreReadUpToOnePastAUniverse_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("sent");

        QTest::newRow("a short list") << QStringLiteral("3") << 3 << 3;
        QTest::newRow("one universe") << QStringLiteral("512") << 512 << 512;
        QTest::newRow("a little more") << QStringLiteral("600") << 513 << 512;
        QTest::newRow("four billion claimed") << QStringLiteral("4294967295") << 513 << 512;
    }

    void scriptArraysAreReadUpToOnePastAUniverse()
    {
        QFETCH(QString, length);
        QFETCH(int, reads);
        QFETCH(int, sent);

        StartedWindow started;
        const int uid = started.selectController(InterfaceType::Raylink, 0);
        QWidget* opened = openConsoleByKeys(started.window);
        QVERIFY(opened);
        ConsoleProbe console(opened);
        // Elements past 600 are never defined: reading them would count
        // nothing, so the claimed length alone shows what is read.
        console.enter(QStringLiteral("var reads = 0; var list = {length: %1};"
                                     "for (var i = 0; i < 600; ++i) list.__defineGetter__(i, function() { ++reads; return 7; });"
                                     "reads")
                          .arg(length));
        QCOMPARE(console.lastResult(), QStringLiteral("0"));
        FakeRigcore::clearCalls();

        console.enter(QStringLiteral("rigcoreInterface.sendScriptBuffer(VDP.getCurrentDeviceUID(), 0, 0, list, 100000); reads"));
        QCOMPARE(console.lastResult(), QString::number(reads));
        // The effect tick may send its own frames meanwhile; the script's
        // is the one made of its sevens.
        QList<QVariantList> sends;
        for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
            if (call.arguments.size() == 4 && call.arguments.at(3).toByteArray().startsWith(char(7)))
                sends << call.arguments;
        }
        QCOMPARE(sends, (QList<QVariantList>{{uid, 0, 0u, QByteArray(sent, char(7))}}));
    }

    void closingTheWindowClosesTheLatestConsole()
    {
        StartedWindow started;
        QPointer<QWidget> first = openConsoleByKeys(started.window);
        QPointer<QWidget> second = openConsoleByKeys(started.window);
        QVERIFY(first && second);

        QVERIFY(started.window.close());

        QVERIFY(first && second);
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible());
        // The console still works on its engine after the close.
        ConsoleProbe console(first);
        console.enter(QStringLiteral("6 * 7"));
        QCOMPARE(console.lastResult(), QStringLiteral("42"));
    }

    // A script's log line lets timers run while the script is still being
    // evaluated (the effect output and the device library go on).
    void timersRunDuringAScriptsLogLine()
    {
        StartedWindow started;
        QWidget* opened = openConsoleByKeys(started.window);
        QVERIFY(opened);
        ConsoleProbe console(opened);
        QScriptEngine* engine = VerdaloProTestAccess::latestEngine(started.window);
        bool firedDuringScript = false;
        QTimer::singleShot(0, [&] { firedDuringScript = engine->isEvaluating(); });

        console.enter(QStringLiteral("VDP.logAppend('while it runs'); 'finished'"));

        QCOMPARE(console.lastResult(), QStringLiteral("finished"));
        QVERIFY(firedDuringScript);
    }

    // Consoles still open when the window is destroyed go with it, before
    // the engines that hold the window.
    void consolesGoWithTheWindow()
    {
        auto started = std::make_unique<StartedWindow>();
        QPointer<QWidget> console = openConsoleByKeys(started->window);
        QVERIFY(console);
        ConsoleProbe(console).enter(QStringLiteral("VDP.logAppend('last words')"));

        started.reset();

        QVERIFY(!console);
    }
};

VERDALO_TEST_MAIN(MainWindowConsoleTest)
#include "tst_mainwindowconsole.moc"
