// One DMX frame of 512 channels to the compact controller: the wall time of
// VpxDevice::sendPassthrough over a pseudo-terminal, beside writing the same
// packet to the terminal and reading the two answer packets (acknowledgement
// and response) with plain system calls, with no protocol work. Both run
// against the same simulated player, whose own work falls on both. Prints
// the ratio of the wall times beside its target, at most 1.5, and exits
// non-zero on a miss; the ratio of the calling thread's CPU times is
// reported beside it.
//
//   tests/support/netns-run build-bench/bin/bench_vpxpassthrough

#include "medianreporter.h"
#include "protocolsettings.h"
#include "ratiotargets.h"
#include "usb/vpxdevice.h"
#include "usb/vpxpacket.h"
#include "usb/vpxrequest.h"
#include "vpxplayersimulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace ZRRigcore;
using Verdalo::Testing::VpxPlayerSimulator;

namespace {

const int Channels = 512;
const double FrameOverRawTarget = 1.5;

struct Fixture {
    VpxPlayerSimulator player;
    VpxDevice device;
    QByteArray channels = QByteArray(Channels, '\0');
    QByteArray packet;
    int answerSize = 0;
    int raw = -1;

    Fixture()
    {
        if (!player.start())
            qFatal("no pseudo-terminal");
        for (int i = 0; i < Channels; ++i)
            channels[i] = char(i * 7);
        packet = VpxPacket::build(
            VpxRequest::passthrough(ProtocolSettings::vpxHost(), 0, reinterpret_cast<const uchar*>(channels.constData()), Channels));
        device.setSerialPort(player.portPath());
        if (device.USBConnect() != 1 || !send())
            qFatal("the simulated player does not answer");
        device.USBDisconnect();

        raw = ::open(player.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        termios settings{};
        tcgetattr(raw, &settings);
        cfmakeraw(&settings);
        tcsetattr(raw, TCSANOW, &settings);
        // Learn the size of the two answer packets once.
        answerSize = 0;
        writeRaw();
        for (int packetIndex = 0; packetIndex < 2; ++packetIndex) {
            QByteArray header = readRaw(VpxPacket::HeaderSize);
            const int total = VpxPacket::parseHeader(header).totalLength;
            readRaw(total - VpxPacket::HeaderSize);
            answerSize += total;
        }
        ::close(raw);
        raw = -1;
    }

    bool send()
    {
        return device.sendPassthrough(0, reinterpret_cast<const uchar*>(channels.constData()), Channels);
    }

    void writeRaw() { (void)!::write(raw, packet.constData(), size_t(packet.size())); }

    QByteArray readRaw(int size)
    {
        QByteArray bytes(size, '\0');
        int got = 0;
        while (got < size) {
            pollfd fd{raw, POLLIN, 0};
            if (poll(&fd, 1, 600) <= 0)
                break;
            const ssize_t count = ::read(raw, bytes.data() + got, size_t(size - got));
            if (count <= 0)
                break;
            got += int(count);
        }
        bytes.truncate(got);
        return bytes;
    }
};

std::unique_ptr<Fixture> fixture;

void BM_VpxPassthroughFrame(benchmark::State& state)
{
    fixture->device.USBConnect();
    for (auto _ : state) {
        if (!fixture->send())
            state.SkipWithError("frame not answered");
    }
    fixture->device.USBDisconnect();
}

void BM_RawTerminalFrame(benchmark::State& state)
{
    fixture->raw = ::open(fixture->player.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    for (auto _ : state) {
        fixture->writeRaw();
        // The acknowledgement's header and body, then the response's.
        QByteArray header = fixture->readRaw(VpxPacket::HeaderSize);
        fixture->readRaw(VpxPacket::parseHeader(header).totalLength - VpxPacket::HeaderSize);
        header = fixture->readRaw(VpxPacket::HeaderSize);
        const QByteArray body = fixture->readRaw(VpxPacket::parseHeader(header).totalLength - VpxPacket::HeaderSize);
        benchmark::DoNotOptimize(body.size());
    }
    ::close(fixture->raw);
    fixture->raw = -1;
}

BENCHMARK(BM_RawTerminalFrame)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_VpxPassthroughFrame)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    fixture.reset(new Fixture);
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double device = reporter.medians["BM_VpxPassthroughFrame"];
    const double raw = reporter.medians["BM_RawTerminalFrame"];
    const std::string what = "512-channel pass-through frame / raw write and reads of its packets ("
        + std::to_string(fixture->packet.size()) + " bytes out, " + std::to_string(fixture->answerSize)
        + " in), real time";
    RatioTargets targets;
    targets.judge(what.c_str(), device > 0 && raw > 0 ? device / raw : -1, FrameOverRawTarget);
    const double deviceCpu = reporter.cpuMedians["BM_VpxPassthroughFrame"];
    const double rawCpu = reporter.cpuMedians["BM_RawTerminalFrame"];
    if (deviceCpu > 0 && rawCpu > 0)
        std::printf("the same, CPU time of the calling thread: %.3f (reported)\n", deviceCpu / rawCpu);
    fixture.reset();
    return targets.exitCode();
}
