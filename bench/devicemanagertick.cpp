// One effect tick under "All Supplies" with every output ticked, through
// the whole path the program takes: the controller manager's sendBuffer,
// the bridge, the facade, the Raylink devices, the endpoint and its socket,
// to 200, 1,000, 4,000 and 5,200 simulated supplies of 2 outputs each (one
// PortOut datagram of 512 channels per output and tick). The manager found
// the supplies by its own discovery and was switched to All Supplies and all
// outputs as the user would. Prints, per size, the CPU time of one tick per
// output and as a share of the 50 ms tick, the ratio against the same
// datagrams written with plain QUdpSocket::writeDatagram calls, timed beside
// it (target at most 1.1), and the ratio of the per-output cost at each
// larger size to that at 200 (target at most 1.3). Exits non-zero when a
// median misses its target.
//
// The supplies sit on this machine, so the kernel's delivery of each
// datagram to them is charged to the sending thread: on a real network the
// share is lower, which is why the share is reported and not judged. Between ticks, with the clock stopped, the simulated
// supplies take what arrived, so every tick meets empty receive queues.
//
// The device library is a process singleton and announces a device once,
// so each size is set up and measured in a process of its own, forked
// before Qt starts there. It opens sockets and broadcasts, so it runs only
// inside tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_devicemanagertick

#include "controllers/devicemanager.h"
#include "forkedrun.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPair>
#include <QSet>
#include <QUdpSocket>
#include <QtEndian>

#include <cstdio>
#include <memory>

namespace {

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SupplyConfig;

const int Sizes[] = {200, 1000, 4000, 5200};
const int OutputsPerSupply = 2;
const int Channels = 512;
const int PortOutHeader = 24;
const quint16 PortOutType = 0x0108;
const quint16 RaylinkPort = 6038;
const double TickMs = 50.0;
const double ProgramOverBareTarget = 1.1;
const double PerOutputGrowthTarget = 1.3;
const int SetUpMs = 180000;

// The size the benchmarks of this process measure.
int Supplies = 0;
int Datagrams = 0;
QList<QHostAddress> supplyAddresses;

RaylinkSimulator* network = nullptr;
DeviceManager* manager = nullptr;
QUdpSocket* bareSocket = nullptr;

// Lets the supplies read what has arrived, then forgets it.
void drain()
{
    int before = -1;
    while (network->countOfType(-1) != before) {
        before = network->countOfType(-1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    network->clearDatagrams();
}

void BM_TickAllSupplies(benchmark::State& state)
{
    unsigned char frame[Channels];
    for (int i = 0; i < Channels; ++i)
        frame[i] = static_cast<unsigned char>(i);
    drain();
    for (auto _ : state) {
        manager->sendBuffer(0, frame, Channels);
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    state.counters["datagrams"] = Datagrams;
}

// The same datagrams, prepared once, from one plain socket.
void BM_BareSends(benchmark::State& state)
{
    QByteArray datagram(PortOutHeader + Channels, '\0');
    for (int i = 0; i < datagram.size(); ++i)
        datagram[i] = char(i);
    drain();
    for (auto _ : state) {
        for (const QHostAddress& address : qAsConst(supplyAddresses)) {
            for (int output = 0; output < OutputsPerSupply; ++output)
                benchmark::DoNotOptimize(bareSocket->writeDatagram(datagram, address, RaylinkPort));
        }
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    state.counters["datagrams"] = Datagrams;
}

BENCHMARK(BM_BareSends)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAllSupplies)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Runs the event loop until done() or the deadline.
template<typename Condition>
bool runUntil(Condition done)
{
    QDeadlineTimer deadline(SetUpMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool everySupplyListsItsOutputs()
{
    const QList<int> uids = manager->listDevicesIDs();
    if (uids.size() != Supplies)
        return false;
    for (int uid : uids) {
        if (manager->getNumberOfOutputs(uid) != OutputsPerSupply)
            return false;
    }
    return true;
}

// One tick, checked: a PortOut for every output of every supply.
bool oneTickReachesEveryOutput()
{
    drain();
    unsigned char frame[Channels] = {};
    manager->sendBuffer(0, frame, Channels);
    if (!runUntil([] { return network->countOfType(PortOutType) >= Datagrams; }))
        return false;
    QSet<QPair<int, int>> outputs;
    for (const auto& out : network->portOutFrames())
        outputs.insert({out.receiver, out.port});
    drain();
    return outputs.size() == Datagrams;
}

SupplyConfig supplyWithOutputs(int n)
{
    SupplyConfig config = SupplyConfig::inBulk(n);
    config.ports.clear();
    for (int output = 1; output <= OutputsPerSupply; ++output) {
        SimulatedPort port;
        port.number = quint8(output);
        port.type = 1;
        config.ports.append(port);
    }
    return config;
}

bool fail(const char* what)
{
    std::fprintf(stderr, "bench_devicemanagertick: %s\n", what);
    return false;
}

// Median CPU times in microseconds of one tick through the program and of
// the same datagrams sent bare.
struct TickFigures {
    double tickUs;
    double bareUs;
};

// Sets up the given number of supplies in this process, runs both
// benchmarks in turns and hands back their medians; false when something
// failed. Prints the figures of this size.
bool measureSize(int supplies, int argc, char* argv[], TickFigures* figures)
{
    Supplies = supplies;
    Datagrams = supplies * OutputsPerSupply;
    // A temporary home for the settings the manager reads and writes.
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
    Verdalo::Testing::PromptScript user;

    RaylinkSimulator simulator;
    if (!simulator.listen())
        return fail("cannot listen on 0.0.0.0:6038");
    for (int n = 1; n <= Supplies; ++n) {
        const SupplyConfig config = supplyWithOutputs(n);
        if (!simulator.addSupply(config))
            return fail("cannot bind a supply's address");
        supplyAddresses << config.address;
    }
    network = &simulator;

    auto deviceManager = std::make_unique<DeviceManager>();
    manager = deviceManager.get();
    manager->init();
    if (!runUntil(everySupplyListsItsOutputs))
        return fail("not every supply was announced with its outputs");

    // All Supplies from the controller list, then the All check box.
    manager->connectToController(DeviceManager::AllSuppliesUid);
    auto* allOutputs = manager->findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
    if (!allOutputs)
        return fail("no All check box");
    allOutputs->setChecked(true);
    if (!oneTickReachesEveryOutput())
        return fail("a tick does not reach every output of every supply");

    QUdpSocket bare;
    bare.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    bareSocket = &bare;

    std::printf("--- %d supplies x %d outputs ---\n", Supplies, OutputsPerSupply);
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    if (user.unanswered() > 0)
        return fail("the program asked the user something");

    const auto tick = reporter.cpuMedians.find("BM_TickAllSupplies");
    const auto sends = reporter.cpuMedians.find("BM_BareSends");
    if (tick == reporter.cpuMedians.end() || sends == reporter.cpuMedians.end() || sends->second <= 0)
        return fail("no median of the tick or of the bare sends");
    // Medians in microseconds.
    std::printf("Through the program and the library / bare writeDatagram of the same %d datagrams (%.3f ms): %.2f\n",
                Datagrams, sends->second / 1000.0, tick->second / sends->second);
    figures->tickUs = tick->second;
    figures->bareUs = sends->second;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    struct Figure {
        int supplies;
        TickFigures medians;
        double perOutputUs;
    };
    QList<Figure> figures;
    for (int supplies : Sizes) {
        TickFigures medians{};
        const bool measured = measureFiguresInChild<TickFigures>(
            [=](TickFigures* out) { return measureSize(supplies, argc, argv, out); }, &medians);
        if (!measured)
            return 1;
        figures.append({supplies, medians, medians.tickUs / (supplies * OutputsPerSupply)});
    }

    std::printf("\n");
    for (const Figure& figure : qAsConst(figures)) {
        const double tickMs = figure.medians.tickUs / 1000.0;
        std::printf("%5d supplies x %d outputs: %.2f us CPU per output, one tick %.3f ms = %.1f %% of the %.0f ms tick"
                    " (reported, not judged: the supplies' receiving is charged to the sender here)\n",
                    figure.supplies, OutputsPerSupply, figure.perOutputUs, tickMs, 100.0 * tickMs / TickMs, TickMs);
    }
    RatioTargets targets;
    char what[160];
    for (const Figure& figure : qAsConst(figures)) {
        std::snprintf(what, sizeof what, "%5d supplies: through the program / bare sends", figure.supplies);
        targets.judge(what, figure.medians.tickUs / figure.medians.bareUs, ProgramOverBareTarget);
    }
    const Figure& smallest = figures.first();
    for (const Figure& figure : qAsConst(figures)) {
        if (figure.supplies == smallest.supplies)
            continue;
        std::snprintf(what, sizeof what, "Per-output cost at %d / at %d supplies", figure.supplies,
                      smallest.supplies);
        targets.judge(what, figure.perOutputUs / smallest.perOutputUs, PerOutputGrowthTarget);
    }
    return targets.exitCode();
}
