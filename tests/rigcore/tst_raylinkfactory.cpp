// Discovery of Raylink controllers through the facade and its Raylink
// factory, against simulated supplies: the model class each reply makes,
// announcements (once per MAC address), the replies the factory routes to
// a device by its address (outputs, fixture sizes, device variables),
// supplies entered by hand, and the choice of network interface.

#include "librarysettings.h"
#include "messagecapture.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylink/raylinkfactory.h"
#include "raylink/raylinkmovecheck.h"
#include "raylinktestaccess.h"
#include "rigcore.h"
#include "simulatedrig.h"
#include "testenvironment.h"

#include <QUdpSocket>
#include <memory>
#include <QtEndian>
#include <QtTest>

using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::ScopedLibrarySetting;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Port;
using ZRRigcore::RaylinkDevice;
using ZRRigcore::Rigcore;

namespace {

// Datagram types as plain numbers. On the wire the low byte goes first, as replyFrom writes it, so
// a type of 0x0109 travels as the bytes 09 01.
const quint16 PortOutSyncType = 0x0109;
const quint16 SetNameType = 0x0006;
const quint16 DiscoverPortsType = 0x000A;
const quint16 PortOutType = 0x0108;
const quint16 DiscoverType = 0x0001;

// A version text whose part number selects no model. Rows that use it leave the choice of class to
// the serial number alone, so a wrong class there points at the reading of the serial.
const QByteArray PlainVersion = "Simulated supply #RVN-000000-00 R:01";

// One simulated supply and what the library must make of it: the serial and version text are the
// input, the class name and device type the expected result.
struct Model
{
    quint32 serial;
    QByteArray versionText;
    // Includes the namespace, because it is compared with what the meta-object reports. QCOMPARE
    // compares two C strings by content, not by pointer.
    const char* className;
    quint32 deviceType;
};

// Two supplies of each model, told apart as the factory tells them.
const QList<Model> EveryModel = {
    {0x80000101u, PlainVersion, "ZRRigcore::RaylinkDevice", 0},
    {0x12000102u, "Old supply", "ZRRigcore::RaylinkDevice", 0},
    {0x7F000103u, "Linkwell #RVN-004480-00 R:02", "ZRRigcore::LinkwellG2Device", 9},
    {0x7F000104u, PlainVersion, "ZRRigcore::LinkwellG2Device", 9},
    {0xFD5A0105u, "Omni #RVN-004470-00 R:01", "ZRRigcore::DMXEthernetConverter", 11},
    {0xFD5AFFFFu, "RVN-004425-00", "ZRRigcore::DMXEthernetConverter", 11},
    {0x65000107u, "Pellis #RVN-004400-00 R:02", "ZRRigcore::KDPellisDevice", 2},
    {0x6F000108u, PlainVersion, "ZRRigcore::KDPellisDevice", 2},
    {0x64000109u, "Pellis #RVN-004493-00 R:01", "ZRRigcore::NQKDPellisDevice", 3},
    {0x6D00010Au, "x RVN-004493-00", "ZRRigcore::NQKDPellisDevice", 3},
    {0x8000010Bu, "zVMQ #RVN-004441-00 R:03", "ZRRigcore::ZVMQDevice", 4},
    {0x6500010Cu, "zVMQ #RVN-004436-00 R:01", "ZRRigcore::ZVMQDevice", 4},
    {0x1000010Du, "Flarion #RVN-004490-00 R:07", "ZRRigcore::MirelFlarionHXTDevice", 10},
    {0x8900010Eu, PlainVersion, "ZRRigcore::MirelFlarionHXTDevice", 10},
};

// Serials and fixture sizes travel with the low byte first, so le32(5) gives 05 00 00 00. Address
// words go the other way round, which is why replyFrom and discoveryReply use qToBigEndian for
// them.
QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// A reply from the supply in its own name: the Raylink header with the
// supply's address as the address word, then the body.
QByteArray replyFrom(const SupplyConfig& config, quint16 type, const QByteArray& body)
{
    QByteArray out = QByteArray::fromHex("0401dc4a0100");
    out.append(char(type & 0xFF)).append(char(type >> 8));
    QByteArray word(4, '\0');
    qToBigEndian(config.address.toIPv4Address(), word.data());
    return out + word + body;
}

// A discovery reply as the supply of the given config would send it.
QByteArray discoveryReply(const SupplyConfig& config)
{
    // The address stands twice in a discovery reply, here at the start of the body and in the
    // header from replyFrom. Both come from the same config, so a test that changes config.address
    // changes what the reply claims in both places, while the MAC address and serial stay those of
    // the supply.
    QByteArray body(4, '\0');
    qToBigEndian(config.address.toIPv4Address(), body.data());
    body += config.mac;
    // Protocol version at offset 0, serial at 2, universe at 6, low byte first. qToLittleEndian
    // writes as many bytes as its argument's type has, so the widths of the SupplyConfig members
    // must match these offsets; a wider member would run into the next field.
    QByteArray fields(10, '\0');
    qToLittleEndian(config.protocolVersion, fields.data());
    qToLittleEndian(config.serial, fields.data() + 2);
    qToLittleEndian(config.universe, fields.data() + 6);
    // The version text and the name each end in a zero byte, which marks where the first stops and
    // the second begins.
    return replyFrom(config, 0x0002, body + fields + config.versionText + '\0' + config.name + '\0');
}

// Output numbers, types and node counts in index order: "1:3:170".
QStringList outputsOf(const RaylinkDevice* device)
{
    // Indexes run from 0 while output numbers run from 1. Turning the outputs into strings lets
    // one QCOMPARE cover their number, order, types and counts, and a failure prints readable
    // values.
    QStringList outputs;
    for (int i = 0; i < device->getNumberOfPorts(); ++i) {
        const Port* port = device->getPortByIndex(i);
        outputs << QStringLiteral("%1:%2:%3").arg(port->number()).arg(port->portType()).arg(port->nodeCount());
    }
    return outputs;
}

} // namespace

// The slots share one rig, one facade and one simulator, and Qt Test runs them in the order they
// are declared. Supplies and devices made by one slot are still there in the next, so slots take
// serial numbers of their own and silence supplies that would disturb later discoveries. Two
// places are fixed: the count of syncs at start-up comes first, and the slot that stops the
// endpoint from sending comes last.
class RaylinkFactoryTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    // Counts the rows of supplyEnteredByHand. The slot runs anew for each row, so the count lives
    // in the object; it gives the rows the serials 0x80001001, 0x80001002 and so on.
    int handEntered = 0;

    Rigcore& facade() { return rig.facade(); }

    // Null when the facade has no device with this uid, since qobject_cast passes null on, and
    // also when the device is not a RaylinkDevice.
    RaylinkDevice* deviceOf(int uid) { return qobject_cast<RaylinkDevice*>(facade().device(uid)); }

    // The datagrams of a type that a supply has received so far.
    int receivedBy(const SimulatedSupply* supply, quint16 type)
    {
        // Counts from the simulator's record, not from the start of the calling test. A test whose
        // supply has already had traffic of the type has to take the count first and compare the
        // difference, as supplyEnteredByHandOutputsOnceItListsThem does.
        int count = 0;
        for (const ReceivedDatagram& datagram : rig.simulator().datagramsReceivedBy(supply->index()))
            count += datagram.type() == type ? 1 : 0;
        return count;
    }

    // Looks the check up by type among the factory's children and dereferences the result at once,
    // so it needs the rig to be started and the factory to own its RaylinkMoveCheck.
    ZRRigcore::RaylinkMoveCheck& moveCheck() { return *rig.factory().findChild<ZRRigcore::RaylinkMoveCheck*>(); }

    SimulatedSupply* supplyAt(const QString& address)
    {
        for (int i = 0; i < rig.simulator().supplyCount(); ++i) {
            if (rig.simulator().supply(i)->config().address.toString() == address)
                return rig.simulator().supply(i);
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this slot fails, Qt Test runs none of the others, so they may rely on a started rig
        // without testing for it.
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
    }

    void theFacadeOpensOneEndpoint()
    {
        // Five syncs when the facade was created, one since; all from the
        // same socket.
        QCOMPARE(&Rigcore::Instance(), &facade());
        QVERIFY(rig.simulator().waitForDatagrams(6, PortOutSyncType));
        // The wait above ends when enough syncs have arrived; the exact size check below then
        // shows that there were no more. Both count from the start of the record, which is why
        // this slot has to run before others that cause syncs.
        const QList<ReceivedDatagram> syncs = rig.simulator().datagramsOfType(PortOutSyncType);
        QCOMPARE(syncs.size(), 6);
        for (const ReceivedDatagram& sync : syncs)
            QCOMPARE(sync.senderPort, rig.endpointPort());
        // A second factory would mean a second listener for the same replies, and with it double
        // announcements.
        QCOMPARE(facade().findChildren<ZRRigcore::RaylinkFactory*>().size(), 1);
    }

    void discoveryFindsEveryModel()
    {
        // Runs parallel to EveryModel: supplies.at(i) is the simulated supply of EveryModel.at(i).
        // The loop further down depends on it.
        QList<SimulatedSupply*> supplies;
        for (const Model& model : EveryModel) {
            // The second supply without a version part speaks protocol 1.
            const quint16 protocol = model.versionText == "Old supply" ? 1 : 2;
            // Every other supply answers through the simulator's listener,
            // as the supplies of large simulated networks do.
            const auto socket = supplies.size() % 2 ? RaylinkSimulator::ListenerSocket : RaylinkSimulator::OwnSocket;
            // The size was read before this append, so it equals the row's index: row 0 gets a
            // socket of its own, row 1 the listener, row 2 its own again. Each model has two rows,
            // so it is met once over each kind of socket.
            supplies << rig.simulator().addSupply(rig.nextSupply(model.serial, model.versionText, protocol), socket);
            QVERIFY(supplies.last());
        }

        // The spy has to exist before the discovery, since it records only signals emitted after
        // it was made.
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        QVERIFY(rig.discoverAll());
        QCOMPARE(announced.count(), EveryModel.size());

        for (int i = 0; i < EveryModel.size(); ++i) {
            const Model& model = EveryModel.at(i);
            const SupplyConfig& config = supplies.at(i)->config();
            const int uid = rig.uidOf(model.serial);
            // A negative uid means that no device with this serial was found; the message then
            // gives the serial in hexadecimal, as the table writes it.
            QVERIFY2(uid >= 0, qPrintable(QString::number(model.serial, 16)));
            // Counts the recorded signals whose argument list is exactly this uid. Together with
            // the total above, it rules out one device announced twice while another is missed.
            QCOMPARE(announced.count(QList<QVariant>{uid}), 1);

            RaylinkDevice* device = deviceOf(uid);
            QVERIFY(device);
            // The exact class name matters here, because the cast in deviceOf also succeeds for
            // classes derived from RaylinkDevice.
            QCOMPARE(device->metaObject()->className(), model.className);
            QCOMPARE(facade().getDeviceProperty(uid, "device_type").toUInt(), model.deviceType);
            QCOMPARE(facade().getDeviceProperty(uid, "interface_type").toUInt(), 1u);
            QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), true);
            QCOMPARE(facade().getDeviceProperty(uid, "name").toString(), QString::fromLatin1(config.name));
            QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), config.address.toString());
            // QByteArray::toHex writes lower case; the library reports MAC addresses in upper case
            // with colons.
            QCOMPARE(facade().getDeviceProperty(uid, "mac_address").toString(),
                     QString::fromLatin1(config.mac.toHex(':').toUpper()));
            QCOMPARE(facade().getDeviceProperty(uid, "universe").toULongLong(), quint64(config.universe));
            // The serial as text is eight hexadecimal digits in lower case, padded with zeros on
            // the left: 0x1000010D becomes 1000010d, and a serial of 4 would become 00000004.
            QCOMPARE(facade().getDeviceProperty(uid, "serial_number_string").toString(),
                     QString::number(model.serial, 16).rightJustified(8, QLatin1Char('0')));

            if (config.protocolVersion == 1) {
                // Protocol-1 supplies do not list their outputs.
                QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 1u);
                // Without a listing the library assumes an output of type 3 with 170 nodes. At 3
                // bytes per node that is 510 of the 512 channels of a DMX frame.
                QCOMPARE(outputsOf(device), QStringList{"1:3:170"});
            } else {
                QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 2u);
                QCOMPARE(outputsOf(device), (QStringList{"1:1:170", "2:1:170"}));
            }
        }

        // A second discovery finds the same devices and announces none.
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        ZRRigcore::RaylinkFactory& factory = rig.factory();
        // Called on the factory directly and not through rig.discoverAll, so that the checks below
        // see the state between sending the question and reading the replies.
        QVERIFY(factory.queryDevices());
        const int first = rig.uidOf(EveryModel.first().serial);
        QCOMPARE(changed.count(QList<QVariant>{first}), 1); // marked undiscovered at once
        QCOMPARE(facade().getDeviceProperty(first, "discovered").toBool(), false);
        // The replies to this discovery mark the devices discovered again. The count of
        // announcements stays at its old value because their MAC addresses are known.
        QVERIFY(rig.discoverAll());
        QCOMPARE(announced.count(), EveryModel.size());
        for (const Model& model : EveryModel)
            QVERIFY(facade().getDeviceProperty(rig.uidOf(model.serial), "discovered").toBool());
    }

    // The rows pin the order in which the rules apply. An upper half of 0xFD5A makes a converter
    // whatever the version text says. Next come the zVMQ part numbers, which win over the serial's
    // top byte. Only then does the top byte decide, and within the Pellis types part 4493 selects
    // the newer class.
    void modelFromSerialAndVersion_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QByteArray>("versionText");
        QTest::addColumn<QString>("className");
        QTest::addColumn<quint32>("deviceType");

        QTest::newRow("converter tag, any version") << 0xFD5A0001u << QByteArray("RVN-004493-00") << "DMXEthernetConverter" << 11u;
        // These two rows show that the tag is compared as a whole and only in the upper 16 bits:
        // 0xFD5B differs by one, and 0x8000FD5A has the right digits in the wrong half.
        QTest::newRow("tag one off") << 0xFD5B0001u << PlainVersion << "RaylinkDevice" << 0u;
        QTest::newRow("tag in the lower half") << 0x8000FD5Au << PlainVersion << "RaylinkDevice" << 0u;
        // The top byte 0x7F alone would make a LinkwellG2Device, as the row named Linkwell shows;
        // the part number in the version text overrides it.
        QTest::newRow("ZVMQ part beats Linkwell type") << 0x7F000001u << QByteArray("x #RVN-004425-00 R:1") << "ZVMQDevice" << 4u;
        QTest::newRow("ZVMQ part 4441") << 0x10000002u << QByteArray("RVN-004441-00") << "ZVMQDevice" << 4u;
        // The part number is found anywhere in the text, even with letters directly before and
        // after it. The row in lower case below shows that the search does tell upper from lower
        // case.
        QTest::newRow("ZVMQ part 4457") << 0x65000003u << QByteArray("aRVN-004457-00b") << "ZVMQDevice" << 4u;
        QTest::newRow("ZVMQ part 4436") << 0x00000004u << QByteArray("RVN-004436-00") << "ZVMQDevice" << 4u;
        QTest::newRow("part in lower case") << 0x80000005u << QByteArray("rvn-004425-00") << "RaylinkDevice" << 0u;
        QTest::newRow("Flarion 0x10") << 0x10000006u << PlainVersion << "MirelFlarionHXTDevice" << 10u;
        QTest::newRow("Flarion 0x89") << 0x89FFFFFFu << PlainVersion << "MirelFlarionHXTDevice" << 10u;
        for (quint32 type : {0x64u, 0x65u, 0x66u, 0x6Bu, 0x6Cu, 0x6Du, 0x6Fu}) {
            // For type 0x64 the older supply gets the serial 0x64000010 and the newer one
            // 0x64000011. The two differ because the rows share one rig, where a test looks
            // devices up by serial.
            const quint32 serial = (type << 24) | 0x10u;
            QTest::addRow("Pellis 0x%x", type) << serial << PlainVersion << "KDPellisDevice" << 2u;
            QTest::addRow("newer Pellis 0x%x", type) << serial + 1 << QByteArray("P #RVN-004493-00 R:1")
                                                     << "NQKDPellisDevice" << 3u;
        }
        // 0x67 follows 0x66, which is a Pellis type, so the types are a list and not a range. The
        // row also shows that part 4493 means nothing without a Pellis type byte.
        QTest::newRow("0x67 is no Pellis") << 0x67000007u << QByteArray("RVN-004493-00") << "RaylinkDevice" << 0u;
        QTest::newRow("Linkwell") << 0x7F000008u << PlainVersion << "LinkwellG2Device" << 9u;
        QTest::newRow("anything else") << 0x80000009u << PlainVersion << "RaylinkDevice" << 0u;
    }

    void modelFromSerialAndVersion()
    {
        QFETCH(quint32, serial);
        QFETCH(QByteArray, versionText);
        QFETCH(QString, className);
        QFETCH(quint32, deviceType);

        // Discovers a new supply for the row. The class is chosen when the first reply makes the
        // device, so a device from an earlier row could not serve here.
        const int uid = rig.discover(rig.nextSupply(serial, versionText));
        QVERIFY(uid >= 0);
        QCOMPARE(QString::fromLatin1(facade().device(uid)->metaObject()->className()),
                 QStringLiteral("ZRRigcore::") + className);
        QCOMPARE(facade().getDeviceProperty(uid, "device_type").toUInt(), deviceType);
        // Compared without a sign: serials such as 0xFD5A0001 do not fit a signed 32-bit integer.
        QCOMPARE(facade().getDeviceProperty(uid, "serial_number").toULongLong(), quint64(serial));
    }

    void laterRepliesUpdateTheSameObject()
    {
        SupplyConfig config = rig.nextSupply(0x7F000020u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        // The supply that rig.discover added is the last one in the simulator. It is silenced
        // because a move is followed only when the old address no longer answers; with it
        // answering, the device would stay where it is.
        rig.simulator().supply(rig.simulator().supplyCount() - 1)->config().answersDiscovery = false;

        // The same MAC address from another address, with another serial
        // number and version text: the device is updated, its class stays
        // that of the first reply.
        SupplyConfig moved = rig.nextSupply(0xFD5A0020u, "Renamed # RVN-004425-00 R:09");
        // The MAC address is what identifies a device. Serial, version text and IP address all
        // differ from the first reply, and the device still has to be recognized.
        moved.mac = config.mac;
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        SimulatedSupply* movedSupply = rig.addSupply(moved);
        QVERIFY(rig.announce(movedSupply));
        // Followed once the old address has had its time to answer.
        QTRY_COMPARE_WITH_TIMEOUT(facade().getDeviceProperty(uid, "ip").toString(), moved.address.toString(),
                                  4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
        QVERIFY(rig.settle(movedSupply));

        QCOMPARE(announced.count(), 0);
        QVERIFY(changed.count(QList<QVariant>{uid}) >= 1);
        // The serial is replaced as well, so looking up the new one leads to the old uid.
        QCOMPARE(rig.uidOf(moved.serial), uid);
        // A new device with the serial 0xFD5A0020 would become a converter. The object keeps the
        // class that 0x7F000020 gave it, since a C++ object cannot change its class and callers
        // may hold the pointer.
        QCOMPARE(facade().device(uid)->metaObject()->className(), "ZRRigcore::LinkwellG2Device");
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), moved.address.toString());
        // From "Renamed # RVN-004425-00 R:09" the property keeps what follows the #, without the
        // blank after it.
        QCOMPARE(facade().getDeviceProperty(uid, "version_string").toString(), QStringLiteral("RVN-004425-00 R:09"));
        // The lookup by address has to move with the device. If the old entry stayed, replies from
        // whoever uses that address next would be routed to this device.
        QCOMPARE(rig.factory().deviceByIp(moved.address), deviceOf(uid));
        QCOMPARE(rig.factory().deviceByIp(config.address), nullptr);
    }

    void secondReplyInOneRoundSendsTheName()
    {
        SupplyConfig config = rig.nextSupply(0x80000030u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        // The first reply came from a device not yet discovered.
        QCOMPARE(receivedBy(supply, SetNameType), 0);

        // No new discovery was started, so the device is still marked discovered when this second
        // reply arrives. That is the case in which the library answers with the name.
        QVERIFY(rig.announce(supply));
        // Holds what the supply received of any type; the loop picks out the names. The count of 1
        // below makes sure that the loop compares something at all.
        const QList<ReceivedDatagram> names = rig.simulator().datagramsReceivedBy(supply->index());
        QCOMPARE(receivedBy(supply, SetNameType), 1);
        for (const ReceivedDatagram& datagram : names) {
            // In this datagram the name starts at byte 16 and is followed by a zero byte, which
            // belongs to the comparison.
            if (datagram.type() == SetNameType)
                QCOMPARE(datagram.data.mid(16), config.name + '\0');
        }
        QCOMPARE(facade().getDeviceProperty(uid, "name").toString(), QString::fromLatin1(config.name));
    }

    void outputListingSwitchesToProtocol2()
    {
        SupplyConfig config = rig.nextSupply(0x80000040u, PlainVersion, 1);
        // Gives the first output another type than the second, so the listing can be told from the
        // assumed output and its order can be checked.
        config.ports[0].type = 3;
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        QCOMPARE(receivedBy(supply, DiscoverPortsType), 1); // asked, and no answer
        QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 1u);
        // Until a listing comes, the device has the one assumed output; the supply's second output
        // is not known yet.
        QCOMPARE(outputsOf(deviceOf(uid)), QStringList{"1:3:170"});

        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        // The listing is sent unasked, long after the question. The library takes it whenever it
        // comes, and from then on the supply counts as protocol 2.
        QVERIFY(supply->sendDatagram(supply->discoverPortsResponse(), rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));
        QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 2u);
        // The listed types replace the assumed one; node counts stay until
        // a fixture scan.
        QCOMPARE(outputsOf(deviceOf(uid)), (QStringList{"1:3:170", "2:1:170"}));
        QCOMPARE(changed.count(QList<QVariant>{uid}), 1);
    }

    void repliesFromUnknownAddressesChangeNothing()
    {
        // A supply the library has never heard of.
        SimulatedSupply* stranger = rig.addSupply(rig.nextSupply(0x80000050u, PlainVersion));
        // Added to the simulator but never discovered, so the factory has no device for its
        // address and nowhere to route the replies to.
        QVERIFY(stranger);
        const SupplyConfig& config = stranger->config();
        // Three spies, because a reply could show itself as a change of the device, as a single
        // changed value or as a node count.
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QSignalSpy values(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);

        QVERIFY(stranger->sendDatagram(stranger->discoverPortsResponse(), rig.endpointAddress(), rig.endpointPort()));
        // A scan list starts with its number of entries in four bytes. An entry is the output
        // number, its kind (1 for serials, 2 for fixture sizes) and the length of its data in two
        // bytes, low byte first. This is one entry for output 2 with 8 bytes of sizes, 5 and 6.
        const QByteArray sizes = QByteArray::fromHex("01000000 02020800") + le32(5) + le32(6);
        QVERIFY(stranger->sendDatagram(replyFrom(config, 0x0208, sizes), rig.endpointAddress(), rig.endpointPort()));
        const QByteArray variable = QByteArray::fromHex("1c000000") + le32(9);
        QVERIFY(stranger->sendDatagram(replyFrom(config, 0x0106, variable), rig.endpointAddress(), rig.endpointPort()));
        // The zeros below mean something only after the endpoint has had the three datagrams, so
        // the test settles first.
        QVERIFY(rig.settle(stranger));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(values.count(), 0);
        QCOMPARE(counts.count(), 0);
        // An unknown address does not become a device through these replies; that takes a
        // discovery reply or an entry by hand.
        QCOMPARE(rig.factory().deviceByIp(config.address), nullptr);
    }

    void fixtureSizesBecomeNodeCounts_data()
    {
        // The count is the plain sum of the sizes. The rows around 170 show that it is not cut at
        // what one frame carries: 171 stays 171. It is held at 65535, though: twice 0xFFFFFFFF is
        // 8589934590, which would wrap to 4294967294 in 32 bits and must not come out as a small
        // or negative number.
        QTest::addColumn<QList<quint32>>("sizes");
        QTest::addColumn<int>("nodeCount");
        QTest::newRow("three fixtures") << QList<quint32>{10, 20, 30} << 60;
        QTest::newRow("none") << QList<quint32>{} << 0;
        QTest::newRow("one below what a port holds") << QList<quint32>{100, 69} << 169;
        QTest::newRow("what a port's frame carries") << QList<quint32>{100, 70} << 170;
        QTest::newRow("one past what a port's frame carries") << QList<quint32>{100, 71} << 171;
        QTest::newRow("three fixtures of 255 nodes") << QList<quint32>{255, 255, 255} << 765;
        QTest::newRow("sum past any real count") << QList<quint32>{0xFFFFFFFFu, 0xFFFFFFFFu} << 65535;
    }

    void fixtureSizesBecomeNodeCounts()
    {
        QFETCH(QList<quint32>, sizes);
        QFETCH(int, nodeCount);

        // The number of supplies grows with each row, which gives each row its own serial and so a
        // fresh device with the initial counts.
        SupplyConfig config = rig.nextSupply(0x80006000u + quint32(rig.simulator().supplyCount()), PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);

        QByteArray entry;
        // Output 2, kind 2 for sizes, then the length in bytes: three sizes give 0c 00. The high
        // byte is fixed at zero, so a row may hold at most 63 sizes, which make 252 bytes.
        entry.append(char(2)).append(char(2)).append(char(sizes.size() * 4)).append('\0');
        for (quint32 size : sizes)
            entry += le32(size);
        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QVERIFY(supply->sendDatagram(replyFrom(config, 0x0208, QByteArray::fromHex("01000000") + entry),
                                     rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));

        // An empty list also reports its count once, as 0. No sizes means no nodes and not that
        // nothing is known.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first(), (QList<QVariant>{uid, 2, nodeCount}));
        QCOMPARE(changed.count(QList<QVariant>{uid}), 1);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 2), nodeCount);
        // The output listing gave output 2 the type 1, as discoveryFindsEveryModel shows for
        // supplies of this kind. A reply with fixture sizes changes it to 3.
        QCOMPARE(deviceOf(uid)->getPortByNumber(2)->portType(), uchar(3));
    }

    void fixturesListedAfterAnOverlongSizeListStayWithinTheBound()
    {
        SupplyConfig config = rig.nextSupply(0x80006100u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);

        // Sizes that add up to far more than a port holds, then a serial
        // list for the same port, which adds one per serial to the count.
        const QByteArray sizes = QByteArray::fromHex("01000000 02020800") + le32(0xFFFFFFFFu) + le32(0xFFFFFFFFu);
        // Kind 1 in the second byte marks a list of serials, here two for output 2. On top of a
        // count of 65535 they would make 65537 if the bound held only for sums of sizes.
        const QByteArray serials = QByteArray::fromHex("01000000 02010800") + le32(0x0A000001u) + le32(0x0A000002u);
        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);
        // The sizes go twice so that a list arriving at an output already at the bound is covered
        // too.
        for (const QByteArray& body : {sizes, sizes, serials})
            QVERIFY(supply->sendDatagram(replyFrom(config, 0x0208, body), rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));

        QStringList reported;
        for (const QList<QVariant>& signal : counts)
            reported << QStringLiteral("%1:%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
        // One count per reply: the serial list changes the port once.
        QCOMPARE(reported, (QStringList{"2:65535", "2:65535", "2:65535"}));
        // Read through the facade as well, so that the stored value and the reported one are both
        // held to the bound.
        QCOMPARE(facade().nodeCountForPortNumber(uid, 2), 65535);
    }

    // A protocol-1 supply with two outputs sends one frame for both: the
    // second output's data follow the first's 3 bytes per node, at most 512.
    // The counts come as the supply reports them, a byte per output or a
    // list of fixture sizes for one output.
    void nodeCountsPlaceTheNextOutput_data()
    {
        // The second output starts at three times the first count, held at 512: 169 gives 507 and
        // 170 gives 510, while 171 would give 513 and 300 would give 900, both cut to 512. The
        // count of 300 needs the list of sizes, since one byte ends at 255.
        QTest::addColumn<QList<quint32>>("sizes"); // empty: a byte count
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("secondOutputAt");
        QTest::newRow("count 0") << QList<quint32>{} << 0 << 0;
        QTest::newRow("count 169") << QList<quint32>{} << 169 << 507;
        QTest::newRow("count 170") << QList<quint32>{} << 170 << 510;
        QTest::newRow("count 171") << QList<quint32>{} << 171 << 512;
        QTest::newRow("count 255") << QList<quint32>{} << 255 << 512;
        QTest::newRow("sizes adding up to 300") << QList<quint32>{120, 100, 80} << 300 << 512;
    }

    void nodeCountsPlaceTheNextOutput()
    {
        QFETCH(QList<quint32>, sizes);
        QFETCH(int, firstCount);
        QFETCH(int, secondOutputAt);
        const int secondCount = 170;

        // This supply speaks protocol 1 and lists nothing; the library assumes two outputs of type
        // 3 for it, as the check of the outputs below confirms before the counts are changed.
        const quint32 serial = 0x30000200u + quint32(rig.simulator().supplyCount());
        SupplyConfig config = rig.nextSupply(serial, PlainVersion, 1);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        QCOMPARE(outputsOf(deviceOf(uid)), (QStringList{"1:3:170", "2:3:170"}));

        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);
        QByteArray reply;
        if (sizes.isEmpty()) {
            // One byte per output in order: for a first count of 169 the body is a9 aa.
            reply = replyFrom(config, 0x0206, QByteArray(1, char(firstCount)) + char(secondCount));
        } else {
            QByteArray entry = QByteArray::fromHex("01000000");
            // The entry names output 1 only. Output 2 keeps its assumed 170 nodes, which is why
            // secondCount holds for both kinds of reply.
            entry.append(char(1)).append(char(2)).append(char(sizes.size() * 4)).append('\0');
            for (quint32 size : sizes)
                entry += le32(size);
            reply = replyFrom(config, 0x0208, entry);
        }
        QVERIFY(supply->sendDatagram(reply, rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));
        // Looks for the one signal and does not count them, because a reply with a byte per output
        // may report output 2 too.
        QVERIFY(counts.contains(QList<QVariant>{uid, 1, firstCount}));
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), firstCount);
        // Output properties go by index, so index 0 here is the same output as number 1 in the
        // line above.
        QCOMPARE(facade().getOutputProperty(uid, 0, QStringLiteral("node_count")).toInt(), firstCount);
        QCOMPARE(outputsOf(deviceOf(uid)), (QStringList{QStringLiteral("1:3:%1").arg(firstCount),
                                                        QStringLiteral("2:3:%1").arg(secondCount)}));

        QByteArray first(512, '\0');
        QByteArray second(512, '\0');
        for (int i = 0; i < 512; ++i) {
            // Bytes of the first output have the top bit set and those of the second do not, so a
            // byte in the frame shows which output it came from. The period of 127 is no divisor
            // of 512 and no multiple of 3, so data shifted by a few bytes do not match by chance.
            first[i] = char(0x80 | (i % 127));
            second[i] = char(i % 127);
        }
        // Empties the record so that the two frames counted below are those of the two sendBuffer
        // calls.
        rig.simulator().clearDatagrams();
        QVERIFY(facade().sendBuffer(uid, 0, reinterpret_cast<const uchar*>(first.constData()), first.size()));
        QVERIFY(facade().sendBuffer(uid, 1, reinterpret_cast<const uchar*>(second.constData()), second.size()));
        QVERIFY(rig.simulator().flush(supply->index()));

        QList<QByteArray> frames;
        for (const Verdalo::Testing::DmxOutFrame& frame : rig.simulator().dmxOutFrames()) {
            if (frame.receiver == supply->index())
                frames << frame.channels;
        }
        // Each sendBuffer call sends a frame. Only the last one has the data of both outputs, so
        // that is the one compared.
        QCOMPARE(frames.size(), 2);
        // With a first count of 169 the frame is 507 bytes of the first buffer and 5 of the
        // second. With 0 it is 510 bytes of the second and 2 zeros; with 171 or more the second
        // output no longer appears. The zeros are appended to fill short frames, and left cuts the
        // result to 512.
        const QByteArray expected = (first.left(secondOutputAt) + second.left(3 * secondCount)
                                     + QByteArray(512, '\0')).left(512);
        QCOMPARE(frames.last().toHex(), expected.toHex());
    }

    // Another host on the network sends replies in the name of a supply
    // the program drives: none of them may change the supply.
    void repliesSpeakingForAnotherSupplyAreDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("output list") << QStringLiteral("ports");
        QTest::newRow("scan list of serials") << QStringLiteral("serials");
        QTest::newRow("scan list of fixture sizes") << QStringLiteral("sizes");
        QTest::newRow("node-count overflow pair") << QStringLiteral("overflow");
        QTest::newRow("CAScan counts") << QStringLiteral("cascan");
        QTest::newRow("BlinkScan serial") << QStringLiteral("blinkscan");
        QTest::newRow("discovery reply for its MAC naming a third host") << QStringLiteral("discovery");
    }

    void repliesSpeakingForAnotherSupplyAreDropped()
    {
        QFETCH(QString, kind);
        SupplyConfig config = rig.nextSupply(0x80006200u + quint32(rig.simulator().supplyCount()), PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* victim = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        SupplyConfig strangerConfig = rig.nextSupply(0x80006300u + quint32(rig.simulator().supplyCount()), PlainVersion);
        // The stranger stays silent in discoveries, so it does not become a device itself; a reply
        // from it can only be counted for the supply it names.
        strangerConfig.answersDiscovery = false;
        SimulatedSupply* stranger = rig.addSupply(strangerConfig);
        QVERIFY(stranger);
        // Taken before the replies, because a changed type or an added output would not
        // necessarily show in the signals.
        const QStringList outputsBefore = outputsOf(deviceOf(uid));

        QList<QByteArray> datagrams;
        if (kind == QLatin1String("ports")) {
            // The bytes are those the victim itself would send. Only the socket they leave from
            // differs, and that is what the library has to go by.
            datagrams << victim->discoverPortsResponse();
        } else if (kind == QLatin1String("serials")) {
            datagrams << replyFrom(config, 0x0208, QByteArray::fromHex("01000000 01010800") + le32(0x0B000001u) + le32(0x0B000002u));
        } else if (kind == QLatin1String("sizes")) {
            datagrams << replyFrom(config, 0x0208, QByteArray::fromHex("01000000 02020800") + le32(5) + le32(6));
        } else if (kind == QLatin1String("overflow")) {
            // The only kind with two datagrams. The sizes add up to 0xFFFFFFFE, close to the end
            // of 32 bits, and the reply is repeated to meet the count a first one would have left.
            const QByteArray sizes = QByteArray::fromHex("01000000 02020800") + le32(0x7FFFFFFFu) + le32(0x7FFFFFFFu);
            datagrams << replyFrom(config, 0x0208, sizes) << replyFrom(config, 0x0208, sizes);
        } else if (kind == QLatin1String("cascan")) {
            // Nine nodes on both outputs, a value that differs from the initial 170 and would be
            // seen in the outputs at once.
            datagrams << replyFrom(config, 0x0206, QByteArray::fromHex("0909"));
        } else if (kind == QLatin1String("blinkscan")) {
            datagrams << replyFrom(config, 0x0202, le32(0x0B000003u));
        } else {
            SupplyConfig hijack = config;
            // An address that belongs neither to the victim nor to the stranger. The reply carries
            // the victim's MAC address and serial, but names a host other than the one that sends
            // it.
            hijack.address = QHostAddress(QStringLiteral("10.1.250.250"));
            datagrams << discoveryReply(hijack);
        }

        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);
        QSignalSpy found(&facade(), &Rigcore::discoveredFixture);
        // Set before the capture starts, so that there is one line for each dropped datagram and
        // the number of lines can be compared with the number sent.
        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        for (const QByteArray& datagram : qAsConst(datagrams))
            QVERIFY(stranger->sendDatagram(datagram, rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(stranger));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(found.count(), 0);
        QCOMPARE(outputsOf(deviceOf(uid)), outputsBefore);
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), config.address.toString());
        // A discovery reply accepted for a supply already discovered makes the library send the
        // name, as secondReplyInOneRoundSendsTheName shows. None sent means that the reply was not
        // taken as the victim's.
        QCOMPARE(receivedBy(victim, SetNameType), 0);
        const QStringList dropped = capture.linesStartingWith(QStringLiteral("Raylink: dropped"));
        QCOMPARE(dropped.size(), datagrams.size());
        // The line has to give the address the datagram really came from; the address it names is
        // the victim's and would lead the reader to the wrong host.
        QVERIFY2(dropped.first().contains(strangerConfig.address.toString()), qPrintable(dropped.first()));

        // The supply itself is still heard.
        QVERIFY(victim->sendDatagram(replyFrom(config, 0x0206, QByteArray::fromHex("0304")), rig.endpointAddress(),
                                     rig.endpointPort()));
        QVERIFY(rig.settle(victim));
        // The bytes 03 and 04 become the counts of outputs 1 and 2. They differ from the initial
        // 170 and from the 9 of the dropped reply, so they can only come from this one.
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), 3);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 2), 4);
    }

    // A discovery reply with a known supply's MAC address that would move
    // the supply: followed only when the new address answers as the supply,
    // the old one does not, and no other supply still answers at the new
    // one. Each claimant is judged on its own. No row sends anyone a SetName.
    void aSupplyIsMovedOnlyOnEvidence_data()
    {
        // The column asked is the number of discovery questions sent to the supply's old address,
        // and lines is the number of dropped claims written out. A claim that is followed leaves
        // no line, a refused one leaves one, so two silent claimants make two.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("oldAddressAnswers");
        QTest::addColumn<bool>("claimantAnswers");
        QTest::addColumn<bool>("inDiscovery");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("lines");

        // A check that runs one round asks the old address this often. The rows use the constant,
        // so they stay right when the number of steps changes.
        const int everyStep = ZRRigcore::RaylinkMoveCheck::ProbesPerRound;
        QTest::newRow("another host, naming itself") << "host" << true << false << false << false << everyStep << 1;
        QTest::newRow("another host, naming itself, after the supply answered a discovery")
            << "host" << true << false << true << false << everyStep << 1;
        QTest::newRow("another host answering as the supply, naming itself")
            << "host" << true << true << false << false << everyStep << 1;
        QTest::newRow("another supply, naming itself") << "neighbour" << true << false << false << false << everyStep << 1;
        QTest::newRow("another supply, naming itself, the supply silent")
            << "neighbour" << false << false << false << false << everyStep << 1;
        // The supply sends the claim from its old address while naming a new one. Sender and named
        // address disagree, so the claim is dropped before a check starts and nobody is asked.
        QTest::newRow("the supply, naming another address") << "supply" << true << false << false << false << 0 << 1;
        QTest::newRow("the supply moved, its old address silent")
            << "host" << false << true << false << true << everyStep << 0;
        QTest::newRow("the supply moved during a discovery, its old address silent")
            << "host" << false << true << true << true << everyStep << 0;
        QTest::newRow("a host claiming it, silent, the supply silent")
            << "host" << false << false << false << false << everyStep << 1;
        QTest::newRow("two hosts, each naming itself, the supply silent")
            << "two hosts" << false << false << false << false << everyStep << 2;
        // The first host answers as the supply and is followed, the second stays silent and is
        // refused. That leaves one line, although the supply did move.
        QTest::newRow("the supply moved, a silent host claiming it too")
            << "two hosts" << false << true << false << true << everyStep << 1;
    }

    void aSupplyIsMovedOnlyOnEvidence()
    {
        QFETCH(QString, sender);
        QFETCH(bool, oldAddressAnswers);
        QFETCH(bool, claimantAnswers);
        QFETCH(bool, inDiscovery);
        QFETCH(bool, followed);
        QFETCH(int, asked);
        QFETCH(int, lines);

        const SupplyConfig config = rig.nextSupply(0x80006500u + quint32(rig.simulator().supplyCount()), PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        // Other hosts with the supply's MAC address, switched on only for
        // the reply the test sends.
        SimulatedSupply* host = rig.addTwin(config, false);
        QVERIFY(host);
        // References, not copies: answersDiscovery is switched on the hosts later on, and the
        // address read here must be that of the simulated host.
        const SupplyConfig& hostConfig = host->config();
        SimulatedSupply* secondHost = rig.addTwin(config, false);
        QVERIFY(secondHost);
        const SupplyConfig& secondHostConfig = secondHost->config();
        // A second supply the library knows, at its own address. It stands for a claim that would
        // put two devices at one address.
        const int neighbourUid = rig.discover(rig.nextSupply(0x80006600u + quint32(rig.simulator().supplyCount()),
                                                             PlainVersion));
        QVERIFY(neighbourUid >= 0);
        SimulatedSupply* neighbour = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        const QList<SimulatedSupply*> everyone{supply, host, secondHost, neighbour};

        // Set before the optional discovery, so that a supply meant to be silent does not answer
        // that either.
        supply->config().answersDiscovery = oldAddressAnswers;
        if (inDiscovery)
            QVERIFY(rig.discoverAll());
        // Switched on only after the discovery. Otherwise the host would answer the discovery by
        // itself and start a check before the test sends its claim.
        host->config().answersDiscovery = claimantAnswers;

        // The claim keeps the supply's MAC address and serial and changes only the address, which
        // the branches below set to the sender's own, except when the supply itself is the sender.
        SupplyConfig claim = config;
        SimulatedSupply* from = supply;
        if (sender == QLatin1String("host") || sender == QLatin1String("two hosts")) {
            claim.address = hostConfig.address;
            from = host;
        } else if (sender == QLatin1String("neighbour")) {
            claim.address = neighbour->config().address;
            from = neighbour;
        } else {
            claim.address = QHostAddress(QStringLiteral("10.1.250.251"));
        }
        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &ZRRigcore::RaylinkMoveCheck::ended);
        QVERIFY(from->sendDatagram(discoveryReply(claim), rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(from));
        // The second claim goes out as soon as the endpoint has read the first, and one ended
        // signal is expected for both: a supply has one check at a time, and further claimants
        // join it.
        if (sender == QLatin1String("two hosts")) {
            SupplyConfig secondClaim = config;
            secondClaim.address = secondHostConfig.address;
            QVERIFY(secondHost->sendDatagram(discoveryReply(secondClaim), rig.endpointAddress(), rig.endpointPort()));
            QVERIFY(rig.settle(secondHost));
        }
        QVERIFY(rig.settle(supply));

        // With two hosts this is still the address of the first one. Only the first ever answers,
        // so a move can lead nowhere else.
        const QString expected = (followed ? claim.address : config.address).toString();
        // A claim from the supply itself starts no check, so waiting for the end of one would run
        // into the timeout.
        if (sender != QLatin1String("supply")) {
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
            QCOMPARE(ended.first().at(0).toString(), QString::fromLatin1(config.mac.toHex(':').toUpper()));
            QCOMPARE(ended.first().at(1).value<ZRRigcore::RaylinkMoveCheck::Outcome>(),
                     followed ? ZRRigcore::RaylinkMoveCheck::Outcome::Moved
                              : ZRRigcore::RaylinkMoveCheck::Outcome::Stayed);
        }
        // Datagrams on their way to any of the four have to arrive before the counts of names and
        // questions are read.
        for (SimulatedSupply* each : everyone)
            QVERIFY(rig.settle(each));
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), expected);
        QCOMPARE(rig.factory().deviceByIp(QHostAddress(expected)), deviceOf(uid));
        // The neighbour has to keep its own entry even when the claim named its address.
        QCOMPARE(rig.factory().deviceByIp(neighbour->config().address), deviceOf(neighbourUid));
        QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), true);
        for (SimulatedSupply* each : everyone)
            QCOMPARE(receivedBy(each, SetNameType), 0);
        // The old address was asked at every step of a check, and nothing
        // else was.
        QCOMPARE(receivedBy(supply, DiscoverType), asked);
        const QStringList dropped = capture.linesStartingWith(QStringLiteral("Raylink: dropped"));
        QVERIFY2(dropped.size() == lines, qPrintable(dropped.join(QLatin1Char('\n'))));
        // The supply and the host share a MAC address. If both answered the discoveries of later
        // tests, they would start new checks there.
        supply->config().answersDiscovery = false;
        host->config().answersDiscovery = false;
    }

    // A check during which the system dropped datagrams for want of room
    // decides nothing (the supply's answer may have been among them) and
    // runs again, a bounded number of times. The supply's answers to the
    // check are made to meet a full queue: the supply records each ask
    // before it answers, and the test fills the endpoint's small queue
    // right then. The host that claims the supply answers as it, so a check
    // that took the lost answers for silence would move the supply there.
    void aCheckThatSawDropsDecidesNothing_data()
    {
        using ZRRigcore::RaylinkMoveCheck;
        QTest::addColumn<int>("roundsWithDrops");
        QTest::addColumn<int>("asked");
        QTest::addColumn<ZRRigcore::RaylinkMoveCheck::Outcome>("outcome");
        QTest::addColumn<int>("lines");

        // With drops in every round the check gives up after MaxRounds rounds without a decision.
        // With drops in the first only, the second round hears the supply at its old address and
        // decides that it stays. The supply is asked ProbesPerRound times in each round.
        QTest::newRow("drops in every round")
            << RaylinkMoveCheck::MaxRounds << RaylinkMoveCheck::MaxRounds * RaylinkMoveCheck::ProbesPerRound
            << RaylinkMoveCheck::Outcome::Undecided << 1;
        QTest::newRow("drops in the first round only")
            << 1 << 2 * RaylinkMoveCheck::ProbesPerRound << RaylinkMoveCheck::Outcome::Stayed << 1;
    }

    void aCheckThatSawDropsDecidesNothing()
    {
        QFETCH(int, roundsWithDrops);
        QFETCH(int, asked);
        QFETCH(ZRRigcore::RaylinkMoveCheck::Outcome, outcome);
        QFETCH(int, lines);

        const SupplyConfig config = rig.nextSupply(0x80006900u + quint32(rig.simulator().supplyCount()), PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        // Unlike the twins in aSupplyIsMovedOnlyOnEvidence, this one answers from the start, since
        // it has to answer the questions of the check.
        SimulatedSupply* host = rig.addTwin(config, true);
        QVERIFY(host);
        QUdpSocket flooder;
        // Port 0 lets the system pick a free port. The address belongs to none of the supplies, so
        // the junk cannot pass for an answer from one of them.
        QVERIFY(flooder.bind(QHostAddress(QStringLiteral("10.1.250.252")), 0));
        // A type the endpoint does not read: dropped without a line.
        const QByteArray junk = QByteArray::fromHex("0401dc4a01007777000000000000000000000000");
        // The 300 datagrams of 20 bytes make 6000 bytes, well over the 2048 asked for as the size
        // of the queue below, so the supply's answer finds it full.
        const int burst = 300;

        ZRRigcore::RaylinkTestAccess::setReceiveBufferSize(rig.endpoint(), 2048);
        int asks = 0;
        // The lambda runs directly inside the simulator's signal, before the supply answers. It
        // refers to local variables of this slot, so the connection must be ended before the slot
        // returns.
        const QMetaObject::Connection flooding = connect(
            &rig.simulator(), &RaylinkSimulator::datagramRecorded, this, [&](int position) {
                const ReceivedDatagram& datagram = rig.simulator().datagrams().at(position);
                if (datagram.receiver != supply->index() || datagram.type() != DiscoverType)
                    return;
                // Each question to the supply is counted, but only those of the first
                // roundsWithDrops rounds are followed by a flood. In the second row, questions
                // past the first round get through undisturbed.
                if (asks++ >= roundsWithDrops * ZRRigcore::RaylinkMoveCheck::ProbesPerRound)
                    return;
                for (int i = 0; i < burst; ++i)
                    flooder.writeDatagram(junk, rig.endpointAddress(), rig.endpointPort());
                // One more once the endpoint has read the queue again: the
                // count of drops comes with the datagrams read after them.
                QTimer::singleShot(20, &flooder, [&] {
                    // The flooder is the timer's context object, so a timer still pending when the
                    // flooder is destroyed does not fire.
                    flooder.writeDatagram(junk, rig.endpointAddress(), rig.endpointPort());
                });
            });
        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &ZRRigcore::RaylinkMoveCheck::ended);
        QVERIFY(rig.announce(host));
        // Each round may take one WaitMs, and one more is allowed on top, so the row that uses up
        // all its rounds still ends within the time.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1,
                                  (ZRRigcore::RaylinkMoveCheck::MaxRounds + 1) * ZRRigcore::RaylinkMoveCheck::WaitMs);
        disconnect(flooding);
        // Back to 4 MiB, because the endpoint is shared: with the small queue later tests could
        // lose replies they wait for.
        ZRRigcore::RaylinkTestAccess::setReceiveBufferSize(rig.endpoint(), 4 << 20);

        QCOMPARE(ended.first().at(1).value<ZRRigcore::RaylinkMoveCheck::Outcome>(), outcome);
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), config.address.toString());
        // The number of questions shows how many rounds ran, and so that the check did repeat and
        // did stop.
        QCOMPARE(receivedBy(supply, DiscoverType), asked);
        QCOMPARE(receivedBy(host, SetNameType), 0);
        const QStringList dropped = capture.linesStartingWith(QStringLiteral("Raylink: dropped"));
        QVERIFY2(dropped.size() == lines, qPrintable(dropped.join(QLatin1Char('\n'))));
        host->config().answersDiscovery = false;
        supply->config().answersDiscovery = false;
    }

    // Devices live as long as the process; one deleted all the same while
    // a check of it runs is let go: the check ends without touching it, and
    // the factory forgets it, so its MAC address makes a new device.
    void aDeviceDeletedDuringItsCheckIsLetGo()
    {
        const SupplyConfig config = rig.nextSupply(0x80006A00u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        // With the supply silent and the host answering as it, the check would end in a move. The
        // device to be moved is gone by then, which is the case under test.
        supply->config().answersDiscovery = false;
        SimulatedSupply* host = rig.addTwin(config, true);
        QVERIFY(host);
        const SupplyConfig& hostConfig = host->config();

        QSignalSpy ended(&moveCheck(), &ZRRigcore::RaylinkMoveCheck::ended);
        QVERIFY(rig.announce(host));
        // Deleted right after the claim, while the check is still waiting for answers and knows
        // the device.
        delete deviceOf(uid);
        QCOMPARE(facade().device(uid), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 4 * ZRRigcore::RaylinkMoveCheck::WaitMs);
        QCOMPARE(ended.first().at(1).value<ZRRigcore::RaylinkMoveCheck::Outcome>(),
                 ZRRigcore::RaylinkMoveCheck::Outcome::Gone);
        // The lookup by address must have let go of the device too; an entry left behind would be
        // a dangling pointer.
        QCOMPARE(rig.factory().deviceByIp(config.address), nullptr);

        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        // The same claim as before, but now the MAC address belongs to no device, so it needs no
        // check and makes a new one at the host's address.
        QVERIFY(rig.announce(host));
        QCOMPARE(announced.count(), 1);
        const int renewed = announced.first().first().toInt();
        // The uid of the deleted device is not given out again, so a caller still holding the old
        // number does not reach another device.
        QVERIFY(renewed != uid);
        QCOMPARE(facade().getDeviceProperty(renewed, "ip").toString(), hostConfig.address.toString());
        QCOMPARE(rig.factory().deviceByIp(hostConfig.address), deviceOf(renewed));
        host->config().answersDiscovery = false;
    }

    void oneScanListChangesTheSupplyOnce()
    {
        SupplyConfig config = rig.nextSupply(0x80006400u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        // Serial lists add to the count an output already has. Starting from 0 makes the expected
        // numbers plain: three serials give 3, where the initial 170 would give 173.
        deviceOf(uid)->setNodeCountForPortNumber(1, 0, false);
        deviceOf(uid)->setNodeCountForPortNumber(2, 0, false);

        // Serials for outputs 1 and 2, then the sizes of output 2.
        QByteArray entries = QByteArray::fromHex("03000000");
        entries += QByteArray::fromHex("01010c00") + le32(0x0C000001u) + le32(0x0C000002u) + le32(0x0C000003u);
        entries += QByteArray::fromHex("02010800") + le32(0x0C000004u) + le32(0x0C000005u);
        entries += QByteArray::fromHex("02020800") + le32(10) + le32(20);
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        QSignalSpy counts(&facade(), &Rigcore::updatedDeviceNodeCount);
        QSignalSpy found(&facade(), &Rigcore::discoveredFixture);
        QVERIFY(supply->sendDatagram(replyFrom(config, 0x0208, entries), rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));

        QCOMPARE(changed.count(QList<QVariant>{uid}), 1);
        QStringList reported;
        for (const QList<QVariant>& signal : counts)
            reported << QStringLiteral("%1:%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
        // One signal per output with its final count. The 2 that output 2 had in between is not
        // reported.
        QCOMPARE(reported, (QStringList{"1:3", "2:30"}));
        // Three and two serials make five fixtures; the entry with sizes announces none.
        QCOMPARE(found.count(), 5);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), 3);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 2), 30);
    }

    void fixturesFoundAreAnnounced()
    {
        SupplyConfig config = rig.nextSupply(0x80000070u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);

        QSignalSpy found(&facade(), &Rigcore::discoveredFixture);
        facade().discoverLights(uid);
        QVERIFY(rig.settle(supply));
        // Built output by output and fixture by fixture, so the comparison below also fixes the
        // order of the announcements. The address is given as a number, the serial as 64 bits,
        // matching the signal's arguments.
        QList<QList<QVariant>> expected;
        for (const SimulatedPort& port : config.ports) {
            for (const auto& fixture : port.fixtures)
                expected << QList<QVariant>{config.address.toIPv4Address(), quint64(fixture.serial)};
        }
        QCOMPARE(QList<QList<QVariant>>(found), expected);
        QCOMPARE(facade().portFixtureList(uid, 1).size(), config.ports.at(1).fixtures.size());
    }

    void endpointHandedOverOnce()
    {
        // Handing a device the same endpoint again must not make it take
        // each fixture scan twice.
        SupplyConfig config = rig.nextSupply(0x800000B0u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        RaylinkDevice* device = deviceOf(uid);
        // Discovery has already given the device this endpoint, so this is the second time. If the
        // device connected to it again, it would handle each scan reply twice.
        device->setRaylink(&rig.endpoint());
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);

        QSignalSpy found(&facade(), &Rigcore::discoveredFixture);
        facade().discoverLights(uid);
        QVERIFY(rig.settle(supply));
        // Two outputs with two fixtures each. Replies handled twice would announce eight, and the
        // count of output 1 below would come out wrong as well.
        QCOMPARE(found.count(), 4);
        QCOMPARE(facade().nodeCountForPortNumber(uid, 1), 2);
    }

    void supplyEnteredByHand_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("macAddress");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("with colons") << "00:11:22:33:44:55" << "10.1.7.1" << true << "00:11:22:33:44:55"
                                     << "10.1.7.1" << QStringList{};
        QTest::newRow("digits only, lower case") << "a0b1c2d3e4f5" << "10.1.7.2" << true << "A0:B1:C2:D3:E4:F5"
                                                 << "10.1.7.2" << QStringList{};
        // Only the first six pairs are read, so 0a:0b:0c:0d:0e:0f:10:11 ends at 0f.
        QTest::newRow("longer text") << "0a:0b:0c:0d:0e:0f:10:11" << "10.1.7.3" << true << "0A:0B:0C:0D:0E:0F"
                                     << "10.1.7.3" << QStringList{};
        QTest::newRow("no address") << "0c:00:00:00:00:01" << "supply.local" << true << "0C:00:00:00:00:01"
                                    << "0.0.0.0" << QStringList{};
        // Five pairs leave the sixth section empty, which is why nothing follows "section:" in the
        // message. The later rows name the first pair that cannot be read.
        QTest::newRow("ten digits") << "00:11:22:33:44" << "10.1.7.4" << false << "" << ""
                                    << QStringList{"Invalid mac string:00:11:22:33:44  section:"};
        QTest::newRow("not hexadecimal") << "00:11:22:33:4G:55" << "10.1.7.5" << false << "" << ""
                                         << QStringList{"Invalid mac string:00:11:22:33:4G:55  section:4G"};
        // Qt's number parsing accepts +3 as 3, so a sign has to be refused separately.
        QTest::newRow("sign inside") << "00:11:22:+3:44:55" << "10.1.7.6" << false << "" << ""
                                     << QStringList{"Invalid mac string:00:11:22:+3:44:55  section:+3"};
        QTest::newRow("empty") << "" << "10.1.7.7" << false << "" << ""
                               << QStringList{"Invalid mac string:  section:"};
    }

    void supplyEnteredByHand()
    {
        QFETCH(QString, mac);
        QFETCH(QString, ip);
        QFETCH(bool, added);
        QFETCH(QString, macAddress);
        QFETCH(QString, address);
        QFETCH(QStringList, lines);

        // The upper 32 bits are set on purpose. The device keeps the lower half only, so
        // 0x1234567880001001 is reported as 0x80001001.
        const quint64 sn = 0x1234567800000000ull | (0x80001000u + quint32(++handEntered));
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        // Taken before the entry so that a refused one can be shown to send nothing.
        const int datagramsBefore = rig.simulator().datagrams().size();
        MessageCapture capture;
        QCOMPARE(facade().addRaylinkDevice(mac, ip, sn, QStringLiteral("Truss \u00e9 1")), added);
        QCOMPARE(capture.lines(), lines);
        // A refused entry must leave no trace: no announcement and no datagram. The remaining
        // checks need a device, so the row ends here.
        if (!added) {
            QCOMPARE(announced.count(), 0);
            QCOMPARE(rig.simulator().datagrams().size(), datagramsBefore);
            return;
        }

        QCOMPARE(announced.count(), 1);
        const int uid = announced.first().first().toInt();
        QCOMPARE(facade().getDeviceProperty(uid, "mac_address").toString(), macAddress);
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), address);
        QCOMPARE(facade().getDeviceProperty(uid, "serial_number").toULongLong(), sn & 0xFFFFFFFFu);
        // An entry by hand tells nothing about the protocol, so the device starts with 3. No frame
        // can be sent with that version; supplyEnteredByHandOutputsOnceItListsThem shows the
        // refusal and how a listing ends it.
        QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 3u);
        QCOMPARE(facade().getDeviceProperty(uid, "name").toString(), QStringLiteral("Truss \u00e9 1"));
        QCOMPARE(facade().getDeviceProperty(uid, "version_string").toString(), QStringLiteral("unknown"));
        // The device counts as discovered although no supply has answered yet.
        QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), true);

        // The same supply entered again: known by its MAC address.
        QCOMPARE(facade().addRaylinkDevice(macAddress.toLower().remove(':'), ip, sn, QStringLiteral("Truss")), true);
        // The second entry wrote the MAC address in lower case without colons. It is normalized
        // before the lookup, so it finds the first device and updates it without a new
        // announcement.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(facade().getDeviceProperty(uid, "id_string").toString(), QStringLiteral("Truss"));
    }

    void supplyEnteredByHandOutputsOnceItListsThem()
    {
        // A supply at that address that does not answer the output listing.
        SupplyConfig config = rig.nextSupply(0x80000080u, PlainVersion, 1);
        SimulatedSupply* supply = rig.addSupply(config);
        QVERIFY(supply);
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        QVERIFY(facade().addRaylinkDevice(QString::fromLatin1(config.mac.toHex()), config.address.toString(),
                                          config.serial, QStringLiteral("by hand")));
        QCOMPARE(announced.count(), 1);
        const int uid = announced.first().first().toInt();
        QVERIFY(rig.settle(supply));

        const uchar frame[] = {1, 2, 3};
        {
            MessageCapture capture;
            // With protocol version 3 the library does not know which kind of frame the supply
            // takes, so sendBuffer returns false and writes the version it met.
            QVERIFY(!facade().sendBuffer(uid, 0, 0, frame, 3));
            QCOMPARE(capture.lines(), QStringList{"Unknown power supply version number: 3"});
        }

        // From here on the simulated supply speaks protocol 2. The listing it sends next is what
        // tells the library so.
        supply->config().protocolVersion = 2;
        QVERIFY(supply->sendDatagram(supply->discoverPortsResponse(), rig.endpointAddress(), rig.endpointPort()));
        QVERIFY(rig.settle(supply));
        QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), 2u);
        // The difference is checked, not the total, so datagrams of this type sent earlier do not
        // matter.
        const int before = receivedBy(supply, PortOutType);
        QVERIFY(facade().sendBuffer(uid, 0, 0, frame, 3));
        QVERIFY(rig.simulator().flush(supply->index()));
        QCOMPARE(receivedBy(supply, PortOutType), before + 1);
    }

    void discoveryMarksSilentSuppliesUndiscovered()
    {
        SupplyConfig config = rig.nextSupply(0x80000090u, PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        const QStringList outputs = outputsOf(deviceOf(uid));

        supply->config().answersDiscovery = false;
        // Starting a discovery marks the devices undiscovered, and only a reply undoes that. A
        // silent supply therefore loses the mark but keeps its uid, its outputs and its serial, so
        // a program can go on using it.
        QVERIFY(rig.discoverAll());
        QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), false);
        QCOMPARE(outputsOf(deviceOf(uid)), outputs);
        QCOMPARE(rig.uidOf(config.serial), uid);

        // Once it answers again the same device is marked discovered, with no need to set it up
        // anew.
        supply->config().answersDiscovery = true;
        QVERIFY(rig.discoverAll());
        QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), true);
    }

    void networkInterface()
    {
        // The variables start with values that cannot be the result, so the checks notice if the
        // call leaves them untouched: the netmask has to go from 7 to 0.
        QHostAddress ip(QStringLiteral("10.9.9.9"));
        quint32 netmask = 7;
        QHostAddress broadcast;
        facade().getRaylinkInterface(ip, netmask, broadcast);
        // Not bound to an interface yet.
        QCOMPARE(netmask, 0u);
        QCOMPARE(broadcast, QHostAddress(QHostAddress::Broadcast));

        QNetworkAddressEntry veth;
        veth.setIp(QHostAddress(QStringLiteral("10.0.0.1")));
        veth.setNetmask(QHostAddress(QStringLiteral("255.255.255.0")));
        veth.setBroadcast(QHostAddress(QStringLiteral("10.0.0.255")));
        // Choosing an interface sends five syncs, as creating the facade did. The count taken here
        // separates them from the earlier ones, which went to another destination.
        const int syncsBefore = rig.simulator().countOfType(PortOutSyncType);
        QVERIFY(facade().setRaylinkInterface(veth));
        QVERIFY(rig.simulator().waitForDatagrams(syncsBefore + 5, PortOutSyncType));
        for (const ReceivedDatagram& sync : rig.simulator().datagramsOfType(PortOutSyncType).mid(syncsBefore))
            QCOMPARE(sync.destination, QHostAddress(QStringLiteral("10.0.0.255")));
        facade().getRaylinkInterface(ip, netmask, broadcast);
        QCOMPARE(ip, QHostAddress(QStringLiteral("10.0.0.1")));
        QCOMPARE(netmask, 0xFFFFFF00u);
        QCOMPARE(broadcast, QHostAddress(QStringLiteral("10.0.0.255")));

        // An address this machine does not have: false, the syncs still go
        // out, and the interface chosen before stays.
        QNetworkAddressEntry foreign;
        // From the block reserved for documentation, so no machine should have it and binding to
        // it fails.
        foreign.setIp(QHostAddress(QStringLiteral("192.0.2.1")));
        foreign.setNetmask(QHostAddress(QStringLiteral("255.255.255.0")));
        foreign.setBroadcast(QHostAddress(QStringLiteral("192.0.2.255")));
        const int syncsAfterBind = rig.simulator().countOfType(PortOutSyncType);
        MessageCapture capture;
        QVERIFY(!facade().setRaylinkInterface(foreign));
        QCOMPARE(capture.linesStartingWith(QStringLiteral("bind failed: ")).size(), 1);
        // The variables still hold the values of the previous call, which are also the expected
        // ones; what is tested is that the failed choice has not replaced them with the foreign
        // interface.
        facade().getRaylinkInterface(ip, netmask, broadcast);
        QCOMPARE(ip, QHostAddress(QStringLiteral("10.0.0.1")));
        QCOMPARE(broadcast, QHostAddress(QStringLiteral("10.0.0.255")));
        QVERIFY(rig.simulator().waitForDatagrams(syncsAfterBind + 5, PortOutSyncType));

        // Discovery goes on through the chosen interface.
        QVERIFY(facade().setRaylinkInterface(veth));
        // Binding again gives the endpoint another address and perhaps another port. The rig has
        // to learn them, because the tests send their replies there.
        QVERIFY(rig.learnEndpoint());
        QCOMPARE(rig.endpointAddress(), QHostAddress(QStringLiteral("10.0.0.1")));
        SupplyConfig config = rig.nextSupply(0x800000A0u, PlainVersion);
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        QVERIFY(rig.addSupply(config));
        QVERIFY(rig.discoverAll());
        // Only the new supply is announced; the known ones that answer through the new interface
        // keep their devices.
        QCOMPARE(announced.count(), 1);
        QVERIFY(rig.uidOf(config.serial) >= 0);
    }

    // A claim naming an address no supply can have (asking it would reach
    // many hosts, or this one) is dropped before any check: nobody is asked
    // anything and nobody is sent a name. Beside them a claim from another
    // supply's address, which is checked and followed.
    void claimsNamingNoSupplysAddressAreDropped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");

        QTest::newRow("the broadcast address") << "255.255.255.255" << "the broadcast address";
        QTest::newRow("the network's broadcast address") << "10.0.0.255" << "the network's broadcast address";
        QTest::newRow("the network's own address") << "10.0.0.0" << "the network's own address";
        QTest::newRow("a multicast address") << "239.1.2.3" << "a multicast address";
        QTest::newRow("the unspecified address") << "0.0.0.0" << "no address";
        QTest::newRow("the interface's address") << "10.0.0.1" << "this computer's address";
        QTest::newRow("a loopback address") << "127.0.0.1" << "this computer's address";
        QTest::newRow("a host's own address, answering as the supply") << "" << "";
    }

    void claimsNamingNoSupplysAddressAreDropped()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        // Chosen here again and not taken over from networkInterface, because the rows for the
        // network's addresses mean nothing without it.
        QNetworkAddressEntry veth;
        veth.setIp(QHostAddress(QStringLiteral("10.0.0.1")));
        veth.setNetmask(QHostAddress(QStringLiteral("255.255.255.0")));
        veth.setBroadcast(QHostAddress(QStringLiteral("10.0.0.255")));
        QVERIFY(facade().setRaylinkInterface(veth));
        QVERIFY(rig.learnEndpoint());
        const SupplyConfig config = rig.nextSupply(0x80006D00u + quint32(rig.simulator().supplyCount()), PlainVersion);
        const int uid = rig.discover(config);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
        const QString mac = QString::fromLatin1(config.mac.toHex(':').toUpper());

        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &ZRRigcore::RaylinkMoveCheck::ended);
        // Counted over the whole record and not for one supply, since a question to a broadcast
        // address would reach others as well.
        const int discoversBefore = rig.simulator().datagramsOfType(DiscoverType).size();
        const int namesBefore = rig.simulator().datagramsOfType(SetNameType).size();
        // The counterpart to the refused rows: the supply falls silent, the host answers as it,
        // and the claim is followed. It shows that the drops come from the address named and not
        // from the claim as such.
        if (address.isEmpty()) {
            SimulatedSupply* host = rig.addTwin(config, true);
            QVERIFY(host);
            supply->config().answersDiscovery = false;
            QVERIFY(rig.announce(host));
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 2 * ZRRigcore::RaylinkMoveCheck::WaitMs);
            QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), host->config().address.toString());
            QVERIFY(rig.simulator().datagramsOfType(DiscoverType).size() > discoversBefore);
            host->config().answersDiscovery = false;
            return;
        }

        SupplyConfig claim = config;
        claim.address = QHostAddress(address);
        // Handed to the endpoint directly with the claimed address as the sender. No simulated
        // host can send from a broadcast or multicast address, and a different sender would have
        // the claim dropped for that reason instead.
        ZRRigcore::RaylinkTestAccess::deliver(rig.endpoint(), discoveryReply(claim), claim.address);
        QVERIFY(rig.settle(supply));
        // Asking for lines that start with the whole expected text and comparing them with one
        // such line shows two things at once: the line was written exactly once, and nothing
        // follows the reason.
        QCOMPARE(capture.linesStartingWith(QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: %4")
                                               .arg(mac, config.address.toString(), address, reason)),
                 QStringList{QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: %4")
                                 .arg(mac, config.address.toString(), address, reason)});
        // Neither the claimed address nor the supply's own is being watched, so no check was
        // started that could still send questions after the test has looked.
        QVERIFY(!moveCheck().watches(claim.address.toIPv4Address()));
        QVERIFY(!moveCheck().watches(config.address.toIPv4Address()));
        QCOMPARE(rig.simulator().datagramsOfType(DiscoverType).size(), discoversBefore);
        QCOMPARE(receivedBy(supply, SetNameType), 0);
        QCOMPARE(rig.simulator().datagramsOfType(SetNameType).size(), namesBefore);
        QCOMPARE(facade().getDeviceProperty(uid, "ip").toString(), config.address.toString());
        supply->config().answersDiscovery = false;
    }

    // Claims that the checks cannot take cost no more than a lookup: a
    // claim from an address that already claims a supply under check, and
    // one beyond the checks' budget of asks, are dropped, with one line per
    // discovery counting them. A claimant that let its first ask go by is
    // asked no more. Beside them five hosts each claiming a supply, all
    // checked.
    void claimsBeyondWhatTheChecksTakeAreDropped_data()
    {
        // The three numbers add up to the five claims of each row: checks are started, busy are
        // refused because the claimant already has a supply under check, overBudget are refused
        // for want of asks.
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("asksPerSecond"); // 0: the default
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("overBudget");

        QTest::newRow("five hosts, each claiming a supply") << 5 << 0 << 5 << 0 << 0;
        QTest::newRow("one host claiming five supplies") << 1 << 0 << 1 << 4 << 0;
        // A check's round of asks to two addresses is six; two seconds'
        // worth may go at once.
        QTest::newRow("five hosts, a budget of two checks") << 5 << 6 << 2 << 0 << 3;
    }

    void claimsBeyondWhatTheChecksTakeAreDropped()
    {
        QFETCH(int, hosts);
        QFETCH(int, asksPerSecond);
        QFETCH(int, checks);
        QFETCH(int, busy);
        QFETCH(int, overBudget);
        // Holds the setting only in rows that change it. It stays in force until reset near the
        // end of the slot, or until the slot returns early.
        std::unique_ptr<ScopedLibrarySetting> budget;
        if (asksPerSecond > 0)
            budget = std::make_unique<ScopedLibrarySetting>(LibrarySettings::RaylinkMoveCheckAsksKey, asksPerSecond);
        QList<SupplyConfig> configs;
        QList<SimulatedSupply*> supplies;
        QList<SimulatedSupply*> claimants;
        for (int i = 0; i < 5; ++i) {
            configs << rig.nextSupply(0x80006E00u + quint32(rig.simulator().supplyCount()), PlainVersion);
            QVERIFY(rig.discover(configs.last()) >= 0);
            supplies << rig.simulator().supply(rig.simulator().supplyCount() - 1);
            // With one host only the first supply gets a twin, and that twin then claims the other
            // four supplies as well.
            if (i < hosts) {
                claimants << rig.addTwin(configs.last(), false);
                QVERIFY(claimants.last());
            }
        }
        QVERIFY(rig.discoverAll()); // the budget is read at each discovery
        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        QSignalSpy ended(&moveCheck(), &ZRRigcore::RaylinkMoveCheck::ended);

        for (int i = 0; i < configs.size(); ++i) {
            // With five hosts claim i comes from host i; with one host the index is held at 0 and
            // that host sends all five.
            SimulatedSupply* from = claimants.at(qMin(i, hosts - 1));
            SupplyConfig claim = configs.at(i);
            // The claim names the sender's own address, so it passes the comparison of sender and
            // named address and gets as far as the limits tested here.
            claim.address = from->config().address;
            QVERIFY(from->sendDatagram(discoveryReply(claim), rig.endpointAddress(), rig.endpointPort()));
        }
        for (SimulatedSupply* each : qAsConst(claimants))
            QVERIFY(rig.settle(each));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), checks, 2 * ZRRigcore::RaylinkMoveCheck::WaitMs);

        const QString linePrefix = QStringLiteral("Raylink: dropped discovery replies for ");
        // The line sums up the refused claims and is written some time after them, so the test
        // waits for it. In the first row nothing is refused and no line is due.
        if (busy + overBudget > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(capture.linesStartingWith(linePrefix).size(), 1,
                                      2 * ZRRigcore::RaylinkMoveCheck::WaitMs);
            // Claims are sent in order and the first ones are taken, so the first refused claim
            // has the index of the number of checks: 1 with one host, 2 with the small budget.
            const QString firstRefused = QString::fromLatin1(configs.at(checks).mac.toHex(':').toUpper());
            // 20000 asks a second is the default that applies when the row sets no budget; the
            // line names the rate in force.
            const int rate = asksPerSecond > 0 ? asksPerSecond : 20000;
            QCOMPARE(capture.linesStartingWith(linePrefix).first(),
                     QStringLiteral("Raylink: dropped discovery replies for %1 and %2 other claims: %3 from addresses "
                                    "already claiming a supply under check, %4 beyond the %5 asks a second of the "
                                    "move checks")
                         .arg(firstRefused)
                         .arg(busy + overBudget - 1)
                         .arg(busy)
                         .arg(overBudget)
                         .arg(rate));
        }
        // Looked at again after the wait for the line: a refused claim must not have started a
        // check late.
        QCOMPARE(ended.count(), checks);
        // Each check asked its claimant once: none answered, so none was
        // asked again; the supplies answered at their addresses and stayed.
        int asked = 0;
        for (SimulatedSupply* each : qAsConst(claimants))
            asked += receivedBy(each, DiscoverType);
        QCOMPARE(asked, checks);
        for (const QList<QVariant>& check : qAsConst(ended))
            QCOMPARE(check.at(1).value<ZRRigcore::RaylinkMoveCheck::Outcome>(), ZRRigcore::RaylinkMoveCheck::Outcome::Stayed);
        for (const SupplyConfig& config : qAsConst(configs))
            QCOMPARE(facade().getDeviceProperty(rig.uidOf(config.serial), "ip").toString(), config.address.toString());

        // The setting goes back first and the discovery follows, because the budget is read when a
        // discovery starts. In the other order the small budget would remain in force for later
        // tests.
        budget.reset();
        QVERIFY(rig.discoverAll());
        for (SimulatedSupply* each : qAsConst(supplies))
            each->config().answersDiscovery = false;
    }

    // Replies from MAC addresses beyond the bound of kept devices are
    // dropped, with one line per discovery; the devices kept already are
    // still heard.
    void devicesBeyondTheBoundAreNotKept()
    {
        // A supply of its own that the library keeps, so the test stands
        // alone.
        const int kept = rig.discover(rig.nextSupply(0x80006C00u, PlainVersion));
        QVERIFY(kept >= 0);
        // Earlier slots have left devices behind, so the bound is set relative to their number and
        // not as a fixed value.
        const int known = rig.raylinkDeviceCount();
        SupplyConfig senderConfig = rig.nextSupply(0x80006B00u, PlainVersion);
        // The sender must not become a device itself, since that would take one of the three free
        // places.
        senderConfig.answersDiscovery = false;
        SimulatedSupply* sender = rig.addSupply(senderConfig);
        QVERIFY(sender);
        // Runs on over the batches, so no MAC address is used twice: the first batch has 1 to 10,
        // the second 11 and 12, the last 13. The value goes into one byte of the address.
        int newMacs = 0;
        const auto sendNewMacs = [&](int count) {
            for (int i = 0; i < count; ++i) {
                SupplyConfig stranger = senderConfig;
                stranger.mac = QByteArray::fromHex("02524e0000") + char(++newMacs);
                stranger.serial = 0x80006B00u + quint32(newMacs);
                QVERIFY(sender->sendDatagram(discoveryReply(stranger), rig.endpointAddress(), rig.endpointPort()));
            }
            QVERIFY(rig.settle(sender));
        };
        ZRRigcore::RaylinkTestAccess::writeEveryDropLine(rig.endpoint());
        MessageCapture capture;
        QSignalSpy announced(&facade(), &Rigcore::discoveredDevice);
        // Ends before the MAC address, so it matches the line whichever of the refused addresses
        // it names.
        const QString boundLine = QStringLiteral("Raylink: dropped discovery reply from %1 for ")
                                      .arg(senderConfig.address.toString());
        {
            ScopedLibrarySetting bound(LibrarySettings::RaylinkMaxDevicesKey, known + 3);
            QVERIFY(rig.discoverAll()); // the bound is read at each discovery
            sendNewMacs(10);
            // Of ten new addresses three fill the bound and seven are dropped, with a single line
            // for the seven.
            QCOMPARE(announced.count(), 3);
            QCOMPARE(rig.raylinkDeviceCount(), known + 3);
            QCOMPARE(capture.linesStartingWith(boundLine).size(), 1);

            QVERIFY(rig.discoverAll());
            // The bound is already reached, so both addresses are dropped. The new discovery
            // allows a new line, which brings the total to two.
            sendNewMacs(2);
            QCOMPARE(rig.raylinkDeviceCount(), known + 3);
            QCOMPARE(capture.linesStartingWith(boundLine).size(), 2);
            // A kept supply still answers and is still taken.
            QVERIFY(facade().getDeviceProperty(kept, "discovered").toBool());
        }

        // The setting went back at the end of the block above, and this discovery reads it. One
        // more new address is then kept, the fourth announcement after the three of the first
        // batch.
        QVERIFY(rig.discoverAll());
        sendNewMacs(1);
        QCOMPARE(announced.count(), 4);
    }

    // Last: the endpoint cannot send any more afterwards.
    void refusedDiscoveryReportsFalse()
    {
        const int uid = rig.uidOf(EveryModel.first().serial);
        // The device has to start as discovered, or the check after the refused discovery would
        // prove nothing.
        QVERIFY(facade().getDeviceProperty(uid, "discovered").toBool());
        ZRRigcore::RaylinkTestAccess::refuseSends(rig.endpoint());
        QVERIFY(!facade().queryDevices());
        // The marks are cleared even though the question could not be sent. A caller has to go by
        // the returned false to tell this from a network of silent supplies.
        QCOMPARE(facade().getDeviceProperty(uid, "discovered").toBool(), false);
        QVERIFY(!facade().sendPortOutSync());
    }
};

// Provides the main function. The moc output is included below because the class with Q_OBJECT is
// defined in a source file and not in a header.
VERDALO_TEST_MAIN(RaylinkFactoryTest)
#include "tst_raylinkfactory.moc"
