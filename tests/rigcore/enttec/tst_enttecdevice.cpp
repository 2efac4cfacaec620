// The Enttec-protocol interface as a device of the library, against
// simulated widgets on the in-process chip bus: discovery, its name and
// firmware, connecting, the frames it sends, its output period and firmware
// through the facade, and what a lost widget does to the device and the
// facade. The waits are recorded, not spent.

#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "messagecapture.h"
#include "port.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ZRRigcore;
using namespace Verdalo::Testing;
using Verdalo::Ftdi::FT_IO_ERROR;

namespace {

// Widgets with the serials given, each on a chip of its own. Every test
// uses serials of its own: the facade keeps its devices for the process.
struct Widgets {
    // Declared ahead of the other members, so it exists before the constructor asks it for chips
    // and is destroyed after the widgets and the recorder.
    FakeFtdiBus bus;
    // The list owns the peers, while the chips get raw pointers to them. Shared pointers keep a
    // peer at one address when the list grows, so a chip's pointer stays good after the next
    // append.
    QList<std::shared_ptr<EnttecWidgetPeer>> widgets;
    SleepRecorder sleeps;

    // The position of a serial in the list is the index for both widget() and chip(), so widget(1)
    // is the peer behind chip(1). The description is the same for all chips of a rig.
    explicit Widgets(const QList<quint32>& serials, const QByteArray& description = "DMX USB PRO")
    {
        for (quint32 serial : serials) {
            FakeFtdiChip& chip = bus.addChip();
            chip.setDescription(description);
            widgets.append(std::make_shared<EnttecWidgetPeer>());
            widgets.last()->serial = serial;
            chip.setPeer(widgets.last().get());
        }
    }

    EnttecWidgetPeer& widget(int index) { return *widgets.at(index); }
    FakeFtdiChip& chip(int index) { return bus.chip(index); }
};

Rigcore& facade()
{
    return Rigcore::Instance();
}

EnttecFactory& factory()
{
    return *RigcoreTestAccess::enttecFactory(facade());
}

// The device's full serial has 0x454E above the widget's 32 bits, so 0x12345678 becomes
// 0x454E12345678, the number that the device's property shows as 454e:12345678.
quint64 uidSerial(quint32 serial)
{
    return (Q_UINT64_C(0x454E) << 32) | serial;
}

// Runs a discovery over the bus that is in place now, then looks the device up. The result of
// queryDevices() is not used, because it is false as well when the widget is known already; the
// lookup tells whether there is a device, and gives null if not.
EnttecDevice* discovered(quint32 serial)
{
    factory().queryDevices();
    return factory().deviceBySerial(uidSerial(serial));
}

// Null stands for both failures, a widget that was not discovered and a connect that did not
// return 1, so a test needs one check before it uses the pointer. A test that ends with the device
// connected disconnects it, since the device outlives the rig's bus.
EnttecDevice* connectedDevice(quint32 serial)
{
    EnttecDevice* device = discovered(serial);
    if (device && facade().usbConnect(device->getUid()) != 1)
        return nullptr;
    return device;
}

} // namespace

// The tests share one facade and the devices it has gathered, so they are kept apart by serial
// numbers. A new test or data row needs a serial that no other one uses, or it would find a device
// with an earlier test's history.
class TestEnttecDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // factory() dereferences this pointer unchecked. A failure here makes Qt Test skip the test
    // functions, so none of them runs into a null factory.
    void initTestCase()
    {
        QVERIFY2(RigcoreTestAccess::enttecFactory(facade()), "the facade creates the factory");
    }

    void discoveryNamesTheWidget()
    {
        Widgets rig({0x12345678});
        rig.widget(0).firmwareVersion = 0x0203;
        // The spy and the capture must be in place before the discovery, which emits the signal
        // and logs the message while it runs.
        QSignalSpy registered(&facade(), &Rigcore::discoveredDevice);
        MessageCapture capture;
        QVERIFY(factory().queryDevices());
        EnttecDevice* device = factory().deviceBySerial(uidSerial(0x12345678));
        QVERIFY(device);
        QCOMPARE(registered.count(), 1);
        QCOMPARE(registered.first().at(0).toInt(), device->getUid());
        QCOMPARE(device->getDeviceName(), QStringLiteral("Portiva Pro SN: 12345678"));
        QCOMPARE(device->property("serial_number_string").toString(), QStringLiteral("454e:12345678"));
        QCOMPARE(device->toString(), QStringLiteral("Portiva Pro"));
        QCOMPARE(device->deviceType(), 7u);
        QCOMPARE(device->interfaceType(), 2u);
        QVERIFY(device->getDiscovered());
        QVERIFY(!device->isConnected());
        QCOMPARE(device->getNumberOfPorts(), 1);
        QCOMPARE(device->getPortByIndex(0)->number(), 0);
        QCOMPARE(device->getPortByIndex(0)->nodeCount(), 170u);
        QCOMPARE(device->getPortByIndex(0)->portTypeName(), QStringLiteral("DMX"));
        QVERIFY(capture.contains(QStringLiteral("UID %1 - FTDI device found with sn: 454e:12345678").arg(device->getUid())));
        QVERIFY2(!rig.chip(0).isOpen(), "discovery lets go of the chip");
        // Serial, then firmware version, of the one chip.
        QCOMPARE(rig.widget(0).labels(), QList<quint8>({10, 3}));
        // An open is preceded by a wait of 750 and a close comes with one of 100, so one pair
        // means that the chip was opened once for both requests.
        QCOMPARE(rig.sleeps.waits(), QList<int>({750, 100}));

        // The name is made from the serial, and setting another one leaves it as it was.
        device->setDeviceName(QStringLiteral("renamed"));
        QCOMPARE(device->getDeviceName(), QStringLiteral("Portiva Pro SN: 12345678"));

        rig.sleeps.clear();
        rig.widget(0).clearMessages();
        QVERIFY2(!factory().queryDevices(), "a second discovery creates nothing");
        QCOMPARE(registered.count(), 1);
        QVERIFY(device->getDiscovered());
        // A known widget is asked for its serial alone (label 10). The firmware version, label 3,
        // is read when the device is created and not on this second pass, though the chip is still
        // opened and closed as before.
        QCOMPARE(rig.widget(0).labels(), QList<quint8>({10}));
        QCOMPARE(rig.sleeps.waits(), QList<int>({750, 100}));
    }

    void firmware_data()
    {
        // The high byte is the major and the low byte the minor version, each printed in decimal:
        // 0x0164 gives 1 and 0x64 = 100, hence "1.100". The rows sit on both sides of the change
        // from 1.255 to 2.0, where RDM begins.
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rdm");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("2.3") << 0x0203 << QStringLiteral("2.3") << true << 0x1001u;
        QTest::newRow("2.0") << 0x0200 << QStringLiteral("2.0") << true << 0x1002u;
        QTest::newRow("1.100") << 0x0164 << QStringLiteral("1.100") << false << 0x1003u;
        QTest::newRow("1.255") << 0x01FF << QStringLiteral("1.255") << false << 0x1004u;
    }

    // The firmware decides whether a frame with a start code other than 0
    // travels as an RDM message.
    void firmware()
    {
        QFETCH(int, version);
        QFETCH(QString, text);
        QFETCH(bool, rdm);
        QFETCH(quint32, serial);
        Widgets rig({serial});
        rig.widget(0).firmwareVersion = quint16(version);
        EnttecDevice* device = connectedDevice(serial);
        QVERIFY(device);
        QCOMPARE(device->firmwareVersion(), quint64(version));
        QCOMPARE(device->property("firmware_version_string").toString(), text);
        // Bit 0 of the capabilities stands for RDM and has to agree with the label chosen for the
        // frame below.
        QCOMPARE(bool(device->getCapabilities() & 1), rdm);

        rig.widget(0).clearMessages();
        const uchar channels[3] = {1, 2, 3};
        QVERIFY(device->sendBufferByPortIndex(0, 0x7A, channels, 3));
        QVERIFY(device->sendBufferByPortIndex(0, 0, channels, 3));
        // Start code 0x7A goes out under label 7 from firmware 2.0 on and under label 6 before
        // that. Start code 0 uses label 6 with either firmware.
        QCOMPARE(rig.widget(0).labels(), QList<quint8>({quint8(rdm ? 7 : 6), 6}));
        // The start code becomes the first data byte, so three channels make four bytes whichever
        // label carries them.
        QCOMPARE(rig.widget(0).messages().at(0).data, QByteArray::fromHex("7a010203"));
        QCOMPARE(rig.widget(0).messages().at(1).data, QByteArray::fromHex("00010203"));
        // The facade keeps the device after this row, but the rig and its bus go at the end of it,
        // so the chip is given back first.
        facade().usbDisconnect(device->getUid());
    }

    void descriptions_data()
    {
        // The description is matched without regard to case and may hold more text, as the
        // trailing A of the second row shows. The serials differ because a widget known from an
        // earlier row would make queryDevices() return false.
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("examined");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("widget") << QByteArray("DMX USB PRO") << true << 0x2001u;
        QTest::newRow("converter, other case") << QByteArray("uSb serial CONVERTER A") << true << 0x2002u;
        QTest::newRow("other chip") << QByteArray("Cuebox 3") << false << 0x2003u;
    }

    void descriptions()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, examined);
        QFETCH(quint32, serial);
        Widgets rig({serial}, description);
        QCOMPARE(factory().queryDevices(), examined);
        QCOMPARE(factory().deviceBySerial(uidSerial(serial)) != nullptr, examined);
        // A chip with another description must not even be opened, since it may belong to some
        // other kind of device.
        QCOMPARE(rig.chip(0).log().contains(QStringLiteral("open")), examined);
    }

    void silentWidgetIsSkipped()
    {
        Widgets rig({0x3001});
        // The description matches, so the chip is opened, but no serial comes back. Without one no
        // device is created, and the chip has to be closed again all the same.
        rig.widget(0).setSilent(true);
        QVERIFY(!factory().queryDevices());
        QVERIFY(!factory().deviceBySerial(uidSerial(0x3001)));
        QVERIFY(!rig.chip(0).isOpen());
    }

    void connectAndDisconnect()
    {
        // The device wanted sits on the second chip, so connecting has to open the first one, read
        // a serial that does not match and move on.
        Widgets rig({0x4001, 0x4002});
        QVERIFY(factory().queryDevices());
        EnttecDevice* device = factory().deviceBySerial(uidSerial(0x4002));
        QVERIFY(device);
        rig.sleeps.clear();
        MessageCapture capture;
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QVERIFY(capture.contains(QStringLiteral("Connecting to device UID %1").arg(device->getUid())));
        QVERIFY(capture.contains(QStringLiteral("Connect success.")));
        QVERIFY(device->isConnected());
        QVERIFY(device->property("connected").toBool());
        // The other widget was tried first and let go.
        QVERIFY(!rig.chip(0).isOpen());
        QVERIFY(rig.chip(1).isOpen());
        // The first chip costs 750 to open and 100 to close, the second 750 to open; it stays
        // open, so no further 100 follows.
        QCOMPARE(rig.sleeps.waits(), QList<int>({750, 100, 750}));

        // Connecting again keeps the open chip.
        rig.chip(1).clearLog();
        // The call reports success as before, but the empty log shows that it did not touch the
        // chip.
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QVERIFY(rig.chip(1).log().isEmpty());
        QVERIFY(rig.chip(1).isOpen());

        // Discovery finds the connected widget busy.
        rig.sleeps.clear();
        capture.clear();
        QVERIFY(!factory().queryDevices());
        QVERIFY(capture.contains(QStringLiteral("Unable to open device 1 because it is busy.")));
        // No serial can be read from the busy chip, yet the device that holds it still counts as
        // discovered and is not dropped.
        QVERIFY(device->getDiscovered());
        // Chip 0 gives 750 and 100 for its open and close. The busy chip 1 is tried three times
        // with 750 before each attempt, and since it never opens there is no wait for a close.
        QCOMPARE(rig.sleeps.waits(), QList<int>({750, 100, 750, 750, 750}));

        rig.sleeps.clear();
        QCOMPARE(facade().usbDisconnect(device->getUid()), 0);
        QVERIFY(capture.contains(QStringLiteral("Disconnecting from device UID %1").arg(device->getUid())));
        QVERIFY(!device->isConnected());
        QVERIFY(!rig.chip(1).isOpen());
        // Closing the chip takes the usual 100, and the disconnect adds 1000 after it.
        QCOMPARE(rig.sleeps.waits(), QList<int>({100, 1000}));
    }

    void failedConnectRaisesTheFault()
    {
        // Held by pointer so that the whole bus can be swapped in mid-test. The device found on
        // the first bus stays with the facade and then looks for a widget that is gone.
        std::unique_ptr<Widgets> rig(new Widgets({0x5001}));
        EnttecDevice* device = discovered(0x5001);
        QVERIFY(device);
        // The old bus goes before the new one is put in place.
        rig.reset();
        rig.reset(new Widgets({0x5002}));
        // The new widget opens but stays silent, so its serial reads as 0 and the connect has
        // nothing to match.
        rig->widget(0).setSilent(true);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        QCOMPARE(facade().usbConnect(device->getUid()), 0);
        QVERIFY(capture.contains(QStringLiteral("Enttec: SN = 0, trying again.")));
        QVERIFY(capture.contains(QStringLiteral("Connect failed.")));
        QCOMPARE(faults.count(), 1);
        // The second argument of the signal is the fault ID. A connect that finds no widget raises
        // 17, the same one as a failed write in lostWidget, and it also marks the device as not
        // discovered.
        QCOMPARE(faults.first().at(1).toUInt(), 17u);
        QVERIFY(capture.contains(QStringLiteral("Enttec disconnect success")));
        QVERIFY(!device->getDiscovered());
        QVERIFY(!device->isConnected());
        QVERIFY(!rig->chip(0).isOpen());
    }

    void frames()
    {
        Widgets rig({0x6001});
        EnttecDevice* device = connectedDevice(0x6001);
        QVERIFY(device);
        // Multiples of 7 cut to a byte: channel 36 holds 252 and channel 37 holds 259 - 256 = 3.
        // All 256 values turn up before the pattern repeats, so a shifted or shortened frame would
        // not compare equal.
        QByteArray channels(512, '\0');
        for (int i = 0; i < channels.size(); ++i)
            channels[i] = char(i * 7);
        const auto* bytes = reinterpret_cast<const uchar*>(channels.constData());
        QSignalSpy faults(device, &Device::deviceFault);

        QVERIFY(facade().sendBuffer(device->getUid(), 0, bytes, 512));
        // The facade's call takes channels without a start code, so the widget gets 513 bytes: a
        // zero, then the 512 channels.
        QCOMPARE(rig.widget(0).dmxFrames().last(), QByteArray(1, '\0') + channels);
        QVERIFY2(!facade().sendBuffer(device->getUid(), 1, bytes, 512), "the interface has one output");
        QCOMPARE(rig.widget(0).dmxFrames().size(), 1);

        // This overload has no start code argument and takes up to 515 bytes; 516 and a negative
        // length are refused before anything reaches the widget, so the frame count goes from 1 to
        // 2 and stays there.
        const QByteArray longest(515, 'x');
        QVERIFY(device->sendBufferByPortIndex(0, reinterpret_cast<const uchar*>(longest.constData()), 515));
        const QByteArray tooLong(516, 'x');
        QVERIFY(!device->sendBufferByPortIndex(0, reinterpret_cast<const uchar*>(tooLong.constData()), 516));
        QVERIFY(!device->sendBufferByPortIndex(0, bytes, -1));
        QCOMPARE(rig.widget(0).dmxFrames().size(), 2);
        // A refused length is the caller's mistake and must not raise a device fault, because the
        // facade answers fault 17 by disconnecting.
        QCOMPARE(faults.count(), 0);

        facade().usbDisconnect(device->getUid());
        QVERIFY2(!device->sendBufferByPortIndex(0, bytes, 512), "disconnected");
        QCOMPARE(faults.count(), 0);
        QCOMPARE(rig.widget(0).dmxFrames().size(), 2);
    }

    void lostWidget()
    {
        Widgets rig({0x7001});
        EnttecDevice* device = connectedDevice(0x7001);
        QVERIFY(device);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // The signal is overloaded, so the variant with one int has to be picked by name for the
        // spy.
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        MessageCapture capture;
        rig.chip(0).failCall(FakeFtdiChip::Write, FT_IO_ERROR);
        const uchar channels[2] = {1, 2};
        QVERIFY(!facade().sendBuffer(device->getUid(), 0, channels, 2));
        // The failed write travels from the device to the facade, which emits one fault with the
        // device's UID and the ID 17, logs it with the device's name, closes the chip and clears
        // both the connected and the discovered state.
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(0).toInt(), device->getUid());
        QCOMPARE(faults.first().at(1).toUInt(), 17u);
        QVERIFY(capture.contains(QStringLiteral("dUID %1 - Portiva Pro SN: 00007001 - Fault ID 17").arg(device->getUid())));
        QVERIFY(capture.contains(QStringLiteral("Enttec disconnect success")));
        QVERIFY(!device->getDiscovered());
        QVERIFY(!device->isConnected());
        QVERIFY(!rig.chip(0).isOpen());
        QVERIFY(updated.count() >= 1);

        // Frames after the fault are refused without another one.
        QVERIFY(!facade().sendBuffer(device->getUid(), 0, channels, 2));
        QCOMPARE(faults.count(), 1);
    }

    void faultsOfOtherKinds()
    {
        Widgets rig({0x7101});
        EnttecDevice* device = connectedDevice(0x7101);
        QVERIFY(device);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        // Hands the facade a fault directly, with an ID other than 17. It is still passed on to
        // listeners, but the device must stay connected and discovered.
        RigcoreTestAccess::handleDeviceFault(facade(), device->getUid(), 1);
        QCOMPARE(faults.count(), 1);
        QVERIFY(!capture.contains(QStringLiteral("Enttec disconnect success")));
        QVERIFY(device->isConnected());
        QVERIFY(device->getDiscovered());
        facade().usbDisconnect(device->getUid());
    }

    void refreshRateThroughTheFacade()
    {
        Widgets rig({0x8001});
        rig.widget(0).setOutputRate(40);
        EnttecDevice* device = discovered(0x8001);
        QVERIFY(device);
        const int uid = device->getUid();
        // The rate lives in the widget, so without a connection there is nothing to read and the
        // answer is 0. Setting it is ignored too, and the widget keeps its 40 frames a second.
        QCOMPARE(facade().getEnttecRefreshRate(uid), 0);
        facade().setEnttecRefreshRate(uid, 100);
        QCOMPARE(rig.widget(0).outputRate(), quint8(40));

        QCOMPARE(facade().usbConnect(uid), 1);
        rig.sleeps.clear();
        // The facade and the property speak of a period in milliseconds, the widget of frames per
        // second: 1000 / 40 = 25 ms. The other way round, a period of 40 ms sends the rate 25, and
        // 100 ms sends 10.
        QCOMPARE(facade().getEnttecRefreshRate(uid), 25);
        QCOMPARE(device->property("refresh_rate").toInt(), 25);
        facade().setEnttecRefreshRate(uid, 40);
        QCOMPARE(rig.widget(0).outputRate(), quint8(25));
        // The two reads above cost no wait; the 1000 belongs to setting the period.
        QCOMPARE(rig.sleeps.waits(), QList<int>({1000}));
        QVERIFY(device->setProperty("refresh_rate", 100));
        QCOMPARE(rig.widget(0).outputRate(), quint8(10));
        QCOMPARE(facade().getEnttecRefreshRate(uid), 100);
        facade().usbDisconnect(uid);

        // A UID that no device has gives 0 from both calls. The null image does no harm here, as
        // there is no device to hand it to.
        QCOMPARE(facade().getEnttecRefreshRate(-12345), 0);
        QCOMPARE(facade().updateEnttecFirmware(-12345, nullptr, 0), 0);
    }

    void firmwareUpdateThroughTheFacade()
    {
        Widgets rig({0x9001});
        rig.widget(0).firmwareVersion = 0x0202;
        // The version that the widget reports once an image has been uploaded, different from the
        // 2.2 it starts with so that the change can be seen.
        rig.widget(0).uploadedVersion = 0x0203;
        EnttecDevice* device = discovered(0x9001);
        QVERIFY(device);
        const int uid = device->getUid();
        // 6144 bytes are 96 pages of 64, which is why the full upload below reports progress 96
        // times and ends at 100.
        QByteArray image(6144, '\x3C');
        QCOMPARE(facade().updateEnttecFirmware(uid, image.data(), image.size()), 0);
        QCOMPARE(rig.widget(0).pagesTaken(), 0);

        QCOMPARE(facade().usbConnect(uid), 1);
        QSignalSpy progress(&facade(), &Rigcore::updateFirmwareProgress);
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QCOMPARE(facade().updateEnttecFirmware(uid, image.data(), image.size()), 1);
        QCOMPARE(progress.count(), 96);
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(rig.widget(0).image(), image);
        // The text was 2.2 before, so the device must have read the version again after the
        // upload.
        QCOMPARE(device->property("firmware_version_string").toString(), QStringLiteral("2.3"));
        QVERIFY(updated.count() >= 1);

        // Refusing from page 0 makes the next upload fail at its first page. The call after it
        // fails because of the size, 6143 being one byte short of 96 pages.
        rig.widget(0).setRefusedPagesFrom(0);
        QCOMPARE(facade().updateEnttecFirmware(uid, image.data(), image.size()), 0);
        QCOMPARE(facade().updateEnttecFirmware(uid, image.data(), 6143), 0);
        facade().usbDisconnect(uid);
    }

    void rdmHooks()
    {
        Widgets rig({0xA001});
        EnttecDevice* device = connectedDevice(0xA001);
        QVERIFY(device);
        rig.widget(0).clearMessages();
        const uchar packet[3] = {0xCC, 0x01, 0x18};
        QVERIFY(device->sendRDMPacket(packet, 3));
        QVERIFY(device->sendRDMDiscoveryPacket(packet, 3));
        // The two calls differ in the label: 7 for an ordinary packet, 11 for discovery. The bytes
        // are passed on as given, with no start code added.
        QCOMPARE(rig.widget(0).labels(), QList<quint8>({7, 11}));
        QCOMPARE(rig.widget(0).messages().at(1).data, QByteArray::fromHex("cc0118"));
        facade().usbDisconnect(device->getUid());
    }

    void rdmReplies_data()
    {
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("copied");
        // The data of a label 5 message begins with a status byte. Here the length 4 covers the
        // status 00 and three bytes of reply, so aabbcc is copied and the result is 0.
        QTest::newRow("reply") << QByteArray::fromHex("7e050400" "00aabbcc" "e7") << 258 << 0 << QByteArray::fromHex("aabbcc");
        QTest::newRow("longer than the caller's buffer")
            << QByteArray::fromHex("7e050500" "00aabbccdd" "e7") << 2 << 0 << QByteArray::fromHex("aabb");
        // A good status with nothing behind it is still result 0, with a length of 0. A status
        // other than 0 gives 1 and copies nothing, and no message at all gives 2.
        QTest::newRow("status only") << QByteArray::fromHex("7e05010000e7") << 258 << 0 << QByteArray();
        QTest::newRow("bad status") << QByteArray::fromHex("7e05020001aae7") << 258 << 1 << QByteArray();
        QTest::newRow("nothing") << QByteArray() << 258 << 2 << QByteArray();
    }

    void rdmReplies()
    {
        QFETCH(QByteArray, incoming);
        QFETCH(int, capacity);
        QFETCH(int, result);
        QFETCH(QByteArray, copied);
        // The first letter of the row's name makes the serial: 'r' is 0x72, so "reply" uses
        // 0xB072. A new row must therefore start with a letter that no other row starts with.
        const quint32 serial = 0xB000u + quint32(QTest::currentDataTag()[0]);
        Widgets rig({serial});
        EnttecDevice* device = connectedDevice(serial);
        QVERIFY(device);
        // Queued after connecting, so that the bytes are not taken for an answer to the connect's
        // own requests.
        rig.chip(0).queueReply(incoming);
        QByteArray buffer(capacity, '\0');
        // Goes in as the room in the buffer and comes back as the number of bytes copied, 0 when
        // there was no usable reply.
        quint16 length = quint16(capacity);
        QCOMPARE(device->readRDMReply(reinterpret_cast<uchar*>(buffer.data()), length), result);
        QCOMPARE(int(length), copied.size());
        QCOMPARE(buffer.left(length), copied);
        facade().usbDisconnect(device->getUid());
    }

    void discoveredFixturesReachTheFacade()
    {
        Widgets rig({0xC001});
        // Discovered but not connected: the facade must already be listening to the device's
        // signals at this point.
        EnttecDevice* device = discovered(0xC001);
        QVERIFY(device);
        QSignalSpy fixtures(&facade(), &Rigcore::discoveredFixture);
        QSignalSpy progress(&facade(), &Rigcore::progressHasBeenMade);
        // Emitted by hand, as the forwarding is what is tested. The facade's signal puts a 0 in
        // front of the fixture's UID.
        Q_EMIT device->discoveredRDMFixture(Q_UINT64_C(0x454E00000042));
        Q_EMIT device->progressHasBeenMade();
        QCOMPARE(fixtures.count(), 1);
        QCOMPARE(fixtures.first().at(0).toUInt(), 0u);
        QCOMPARE(fixtures.first().at(1).toULongLong(), Q_UINT64_C(0x454E00000042));
        QCOMPARE(progress.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEnttecDevice)
#include "tst_enttecdevice.moc"
