// The serial-number frame at the size of a large rig. Prints, per size:
// - the cost per row of N mappings into an empty list and of an N-row
//   import (file read, checks, programming through the controller manager
//   over the fake facade with one supply, every wait recorded instead of
//   spent), as a ratio against the cost per row at 100 rows (target: at
//   most 2 at 10,000 rows);
// - the export of an N-row list as the user's click runs it: the export
//   button clicked, the save dialog (answered through the prompts seam)
//   opened in the folder the settings remember, the folder remembered, the
//   lines formatted afresh as an export after a change in place formats
//   them and the file replaced safely; beside its floor, the same rows
//   formatted into the same bytes with plain string appends and written
//   with the system's own calls. Both write to a memory-backed folder, so
//   neither waits for a disk.
// The frame is shown on the offscreen platform, so each row's turn of the
// event loop paints as it would for the user.
//
// The export's settings and safe replacement cost the same at any size, a
// fraction of a millisecond no user feels, and would swamp the comparison
// at 100 rows; the export is judged per line instead: what a line adds
// between 100 rows and 1,000 or 10,000 rows, over what it adds to the floor,
// at most 3 (CPU times). The cost fixed per export, and the ratio at 100
// rows, are printed without a target.
//
// Judged on medians (three repetitions, nine for the exports): the
// mappings' cost per row at 10,000 at most 2 × that at 100, and the export
// per line as above. The program exits with 1 when one of them misses, or
// when a benchmark failed.
//
// Opens no socket, but runs like the tests inside the private namespace:
//   tests/support/netns-run build-bench/bin/bench_serialnumberframe

#include "addressing/serialnumberframe.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "filecontents.h"
#include "linearcost.h"
#include "medianreporter.h"
#include "memoryfolder.h"
#include "networkguard.h"
#include "plainwrite.h"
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
#include <QStringList>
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
const int ExportRepetitions = 9;
const double ExportPerLineTarget = 3;

DeviceManager* manager = nullptr;
QTemporaryDir* folder = nullptr;
MemoryFolder* exports = nullptr;

QString serialOf(int row)
{
    return QString::number(0x10000000u + quint32(row), 16).toUpper();
}

QString dmxOf(int row)
{
    return QString::number(1 + row % 512);
}

QString supplyOf(int row)
{
    return QStringLiteral("Supply %1").arg(row % 300);
}

QString fixtureOf(int row)
{
    return QStringLiteral("Fixture %1").arg(row);
}

QString ipOf(int)
{
    return QStringLiteral("10.1.1.1");
}

void addRow(SerialNumberFrame& frame, int row)
{
    frame.handleNewSerialNumberMapping(serialOf(row), dmxOf(row), supplyOf(row), fixtureOf(row), ipOf(row));
}

void addRows(SerialNumberFrame& frame, int rows)
{
    for (int row = 0; row < rows; ++row)
        addRow(frame, row);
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

// The rows' texts, a list per column: the frame's own strings, where the
// frame keeps them, so that reading them costs the floor what it costs the
// export.
struct Rows {
    explicit Rows(const SerialNumberFrame& frame)
    {
        const QList<QStringList> columns = SerialNumberFrameTestAccess::columns(frame);
        serials = columns.at(0);
        addresses = columns.at(1);
        supplies = columns.at(2);
        fixtures = columns.at(3);
        ips = columns.at(4);
    }

    // The file's bytes, put together plainly: no field here needs quotes.
    QByteArray csv() const
    {
        QString text = QStringLiteral("Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n");
        for (int row = 0; row < serials.size(); ++row) {
            text += serials.at(row);
            text += QLatin1Char(',');
            text += addresses.at(row);
            text += QLatin1Char(',');
            text += supplies.at(row);
            text += QLatin1Char(',');
            text += fixtures.at(row);
            text += QLatin1Char(',');
            text += ips.at(row);
            text += QLatin1Char('\n');
        }
        return text.toLatin1();
    }

    QStringList serials;
    QStringList addresses;
    QStringList supplies;
    QStringList fixtures;
    QStringList ips;
};

// Writes the file of an N-row list once per turn, after a row changed in
// place, as the user meets an export after such a change: every line is
// formatted afresh. The change is made, unmeasured, before both the export
// and its floor, so that both start from the same state of the caches, as
// is prepare(). write(frame, texts) writes to path.
template <typename Prepare, typename Write>
void writeAfterAChange(benchmark::State& state, const QString& path, Prepare prepare, Write write)
{
    const int rows = int(state.range(0));
    const auto frame = filledHiddenFrame(rows);
    // The bytes written must be the export's, as the user gets them.
    const QByteArray expected = Rows(*frame).csv();
    QFile::remove(path);
    prepare();
    if (!write(*frame, Rows(*frame)) || Verdalo::Testing::fileContents(path) != expected) {
        state.SkipWithError("the file written differs from the plain lines");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        addRow(*frame, 0);
        const Rows texts(*frame);
        prepare();
        state.ResumeTiming();
        if (!write(*frame, texts)) {
            state.SkipWithError("cannot write");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The export as the click on its button runs it, the save dialog answered
// with the file's path; a prompt left unanswered (an error shown) fails.
void BM_Export(benchmark::State& state)
{
    const QString path = exports->filePath(QStringLiteral("export.csv"));
    PromptScript user;
    const auto answerTheSaveDialog = [&] {
        user.clear();
        user.answerFile(path);
    };
    writeAfterAChange(state, path, answerTheSaveDialog, [&](SerialNumberFrame& frame, const Rows&) {
        frame.findChild<QAbstractButton*>(QStringLiteral("exportButton"))->click();
        return user.unanswered() == 0 && user.prompts().size() == 1;
    });
}

// The floor of the export: the same rows formatted into the same bytes and
// written with the system's calls.
void BM_PlainWrite(benchmark::State& state)
{
    const QString path = exports->filePath(QStringLiteral("plain.csv"));
    writeAfterAChange(
        state, path, [] {}, [&](SerialNumberFrame&, const Rows& texts) { return writePlainly(path, texts.csv()); });
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : Sizes)
        benchmark->Arg(size);
    benchmark->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

// The cost per line is a difference of two medians: more of them.
void exportSizes(benchmark::internal::Benchmark* benchmark)
{
    sizes(benchmark);
    benchmark->Repetitions(ExportRepetitions);
}

BENCHMARK(BM_Mappings)->Apply(sizes);
BENCHMARK(BM_Import)->Apply(sizes);
BENCHMARK(BM_Export)->Apply(exportSizes);
BENCHMARK(BM_PlainWrite)->Apply(exportSizes);

// Keeps the median time per iteration by benchmark and size, real and CPU.
class SizeReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed = true;
            if (run.aggregate_name == "median") {
                const int size = std::stoi(run.run_name.args);
                bySize[run.run_name.function_name][size] = run.GetAdjustedRealTime();
                cpuBySize[run.run_name.function_name][size] = run.GetAdjustedCPUTime();
            }
        }
        MedianReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<int, double>> bySize;
    std::map<std::string, std::map<int, double>> cpuBySize;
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

// The CPU time of a benchmark at a size; negative when not measured.
double cpuAt(SizeReporter& reporter, const char* name, int rows)
{
    const auto& times = reporter.cpuBySize[name];
    const auto time = times.find(rows);
    return time == times.end() ? -1 : time->second;
}

void judgeExports(SizeReporter& reporter, RatioTargets& judged)
{
    const int smallest = Sizes[0];
    const double exportSmall = cpuAt(reporter, "BM_Export", smallest);
    const double plainSmall = cpuAt(reporter, "BM_PlainWrite", smallest);
    for (int rows : Sizes) {
        if (rows == smallest)
            continue;
        const LinearCost exported =
            LinearCost::between(smallest, exportSmall, rows, cpuAt(reporter, "BM_Export", rows));
        const LinearCost plain =
            LinearCost::between(smallest, plainSmall, rows, cpuAt(reporter, "BM_PlainWrite", rows));
        if (exported.perItem > 0 && plain.perItem > 0) {
            std::printf("BM_Export      %6d rows: %.3f us per line, %.1f us fixed; plain %.3f us per line, "
                        "%.1f us fixed (CPU, from %d rows)\n",
                        rows, exported.perItem, exported.fixed, plain.perItem, plain.fixed, smallest);
        }
        const std::string label = "export per line / plain formatting and write per line, CPU, "
            + std::to_string(smallest) + " to " + std::to_string(rows) + " rows";
        judged.judge(label.c_str(), exported.perItemOver(plain), ExportPerLineTarget);
    }
    if (exportSmall > 0 && plainSmall > 0) {
        std::printf("export at %d rows: %.1f us, plain %.1f us, %.2f x, CPU (not judged: the cost fixed per "
                    "export, settings and safe replacement, dominates it)\n",
                    smallest, exportSmall, plainSmall, exportSmall / plainSmall);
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
    MemoryFolder memoryFiles;
    exports = &memoryFiles;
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

    RatioTargets judged;
    std::printf("\nJudged (medians):\n");
    judgeMappings(reporter, judged);
    judgeExports(reporter, judged);
    if (reporter.failed)
        std::printf("  a benchmark failed\n");
    return reporter.failed ? 1 : judged.exitCode();
}
