// DMX output of a Raylink device as a simulated supply receives it: DmxOut
// for protocol 1 (one frame for the whole device, the outputs' data one after
// another) and PortOut for protocol 2, full frames, the frames refused, the
// identify frame, and the version text that switches full frames on.

#include "messagecapture.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylinksimulator.h"
#include "sleeprecorder.h"
#include "standinfactory.h"
#include "testenvironment.h"

#include <QtTest>

using Verdalo::Testing::DmxOutFrame;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::StandInFactory;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Port;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkDevice;

#ifdef __SANITIZE_ADDRESS__
// Declared by hand, so the signature and the C linkage must match the sanitizer runtime's own. The
// result is above zero when the hooks were accepted, which framesAllocateNothing() checks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

#ifdef __SANITIZE_ADDRESS__
// Heap allocations made by this thread while counting is on.
thread_local bool countingAllocations = false;
// Reset by allocationsOf before each counted run. Being thread-local, like the flag, it leaves out
// what other threads allocate meanwhile.
thread_local int allocations = 0;
// Runs inside the allocator for heap allocations of the whole process once installed, so it must
// not allocate itself or it would call itself again.
void countAllocation(const volatile void*, size_t)
{
    if (countingAllocations)
        ++allocations;
}
// The hooks are installed as a pair; frees don't matter to the count.
void ignoreFree(const volatile void*) {}
#endif

const char* const Supply = "10.1.2.3";
// Where a supply given a new address answers.
const char* const MovedSupply = "10.1.2.4";
// Version texts of a supply with ordinary frames and of one with full frames.
const QString PlainVersion = QStringLiteral("Supply #RVN-000000-00 R:01");
// What counts is the text after "#" and one dropped character: here the blank goes and
// "RVN-004412-00 R:00" remains. PlainVersion has no blank there and loses its "R" instead.
const QString FullFrameVersion = QStringLiteral("Supply # RVN-004412-00 R:00");
// Lies outside the 16-bit start codes, so send() can tell "none given" from an explicit 0.
const int Slot80 = -1; // the frame is sent without a start code

// Numbers start at 1, while the port index used for sending starts at 0. A node takes three
// channels, so 10 nodes fill 30 bytes of a protocol 1 frame.
struct Output
{
    int number;
    int type;
    int nodes;
};
using Outputs = QList<Output>;

// Byte i is the low 8 bits of i * seed + 1: seed 7 gives 1, 8, 15 and so on. A shorter pattern is
// the beginning of a longer one with the same seed, which the rows for cut and padded frames rely
// on. Different seeds agree in the first byte, so it takes two bytes or more to tell them apart.
QByteArray pattern(int length, int seed)
{
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char(i * seed + 1);
    return data;
}

QByteArray zeros(int length)
{
    return QByteArray(length, '\0');
}

// Points into the array without copying, so the array must outlive the call that uses the pointer.
// An empty array still gives a pointer that is not null.
const uchar* raw(const QByteArray& data)
{
    return reinterpret_cast<const uchar*>(data.constData());
}

// A received DMX frame in one comparable line.
QString dmxOutLine(const DmxOutFrame& f)
{
    return QStringLiteral("DmxOut sc=%1 value=%2 universe=%3 data=%4")
        .arg(f.startCode, 2, 16, QLatin1Char('0'))
        .arg(f.value)
        .arg(f.universe, 8, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(f.channels.toHex()));
}

// The start code has four hex digits here and two in a DmxOut line, after the width of the field.
// The leading word makes a frame of the wrong kind fail the comparison too.
QString portOutLine(const PortOutFrame& f)
{
    return QStringLiteral("PortOut port=%1 flags=%2 length=%3 sc=%4 universe=%5 data=%6")
        .arg(f.port)
        .arg(f.flags)
        .arg(f.length)
        .arg(f.startCode, 4, 16, QLatin1Char('0'))
        .arg(f.universe, 8, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(f.channels.toHex()));
}

// Fields not set here keep the values a new DmxOutFrame starts with. The universe is expected with
// all bits set, as the device is given none.
QString expectDmxOut(int startCode, const QByteArray& data)
{
    DmxOutFrame f;
    f.startCode = quint8(startCode);
    f.universe = 0xFFFFFFFFu;
    f.channels = data;
    return dmxOutLine(f);
}

// The length is taken from the data, so padding has to be part of the data passed: 300 bytes plus
// 100 of padding expect length=400.
QString expectPortOut(int port, int flags, int startCode, const QByteArray& data)
{
    PortOutFrame f;
    f.port = quint8(port);
    f.flags = quint16(flags);
    f.length = quint16(data.size());
    f.startCode = quint16(startCode);
    f.universe = 0xFFFFFFFFu;
    f.channels = data;
    return portOutLine(f);
}

} // namespace

// Lets addColumn and QFETCH carry the list in a QVariant. The macro specialises a Qt template and
// so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outputs)

class RaylinkDeviceOutputTest : public QObject
{
    Q_OBJECT

    RaylinkSimulator simulator;
    // Remade for each test row by init() and given to the factory, so it must outlive the factory.
    Raylink* endpoint = nullptr;
    StandInFactory* factory = nullptr;
    // Made first and deleted last, so it is in place during the whole life of the endpoint, the
    // factory and the device.
    SleepRecorder* sleeps = nullptr;
    // Comes from the factory, and cleanup() does not delete it separately. Each row needs a new
    // one: full frames stay on once a version text has switched them on, and would carry over into
    // the next row.
    RaylinkDevice* device = nullptr;

    // Used both for the simulated supply and for the device, so that the two agree on the address.
    static SupplyConfig supplyConfig()
    {
        SupplyConfig config = SupplyConfig::numbered(1);
        config.address = QHostAddress(QString::fromLatin1(Supply));
        return config;
    }

    // The outputs are added in list order, and that order gives the index for send(): the first
    // entry is index 0 whatever its number.
    void giveOutputs(int protocol, const Outputs& outputs)
    {
        device->setProtocolVersion(quint16(protocol), false);
        for (const Output& output : outputs) {
            device->setPortTypeForPortNumber(output.number, uchar(output.type), false);
            device->setNodeCountForPortNumber(output.number, output.nodes, false);
        }
    }

    // The DMX frames the supply received, in the order sent.
    QStringList receivedFrames()
    {
        // A failed flush gives a line of text instead of an empty list, because refused() takes an
        // empty list as proof that nothing was sent.
        if (!simulator.flush())
            return {QStringLiteral("supply did not answer")};
        QStringList lines;
        // Datagrams that are neither kind of DMX frame are passed over, so other traffic does not
        // disturb the counts.
        for (const auto& datagram : simulator.datagrams()) {
            DmxOutFrame dmxOut;
            PortOutFrame portOut;
            if (DmxOutFrame::parse(datagram, &dmxOut))
                lines << dmxOutLine(dmxOut);
            else if (PortOutFrame::parse(datagram, &portOut))
                lines << portOutLine(portOut);
        }
        return lines;
    }

    // Picks between the two overloads. Leaving the start code out is not the same as giving one:
    // the device then chooses it by output type, for example FFF0 for type 3 under protocol 2.
    bool send(int portIndex, int startCode, const QByteArray& frame)
    {
        if (startCode == Slot80)
            return device->sendBufferByPortIndex(portIndex, raw(frame), frame.size());
        return device->sendBufferByPortIndex(portIndex, uint(startCode), raw(frame), frame.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
        QVERIFY2(simulator.addSupply(supplyConfig()), qPrintable(simulator.errorText()));
        // Added second, which makes it index 1 when a test asks for the datagrams of one supply.
        SupplyConfig moved = SupplyConfig::numbered(2);
        moved.address = QHostAddress(QString::fromLatin1(MovedSupply));
        QVERIFY2(simulator.addSupply(moved), qPrintable(simulator.errorText()));
    }

    void init()
    {
        sleeps = new SleepRecorder;
        endpoint = new Raylink;
        factory = new StandInFactory(endpoint);
        device = factory->createDevice(supplyConfig());
        // Takes in whatever arrived while the device was made and drops it, so that a row can
        // compare exact frame counts.
        QVERIFY(simulator.flush());
        simulator.clearDatagrams();
    }

    // QtTest also calls this after a failed row, so the deletions belong here and not at the end
    // of the tests. The order is the reverse of init().
    void cleanup()
    {
        delete factory;
        delete endpoint;
        delete sleeps;
        simulator.clearDatagrams();
    }

    void frames_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<Outputs>("outputs");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("waitForSync");
        QTest::addColumn<QByteArray>("earlierFrame"); // sent to output index 0 first
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("startCode");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("expected");

        // 170 nodes are 510 channels, yet a protocol 1 frame for this single output may fill all
        // 512.
        const Outputs one = {{1, 3, 170}};
        // 30 and 60 channels: in a shared universe output 2 begins at byte 30 and ends before byte
        // 90.
        const Outputs tenAndTwenty = {{1, 3, 10}, {2, 3, 20}};
        const Outputs plainAndLumavet = {{1, 1, 170}, {2, 3, 170}};
        const QByteArray none;
        const QByteArray a512 = pattern(512, 3);

        QTest::newRow("p1, one output, 24 channels")
            << 1 << one << PlainVersion << false << none << 0 << Slot80 << pattern(24, 7)
            << expectDmxOut(0, pattern(24, 7));
        QTest::newRow("p1, one output, 512 channels")
            << 1 << one << PlainVersion << false << none << 0 << Slot80 << pattern(512, 7)
            << expectDmxOut(0, pattern(512, 7));
        // All 2048 bytes are accepted, as this is the size of the aggregate buffer, but just the
        // first 512 go out. One byte more is refused, see refused_data().
        QTest::newRow("p1, a longer frame is cut to one universe")
            << 1 << one << PlainVersion << false << none << 0 << Slot80 << pattern(2048, 7)
            << expectDmxOut(0, pattern(512, 7));
        QTest::newRow("p1, full frame pads 24 channels with zeros")
            << 1 << one << FullFrameVersion << false << none << 0 << Slot80 << pattern(24, 7)
            << expectDmxOut(0, pattern(24, 7) + zeros(488));
        // The earlier frame filled all 512 bytes. Bytes 24 to 511 must now be zero and not what is
        // left of it.
        QTest::newRow("p1, full frame: zeros where a longer frame was")
            << 1 << one << FullFrameVersion << false << a512 << 0 << Slot80 << pattern(24, 7)
            << expectDmxOut(0, pattern(24, 7) + zeros(488));
        // 0x1DE & 0xFF is 0xDE.
        QTest::newRow("p1, start code: its low 8 bits") << 1 << one << PlainVersion << false << none << 0 << 0x1DE
                                                        << pattern(3, 7) << expectDmxOut(0xDE, pattern(3, 7));
        // Output 1 keeps the 30 bytes of the earlier frame although this one goes to output 2.
        // Output 2 takes 60 of the 512 bytes given, and the rest is zero: 30 + 60 + 422 = 512.
        QTest::newRow("p1, outputs of 10 and 20 nodes: one universe, output 1 first")
            << 1 << tenAndTwenty << PlainVersion << false << a512 << 1 << Slot80 << pattern(512, 7)
            << expectDmxOut(0, a512.left(30) + pattern(60, 7) + zeros(422));
        // The 40 bytes of the frame set the length of the whole datagram, not 30 + 40. After
        // output 1's 30 bytes there is room for the first 10 of output 2.
        QTest::newRow("p1, several outputs: the frame's length counts")
            << 1 << tenAndTwenty << PlainVersion << false << a512 << 1 << Slot80 << pattern(40, 7)
            << expectDmxOut(0, (a512.left(30) + pattern(40, 7)).left(40));
        // The same frame with the length fixed at 512: 30 bytes of output 1, 40 given for output
        // 2, 20 zeros to the end of its 60, and 422 for the unused rest.
        QTest::newRow("p1, several outputs, full frame")
            << 1 << tenAndTwenty << FullFrameVersion << false << a512 << 1 << Slot80 << pattern(40, 7)
            << expectDmxOut(0, a512.left(30) + pattern(40, 7) + zeros(20) + zeros(422));
        // Output 1 has type 2 and takes no room, so output 2 starts at byte 0: 60 + 452 = 512.
        // Sending to output 1 still succeeds and puts a frame on the wire, which the count of two
        // in frames() includes.
        QTest::newRow("p1, an output that is not discoverable is left out")
            << 1 << Outputs{{1, 2, 10}, {2, 3, 20}} << PlainVersion << false << a512 << 1 << Slot80 << pattern(512, 7)
            << expectDmxOut(0, pattern(60, 7) + zeros(452));
        QTest::newRow("p2, PortOut to the output's own number")
            << 2 << plainAndLumavet << PlainVersion << false << none << 0 << Slot80 << pattern(45, 7)
            << expectPortOut(1, 0, 0, pattern(45, 7));
        QTest::newRow("p2, a Lumavet output takes start code FFF0")
            << 2 << plainAndLumavet << PlainVersion << false << none << 1 << Slot80 << pattern(45, 7)
            << expectPortOut(2, 0, 0xFFF0, pattern(45, 7));
        // A start code given by the caller replaces the FFF0 this output would get, and PortOut
        // carries all 16 bits of it.
        QTest::newRow("p2, the 16-bit start code given")
            << 2 << plainAndLumavet << PlainVersion << false << none << 1 << 0x1234 << pattern(45, 7)
            << expectPortOut(2, 0, 0x1234, pattern(45, 7));
        // Waiting for the sync shows as the value 4 in the flags; the data goes out at once and
        // unchanged.
        QTest::newRow("p2, waiting for the sync")
            << 2 << plainAndLumavet << PlainVersion << true << none << 0 << Slot80 << pattern(45, 7)
            << expectPortOut(1, 4, 0, pattern(45, 7));
        // A full frame adds a third of the length in FF bytes: 300 / 3 = 100. Under protocol 1 the
        // padding is zeros up to 512 instead.
        QTest::newRow("p2, full frame: 300 channels go out as 400")
            << 2 << plainAndLumavet << FullFrameVersion << false << none << 0 << Slot80 << pattern(300, 7)
            << expectPortOut(1, 0, 0, pattern(300, 7) + QByteArray(100, char(0xFF)));
        // 512 * 4 / 3 is 682.67 and becomes 683, so 171 bytes are added.
        QTest::newRow("p2, full frame rounds up")
            << 2 << plainAndLumavet << FullFrameVersion << false << none << 0 << Slot80 << pattern(512, 7)
            << expectPortOut(1, 0, 0, pattern(512, 7) + QByteArray(171, char(0xFF)));
        QTest::newRow("p2, the longest frame")
            << 2 << plainAndLumavet << PlainVersion << false << none << 0 << Slot80 << pattern(2024, 7)
            << expectPortOut(1, 0, 0, pattern(2024, 7));
        // 1518 * 4 / 3 is exactly 2024, the most a PortOut takes, so the limit for full frames is
        // 1518.
        QTest::newRow("p2, the longest full frame")
            << 2 << plainAndLumavet << FullFrameVersion << false << none << 0 << Slot80 << pattern(1518, 7)
            << expectPortOut(1, 0, 0, pattern(1518, 7) + QByteArray(506, char(0xFF)));
        // Length zero is a frame like any other under protocol 2 and is sent with length=0.
        QTest::newRow("p2, an empty frame")
            << 2 << plainAndLumavet << PlainVersion << false << none << 0 << Slot80 << QByteArray()
            << expectPortOut(1, 0, 0, QByteArray());
    }

    void frames()
    {
        QFETCH(int, protocol);
        QFETCH(Outputs, outputs);
        QFETCH(QString, version);
        QFETCH(bool, waitForSync);
        QFETCH(QByteArray, earlierFrame);
        QFETCH(int, portIndex);
        QFETCH(int, startCode);
        QFETCH(QByteArray, frame);
        QFETCH(QString, expected);

        giveOutputs(protocol, outputs);
        device->setVersionString(version, false);
        device->setWaitForSync(waitForSync);
        // Always goes to index 0 without a start code, to leave data behind that the frame under
        // test must keep or clear.
        if (!earlierFrame.isEmpty())
            QVERIFY(send(0, Slot80, earlierFrame));
        QVERIFY(send(portIndex, startCode, frame));
        QStringList received = receivedFrames();
        QVERIFY(!received.isEmpty());
        QCOMPARE(received.last(), expected);
        // One datagram per call to send(): a frame sent twice would pass the comparison above but
        // fail here.
        QCOMPARE(received.size(), earlierFrame.isEmpty() ? 1 : 2);
    }

    // The device reads its address text once, when it is given; a new
    // address must take the very next frame with it, and an address that
    // is not IPv4 must still be refused rather than sent anywhere.
    void framesFollowTheDeviceToItsNewAddress_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("newAddress");
        // 1 or 0. It also serves as the expected result of send(): 0 means the frame must be
        // refused.
        QTest::addColumn<int>("movedFrames");

        QTest::newRow("DmxOut, moved") << 1 << QString::fromLatin1(MovedSupply) << 1;
        QTest::newRow("PortOut, moved") << 2 << QString::fromLatin1(MovedSupply) << 1;
        QTest::newRow("PortOut, IPv6 address") << 2 << QStringLiteral("fd00::4") << 0;
    }

    void framesFollowTheDeviceToItsNewAddress()
    {
        QFETCH(int, protocol);
        QFETCH(QString, newAddress);
        QFETCH(int, movedFrames);
        // Indexes in the order in which initTestCase() added the supplies.
        const int supply = 0;
        const int moved = 1;
        giveOutputs(protocol, {{1, 3, 170}});
        // Has to come before the move, so that the old address has already been used once. The two
        // frames differ in their seed: 1, 2, 3 here and 1, 3, 5 after the move.
        QVERIFY(send(0, Slot80, pattern(6, 1)));
        device->setIp(QHostAddress(newAddress), false);
        // Must be announced before the send that causes it. QtTest also fails the row if the
        // warning does not come.
        if (movedFrames == 0)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("RSocket write error: unreadable address \"%1\"").arg(newAddress)));
        QCOMPARE(send(0, Slot80, pattern(6, 2)), movedFrames > 0);
        QVERIFY(simulator.flush(supply));
        QVERIFY(simulator.flush(moved));
        // The old address keeps the one frame from before the move and must not get the second.
        QCOMPARE(simulator.datagramsReceivedBy(supply).size(), 1);
        const QList<ReceivedDatagram> atNewAddress = simulator.datagramsReceivedBy(moved);
        QCOMPARE(atNewAddress.size(), movedFrames);
        // A PortOut carries the frame as given; a DmxOut the device's whole
        // universe.
        if (movedFrames > 0 && protocol == 2)
            QVERIFY(atNewAddress.first().data.endsWith(pattern(6, 2)));
    }

    void framesAllocateNothing_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("version");

        QTest::newRow("p1, outputs sent together") << 1 << PlainVersion;
        QTest::newRow("p1, full frames") << 1 << FullFrameVersion;
        QTest::newRow("p2") << 2 << PlainVersion;
        QTest::newRow("p2, full frames") << 2 << FullFrameVersion;
    }

    void framesAllocateNothing()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("allocations are counted through the address sanitizer's hooks");
#else
        QFETCH(int, protocol);
        QFETCH(QString, version);

        // Static, because the hooks stay for the rest of the process. Installing them again for
        // each row would count every allocation more than once.
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) > 0;
        QVERIFY(hooked);
        giveOutputs(protocol, {{1, 3, 100}, {2, 1, 70}});
        device->setVersionString(version, false);
        const QByteArray frame = pattern(512, 7);
        const int frames = 20;
        // Returns the allocations made during 20 sends, or -1 if one of them failed. The callable
        // is already wrapped when counting starts, so the wrapping itself is not counted.
        const auto allocationsOf = [&](const std::function<bool(int)>& sendOne) {
            allocations = 0;
            countingAllocations = true;
            bool sent = true;
            // sendOne stands before && so that it runs each time, even after an earlier failure.
            for (int i = 0; i < frames; ++i)
                sent = sendOne(i) && sent;
            countingAllocations = false;
            return sent ? allocations : -1;
        };

        // The first frame lets the socket remember the supply's address.
        QVERIFY(send(0, Slot80, frame));
        // Alternates between the two outputs, so that under protocol 1 both parts of the shared
        // frame are written.
        const int throughDevice = allocationsOf([&](int i) { return send(i % 2, Slot80, frame); });
        // The socket layer underneath allocates a little per datagram; the
        // device must add nothing to that.
        const int datagramsAlone = allocationsOf([&](int i) {
            if (protocol == 1)
                return endpoint->dmxOut(Supply, 0, 0, raw(frame), frame.size());
            return endpoint->portOut(Supply, 0xFFFFFFFFu, quint8(1 + i % 2), 0, quint16(frame.size()), 0, raw(frame));
        });
        // Without this check two failed runs would compare as equal, -1 with -1.
        QVERIFY(throughDevice >= 0 && datagramsAlone >= 0);
        QCOMPARE(throughDevice, datagramsAlone);
        // The first frame and two runs of 20 make 41, which proves that both runs really reached
        // the supply.
        QCOMPARE(simulator.flush() ? simulator.datagrams().size() : -1, 1 + 2 * frames);
#endif
    }

    void protocol1OutputsAtOnce_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QStringList>("outputs");

        // The serial number alone decides: 0x30000000 to 0x3000FFFF gives two outputs, and the
        // rows probe both ends and the first value above.
        QTest::newRow("one output") << quint64(0x80000001u) << QStringList{"Port #1 (170 nodes) type 3"};
        QTest::newRow("two outputs from 0x30000000")
            << quint64(0x30000000u) << QStringList{"Port #1 (170 nodes) type 3", "Port #2 (170 nodes) type 3"};
        QTest::newRow("two outputs up to 0x3000FFFF")
            << quint64(0x3000FFFFu) << QStringList{"Port #1 (170 nodes) type 3", "Port #2 (170 nodes) type 3"};
        QTest::newRow("one output above") << quint64(0x30010000u) << QStringList{"Port #1 (170 nodes) type 3"};
        // The lower 32 bits are 0x30000000, which would mean two outputs. One is expected, so the
        // number must be compared in its full 64 bits.
        QTest::newRow("one output with an upper half")
            << quint64(0x130000000ull) << QStringList{"Port #1 (170 nodes) type 3"};
    }

    void protocol1OutputsAtOnce()
    {
        QFETCH(quint64, serial);
        QFETCH(QStringList, outputs);

        device->setProtocolVersion(1, false);
        device->setSerialNumber(serial, false);
        device->discoverPorts();
        QStringList found;
        // Read straight after discoverPorts(), with no wait for the supply in between: the outputs
        // must exist without an answer.
        for (int i = 0; i < device->getNumberOfPorts(); ++i) {
            Port* port = device->getPortByIndex(i);
            found << QStringLiteral("%1 type %2").arg(port->toString()).arg(port->portType());
        }
        QCOMPARE(found, outputs);
        // A protocol-1 supply has nothing to say about its outputs, but is
        // asked like any other.
        QCOMPARE(simulator.flush() ? simulator.countOfType(0x000A) : -1, 1);
    }

    void refused_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("line");

        // One byte above the longest frame accepted in frames_data().
        QTest::newRow("p2, beyond PortOut's data")
            << 2 << PlainVersion << 0 << 2025 << "sendBufferByPortIndex: refused a frame of 2025 bytes (at most 2024)";
        // 1519 * 4 / 3 rounds up to 2026 and exceeds 2024. The message names the limit for the
        // caller's data, before padding.
        QTest::newRow("p2, full frame beyond PortOut's data")
            << 2 << FullFrameVersion << 0 << 1519
            << "sendBufferByPortIndex: refused a frame of 1519 bytes (at most 1518)";
        // Too long for the aggregate buffer as well, but must be stopped by the same check and
        // with the same limit in the message.
        QTest::newRow("p2, full frame beyond the aggregate buffer")
            << 2 << FullFrameVersion << 0 << 4000
            << "sendBufferByPortIndex: refused a frame of 4000 bytes (at most 1518)";
        QTest::newRow("p1, beyond the aggregate buffer")
            << 1 << PlainVersion << 0 << 2049 << "sendBufferByPortIndex: refused a frame of 2049 bytes (at most 2048)";
        // refused() builds an empty array for this row and passes -1 as the size, so the length is
        // what is refused, not a null pointer.
        QTest::newRow("p1, a negative length")
            << 1 << PlainVersion << 0 << -1 << "sendBufferByPortIndex: no frame data";
        QTest::newRow("p1, no such output") << 1 << PlainVersion << 1 << 10 << "NULL Port";
        QTest::newRow("p2, no such output") << 2 << PlainVersion << -1 << 10 << "NULL Port";
        // The device has an output here, so it is the protocol number that stops the frame and not
        // a missing port.
        QTest::newRow("a device not yet discovered")
            << 0 << PlainVersion << 0 << 10 << "Unknown power supply version number: 0";
        QTest::newRow("a supply added by hand")
            << 3 << PlainVersion << 0 << 10 << "Unknown power supply version number: 3";
    }

    void refused()
    {
        QFETCH(int, protocol);
        QFETCH(QString, version);
        QFETCH(int, portIndex);
        QFETCH(int, size);
        QFETCH(QString, line);

        giveOutputs(protocol, {{1, 1, 170}});
        device->setVersionString(version, false);
        const QByteArray frame = pattern(qMax(size, 0), 7);
        // Begins after the setup, so that it holds messages from the send alone.
        MessageCapture capture;
        QVERIFY(!device->sendBufferByPortIndex(portIndex, raw(frame), size));
        QVERIFY2(capture.contains(line), qPrintable(capture.lines().join('\n')));
        QCOMPARE(receivedFrames(), QStringList());
    }

    void nothingWithoutFactoryOrEndpoint()
    {
        const QByteArray frame = pattern(10, 7);
        // Has an endpoint but no factory; the other device has a factory but no endpoint. Both get
        // an address, a protocol and an output, so that nothing else can be the reason for the
        // refusal.
        RaylinkDevice orphan;
        orphan.setIp(QHostAddress(QString::fromLatin1(Supply)), false);
        orphan.setRaylink(endpoint);
        orphan.setProtocolVersion(2, false);
        orphan.setPortTypeForPortNumber(1, 1, false);

        RaylinkDevice* unconnected = new RaylinkDevice(factory);
        unconnected->setIp(QHostAddress(QString::fromLatin1(Supply)), false);
        unconnected->setProtocolVersion(2, false);
        unconnected->setPortTypeForPortNumber(1, 1, false);

        MessageCapture capture;
        QVERIFY(!orphan.sendBufferByPortIndex(0, raw(frame), frame.size()));
        QVERIFY(!unconnected->sendBufferByPortIndex(0, raw(frame), frame.size()));
        QVERIFY(!orphan.identifyFixture(0, 0x12345678u));
        // These refusals are silent, unlike those in refused(), which each log a line.
        QCOMPARE(capture.lines(), QStringList());
        QCOMPARE(receivedFrames(), QStringList());
    }

    void listForm()
    {
        // The script form copies the list and sends it as any frame.
        giveOutputs(2, {{1, 1, 170}});
        QVERIFY(device->sendBufferByPortIndex(0, QList<unsigned char>{1, 2, 3}));
        QCOMPARE(receivedFrames(), QStringList{expectPortOut(1, 0, 0, QByteArray::fromHex("010203"))});
    }

    void identify_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QList<int>>("colour"); // red, green, blue, x, y; empty: the short form
        QTest::addColumn<QString>("expected");

        // The lower 32 bits of the serial number followed by four FF bytes. identify() passes
        // 0xABCD000012345678, and its upper half must not appear.
        const QByteArray serialAndMask = QByteArray::fromHex("12345678ffffffff");
        // Without a colour the frame carries 00ff00, green. The start code is DE although the
        // output has type 3, which otherwise gets FFF0.
        QTest::newRow("short form, protocol 2")
            << 2 << QList<int>{} << expectPortOut(1, 0, 0xDE, serialAndMask + QByteArray::fromHex("00ff00"));
        QTest::newRow("short form, protocol 1 with one output")
            << 1 << QList<int>{} << expectDmxOut(0xDE, serialAndMask + QByteArray::fromHex("00ff00"));
        QTest::newRow("a colour, no position")
            << 2 << QList<int> {1, 2, 3, -1, -1}
            << expectPortOut(1, 0, 0xDE, serialAndMask + QByteArray::fromHex("010203"));
        // A position needs both values: with y at -1 the x of 4 is dropped too, and the frame ends
        // after the colour.
        QTest::newRow("only x given is no position")
            << 2 << QList<int> {1, 2, 3, 4, -1}
            << expectPortOut(1, 0, 0xDE, serialAndMask + QByteArray::fromHex("010203"));
        QTest::newRow("a colour and a position")
            << 2 << QList<int>{1, 2, 3, 4, 5}
            << expectPortOut(1, 0, 0xDE, serialAndMask + QByteArray::fromHex("0102030405"));
        // 0x1FF becomes ff, 256 becomes 00, -2 becomes fe and 0x10A becomes 0a. The y of 0 counts
        // as given, so the position is sent.
        QTest::newRow("values keep their low 8 bits")
            << 2 << QList<int>{0x1FF, 256, -2, 0x10A, 0}
            << expectPortOut(1, 0, 0xDE, serialAndMask + QByteArray::fromHex("ff00fe0a00"));
    }

    void identify()
    {
        QFETCH(int, protocol);
        QFETCH(QList<int>, colour);
        QFETCH(QString, expected);

        giveOutputs(protocol, {{1, 3, 170}});
        const quint64 sn = 0xABCD000012345678ull;
        if (colour.isEmpty())
            QVERIFY(device->identifyFixture(0, sn));
        else
            QVERIFY(device->identifyFixture(0, sn, colour[0], colour[1], colour[2], colour[3], colour[4]));
        QCOMPARE(receivedFrames(), QStringList{expected});
    }

    void versionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fullFrame");

        QTest::newRow("full-frame supply") << "VMQ-24# RVN-004412-00 R:00" << "RVN-004412-00 R:00" << true;
        // With no blank after the mark the "R" is lost, and the remaining text no longer switches
        // full frames on.
        QTest::newRow("the character after # is dropped")
            << "VMQ-24#RVN-004412-00 R:00" << "VN-004412-00 R:00" << false;
        QTest::newRow("another version") << "VMQ-24# RVN-004412-00 R:01" << "RVN-004412-00 R:01" << false;
        // The trailing line feed has to go before line feeds are turned into blanks, or the
        // version would end in a blank.
        QTest::newRow("trimmed first") << "  \tVMQ-24# RVN-004412-00 R:00\n " << "RVN-004412-00 R:00" << true;
        QTest::newRow("line feeds become blanks") << "Name #xline one\nline two" << "line one line two" << false;
        // The cut is made at the first mark and "1" is the dropped character, which leaves "#2".
        QTest::newRow("only the first # counts") << "A#1#2" << "#2" << false;
        // A mark with nothing behind it gives an empty text; "unknown" is kept for a text without
        // a mark.
        QTest::newRow("nothing after #") << "Name #" << "" << false;
        QTest::newRow("no #") << "Supply without a mark" << "unknown" << false;
    }

    void versionString()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, fullFrame);

        device->setVersionString(text, false);
        QCOMPARE(device->property("version_string").toString(), shown);
        QCOMPARE(device->fullFrame(), fullFrame);
    }

    void fullFrameStaysOn()
    {
        // The signal is overloaded, so the int form has to be named.
        QSignalSpy updates(device, qOverload<int>(&RaylinkDevice::updated));
        device->setVersionString(QStringLiteral("VMQ# RVN-004412-00 R:00"), true);
        // On a new device this text leaves full frames off, as versionString_data() shows. Here it
        // changes the version but not the mode, and with false it emits no second signal.
        device->setVersionString(QStringLiteral("VMQ# RVN-004412-00 R:01"), false);
        QVERIFY(device->fullFrame());
        QCOMPARE(device->versionString(), QStringLiteral("RVN-004412-00 R:01"));
        QCOMPARE(updates.count(), 1);
    }
};

// The moc output is included below it because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code in the same translation unit, after the class.
VERDALO_TEST_MAIN(RaylinkDeviceOutputTest)
#include "tst_raylinkdeviceoutput.moc"
