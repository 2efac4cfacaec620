// One effect tick through the whole path the program takes: the controller
// manager's sendBuffer, the bridge, the facade, the Raylink devices, the
// endpoint and its socket, to simulated supplies of 2 outputs each, on each
// path a tick can take:
//   every output of every supply (All Supplies with every output), to 200,
//   1,000, 4,000 and 5,200 supplies (one PortOut of 512 channels per output);
//   one output of every supply (All Supplies, the second output selected);
//   every output of every supply of protocol 1 (one DmxOut per output);
//   every output of the one supply selected, in a rig of that many;
// the last three at 1,000 and 5,200 supplies. The manager found the supplies
// by its own discovery and was switched to All Supplies and all outputs as
// the user would; the other paths are selected as the manager's controls
// leave it. The supplies of protocol 1 are the same simulated supplies with
// their devices switched to protocol 1: a second rig of 5,200 would answer
// one discovery with more replies than a receive buffer holds.
//
// Beside each tick, floors send the very datagrams of that tick (the bytes
// the program sent, captured once per path and size) to the same addresses
// in the same order, prepared once, with bare system calls:
//   sendto: one raw sendto per datagram, as the program's socket sends a
//     single datagram (every output of every supply only);
//   sendmmsg: raw sendmmsg calls of 64 prepared datagrams (the same);
//   segmented: raw sendmmsg calls of 64 prepared segmented messages, each a
//     run of datagrams to one address with one length (a supply's outputs),
//     the way the program sends them. The datagrams are prepared once in
//     two layouts, each run's bytes in one piece of memory, and each
//     datagram as its header and its frame (the frame, the same for all,
//     stays in the cache where a tick's several megabytes do not); the
//     cheaper of the two over a repetition's rounds is the floor.
// Each round times the tick and the floors side by side; a ratio is the
// median over the rounds of the ratio within a round, so that a change in
// the machine's load between rounds falls on both sides alike. Judged:
//   every output: tick / sendto loop at most 1.1 at every size, at most 0.9
//   at 4,000 and 5,200 (the batched tick below the one-call-per-datagram
//   floor); tick / sendmmsg loop at most 1.1; tick / segmented floor at
//   most 1.1; and the growth per output, (tick / segmented floor) at each
//   larger size over the same at 200, at most 1.3;
//   the other paths: tick / segmented floor at most 1.1.
// Prints, per size, the CPU time of one tick per output and as a share of
// the 50 ms tick (reported, not judged). Exits non-zero when a median
// misses its target.
//
// All sizes live in one process: the device library is a process singleton
// that announces a device once, so the manager discovers the largest rig,
// and a size is the first supplies of its controller list. Each iteration
// of a benchmark is a round, and the repetitions of every path and size are
// interleaved at random. Before a repetition's rounds a tick of its path
// and size is sent untimed: the program works out what a tick needs when
// its list or selection changes, which in use happens when the user
// changes them, not between ticks.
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

#include "bulksupplies.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "eventloopwaits.h"
#include "medianreporter.h"
#include "networkguard.h"
#include "programsettingsscope.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylink/raylinkdevice.h"
#include "raylinksimulator.h"
#include "rigcore.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QUdpSocket>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

namespace {

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;

const int Sizes[] = {200, 1000, 4000, 5200};
// The sizes of the paths other than every output of every supply.
const int PathSizes[] = {1000, 5200};
const int LargestSize = 5200;
const int OutputsPerSupply = 2;
const int Channels = 512;
const quint16 DmxOutType = 0x0101;
const quint16 PortOutType = 0x0108;
const quint16 RaylinkPort = 6038;
const int Batch = 64;
// The most one IPv4 UDP message carries: 0xFFFF less the IP and UDP headers.
const int MaxMessageBytes = 0xFFFF - 20 - 8;
// The frame at the end of a datagram, the same in every datagram of a tick.
const int FrameBytes = 512;
const double TickMs = 50.0;
const double TickOverSendtoTarget = 1.1;
const double BatchedTickOverSendtoTarget = 0.9;
const int FirstBatchedSize = 4000;
const double TickOverSendmmsgTarget = 1.1;
const double TickOverSegmentedTarget = 1.1;
const double PerOutputGrowthTarget = 1.3;
const int SetUpMs = 180000;
const int Repetitions = 25;

enum Path { EveryOutput, OneOutput, ProtocolOne, SelectedSupply, Paths };
const char* const PathNames[Paths] = {"EveryOutput", "OneOutput", "ProtocolOne", "SelectedSupply"};
const char* const PathTexts[Paths] = {"every output of every supply", "the second output of every supply",
                                      "every output of every supply of protocol 1",
                                      "every output of the supply selected"};
// The output selected on the path to one output of every supply.
const int SelectedOutput = 1;

RaylinkSimulator* network = nullptr;
DeviceManager* manager = nullptr;
// The manager's controllers in its order, as discovery left them.
QList<int> allControllers;
unsigned char frame[Channels];
int bareSocket = -1;

// One tick's datagrams as the program sent them, in its order.
struct CapturedTick {
    std::vector<QByteArray> datagrams;
    std::vector<sockaddr_in> destinations;
};
std::map<std::pair<int, int>, CapturedTick> captured;

// The protocol the supplies' devices speak now.
int protocolOfSupplies = 2;

void speakProtocol(int version)
{
    if (protocolOfSupplies == version)
        return;
    for (const int uid : qAsConst(allControllers)) {
        auto* supply = qobject_cast<ZRRigcore::RaylinkDevice*>(ZRRigcore::Rigcore::Instance().device(uid));
        if (supply)
            supply->setProtocolVersion(quint16(version), false);
    }
    protocolOfSupplies = version;
}

// Leaves the manager as its controls leave it for the path, with the
// first supplies of its list known.
void select(Path path, int supplies)
{
    static std::pair<int, int> current{-1, -1};
    if (current == std::make_pair(int(path), supplies))
        return;
    speakProtocol(path == ProtocolOne ? 1 : 2);
    const QList<int> known = allControllers.mid(0, supplies);
    DeviceManagerTestAccess::setKnownControllers(*manager, known);
    DeviceManagerTestAccess::select(*manager, path == SelectedSupply ? known.last() : DeviceManager::AllSuppliesUid,
                                    true);
    DeviceManagerTestAccess::selectOutputs(*manager, path == OneOutput ? SelectedOutput : 0, path != OneOutput);
    current = {int(path), supplies};
}

int datagramsOf(Path path, int supplies)
{
    switch (path) {
    case OneOutput:
        return supplies;
    case SelectedSupply:
        return OutputsPerSupply;
    default:
        return supplies * OutputsPerSupply;
    }
}

// A message of pieces of bytes to one destination, nothing else set.
void addressTo(msghdr& header, sockaddr_in& destination, iovec* pieces, size_t count)
{
    header = msghdr();
    header.msg_name = &destination;
    header.msg_namelen = sizeof(sockaddr_in);
    header.msg_iov = pieces;
    header.msg_iovlen = count;
}

// The prepared sendmmsg messages of a tick's datagrams.
struct PreparedBatches {
    std::vector<iovec> bytes;
    std::vector<mmsghdr> messages;

    explicit PreparedBatches(CapturedTick& tick)
        : bytes(tick.datagrams.size())
        , messages(tick.datagrams.size())
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i].iov_base = tick.datagrams[i].data();
            bytes[i].iov_len = size_t(tick.datagrams[i].size());
            addressTo(messages[i].msg_hdr, tick.destinations[i], &bytes[i], 1);
        }
    }
};

// The prepared segmented messages of a tick's datagrams: each run of
// datagrams to one address with one length is one message. Whole: a run's
// bytes in one piece of memory. Otherwise each datagram in two pieces, its
// header and its frame, which every datagram with that frame shares.
struct PreparedSegments {
    union Control {
        char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
        cmsghdr alignment;
    };
    std::vector<char> memory;
    std::vector<QByteArray> frames;
    std::vector<iovec> pieces;
    std::vector<Control> controls;
    std::vector<mmsghdr> messages;

    PreparedSegments(CapturedTick& tick, bool whole)
    {
        const int datagrams = int(tick.datagrams.size());
        // Where each datagram's bytes (whole) or header lie in memory, and
        // which frame it ends with.
        std::vector<size_t> offsets;
        std::vector<int> frameOf;
        QHash<QByteArray, int> frameIndex;
        for (const QByteArray& datagram : tick.datagrams) {
            const int head = whole ? datagram.size() : qMax(0, datagram.size() - FrameBytes);
            offsets.push_back(memory.size());
            memory.insert(memory.end(), datagram.constData(), datagram.constData() + head);
            const QByteArray tail = datagram.mid(head);
            if (!frameIndex.contains(tail)) {
                frameIndex.insert(tail, int(frames.size()));
                frames.push_back(tail);
            }
            frameOf.push_back(frameIndex.value(tail));
        }
        std::vector<int> firsts;
        std::vector<int> runs;
        for (int i = 0; i < datagrams; ++i) {
            const int length = tick.datagrams[size_t(i)].size();
            if (!runs.empty()) {
                const size_t first = size_t(firsts.back());
                const bool sameRun = tick.destinations[first].sin_addr.s_addr == tick.destinations[size_t(i)].sin_addr.s_addr
                    && tick.datagrams[first].size() == length;
                if (sameRun && runs.back() < Batch && (runs.back() + 1) * length <= MaxMessageBytes) {
                    ++runs.back();
                    continue;
                }
            }
            firsts.push_back(i);
            runs.push_back(1);
        }
        pieces.resize(whole ? runs.size() : 2 * size_t(datagrams));
        controls.resize(runs.size());
        messages.resize(runs.size());
        size_t piece = 0;
        for (size_t m = 0; m < runs.size(); ++m) {
            const size_t first = size_t(firsts[m]);
            const size_t length = size_t(tick.datagrams[first].size());
            const size_t start = piece;
            if (whole) {
                pieces[piece++] = {&memory[offsets[first]], length * size_t(runs[m])};
            } else {
                for (size_t d = first; d < first + size_t(runs[m]); ++d) {
                    QByteArray& tail = frames[size_t(frameOf[d])];
                    const size_t head = length - size_t(tail.size());
                    if (head > 0)
                        pieces[piece++] = {&memory[offsets[d]], head};
                    pieces[piece++] = {tail.data(), size_t(tail.size())};
                }
            }
            msghdr& header = messages[m].msg_hdr;
            addressTo(header, tick.destinations[first], &pieces[start], piece - start);
            if (runs[m] < 2)
                continue;
            header.msg_control = controls[m].bytes;
            header.msg_controllen = sizeof controls[m].bytes;
            cmsghdr* control = CMSG_FIRSTHDR(&header);
            control->cmsg_level = SOL_UDP;
            control->cmsg_type = UDP_SEGMENT;
            control->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
            const std::uint16_t segment = std::uint16_t(length);
            std::memcpy(CMSG_DATA(control), &segment, sizeof segment);
        }
    }
};

// One raw sendto per datagram, as the program's socket sends one.
void sendtoLoop(const CapturedTick& tick)
{
    for (size_t i = 0; i < tick.datagrams.size(); ++i) {
        const QByteArray& datagram = tick.datagrams[i];
        benchmark::DoNotOptimize(::sendto(bareSocket, datagram.constData(), size_t(datagram.size()), 0,
                                          reinterpret_cast<const sockaddr*>(&tick.destinations[i]),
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

// The sending thread's CPU time: the system charges it the datagrams'
// delivery too, and the process's other threads stay out of it.
double cpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

enum Way { ThroughTheProgram, SendtoFloor, SendmmsgFloor, WholeSegments, PiecedSegments, Ways };
const char* const WayNames[Ways] = {"tick_us", "sendto_us", "sendmmsg_us", "whole_segments_us", "pieced_segments_us"};

// One round is the tick through the program and the floors, once each,
// in an order that turns from round to round; each is timed alone on the
// thread's CPU clock, and the supplies drain between them with no clock
// running. So the ways of a round meet the same load, and a ratio within a
// repetition compares them side by side.
void round(benchmark::State& state, Path path, int supplies)
{
    CapturedTick& tick = captured.at({int(path), supplies});
    PreparedBatches batches(tick);
    PreparedSegments whole(tick, true);
    PreparedSegments pieced(tick, false);
    select(path, supplies);
    manager->sendBuffer(0, frame, Channels);
    drain(*network);
    double spent[Ways] = {};
    for (auto _ : state) {
        // Which way goes first turns over every round of every size: a
        // repetition may be as short as one round.
        static int turn = 0;
        ++turn;
        double thisRound[Ways] = {};
        for (int k = 0; k < Ways; ++k) {
            const int way = (turn + k) % Ways;
            // The floors of single datagrams are judged on one path only.
            if (path != EveryOutput && (way == SendtoFloor || way == SendmmsgFloor))
                continue;
            const double before = cpuMicroseconds();
            bool sent = true;
            switch (way) {
            case ThroughTheProgram:
                benchmark::DoNotOptimize(manager->sendBuffer(0, frame, Channels));
                break;
            case SendtoFloor:
                sendtoLoop(tick);
                break;
            case SendmmsgFloor:
                sent = sendmmsgLoop(batches.messages);
                break;
            case WholeSegments:
                sent = sendmmsgLoop(whole.messages);
                break;
            case PiecedSegments:
                sent = sendmmsgLoop(pieced.messages);
                break;
            }
            thisRound[way] = cpuMicroseconds() - before;
            if (!sent) {
                state.SkipWithError("a floor's sendmmsg failed");
                return;
            }
            drain(*network);
        }
        for (int way = 0; way < Ways; ++way)
            spent[way] += thisRound[way];
    }
    // The cheaper layout over the repetition's rounds: the cheaper of two
    // noisy samples in each round would sit below either layout's cost.
    const double segmentedFloor = std::min(spent[WholeSegments], spent[PiecedSegments]);
    const double rounds = double(state.iterations());
    for (int way = 0; way < Ways; ++way)
        state.counters[WayNames[way]] = spent[way] / rounds;
    state.counters["segmented_us"] = segmentedFloor / rounds;
    state.counters["over_sendto"] = spent[SendtoFloor] > 0 ? spent[ThroughTheProgram] / spent[SendtoFloor] : -1;
    state.counters["over_sendmmsg"] = spent[SendmmsgFloor] > 0 ? spent[ThroughTheProgram] / spent[SendmmsgFloor] : -1;
    state.counters["over_segmented"] = segmentedFloor > 0 ? spent[ThroughTheProgram] / segmentedFloor : -1;
    state.counters["datagrams"] = double(tick.datagrams.size());
}

std::string nameOf(Path path, int supplies)
{
    return std::string(PathNames[path]) + "/" + std::to_string(supplies);
}

// Every path with its sizes.
std::vector<std::pair<Path, int>> measured()
{
    std::vector<std::pair<Path, int>> all;
    for (const int supplies : Sizes)
        all.emplace_back(EveryOutput, supplies);
    for (const Path path : {OneOutput, ProtocolOne, SelectedSupply}) {
        for (const int supplies : PathSizes)
            all.emplace_back(path, supplies);
    }
    return all;
}

void registerBenchmarks()
{
    for (const auto& measure : measured()) {
        benchmark::RegisterBenchmark(nameOf(measure.first, measure.second).c_str(), round, measure.first,
                                     measure.second)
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
    double median(Path path, int supplies, const char* counter) const
    {
        const auto rounds = counterMedians.find(nameOf(path, supplies));
        if (rounds == counterMedians.end())
            return -1;
        const auto found = rounds->second.find(counter);
        return found == rounds->second.end() ? -1 : found->second;
    }

private:
    std::map<std::string, std::map<std::string, double>> counterMedians;
};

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

// One tick of the path and size, checked (a frame for every output it goes
// to) and kept, in the program's order, for the floors.
bool captureTick(Path path, int supplies)
{
    select(path, supplies);
    drain(*network);
    manager->sendBuffer(0, frame, Channels);
    const quint16 type = path == ProtocolOne ? DmxOutType : PortOutType;
    const int datagrams = datagramsOf(path, supplies);
    if (!runUntil([=] { return network->countOfType(type) >= datagrams; }, SetUpMs))
        return false;
    // By address, in the order each address received them.
    QHash<quint32, QList<QByteArray>> byAddress;
    for (const ReceivedDatagram& datagram : network->datagramsOfType(type))
        byAddress[datagram.destination.toIPv4Address()].append(datagram.data);
    drain(*network);
    const QList<int> targets = path == SelectedSupply ? QList<int>{allControllers.at(supplies - 1)}
                                                      : allControllers.mid(0, supplies);
    CapturedTick tick;
    for (const int uid : targets) {
        const QHostAddress address(manager->getDeviceProperty(uid, QStringLiteral("ip")).toString());
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(RaylinkPort);
        destination.sin_addr.s_addr = htonl(address.toIPv4Address());
        for (const QByteArray& datagram : byAddress.value(address.toIPv4Address())) {
            tick.datagrams.push_back(datagram);
            tick.destinations.push_back(destination);
        }
    }
    if (int(tick.datagrams.size()) != datagrams)
        return false;
    captured[{int(path), supplies}] = std::move(tick);
    return true;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_devicemanagertick: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    // A temporary home for the settings the manager reads and writes.
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::enterProgramSettingsScope();
    Verdalo::Testing::PromptScript user;

    RaylinkSimulator simulator;
    if (!simulator.listen())
        return fail("cannot listen on 0.0.0.0:6038");
    for (int n = 1; n <= LargestSize; ++n) {
        if (!simulator.addSupply(supplyWithOutputs(n, OutputsPerSupply)))
            return fail("cannot bind a supply's address");
    }
    network = &simulator;

    auto deviceManager = std::make_unique<DeviceManager>();
    manager = deviceManager.get();
    manager->init();
    if (!runUntil(everySupplyListsItsOutputs, SetUpMs))
        return fail("not every supply was announced with its outputs");

    // All Supplies from the controller list, then the All check box.
    manager->connectToController(DeviceManager::AllSuppliesUid);
    auto* allOutputs = manager->findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
    if (!allOutputs)
        return fail("no All check box");
    allOutputs->setChecked(true);
    allControllers = manager->listDevicesIDs();
    for (int i = 0; i < Channels; ++i)
        frame[i] = static_cast<unsigned char>(i);
    for (const auto& measure : measured()) {
        if (!captureTick(measure.first, measure.second))
            return fail("a tick does not reach every output it goes to");
    }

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
    RatioTargets targets;
    char what[200];
    for (const int supplies : Sizes) {
        const double datagrams = reporter.median(EveryOutput, supplies, "datagrams");
        const double tickUs = reporter.median(EveryOutput, supplies, WayNames[ThroughTheProgram]);
        std::printf("%5d supplies x %d outputs: %.3f us CPU per output, one tick %.3f ms = %.1f %% of the %.0f ms tick"
                    " (reported, not judged: the supplies' receiving is charged to the sender here); floors:"
                    " sendto loop %.3f ms, sendmmsg loop %.3f ms, segmented %.3f ms (whole %.3f, pieced %.3f)\n",
                    supplies, OutputsPerSupply, tickUs / datagrams, tickUs / 1000.0, 100.0 * tickUs / 1000.0 / TickMs,
                    TickMs, reporter.median(EveryOutput, supplies, WayNames[SendtoFloor]) / 1000.0,
                    reporter.median(EveryOutput, supplies, WayNames[SendmmsgFloor]) / 1000.0,
                    reporter.median(EveryOutput, supplies, "segmented_us") / 1000.0,
                    reporter.median(EveryOutput, supplies, WayNames[WholeSegments]) / 1000.0,
                    reporter.median(EveryOutput, supplies, WayNames[PiecedSegments]) / 1000.0);
        const double overSendto = reporter.median(EveryOutput, supplies, "over_sendto");
        std::snprintf(what, sizeof what, "%5d supplies: tick through the program / raw sendto loop", supplies);
        targets.judge(what, overSendto, TickOverSendtoTarget);
        if (supplies >= FirstBatchedSize) {
            std::snprintf(what, sizeof what, "%5d supplies: batched tick below the raw sendto loop", supplies);
            targets.judge(what, overSendto, BatchedTickOverSendtoTarget);
        }
        std::snprintf(what, sizeof what, "%5d supplies: tick through the program / raw sendmmsg loop", supplies);
        targets.judge(what, reporter.median(EveryOutput, supplies, "over_sendmmsg"), TickOverSendmmsgTarget);
        std::snprintf(what, sizeof what, "%5d supplies: tick through the program / segmented floor", supplies);
        targets.judge(what, reporter.median(EveryOutput, supplies, "over_segmented"), TickOverSegmentedTarget);
    }
    const double smallest = reporter.median(EveryOutput, Sizes[0], "over_segmented");
    for (const int supplies : Sizes) {
        if (supplies == Sizes[0])
            continue;
        const double atSize = reporter.median(EveryOutput, supplies, "over_segmented");
        std::snprintf(what, sizeof what,
                      "Per-output growth at %d / at %d supplies (tick / segmented floor of the same rounds)", supplies,
                      Sizes[0]);
        targets.judge(what, atSize > 0 && smallest > 0 ? atSize / smallest : -1, PerOutputGrowthTarget);
    }
    for (const Path path : {OneOutput, ProtocolOne, SelectedSupply}) {
        for (const int supplies : PathSizes) {
            const double tickUs = reporter.median(path, supplies, WayNames[ThroughTheProgram]);
            std::printf("%5d supplies, %s: one tick %.3f ms, segmented floor %.3f ms\n", supplies, PathTexts[path],
                        tickUs / 1000.0, reporter.median(path, supplies, "segmented_us") / 1000.0);
            std::snprintf(what, sizeof what, "%5d supplies, %s: tick / segmented floor", supplies, PathTexts[path]);
            targets.judge(what, reporter.median(path, supplies, "over_segmented"), TickOverSegmentedTarget);
        }
    }
    return targets.exitCode();
}
