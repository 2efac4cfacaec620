// One 512-channel frame through the Enttec-protocol interface's device (the
// path of every effect tick to the interface: the frame rendered in the
// device's own message, framed and written to the chip) beside a raw write
// of the same 518 bytes to a chip of the same in-process bus. Prints the
// ratio of the median times; the target is at most 1.3, and the program
// exits non-zero when the median misses it. The same frame handed over from
// a buffer of the caller's, which the device copies (the tick under All
// Supplies), is reported beside it, not judged.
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
const double DeviceOverRawTarget = 1.3;

struct Fixture {
    FakeFtdiBus bus;
    FakeFtdiChip& widgetChip = bus.addChip();
    FakeFtdiChip& rawChip = bus.addChip();
    EnttecWidgetPeer widget;
    SleepRecorder sleeps;
    EnttecDevice* device = nullptr;
    FT_HANDLE rawHandle = nullptr;
    unsigned char channels[Channels];
    QByteArray wire;

    Fixture()
    {
        widgetChip.setDescription("DMX USB PRO");
        widgetChip.setLogging(false);
        rawChip.setLogging(false);
        widgetChip.setPeer(&widget);
        EnttecFactory& factory = *RigcoreTestAccess::enttecFactory(Rigcore::Instance());
        factory.queryDevices();
        device = factory.deviceBySerial((Q_UINT64_C(0x454E) << 32) | widget.serial);
        if (device && device->usbConnect() != 1)
            device = nullptr;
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

// Sends one frame per turn through the device, its channels taken from
// where channelsOf(fixture) points.
template <typename ChannelSource>
void sendThroughTheDevice(benchmark::State& state, Fixture& f, ChannelSource channelsOf)
{
    int count = 0;
    for (auto _ : state) {
        const bool sent = f.device->sendBufferByPortIndex(0, 0, channelsOf(f), Channels);
        benchmark::DoNotOptimize(sent);
        if (++count % ClearEvery == 0)
            f.widgetChip.clearWritten();
    }
}

// Each turn asks the device for its frame, as every tick does; the
// channels were rendered there once, as the raw write's were.
void BM_EnttecDeviceFrame(benchmark::State& state)
{
    Fixture& f = theFixture();
    unsigned char* frame = f.device ? f.device->outputFrame(0) : nullptr;
    if (!frame) {
        state.SkipWithError("no connected widget");
        return;
    }
    memcpy(frame, f.channels, Channels);
    sendThroughTheDevice(state, f, [](Fixture& fixture) { return fixture.device->outputFrame(0); });
}

void BM_EnttecDeviceFrameCopied(benchmark::State& state)
{
    Fixture& f = theFixture();
    if (!f.device) {
        state.SkipWithError("no connected widget");
        return;
    }
    sendThroughTheDevice(state, f, [](Fixture& fixture) { return fixture.channels; });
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
BENCHMARK(BM_EnttecDeviceFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EnttecDeviceFrameCopied)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    NetworkGuard::requirePrivateNamespace();
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double device = reporter.medians["BM_EnttecDeviceFrame"];
    const double raw = reporter.medians["BM_RawFrameWrite"];
    RatioTargets targets;
    targets.judge("512-channel frame rendered in the device's message / raw 518-byte write",
                  raw > 0 && device > 0 ? device / raw : -1, DeviceOverRawTarget);
    const double copied = reporter.medians["BM_EnttecDeviceFrameCopied"];
    if (raw > 0 && copied > 0)
        std::printf("512-channel frame copied from the caller's buffer / raw 518-byte write: %.3f (reported)\n",
                    copied / raw);
    fixture.reset();
    return targets.exitCode();
}
