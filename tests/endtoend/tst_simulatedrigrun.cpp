// The default run as a newcomer starts it: the launcher that scripts/run
// uses starts the simulated rig and the program, built in this tree, on a
// virtual X display. The program finds every supply of the rig (each is
// asked for its outputs, which the library does for every supply it lists),
// connects the first that answered and drives it at the timer's rate; when
// the window is closed, the user presses Ctrl+C or the program crashes, the
// launcher ends and leaves no simulator running.

#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <memory>

namespace {

const quint16 DiscoverPortsType = 0x000A;
const quint16 DmxOutType = 0x0101;
const quint16 PortOutType = 0x0108;
const int TimerMs = 50; // the program's default frame period
const int MeasureMs = 3000;
const int StartTimeoutMs = 60000;
const int EndTimeoutMs = 30000;

QString launcherPath()
{
    return QStringLiteral(VERDALO_SOURCE_DIR "/scripts/simulated-rig");
}

QString binFolder()
{
    return QStringLiteral(VERDALO_BIN_DIR);
}

// The processes running one of these executables.
QList<qint64> processesOf(const QString& executable)
{
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (exe == wanted)
            found << pid;
    }
    return found;
}

// Asks the shown window with this title to close, as a window manager does
// when the user clicks its close button. The program shows its window only
// once it has started, which may be after it has begun driving a supply.
bool closeWindowNamed(const QByteArray& display, const QByteArray& title, int timeoutMs)
{
    Display* x = XOpenDisplay(display.constData());
    if (!x)
        return false;
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    bool sent = false;
    QElapsedTimer clock;
    clock.start();
    while (!sent && clock.elapsed() < timeoutMs) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                char* name = nullptr;
                if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable
                    || !XFetchName(x, children[i], &name) || !name)
                    continue;
                if (title == name) {
                    XEvent event = {};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = children[i];
                    event.xclient.message_type = protocols;
                    event.xclient.format = 32;
                    event.xclient.data.l[0] = long(deleteWindow);
                    event.xclient.data.l[1] = CurrentTime;
                    sent = XSendEvent(x, children[i], False, NoEventMask, &event) != 0;
                }
                XFree(name);
            }
            if (children)
                XFree(children);
        }
        XSync(x, False);
        if (!sent)
            QTest::qWait(200);
    }
    XCloseDisplay(x);
    return sent;
}

struct SupplyLine
{
    int number = 0;
    QString name;
};

} // namespace

class SimulatedRigRunTest : public QObject
{
    Q_OBJECT

    QProcess xserver;
    QByteArray display;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> launcher;
    QByteArray output;
    int parsedUpTo = 0;
    QList<SupplyLine> supplies;
    // Datagram types received, per supply number.
    QHash<int, QList<quint16>> received;

    void parseOutput()
    {
        output += launcher->readAllStandardOutput();
        static const QRegularExpression supplyLine(QStringLiteral("^supply (\\d+): \\S+ serial \\S+ \"([^\"]*)\""));
        static const QRegularExpression datagramLine(
            QStringLiteral("^supply (\\d+) <- \\S+ to \\S+ type 0x([0-9a-f]{4})"));
        for (;;) {
            const int end = output.indexOf('\n', parsedUpTo);
            if (end < 0)
                return;
            const QString line = QString::fromUtf8(output.mid(parsedUpTo, end - parsedUpTo));
            parsedUpTo = end + 1;
            QRegularExpressionMatch match = supplyLine.match(line);
            if (match.hasMatch()) {
                supplies.append({match.captured(1).toInt(), match.captured(2)});
                continue;
            }
            match = datagramLine.match(line);
            if (match.hasMatch())
                received[match.captured(1).toInt()].append(quint16(match.captured(2).toUInt(nullptr, 16)));
        }
    }

    // Runs the event loop, reading the launcher's output, until done holds.
    bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs || launcher->state() == QProcess::NotRunning)
                break;
            launcher->waitForReadyRead(100);
            parseOutput();
        }
        parseOutput();
        return done();
    }

    int framesAt(int supply) const
    {
        int frames = 0;
        for (quint16 type : received.value(supply)) {
            if (type == PortOutType || type == DmxOutType)
                ++frames;
        }
        return frames;
    }

    // The supply the program connects to on its own: the first that
    // answers its discovery, and the simulator answers in the rig's order.
    static int firstToAnswer() { return 1; }

    // Starts the launcher in a session of its own, as a terminal would run
    // scripts/run, and waits until the program drives its first supply.
    void startRun()
    {
        output.clear();
        parsedUpTo = 0;
        supplies.clear();
        received.clear();
        launcher = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each run as a first start: after a run ended by a signal the
        // program would ask about its unclean end first.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        environment.insert(QStringLiteral("HOME"), home->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home->path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home->path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home->path() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("RAYLINK_SIM_OPTIONS"), QStringLiteral("--verbose"));
        // The window needs no OpenGL; the GL loader unloads its driver at
        // exit, so the leak checker would charge the driver's own buffers to
        // an unknown module.
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        // The X keyboard library copies its names with strndup bounded by
        // their length, which the sanitizer's strict string check takes for
        // a read past the end; the program is checked with the other checks.
        QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
        launcher->setProcessEnvironment(environment);
        launcher->setWorkingDirectory(QStringLiteral(VERDALO_SOURCE_DIR));
        launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher->start(QStringLiteral("setsid"), {launcherPath(), binFolder()});
        QVERIFY2(launcher->waitForStarted(), qPrintable(launcher->errorString()));

        // The built-in rig, every supply of it found.
        QVERIFY2(waitFor([this] { return !supplies.isEmpty(); }, StartTimeoutMs), output.constData());
        QVERIFY2(waitFor(
                     [this] {
                         for (const SupplyLine& supply : qAsConst(supplies)) {
                             if (!received.value(supply.number).contains(DiscoverPortsType))
                                 return false;
                         }
                         return true;
                     },
                     StartTimeoutMs),
                 output.right(4000).constData());
        QVERIFY(supplies.size() >= 7);
        QVERIFY(waitFor([this] { return framesAt(firstToAnswer()) >= 3; }, StartTimeoutMs));
    }

    void verifyNothingLeft()
    {
        QVERIFY2(launcher->waitForFinished(EndTimeoutMs), output.right(2000).constData());
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(binFolder() + QStringLiteral("/raylink-sim")).isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(binFolder() + QStringLiteral("/VerdaloPro")).isEmpty(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing of an earlier, broken run may be mistaken for this one's.
        QVERIFY(processesOf(binFolder() + QStringLiteral("/raylink-sim")).isEmpty());
        xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        QVERIFY2(xserver.waitForStarted(), "Xvfb is needed (scripts/setup installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine(), 20000);
        display = ':' + xserver.readLine().trimmed();
    }

    void cleanupTestCase()
    {
        xserver.terminate();
        xserver.waitForFinished();
    }

    void cleanup()
    {
        if (launcher && launcher->state() != QProcess::NotRunning) {
            ::kill(-pid_t(launcher->processId()), SIGTERM);
            launcher->waitForFinished(EndTimeoutMs);
        }
    }

    void listsTheRigAndDrivesTheFirstSupplyAtTheTimersRate()
    {
        startRun();
        if (QTest::currentTestFailed())
            return;
        const int first = firstToAnswer();
        received.clear();
        QElapsedTimer clock;
        clock.start();
        waitFor([&clock] { return clock.elapsed() >= MeasureMs; }, MeasureMs + 1000);
        const double expected = double(clock.elapsed()) / TimerMs;
        const int frames = framesAt(first);
        // Output driven by the timer, not a speed target: a wide margin.
        QVERIFY2(frames >= 0.5 * expected && frames <= 1.5 * expected,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames).arg(expected)));
        // Only the selected supply is driven.
        for (const SupplyLine& supply : qAsConst(supplies)) {
            if (supply.number != first)
                QCOMPARE(framesAt(supply.number), 0);
        }
    }

    void closingTheWindowStopsEverySimulator()
    {
        startRun();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(closeWindowNamed(display, "Verdalo Pro", StartTimeoutMs));
        verifyNothingLeft();
        QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher->exitCode(), 0);
    }

    void ctrlCStopsEverySimulator()
    {
        startRun();
        if (QTest::currentTestFailed())
            return;
        // A terminal's Ctrl+C goes to the whole foreground process group.
        QCOMPARE(::kill(-pid_t(launcher->processId()), SIGINT), 0);
        verifyNothingLeft();
        QCOMPARE(launcher->exitCode(), 130);
    }

    void aCrashOfTheProgramStopsEverySimulator()
    {
        startRun();
        if (QTest::currentTestFailed())
            return;
        const QList<qint64> programs = processesOf(binFolder() + QStringLiteral("/VerdaloPro"));
        QCOMPARE(programs.size(), 1);
        QCOMPARE(::kill(pid_t(programs.first()), SIGKILL), 0);
        verifyNothingLeft();
        QVERIFY(launcher->exitCode() != 0);
    }
};

VERDALO_TEST_MAIN(SimulatedRigRunTest)
#include "tst_simulatedrigrun.moc"
