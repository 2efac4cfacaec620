// The USB DMX box as a device of the library, against simulated boxes
// behind the in-process fake USB driver: the command bytes, what the box's
// replies do to the device and the facade, its identity and firmware
// version, connecting, and what repeated discoveries do with the boxes'
// handles.

#include "fakedrivertetherpod.h"
#include "fakeusbdriver.h"
#include "messagecapture.h"
#include "protocolsettings.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "usb/tetherpoddevice.h"
#include "usb/tetherpodfactory.h"
#include "usb/tetherpodhandle.h"
#include "usb/usbdriverdevice.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

// Drives simulated boxes through the real factory, device and facade, with a fake driver in place
// of the bus. A test usually plugs in a box, lets the factory discover it, connects it by its uid
// through the facade, and then compares the bytes the box received with the signals and state on
// the library side. Facade and factory are shared by the whole process, so cleanup unplugs the
// boxes and discovers again before the next test. Faults are armed on a box just before the
// exchange they are meant to spoil.
Rigcore& facade()
{
    return Rigcore::Instance();
}

// Goes through the facade's own factory, so devices found here can be connected and sent to by uid
// through the facade.
TetherpodFactory& factory()
{
    return *RigcoreTestAccess::tetherpodFactory(facade());
}

QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The pointer refers to the array's own storage: the array must outlive its use and stay
// unmodified meanwhile.
const uchar* data(const QByteArray& buffer)
{
    return reinterpret_cast<const uchar*>(buffer.constData());
}

} // namespace

// Every test uses serials of its own: the facade keeps its devices for the
// process. The fake driver lives as long, and a test's boxes are unplugged
// when it ends.
class TestTetherpodDevice : public QObject
{
    Q_OBJECT

    FakeUsbDriver driver;
    // Held by pointer so that the references addBox hands out stay valid when the vector grows;
    // swappedBoxesEachGetTheirOwnFrames holds two at once.
    std::vector<std::unique_ptr<FakeDriverTetherpod>> boxes;

    // Plugs a new box into the fake driver under the maker's vendor id. The reference is good
    // until cleanup destroys the box. The library knows nothing of the box before the next
    // discovery.
    FakeDriverTetherpod& addBox(quint64 serial)
    {
        boxes.push_back(std::make_unique<FakeDriverTetherpod>(driver, serial, ProtocolSettings::makerUsbVendorId()));
        return *boxes.back();
    }

    // Discovers and connects the box with this serial.
    TetherpodDevice* connectedDevice(quint64 serial)
    {
        factory().queryDevices();
        TetherpodDevice* device = factory().deviceBySerial(serial);
        // Null means either that discovery did not find the serial or that connecting did not
        // return 1, so callers check the pointer before using it.
        if (device && facade().usbConnect(device->getUid()) != 1)
            return nullptr;
        return device;
    }

private Q_SLOTS:
    // Runs after each test function and each data row. The boxes are marked absent while they
    // still exist, then destroyed, and the closing discovery lets the factory see that they are
    // gone. Without it a later test could meet devices still marked as discovered.
    void cleanup()
    {
        for (const auto& box : boxes)
            box->device().present = false;
        boxes.clear();
        factory().queryDevices();
    }

    // The expected commands are AA AA, a length, A0, the start code, the channels and a checksum.
    // Length and checksum are 16 bits, low byte first. The length counts A0, the start code and
    // the channels: two channels give 4, sent as 04 00.
    void commandBytes_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<uint>("startCode");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QByteArray>("command");

        // The checksum is the negated sum of everything after AA AA, cut to 16 bits. Here 02 + 02
        // + A0 = A4, whose negative is FF5C, sent as 5C FF.
        QTest::newRow("512 channels, start code 0")
            << 0 << 0u << QByteArray(512, '\0') << bytes("aaaa0202a000") + QByteArray(512, '\0') + bytes("5cff");
        // The sum overflows 16 bits here: A4 + 512 * FF = 1FEA4, which keeps FEA4 and negates to
        // 015C, sent as 5C 01.
        QTest::newRow("512 channels at FF, output index 1 ignored")
            << 1 << 0u << QByteArray(512, '\xff') << bytes("aaaa0202a000") + QByteArray(512, '\xff') + bytes("5c01");
        // 04 + A0 + FF + FF = 2A2, and its negative FD5E goes out as 5E FD. The output index
        // leaves no trace in the bytes.
        QTest::newRow("two channels, output index 7 ignored") << 7 << 0u << bytes("ffff") << bytes("aaaa0400a000ffff5efd");
        // The start code takes part in the checksum: 03 + A0 + 8B + 12 = 140, negated FEC0, sent
        // as C0 FE.
        QTest::newRow("programming start code") << 0 << 0x8Bu << bytes("12") << bytes("aaaa0300a08b12c0fe");
        // No channels is a valid frame, not a refused one: length 2 covers A0 and the start code
        // alone.
        QTest::newRow("start code only") << 0 << 0u << QByteArray() << bytes("aaaa0200a0005eff");
    }

    void commandBytes()
    {
        QFETCH(int, output);
        QFETCH(uint, startCode);
        QFETCH(QByteArray, channels);
        QFETCH(QByteArray, command);

        FakeDriverTetherpod& box = addBox(0x1001);
        TetherpodDevice* device = connectedDevice(0x1001);
        QVERIFY(device);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // Drops what discovery and connecting left in the box's record, so that the frame list
        // below holds just the one sent here.
        box.box.clear();
        QVERIFY(facade().sendBuffer(device->getUid(), output, startCode, data(channels), channels.size()));
        QCOMPARE(box.lastWrite.toHex(), command.toHex());
        // The box takes the command apart again and must arrive at the start code followed by the
        // channels, which checks the framing independently of the literal bytes.
        QCOMPARE(box.box.frames(), QList<QByteArray>{QByteArray(1, char(startCode)) + channels});
        QCOMPARE(box.box.brokenFrames(), 0);
        QCOMPARE(faults.count(), 0);
        facade().usbDisconnect(device->getUid());
    }

    // A frame is refused either for its size, with 512 channels as the upper limit, or because the
    // device is not connected. The last row uses a valid size so that the missing connection is
    // the sole reason.
    void refusedFramesRaiseNoFault_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("size");

        QTest::newRow("513 channels") << true << 513;
        QTest::newRow("negative size") << true << -1;
        QTest::newRow("not connected") << false << 512;
    }

    void refusedFramesRaiseNoFault()
    {
        QFETCH(bool, connected);
        QFETCH(int, size);

        FakeDriverTetherpod& box = addBox(0x1002);
        TetherpodDevice* device = connectedDevice(0x1002);
        QVERIFY(device);
        if (!connected)
            facade().usbDisconnect(device->getUid());
        box.box.clear();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // 600 bytes are more than the 513 claimed, so the size passed is wrong for the protocol
        // but never points past the buffer.
        const QByteArray frame(600, '\x01');
        QVERIFY(!device->sendBufferByPortIndex(0, data(frame), size));
        // The overload with an explicit start code must apply the same checks as the one without.
        QVERIFY(!device->sendBufferByPortIndex(0, 0x8B, data(frame), size));
        // The refusal has to come before anything is sent, and it must leave the connection as it
        // was: a caller's bad size is no fault of the box.
        QVERIFY(box.box.commands().isEmpty());
        QCOMPARE(faults.count(), 0);
        QCOMPARE(device->isConnected(), connected);
        facade().usbDisconnect(device->getUid());
    }

    // Each row is one way in which the answer to a frame can be malformed or absent. They must all
    // end alike: the send fails, fault 49 is raised and the device is dropped.
    void badRepliesFaultTheBox_data()
    {
        QTest::addColumn<int>("fault");

        QTest::newRow("first byte not 0") << int(TetherpodBox::Refused);
        QTest::newRow("length below 2") << int(TetherpodBox::ShortLength);
        QTest::newRow("fewer than 4 bytes") << int(TetherpodBox::TooFewBytes);
        QTest::newRow("negative length") << int(TetherpodBox::NegativeLength);
        QTest::newRow("length beyond the bytes") << int(TetherpodBox::OverlongLength);
        QTest::newRow("no reply") << int(TetherpodBox::Silent);
    }

    void badRepliesFaultTheBox()
    {
        QFETCH(int, fault);

        FakeDriverTetherpod& box = addBox(0x1003);
        TetherpodDevice* device = connectedDevice(0x1003);
        QVERIFY(device);
        const int uid = device->getUid();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        MessageCapture capture;
        // Armed after connecting, so it hits the reply to the frame and not the exchanges before
        // it. It covers one reply: the discovery and the send at the end succeed without the fault
        // being cleared.
        box.box.setFault(TetherpodBox::Fault(fault), 1);
        const QByteArray frame(16, '\x05');

        QVERIFY(!facade().sendBuffer(uid, 0, 0, data(frame), frame.size()));

        // Exactly one fault per failed send, carrying the uid first and the fault id second.
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(0).value<qint32>(), uid);
        QCOMPARE(faults.first().at(1).value<quint32>(), 49u);
        QCOMPARE(device->getDiscovered(), false);
        QCOMPARE(device->isConnected(), false);
        // The handle must be closed too, not just the flags reset, since the box is to be opened
        // anew later.
        QVERIFY(!device->isHandleOpen());
        QVERIFY(updated.contains(QVariantList{uid}));
        QVERIFY(capture.lines().contains(QStringLiteral("dUID %1 - Tetherpod SN: 1003 - Fault ID 49").arg(uid)));

        // The next discovery finds it again and it connects anew.
        factory().queryDevices();
        QCOMPARE(device->getDiscovered(), true);
        // The same uid and device pointer serve again after the fault: rediscovery revives the
        // device and does not create a second one.
        QCOMPARE(facade().usbConnect(uid), 1);
        QVERIFY(device->sendBufferByPortIndex(0, data(frame), frame.size()));
        facade().usbDisconnect(uid);
    }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("serialReply");
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        // The serial is read low byte first, so 01 02 becomes 0x0201. The name shows it without
        // padding, toString with at least eight hexadecimal digits.
        QTest::newRow("01 02") << bytes("0102") << quint64(0x201) << "Tetherpod SN: 201" << "Tetherpod: 00000201";
        QTest::newRow("eight bytes") << bytes("0102030405060788") << quint64(0x8807060504030201)
                                     << "Tetherpod SN: 8807060504030201" << "Tetherpod: 8807060504030201";
        // Bytes 19 and 1A are dropped; 11 to 18 fill the 64 bits, with 18 on top.
        QTest::newRow("ten bytes: only the first eight count")
            << bytes("1112131415161718191a") << quint64(0x1817161514131211) << "Tetherpod SN: 1817161514131211"
            << "Tetherpod: 1817161514131211";
    }

    void identity()
    {
        QFETCH(QByteArray, serialReply);
        QFETCH(quint64, serial);
        QFETCH(QString, name);
        QFETCH(QString, text);

        FakeDriverTetherpod& box = addBox(0);
        // Replaces the serial given to addBox and must be set before the discovery, which is when
        // the box is asked for it.
        box.box.serialReply = serialReply;
        QVERIFY(factory().queryDevices());
        TetherpodDevice* device = factory().deviceBySerial(serial);
        QVERIFY(device);
        QCOMPARE(device->getDeviceName(), name);
        QCOMPARE(device->toString(), text);
        QCOMPARE(facade().getDeviceProperty(device->getUid(), QStringLiteral("device_type")).toUInt(), 8u);
        QCOMPARE(facade().getDeviceProperty(device->getUid(), QStringLiteral("interface_type")).toUInt(), 2u);
        QCOMPARE(device->getNumberOfPorts(), 1);
    }

    void unansweredSerialIsTheIndexPlusOne()
    {
        addBox(0x1004);
        FakeDriverTetherpod& mute = addBox(0x1005);
        mute.box.setFault(TetherpodBox::Silent, 1);
        QVERIFY(factory().queryDevices());
        QVERIFY(factory().deviceBySerial(0x1004));
        QVERIFY(!factory().deviceBySerial(0x1005));
        TetherpodDevice* device = factory().deviceBySerial(2);
        QVERIFY(device);
        QCOMPARE(device->deviceIndex(), 1);
    }

    // A handle whose driver device is not open must fail with fixed values: all bits set for the
    // serial, "0.0.0" for the version and false for sending.
    void closedHandleAnswersNothing()
    {
        TetherpodHandle handle(
            3, std::make_unique<UsbDriverDevice>(UsbDriverDevice::Window(), UsbDriverDevice::DriverInterfaceClass, false));
        QVERIFY(!handle.isOpen());
        QCOMPARE(handle.readSerialNumber(), ~quint64(0));
        QCOMPARE(handle.readVersionText(), QStringLiteral("0.0.0"));
        const uchar channel = 1;
        QVERIFY(!handle.sendDmx(0, &channel, 1));
        uchar reply[4] = {};
        int length = 4;
        QVERIFY(!handle.transact(0xC1, nullptr, 0, reply, length));
        // The length goes in as the room in the reply buffer and comes back as 0, so a caller
        // reading by it takes nothing from the buffer.
        QCOMPARE(length, 0);
        QCOMPARE(TetherpodHandle().readSerialNumber(), ~quint64(0));
    }

    // The version text starts after two leading bytes of the reply. Its three parts are packed
    // into one number, one byte each: 1.2.3 gives 0x010203.
    void firmwareVersion_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QByteArray>("versionReply");
        QTest::addColumn<int>("fault");
        QTest::addColumn<quint64>("version");
        QTest::addColumn<QString>("text");

        // The literal is split because a hexadecimal escape would otherwise swallow the digit
        // after it. The size is given, 2 + 5 = 7, because the zero byte would end a plain C
        // string.
        QTest::newRow("1.2.3") << quint64(0x2001) << QByteArray("\x01\x00" "1.2.3", 7) << int(TetherpodBox::NoFault)
                               << quint64(0x010203) << "1.2.3";
        // 300 is 0x12C and keeps 0x2C, so the number becomes 0x020A2C while the text stays whole.
        QTest::newRow("parts above 255 keep their low byte")
            << quint64(0x2002) << QByteArray("\x01\x00" "2.10.300", 10) << int(TetherpodBox::NoFault)
            << quint64(0x020A2C) << "2.10.300";
        // The "x" counts as 0 and so does the absent third part, which leaves 0x070000.
        QTest::newRow("a part that is no number counts 0")
            << quint64(0x2003) << QByteArray("\x01\x00" "7.x", 5) << int(TetherpodBox::NoFault) << quint64(0x070000)
            << "7.x";
        QTest::newRow("two data bytes") << quint64(0x2004) << QByteArray("\x01\x00", 2) << int(TetherpodBox::NoFault)
                                        << quint64(0) << "0.0.0";
        QTest::newRow("no answer") << quint64(0x2005) << QByteArray("\x01\x00" "1.2.3", 7) << int(TetherpodBox::Silent)
                                   << quint64(0) << "0.0.0";
    }

    void firmwareVersion()
    {
        QFETCH(quint64, serial);
        QFETCH(QByteArray, versionReply);
        QFETCH(int, fault);
        QFETCH(quint64, version);
        QFETCH(QString, text);

        FakeDriverTetherpod& box = addBox(serial);
        box.box.versionReply = versionReply;
        QVERIFY(factory().queryDevices());
        TetherpodDevice* device = factory().deviceBySerial(serial);
        QVERIFY(device);
        // Armed between discovery and connecting: the serial is already read, so the silence falls
        // on the version request that connecting makes.
        box.box.setFault(TetherpodBox::Fault(fault), 1);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // Unlike a bad reply to a frame, an unanswered version request neither fails the connect
        // nor raises a fault; the version just reads as 0.
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QCOMPARE(faults.count(), 0);
        QCOMPARE(facade().getDeviceProperty(device->getUid(), QStringLiteral("firmware_version")).toULongLong(), version);
        QCOMPARE(facade().getDeviceProperty(device->getUid(), QStringLiteral("firmware_version_string")).toString(), text);

        // Set from outside, the text is the number in hexadecimal.
        device->setFirmwareVersion(0x10203, false);
        QCOMPARE(device->firmwareVersionString(), QStringLiteral("00010203"));
        QCOMPARE(facade().usbDisconnect(device->getUid()), 1);
    }

    void unopenableBoxFailsToConnect()
    {
        FakeDriverTetherpod& box = addBox(0x3001);
        QVERIFY(factory().queryDevices());
        TetherpodDevice* device = factory().deviceBySerial(0x3001);
        QVERIFY(device);
        // Returns 1 even though this test never connected the device.
        QCOMPARE(facade().usbDisconnect(device->getUid()), 1);
        // Unplugged without a discovery afterwards, so the device still counts as discovered and
        // the connect itself has to notice that the box is gone.
        box.device().present = false;
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;

        QCOMPARE(facade().usbConnect(device->getUid()), 0);

        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(1).value<quint32>(), 49u);
        QCOMPARE(device->isConnected(), false);
        QCOMPARE(device->getDiscovered(), false);
        QCOMPARE(capture.lines().first(), QStringLiteral("Connecting to device UID %1").arg(device->getUid()));
        QCOMPARE(capture.lines().last(), QStringLiteral("Connect failed."));
    }

    void connectingTwiceChangesNothing()
    {
        FakeDriverTetherpod& box = addBox(0x3002);
        TetherpodDevice* device = connectedDevice(0x3002);
        QVERIFY(device);
        // Counted after the first connect, so any handle opened by the second one would show as a
        // difference.
        const int open = driver.openHandles();
        box.box.clear();
        MessageCapture capture;
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QCOMPARE(capture.lines().last(), QStringLiteral("Connect success."));
        QCOMPARE(driver.openHandles(), open);
        // No command at all may reach the box, so the second connect does not ask for the version
        // again either.
        QVERIFY(box.box.commands().isEmpty());
        QVERIFY(device->isConnected());
        facade().usbDisconnect(device->getUid());
    }

    // Faults of other families are relayed and change nothing here.
    void faultsThatAreNotItsOwnChangeNothing_data()
    {
        QTest::addColumn<int>("faultId");

        QTest::newRow("show player fault") << 1;
        QTest::newRow("Enttec-protocol fault") << 17;
        QTest::newRow("compact controller fault") << 51;
    }

    void faultsThatAreNotItsOwnChangeNothing()
    {
        QFETCH(int, faultId);

        addBox(0x3003);
        TetherpodDevice* device = connectedDevice(0x3003);
        QVERIFY(device);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // Emitted on the device's behalf, as if it had raised the fault itself. The facade must
        // pass it on, but only the family's own fault, such as 49, may disconnect the device.
        Q_EMIT device->deviceFault(device->getUid(), quint32(faultId));
        QCOMPARE(faults.count(), 1);
        QVERIFY(device->isConnected());
        QVERIFY(device->getDiscovered());
        QVERIFY(device->isHandleOpen());
        facade().usbDisconnect(device->getUid());
    }

    void programmingFramesReachTheBox()
    {
        FakeDriverTetherpod& box = addBox(0x3004);
        TetherpodDevice* device = connectedDevice(0x3004);
        QVERIFY(device);
        // Has to be in place before the programming call, so that the waits made there are
        // recorded.
        SleepRecorder sleeper;
        box.box.clear();
        QVERIFY(device->fixtureProgramDMXAddress(0, 0x12345678, 300));
        QCOMPARE(box.box.frames().size(), 2);
        // The serial 12345678 is sent high byte first, and the last byte 2C is the low byte of
        // address 300 (0x012C).
        QCOMPARE(box.box.frames().at(1), bytes("8b032500410001123456782c"));
        for (const QByteArray& frame : box.box.frames())
            QCOMPARE(quint8(frame.at(0)), quint8(0x8B));
        // Two waits of 500 for two frames.
        QCOMPARE(sleeper.waits(), QList<int>({500, 500}));
        facade().usbDisconnect(device->getUid());
    }

    void discoveriesKeepOneDeviceAndNoExtraHandles_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<bool>("connected");

        // The rows use different serials because a device outlives its row in the facade; a shared
        // one would carry state from the first row into the second.
        QTest::newRow("connected") << quint64(0x4001) << true;
        QTest::newRow("not connected") << quint64(0x4002) << false;
    }

    void discoveriesKeepOneDeviceAndNoExtraHandles()
    {
        QFETCH(quint64, serial);
        QFETCH(bool, connected);

        FakeDriverTetherpod& box = addBox(serial);
        QVERIFY(factory().queryDevices());
        TetherpodDevice* device = factory().deviceBySerial(serial);
        QVERIFY(device);
        if (connected)
            QCOMPARE(facade().usbConnect(device->getUid()), 1);
        const int devices = facade().listDevices().size();
        // The baseline is taken after the optional connect, so it already includes the handles the
        // connection needs.
        const int open = driver.openHandles();

        // Many rounds make a handle leaked per discovery add up to a clear difference.
        for (int i = 0; i < 20; ++i)
            QVERIFY(factory().queryDevices());

        QCOMPARE(driver.openHandles(), open);
        QCOMPARE(facade().listDevices().size(), devices);
        // The pointer itself must be unchanged: discovery updates the known device and does not
        // replace it, so pointers held elsewhere stay usable.
        QCOMPARE(factory().deviceBySerial(serial), device);
        QCOMPARE(device->isConnected(), connected);
        QVERIFY(device->getDiscovered());
        box.box.clear();
        if (!connected)
            QCOMPARE(facade().usbConnect(device->getUid()), 1);
        const uchar channel = 9;
        QVERIFY(device->sendBufferByPortIndex(0, &channel, 1));
        // Connecting in the second row happens after the clear, but its version request is no
        // frame, so just start code 0 and channel value 9 are listed.
        QCOMPARE(box.box.frames(), QList<QByteArray>{bytes("0009")});
        facade().usbDisconnect(device->getUid());
    }

    // Two boxes change places while disconnected: a connect by the stale
    // index is refused, and after the next discovery each device drives
    // its own box.
    void swappedBoxesEachGetTheirOwnFrames()
    {
        FakeDriverTetherpod& first = addBox(0x5001);
        FakeDriverTetherpod& second = addBox(0x5002);
        QVERIFY(factory().queryDevices());
        TetherpodDevice* firstDevice = factory().deviceBySerial(0x5001);
        TetherpodDevice* secondDevice = factory().deviceBySerial(0x5002);
        QVERIFY(firstDevice && secondDevice);
        facade().usbDisconnect(firstDevice->getUid());
        facade().usbDisconnect(secondDevice->getUid());

        // Both ports are taken before either box moves, because the second move needs the port the
        // first box had at the start.
        FakeUsbDevice& firstPort = first.device();
        FakeUsbDevice& secondPort = second.device();
        first.plugInto(secondPort);
        second.plugInto(firstPort);
        first.box.clear();
        second.box.clear();

        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // The device still holds its old index, where the box with serial 0x5002 now sits. The
        // connect must fail with fault 49, or the first device's frames would go to the wrong box.
        QCOMPARE(facade().usbConnect(firstDevice->getUid()), 0);
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(1).value<quint32>(), 49u);
        QVERIFY(second.box.frames().isEmpty());

        // The discovery reads the serials again and gives both devices their new index, after
        // which the connects succeed.
        QVERIFY(factory().queryDevices());
        QCOMPARE(facade().usbConnect(firstDevice->getUid()), 1);
        QCOMPARE(facade().usbConnect(secondDevice->getUid()), 1);
        const uchar one = 1;
        const uchar two = 2;
        QVERIFY(firstDevice->sendBufferByPortIndex(0, &one, 1));
        QVERIFY(secondDevice->sendBufferByPortIndex(0, &two, 1));
        QCOMPARE(first.box.frames(), QList<QByteArray>{bytes("0001")});
        QCOMPARE(second.box.frames(), QList<QByteArray>{bytes("0002")});
        facade().usbDisconnect(firstDevice->getUid());
        facade().usbDisconnect(secondDevice->getUid());
    }

    // Uses the facade's discovery, where the other tests call the factory directly, and checks
    // that the box also turns up in the list of uids.
    void facadeDiscoveryFindsTheBox()
    {
        addBox(0x6001);
        facade().queryDevices();
        QVERIFY(factory().deviceBySerial(0x6001));
        QVERIFY(facade().listDevices().contains(factory().deviceBySerial(0x6001)->getUid()));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTetherpodDevice)
#include "tst_tetherpoddevice.moc"
