// One effect tick under "All Supplies" with every output ticked, through
// the whole path the program takes: the controller manager's sendBuffer,
// the bridge, the facade, the Raylink devices, the endpoint and its socket,
// to 200 simulated supplies of 2 outputs each (400 PortOut datagrams of
// 512 channels per tick). The manager found the supplies by its own
// discovery and was switched to All Supplies and all outputs as the user
// would. Prints the CPU time of one tick as a share of the 50 ms tick
// (target under 10 %), and its ratio against the same 400 datagrams
// written with plain QUdpSocket::writeDatagram calls, timed beside it.
//
// The supplies sit on this machine, so the kernel's delivery of each
// datagram to them is charged to the sending thread: on a real network the
// share is lower. Between ticks, with the clock stopped, the simulated
// supplies take what arrived, so every tick meets empty receive queues.
//
// The device library is a process singleton and announces a device once,
// so everything is set up once, before the benchmarks run. It opens
// sockets and broadcasts, so it runs only inside tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_devicemanagertick

#include "devicemanager.h"
#include "eventloopwaits.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "promptscript.h"
#include "raylinksimulator.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QHostAddress>
#include <QPair>
#include <QSet>
#include <QUdpSocket>
#include <QtEndian>

#include <cstdio>
#include <memory>

namespace {

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SupplyConfig;

const int Supplies = 200;
const int OutputsPerSupply = 2;
const int Datagrams = Supplies * OutputsPerSupply;
const int Channels = 512;
const int PortOutHeader = 24;
const quint16 PortOutType = 0x0108;
const quint16 RaylinkPort = 6038;
const double TickMs = 50.0;
const int SetUpMs = 30000;

RaylinkSimulator* network = nullptr;
DeviceManager* manager = nullptr;
QUdpSocket* bareSocket = nullptr;

void BM_TickAllSupplies(benchmark::State& state)
{
    unsigned char frame[Channels];
    for (int i = 0; i < Channels; ++i)
        frame[i] = static_cast<unsigned char>(i);
    drain(*network);
    for (auto _ : state) {
        manager->sendBuffer(0, frame, Channels);
        state.PauseTiming();
        drain(*network);
        state.ResumeTiming();
    }
    state.counters["datagrams"] = Datagrams;
}

// The same 400 datagrams, prepared once, from one plain socket.
void BM_BareSends(benchmark::State& state)
{
    QByteArray datagram(PortOutHeader + Channels, '\0');
    for (int i = 0; i < datagram.size(); ++i)
        datagram[i] = char(i);
    QList<QHostAddress> addresses;
    for (int n = 1; n <= Supplies; ++n)
        addresses << SupplyConfig::numbered(n, 2, OutputsPerSupply, 0).address;
    drain(*network);
    for (auto _ : state) {
        for (const QHostAddress& address : qAsConst(addresses)) {
            for (int output = 0; output < OutputsPerSupply; ++output)
                benchmark::DoNotOptimize(bareSocket->writeDatagram(datagram, address, RaylinkPort));
        }
        state.PauseTiming();
        drain(*network);
        state.ResumeTiming();
    }
    state.counters["datagrams"] = Datagrams;
}

BENCHMARK(BM_BareSends)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAllSupplies)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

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
    drain(*network);
    unsigned char frame[Channels] = {};
    manager->sendBuffer(0, frame, Channels);
    if (!runUntil([] { return network->countOfType(PortOutType) >= Datagrams; }, SetUpMs))
        return false;
    QSet<QPair<int, int>> outputs;
    for (const auto& out : network->portOutFrames())
        outputs.insert({out.receiver, out.port});
    drain(*network);
    return outputs.size() == Datagrams;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_devicemanagertick: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // A temporary home for the settings the manager reads and writes.
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
    Verdalo::Testing::PromptScript user;

    RaylinkSimulator simulator;
    if (!simulator.listen())
        return fail("cannot listen on 0.0.0.0:6038");
    for (int n = 1; n <= Supplies; ++n) {
        if (!simulator.addSupply(SupplyConfig::numbered(n, 2, OutputsPerSupply, 0)))
            return fail("cannot bind a supply's address");
    }
    network = &simulator;

    auto deviceManager = std::make_unique<DeviceManager>();
    manager = deviceManager.get();
    manager->init();
    if (!runUntil(everySupplyListsItsOutputs, SetUpMs))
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

    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    if (user.unanswered() > 0)
        return fail("the program asked the user something");

    const auto tick = reporter.cpuMedians.find("BM_TickAllSupplies");
    const auto sends = reporter.cpuMedians.find("BM_BareSends");
    if (tick == reporter.cpuMedians.end() || sends == reporter.cpuMedians.end() || sends->second <= 0)
        return 0;
    // Medians in microseconds.
    const double tickMs = tick->second / 1000.0;
    std::printf("One tick to %d supplies x %d outputs: %.3f ms CPU = %.2f %% of the %.0f ms tick (target under 10 %%)\n",
                Supplies, OutputsPerSupply, tickMs, 100.0 * tickMs / TickMs, TickMs);
    std::printf("Through the program and the library / bare writeDatagram of the same %d datagrams (%.3f ms): %.2f\n",
                Datagrams, sends->second / 1000.0, tick->second / sends->second);
    return 0;
}
