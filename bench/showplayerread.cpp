// Reading a file from the show player: the CPU time per byte of
// CCx3USBInterface::read, in requests of 4096 bytes over files of several
// sizes, beside reading the same wire bytes from the simulated chip, each
// answer of the show player in one call, with no protocol work: the least
// the chip layer can be asked to do for the same exchanges, so that work per
// byte on the program's side (reading ahead, unstuffing, checking and copying
// each packet) shows against it. The show
// player's answers are recorded from the simulated show player once and
// replayed, so its own work is not timed. Prints the ratio per size beside
// its target, at most 3, and exits non-zero on a miss.
//
//   tests/support/netns-run build-bench/bin/bench_showplayerread

#include "ccx3usbinterface.h"
#include "fakeftdibus.h"
#include "ftdid2xx.h"
#include "medianreporter.h"
#include "ratiotargets.h"
#include "showplayerpeer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;

namespace {

const int RequestSize = 4096;
const double ReadOverRawTarget = 3;

// Keeps the median CPU time of each benchmark by name and argument.
class SizeReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                bySize[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        MedianReporter::ReportRuns(runs);
    }

    std::map<std::string, double> bySize;
};
const int Handle = 1;

// Records the simulated show player's answers, then plays them back in order.
class ReplayPeer : public FtdiChipPeer
{
public:
    ShowPlayerPeer player;
    QList<QByteArray> answers;
    bool recording = true;
    int next = 0;

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override
    {
        if (recording) {
            const int before = chip.pendingReply().size();
            player.received(chip, bytes);
            answers.append(chip.pendingReply().mid(before));
            return;
        }
        chip.queueReply(answers.at(next++ % answers.size()));
    }
};

struct Fixture {
    FakeFtdiBus bus;
    FakeFtdiChip& showPlayerChip = bus.addChip();
    FakeFtdiChip& rawChip = bus.addChip();
    ReplayPeer peer;
    CCx3USBInterface cx3{0, 0};
    CCx3USBInterface start{0, 0};
    FT_HANDLE rawHandle = nullptr;
    QList<QByteArray> answers;
    int wireSize = 0;
    QByteArray buffer;
    QByteArray rawBuffer;
    int size = 0;

    explicit Fixture(int fileSize) : size(fileSize)
    {
        showPlayerChip.setLogging(false);
        rawChip.setLogging(false);
        showPlayerChip.setPeer(&peer);
        QByteArray content(fileSize, '\0');
        for (int i = 0; i < fileSize; ++i)
            content[i] = char(i * 31);
        peer.player.setFile("SHOW.BIN", content);
        cx3.connect();
        int handle = 0;
        cx3.open(1, -1, reinterpret_cast<const uchar*>("SHOW.BIN"), &handle);
        start = cx3;
        peer.answers.clear();
        buffer = QByteArray(fileSize, '\0');
        readWhole();
        int largest = 0;
        for (const QByteArray& answer : peer.answers) {
            if (answer.isEmpty())
                continue;
            answers.append(answer);
            wireSize += answer.size();
            largest = qMax(largest, int(answer.size()));
        }
        rawBuffer = QByteArray(largest, '\0');
        peer.recording = false;
        FT_Open(1, &rawHandle);
    }

    ~Fixture() { FT_Close(rawHandle); }

    bool readWhole()
    {
        cx3 = start;
        peer.next = 0;
        // The chip keeps every request written to it; a quick machine's
        // millions of reads would otherwise time its memory growing.
        showPlayerChip.clearWritten();
        bool ok = cx3.seek(Handle, 0) == Cx3USB_Ok;
        for (int offset = 0; offset < size; offset += RequestSize) {
            uint got = 0;
            ok = ok && cx3.read(Handle, uint(qMin(RequestSize, size - offset)),
                                reinterpret_cast<uchar*>(buffer.data()) + offset, &got) == Cx3USB_Ok;
        }
        return ok;
    }

    DWORD readRaw()
    {
        DWORD total = 0;
        for (const QByteArray& answer : answers) {
            rawChip.queueReply(answer);
            DWORD got = 0;
            if (FT_Read(rawHandle, reinterpret_cast<UCHAR*>(rawBuffer.data()), DWORD(answer.size()), &got) != FT_OK)
                break;
            total += got;
        }
        return total;
    }
};

// Built on first use, gone before the layer's own statics at exit.
std::map<int, std::unique_ptr<Fixture>> fixtures;

std::unique_ptr<Fixture>& fixtureFor(int size)
{
    std::unique_ptr<Fixture>& fixture = fixtures[size];
    if (!fixture)
        fixture.reset(new Fixture(size));
    return fixture;
}

void BM_ShowPlayerRead(benchmark::State& state)
{
    Fixture& fixture = *fixtureFor(int(state.range(0)));
    for (auto _ : state) {
        const bool ok = fixture.readWhole();
        if (!ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_RawFakeBusRead(benchmark::State& state)
{
    Fixture& fixture = *fixtureFor(int(state.range(0)));
    for (auto _ : state) {
        const DWORD total = fixture.readRaw();
        if (total != DWORD(fixture.wireSize))
            state.SkipWithError("the raw read fell short");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RawFakeBusRead)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowPlayerRead)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SizeReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    RatioTargets targets;
    for (const char* size : {"65536", "262144", "1048576"}) {
        const auto protocol = reporter.bySize.find(std::string("BM_ShowPlayerRead/") + size);
        const auto raw = reporter.bySize.find(std::string("BM_RawFakeBusRead/") + size);
        const bool measured = protocol != reporter.bySize.end() && raw != reporter.bySize.end() && raw->second > 0
            && protocol->second > 0;
        const std::string what =
            std::string("read of ") + size + " bytes / its answers' wire bytes read raw, one call each, CPU";
        targets.judge(what.c_str(), measured ? protocol->second / raw->second : -1, ReadOverRawTarget);
    }
    fixtures.clear();
    return targets.exitCode();
}
