// The address map's share of a fixture discovery, through the real device
// library, against a simulated supply with 100 and one with 1,000 fixtures
// on its first output. The program as the user meets it: the controller
// manager found the supplies by its own discovery and the user selected
// one; the map's window, opened with nothing listed, asks for a discovery,
// and the supply's answers reach the map through the event loop, as
// datagrams the library reads, decodes and reports fixture by fixture,
// through the bridge and the controller manager. Each round is timed in CPU
// time of the program's thread, from the request sent until the last
// fixture is reported where it ends:
//   open    the map open: every fixture listed in the map's table, and the
//           window's repaint after;
//   closed  the same discovery with the map closed: the reports end at the
//           map's controller, which ignores them; what is left is the
//           library's own work per report (with the bridge and the
//           controller manager's filter, a few calls).
// The simulated supply answers from a thread of its own, so its work is not
// charged to the program. The address map's bench (addressmap.cpp) keeps
// its other measurements over the fake device library; this one needs the
// real library, which cannot share a process with the fake.
//
// Prints, per size, the CPU per report of each and the map's share, and
// judges the map's cost per report ((open - closed) / closed) at most 10 at
// both sizes, on medians of the rounds. Exits non-zero on a miss or when a
// round lost reports.
//
// It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_addressmapdiscovery

#include "addressing/dmxmapcontroller.h"
#include "addressing/dmxmapwidget.h"
#include "addressing/fixturetable.h"
#include "controllers/devicemanager.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "programsettingsscope.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SupplyConfig;

const int Sizes[] = {100, 1000};
const double MapShareTarget = 10;
const int Repetitions = 9;
const int SetUpMs = 60000;
const int GiveUpMs = 30000;
// Between rounds: long enough for the last round's stragglers to arrive,
// well below the map's wait for the end of a discovery.
const int SettleMs = 150;

enum class Map { Open, Closed };

struct Program {
    DeviceManager* manager = nullptr;
    DmxMapController* controller = nullptr;
    DmxMapWidget* window = nullptr;
    QAbstractItemModel* table = nullptr;
    // The supply with each size's fixtures.
    std::map<int, int> uidOfSize;
    int reports = 0;
};

Program program;

QHostAddress supplyAddress(int fixtures)
{
    return SupplyConfig::inBulk(fixtures).address;
}

SupplyConfig supplyWithFixtures(int fixtures)
{
    SupplyConfig config = SupplyConfig::inBulk(fixtures);
    config.ports.clear();
    SimulatedPort port;
    port.number = 1;
    port.type = 1;
    for (int i = 0; i < fixtures; ++i) {
        const quint32 serial = 0x83000000u | (quint32(fixtures) << 12) | quint32(i);
        port.fixtures.append(SimulatedFixture::withAddress(serial, quint16(1 + (3 * i) % 510)));
    }
    config.ports.append(port);
    return config;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the event loop until done() holds, woken by sender's signal; false
// when it gave up first.
template <typename Signal>
bool waitFor(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal,
             const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    const QMetaObject::Connection woken = QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    bool gaveUp = false;
    QTimer::singleShot(GiveUpMs, &loop, [&] {
        gaveUp = true;
        loop.quit();
    });
    loop.exec();
    QObject::disconnect(woken);
    return !gaveUp && done();
}

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(SettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// One discovery of the supply with the given fixtures, the map open or
// closed; CPU seconds of the program's thread, negative when reports were
// lost.
double discoveryRound(int fixtures, Map map)
{
    Program& p = program;
    Q_EMIT p.window->dmxMapFinished();
    p.controller->handleNewControllerSelected(false);
    settle();
    p.reports = 0;
    double start = 0;
    bool complete = false;
    if (map == Map::Open) {
        // Opened empty, the map sends the request itself.
        p.controller->showMap(QRect(40, 40, 1200, 900), QPoint(40, 40));
        start = threadCpuSeconds();
        complete = waitFor(p.table, &QAbstractItemModel::rowsInserted, [&] { return p.table->rowCount() == fixtures; });
        p.window->repaint();
    } else {
        const int uid = p.manager->getCurrentDeviceUID();
        p.manager->sendShortDmxFrame(uid);
        p.manager->currentDeviceDiscoverLights();
        start = threadCpuSeconds();
        complete = waitFor(p.manager, &DeviceManager::discoveredFixture, [&] { return p.reports == fixtures; });
    }
    const double spent = threadCpuSeconds() - start;
    // Closed before the map ends the discovery and starts reading every
    // fixture's values.
    Q_EMIT p.window->dmxMapFinished();
    return complete ? spent : -1;
}

std::string benchmarkName(int fixtures, Map map)
{
    return std::string(map == Map::Open ? "BM_MapOpen" : "BM_MapClosed") + std::to_string(fixtures);
}

void measure(benchmark::State& state, int fixtures, Map map)
{
    program.manager->connectToController(program.uidOfSize.at(fixtures));
    for (auto _ : state) {
        const double seconds = discoveryRound(fixtures, map);
        if (seconds < 0) {
            state.SkipWithError("reports lost");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["fixtures"] = fixtures;
}

int fail(const char* why)
{
    std::fprintf(stderr, "bench_addressmapdiscovery: %s\n", why);
    return 1;
}

// The simulated network in a thread of its own, made, used and deleted
// there.
class SimulatorThread
{
public:
    SimulatorThread()
    {
        thread.start();
        context.moveToThread(&thread);
    }

    ~SimulatorThread()
    {
        run([this] { network.reset(); });
        thread.quit();
        thread.wait();
    }

    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }

    std::unique_ptr<RaylinkSimulator> network;

private:
    QThread thread;
    QObject context;
};

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::enterProgramSettingsScope();
    Verdalo::Testing::PromptScript user;
    Verdalo::Testing::SleepRecorder sleeper;

    SimulatorThread simulated;
    bool listening = false;
    simulated.run([&] {
        simulated.network = std::make_unique<RaylinkSimulator>();
        listening = simulated.network->listen();
        for (int fixtures : Sizes)
            listening = listening && simulated.network->addSupply(supplyWithFixtures(fixtures));
    });
    if (!listening)
        return fail("cannot listen on 0.0.0.0:6038 or bind a supply's address");

    auto manager = std::make_unique<DeviceManager>();
    manager->init();
    QDeadlineTimer deadline(SetUpMs);
    while (program.uidOfSize.size() < std::size(Sizes) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int uid : manager->listDevicesIDs()) {
            const QHostAddress address(manager->getDeviceProperty(uid, QStringLiteral("ip")).toString());
            for (int fixtures : Sizes) {
                if (address == supplyAddress(fixtures) && manager->getNumberOfOutputs(uid) >= 1)
                    program.uidOfSize[fixtures] = uid;
            }
        }
    }
    if (program.uidOfSize.size() < std::size(Sizes))
        return fail("the supplies were not announced with their outputs");

    // Connected as the main window connects them.
    DmxMapController controller(manager.get(), nullptr);
    QObject::connect(manager.get(), &DeviceManager::discoveredFixture, &controller,
                     &DmxMapController::handleDiscoveredFixture);
    QObject::connect(manager.get(), &DeviceManager::updatedFixture, &controller,
                     &DmxMapController::handleUpdatedFixture);
    QObject::connect(manager.get(), &DeviceManager::progressHasBeenMade, &controller,
                     &DmxMapController::handleProgressHasBeenMade);
    QObject::connect(manager.get(), &DeviceManager::discoveredFixture, [] { ++program.reports; });
    program.manager = manager.get();
    program.controller = &controller;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DmxMapWidget*>(widget))
            program.window = window;
    }
    auto* table = program.window ? program.window->findChild<FixtureTable*>(QStringLiteral("tableView")) : nullptr;
    if (!table || !table->model())
        return fail("no map window with its fixture table");
    program.table = table->model();

    for (int fixtures : Sizes) {
        for (Map map : {Map::Open, Map::Closed}) {
            selfTimedRounds(benchmark::RegisterBenchmark(benchmarkName(fixtures, map).c_str(), measure, fixtures, map),
                            Repetitions);
        }
    }
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    std::printf("\nA discovery report through the real library, CPU of the program's thread per fixture:\n");
    RatioTargets targets;
    for (int fixtures : Sizes) {
        const auto open = reporter.medians.find(benchmarkName(fixtures, Map::Open));
        const auto closed = reporter.medians.find(benchmarkName(fixtures, Map::Closed));
        double share = -1;
        if (open != reporter.medians.end() && closed != reporter.medians.end() && closed->second > 0) {
            // Milliseconds per round; microseconds per fixture.
            const double openUs = open->second * 1000 / fixtures;
            const double closedUs = closed->second * 1000 / fixtures;
            share = (openUs - closedUs) / closedUs;
            std::printf("  %5d fixtures: map open %.2f us, the library alone %.2f us, the map %.2f us\n", fixtures,
                        openUs, closedUs, openUs - closedUs);
        }
        const std::string what = "the map's cost per report / the library's at " + std::to_string(fixtures);
        targets.judge(what.c_str(), share, MapShareTarget);
    }
    if (user.unanswered() > 0)
        return fail("the program asked the user something");
    return targets.exitCode();
}
