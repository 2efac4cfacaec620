// The tick under All Supplies through the facade, against simulated supplies
// on real sockets: what the facade keeps from tick to tick follows every
// change of a supply (its outputs listed again, its address written or
// moved, the form of its frames), nothing goes to outputs a supply no longer
// has, and the batched sends put the same datagrams on the wire, to the
// same addresses and in the same order, as sends device by device, also
// where the system refuses batches or segmented messages or a batch meets
// a full buffer. The supplies share the simulator's listening socket, so
// what it records is in the order it was sent.

#include "port.h"
#include "raylink/raylinkdevice.h"
#include "raylink/raylinkmovecheck.h"
#include "raylink/rsocket.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "segmentedmessages.h"
#include "simulatedrig.h"
#include "standinfactory.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

using Verdalo::Testing::datagramsIn;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::StandInFactory;
using Verdalo::Testing::SupplyConfig;
using Verdalo::Testing::TestDevice;
using ZRRigcore::RaylinkDevice;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;
using ZRRigcore::RSocket;

namespace {

const quint16 DmxOutType = 0x0101;
const quint16 PortOutType = 0x0108;
const QByteArray PlainVersion = "Simulated supply #RVN-000000-00 R:01";
const QByteArray FullFrameVersion = "Simulated supply # RVN-004412-00 R:00";
const int Channels = 512;
// A full frame of 512 channels: stretched by a third, padded with 0xFF.
const int FullFrameLength = 683;
const quint16 HoldForSync = 4;

QByteArray frameOf(int seed)
{
    QByteArray frame(Channels, '\0');
    for (int i = 0; i < Channels; ++i)
        frame[i] = char((i * 7 + seed) & 0xFF);
    return frame;
}

const uchar* raw(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

QList<SimulatedPort> portsNumbered(const QList<int>& numbers)
{
    QList<SimulatedPort> ports;
    for (int number : numbers) {
        SimulatedPort port;
        port.number = quint8(number);
        ports << port;
    }
    return ports;
}

// Stands in for the system's batch call: passes batches on, and can refuse
// them as a system without the call does or as a full buffer does once, or
// refuse segmented messages from the second call on as a system does that
// cannot send them on the route (the messages before the first segmented
// one go, as the system sends a batch's messages up to the one it refuses).
struct BatchCalls
{
    enum Mode { PassOn, RefuseAlways, FullOnce, RefuseSegments };
    static Mode mode;
    static int refusal;
    static int calls;
    // Datagrams in the largest batch.
    static int largest;
    // Datagrams the system took in batches, segmented messages among them,
    // and calls that offered a segmented message in vain.
    static int datagramsTaken;
    static int segmentedTaken;
    static int segmentsRefused;

    static int send(int descriptor, mmsghdr* messages, unsigned int count, int flags)
    {
        ++calls;
        unsigned int allowed = count;
        int datagrams = 0;
        for (unsigned int i = 0; i < count; ++i) {
            const int carried = datagramsIn(messages[i].msg_hdr);
            if (carried > 1 && mode == RefuseSegments && calls > 1) {
                ++segmentsRefused;
                allowed = i;
                break;
            }
            datagrams += carried;
        }
        largest = qMax(largest, datagrams);
        if (mode == RefuseAlways || (mode == FullOnce && calls == 1) || allowed == 0) {
            errno = mode == RefuseAlways ? ENOSYS : mode == FullOnce ? EAGAIN : refusal;
            return -1;
        }
        const int sent = ::sendmmsg(descriptor, messages, allowed, flags);
        for (int i = 0; i < sent; ++i) {
            const int carried = datagramsIn(messages[i].msg_hdr);
            datagramsTaken += carried;
            segmentedTaken += carried > 1 ? 1 : 0;
        }
        return sent;
    }

    static void install(Mode how, int error = 0)
    {
        mode = how;
        refusal = error;
        calls = 0;
        largest = 0;
        datagramsTaken = 0;
        segmentedTaken = 0;
        segmentsRefused = 0;
        RSocket::installBatchSend(&BatchCalls::send);
    }
};
BatchCalls::Mode BatchCalls::mode = BatchCalls::PassOn;
int BatchCalls::refusal = 0;
int BatchCalls::calls = 0;
int BatchCalls::largest = 0;
int BatchCalls::datagramsTaken = 0;
int BatchCalls::segmentedTaken = 0;
int BatchCalls::segmentsRefused = 0;

// A system that does not know segmented messages.
bool segmentsUnknown(int)
{
    return false;
}

// A device that sends by itself, and does something while a tick is under
// way: on its first frame, once.
class MeddlingDevice : public TestDevice
{
    Q_OBJECT
public:
    using TestDevice::TestDevice;
    std::function<void()> meddle;

    using TestDevice::sendBufferByPortIndex;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override
    {
        if (meddle)
            std::exchange(meddle, nullptr)();
        return TestDevice::sendBufferByPortIndex(portIndex, startCode, buffer, bufferSize);
    }
};

// How a supply changes between two ticks.
enum Change {
    OutputAdded,
    OutputDropped,
    OutputsBeingListed,
    AddressWritten,
    SupplyMoved,
    AddressTaken,
    WaitForSyncOn,
    FullFramesFromNowOn,
    ProtocolOneNow,
};

// What happens while a tick is under way.
enum Meddling { TickInsideTheTick, SupplyDeleted };

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(BatchCalls::Mode)
Q_DECLARE_METATYPE(Meddling)

class FacadeTickTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    // The mixed rig of the comparison between batched and single sends.
    QList<int> mixedRig;
    int protocolOneSupply = -1;
    // Supplies of protocol 1 outside the mixed rig: one with two outputs
    // (the one in the mixed rig has one), one that wants full frames.
    int protocolOneTwoOutputs = -1;
    int protocolOneFullFrames = -1;
    TestDevice* usbDevice = nullptr;
    QStringList addressNames;

    Rigcore& facade() { return rig.facade(); }
    RaylinkSimulator& network() { return rig.simulator(); }

    SimulatedSupply* addOnListener(const SupplyConfig& config)
    {
        SimulatedSupply* supply = network().addSupply(config, RaylinkSimulator::ListenerSocket);
        if (!supply)
            qWarning() << "cannot add a supply:" << network().errorText();
        return supply;
    }

    // A supply on the listening socket, announced; its uid, -1 on failure.
    int discovered(const SupplyConfig& config, SimulatedSupply** added = nullptr)
    {
        SimulatedSupply* supply = addOnListener(config);
        if (!supply || !rig.announce(supply))
            return -1;
        if (added)
            *added = supply;
        return rig.uidOf(config.serial);
    }

    RaylinkDevice* supplyDevice(int uid) { return qobject_cast<RaylinkDevice*>(facade().device(uid)); }

    // The frames the supplies received since the last clear, in the order
    // sent: where each went, its kind, output, flags and length, with its
    // data checked against the frame.
    QStringList framesReceived(const QHash<quint32, QString>& names, const QByteArray& frame)
    {
        QStringList lines;
        for (const ReceivedDatagram& datagram : network().datagrams()) {
            const QString where = names.value(datagram.destination.toIPv4Address(), datagram.destination.toString());
            if (datagram.type() == DmxOutType) {
                lines << where + " DmxOut";
                continue;
            }
            if (datagram.type() != PortOutType)
                continue;
            const int length = datagram.u16At(20);
            QByteArray expected = frame;
            if (length > frame.size())
                expected.append(QByteArray(length - frame.size(), char(0xFF)));
            if (datagram.data.mid(24) != expected)
                lines << where + " wrong data";
            lines << QStringLiteral("%1 output %2 flags %3 length %4")
                         .arg(where)
                         .arg(int(quint8(datagram.data.at(16))))
                         .arg(datagram.u16At(18))
                         .arg(length);
        }
        return lines;
    }

    // Every datagram the supplies received since the last clear, in order,
    // byte for byte with its destination.
    QStringList datagramsReceived()
    {
        QStringList lines;
        for (const ReceivedDatagram& datagram : network().datagrams())
            lines << datagram.destination.toString() + " " + QString::fromLatin1(datagram.data.toHex());
        return lines;
    }

    // The tick, then the wait until the supplies have received it.
    bool tick(const QList<int>& uids, const QByteArray& frame, SimulatedSupply* last)
    {
        network().clearDatagrams();
        facade().sendBufferToEveryOutput(uids, 0, raw(frame), frame.size());
        return network().flush(last->index());
    }

    QStringList expectedFrames(const QString& where, const QList<int>& outputs, int flags, int length)
    {
        QStringList lines;
        for (int output : outputs)
            lines << QStringLiteral("%1 output %2 flags %3 length %4").arg(where).arg(output).arg(flags).arg(length);
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));

        // 2 outputs each but where said otherwise; a supply of protocol 1
        // (its DmxOut assembled as the tick reaches it) among them, and a
        // device that sends by itself breaking the runs of datagrams, which
        // span several batches.
        quint32 serial = 0x80A00000u;
        const auto plain = [&](int outputs) {
            SupplyConfig config = rig.nextSupply(++serial, PlainVersion);
            config.ports = portsNumbered(outputs == 3 ? QList<int>{1, 2, 3} : QList<int>{1, 2});
            return config;
        };
        for (int i = 0; i < 40; ++i)
            mixedRig << discovered(plain(2));
        protocolOneSupply = discovered(rig.nextSupply(++serial, PlainVersion, 1));
        mixedRig << protocolOneSupply;
        for (int i = 0; i < 20; ++i)
            mixedRig << discovered(plain(2));
        usbDevice = new TestDevice(this);
        usbDevice->setTypes(2, 5);
        usbDevice->addOutput(1);
        usbDevice->addOutput(2);
        RigcoreTestAccess::addDevice(facade(), usbDevice);
        mixedRig << usbDevice->getUid();
        mixedRig << discovered(rig.nextSupply(++serial, FullFrameVersion));
        mixedRig << discovered(plain(2));
        QVERIFY(facade().setDeviceProperty(mixedRig.last(), QStringLiteral("wait_for_sync"), true));
        mixedRig << discovered(plain(3));
        for (int i = 0; i < 20; ++i)
            mixedRig << discovered(plain(2));
        QVERIFY(!mixedRig.contains(-1));
        // Protocol-1 supplies of this range of serials have two outputs.
        protocolOneTwoOutputs = discovered(rig.nextSupply(0x30000001u, PlainVersion, 1));
        protocolOneFullFrames = discovered(rig.nextSupply(++serial, FullFrameVersion, 1));
        QVERIFY(protocolOneTwoOutputs >= 0 && protocolOneFullFrames >= 0);
        QCOMPARE(facade().getDeviceMaxPortNumber(protocolOneTwoOutputs), 2);
    }

    void init() { network().clearDatagrams(); }

    void cleanup()
    {
        RSocket::installBatchSend(nullptr);
        RSocket::installSegmentCheck(nullptr);
    }

    // Between two ticks of the same list a supply changes; the second tick
    // goes where the supply is now and to the outputs it has now, and the
    // supply after it in the list is served as before.
    void planFollowsTheSupply_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected");

        const QStringList neighbour = expectedFrames("next", {1, 2}, 0, Channels);
        QTest::newRow("port discovery lists one more output")
            << OutputAdded << expectedFrames("supply", {1, 2, 3}, 0, Channels) + neighbour;
        QTest::newRow("port discovery lists fewer outputs")
            << OutputDropped << expectedFrames("supply", {2}, 0, Channels) + neighbour;
        QTest::newRow("outputs being listed again") << OutputsBeingListed << neighbour;
        QTest::newRow("address written by the program")
            << AddressWritten << expectedFrames("new address", {1, 2}, 0, Channels) + neighbour;
        QTest::newRow("supply moved to another address")
            << SupplyMoved << expectedFrames("new address", {1, 2}, 0, Channels) + neighbour;
        QTest::newRow("the next supply took the address of the supply, which has gone")
            << AddressTaken << expectedFrames("supply", {1, 2}, 0, Channels);
        QTest::newRow("frames held for the sync")
            << WaitForSyncOn << expectedFrames("supply", {1, 2}, HoldForSync, Channels) + neighbour;
        QTest::newRow("full frames from now on")
            << FullFramesFromNowOn << expectedFrames("supply", {1, 2}, 0, FullFrameLength) + neighbour;
        QTest::newRow("protocol 1 from now on")
            << ProtocolOneNow << QStringList{"supply DmxOut", "supply DmxOut"} + neighbour;
    }

    void planFollowsTheSupply()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);

        SimulatedSupply* supply = nullptr;
        SimulatedSupply* next = nullptr;
        SupplyConfig config = rig.nextSupply(0x80B00000u + quint32(network().supplyCount()), PlainVersion);
        config.ports = portsNumbered({1, 2});
        const int uid = discovered(config, &supply);
        SupplyConfig nextConfig = rig.nextSupply(0x80C00000u + quint32(network().supplyCount()), PlainVersion);
        nextConfig.ports = portsNumbered({1, 2});
        const int nextUid = discovered(nextConfig, &next);
        QVERIFY(uid >= 0 && nextUid >= 0);
        const SupplyConfig elsewhere = rig.nextSupply(0, PlainVersion);
        QHash<quint32, QString> names{{config.address.toIPv4Address(), QStringLiteral("supply")},
                                      {nextConfig.address.toIPv4Address(), QStringLiteral("next")},
                                      {elsewhere.address.toIPv4Address(), QStringLiteral("new address")}};

        const QList<int> uids{uid, nextUid};
        const QByteArray first = frameOf(1);
        QVERIFY(tick(uids, first, next));
        QCOMPARE(framesReceived(names, first),
                 expectedFrames("supply", {1, 2}, 0, Channels) + expectedFrames("next", {1, 2}, 0, Channels));

        RaylinkDevice* device = supplyDevice(uid);
        QVERIFY(device);
        switch (change) {
        case OutputAdded:
        case OutputDropped:
            supply->config().ports = portsNumbered(change == OutputAdded ? QList<int>{1, 2, 3} : QList<int>{2});
            facade().discoverPorts(uid);
            QVERIFY(rig.settle(supply));
            QCOMPARE(facade().getDeviceMaxPortNumber(uid), supply->config().ports.size());
            break;
        case OutputsBeingListed:
            // The outputs are gone until the supply's answer arrives.
            facade().discoverPorts(uid);
            break;
        case AddressWritten:
            supply->config().followsSetIP = true;
            QVERIFY(facade().setDeviceProperty(uid, QStringLiteral("ip"), elsewhere.address.toString()));
            break;
        case SupplyMoved: {
            // The supply answers from its new address only.
            supply->config().answersDiscovery = false;
            SupplyConfig moved = elsewhere;
            moved.mac = config.mac;
            moved.serial = config.serial;
            moved.ports = config.ports;
            SimulatedSupply* movedSupply = addOnListener(moved);
            QVERIFY(movedSupply);
            QVERIFY(rig.announce(movedSupply));
            QTRY_COMPARE_WITH_TIMEOUT(device->ipText(), elsewhere.address.toString(),
                                      4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
            QVERIFY(rig.settle(movedSupply));
            break;
        }
        case AddressTaken: {
            // The supply is gone and the next one answers at its address
            // only: the next one's frames go there, and none for the gone
            // supply, whose outputs are not the ones there now.
            SupplyConfig taken = nextConfig;
            taken.address = config.address;
            supply->config() = taken;
            next->config().answersDiscovery = false;
            QVERIFY(rig.announce(supply));
            QTRY_COMPARE_WITH_TIMEOUT(supplyDevice(nextUid)->ipText(), config.address.toString(),
                                      4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
            QVERIFY(rig.settle(supply));
            QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), false);
            break;
        }
        case WaitForSyncOn:
            QVERIFY(facade().setDeviceProperty(uid, QStringLiteral("wait_for_sync"), true));
            break;
        case FullFramesFromNowOn:
            device->setVersionString(QString::fromLatin1(FullFrameVersion), false);
            break;
        case ProtocolOneNow:
            device->setProtocolVersion(1, false);
            break;
        }

        const QByteArray second = frameOf(2);
        QVERIFY(tick(uids, second, change == AddressTaken ? supply : next));
        QCOMPARE(framesReceived(names, second), expected);
        if (change == OutputsBeingListed)
            QVERIFY(rig.settle(supply));
    }

    // The same tick of a mixed rig, once with the facade's plan and once
    // device by device: the same datagrams, byte for byte, to the same
    // addresses in the same order.
    void batchedSendsMatchSingleSends_data()
    {
        QTest::addColumn<BatchCalls::Mode>("mode");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("segmentsKnown");
        QTest::newRow("batches taken") << BatchCalls::PassOn << 0 << true;
        QTest::newRow("batches refused by the system") << BatchCalls::RefuseAlways << 0 << true;
        QTest::newRow("a batch meets a full buffer") << BatchCalls::FullOnce << 0 << true;
        QTest::newRow("segments refused: no checksum offload on the route")
            << BatchCalls::RefuseSegments << int(EIO) << true;
        QTest::newRow("segments refused: invalid") << BatchCalls::RefuseSegments << int(EINVAL) << true;
        QTest::newRow("segments refused: option unknown") << BatchCalls::RefuseSegments << int(ENOPROTOOPT) << true;
        QTest::newRow("segments refused: a full buffer, only for the moment")
            << BatchCalls::RefuseSegments << int(EAGAIN) << true;
        QTest::newRow("a system without segments") << BatchCalls::PassOn << 0 << false;
    }

    void batchedSendsMatchSingleSends()
    {
        QFETCH(BatchCalls::Mode, mode);
        QFETCH(int, refusal);
        QFETCH(bool, segmentsKnown);
        SimulatedSupply* last = network().supply(network().supplyCount() - 1);
        const QByteArray frame = frameOf(3);

        usbDevice->frames.clear();
        for (const int uid : qAsConst(mixedRig))
            QVERIFY(facade().sendBufferToEveryOutput(uid, 0, raw(frame), frame.size()));
        QVERIFY(network().flush(last->index()));
        const QStringList singly = datagramsReceived();
        QCOMPARE(usbDevice->frames.size(), 2);

        BatchCalls::install(mode, refusal);
        if (!segmentsKnown)
            RSocket::installSegmentCheck(&segmentsUnknown);
        usbDevice->frames.clear();
        QVERIFY(tick(mixedRig, frame, last));
        const QStringList batched = datagramsReceived();

        // Every datagram arrived on its own, segmented or not, as sent one by
        // one.
        QCOMPARE(batched.size(), singly.size());
        QCOMPARE(batched, singly);
        QCOMPARE(usbDevice->frames.size(), 2);
        const int portOuts = network().countOfType(PortOutType);
        QVERIFY(portOuts > 2 * RSocket::MaxBatch);
        // The supply of protocol 1 goes in the batches too.
        QCOMPARE(network().countOfType(DmxOutType), 1);
        const int frames = portOuts + 1;
        QVERIFY(BatchCalls::largest <= RSocket::MaxBatch);
        switch (mode) {
        case BatchCalls::PassOn:
            // Two runs (broken by the device that sends by itself), each in
            // batches of up to 64 datagrams; the first run is longer than
            // one batch. Each supply's outputs go as one
            // segmented message where the system knows them.
            QCOMPARE(BatchCalls::largest, RSocket::MaxBatch);
            QVERIFY(BatchCalls::calls <= 3 + portOuts / RSocket::MaxBatch);
            QCOMPARE(BatchCalls::datagramsTaken, frames);
            if (segmentsKnown)
                QVERIFY(BatchCalls::segmentedTaken >= portOuts / 3);
            else
                QCOMPARE(BatchCalls::segmentedTaken, 0);
            break;
        case BatchCalls::RefuseAlways:
            // Refused once segmented and once not; the rest of the datagrams
            // go one at a time without asking again.
            QCOMPARE(BatchCalls::calls, 2);
            break;
        case BatchCalls::FullOnce:
            // A full buffer is no refusal: batching goes on, segmented.
            QVERIFY(BatchCalls::calls > 1);
            QCOMPARE(BatchCalls::largest, RSocket::MaxBatch);
            QCOMPARE(BatchCalls::datagramsTaken, frames);
            QVERIFY(BatchCalls::segmentedTaken > 0);
            break;
        case BatchCalls::RefuseSegments:
            // The first batches went segmented; the one refused went again
            // unsegmented, and batching goes on. A refusal switches
            // segments off for good; a full buffer does not.
            QVERIFY(BatchCalls::segmentedTaken > 0);
            QCOMPARE(BatchCalls::datagramsTaken, frames);
            if (refusal == EAGAIN)
                QVERIFY(BatchCalls::segmentsRefused > 1);
            else
                QCOMPARE(BatchCalls::segmentsRefused, 1);
            break;
        }

        // A later tick, with the system's calls back, is batched and
        // segmented again.
        RSocket::installBatchSend(nullptr);
        RSocket::installSegmentCheck(nullptr);
        QVERIFY(tick(mixedRig, frame, last));
        QCOMPARE(datagramsReceived(), singly);
    }

    // Every other tick path (one output of every supply, the outputs of the
    // one selected, supplies of protocol 1) through the facade's plan, and
    // the same frames sent output by output as before: the same datagrams,
    // byte for byte, to the same addresses in the same order, and the
    // supplies' datagrams went in batches. A DmxOut carries what every
    // output of its supply holds, so the outputs are first given another
    // frame before each way. A DmxOut's channels follow from its supply's
    // outputs (their node counts and types) and the frame's length: the
    // protocol-1 rows change them.
    void everyTickPathMatchesSingleSends_data()
    {
        QTest::addColumn<QString>("controllers");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<int>("frameLength");
        QTest::newRow("every supply, the second output") << "every" << 1 << "" << Channels;
        QTest::newRow("every supply, the first output") << "every" << 0 << "" << Channels;
        QTest::newRow("every supply, an output one supply has") << "every" << 2 << "" << Channels;
        QTest::newRow("one supply, every output") << "one" << -1 << "" << Channels;
        QTest::newRow("one supply, its second output") << "one" << 1 << "" << Channels;
        QTest::newRow("a supply of protocol 1, every output") << "protocol 1" << -1 << "" << Channels;
        QTest::newRow("a supply of protocol 1, its first output") << "protocol 1" << 0 << "" << Channels;
        QTest::newRow("protocol 1, two outputs") << "protocol 1 two outputs" << -1 << "" << Channels;
        QTest::newRow("protocol 1, two outputs, the second") << "protocol 1 two outputs" << 1 << "" << Channels;
        QTest::newRow("protocol 1, outputs with few nodes")
            << "protocol 1 two outputs" << -1 << "few nodes" << Channels;
        QTest::newRow("protocol 1, a short frame cuts the second output")
            << "protocol 1 two outputs" << -1 << "few nodes" << 200;
        QTest::newRow("protocol 1, the second output, a short frame")
            << "protocol 1 two outputs" << 1 << "few nodes" << 200;
        QTest::newRow("protocol 1, the first output not discoverable")
            << "protocol 1 two outputs" << -1 << "first not discoverable" << Channels;
        QTest::newRow("protocol 1, an empty frame") << "protocol 1 two outputs" << -1 << "few nodes" << 0;
        QTest::newRow("protocol 1, a single output, a short frame") << "protocol 1" << -1 << "" << 100;
        QTest::newRow("protocol 1, full frames, a short frame") << "protocol 1 full frames" << -1 << "" << 100;
    }

    void everyTickPathMatchesSingleSends()
    {
        QFETCH(QString, controllers);
        QFETCH(int, portIndex);
        QFETCH(QString, outputs);
        QFETCH(int, frameLength);
        const QList<int> uids = controllers == "every" ? mixedRig
            : controllers == "one"                    ? QList<int>{mixedRig.at(3)}
            : controllers == "protocol 1 full frames" ? QList<int>{protocolOneFullFrames}
            : controllers == "protocol 1 two outputs" ? QList<int>{protocolOneTwoOutputs}
                                                      : QList<int>{protocolOneSupply};
        SimulatedSupply* last = network().supply(network().supplyCount() - 1);
        const QByteArray before = frameOf(7);
        const QByteArray frame = frameOf(8).left(frameLength);

        // The outputs as the row wants them, as discovered again afterwards.
        RaylinkDevice* device = supplyDevice(uids.first());
        QVERIFY(device);
        ZRRigcore::Port* firstOutput = device->getPortByIndex(0);
        ZRRigcore::Port* secondOutput = device->getPortByIndex(1);
        const uint nodes[2] = {firstOutput->nodeCount(), secondOutput ? secondOutput->nodeCount() : 0};
        const uchar firstType = firstOutput->portType();
        const auto asDiscovered = qScopeGuard([&] {
            firstOutput->setNodeCount(nodes[0]);
            firstOutput->setPortType(firstType);
            if (secondOutput)
                secondOutput->setNodeCount(nodes[1]);
        });
        if (outputs == "few nodes") {
            // 120 and 90 channels.
            firstOutput->setNodeCount(40);
            secondOutput->setNodeCount(30);
        } else if (outputs == "first not discoverable") {
            firstOutput->setPortType(2);
        }
        const auto giveEveryOutput = [&](const QByteArray& bytes) {
            for (const int uid : uids)
                facade().sendBufferToEveryOutput(uid, 0, raw(bytes), bytes.size());
            QVERIFY(network().flush(last->index()));
            network().clearDatagrams();
            usbDevice->frames.clear();
        };

        giveEveryOutput(before);
        for (const int uid : uids) {
            if (portIndex < 0)
                facade().sendBufferToEveryOutput(uid, 0, raw(frame), frame.size());
            else
                facade().sendBuffer(uid, portIndex, 0, raw(frame), frame.size());
        }
        QVERIFY(network().flush(last->index()));
        const QStringList singly = datagramsReceived();
        const int usbFrames = usbDevice->frames.size();
        QVERIFY(!singly.isEmpty());

        giveEveryOutput(before);
        BatchCalls::install(BatchCalls::PassOn, 0);
        if (portIndex < 0)
            QVERIFY(facade().sendBufferToEveryOutput(uids, 0, raw(frame), frame.size()));
        else
            QVERIFY(facade().sendBufferToOutput(uids, portIndex, 0, raw(frame), frame.size()));
        QVERIFY(network().flush(last->index()));
        QCOMPARE(datagramsReceived(), singly);
        QCOMPARE(usbDevice->frames.size(), usbFrames);
        QCOMPARE(BatchCalls::datagramsTaken, singly.size());
        if (singly.size() > 1)
            QVERIFY(BatchCalls::calls < singly.size());
    }

    // Something changes while a tick is under way, inside the send of a
    // device that sends by itself: a tick started there, or a supply later
    // in the list that goes away. The tick under way goes on with the
    // frame it was given and sends nothing to a device that is gone.
    void aTickMeetsAChangeMadeDuringIt_data()
    {
        QTest::addColumn<Meddling>("meddling");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a tick started inside the tick")
            << TickInsideTheTick
            << QStringList{"before 1", "before 1", "inner 2", "inner 2", "after 1", "after 1"};
        QTest::newRow("a supply later in the list deleted")
            << SupplyDeleted << QStringList{"before 1", "before 1"};
    }

    void aTickMeetsAChangeMadeDuringIt()
    {
        QFETCH(Meddling, meddling);
        QFETCH(QStringList, expected);

        QHash<quint32, QString> names;
        const auto supplyCalled = [&](const QString& name) {
            SupplyConfig config = rig.nextSupply(0x80D00000u + quint32(network().supplyCount()), PlainVersion);
            config.ports = portsNumbered({1, 2});
            names.insert(config.address.toIPv4Address(), name);
            return config;
        };
        const int before = discovered(supplyCalled(QStringLiteral("before")));
        const int inner = discovered(supplyCalled(QStringLiteral("inner")));
        QVERIFY(before >= 0 && inner >= 0);

        // A supply the test may delete: a device of a stand-in factory on
        // the same endpoint, registered with the facade.
        StandInFactory standIn(&rig.endpoint());
        const SupplyConfig afterConfig = supplyCalled(QStringLiteral("after"));
        SimulatedSupply* afterSupply = addOnListener(afterConfig);
        QVERIFY(afterSupply);
        RaylinkDevice* after = standIn.createDevice(afterConfig);
        standIn.answerDiscovery(after, afterConfig);
        QVERIFY(rig.settle(afterSupply));
        QCOMPARE(after->getNumberOfPorts(), 2);
        RigcoreTestAccess::addDevice(facade(), after);

        auto* meddler = new MeddlingDevice(this);
        meddler->setTypes(2, 5);
        meddler->addOutput(1);
        RigcoreTestAccess::addDevice(facade(), meddler);

        const QList<int> uids{before, meddler->getUid(), after->getUid()};
        const QByteArray outer = frameOf(1);
        const QByteArray nested = frameOf(2);
        // The plan is made before the tick that meets the change.
        QVERIFY(tick(uids, outer, afterSupply));
        meddler->meddle = [&] {
            if (meddling == TickInsideTheTick)
                facade().sendBufferToEveryOutput(QList<int>{inner}, 0, raw(nested), nested.size());
            else
                delete after;
        };
        QVERIFY(tick(uids, outer, afterSupply));

        QStringList received;
        for (const ReceivedDatagram& datagram : network().datagramsOfType(PortOutType)) {
            const QByteArray data = datagram.data.mid(24);
            received << names.value(datagram.destination.toIPv4Address()) + (data == outer ? " 1" : data == nested ? " 2" : " ?");
        }
        QCOMPARE(received, expected);
        if (meddling == TickInsideTheTick)
            delete after;
    }
};

VERDALO_TEST_MAIN(FacadeTickTest)
#include "tst_facadetick.moc"
