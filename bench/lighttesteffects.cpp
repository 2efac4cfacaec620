// One tick of each test effect on a full 512-channel frame, beside a plain
// 512-byte memset of the same buffer in the same run. Prints each effect's
// time / memset time. The wash is told the timer interval when it changes
// and reads no settings on a tick; a settings read, which each wash tick
// once made, is timed beside it for comparison.
//
// Opens no socket:
//   build-bench/bin/bench_lighttesteffects

#include "common/settingskeys.h"
#include "lighttests/solidcoloreffect.h"
#include "lighttests/solidcoloreffectnorange.h"
#include "lighttests/streakeffect.h"
#include "lighttests/testdmx.h"
#include "lighttests/washeffect.h"
#include "medianreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

const int Channels = 512;

void BM_Memset(benchmark::State& state)
{
    unsigned char buffer[Channels];
    for (auto _ : state) {
        std::memset(buffer, 0, sizeof buffer);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}

// The main window zeroes the buffer before every tick; that zeroing is the
// baseline above, so the effects are timed on a buffer zeroed once.
void tick(benchmark::State& state, Effect& effect)
{
    unsigned char buffer[Channels] = {};
    int startCode = 0;
    for (auto _ : state) {
        const int size = effect.fillBuffer(&startCode, buffer, 0, Channels - 1, Channels, false);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}

// An effect as its frame creates it; colours and speeds do not change the
// work of one tick.
template<typename EffectType>
void BM_Fill(benchmark::State& state)
{
    EffectType effect(nullptr);
    tick(state, effect);
}

void BM_WashEffectRainbow(benchmark::State& state)
{
    WashEffect effect(nullptr);
    effect.setRainbow(true);
    tick(state, effect);
}

// One read of the timer interval from the settings store, which the wash
// no longer makes on a tick.
void BM_WashIntervalRead(benchmark::State& state)
{
    for (auto _ : state) {
        const int interval =
            QSettings().value(MainWindowKeys::TimerInterval, MainWindowKeys::DefaultTimerInterval).toInt();
        benchmark::DoNotOptimize(interval);
    }
}

void BM_TestDmx(benchmark::State& state)
{
    TestDmx effect(nullptr);
    unsigned char values[Channels];
    for (int i = 0; i < Channels; ++i)
        values[i] = static_cast<unsigned char>(i);
    effect.handleDMXValuesChanged(values, Channels);
    tick(state, effect);
}

BENCHMARK(BM_Memset)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Fill, SolidColorEffect)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Fill, SolidColorEffectNoRange)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Fill, StreakEffect)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Fill, WashEffect)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WashEffectRainbow)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WashIntervalRead)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TestDmx)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    // The wash reads the settings store; keep it away from the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VerdaloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_lighttesteffects"));

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto baseline = reporter.medians.find("BM_Memset");
    if (baseline == reporter.medians.end() || baseline->second <= 0)
        return 0;
    // What the effect costs of the tick it runs in, at the default interval.
    const double tickNs = MainWindowKeys::DefaultTimerInterval * 1e6;
    for (const auto& [name, time] : reporter.medians) {
        if (name != baseline->first)
            std::printf("%-34s %10.1f ns  %8.1f x memset of 512 bytes (%.1f ns)  %.5f %% of the %d ms tick\n",
                        name.c_str(), time, time / baseline->second, baseline->second, 100.0 * time / tickNs,
                        MainWindowKeys::DefaultTimerInterval);
    }
    return 0;
}
