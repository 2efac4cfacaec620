// Listing the fixtures a discovery reports in the fixture configuration
// frame: every report is tested for a repeat and appended to the list.
// Times one report for lists of 400 and of 4000 fixtures in the same run and
// judges the cost per fixture of the large list against the small one, on
// the medians of the CPU times: at most 1.5, or the program exits non-zero.
// Runs over the fake device library facade, so it opens no socket:
//   QT_QPA_PLATFORM=offscreen tests/support/netns-run build-bench/bin/bench_fixturelist

#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "medianreporter.h"
#include "ratiotargets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const int SmallList = 400;
const int LargeList = 4000;
const double PerFixtureTarget = 1.5;

DeviceManager* manager = nullptr;

// The maker's serials, of a model with its own page, all different.
quint64 serialAt(int i)
{
    return Q_UINT64_C(0x80000000) + quint64(i);
}

void BM_ListDiscoveredFixtures(benchmark::State& state)
{
    const int fixtures = int(state.range(0));
    FixtureConfigurationFrame frame(manager, nullptr);
    frame.frameActive = true;
    for (auto _ : state) {
        state.PauseTiming();
        frame.clearSerialCombo();
        state.ResumeTiming();
        for (int i = 0; i < fixtures; ++i)
            Q_EMIT manager->discoveredFixture(serialAt(i));
        // A second report of every fixture, as a repeated discovery reply
        // brings: skipped as a repeat.
        for (int i = 0; i < fixtures; ++i)
            Q_EMIT manager->discoveredFixture(serialAt(i));
    }
    state.SetItemsProcessed(state.iterations() * fixtures);
}

BENCHMARK(BM_ListDiscoveredFixtures)->Arg(SmallList)->Arg(LargeList)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);

// Keeps the median per list size; MedianReporter keys by function name only.
class SizeReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                bySize[run.run_name.args] = run.GetAdjustedCPUTime();
        }
        MedianReporter::ReportRuns(runs);
    }
    std::map<std::string, double> bySize;
};

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VerdaloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_fixturelist"));
    auto owned = std::make_unique<DeviceManager>();
    manager = owned.get();

    SizeReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    RatioTargets targets;
    const auto small = reporter.bySize.find(std::to_string(SmallList));
    const auto large = reporter.bySize.find(std::to_string(LargeList));
    const bool measured = small != reporter.bySize.end() && large != reporter.bySize.end() && small->second > 0
        && large->second > 0;
    if (measured) {
        std::printf("CPU per fixture: %.5f ms in a list of %d, %.5f ms in a list of %d\n", large->second / LargeList,
                    LargeList, small->second / SmallList, SmallList);
    }
    const std::string what = "CPU per listed fixture, list of " + std::to_string(LargeList) + " / list of "
        + std::to_string(SmallList);
    targets.judge(what.c_str(), measured ? (large->second / LargeList) / (small->second / SmallList) : -1,
                  PerFixtureTarget);
    return targets.exitCode();
}
