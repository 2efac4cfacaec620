// The DMX path of the Raylink endpoint against the floor: building and
// sending a 512-channel DmxOut through the endpoint, beside a loop of raw
// sendto calls, as the endpoint's socket makes them, with the very bytes the
// endpoint sends (captured once), both to one receiver on this machine, and
// both again to receivers whose address changes with every datagram (as a
// tick to many supplies does). The measurements take turns. Prints
// endpoint time / raw sendto time for each (real time, the CPU time's ratio
// beside it); the endpoint should stay within 1.2 of the raw calls. Exits
// non-zero when a median misses that.
//
// It sends datagrams, so it runs only inside tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_raylinkdmxout

#include "medianreporter.h"
#include "networkguard.h"
#include "ratiotargets.h"
#include "raylink/raylink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const char* const ReceiverText = "10.1.0.5";
// Where the endpoint's datagram is captured for the raw calls.
const char* const CaptureText = "10.1.0.4";
const quint16 RaylinkPort = 6038;
const int Channels = 512;
const int DmxOutSize = 21 + Channels;
// Receivers 10.1.0.5 to 10.1.0.20 for the changing addresses.
const int Receivers = 16;
const double EndpointOverBareTarget = 1.2;

ZRRigcore::Raylink* endpoint = nullptr;
// A socket like the endpoint's (bound to any address, non-blocking), and
// the DmxOut the endpoint sends.
int bareSocket = -1;
QByteArray dmxOut;

sockaddr_in destinationOf(const QHostAddress& address)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(RaylinkPort);
    destination.sin_addr.s_addr = htonl(address.toIPv4Address());
    return destination;
}

void fillChannels(uchar* channels)
{
    for (int i = 0; i < Channels; ++i)
        channels[i] = uchar(i);
}

void BM_EndpointDmxOut(benchmark::State& state)
{
    uchar channels[Channels];
    fillChannels(channels);
    for (auto _ : state) {
        const bool sent = endpoint->dmxOut(ReceiverText, 0, 0, channels, Channels);
        benchmark::DoNotOptimize(sent);
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

void BM_RawSendto(benchmark::State& state)
{
    const sockaddr_in receiver = destinationOf(QHostAddress(QString::fromLatin1(ReceiverText)));
    for (auto _ : state) {
        const ssize_t written = ::sendto(bareSocket, dmxOut.constData(), size_t(dmxOut.size()), 0,
                                         reinterpret_cast<const sockaddr*>(&receiver), sizeof receiver);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

QByteArray receiverText(int i)
{
    return "10.1.0." + QByteArray::number(5 + i);
}

void BM_EndpointDmxOutChangingAddress(benchmark::State& state)
{
    uchar channels[Channels];
    fillChannels(channels);
    QList<QByteArray> texts;
    for (int i = 0; i < Receivers; ++i)
        texts << receiverText(i);
    int next = 0;
    for (auto _ : state) {
        const bool sent = endpoint->dmxOut(texts.at(next).constData(), 0, 0, channels, Channels);
        benchmark::DoNotOptimize(sent);
        next = (next + 1) % Receivers;
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

void BM_RawSendtoChangingAddress(benchmark::State& state)
{
    sockaddr_in receivers[Receivers];
    for (int i = 0; i < Receivers; ++i)
        receivers[i] = destinationOf(QHostAddress(QString::fromLatin1(receiverText(i))));
    int next = 0;
    for (auto _ : state) {
        const ssize_t written = ::sendto(bareSocket, dmxOut.constData(), size_t(dmxOut.size()), 0,
                                         reinterpret_cast<const sockaddr*>(&receivers[next]), sizeof(sockaddr_in));
        benchmark::DoNotOptimize(written);
        next = (next + 1) % Receivers;
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

const int Repetitions = 9;
BENCHMARK(BM_RawSendto)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EndpointDmxOut)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawSendtoChangingAddress)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EndpointDmxOutChangingAddress)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The DmxOut the endpoint sends, as a receiver gets it; empty when it did
// not arrive.
QByteArray capturedDmxOut(ZRRigcore::Raylink& raylink)
{
    QUdpSocket capture;
    if (!capture.bind(QHostAddress(QString::fromLatin1(CaptureText)), RaylinkPort))
        return QByteArray();
    uchar channels[Channels];
    fillChannels(channels);
    if (!raylink.dmxOut(CaptureText, 0, 0, channels, Channels) || !capture.waitForReadyRead(5000))
        return QByteArray();
    QByteArray datagram(int(capture.pendingDatagramSize()), '\0');
    capture.readDatagram(datagram.data(), datagram.size());
    return datagram;
}

double ratio(const std::map<std::string, double>& medians, const char* endpointName, const char* bareName)
{
    const auto endpointTime = medians.find(endpointName);
    const auto bareTime = medians.find(bareName);
    if (endpointTime == medians.end() || bareTime == medians.end() || bareTime->second <= 0)
        return -1;
    return endpointTime->second / bareTime->second;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    // A receiver that never reads: once its buffer is full the system drops
    // what arrives, the same for both loops. Fill it first so that neither
    // loop runs while the other still has room.
    // The receivers of the changing addresses include the fixed one.
    QList<QUdpSocket*> receivers;
    for (int i = 0; i < Receivers; ++i) {
        auto* receiver = new QUdpSocket(&app);
        if (!receiver->bind(QHostAddress(QString::fromLatin1(receiverText(i))), RaylinkPort)) {
            std::fprintf(stderr, "cannot bind a receiver: %s\n", qPrintable(receiver->errorString()));
            return 1;
        }
        receivers << receiver;
    }
    ZRRigcore::Raylink raylink;
    QUdpSocket bare;
    if (!bare.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        std::fprintf(stderr, "cannot bind the raw calls' socket: %s\n", qPrintable(bare.errorString()));
        return 1;
    }
    endpoint = &raylink;
    bareSocket = int(bare.socketDescriptor());
    dmxOut = capturedDmxOut(raylink);
    if (dmxOut.size() != DmxOutSize) {
        std::fprintf(stderr, "the endpoint's DmxOut did not arrive whole\n");
        return 1;
    }
    const QByteArray filler(DmxOutSize, '\0');
    for (int i = 0; i < Receivers; ++i) {
        const QHostAddress address(QString::fromLatin1(receiverText(i)));
        for (int k = 0; k < 20000; ++k)
            bare.writeDatagram(filler, address, RaylinkPort);
    }

    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    const double oneReceiverCpu = ratio(reporter.cpuMedians, "BM_EndpointDmxOut", "BM_RawSendto");
    const double changingCpu =
        ratio(reporter.cpuMedians, "BM_EndpointDmxOutChangingAddress", "BM_RawSendtoChangingAddress");
    std::printf("CPU time, endpoint / raw sendto: one receiver %.3f, changing address %.3f (reported)\n",
                oneReceiverCpu, changingCpu);
    RatioTargets targets;
    targets.judge("DmxOut through the endpoint / raw sendto, one receiver, real time",
                  ratio(reporter.medians, "BM_EndpointDmxOut", "BM_RawSendto"), EndpointOverBareTarget);
    targets.judge("DmxOut through the endpoint / raw sendto, changing address, real time",
                  ratio(reporter.medians, "BM_EndpointDmxOutChangingAddress", "BM_RawSendtoChangingAddress"),
                  EndpointOverBareTarget);
    return targets.exitCode();
}
