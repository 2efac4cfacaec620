// The serial-number frame at the size of a large rig. Prints, per size:
// - the cost per row of N mappings into an empty list and of an N-row
//   import (file read, checks, programming through the controller manager
//   over the fake facade with one supply, every wait recorded instead of
//   spent), as a ratio against the cost per row at 100 rows (target: at
//   most 2 at 10,000 rows);
// - the export of an N-row list against writing the same bytes with a
//   plain QFile (target: at most 3).
// The frame is shown on the offscreen platform, so each row's turn of the
// event loop paints as it would for the user.
//
// Judged by the medians of three: the mappings' cost per row at 10,000 at
// most 2 × that at 100, and the export at most 3 × the plain write at every
// size. The program exits with 1 when one of them misses, or when a
// benchmark failed.
//
// Opens no socket, but runs like the tests inside the private namespace:
//   tests/support/netns-run build-bench/bin/bench_serialnumberframe

#include "addressing/serialnumberframe.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "serialnumberframetestaccess.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SleepRecorder;

const int Sizes[] = {100, 1000, 10000};

DeviceManager* manager = nullptr;
QTemporaryDir* folder = nullptr;

QString serialOf(int row)
{
    return QString::number(0x10000000u + quint32(row), 16).toUpper();
}

QString dmxOf(int row)
{
    return QString::number(1 + row % 512);
}

void addRows(SerialNumberFrame& frame, int rows)
{
    for (int row = 0; row < rows; ++row) {
        frame.handleNewSerialNumberMapping(serialOf(row), dmxOf(row), QStringLiteral("Supply %1").arg(row % 300),
                                           QStringLiteral("Fixture %1").arg(row), QStringLiteral("10.1.1.1"));
    }
}

std::unique_ptr<SerialNumberFrame> shownFrame()
{
    auto frame = std::make_unique<SerialNumberFrame>(manager, nullptr);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}

// A list to export: nothing on the screen, so filling it paints nothing.
std::unique_ptr<SerialNumberFrame> filledHiddenFrame(int rows)
{
    auto frame = std::make_unique<SerialNumberFrame>(manager, nullptr);
    addRows(*frame, rows);
    return frame;
}

void BM_Mappings(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = shownFrame();
        state.ResumeTiming();
        addRows(*frame, rows);
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

QString importFileOf(int rows)
{
    const QString path = folder->filePath(QStringLiteral("import%1.csv").arg(rows));
    QFile file(path);
    if (file.exists())
        return path;
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n");
    for (int row = 0; row < rows; ++row) {
        file.write(QStringLiteral("%1,%2,Supply %3,Fixture %4,10.1.1.1\n")
                       .arg(serialOf(row), dmxOf(row))
                       .arg(row % 300)
                       .arg(row)
                       .toLatin1());
    }
    return path;
}

void BM_Import(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString file = importFileOf(rows);
    PromptScript user;
    SleepRecorder sleeps;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = shownFrame();
        FakeRigcore::clearCalls();
        sleeps.clear();
        user.clear();
        // The file has repeated addresses: the user agrees to go on.
        user.answerFile(file);
        user.answerButton(QMessageBox::Ok);
        auto* import = frame->findChild<QAbstractButton*>(QStringLiteral("importButton"));
        state.ResumeTiming();
        import->click();
        state.PauseTiming();
        if (FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")) != rows)
            state.SkipWithError("not every row was programmed");
        frame.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Export(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const auto frame = filledHiddenFrame(rows);
    const QString path = folder->filePath(QStringLiteral("export.csv"));
    for (auto _ : state)
        SerialNumberFrameTestAccess::exportToFile(*frame, path);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The same bytes, ready made, written with a plain QFile.
void BM_QFileWrite(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QByteArray bytes = filledHiddenFrame(rows)->toCsv().toLatin1();
    const QString path = folder->filePath(QStringLiteral("plain.csv"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write");
            break;
        }
        benchmark::DoNotOptimize(file.write(bytes));
        file.close();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : Sizes)
        benchmark->Arg(size);
    benchmark->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Mappings)->Apply(sizes);
BENCHMARK(BM_Import)->Apply(sizes);
BENCHMARK(BM_Export)->Apply(sizes);
BENCHMARK(BM_QFileWrite)->Apply(sizes);

// Keeps the median time per iteration by benchmark and size.
class SizeReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed = true;
            if (run.aggregate_name == "median")
                bySize[run.run_name.function_name][std::stoi(run.run_name.args)] = run.GetAdjustedRealTime();
        }
        MedianReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<int, double>> bySize;
    bool failed = false;
};

void printPerRowRatios(SizeReporter& reporter, const char* name)
{
    const auto& times = reporter.bySize[name];
    const auto base = times.find(Sizes[0]);
    if (base == times.end() || base->second <= 0)
        return;
    const double basePerRow = base->second / Sizes[0];
    for (const auto& [rows, time] : times) {
        std::printf("%-14s %6d rows: %9.2f us per row, %5.2f x the cost per row at %d rows\n", name, rows,
                    time / rows, (time / rows) / basePerRow, Sizes[0]);
    }
}

void judgeMappings(SizeReporter& reporter, RatioTargets& judged)
{
    const auto& times = reporter.bySize["BM_Mappings"];
    const auto small = times.find(Sizes[0]);
    const auto large = times.find(10000);
    if (small == times.end() || large == times.end())
        return;
    judged.judge("mappings per row, 10,000 / 100",
                  small->second > 0 ? (large->second / 10000) / (small->second / Sizes[0]) : -1, 2);
}

void judgeExports(SizeReporter& reporter, RatioTargets& judged)
{
    const auto& exports = reporter.bySize["BM_Export"];
    const auto& plain = reporter.bySize["BM_QFileWrite"];
    for (const auto& [rows, time] : exports) {
        const auto baseline = plain.find(rows);
        const std::string label = "export / QFile at " + std::to_string(rows);
        judged.judge(label.c_str(), baseline != plain.end() && baseline->second > 0 ? time / baseline->second : -1,
                      3);
    }
}

void printExportRatios(SizeReporter& reporter)
{
    const auto& exports = reporter.bySize["BM_Export"];
    const auto& plain = reporter.bySize["BM_QFileWrite"];
    for (const auto& [rows, time] : exports) {
        const auto baseline = plain.find(rows);
        if (baseline == plain.end() || baseline->second <= 0)
            continue;
        std::printf("BM_Export      %6d rows: %5.2f x writing the same bytes with QFile\n", rows,
                    time / baseline->second);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    QCoreApplication::setOrganizationName(QStringLiteral("VerdaloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_serialnumberframe"));

    QTemporaryDir files;
    folder = &files;
    QObject devices;
    DeviceManager deviceManager;
    manager = &deviceManager;
    Verdalo::Testing::TestDevice* supply =
        Verdalo::Testing::addTestController(&devices, InterfaceType::Raylink, 1, 1);
    DeviceManagerTestAccess::setKnownControllers(deviceManager, {supply->getUid()});
    DeviceManagerTestAccess::select(deviceManager, supply->getUid(), true);

    SizeReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    printPerRowRatios(reporter, "BM_Mappings");
    printPerRowRatios(reporter, "BM_Import");
    printExportRatios(reporter);

    RatioTargets judged;
    std::printf("\nJudged (medians of three):\n");
    judgeMappings(reporter, judged);
    judgeExports(reporter, judged);
    if (reporter.failed)
        std::printf("  a benchmark failed\n");
    return reporter.failed ? 1 : judged.exitCode();
}
