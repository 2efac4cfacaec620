// The frames a driven supply receives while another host claims the
// supplies the program knows, one after another, from its one address: the
// library knows 5,000 supplies at a third host's address, and the claimant
// sends a discovery reply naming itself for each of their MAC addresses in
// turn, at 625 and at 2,500 claims a second. A timer sends the driven
// supply a frame every 50 ms, as the program's effect timer does, through
// the facade. Beside each storm runs the control: the same library and the
// same 5,000 supplies, no claims. Prints, per storm, the frames a second
// the driven supply received against the control's, judged at least 0.95,
// and the Discovers a second the program sent the claimant (its checks'
// asks), printed beside the control's, not judged.
//
// Each run is a process of its own, forked before Qt starts: the facade is
// a process singleton whose tables only grow, and a storm leaves checks
// behind. The runs of every size take turns, three times over, and the
// median of each is judged.
//
// It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_raylinkclaimstorm

#include "forkedrun.h"
#include "networkguard.h"
#include "pacedsender.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "rigcore.h"
#include "simulatedrig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Verdalo::Testing::PacedSender;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;

const int KnownSupplies = 5000;
const int TimerMs = 50;
const int WarmUpMs = 1000;
const int MeasureMs = 6000;
const int Rounds = 3;
const double Target = 0.95;
const quint16 PortOutType = 0x0108;
const quint16 DiscoverType = 0x0001;
const QHostAddress HolderAddress(QStringLiteral("10.1.4.1"));
const QHostAddress ClaimantAddress(QStringLiteral("10.1.4.2"));

struct Figures
{
    double framesPerSecond;
    double asksPerSecond;
};

// The claims, each sent in turn, from the claimant's address.
class ClaimStorm : public PacedSender
{
public:
    ClaimStorm(QVector<QByteArray> claims, QHostAddress to, quint16 port, int perSecond, int ms)
        : PacedSender(ClaimantAddress, std::move(to), port, perSecond, ms, 0)
        , replies(std::move(claims))
    {
    }

protected:
    QByteArray datagram(qint64 index) override { return replies.at(int(index % replies.size())); }

private:
    QVector<QByteArray> replies;
};

// A host at that address that answers no Discover, reporting the
// index-th of the MAC addresses the storm uses.
SupplyConfig hostReporting(const QHostAddress& address, int index)
{
    SupplyConfig config = SupplyConfig::numbered(200);
    config.address = address;
    config.answersDiscovery = false;
    config.mac = QByteArray::fromHex("0298") + char(index >> 16) + char(index >> 8) + char(index) + char(1);
    config.serial = 0x80F00000u + quint32(index);
    return config;
}

int countAt(RaylinkSimulator& simulator, int receiver, quint16 type)
{
    int count = 0;
    for (const ReceivedDatagram& datagram : simulator.datagramsReceivedBy(receiver))
        count += datagram.type() == type ? 1 : 0;
    return count;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// In the child: the driven supply's frames, and the Discovers to the
// claimant, a second, under claimsPerSecond claims (none: the control).
bool measure(int claimsPerSecond, Figures* figures)
{
    int argc = 1;
    char name[] = "bench_raylinkclaimstorm";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // A line per check would be written thousands of times.
    QLoggingCategory::setFilterRules(QStringLiteral("verdalo.*.debug=false"));
    SimulatedRig rig;
    if (!rig.start()) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(rig.errorText()));
        return false;
    }
    const int uid = rig.discover(rig.nextSupply(0x80000001u, "Simulated supply #RVN-000000-00 R:01"));
    SimulatedSupply* driven = rig.simulator().supply(rig.simulator().supplyCount() - 1);
    SimulatedSupply* holder = rig.addSupply(hostReporting(HolderAddress, 0));
    SimulatedSupply* claimant = rig.addSupply(hostReporting(ClaimantAddress, 0));
    if (uid < 0 || !holder || !claimant) {
        std::fprintf(stderr, "cannot set up the supplies: %s\n", qPrintable(rig.errorText()));
        return false;
    }

    // The holder tells the library of its 5,000 supplies, a batch at a time.
    QVector<QByteArray> claims;
    for (int i = 0; i < KnownSupplies; ++i) {
        holder->config() = hostReporting(HolderAddress, i);
        holder->sendDatagram(holder->discoverResponse(), rig.endpointAddress(), rig.endpointPort());
        claimant->config() = hostReporting(ClaimantAddress, i);
        claims << claimant->discoverResponse();
        if (i % 200 == 199 && !rig.settle(holder))
            return false;
    }
    const QDeadlineTimer learnt(30000);
    while (rig.raylinkDeviceCount() < KnownSupplies + 1 && !learnt.hasExpired())
        runFor(50);
    if (rig.raylinkDeviceCount() < KnownSupplies + 1) {
        std::fprintf(stderr, "the library knows %d supplies\n", rig.raylinkDeviceCount());
        return false;
    }

    std::vector<uchar> frame(512, 77);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { rig.facade().sendBuffer(uid, 0, frame.data(), int(frame.size())); });
    tick.start(TimerMs);
    ClaimStorm storm(claims, rig.endpointAddress(), rig.endpointPort(), qMax(claimsPerSecond, 1),
                     WarmUpMs + MeasureMs + 1000);
    if (claimsPerSecond > 0)
        storm.start();
    runFor(WarmUpMs);

    rig.simulator().flush(driven->index());
    rig.simulator().flush(claimant->index());
    const int framesBefore = countAt(rig.simulator(), driven->index(), PortOutType);
    const int asksBefore = countAt(rig.simulator(), claimant->index(), DiscoverType);
    QElapsedTimer clock;
    clock.start();
    runFor(MeasureMs);
    const double seconds = clock.elapsed() / 1000.0;
    rig.simulator().flush(driven->index());
    rig.simulator().flush(claimant->index());
    figures->framesPerSecond = (countAt(rig.simulator(), driven->index(), PortOutType) - framesBefore) / seconds;
    figures->asksPerSecond = (countAt(rig.simulator(), claimant->index(), DiscoverType) - asksBefore) / seconds;
    tick.stop();
    storm.wait();
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    const std::vector<int> storms{625, 2500};
    std::vector<double> controlFrames, controlAsks;
    std::vector<std::vector<double>> stormFrames(storms.size()), stormAsks(storms.size());
    for (int round = 0; round < Rounds; ++round) {
        Figures control{};
        if (measureFiguresInChild<Figures>([](Figures* f) { return measure(0, f); }, &control)) {
            controlFrames.push_back(control.framesPerSecond);
            controlAsks.push_back(control.asksPerSecond);
        }
        for (size_t i = 0; i < storms.size(); ++i) {
            Figures figures{};
            const int rate = storms[i];
            if (measureFiguresInChild<Figures>([rate](Figures* f) { return measure(rate, f); }, &figures)) {
                stormFrames[i].push_back(figures.framesPerSecond);
                stormAsks[i].push_back(figures.asksPerSecond);
            }
        }
    }

    const double framesWithout = median(controlFrames);
    std::printf("control, no claims: %.1f frames a second to the driven supply, %.1f Discovers a second to the "
                "claimant\n",
                framesWithout, median(controlAsks));
    RatioTargets targets;
    for (size_t i = 0; i < storms.size(); ++i) {
        const double frames = median(stormFrames[i]);
        std::printf("%d claims a second: %.1f frames a second to the driven supply, %.1f Discovers a second to the "
                    "claimant\n",
                    storms[i], frames, median(stormAsks[i]));
        char what[96];
        std::snprintf(what, sizeof what, "frames under %d claims a second / control", storms[i]);
        targets.judgeAtLeast(what, framesWithout > 0 && frames >= 0 ? frames / framesWithout : -1, Target);
    }
    return targets.exitCode();
}
