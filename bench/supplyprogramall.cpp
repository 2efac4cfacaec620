// Program All on the Omnibridge tab of the supply configuration page over
// 100 and 1000 listed controllers, one in five an Omnibridge with firmware
// 5, through the controller manager, the real library and simulated
// controllers on the private network. Judges, on the medians of the CPU
// times, the cost per listed controller at 1000 against 100 (at most 1.5)
// and the cost per Omnibridge against its four bare property writes through
// the controller manager, timed beside it (at most 3); the program exits
// non-zero on a miss.
//
// The device library is a process singleton and announces a device once,
// so all 1000 controllers are found once; the smaller list is the first 100
// of them. It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_supplyprogramall

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "eventloopwaits.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "programsettingsscope.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Verdalo::Testing::PromptScript;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SupplyConfig;

const int SmallList = 100;
const int LargeList = 1000;
const int OmnibridgeEvery = 5;
const quint32 OmnibridgeSerialBase = 0xFD5A0000u;
const int SetUpMs = 60000;
const double PerListedTarget = 1.5;
const double PerBridgeOverBareTarget = 3;

RaylinkSimulator* network = nullptr;
DeviceManager* manager = nullptr;
VMQConfigurationFrame* page = nullptr;
PromptScript* user = nullptr;
QList<int> everyUid;
QList<int> omnibridgeUids;

// Controller n of the network: a bulk supply, or every fifth an Omnibridge.
SupplyConfig controller(int n)
{
    SupplyConfig config = SupplyConfig::inBulk(n);
    if (n % OmnibridgeEvery == 0) {
        config.serial = OmnibridgeSerialBase + quint32(n);
        config.versionText = "#:OBX V05.01";
        config.name = "Omnibridge " + QByteArray::number(n);
    }
    return config;
}

void BM_ProgramAllOmnibridges(benchmark::State& state)
{
    const int listed = int(state.range(0));
    DeviceManagerTestAccess::setKnownControllers(*manager, everyUid.mid(0, listed));
    drain(*network);
    for (auto _ : state) {
        state.PauseTiming();
        user->answerButton(QMessageBox::Yes);
        state.ResumeTiming();
        page->programAllOBX();
        state.PauseTiming();
        drain(*network);
        state.ResumeTiming();
    }
    state.counters["controllers"] = listed;
    state.counters["omnibridges"] = listed / OmnibridgeEvery;
}

// The four writes of one Omnibridge, bare, for each Omnibridge of the
// large list.
void BM_BareOmnibridgeWrites(benchmark::State& state)
{
    const QList<int> bridges = omnibridgeUids.mid(0, LargeList / OmnibridgeEvery);
    drain(*network);
    for (auto _ : state) {
        for (const int uid : bridges) {
            manager->setDeviceProperty(uid, QStringLiteral("raylink_version"), 1);
            manager->setDeviceProperty(uid, QStringLiteral("dmx_offset"), 0);
            manager->setDeviceProperty(uid, QStringLiteral("num_ports"), 1);
            manager->setDeviceProperty(uid, QStringLiteral("numLights"), 1);
        }
        state.PauseTiming();
        drain(*network);
        state.ResumeTiming();
    }
    state.counters["omnibridges"] = bridges.size();
}

BENCHMARK(BM_BareOmnibridgeWrites)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramAllOmnibridges)
    ->Arg(SmallList)
    ->Arg(LargeList)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

int fail(const char* what)
{
    std::fprintf(stderr, "bench_supplyprogramall: %s\n", what);
    return 1;
}

// Keeps the medians by function name and argument as well: both list
// sizes run the same function.
class SizedMedianReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                sizedCpuMedians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        }
        MedianReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const
    {
        const auto found = sizedCpuMedians.find(name);
        if (found != sizedCpuMedians.end())
            return found->second;
        const auto plain = cpuMedians.find(name);
        return plain == cpuMedians.end() ? 0.0 : plain->second;
    }

    std::map<std::string, double> sizedCpuMedians;
};

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    Verdalo::Testing::enterProgramSettingsScope();
    PromptScript prompts;
    user = &prompts;

    RaylinkSimulator simulator;
    if (!simulator.listen())
        return fail("cannot listen on 0.0.0.0:6038");
    for (int n = 0; n < LargeList; ++n) {
        if (!simulator.addSupply(controller(n)))
            return fail("cannot bind a controller's address");
    }
    network = &simulator;

    auto deviceManager = std::make_unique<DeviceManager>();
    manager = deviceManager.get();
    manager->init();
    if (!runUntil([] { return manager->listDevicesIDs().size() == LargeList; }, SetUpMs))
        return fail("not every controller was announced");
    everyUid = manager->listDevicesIDs();
    for (const int uid : everyUid) {
        if (manager->getDeviceProperty(uid, QStringLiteral("device_type")).toInt() == 11)
            omnibridgeUids << uid;
    }
    if (omnibridgeUids.size() != LargeList / OmnibridgeEvery)
        return fail("the Omnibridges were not recognised");

    VMQConfigurationFrame frame(manager, nullptr);
    page = &frame;

    SizedMedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    if (prompts.unanswered() > 0)
        return fail("a question was left unanswered");

    const double small = reporter.median("BM_ProgramAllOmnibridges/" + std::to_string(SmallList));
    const double large = reporter.median("BM_ProgramAllOmnibridges/" + std::to_string(LargeList));
    const double bare = reporter.median("BM_BareOmnibridgeWrites");
    RatioTargets targets;
    const bool measured = small > 0 && large > 0 && bare > 0;
    const double perListedSmall = small / SmallList;
    const double perListedLarge = large / LargeList;
    const double perBridgeBare = bare / (LargeList / OmnibridgeEvery);
    const double perBridgeLarge = large / (LargeList / OmnibridgeEvery);
    if (measured) {
        std::printf("Per listed controller: %.2f us at %d, %.2f us at %d; four bare writes %.2f us per Omnibridge\n",
                    perListedSmall, SmallList, perListedLarge, LargeList, perBridgeBare);
    }
    const std::string perListed = "Program All per listed controller, " + std::to_string(LargeList) + " / "
        + std::to_string(SmallList) + ", CPU";
    targets.judge(perListed.c_str(), measured ? perListedLarge / perListedSmall : -1, PerListedTarget);
    targets.judge("Program All per Omnibridge / its four bare writes, CPU",
                  measured ? perBridgeLarge / perBridgeBare : -1, PerBridgeOverBareTarget);
    return targets.exitCode();
}
