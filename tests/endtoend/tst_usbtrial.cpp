// The USB trial as the README gives it, scripts/usb-trial: with a stand-in
// for the program, which writes down its arguments and the variables it
// was started with and waits to be told to end, the trial's command line
// is checked (the simulators' sockets and the compact controller's terminal
// in a fresh folder of the trial's own, the program's arguments passed on),
// and every line the simulators print names its simulator.
// The program's code then runs in this process against the very simulators
// the trial started, with those variables: the Portiva Pro is listed and
// its address map shows the RDM fixtures on its line. When the stand-in
// ends, the trial stops every simulator it started and removes its folder.

#include "addressing/dmxmapwidget.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const int StartTimeoutMs = 30000;
const QStringList Simulators{"showplayer-sim", "enttec-sim", "tetherpod-sim", "vpx-sim"};
// The RDM fixtures the trial puts on the Portiva Pro's line, by the UIDs
// enttec-sim gives them (consecutive from its first UID).
const QStringList RdmFixtures{"4c4d:00000001", "4c4d:00000002", "4c4d:00000003", "4c4d:00000004"};

QString trialPath()
{
    return QStringLiteral(VERDALO_SOURCE_DIR "/scripts/usb-trial");
}

// What the stand-in writes down: the program's arguments, one a line, then
// its VERDALO_ variables. Written whole before "started" appears.
const char* const StandIn = R"(#!/bin/sh
record=%1
printf '%s\n' "$@" >"$record/args.tmp"
env | grep '^VERDALO_' | sort >"$record/env.tmp"
mv "$record/args.tmp" "$record/args"
mv "$record/env.tmp" "$record/env"
: >"$record/started"
while [ ! -e "$record/stop" ]; do sleep 0.1; done
)";

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The running processes whose parent is pid, by their executables' names.
QHash<qint64, QString> childrenOf(qint64 pid)
{
    QHash<qint64, QString> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 child = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString status = readAll(QStringLiteral("/proc/%1/status").arg(entry));
        const int at = status.indexOf(QLatin1String("\nPPid:"));
        if (at < 0 || status.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong() != pid)
            continue;
        children.insert(child, QFileInfo(executableOf(child)).fileName());
    }
    return children;
}

DmxMapWidget* mapWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* map = qobject_cast<DmxMapWidget*>(widget))
            return map;
    }
    return nullptr;
}

// The serials the address map lists, in lower case and order.
QStringList mappedSerials()
{
    DmxMapWidget* map = mapWindow();
    if (!map)
        return {};
    QAbstractItemModel* model = map->findChild<QTableView*>(QStringLiteral("tableView"))->model();
    QStringList serials;
    for (int row = 0; row < model->rowCount(); ++row)
        serials << model->index(row, 1).data().toString().toLower();
    serials.sort();
    return serials;
}

} // namespace

class UsbTrialTest : public QObject
{
    Q_OBJECT

    QTemporaryDir bin;
    QTemporaryDir record;
    QProcess trial;
    QByteArray trialOutput;

    QString recorded(const char* name) { return readAll(record.filePath(QLatin1String(name))); }

    // The variable's value as the stand-in was started with it.
    QString variable(const QString& name)
    {
        const QStringList lines = recorded("env").split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(name + QLatin1Char('=')))
                return line.mid(name.size() + 1);
        }
        return QString();
    }

    // The simulators the trial runs, by process id.
    QHash<qint64, QString> trialSimulators()
    {
        QHash<qint64, QString> simulators = childrenOf(trial.processId());
        for (auto it = simulators.begin(); it != simulators.end();) {
            if (Simulators.contains(it.value()))
                ++it;
            else
                it = simulators.erase(it);
        }
        return simulators;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bin.isValid() && record.isValid());
        // The trial's folder of programs: the simulators of this build and
        // the stand-in in the program's place.
        for (const QString& simulator : Simulators)
            QVERIFY(QFile::link(QStringLiteral(VERDALO_BIN_DIR "/") + simulator, bin.filePath(simulator)));
        QFile standIn(bin.filePath(QStringLiteral("VerdaloPro")));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write(QString::fromLatin1(StandIn).arg(record.path()).toUtf8());
        standIn.close();
        QVERIFY(standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        trial.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trial.start(QStringLiteral("sh"), {trialPath(), bin.path(), QStringLiteral("-style"), QStringLiteral("fusion")});
        QVERIFY(trial.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record.filePath(QStringLiteral("started")))
                                     || trial.state() == QProcess::NotRunning,
                                 StartTimeoutMs);
        trialOutput = trial.readAllStandardOutput();
        QVERIFY2(QFile::exists(record.filePath(QStringLiteral("started"))), trialOutput.constData());
    }

    void cleanupTestCase()
    {
        if (trial.state() != QProcess::NotRunning) {
            trial.terminate();
            trial.waitForFinished();
        }
    }

    // The README gives the trial as this very script, run as ctest runs
    // this test: inside the private namespace, with the build's programs.
    void theReadmeGivesThisTrial()
    {
        const QStringList lines = readAll(QStringLiteral(VERDALO_SOURCE_DIR "/README.md")).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("    tests/support/netns-run scripts/usb-trial build/bin")));
    }

    void theProgramIsStartedBesideTheSimulatorsInAFolderOfItsOwn()
    {
        QCOMPARE(recorded("args"), QStringLiteral("-style\nfusion\n"));
        const QString ftdi = variable(QStringLiteral("VERDALO_FTDI_BUS"));
        const QString usb = variable(QStringLiteral("VERDALO_USB_DRIVER_BUS"));
        QVERIFY2(ftdi.endsWith(QLatin1String("/ftdi")), qPrintable(ftdi));
        QVERIFY2(usb.endsWith(QLatin1String("/usb")), qPrintable(usb));
        const QString folder = QFileInfo(ftdi).path();
        QCOMPARE(QFileInfo(usb).path(), folder);
        // A fresh folder made for this run, not a fixed place shared by runs.
        QVERIFY2(QFileInfo(folder).fileName().startsWith(QLatin1String("tmp.")), qPrintable(folder));
        QCOMPARE(QDir(ftdi).entryList(QDir::System), (QStringList{"cx3.sock", "widget.sock"}));
        QCOMPARE(QDir(usb).entryList(QDir::System), QStringList{"box.sock"});

        const QStringList serialPort = variable(QStringLiteral("VERDALO_SERIAL_PORTS")).split(QLatin1Char(','));
        QCOMPARE(serialPort.size(), 3);
        QVERIFY2(serialPort.at(0).startsWith(QLatin1String("/dev/pts/")), qPrintable(serialPort.at(0)));
        QVERIFY(QFileInfo::exists(serialPort.at(0)));
        QCOMPARE(serialPort.mid(1), (QStringList{"ffff", "2124"}));

        // One of each simulator, started by the trial.
        QStringList started = trialSimulators().values();
        started.sort();
        QStringList expected = Simulators;
        expected.sort();
        QCOMPARE(started, expected);
    }

    // What the simulators print reaches the terminal with each line naming
    // its simulator: a simulator's first line says it is ready (the compact
    // controller's names its terminal).
    void eachLineNamesItsSimulator()
    {
        const QString terminal = variable(QStringLiteral("VERDALO_SERIAL_PORTS")).section(QLatin1Char(','), 0, 0);
        const QStringList firstLines{QStringLiteral("showplayer-sim: ready"), QStringLiteral("enttec-sim: ready"),
                                     QStringLiteral("tetherpod-sim: ready"), QStringLiteral("vpx-sim: ") + terminal};
        QStringList lines;
        const auto allPrinted = [&] {
            trialOutput += trial.readAllStandardOutput();
            lines = QString::fromUtf8(trialOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& first : firstLines) {
                if (!lines.contains(first))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allPrinted(), qPrintable(lines.join(QLatin1Char('\n'))), StartTimeoutMs);
        for (const QString& line : qAsConst(lines)) {
            const QString simulator = line.section(QStringLiteral(": "), 0, 0);
            QVERIFY2(Simulators.contains(simulator) && line.size() > simulator.size() + 2, qPrintable(line));
        }
    }

    void theAddressMapListsTheRdmFixturesOfThePortivaPro()
    {
        for (const char* name : {"VERDALO_FTDI_BUS", "VERDALO_USB_DRIVER_BUS", "VERDALO_SERIAL_PORTS"})
            qputenv(name, variable(QLatin1String(name)).toUtf8());
        {
            StartedProgram program;
            QVERIFY2(program.start(), qPrintable(program.rig.errorText()));
            QVERIFY(program.openWindow());
            DeviceManager& manager = program.manager();
            int portiva = -1;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (int uid : manager.listDevicesIDs()) {
                        if (manager.getDeviceProperty(uid, QStringLiteral("device_type")).toInt() == 7)
                            portiva = uid;
                    }
                    return portiva >= 0;
                }(),
                StartTimeoutMs);
            program.chooseController(portiva);
            if (QTest::currentTestFailed())
                return;
            program.window->findChild<QPushButton*>(QStringLiteral("mapFixturesButton"))->click();
            QVERIFY(mapWindow());
            QTRY_COMPARE_WITH_TIMEOUT(mappedSerials(), RdmFixtures, StartTimeoutMs);
            mapWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
            program.close();
        }
        for (const char* name : {"VERDALO_FTDI_BUS", "VERDALO_USB_DRIVER_BUS", "VERDALO_SERIAL_PORTS"})
            qunsetenv(name);
    }

    // Last: the program's end ends the trial.
    void theProgramsEndStopsEverySimulatorAndRemovesTheFolder()
    {
        const QString folder = QFileInfo(variable(QStringLiteral("VERDALO_FTDI_BUS"))).path();
        QVERIFY(QFileInfo::exists(folder));
        const QHash<qint64, QString> simulators = trialSimulators();
        QCOMPARE(simulators.size(), Simulators.size());

        QFile stop(record.filePath(QStringLiteral("stop")));
        QVERIFY(stop.open(QIODevice::WriteOnly));
        stop.close();
        QVERIFY(trial.waitForFinished(StartTimeoutMs));
        QCOMPARE(trial.exitStatus(), QProcess::NormalExit);
        QCOMPARE(trial.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(folder));
        for (auto it = simulators.cbegin(); it != simulators.cend(); ++it)
            QTRY_VERIFY(QFileInfo(executableOf(it.key())).fileName() != it.value());
    }
};

VERDALO_TEST_MAIN(UsbTrialTest)
#include "tst_usbtrial.moc"
