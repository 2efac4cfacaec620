// One effect tick under "All Supplies" with every output ticked, through
// the whole path the program takes: the controller manager's sendBuffer,
// the bridge, the facade, the Raylink devices, the endpoint and its socket,
// to 200, 1,000, 4,000 and 5,200 simulated supplies of 2 outputs each (one
// PortOut datagram of 512 channels per output and tick). The manager found
// the supplies by its own discovery and was switched to All Supplies and all
// outputs as the user would.
//
// Beside the tick, three floors send the very datagrams of a tick (the
// bytes the program sent, captured once) to the same addresses in the same
// order: a loop of raw sendto calls, one per datagram, as the program's
// socket sends a single datagram; a loop of raw sendmmsg calls, 64 prepared
// datagrams per call; and a loop of raw sendmmsg calls of 64 prepared
// segmented messages, each a run of datagrams to one address with one
// length (a supply's outputs) in one piece of memory, the least the system
// can be asked to do for a tick. Prints, per size, the CPU time of one tick
// per output and as a share of the 50 ms tick, and judges:
//   tick / sendto loop at most 1.1 at every size, at most 0.9 at 4,000 and
//   5,200 (the batched tick below the one-call-per-datagram floor);
//   tick / sendmmsg loop at most 1.1 at every size;
//   per-output cost at each larger size / at 200 at most 1.3.
// tick / segmented loop is printed beside them, not judged.
// Exits non-zero when a median misses its target.
//
// All sizes live in one process: the device library is a process singleton
// that announces a device once, so the manager discovers the largest rig,
// and a size is the first supplies of its controller list. Each iteration
// of a size's benchmark is a round of the tick and the floors side by
// side, and the sizes' repetitions are interleaved at random, so that a
// change in the machine's load falls on every size and every way alike.
// Before a size's rounds a tick of that size is sent untimed: the program
// works out what a tick needs when its list changes, which in use happens
// when a controller comes, not between ticks.
//
// The supplies sit on this machine, so the kernel's delivery of each
// datagram to them is charged to the sending thread: on a real network the
// share is lower, which is why the share is reported and not judged.
// Between the sends, with no clock running, the simulated supplies take
// what arrived, so every send meets empty receive queues.
//
// It opens sockets and broadcasts, so it runs only inside
// tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_devicemanagertick

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QUdpSocket>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

namespace {

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SupplyConfig;

const int Sizes[] = {200, 1000, 4000, 5200};
const int LargestSize = 5200;
const int OutputsPerSupply = 2;
const int Channels = 512;
const quint16 PortOutType = 0x0108;
const int PortOutPortNumber = 16;
const quint16 RaylinkPort = 6038;
const int Batch = 64;
// The most one IPv4 UDP message carries: 0xFFFF less the IP and UDP headers.
const int MaxMessageBytes = 0xFFFF - 20 - 8;
const double TickMs = 50.0;
const double TickOverSendtoTarget = 1.1;
const double BatchedTickOverSendtoTarget = 0.9;
const int FirstBatchedSize = 4000;
const double TickOverSendmmsgTarget = 1.1;
const double PerOutputGrowthTarget = 1.3;
const int SetUpMs = 180000;
const int Repetitions = 25;

RaylinkSimulator* network = nullptr;
DeviceManager* manager = nullptr;
// The manager's controllers in its order, as discovery left them.
QList<int> allControllers;
// The size whose controllers the manager's list holds now.
int listedSize = 0;
unsigned char frame[Channels];

// One tick's datagrams as the program sent them, in its order: for each
// controller of the manager's list, its outputs' datagrams.
std::vector<QByteArray> tickDatagrams;
std::vector<sockaddr_in> tickDestinations;
int bareSocket = -1;

// Lets the supplies read what has arrived, then forgets it.
void drain()
{
    int before = -1;
    while (network->countOfType(-1) != before) {
        before = network->countOfType(-1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    network->clearDatagrams();
}

void listFirst(int supplies)
{
    if (listedSize == supplies)
        return;
    DeviceManagerTestAccess::setKnownControllers(*manager, allControllers.mid(0, supplies));
    listedSize = supplies;
}

// A message of one piece of bytes to one destination, nothing else set.
void addressTo(msghdr& header, sockaddr_in& destination, iovec& bytes)
{
    header = msghdr();
    header.msg_name = &destination;
    header.msg_namelen = sizeof(sockaddr_in);
    header.msg_iov = &bytes;
    header.msg_iovlen = 1;
}

// The prepared sendmmsg messages of a size's datagrams.
struct PreparedBatches {
    std::vector<iovec> bytes;
    std::vector<mmsghdr> messages;

    explicit PreparedBatches(int datagrams)
        : bytes(static_cast<size_t>(datagrams))
        , messages(static_cast<size_t>(datagrams))
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i].iov_base = tickDatagrams[i].data();
            bytes[i].iov_len = size_t(tickDatagrams[i].size());
            addressTo(messages[i].msg_hdr, tickDestinations[i], bytes[i]);
        }
    }
};

// The prepared segmented messages of a size's datagrams: each run of
// datagrams to one address with one length is one message, its bytes in
// one piece.
struct PreparedSegments {
    union Control {
        char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
        cmsghdr alignment;
    };
    std::vector<char> memory;
    std::vector<iovec> pieces;
    std::vector<Control> controls;
    std::vector<mmsghdr> messages;

    explicit PreparedSegments(int datagrams)
    {
        std::vector<size_t> offsets;
        for (int i = 0; i < datagrams; ++i) {
            const QByteArray& datagram = tickDatagrams[size_t(i)];
            offsets.push_back(memory.size());
            memory.insert(memory.end(), datagram.constData(), datagram.constData() + datagram.size());
        }
        std::vector<int> firsts;
        std::vector<int> runs;
        for (int i = 0; i < datagrams; ++i) {
            const int length = tickDatagrams[size_t(i)].size();
            if (!runs.empty()) {
                const size_t first = size_t(firsts.back());
                const bool sameRun = tickDestinations[first].sin_addr.s_addr == tickDestinations[size_t(i)].sin_addr.s_addr
                    && tickDatagrams[first].size() == length;
                if (sameRun && runs.back() < Batch && (runs.back() + 1) * length <= MaxMessageBytes) {
                    ++runs.back();
                    continue;
                }
            }
            firsts.push_back(i);
            runs.push_back(1);
        }
        pieces.resize(runs.size());
        controls.resize(runs.size());
        messages.resize(runs.size());
        for (size_t m = 0; m < runs.size(); ++m) {
            const size_t first = size_t(firsts[m]);
            pieces[m].iov_base = &memory[offsets[first]];
            pieces[m].iov_len = size_t(tickDatagrams[first].size()) * size_t(runs[m]);
            msghdr& header = messages[m].msg_hdr;
            addressTo(header, tickDestinations[first], pieces[m]);
            if (runs[m] < 2)
                continue;
            header.msg_control = controls[m].bytes;
            header.msg_controllen = sizeof controls[m].bytes;
            cmsghdr* control = CMSG_FIRSTHDR(&header);
            control->cmsg_level = SOL_UDP;
            control->cmsg_type = UDP_SEGMENT;
            control->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
            const std::uint16_t segment = std::uint16_t(tickDatagrams[first].size());
            std::memcpy(CMSG_DATA(control), &segment, sizeof segment);
        }
    }
};

// One raw sendto per datagram, as the program's socket sends one.
void sendtoLoop(int datagrams)
{
    for (int i = 0; i < datagrams; ++i) {
        const QByteArray& datagram = tickDatagrams[size_t(i)];
        benchmark::DoNotOptimize(::sendto(bareSocket, datagram.constData(), size_t(datagram.size()), 0,
                                          reinterpret_cast<const sockaddr*>(&tickDestinations[size_t(i)]),
                                          sizeof(sockaddr_in)));
    }
}

// Raw sendmmsg calls of up to 64 prepared messages (datagrams, or
// segmented messages) until all are sent; false when one failed.
bool sendmmsgLoop(std::vector<mmsghdr>& messages)
{
    const int count = int(messages.size());
    for (int next = 0; next < count;) {
        const int sent = ::sendmmsg(bareSocket, &messages[size_t(next)], unsigned(qMin(Batch, count - next)), 0);
        if (sent <= 0)
            return false;
        next += sent;
    }
    return true;
}

double cpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

enum Way { ThroughTheProgram, SendtoFloor, SendmmsgFloor, SegmentedFloor, Ways };
const char* const WayNames[Ways] = {"tick_us", "sendto_us", "sendmmsg_us", "segmented_us"};

// One round is the tick through the program and the floors, once each,
// in an order that turns from round to round; each is timed alone on the
// process's CPU clock, and the supplies drain between them with no clock
// running. So the ways of a round meet the same load, and a ratio of
// their medians compares them side by side.
void round(benchmark::State& state, int supplies)
{
    const int datagrams = supplies * OutputsPerSupply;
    PreparedBatches batches(datagrams);
    PreparedSegments segments(datagrams);
    listFirst(supplies);
    manager->sendBuffer(0, frame, Channels);
    drain();
    double spent[Ways] = {};
    for (auto _ : state) {
        // Which way goes first turns over every round of every size: a
        // repetition may be as short as one round.
        static int turn = 0;
        ++turn;
        for (int k = 0; k < Ways; ++k) {
            const int way = (turn + k) % Ways;
            const double before = cpuMicroseconds();
            switch (way) {
            case ThroughTheProgram:
                benchmark::DoNotOptimize(manager->sendBuffer(0, frame, Channels));
                break;
            case SendtoFloor:
                sendtoLoop(datagrams);
                break;
            case SendmmsgFloor:
                if (!sendmmsgLoop(batches.messages)) {
                    state.SkipWithError("sendmmsg failed");
                    return;
                }
                break;
            case SegmentedFloor:
                if (!sendmmsgLoop(segments.messages)) {
                    state.SkipWithError("segmented sendmmsg failed");
                    return;
                }
                break;
            }
            spent[way] += cpuMicroseconds() - before;
            drain();
        }
    }
    for (int way = 0; way < Ways; ++way)
        state.counters[WayNames[way]] = spent[way] / double(state.iterations());
    state.counters["datagrams"] = datagrams;
}

std::string nameOf(int supplies)
{
    return "Round/" + std::to_string(supplies);
}

void registerBenchmarks()
{
    for (const int supplies : Sizes) {
        benchmark::RegisterBenchmark(nameOf(supplies).c_str(), round, supplies)
            ->Repetitions(Repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
}

// Keeps the medians of the rounds' counters, by benchmark name.
class RoundReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            for (const auto& counter : run.counters)
                counterMedians[run.run_name.function_name][counter.first] = counter.second.value;
        }
        MedianReporter::ReportRuns(runs);
    }

    // Negative when not measured.
    double median(int supplies, Way way) const
    {
        const auto rounds = counterMedians.find(nameOf(supplies));
        if (rounds == counterMedians.end())
            return -1;
        const auto found = rounds->second.find(WayNames[way]);
        return found == rounds->second.end() ? -1 : found->second;
    }

private:
    std::map<std::string, std::map<std::string, double>> counterMedians;
};

// Runs the event loop until done() or the deadline.
template<typename Condition>
bool runUntil(Condition done)
{
    QDeadlineTimer deadline(SetUpMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool everySupplyListsItsOutputs()
{
    const QList<int> uids = manager->listDevicesIDs();
    if (uids.size() != LargestSize)
        return false;
    for (int uid : uids) {
        if (manager->getNumberOfOutputs(uid) != OutputsPerSupply)
            return false;
    }
    return true;
}

// One tick to every supply, checked (a PortOut for every output of every
// supply) and kept, in the program's order, for the floors.
bool captureOneTick()
{
    drain();
    for (int i = 0; i < Channels; ++i)
        frame[i] = static_cast<unsigned char>(i);
    manager->sendBuffer(0, frame, Channels);
    const int datagrams = LargestSize * OutputsPerSupply;
    if (!runUntil([=] { return network->countOfType(PortOutType) >= datagrams; }))
        return false;
    // By address, then by output number.
    QHash<quint32, QMap<int, QByteArray>> byAddress;
    for (const ReceivedDatagram& datagram : network->datagramsOfType(PortOutType))
        byAddress[datagram.destination.toIPv4Address()].insert(quint8(datagram.data.at(PortOutPortNumber)),
                                                               datagram.data);
    drain();
    for (const int uid : qAsConst(allControllers)) {
        const QHostAddress address(manager->getDeviceProperty(uid, QStringLiteral("ip")).toString());
        const QMap<int, QByteArray> outputs = byAddress.value(address.toIPv4Address());
        if (outputs.size() != OutputsPerSupply)
            return false;
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(RaylinkPort);
        destination.sin_addr.s_addr = htonl(address.toIPv4Address());
        for (const QByteArray& datagram : outputs) {
            tickDatagrams.push_back(datagram);
            tickDestinations.push_back(destination);
        }
    }
    return int(tickDatagrams.size()) == datagrams;
}

SupplyConfig supplyWithOutputs(int n)
{
    SupplyConfig config = SupplyConfig::inBulk(n);
    config.ports.clear();
    for (int output = 1; output <= OutputsPerSupply; ++output) {
        SimulatedPort port;
        port.number = quint8(output);
        port.type = 1;
        config.ports.append(port);
    }
    return config;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_devicemanagertick: %s\n", what);
    return 1;
}

double ratio(double numerator, double denominator)
{
    return numerator > 0 && denominator > 0 ? numerator / denominator : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    // A temporary home for the settings the manager reads and writes.
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
    Verdalo::Testing::PromptScript user;

    RaylinkSimulator simulator;
    if (!simulator.listen())
        return fail("cannot listen on 0.0.0.0:6038");
    for (int n = 1; n <= LargestSize; ++n) {
        if (!simulator.addSupply(supplyWithOutputs(n)))
            return fail("cannot bind a supply's address");
    }
    network = &simulator;

    auto deviceManager = std::make_unique<DeviceManager>();
    manager = deviceManager.get();
    manager->init();
    if (!runUntil(everySupplyListsItsOutputs))
        return fail("not every supply was announced with its outputs");

    // All Supplies from the controller list, then the All check box.
    manager->connectToController(DeviceManager::AllSuppliesUid);
    auto* allOutputs = manager->findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
    if (!allOutputs)
        return fail("no All check box");
    allOutputs->setChecked(true);
    allControllers = manager->listDevicesIDs();
    listedSize = LargestSize;
    if (!captureOneTick())
        return fail("a tick does not reach every output of every supply");

    // A socket like the program's: bound to any address, non-blocking.
    QUdpSocket bare;
    if (!bare.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return fail("cannot bind the floors' socket");
    bareSocket = int(bare.socketDescriptor());

    registerBenchmarks();
    RoundReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    if (user.unanswered() > 0)
        return fail("the program asked the user something");

    std::printf("\n");
    const double smallestPerOutput = reporter.median(Sizes[0], ThroughTheProgram) / (Sizes[0] * OutputsPerSupply);
    RatioTargets targets;
    char what[200];
    for (const int supplies : Sizes) {
        const int datagrams = supplies * OutputsPerSupply;
        const double tickUs = reporter.median(supplies, ThroughTheProgram);
        const double sendtoUs = reporter.median(supplies, SendtoFloor);
        const double sendmmsgUs = reporter.median(supplies, SendmmsgFloor);
        const double segmentedUs = reporter.median(supplies, SegmentedFloor);
        std::printf("%5d supplies x %d outputs: %.3f us CPU per output, one tick %.3f ms = %.1f %% of the %.0f ms tick"
                    " (reported, not judged: the supplies' receiving is charged to the sender here); floors:"
                    " sendto loop %.3f ms, sendmmsg loop %.3f ms, segmented loop %.3f ms\n",
                    supplies, OutputsPerSupply, tickUs / datagrams, tickUs / 1000.0, 100.0 * tickUs / 1000.0 / TickMs,
                    TickMs, sendtoUs / 1000.0, sendmmsgUs / 1000.0, segmentedUs / 1000.0);
        std::snprintf(what, sizeof what, "%5d supplies: tick through the program / raw sendto loop", supplies);
        targets.judge(what, ratio(tickUs, sendtoUs), TickOverSendtoTarget);
        if (supplies >= FirstBatchedSize) {
            std::snprintf(what, sizeof what, "%5d supplies: batched tick below the raw sendto loop", supplies);
            targets.judge(what, ratio(tickUs, sendtoUs), BatchedTickOverSendtoTarget);
        }
        std::snprintf(what, sizeof what, "%5d supplies: tick through the program / raw sendmmsg loop", supplies);
        targets.judge(what, ratio(tickUs, sendmmsgUs), TickOverSendmmsgTarget);
        std::printf("%5d supplies: tick through the program / raw segmented loop: %.3f (reported, not judged)\n",
                    supplies, ratio(tickUs, segmentedUs));
    }
    for (const int supplies : Sizes) {
        if (supplies == Sizes[0])
            continue;
        std::snprintf(what, sizeof what, "Per-output cost at %d / at %d supplies", supplies, Sizes[0]);
        targets.judge(what, ratio(reporter.median(supplies, ThroughTheProgram) / (supplies * OutputsPerSupply), smallestPerOutput),
                      PerOutputGrowthTarget);
    }
    return targets.exitCode();
}
