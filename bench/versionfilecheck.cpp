// The checks a version file goes through before the DOM reader gets it, on
// files of a mebibyte, the largest the update check fetches: one whose root
// element carries as many attributes as fit, and an honest file of the same
// size (many releases). Refusing the first must cost no more than passing
// the second; before the attributes were counted ahead of the stream reader,
// the first took minutes. The file of 10,000 attributes is reported beside
// them, not judged.
//
//   build-bench/bin/bench_versionfilecheck

#include "medianreporter.h"
#include "ratiotargets.h"
#include "xmlnestingcheck.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdio>

using ZRCommonUtils::XmlNestingCheck;

namespace {

const int FileSize = 1024 * 1024;
const QByteArray Prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

QByteArray release(int build)
{
    return "<Release type=\"Gold\"><Major>2</Major><Minor>0</Minor><Rev>0</Rev><Build>" + QByteArray::number(build)
        + "</Build><URL>http://downloads.example/release</URL></Release>";
}

// Releases up to the size; a reader looks at every one of them.
QByteArray honestFile()
{
    QByteArray file = Prolog + "<Application name=\"VerdaloPro\"><OS name=\"Windows\">";
    const QByteArray end = "</OS></Application>\n";
    for (int build = 0; file.size() + release(build).size() + end.size() <= FileSize; ++build)
        file += release(build);
    return file + end;
}

QByteArray manyAttributes(int limitSize, int count)
{
    QByteArray file = Prolog + "<Application name=\"VerdaloPro\"";
    const QByteArray end = "><OS name=\"Windows\">" + release(1) + "</OS></Application>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray attribute = " a" + QByteArray::number(i) + "=\"\"";
        if (file.size() + attribute.size() + end.size() > limitSize)
            break;
        file += attribute;
    }
    return file + end;
}

bool checked(const QByteArray& file)
{
    return XmlNestingCheck::passes(file);
}

void runCheck(benchmark::State& state, const QByteArray& file, bool expected)
{
    if (checked(file) != expected) {
        state.SkipWithError("the check gave the other outcome");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(checked(file));
}

void BM_HonestFile(benchmark::State& state)
{
    static const QByteArray file = honestFile();
    runCheck(state, file, true);
}

void BM_AttributesFillingTheFile(benchmark::State& state)
{
    static const QByteArray file = manyAttributes(FileSize, FileSize);
    runCheck(state, file, false);
}

void BM_TenThousandAttributes(benchmark::State& state)
{
    static const QByteArray file = manyAttributes(FileSize, 10000);
    runCheck(state, file, false);
}

BENCHMARK(BM_HonestFile)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_AttributesFillingTheFile)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_TenThousandAttributes)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

double ratio(const MedianReporter& reporter, const char* numerator, const char* denominator)
{
    const auto top = reporter.medians.find(numerator);
    const auto bottom = reporter.medians.find(denominator);
    if (top == reporter.medians.end() || bottom == reporter.medians.end() || bottom->second <= 0)
        return -1;
    return top->second / bottom->second;
}

} // namespace

int main(int argc, char* argv[])
{
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    RatioTargets targets;
    targets.judge("version file check, a mebibyte of attributes on the root / an honest mebibyte",
                  ratio(reporter, "BM_AttributesFillingTheFile", "BM_HonestFile"), 1.0);
    std::printf("version file check, 10,000 attributes on the root / an honest mebibyte: %.3f (not judged)\n",
                ratio(reporter, "BM_TenThousandAttributes", "BM_HonestFile"));
    return targets.exitCode();
}
