// One 512-channel frame to a connected USB DMX box through the device
// library (command, checksum, reply and its checks), beside a raw bulk OUT
// of the same 520 bytes and a raw bulk IN of the reply through the same
// fake driver and driver client. The simulated box answers both alike, so
// its own work is the same on both sides. The ratio of the CPU times swings
// from run to run at this size, so it is judged on the median of many
// repetitions, taking turns: at most 1.5, or the program exits non-zero.
//
//   tests/support/netns-run build-bench/bin/bench_tetherpodframe

#include "fakedrivertetherpod.h"
#include "fakeusbdriver.h"
#include "medianreporter.h"
#include "protocolsettings.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "usb/tetherpoddevice.h"
#include "usb/tetherpodfactory.h"
#include "usb/usbbulkendpoint.h"
#include "usb/usbdriverdevice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

using namespace Verdalo::Testing;
using namespace ZRRigcore;

namespace {

const quint64 BoxSerial = 0x0C0C;
const int Channels = 512;
const double FrameOverRawTarget = 1.5;

struct Fixture {
    FakeUsbDriver driver;
    FakeDriverTetherpod box{driver, BoxSerial, ProtocolSettings::makerUsbVendorId()};
    TetherpodDevice* device = nullptr;
    UsbDriverDevice raw{UsbDriverDevice::Window(), UsbDriverDevice::DriverInterfaceClass, false};
    QByteArray frame = QByteArray(Channels, '\0');
    QByteArray wire;
    QByteArray reply = QByteArray(516, '\0');

    Fixture()
    {
        driver.recording = false;
        box.box.setKeeping(false);
        Rigcore& facade = Rigcore::Instance();
        TetherpodFactory* factory = RigcoreTestAccess::tetherpodFactory(facade);
        factory->queryDevices();
        device = factory->deviceBySerial(BoxSerial);
        if (!device || facade.usbConnect(device->getUid()) != 1) {
            device = nullptr;
            return;
        }
        for (int i = 0; i < Channels; ++i)
            frame[i] = char(i);
        send();
        wire = box.lastWrite;
        if (!raw.open(0) || !raw.bulkOutEndpoint() || !raw.bulkInEndpoint())
            device = nullptr;
    }

    ~Fixture()
    {
        if (device)
            Rigcore::Instance().usbDisconnect(device->getUid());
    }

    bool send() { return device->sendBufferByPortIndex(0, reinterpret_cast<const uchar*>(frame.constData()), Channels); }

    bool exchange()
    {
        int written = wire.size();
        raw.bulkOutEndpoint()->setTimeout(50);
        if (!raw.bulkOutEndpoint()->transfer(reinterpret_cast<uchar*>(wire.data()), written) || written != wire.size())
            return false;
        int got = reply.size();
        raw.bulkInEndpoint()->setTimeout(100);
        return raw.bulkInEndpoint()->transfer(reinterpret_cast<uchar*>(reply.data()), got) && got >= 4;
    }
};

std::unique_ptr<Fixture> fixture;

Fixture& shared()
{
    if (!fixture)
        fixture.reset(new Fixture);
    return *fixture;
}

void BM_TetherpodFrame(benchmark::State& state)
{
    Fixture& f = shared();
    if (!f.device) {
        state.SkipWithError("the box did not connect");
        return;
    }
    for (auto _ : state) {
        const bool ok = f.send();
        if (!ok)
            state.SkipWithError("frame refused");
        benchmark::DoNotOptimize(ok);
    }
}

void BM_RawBulkExchange(benchmark::State& state)
{
    Fixture& f = shared();
    if (!f.device) {
        state.SkipWithError("the box did not connect");
        return;
    }
    for (auto _ : state) {
        const bool ok = f.exchange();
        if (!ok)
            state.SkipWithError("raw exchange failed");
        benchmark::DoNotOptimize(ok);
    }
}

BENCHMARK(BM_RawBulkExchange)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);
BENCHMARK(BM_TetherpodFrame)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double frame = reporter.cpuMedians["BM_TetherpodFrame"];
    const double raw = reporter.cpuMedians["BM_RawBulkExchange"];
    const std::string what = "512-channel frame to the box (" + std::to_string(shared().wire.size())
        + "-byte command) / raw bulk OUT and IN of the same bytes, CPU, median of "
        + std::to_string(RepetitionsForAStableMedian);
    RatioTargets targets;
    targets.judge(what.c_str(), frame > 0 && raw > 0 ? frame / raw : -1, FrameOverRawTarget);
    fixture.reset();
    return targets.exitCode();
}
