#ifndef VERDALO_BENCH_MEDIANREPORTER_H
#define VERDALO_BENCH_MEDIANREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Repetitions for a ratio of two short operations (a frame of a microsecond
// or less beside its floor): a median of a few swings with the machine's
// load by more than the margin a target leaves, one of this many holds
// still from run to run.
const int RepetitionsForAStableMedian = 21;

// Prints as the console reporter does and keeps the median time per
// iteration of each benchmark (real time, and CPU time beside it), by
// function name, for the ratios a benchmark program prints at the end.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;
    std::map<std::string, double> cpuMedians;
};

// Runs the registered benchmarks with their repetitions taking turns, so
// that a change in the machine's load while they run falls on all alike,
// and reports to reporter. A flag given on the command line comes later
// and wins.
inline void runBenchmarksInTurns(int argc, char* argv[], MedianReporter& reporter)
{
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// A benchmark that times each round itself (SetIterationTime): one round
// per repetition, reported in milliseconds as the aggregates of its rounds.
inline benchmark::internal::Benchmark* selfTimedRounds(benchmark::internal::Benchmark* benchmark, int rounds)
{
    return benchmark->Iterations(1)
        ->Repetitions(rounds)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

#endif
