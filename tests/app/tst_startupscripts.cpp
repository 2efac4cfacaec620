// The start-up scripts the program ships, as the user runs them: copied
// into the data folder at start-up, listed by a console opened from the
// program and run with its Evaluate button against two controllers of the
// fake facade.

#include "consoleprobe.h"
#include "controllers/devicecodes.h"
#include "controllers/portctrlsmanager.h"
#include "fakerigcore.h"
#include "mainwindowtestcase.h"
#include "startedwindow.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QDir>
#include <QScriptEngine>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;

namespace {

// One frame the fake facade was asked to send: "uid/output: first bytes".
QStringList sentFrames()
{
    QStringList frames;
    for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
        // In a recorded sendBuffer call, argument 0 is the uid, 1 the output and 3 the data.
        const QByteArray data = call.arguments.value(3).toByteArray();
        frames << QStringLiteral("%1/%2: %3 bytes from %4")
                      .arg(call.arguments.value(0).toInt())
                      .arg(call.arguments.value(1).toInt())
                      .arg(data.size())
                      .arg(QString::fromLatin1(data.left(4).toHex(' ')));
    }
    return frames;
}

} // namespace

// The two controllers are made once and keep uids 0 and 1 for the whole run, while each row starts
// a new window and registers them with it again.
class StartupScriptsTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useProgramSettingsScope();
        // The program finds the scripts it ships in its working folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(VERDALO_SOURCE_DIR)));

        // The scripts walk the uids the library has given out, from 0: these
        // two are the first devices of this process.
        supply = Verdalo::Testing::makeTestController(&controllers, InterfaceType::Raylink, 0, 2);
        supply->setProperty("name", QStringLiteral("Supply A"));
        supply->setProperty("ip", QStringLiteral("10.1.0.5"));
        interfaceBox = Verdalo::Testing::makeTestController(&controllers, InterfaceType::Usb, DeviceType::PortivaPro, 1);
        interfaceBox->setProperty("name", QStringLiteral("Portiva Pro"));
        // The upper half 0x454E and the lower half 0x00001234 come back in the listing as
        // 454e:00001234.
        interfaceBox->setSerialNumber(0x454E00001234ULL, false);
        // The rows rely on these uids. Should some other device be created first, the run stops
        // here with a clear cause.
        QCOMPARE(supply->getUid(), 0);
        QCOMPARE(interfaceBox->getUid(), 1);
    }

    // Supply A has two outputs and the Portiva Pro one, which gives the three outputs counted in
    // the rows. The frames are expected in order of uid, then output.
    void shippedScriptsRunInTheConsole_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("allSupplies");
        QTest::addColumn<bool>("pausedBefore");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("pausedAfter");

        const QString red = QStringLiteral("512 bytes from ff 00 00 ff");
        const QString black = QStringLiteral("512 bytes from 00 00 00 00");

        QTest::newRow("list the controllers")
            << "ListControllers.qs" << false << false << "2 controller(s) listed" << QStringList()
            << "0: Supply A, IP 10.1.0.5, 2 output(s)  (selected)\n1: Portiva Pro, serial 454e:00001234, 1 output(s)"
            << false;
        // The row's setup selects controller 0 and its second output, index 1, hence the single
        // frame 0/1.
        QTest::newRow("a test color on the selected output")
            << "TestColor.qs" << false << false << "Test color sent to 1 output(s)" << QStringList{"0/1: " + red}
            << "" << true;
        QTest::newRow("a test color under All Supplies")
            << "TestColor.qs" << true << false << "Test color sent to 3 output(s)"
            << QStringList{"0/0: " + red, "0/1: " + red, "1/0: " + red} << "" << true;
        // All Supplies is off here, yet the three outputs are expected: this script does not go by
        // the selection.
        QTest::newRow("blackout everywhere")
            << "Blackout.qs" << false << false << "Black sent to 3 output(s)"
            << QStringList{"0/0: " + black, "0/1: " + black, "1/0: " + black} << "" << true;
        // The only row that starts paused, as otherwise pausedAfter would be false without the
        // script doing anything. The scripts that send frames leave the program paused.
        QTest::newRow("effects resumed") << "ResumeEffects.qs" << false << true << "Effects resumed" << QStringList()
                                         << "" << false;
    }

    void shippedScriptsRunInTheConsole()
    {
        QFETCH(QString, script);
        QFETCH(bool, allSupplies);
        QFETCH(bool, pausedBefore);
        QFETCH(QString, result);
        QFETCH(QStringList, frames);
        QFETCH(QString, output);
        QFETCH(bool, pausedAfter);

        // Removed before the window starts, so that start-up has to copy the scripts again and a
        // row cannot run a copy left by the one before.
        QDir(QDir::homePath() + QStringLiteral("/VerdaloPro")).removeRecursively();
        StartedWindow started;
        FakeRigcore::addDevice(supply);
        FakeRigcore::addDevice(interfaceBox);
        DeviceManagerTestAccess::setKnownControllers(started.manager(), {0, 1});
        if (allSupplies) {
            started.selectAllSupplies();
        } else {
            DeviceManagerTestAccess::select(started.manager(), 0, true);
            // The port list is filled with two entries before index 1 is picked from it.
            started.window.findChild<PortCtrlsManager*>()->fillPorts(2, false);
            started.window.findChild<PortCtrlsManager*>()->setPortIndex(1);
        }
        started.manager().setPaused(pausedBefore);
        // Only the script sends: no effect tick in between.
        VerdaloProTestAccess::effectTimer(started.window)->stop();
        VerdaloProTestAccess::openConsole(started.window);
        ConsoleProbe console(VerdaloProTestAccess::latestConsole(started.window));
        // Drops the calls made by start-up and the selection, so that sentFrames() reports only
        // what the script sent.
        FakeRigcore::clearCalls();

        const int index = console.scripts->findText(script);
        // findText() gives -1 for a script that was not copied or not listed; the message then
        // names it.
        QVERIFY2(index >= 0, qPrintable(script));
        console.scripts->setCurrentIndex(index);
        console.click("evaluateButton");

        // Checked first, with the whole console text as the message, so a script error is shown
        // itself and not as a wrong result below.
        QVERIFY2(!console.text().contains(QStringLiteral("Uncaught exception")), qPrintable(console.text()));
        QVERIFY2(console.text().contains(QStringLiteral("Evaluating script %1...").arg(script)), qPrintable(console.text()));
        QCOMPARE(console.lastResult(), result);
        QCOMPARE(sentFrames(), frames);
        // The whole output is compared, so an extra line printed by a script fails the row.
        QCOMPARE(console.output->toPlainText(), output);
        QCOMPARE(started.manager().isPaused(), pausedAfter);
    }

private:
    // Handed to makeTestController() for both devices; as a member it outlives the StartedWindow
    // of each row.
    QObject controllers;
    TestDevice* supply = nullptr;
    TestDevice* interfaceBox = nullptr;
};

VERDALO_TEST_MAIN(StartupScriptsTest)
#include "tst_startupscripts.moc"
