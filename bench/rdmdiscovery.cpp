// RDM discovery through the Enttec-protocol interface against simulated
// responders on the in-process bus: the discovery-branch and mute requests
// it sends per device found, at 1, 10 and 100 responders with random UIDs
// and with one maker's consecutive UIDs, beside the reference of the
// established open-source controllers, about 5.3 branch requests and one
// mute per device. Judged at 10 and 100 responders with random UIDs: at most
// 6.9 branch requests per device (1.3 times the reference) and at most one
// mute; the program exits non-zero on a miss. One device (finding it, three
// tries of its emptied range, three of the empty half: 7) and the
// consecutive UIDs are reported beside them.
//
//   tests/support/netns-run build-bench/bin/bench_rdmdiscovery

#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttec/rdmprotocol.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>
#include <string>

using namespace Verdalo::Testing;
using namespace ZRRigcore;

namespace {

const double ReferenceBranchesPerDevice = 5.3;
const double BranchesPerDeviceTarget = 6.9;
const double MutesPerDeviceTarget = 1.0;
const int JudgedSizes[] = {10, 100};

struct Widget {
    FakeFtdiBus bus;
    EnttecWidgetPeer peer;
    SleepRecorder sleeps;
    EnttecDevice* device = nullptr;

    explicit Widget(quint32 serial)
    {
        FakeFtdiChip& chip = bus.addChip();
        chip.setDescription("DMX USB PRO");
        chip.setLogging(false);
        peer.serial = serial;
        peer.setLogging(false);
        chip.setPeer(&peer);
        EnttecFactory& factory = *RigcoreTestAccess::enttecFactory(Rigcore::Instance());
        factory.queryDevices();
        device = factory.deviceBySerial((Q_UINT64_C(0x454E) << 32) | serial);
        if (device && device->usbConnect() != 1)
            device = nullptr;
    }
};

struct Result {
    double branches = 0;
    double mutes = 0;
    int runs = 0;
};

QMap<QString, Result> results;

QString resultKey(int count, bool consecutive)
{
    return QStringLiteral("%1 %2").arg(count, 3).arg(consecutive ? "consecutive" : "random");
}

void runDiscovery(benchmark::State& state, bool consecutive)
{
    const int count = int(state.range(0));
    static quint32 serial = 0x0D000001;
    Widget widget(serial++);
    if (!widget.device) {
        state.SkipWithError("no widget");
        return;
    }
    RdmLine& line = widget.peer.rdmLine();
    quint32 seed = 1;
    double branches = 0;
    double mutes = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line.clear();
        QRandomGenerator random(seed++);
        QSet<quint64> used;
        for (int i = 0; i < count; ++i) {
            quint64 uid = Q_UINT64_C(0x4C4D00000001) + quint64(i);
            while (!consecutive) {
                uid = random.generate64() & RdmProtocol::UidMask;
                if (uid != RdmProtocol::BroadcastUid && !used.contains(uid))
                    break;
            }
            used.insert(uid);
            line.add(uid);
        }
        line.resetCounts();
        widget.sleeps.clear();
        state.ResumeTiming();
        widget.device->rdmHelper().discover();
        state.PauseTiming();
        if (widget.device->rdmHelper().discoveredUids().size() != count) {
            state.SkipWithError("not every responder was found");
            return;
        }
        branches += double(line.discoveryRequests()) / count;
        mutes += double(line.muteRequests()) / count;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["branch_per_device"] = branches / runs;
    state.counters["mute_per_device"] = mutes / runs;
    Result& result = results[resultKey(count, consecutive)];
    result.branches = branches / runs;
    result.mutes = mutes / runs;
    result.runs = runs;
}

void BM_RdmDiscoveryRandom(benchmark::State& state)
{
    runDiscovery(state, false);
}

void BM_RdmDiscoveryConsecutive(benchmark::State& state)
{
    runDiscovery(state, true);
}

// Enough discoveries of random rigs for a steady mean.
BENCHMARK(BM_RdmDiscoveryRandom)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RdmDiscoveryRandom)->Arg(10)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RdmDiscoveryRandom)->Arg(100)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RdmDiscoveryConsecutive)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RdmDiscoveryConsecutive)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RdmDiscoveryConsecutive)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    NetworkGuard::requirePrivateNamespace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nrequests per device (reference: %.1f branch, 1.0 mute)\n", ReferenceBranchesPerDevice);
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        const Result& r = it.value();
        std::printf("%-16s branch %.2f (ratio %.2f) mute %.2f over %d discoveries\n", qPrintable(it.key()), r.branches,
                    r.branches / ReferenceBranchesPerDevice, r.mutes, r.runs);
    }
    RatioTargets targets;
    for (int count : JudgedSizes) {
        const auto found = results.constFind(resultKey(count, false));
        const bool measured = found != results.cend() && found->runs > 0;
        const std::string where = " per device at " + std::to_string(count) + " random UIDs";
        targets.judge(("branch requests" + where).c_str(), measured ? found->branches : -1, BranchesPerDeviceTarget);
        targets.judge(("mute requests" + where).c_str(), measured ? found->mutes : -1, MutesPerDeviceTarget);
    }
    const auto single = results.constFind(resultKey(1, false));
    if (single != results.cend() && single->runs > 0)
        std::printf("branch requests for one device: %.2f, mute %.2f (reported)\n", single->branches, single->mutes);
    return targets.exitCode();
}
