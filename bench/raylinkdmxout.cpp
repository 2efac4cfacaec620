// The DMX path of the Raylink endpoint against the bare socket: building and
// sending a 512-channel DmxOut through the endpoint, beside a loop of plain
// QUdpSocket::writeDatagram calls with a prepared datagram of the same size,
// both to one receiver on this machine. Prints endpoint time / bare time;
// the endpoint should stay within 1.3 of the socket.
//
// It sends datagrams, so it runs only inside tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_raylinkdmxout

#include "medianreporter.h"
#include "networkguard.h"
#include "raylink/raylink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstdio>

namespace {

const char* const ReceiverText = "10.1.0.5";
const quint16 RaylinkPort = 6038;
const int Channels = 512;
const int DmxOutSize = 21 + Channels;

ZRRigcore::Raylink* endpoint = nullptr;
QUdpSocket* bareSocket = nullptr;

void BM_EndpointDmxOut(benchmark::State& state)
{
    uchar channels[Channels];
    for (int i = 0; i < Channels; ++i)
        channels[i] = uchar(i);
    for (auto _ : state) {
        const bool sent = endpoint->dmxOut(ReceiverText, 0, 0, channels, Channels);
        benchmark::DoNotOptimize(sent);
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

void BM_BareWriteDatagram(benchmark::State& state)
{
    char datagram[DmxOutSize];
    for (int i = 0; i < DmxOutSize; ++i)
        datagram[i] = char(i);
    const QHostAddress receiver(QString::fromLatin1(ReceiverText));
    for (auto _ : state) {
        const qint64 written = bareSocket->writeDatagram(datagram, DmxOutSize, receiver, RaylinkPort);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

BENCHMARK(BM_BareWriteDatagram)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EndpointDmxOut)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();

    // A receiver that never reads: once its buffer is full the system drops
    // what arrives, the same for both loops. Fill it first so that neither
    // loop runs while the other still has room.
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress(QString::fromLatin1(ReceiverText)), RaylinkPort)) {
        std::fprintf(stderr, "cannot bind the receiver: %s\n", qPrintable(receiver.errorString()));
        return 1;
    }
    ZRRigcore::Raylink raylink;
    QUdpSocket bare;
    bare.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    endpoint = &raylink;
    bareSocket = &bare;
    const QByteArray filler(DmxOutSize, '\0');
    for (int i = 0; i < 20000; ++i)
        bare.writeDatagram(filler, QHostAddress(QString::fromLatin1(ReceiverText)), RaylinkPort);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto endpointTime = reporter.medians.find("BM_EndpointDmxOut");
    const auto bareTime = reporter.medians.find("BM_BareWriteDatagram");
    if (endpointTime == reporter.medians.end() || bareTime == reporter.medians.end() || bareTime->second <= 0)
        return 0;
    const double ratio = endpointTime->second / bareTime->second;
    std::printf("DmxOut through the endpoint / bare writeDatagram: %.3f (target at most 1.3)\n", ratio);
    return 0;
}
