// The DMX path of the Raylink endpoint against the bare socket: building and
// sending a 512-channel DmxOut through the endpoint, beside a loop of plain
// QUdpSocket::writeDatagram calls with a prepared datagram of the same size,
// both to one receiver on this machine, and both again to receivers whose
// address changes with every datagram (as a tick to many supplies does).
// The measurements take turns. Prints endpoint time / bare time for each
// (real time, the CPU time's ratio beside it); the endpoint should stay
// within 1.2 of the socket. Exits non-zero when a median misses that.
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

namespace {

const char* const ReceiverText = "10.1.0.5";
const quint16 RaylinkPort = 6038;
const int Channels = 512;
const int DmxOutSize = 21 + Channels;
// Receivers 10.1.0.5 to 10.1.0.20 for the changing addresses.
const int Receivers = 16;
const double EndpointOverBareTarget = 1.2;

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

QByteArray receiverText(int i)
{
    return "10.1.0." + QByteArray::number(5 + i);
}

void BM_EndpointDmxOutChangingAddress(benchmark::State& state)
{
    uchar channels[Channels];
    for (int i = 0; i < Channels; ++i)
        channels[i] = uchar(i);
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

void BM_BareWriteDatagramChangingAddress(benchmark::State& state)
{
    char datagram[DmxOutSize];
    for (int i = 0; i < DmxOutSize; ++i)
        datagram[i] = char(i);
    QList<QHostAddress> addresses;
    for (int i = 0; i < Receivers; ++i)
        addresses << QHostAddress(QString::fromLatin1(receiverText(i)));
    int next = 0;
    for (auto _ : state) {
        const qint64 written = bareSocket->writeDatagram(datagram, DmxOutSize, addresses.at(next), RaylinkPort);
        benchmark::DoNotOptimize(written);
        next = (next + 1) % Receivers;
    }
    state.SetBytesProcessed(state.iterations() * DmxOutSize);
}

const int Repetitions = 9;
BENCHMARK(BM_BareWriteDatagram)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EndpointDmxOut)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareWriteDatagramChangingAddress)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EndpointDmxOutChangingAddress)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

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
    bare.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    endpoint = &raylink;
    bareSocket = &bare;
    const QByteArray filler(DmxOutSize, '\0');
    for (int i = 0; i < Receivers; ++i) {
        const QHostAddress address(QString::fromLatin1(receiverText(i)));
        for (int k = 0; k < 20000; ++k)
            bare.writeDatagram(filler, address, RaylinkPort);
    }

    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    const double oneReceiverCpu = ratio(reporter.cpuMedians, "BM_EndpointDmxOut", "BM_BareWriteDatagram");
    const double changingCpu =
        ratio(reporter.cpuMedians, "BM_EndpointDmxOutChangingAddress", "BM_BareWriteDatagramChangingAddress");
    std::printf("CPU time, endpoint / bare writeDatagram: one receiver %.3f, changing address %.3f (reported)\n",
                oneReceiverCpu, changingCpu);
    RatioTargets targets;
    targets.judge("DmxOut through the endpoint / bare writeDatagram, one receiver, real time",
                  ratio(reporter.medians, "BM_EndpointDmxOut", "BM_BareWriteDatagram"), EndpointOverBareTarget);
    targets.judge("DmxOut through the endpoint / bare writeDatagram, changing address, real time",
                  ratio(reporter.medians, "BM_EndpointDmxOutChangingAddress", "BM_BareWriteDatagramChangingAddress"),
                  EndpointOverBareTarget);
    return targets.exitCode();
}
