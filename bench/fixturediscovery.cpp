// Fixture discovery and refresh through the facade and the real Raylink
// library against simulated supplies, each with two outputs of 50 fixtures:
// 1,000, 4,000 and 16,000 fixtures. Two measurements per size:
//   discovery  a fixture scan of every supply, from the first request to
//              the announcement of the last fixture;
//   refresh    what the program's refresh does next: a new discovery of the
//              supplies (which rebuilds their outputs and retires every
//              fixture), then a fixture scan of every supply again, until
//              the last fixture is announced.
// Prints the cost per fixture of each and judges its ratio 16,000 / 1,000:
// at most 1.5 for both, or the program exits non-zero.
//
// Every measurement runs in a process of its own, forked before Qt starts:
// the facade is a process singleton whose device table only grows (see
// raylinkdiscovery.cpp).
//
// It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_fixturediscovery

#include "forkedrun.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "rigcore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>


namespace {

using Clock = std::chrono::steady_clock;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SupplyConfig;

const int FixturesPerOutput = 50;
const int OutputsPerSupply = 2;
const int FixturesPerSupply = FixturesPerOutput * OutputsPerSupply;
const int Sizes[] = {1000, 4000, 16000};
const int LargestSize = 16000;
// The cost per fixture at the largest size over that at the smallest.
const double GrowthTarget = 1.5;
const int Repetitions = 7;
const int GiveUpMs = 120000;
const quint16 PortOutSyncType = 0x0109;

enum class Phase { Discovery, Refresh };

SupplyConfig supplyWithFixtures(int n)
{
    SupplyConfig config = SupplyConfig::inBulk(n);
    config.ports.clear();
    for (int output = 1; output <= OutputsPerSupply; ++output) {
        SimulatedPort port;
        port.number = quint8(output);
        port.type = 1;
        for (int i = 0; i < FixturesPerOutput; ++i) {
            const quint32 serial = 0x20000000u | (quint32(n) << 8) | (quint32(output - 1) << 6) | quint32(i);
            port.fixtures.append(SimulatedFixture::withAddress(serial, quint16(1 + 3 * i)));
        }
        config.ports.append(port);
    }
    return config;
}

// Runs the event loop until done() holds; false when it took too long.
bool runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    bool gaveUp = false;
    QTimer::singleShot(GiveUpMs, &loop, [&] {
        gaveUp = true;
        loop.quit();
    });
    poll.start(0);
    if (!done())
        loop.exec();
    return !gaveUp;
}

// Every known supply has its two outputs back.
bool everyOutputListed(ZRRigcore::Rigcore& facade, const QList<int>& uids)
{
    for (int uid : uids) {
        if (facade.getDeviceMaxPortNumber(uid) < OutputsPerSupply)
            return false;
    }
    return true;
}

// In the child: the supplies are discovered unmeasured, then the phase is
// measured. Seconds; negative on failure.
double measureOnce(int fixtures, Phase phase)
{
    int argc = 1;
    char name[] = "bench_fixturediscovery";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    const int supplies = fixtures / FixturesPerSupply;
    RaylinkSimulator network;
    if (!network.listen()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(network.errorText()));
        return -1;
    }
    for (int i = 0; i < supplies; ++i) {
        if (!network.addSupply(supplyWithFixtures(i), RaylinkSimulator::ListenerSocket)) {
            std::fprintf(stderr, "cannot add a supply: %s\n", qPrintable(network.errorText()));
            return -1;
        }
    }

    ZRRigcore::Rigcore& facade = ZRRigcore::Rigcore::Instance();
    network.waitForDatagrams(5, PortOutSyncType);
    network.clearDatagrams();

    QList<int> uids;
    QObject::connect(&facade, &ZRRigcore::Rigcore::discoveredDevice, &facade, [&](int uid) { uids << uid; });
    int announced = 0;
    QObject::connect(&facade, &ZRRigcore::Rigcore::discoveredFixture, &facade, [&](quint32, quint64) { ++announced; });

    if (!facade.queryDevices()
        || !runUntil([&] { return uids.size() == supplies && everyOutputListed(facade, uids); })) {
        std::fprintf(stderr, "not every supply listed its outputs\n");
        return -1;
    }
    const auto scanAll = [&] {
        for (int uid : qAsConst(uids))
            facade.discoverLights(uid);
    };

    if (phase == Phase::Refresh) {
        // The fixtures of a first discovery are there to be retired.
        scanAll();
        if (!runUntil([&] { return announced == fixtures; }))
            return -1;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    network.clearDatagrams();
    announced = 0;

    const Clock::time_point start = Clock::now();
    if (phase == Phase::Refresh) {
        // A supply's discovery reply takes its outputs down before it asks
        // for them again: the outputs are back once every supply has
        // answered the listing, which the simulator has done when it has
        // received every request.
        if (!facade.queryDevices())
            return -1;
        const int listingRequests = supplies;
        const quint16 DiscoverPortsType = 0x000A;
        if (!runUntil([&] {
                return network.countOfType(DiscoverPortsType) >= listingRequests && everyOutputListed(facade, uids);
            }))
            return -1;
    }
    scanAll();
    if (!runUntil([&] { return announced == fixtures; }))
        return -1;
    const Clock::time_point end = Clock::now();
    return std::chrono::duration<double>(end - start).count();
}

void measure(benchmark::State& state, int fixtures, Phase phase)
{
    for (auto _ : state) {
        const double seconds = measureInChild([fixtures, phase] { return measureOnce(fixtures, phase); });
        if (seconds < 0) {
            state.SkipWithError("not every fixture was announced");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["fixtures"] = fixtures;
}

std::string benchmarkName(Phase phase, int fixtures)
{
    return std::string(phase == Phase::Discovery ? "BM_FixtureDiscovery" : "BM_FixtureRefresh")
        + std::to_string(fixtures);
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    for (Phase phase : {Phase::Discovery, Phase::Refresh}) {
        for (int fixtures : Sizes) {
            benchmark::RegisterBenchmark(benchmarkName(phase, fixtures).c_str(), measure, fixtures, phase)
                ->Iterations(1)
                ->Repetitions(Repetitions)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    RatioTargets targets;
    for (Phase phase : {Phase::Discovery, Phase::Refresh}) {
        const char* label = phase == Phase::Discovery ? "Discovery" : "Refresh";
        double first = -1;
        double largest = -1;
        for (int fixtures : Sizes) {
            const auto median = reporter.medians.find(benchmarkName(phase, fixtures));
            if (median == reporter.medians.end())
                continue;
            // Milliseconds per run; per fixture in microseconds.
            const double perFixture = median->second * 1000.0 / fixtures;
            if (fixtures == Sizes[0])
                first = perFixture;
            if (fixtures == LargestSize)
                largest = perFixture;
            std::printf("%s per fixture at %d fixtures: %.2f us", label, fixtures, perFixture);
            if (first > 0 && fixtures != Sizes[0])
                std::printf(" (%.2f x the cost at %d)", perFixture / first, Sizes[0]);
            std::printf("\n");
        }
        const std::string what = std::string(label) + " per fixture, " + std::to_string(LargestSize) + " / "
            + std::to_string(Sizes[0]);
        targets.judge(what.c_str(), first > 0 && largest > 0 ? largest / first : -1, GrowthTarget);
    }
    return targets.exitCode();
}
