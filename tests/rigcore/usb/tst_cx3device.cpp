// The show player as a device of the library, against simulated show
// players on the in-process chip bus: discovery, connecting, live output
// reaching the right port, programming frames, and what a lost show player
// does to the device and the facade.

#include "cx3protocolvalues.h"
#include "cx3usbcommands.h"
#include "fakeftdibus.h"
#include "librarysettings.h"
#include "messagecapture.h"
#include "port.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "showplayerpeer.h"
#include "sleeprecorder.h"
#include "usb/cx3device.h"
#include "usb/cx3factory.h"

#include <QtTest>

#include <memory>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

// Show players with the serials given, each on a chip of its own. Every test
// uses serials of its own: the facade keeps its devices for the process.
struct ShowPlayers {
    // Declared before the players, so it is destroyed after them.
    FakeFtdiBus bus;
    // Owns the peers; the chips are given plain pointers to them. The pointers are shared ones
    // because QList needs elements it can copy.
    QList<std::shared_ptr<ShowPlayerPeer>> players;

    // The default id is the one a discovery looks for when no prefix is configured. The serial
    // goes into the chip's 4-byte user area, lowest byte first: 0x1A2B becomes 2B 1A 00 00.
    explicit ShowPlayers(const QList<quint32>& serials, const QByteArray& manufacturerId = "QL")
    {
        for (quint32 serial : serials) {
            FakeFtdiChip& chip = bus.addChip();
            chip.setManufacturerId(manufacturerId);
            chip.setUserAreaSize(4);
            QByteArray userArea(4, '\0');
            qToLittleEndian(serial, userArea.data());
            chip.setUserArea(userArea);
            players.append(std::make_shared<ShowPlayerPeer>());
            chip.setPeer(players.last().get());
        }
    }

    // Each serial adds one chip and one player, so the same index gives a player and its chip, in
    // the order of the serials.
    ShowPlayerPeer& player(int index) { return *players.at(index); }
    FakeFtdiChip& chip(int index) { return bus.chip(index); }
};

// The one instance of the process, so devices, and connections left open, carry over from test to
// test. That is why the tests disconnect at the end.
Rigcore& facade()
{
    return Rigcore::Instance();
}

Cx3Factory& factory()
{
    return *RigcoreTestAccess::cx3Factory(facade());
}

// Discovers and connects the show player with this serial.
Cx3Device* connectedDevice(quint32 serial)
{
    // The result is ignored on purpose: it is false when nothing new was created, which is normal
    // for a serial an earlier row has used.
    factory().queryDevices();
    // Null means either that no such show player was listed or, below, that connecting failed;
    // callers check for null once and cover both.
    Cx3Device* device = factory().deviceBySerial(serial);
    if (device && facade().usbConnect(device->getUid()) != 1)
        return nullptr;
    return device;
}

// Counts the log entries that begin with "open", which tells whether a connect took a new handle
// on the chip.
int openCount(const QStringList& log)
{
    int count = 0;
    for (const QString& line : log)
        count += line.startsWith(QLatin1String("open")) ? 1 : 0;
    return count;
}

} // namespace

// Each test plugs simulated show players into a ShowPlayers rig, then drives the library through
// its facade, factory and device, and checks both ends: what the device, its signals and the log
// report, and what the simulated player or chip received. The rig lasts for one test, whereas the
// devices outlive it, so a device found earlier can meet a new rig, an empty bus or a different
// player.
class TestCx3Device : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameAndVersions()
    {
        ShowPlayers rig({0x1A2B});
        // Set before connecting, because the version is requested during usbConnect. The highest
        // byte, FF, does not appear in the text: 0xFF010203 reads as 1.2.3.
        rig.player(0).firmwareVersion = 0xFF010203;
        Cx3Device* device = connectedDevice(0x1A2B);
        QVERIFY(device);
        // The name shows the serial without leading zeros in upper case, while toString() pads it
        // to eight digits in lower case.
        QCOMPARE(device->getDeviceName(), QStringLiteral("Cuebox 3 SN: 1A2B"));
        QCOMPARE(device->toString(), QStringLiteral("Cuebox 3: 00001a2b (%1)").arg(device->getUid()));
        QCOMPARE(device->property("firmware_version_string").toString(), QStringLiteral("1.2.3"));
        QCOMPARE(device->property("connected").toBool(), true);
        QCOMPARE(device->deviceType(), 5u);
        QCOMPARE(device->interfaceType(), 2u);
        QVERIFY(!device->property("library_version").toString().isEmpty());
        QVERIFY(!device->property("driver_version").toString().isEmpty());
        QCOMPARE(facade().usbDisconnect(device->getUid()), 1);
        QCOMPARE(device->isConnected(), false);
        QVERIFY(!rig.chip(0).isOpen());
    }

    void discoveryCreatesOneDevicePerSerial()
    {
        ShowPlayers rig({0x2001, 0x2002});
        // Must exist before the discovery, as a spy sees only signals sent after it was made; the
        // same holds for the message capture.
        QSignalSpy discovered(&facade(), &Rigcore::discoveredDevice);
        MessageCapture capture;
        QVERIFY(factory().queryDevices());
        for (quint32 serial : {0x2001u, 0x2002u}) {
            Cx3Device* device = factory().deviceBySerial(serial);
            QVERIFY(device);
            QVERIFY(device->getDiscovered());
            QCOMPARE(device->getNumberOfPorts(), 2);
            for (int index = 0; index < 2; ++index) {
                QCOMPARE(device->getPortByIndex(index)->number(), index);
                QCOMPARE(device->getPortByIndex(index)->nodeCount(), 170u);
                QCOMPARE(device->getPortByIndex(index)->portTypeName(), QStringLiteral("DMX"));
            }
            QVERIFY(capture.lines().contains(QStringLiteral("UID %1 - Cuebox3 device found with sn: %2")
                                                 .arg(device->getUid())
                                                 .arg(Device::formatSerialNumber(serial))));
            // Discovery leaves the chip closed; a handle is kept only once usbConnect is called.
            QVERIFY(!rig.chip(0).isOpen());
        }
        QCOMPARE(discovered.count(), 2);

        // Both serials already have a device, so the result is false and the signal count stays at
        // 2.
        QVERIFY2(!factory().queryDevices(), "a second discovery creates nothing");
        QCOMPARE(discovered.count(), 2);
    }

    // The transport keeps no settings of its own: the library's settings reach
    // it at each discovery, checked as the settings are everywhere else.
    void settingsReachTheShowPlayerListing_data()
    {
        // A null setting means the key is not set at all for that row, which differs from setting
        // it to an empty text.
        QTest::addColumn<QString>("prefixSetting");
        QTest::addColumn<QString>("eraseSetting");
        QTest::addColumn<QByteArray>("chipId");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("eraseArgument");
        QTest::newRow("defaults") << QString() << QString() << QByteArray("QL") << true << QByteArray("0000FFFF");
        QTest::newRow("configured prefix finds its own")
            << QStringLiteral("AB") << QStringLiteral("1234ABCD") << QByteArray("AB") << true << QByteArray("1234ABCD");
        // This row also shows that the erase argument returns to its default after the row before
        // it configured another one.
        QTest::newRow("configured prefix passes over the default")
            << QStringLiteral("AB") << QString() << QByteArray("QL") << false << QByteArray("0000FFFF");
        // A prefix of three characters and an erase argument containing a G are both turned down,
        // so the results equal those of the defaults row.
        QTest::newRow("malformed values fall back")
            << QStringLiteral("ABC") << QStringLiteral("12G4") << QByteArray("QL") << true << QByteArray("0000FFFF");
    }

    void settingsReachTheShowPlayerListing()
    {
        QFETCH(QString, prefixSetting);
        QFETCH(QString, eraseSetting);
        QFETCH(QByteArray, chipId);
        QFETCH(bool, found);
        QFETCH(QByteArray, eraseArgument);
        // Every row needs a new serial. A device from an earlier row would still be returned by
        // deviceBySerial, and the row that expects none could not tell.
        static quint32 nextSerial = 0x5001;
        const quint32 serial = nextSerial++;
        const QString prefixKey = QStringLiteral("rigcore/showplayer_identity_prefix");
        const QString eraseKey = QStringLiteral("rigcore/bootloader_erase_argument");
        if (!prefixSetting.isNull())
            LibrarySettings::set(prefixKey, prefixSetting);
        if (!eraseSetting.isNull())
            LibrarySettings::set(eraseKey, eraseSetting);
        ShowPlayers rig({serial}, chipId);
        factory().queryDevices();
        // Removed before the checks, because a failing check returns at once and would leave the
        // settings in place for later tests. The erase argument compared below is therefore the
        // one stored at discovery, not read from the settings now.
        LibrarySettings::remove(prefixKey);
        LibrarySettings::remove(eraseKey);
        QCOMPARE(factory().deviceBySerial(serial) != nullptr, found);
        QCOMPARE(Cx3ProtocolValues::bootloaderEraseArgument(), eraseArgument);
    }

    void absentPlayerStaysUndiscovered()
    {
        std::unique_ptr<ShowPlayers> rig(new ShowPlayers({0x3001}));
        QVERIFY(factory().queryDevices());
        Cx3Device* device = factory().deviceBySerial(0x3001);
        QVERIFY(device);
        // The old rig goes first. Passing the new one straight to reset() would build it while the
        // old still exists, giving two simulated buses at once.
        rig.reset();
        rig.reset(new ShowPlayers({}));
        // False because no device was created; the same call still marks the missing one as
        // undiscovered.
        QVERIFY(!factory().queryDevices());
        QCOMPARE(device->getDiscovered(), false);
        // The device object is kept, not deleted, so pointers and UIDs that callers hold stay
        // usable while the player is away.
        QCOMPARE(factory().deviceBySerial(0x3001), device);
    }

    void livePlayReachesItsPort()
    {
        ShowPlayers rig({0x4001});
        Cx3Device* device = connectedDevice(0x4001);
        QVERIFY(device);
        QByteArray frame(512, '\0');
        // Steps of 7 wrap at 256 and repeat only after 256 channels (channel 37 holds 259 - 256 =
        // 3), so a frame that is shifted or cut short does not match.
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 7);
        QSignalSpy faults(device, &Device::deviceFault);
        QVERIFY(facade().sendBuffer(device->getUid(), 1, reinterpret_cast<const uchar*>(frame.constData()), 512));
        // Exactly one frame on port 1 and none on port 0, so a frame sent to both ports or sent
        // twice fails as well.
        QCOMPARE(rig.player(0).livePlayFrames(1), QList<QByteArray>{frame});
        QVERIFY(rig.player(0).livePlayFrames(0).isEmpty());
        QCOMPARE(faults.count(), 0);
        facade().usbDisconnect(device->getUid());
    }

    void programmedAddressArrivesAsDmxFrames()
    {
        ShowPlayers rig({0x5001});
        Cx3Device* device = connectedDevice(0x5001);
        QVERIFY(device);
        // Installed after connecting, so that only the waits of the programming itself are
        // recorded, and the test does not spend that second. The requests are cleared next for the
        // same reason.
        SleepRecorder sleeper;
        rig.player(0).clearRequests();
        QVERIFY(device->fixtureProgramDMXAddress(0, 0x12345678, 300));
        QCOMPARE(rig.player(0).dmxFrames(0).size(), 2);
        // 300 is 0x12C, and this frame writes its low byte 2C at 0x41. The check byte 25 brings
        // the total to AA: the other bytes add up to 185, and 185 + 25 = 1AA.
        QCOMPARE(rig.player(0).dmxFrames(0).at(1), QByteArray::fromHex("032500410001123456782c"));
        for (const ShowPlayerPeer::Request& request : rig.player(0).requests()) {
            QCOMPARE(request.command, quint16(Cx3USBCommand::DmxFrame));
            // The second byte of the request carries the start code; 0x8B stands for 11 payload
            // bytes, so both frames write a single data byte.
            QCOMPARE(quint8(request.payload.at(1)), quint8(0x8B));
        }
        QCOMPARE(sleeper.waits(), QList<int>({500, 500}));
        facade().usbDisconnect(device->getUid());
    }

    void refusedFramesRaiseNoFault_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("size");

        QTest::newRow("disconnected") << false << 512;
        QTest::newRow("more than 512 channels") << true << 513;
        QTest::newRow("negative size") << true << -1;
    }

    void refusedFramesRaiseNoFault()
    {
        QFETCH(bool, connected);
        QFETCH(int, size);

        ShowPlayers rig({0x6001});
        Cx3Device* device = connectedDevice(0x6001);
        QVERIFY(device);
        if (!connected)
            facade().usbDisconnect(device->getUid());
        // Drops what connecting has sent, so that anything left in the list would come from a
        // refused frame.
        rig.player(0).clearRequests();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // Longer than the largest size tried, so even the 513-byte row names only bytes that
        // exist.
        const QByteArray frame(600, '\x01');
        const auto data = reinterpret_cast<const uchar*>(frame.constData());
        // Both overloads are tried, with and without an explicit start code, as each has to refuse
        // on its own.
        QVERIFY(!device->sendBufferByPortIndex(0, data, size));
        QVERIFY(!device->sendBufferByPortIndex(0, 0x8B, data, size));
        QVERIFY(rig.player(0).requests().isEmpty());
        QCOMPARE(faults.count(), 0);
        // The rows share a serial and thus a device, so the next one must find it disconnected. In
        // the first row this is a second disconnect.
        facade().usbDisconnect(device->getUid());
    }

    void unacknowledgedFrameFaultsTheDevice()
    {
        ShowPlayers rig({0x7001});
        Cx3Device* device = connectedDevice(0x7001);
        QVERIFY(device);
        const int uid = device->getUid();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // The signal has more than one signature, so the one with a single int has to be picked by
        // name.
        QSignalSpy updated(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        MessageCapture capture;
        // Only one acknowledgement is dropped, so the same player answers again in the discovery
        // further down.
        rig.player(0).setFault(ShowPlayerPeer::MissingAck, 1);
        const QByteArray frame(16, '\x05');
        QVERIFY(!device->sendBufferByPortIndex(1, reinterpret_cast<const uchar*>(frame.constData()), frame.size()));

        // One lost frame gives one fault on the facade, carrying the UID and fault ID 1. After it
        // the device is neither discovered nor connected, and its chip is closed.
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(0).value<qint32>(), uid);
        QCOMPARE(faults.first().at(1).value<quint32>(), 1u);
        QCOMPARE(device->getDiscovered(), false);
        QCOMPARE(device->isConnected(), false);
        QVERIFY(updated.contains(QVariantList{uid}));
        QVERIFY(!rig.chip(0).isOpen());
        QVERIFY(capture.lines().contains(
            QStringLiteral("dUID %1 - Cuebox 3 SN: 7001 - Fault ID 1").arg(uid)));

        // The next discovery finds it again and it connects anew.
        QVERIFY(!factory().queryDevices());
        // The query returned false because the device object already existed, yet it is marked as
        // discovered again and keeps its UID.
        QCOMPARE(device->getDiscovered(), true);
        QCOMPARE(facade().usbConnect(uid), 1);
        facade().usbDisconnect(uid);
    }

    void faultsThatAreNotItsOwnChangeNothing_data()
    {
        QTest::addColumn<int>("faultId");
        QTest::newRow("Enttec-protocol fault") << 17;
        QTest::newRow("USB DMX box fault") << 49;
        QTest::newRow("compact controller fault") << 51;
    }

    void faultsThatAreNotItsOwnChangeNothing()
    {
        QFETCH(int, faultId);
        ShowPlayers rig({0xB001});
        Cx3Device* device = connectedDevice(0xB001);
        QVERIFY(device);
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        // The fault is handed straight to the facade under this device's UID, with no transport
        // error behind it. It is still reported once, but unlike fault ID 1 it must not disconnect
        // the device or close the chip.
        RigcoreTestAccess::handleDeviceFault(facade(), device->getUid(), quint32(faultId));
        QCOMPARE(faults.count(), 1);
        QCOMPARE(device->isConnected(), true);
        QCOMPARE(device->getDiscovered(), true);
        QVERIFY(rig.chip(0).isOpen());
        facade().usbDisconnect(device->getUid());
    }

    void connectingARemovedPlayerFails()
    {
        std::unique_ptr<ShowPlayers> rig(new ShowPlayers({0x8001}));
        QVERIFY(factory().queryDevices());
        Cx3Device* device = factory().deviceBySerial(0x8001);
        QVERIFY(device);
        rig.reset();
        // Another player now sits on the first chip. Connecting must go by serial 0x8001, not by
        // position, so this chip has to stay closed.
        rig.reset(new ShowPlayers({0x8002}));
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        QCOMPARE(facade().usbConnect(device->getUid()), 0);
        QCOMPARE(faults.count(), 1);
        QCOMPARE(faults.first().at(1).value<quint32>(), 1u);
        QCOMPARE(device->isConnected(), false);
        QVERIFY(!rig->chip(0).isOpen());
        // Only the first and last lines are pinned down; what is logged between them is left open.
        QCOMPARE(capture.lines().first(), QStringLiteral("Connecting to device UID %1").arg(device->getUid()));
        QCOMPARE(capture.lines().last(), QStringLiteral("Connect failed."));
    }

    void connectingTwiceKeepsOneHandle()
    {
        ShowPlayers rig({0x9001});
        Cx3Device* device = connectedDevice(0x9001);
        QVERIFY(device);
        // Clears the entries of the first connect, so the count below covers only the second one.
        rig.chip(0).clearLog();
        QSignalSpy faults(&facade(), &Rigcore::rigcoreFault);
        MessageCapture capture;
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QCOMPARE(capture.lines().last(), QStringLiteral("Connect success."));
        // Connecting a connected device reports success without opening the chip again, and the
        // handle it had still carries the frame below.
        QCOMPARE(openCount(rig.chip(0).log()), 0);
        QCOMPARE(faults.count(), 0);
        QVERIFY(rig.chip(0).isOpen());
        const QByteArray frame(3, '\x09');
        QVERIFY(device->sendBufferByPortIndex(0, reinterpret_cast<const uchar*>(frame.constData()), 3));

        // After a disconnect a new connect replaces the earlier interface.
        QCOMPARE(facade().usbDisconnect(device->getUid()), 1);
        // Unlike the repeated connect above, this one follows a real disconnect, so the chip has
        // to be opened anew and carry frames again.
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QVERIFY(rig.chip(0).isOpen());
        QVERIFY(device->sendBufferByPortIndex(0, reinterpret_cast<const uchar*>(frame.constData()), 3));
        facade().usbDisconnect(device->getUid());
    }

    void unansweredFirmwareRequestGivesZero()
    {
        ShowPlayers rig({0xA001});
        // Answer the listing's ping and the connect, then drop the
        // acknowledgement of the next request (the firmware version).
        struct AfterConnect : FtdiChipPeer {
            // Stands between chip and player: bytes pass through to the real peer, and the fault
            // is set once two requests have been recorded, so it hits the third.
            ShowPlayerPeer* player = nullptr;
            void received(FakeFtdiChip& chip, const QByteArray& bytes) override
            {
                if (player->requests().size() == 2)
                    player->setFault(ShowPlayerPeer::MissingAck, 1);
                player->received(chip, bytes);
            }
        } afterConnect;
        afterConnect.player = &rig.player(0);
        QVERIFY(factory().queryDevices());
        // Resets the count after the discovery, because the wrapper counts from the first request
        // of usbConnect. The wrapper is put in place only now for the same reason.
        rig.player(0).clearRequests();
        rig.chip(0).setPeer(&afterConnect);
        Cx3Device* device = factory().deviceBySerial(0xA001);
        QVERIFY(device);
        MessageCapture capture;
        // A missing version does not fail the connect; the device reports 0 and 0.0.0, and the log
        // says that no answer came.
        QCOMPARE(facade().usbConnect(device->getUid()), 1);
        QCOMPARE(device->firmwareVersion(), quint64(0));
        QCOMPARE(device->firmwareVersionString(), QStringLiteral("0.0.0"));
        // Confirms that the request which lost its acknowledgement, the third, really was the one
        // for the firmware version.
        QCOMPARE(rig.player(0).requests().at(2).command, quint16(Cx3USBCommand::GetFirmwareVersion));
        QVERIFY(capture.lines().contains(QStringLiteral("UID %1 - firmware version not answered").arg(device->getUid())));
        facade().usbDisconnect(device->getUid());
        // The wrapper is declared after the rig and so destroyed before it; the chip must not keep
        // pointing at it.
        rig.chip(0).setPeer(&rig.player(0));
    }
};

// Runs with a QCoreApplication and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestCx3Device)
#include "tst_cx3device.moc"
