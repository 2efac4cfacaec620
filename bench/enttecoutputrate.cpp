// The program's effect tick (every 50 ms) through the facade to the
// simulated Enttec-protocol widget for 10 s, with the widget putting the
// last frame on its DMX output at 20 and at 40 frames per second. Judges,
// per rate, the output frames per second against the widget's rate (at
// least 0.99) and the share of the program's frames that reached the output
// (at least 98 %, 100 % at 40); the program exits non-zero on a miss.
//
//   tests/support/netns-run build-bench/bin/bench_enttecoutputrate

#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

using namespace Verdalo::Testing;
using namespace ZRRigcore;

namespace {

const int TickMs = 50;
const int RunMs = 10000;
const int Channels = 512;
const double OutputOverRateTarget = 0.99;
// At 40 frames per second the widget outputs each of the program's frames
// (one every 50 ms) at least once; at 20 the two clocks may drift past
// each other now and then.
const double FramesOutTarget = 0.98;
const double FramesOutTargetAtFortyOrMore = 1.0;

struct Result {
    double framesPerSecond = 0;
    int hostFrames = 0;
    int hostFramesOut = 0;
};

std::map<int, Result> results;

void BM_EnttecOutputAtRate(benchmark::State& state)
{
    const int rate = int(state.range(0));
    FakeFtdiBus bus;
    FakeFtdiChip& chip = bus.addChip();
    chip.setDescription("DMX USB PRO");
    chip.setLogging(false);
    EnttecWidgetPeer widget;
    widget.setLogging(false);
    widget.serial = 0xBE000000u + quint32(rate);
    chip.setPeer(&widget);

    Rigcore& facade = Rigcore::Instance();
    EnttecDevice* device = nullptr;
    {
        // Discovery, connection and the rate change wait on the widget; those
        // waits are not what is measured.
        SleepRecorder sleeps;
        EnttecFactory& factory = *RigcoreTestAccess::enttecFactory(facade);
        factory.queryDevices();
        device = factory.deviceBySerial((Q_UINT64_C(0x454E) << 32) | widget.serial);
        if (!device || facade.usbConnect(device->getUid()) != 1) {
            state.SkipWithError("no connected widget");
            return;
        }
        facade.setEnttecRefreshRate(device->getUid(), 1000 / rate);
    }
    if (widget.outputRate() != rate) {
        state.SkipWithError("the widget did not take the rate");
        return;
    }

    unsigned char frame[Channels] = {};
    int tick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++tick;
        for (int i = 0; i < Channels; ++i)
            frame[i] = uchar(tick + i);
        facade.sendBuffer(device->getUid(), 0, frame, Channels);
    });

    for (auto _ : state) {
        widget.resetCounts();
        QElapsedTimer clock;
        QEventLoop loop;
        QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
        clock.start();
        widget.startOutput();
        ticker.start(TickMs);
        loop.exec();
        ticker.stop();
        widget.stopOutput();
        const double seconds = clock.elapsed() / 1000.0;
        Result& result = results[rate];
        result.framesPerSecond = widget.outputCount() / seconds;
        result.hostFrames = widget.hostFrames();
        result.hostFramesOut = widget.hostFramesOutput();
        state.counters["output_fps"] = result.framesPerSecond;
        state.counters["program_frames"] = result.hostFrames;
        state.counters["program_frames_out"] = result.hostFramesOut;
    }
    facade.usbDisconnect(device->getUid());
}

BENCHMARK(BM_EnttecOutputAtRate)->Arg(20)->Arg(40)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    NetworkGuard::requirePrivateNamespace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RatioTargets targets;
    for (const int rate : {20, 40}) {
        const auto found = results.find(rate);
        const bool measured = found != results.end() && found->second.hostFrames > 0;
        const Result result = measured ? found->second : Result();
        if (measured)
            std::printf("widget rate %d/s: output %.2f frames/s; program frames on the output %d of %d\n", rate,
                        result.framesPerSecond, result.hostFramesOut, result.hostFrames);
        const std::string atRate = " at a widget rate of " + std::to_string(rate) + "/s";
        targets.judgeAtLeast(("output frames per second / the widget's rate" + atRate).c_str(),
                             measured ? result.framesPerSecond / rate : -1, OutputOverRateTarget);
        targets.judgeAtLeast(("share of the program's frames on the output" + atRate).c_str(),
                             measured ? double(result.hostFramesOut) / result.hostFrames : -1,
                             rate >= 40 ? FramesOutTargetAtFortyOrMore : FramesOutTarget);
    }
    return targets.exitCode();
}
