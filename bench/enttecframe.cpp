// One 512-channel frame to the Enttec-protocol interface along the path of
// every effect tick, from where the tick starts: the controller manager
// hands out the device's own buffer for the frame (effectFrameBuffer,
// through the bridge and the facade), and the frame rendered there goes to
// the manager's sendBuffer, through the bridge and the facade to the device,
// which frames it and writes it to the chip. The manager has the widget
// selected as the user leaves it, with every output ticked (the tick's
// sendBufferToEveryOutput) or one output (sendBuffer); each is timed beside
// a raw write of the same 518 bytes to a chip of the same in-process bus.
// The ratio of the CPU times swings from run to run at this size (a write
// of about a tenth of a microsecond) when tick and write are timed in runs
// of their own, as the benchmarks below are (their medians are printed):
// each is judged on the median of many rounds in which the tick and the
// raw write take turns (pairedrounds.h): at most 1.5 times the raw write,
// or the program exits non-zero. The same frame under All Supplies, where
// the tick renders into a buffer of its own that the device copies, is
// reported beside them.
//
//   QT_QPA_PLATFORM=offscreen tests/support/netns-run build-bench/bin/bench_enttecframe

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "ftdid2xx.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "pairedrounds.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;
using namespace ZRRigcore;

namespace {

const int Channels = 512;
// Written bytes are dropped this often, on both sides alike.
const int ClearEvery = 1024;
const double TickOverRawTarget = 1.5;
// About a tenth of a second of each side per ratio.
const int PairedRounds = 1001;
const int FramesPerRound = 1000;
const int PageSize = 4096;

struct Fixture {
    FakeFtdiBus bus;
    FakeFtdiChip& widgetChip = bus.addChip();
    FakeFtdiChip& rawChip = bus.addChip();
    EnttecWidgetPeer widget;
    SleepRecorder sleeps;
    Rigcore& facade = Rigcore::Instance();
    EnttecDevice* device = nullptr;
    int uid = -1;
    FT_HANDLE rawHandle = nullptr;
    unsigned char channels[Channels];
    QByteArray wire;
    // The raw write's copy of the wire bytes, at the same place within a
    // page as the device's message (rawSpace holds it).
    std::vector<char> rawSpace;
    const char* rawBytes = nullptr;
    // Last, so that it goes first, while the widget is still on the bus.
    std::unique_ptr<DeviceManager> manager;

    Fixture()
    {
        widgetChip.setDescription("DMX USB PRO");
        widgetChip.setLogging(false);
        rawChip.setLogging(false);
        widgetChip.setPeer(&widget);
        EnttecFactory& factory = *RigcoreTestAccess::enttecFactory(facade);
        factory.queryDevices();
        device = factory.deviceBySerial((Q_UINT64_C(0x454E) << 32) | widget.serial);
        if (device && facade.usbConnect(device->getUid()) != 1)
            device = nullptr;
        if (device)
            uid = device->getUid();
        // Only the write is timed: nobody parses the frames on the other side.
        widgetChip.setPeer(nullptr);
        FT_Open(1, &rawHandle);
        for (int i = 0; i < Channels; ++i)
            channels[i] = uchar(i * 3);
        wire = QByteArray::fromHex("7e060102") + QByteArray(1, '\0')
            + QByteArray(reinterpret_cast<const char*>(channels), Channels) + QByteArray::fromHex("e7");
        manager = std::make_unique<DeviceManager>();
        DeviceManagerTestAccess::setKnownControllers(*manager, {uid});
        placeRawBytes();
    }

    // The chip layer copies what it is given into a buffer of its own,
    // wherever the heap puts it in this run. A copy whose source and
    // destination lie at nearly the same place within their pages is
    // slowed by the processor's false dependencies between them, so the
    // raw write's bytes stand at the same place within a page as the
    // device's message: whatever the heap does, it slows both alike.
    void placeRawBytes()
    {
        rawSpace.assign(size_t(2 * PageSize + wire.size()), 0);
        const auto pageOffset = [](const void* at) { return int(reinterpret_cast<quintptr>(at) % PageSize); };
        const void* message = device ? device->widget().frameChannels() - (EnttecProtocol::HeaderSize + 1) : nullptr;
        const int shift = (pageOffset(message) - pageOffset(rawSpace.data()) + PageSize) % PageSize;
        char* at = rawSpace.data() + shift;
        memcpy(at, wire.constData(), size_t(wire.size()));
        rawBytes = at;
    }

    // The widget selected in the controller bar, with every output or the
    // first.
    void selectTheWidget(bool everyOutput)
    {
        DeviceManagerTestAccess::select(*manager, uid, true);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, everyOutput);
    }

    // All Supplies selected, with every output.
    void selectAllSupplies()
    {
        DeviceManagerTestAccess::select(*manager, DeviceManager::AllSuppliesUid, true);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, true);
    }

    // The channels rendered once in the buffer the manager hands out, as the
    // raw write's were; nothing when it hands out none.
    void renderOnce()
    {
        if (unsigned char* frame = manager->effectFrameBuffer())
            memcpy(frame, channels, Channels);
    }

    // One tick's send as the program's tick makes it: in the buffer the
    // manager hands out, else in one of the tick's own, already rendered.
    bool tick()
    {
        unsigned char* frame = manager->effectFrameBuffer();
        const bool sent = manager->sendBuffer(0, frame ? frame : channels, Channels);
        if (++ticks % ClearEvery == 0)
            widgetChip.clearWritten();
        return sent;
    }

    bool rawWrite()
    {
        DWORD written = 0;
        const FT_STATUS status = FT_Write(rawHandle, rawBytes, DWORD(wire.size()), &written);
        if (++rawWrites % ClearEvery == 0)
            rawChip.clearWritten();
        return status == FT_OK && written == DWORD(wire.size());
    }

    int ticks = 0;
    int rawWrites = 0;

    ~Fixture() { FT_Close(rawHandle); }
};

std::unique_ptr<Fixture> fixture;

Fixture& theFixture()
{
    if (!fixture)
        fixture.reset(new Fixture);
    return *fixture;
}

// Sends one frame per turn as the tick does, with the manager's selection
// set by select(fixture) first.
template <typename Select>
void tickEachTurn(benchmark::State& state, Select select)
{
    Fixture& f = theFixture();
    if (!f.device) {
        state.SkipWithError("no connected widget");
        return;
    }
    select(f);
    f.renderOnce();
    if (!f.tick()) {
        state.SkipWithError("the widget refused the frame");
        return;
    }
    for (auto _ : state) {
        const bool sent = f.tick();
        benchmark::DoNotOptimize(sent);
    }
}

// The tick's path over the raw write in paired rounds, the selection made
// by select(fixture); negative when a frame was refused.
template <typename Select>
double tickOverRawInRounds(Select select)
{
    Fixture& f = theFixture();
    if (!f.device)
        return -1;
    select(f);
    f.renderOnce();
    return medianRatioOfPairedRounds(
        PairedRounds, FramesPerRound, [&f] { return f.tick(); }, [&f] { return f.rawWrite(); });
}

void BM_TickFrameToEveryOutput(benchmark::State& state)
{
    tickEachTurn(state, [](Fixture& f) { f.selectTheWidget(true); });
}

void BM_TickFrameToTheOutput(benchmark::State& state)
{
    tickEachTurn(state, [](Fixture& f) { f.selectTheWidget(false); });
}

// Under All Supplies the tick renders into a buffer of its own, which the
// device copies into its message.
void BM_TickFrameCopied(benchmark::State& state)
{
    tickEachTurn(state, [](Fixture& f) { f.selectAllSupplies(); });
}

void BM_RawFrameWrite(benchmark::State& state)
{
    Fixture& f = theFixture();
    for (auto _ : state) {
        const bool written = f.rawWrite();
        benchmark::DoNotOptimize(written);
    }
}

BENCHMARK(BM_RawFrameWrite)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameToEveryOutput)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameToTheOutput)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameCopied)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    NetworkGuard::requirePrivateNamespace();
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double raw = reporter.cpuMedians["BM_RawFrameWrite"];
    const auto separateRuns = [&](const char* name) {
        const double time = reporter.cpuMedians[name];
        return raw > 0 && time > 0 ? time / raw : -1;
    };
    if (raw > 0) {
        std::printf("Medians of the separate runs, CPU, over the raw write (reported): every output %.3f, the "
                    "selected output %.3f, All Supplies %.3f\n",
                    separateRuns("BM_TickFrameToEveryOutput"), separateRuns("BM_TickFrameToTheOutput"),
                    separateRuns("BM_TickFrameCopied"));
    }
    RatioTargets targets;
    const std::string rounds = ", CPU, median of " + std::to_string(PairedRounds) + " paired rounds";
    targets.judge(("512-channel tick to every output of the widget / raw 518-byte write" + rounds).c_str(),
                  tickOverRawInRounds([](auto& f) { f.selectTheWidget(true); }), TickOverRawTarget);
    targets.judge(("512-channel tick to the selected output of the widget / raw 518-byte write" + rounds).c_str(),
                  tickOverRawInRounds([](auto& f) { f.selectTheWidget(false); }), TickOverRawTarget);
    const double copied = tickOverRawInRounds([](auto& f) { f.selectAllSupplies(); });
    if (copied > 0)
        std::printf("512-channel tick under All Supplies, copied from the tick's buffer / raw 518-byte write%s: "
                    "%.3f (reported)\n",
                    rounds.c_str(), copied);
    fixture.reset();
    return targets.exitCode();
}
