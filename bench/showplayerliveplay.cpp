// One 512-channel live-play frame to a connected show player through the
// device library (packet, stuffing, write, reading the acknowledgement),
// beside a raw write of the same stuffed bytes and a raw read of the same
// acknowledgement in one call on the in-process chip bus: the least the chip
// layer can be asked to do for the exchange, so that work per byte on the
// program's side (its packet reader takes a byte per call) shows against
// it. Both chips answer with a peer that only unstuffs what it gets and
// queues the acknowledgement, so the show player's own work is the same on
// both sides. The ratio of the CPU times swings from run to run at this
// size, so it is judged on the median of many repetitions, taking turns:
// at most 1.5, or the program exits non-zero.
//
//   tests/support/netns-run build-bench/bin/bench_showplayerliveplay

#include "cx3usbpacket.h"
#include "fakeftdibus.h"
#include "ftdid2xx.h"
#include "medianreporter.h"
#include "ratiotargets.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "showplayerpeer.h"
#include "usb/cx3device.h"
#include "usb/cx3factory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtEndian>

#include <cstdio>
#include <memory>
#include <string>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;
using namespace ZRRigcore;

namespace {

const quint32 PlayerSerial = 0x0B0B;
const int Channels = 512;
const int Output = 1;
const double FrameOverRawTarget = 1.5;
// The chips keep what is written to them: dropped this often, on both
// sides alike, or a quiet machine's millions of frames fill the memory.
const int ClearEvery = 1024;

// Acknowledges every packet it receives, and keeps the last packet's wire
// bytes and the acknowledgement it queued for it.
class AckPeer : public FtdiChipPeer
{
public:
    QByteArray lastWire;
    QByteArray lastAck;
    bool keepWire = true;

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override
    {
        if (keepWire)
            lastWire.append(bytes);
        for (char c : bytes) {
            if (unstuffer.take(uchar(c)) != Cx3USBUnstuffer::Complete)
                continue;
            static const uchar status[4] = {};
            lastAck = Cx3USBPacket::stuff(
                Cx3USBPacket::build(Cx3USBPacket::AckCode, Cx3USBPacket::sequence(packet), status, sizeof status));
            chip.queueReply(lastAck);
            unstuffer = Cx3USBUnstuffer(packet, sizeof packet);
        }
    }

private:
    uchar packet[2048] = {};
    Cx3USBUnstuffer unstuffer{packet, sizeof packet};
};

struct Fixture {
    FakeFtdiBus bus;
    FakeFtdiChip& playerChip = bus.addChip();
    FakeFtdiChip& rawChip = bus.addChip();
    ShowPlayerPeer player;
    AckPeer playerAcks;
    AckPeer rawAcks;
    Cx3Device* device = nullptr;
    FT_HANDLE rawHandle = nullptr;
    QByteArray frame = QByteArray(Channels, '\0');
    QByteArray wire;
    DWORD ackSize = 0;
    int sent = 0;
    int rawSent = 0;

    Fixture()
    {
        playerChip.setLogging(false);
        rawChip.setLogging(false);
        playerChip.setManufacturerId("QL");
        playerChip.setUserAreaSize(4);
        QByteArray userArea(4, '\0');
        qToLittleEndian(PlayerSerial, userArea.data());
        playerChip.setUserArea(userArea);
        // The real show player answers discovery and connect.
        playerChip.setPeer(&player);
        Rigcore& facade = Rigcore::Instance();
        Cx3Factory* factory = RigcoreTestAccess::cx3Factory(facade);
        factory->queryDevices();
        device = factory->deviceBySerial(PlayerSerial);
        if (!device || facade.usbConnect(device->getUid()) != 1) {
            device = nullptr;
            return;
        }
        // Frames with every byte that needs stuffing among them.
        for (int i = 0; i < Channels; ++i)
            frame[i] = char(i);
        playerChip.setPeer(&playerAcks);
        send();
        wire = playerAcks.lastWire;
        ackSize = DWORD(playerAcks.lastAck.size());
        playerAcks.keepWire = false;
        rawChip.setPeer(&rawAcks);
        rawAcks.keepWire = false;
        FT_Open(1, &rawHandle);
    }

    ~Fixture()
    {
        if (device)
            Rigcore::Instance().usbDisconnect(device->getUid());
        FT_Close(rawHandle);
    }

    bool send()
    {
        if (++sent % ClearEvery == 0)
            playerChip.clearWritten();
        return device->sendBufferByPortIndex(Output, reinterpret_cast<const uchar*>(frame.constData()), Channels);
    }

    bool raw()
    {
        if (++rawSent % ClearEvery == 0)
            rawChip.clearWritten();
        DWORD written = 0;
        if (FT_Write(rawHandle, wire.constData(), DWORD(wire.size()), &written) != FT_OK
            || written != DWORD(wire.size()))
            return false;
        UCHAR ack[64];
        DWORD got = 0;
        return ackSize <= sizeof ack && FT_Read(rawHandle, ack, ackSize, &got) == FT_OK && got == ackSize;
    }
};

std::unique_ptr<Fixture> fixture;

Fixture& shared()
{
    if (!fixture)
        fixture.reset(new Fixture);
    return *fixture;
}

void BM_LivePlayFrame(benchmark::State& state)
{
    Fixture& f = shared();
    if (!f.device) {
        state.SkipWithError("the show player did not connect");
        return;
    }
    for (auto _ : state) {
        const bool ok = f.send();
        if (!ok)
            state.SkipWithError("live play refused");
        benchmark::DoNotOptimize(ok);
    }
}

void BM_RawWriteAndAck(benchmark::State& state)
{
    Fixture& f = shared();
    if (!f.device) {
        state.SkipWithError("the show player did not connect");
        return;
    }
    for (auto _ : state) {
        const bool ok = f.raw();
        if (!ok)
            state.SkipWithError("raw exchange failed");
        benchmark::DoNotOptimize(ok);
    }
}

BENCHMARK(BM_RawWriteAndAck)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);
BENCHMARK(BM_LivePlayFrame)->Repetitions(RepetitionsForAStableMedian)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);
    const double frame = reporter.cpuMedians["BM_LivePlayFrame"];
    const double raw = reporter.cpuMedians["BM_RawWriteAndAck"];
    const std::string what = "512-channel live-play frame (" + std::to_string(shared().wire.size())
        + " stuffed bytes, " + std::to_string(shared().ackSize)
        + "-byte acknowledgement) / raw write and one raw read of the same bytes, CPU, median of "
        + std::to_string(RepetitionsForAStableMedian);
    RatioTargets targets;
    targets.judge(what.c_str(), frame > 0 && raw > 0 ? frame / raw : -1, FrameOverRawTarget);
    fixture.reset();
    return targets.exitCode();
}
