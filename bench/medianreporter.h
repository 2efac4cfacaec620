#ifndef VERDALO_BENCH_MEDIANREPORTER_H
#define VERDALO_BENCH_MEDIANREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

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

#endif
