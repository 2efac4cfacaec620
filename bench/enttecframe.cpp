// One 512-channel frame to the Enttec-protocol interface along the path of
// every effect tick: the facade hands out the device's own buffer for the
// frame (outputFrame), and the frame rendered there goes back through the
// facade to the device, which frames it and writes it to the chip. The tick
// sends it to every output of the device (sendBufferToEveryOutput) or to the
// selected one (sendBuffer); each is timed beside a raw write of the same
// 518 bytes to a chip of the same in-process bus. Judged on the medians of
// the CPU times: each at most 1.3 times the raw write, or the program exits
// non-zero. The same frame handed over from a buffer of the caller's, which
// the device copies (the tick under All Supplies), is reported beside them.
//
//   tests/support/netns-run build-bench/bin/bench_enttecframe

#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "ftdid2xx.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;
using namespace ZRRigcore;

namespace {

const int Channels = 512;
// Written bytes are dropped this often, on both sides alike.
const int ClearEvery = 1024;
const double TickOverRawTarget = 1.3;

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
    }

    ~Fixture() { FT_Close(rawHandle); }
};

std::unique_ptr<Fixture> fixture;

Fixture& theFixture()
{
    if (!fixture)
        fixture.reset(new Fixture);
    return *fixture;
}

// Sends one frame per turn with send(fixture), which goes through the
// facade as the tick does.
template <typename Send>
void sendEachTurn(benchmark::State& state, Send send)
{
    Fixture& f = theFixture();
    if (!f.device) {
        state.SkipWithError("no connected widget");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        const bool sent = send(f);
        benchmark::DoNotOptimize(sent);
        if (++count % ClearEvery == 0)
            f.widgetChip.clearWritten();
    }
}

// The channels rendered in the device's own buffer once, as the raw
// write's were; false when the device has no buffer to hand out.
bool renderInTheDevice(Fixture& f)
{
    unsigned char* frame = f.device ? f.facade.outputFrame(f.uid, 0) : nullptr;
    if (frame)
        memcpy(frame, f.channels, Channels);
    return frame != nullptr;
}

// Each turn asks the facade for the device's buffer, as every tick does.
void BM_TickFrameToEveryOutput(benchmark::State& state)
{
    if (!renderInTheDevice(theFixture())) {
        state.SkipWithError("no connected widget");
        return;
    }
    sendEachTurn(state, [](Fixture& f) {
        return f.facade.sendBufferToEveryOutput(f.uid, 0, f.facade.outputFrame(f.uid, 0), Channels);
    });
}

void BM_TickFrameToTheOutput(benchmark::State& state)
{
    if (!renderInTheDevice(theFixture())) {
        state.SkipWithError("no connected widget");
        return;
    }
    sendEachTurn(state,
                 [](Fixture& f) { return f.facade.sendBuffer(f.uid, 0, 0, f.facade.outputFrame(f.uid, 0), Channels); });
}

// Under All Supplies the tick renders into a buffer of its own, which the
// device copies into its message.
void BM_TickFrameCopied(benchmark::State& state)
{
    sendEachTurn(state,
                 [](Fixture& f) { return f.facade.sendBufferToEveryOutput(f.uid, 0, f.channels, Channels); });
}

void BM_RawFrameWrite(benchmark::State& state)
{
    Fixture& f = theFixture();
    int count = 0;
    for (auto _ : state) {
        DWORD written = 0;
        const FT_STATUS status = FT_Write(f.rawHandle, f.wire.constData(), DWORD(f.wire.size()), &written);
        benchmark::DoNotOptimize(status);
        if (++count % ClearEvery == 0)
            f.rawChip.clearWritten();
    }
}

BENCHMARK(BM_RawFrameWrite)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameToEveryOutput)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameToTheOutput)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickFrameCopied)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    NetworkGuard::requirePrivateNamespace();
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double raw = reporter.cpuMedians["BM_RawFrameWrite"];
    const auto overRaw = [&](const char* name) {
        const double time = reporter.cpuMedians[name];
        return raw > 0 && time > 0 ? time / raw : -1;
    };
    RatioTargets targets;
    targets.judge("512-channel frame, the tick's path to every output / raw 518-byte write, CPU",
                  overRaw("BM_TickFrameToEveryOutput"), TickOverRawTarget);
    targets.judge("512-channel frame, the tick's path to the selected output / raw 518-byte write, CPU",
                  overRaw("BM_TickFrameToTheOutput"), TickOverRawTarget);
    const double copied = overRaw("BM_TickFrameCopied");
    if (copied > 0)
        std::printf("512-channel frame copied from the caller's buffer to every output / raw 518-byte write, CPU: "
                    "%.3f (reported)\n",
                    copied);
    fixture.reset();
    return targets.exitCode();
}
