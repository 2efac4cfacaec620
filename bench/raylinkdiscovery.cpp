// Discovery of many Raylink supplies through the facade: the time from
// queryDevices to the announcement of the last supply, per supply, for a
// network of 100 and of 1000 simulated supplies. Prints both and judges
// the ratio 1000 / 100 of the medians: the cost per supply at most 1.5 times
// the smaller network's, or the program exits non-zero (as it does when a
// discovery failed).
//
// Every measured discovery runs in a process of its own, forked before Qt
// starts, as the program's first discovery does. The facade is a process
// singleton whose device table only grows, and a supply it knows is not
// announced again, so repeating discoveries in one process would need a
// new network each time: the larger network would meet a table already
// holding the earlier rounds, and a heap littered with the torn-down
// sockets of the last one, and both would be charged to the library.
//
// It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_raylinkdiscovery

#include "forkedrun.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "raylink/raylink.h"
#include "raylink/raylinkfactory.h"
#include "raylinksimulator.h"
#include "raylinktestaccess.h"
#include "rigcore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>


namespace {

using Clock = std::chrono::steady_clock;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SupplyConfig;

const int SmallNetwork = 100;
const int LargeNetwork = 1000;
const int Repetitions = 15;
const double PerSupplyTarget = 1.5;
// Every supply answers a Discover at once, as on a real network, so all
// the answers are waiting before the library has asked any supply for its
// outputs, and the clock stops before a single output listing has come
// back, for either size. A thousand answers need more room than a socket
// has by default; the endpoint asks for a larger one, and the benchmark
// refuses to run where the system grants less than this.
const int AnswersOfLargeNetworkBytes = 1 << 20;
const int GiveUpMs = 60000;
const quint16 PortOutSyncType = 0x0109;

// In the child: one discovery of a network of the given size that the
// facade has never seen. Seconds from queryDevices to the last
// announcement; negative when not every supply was announced.
double discoverOnce(int supplies)
{
    int argc = 1;
    char name[] = "bench_raylinkdiscovery";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    RaylinkSimulator network;
    if (!network.listen()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(network.errorText()));
        return -1;
    }
    for (int i = 0; i < supplies; ++i) {
        // Without sockets of their own: a thousand sockets in this process
        // would make every pass of its event loop poll them all, which the
        // program, with its one Raylink socket, never does.
        if (!network.addSupply(SupplyConfig::inBulk(i), RaylinkSimulator::ListenerSocket)) {
            std::fprintf(stderr, "cannot add a supply: %s\n", qPrintable(network.errorText()));
            return -1;
        }
    }

    // The facade opens its endpoint, which sends its five sync requests.
    ZRRigcore::Rigcore& facade = ZRRigcore::Rigcore::Instance();
    ZRRigcore::Raylink& endpoint = *facade.findChild<ZRRigcore::RaylinkFactory*>()->findChild<ZRRigcore::Raylink*>();
    if (ZRRigcore::RaylinkTestAccess::receiveBufferSize(endpoint) < AnswersOfLargeNetworkBytes) {
        std::fprintf(stderr, "the endpoint's socket cannot hold the answers of a large network\n");
        return -1;
    }
    network.waitForDatagrams(5, PortOutSyncType);
    network.clearDatagrams();

    int announced = 0;
    Clock::time_point lastAnnouncement;
    QEventLoop discovery;
    QObject::connect(&facade, &ZRRigcore::Rigcore::discoveredDevice, &discovery, [&](int) {
        lastAnnouncement = Clock::now();
        if (++announced == supplies)
            discovery.quit();
    });
    QTimer::singleShot(GiveUpMs, &discovery, &QEventLoop::quit);

    const Clock::time_point start = Clock::now();
    if (!facade.queryDevices())
        return -1;
    discovery.exec();
    if (announced < supplies)
        return -1;
    return std::chrono::duration<double>(lastAnnouncement - start).count();
}

void discovery(benchmark::State& state, int supplies)
{
    for (auto _ : state) {
        const double seconds = measureInChild([supplies] { return discoverOnce(supplies); });
        if (seconds < 0) {
            state.SkipWithError("not every supply was announced");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["supplies"] = supplies;
}

std::string benchmarkName(int supplies)
{
    return "BM_Discovery" + std::to_string(supplies);
}

} // namespace

int main(int argc, char* argv[])
{
    // Checked here too, before any child is started.
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    for (int supplies : {SmallNetwork, LargeNetwork}) {
        benchmark::RegisterBenchmark(benchmarkName(supplies).c_str(), discovery, supplies)
            ->Iterations(1)
            ->Repetitions(Repetitions)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    RatioTargets targets;
    const auto small = reporter.medians.find(benchmarkName(SmallNetwork));
    const auto large = reporter.medians.find(benchmarkName(LargeNetwork));
    const bool measured = small != reporter.medians.end() && large != reporter.medians.end() && small->second > 0
        && large->second > 0;
    if (measured) {
        // Medians in milliseconds per discovery; per supply in microseconds.
        std::printf("Discovery per supply: %d supplies %.1f us, %d supplies %.1f us\n", SmallNetwork,
                    small->second * 1000.0 / SmallNetwork, LargeNetwork, large->second * 1000.0 / LargeNetwork);
    }
    const std::string what = "discovery per supply, " + std::to_string(LargeNetwork) + " / "
        + std::to_string(SmallNetwork) + " supplies";
    targets.judge(what.c_str(),
                  measured ? (large->second / LargeNetwork) / (small->second / SmallNetwork) : -1, PerSupplyTarget);
    return targets.exitCode();
}
