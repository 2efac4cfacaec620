/*
 * Takes replies coming in from the Raylink endpoint, decides which device object each concerns and
 * applies it. A discovery reply from the network first passes takeDiscoverResponse, which drops
 * it, leaves it to the move check, or lets it through to handleDiscoverResponse, where devices are
 * created and updated. The hash by MAC key, the creation list, the address index and the home
 * addresses describe the same devices and must change together: handleDiscoverResponse,
 * placeDevice and forgetDevice do this. Replies about outputs, fixtures and variables carry just
 * an address, so they find their device through the index and are ignored when it has none.
 */
#include "raylink/raylinkfactory.h"

#include "raylink/dmxethernetconverter.h"
#include "raylink/kdpellisdevice.h"
#include "raylink/linkwellg2device.h"
#include "raylink/mirelflarionhxtdevice.h"
#include "raylink/nqkdpellisdevice.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylink/raylinkreplyrouter.h"
#include "raylink/zvmqdevice.h"
#include "portcapacity.h"
#include "protocolsettings.h"
#include "rigcore.h"
#include "rigcorelogging.h"

#include <limits>

namespace ZRRigcore {

namespace {

// Discovery announces this address with the network part of the chosen
// interface (see Raylink::discover).
const char* const DiscoverAddress = "10.135.136.137";
// The number of bytes read from a raw MAC pointer, which has no terminator and may contain zero
// bytes.
const int MacSize = 6;
const uchar LumavetPortType = 3;
// A device that answers with a port list is set to this protocol version, whatever its discovery
// reply said.
const quint16 PortListingProtocol = 2;

// How the models are told apart: by the serial number's upper bits and by
// part numbers in the version text.
const quint32 ConverterSerialTag = 0xFD5A;
// Matched as substrings, so the part number may stand anywhere in the version text.
const char* const ZvmqParts[] = {"RVN-004425-00", "RVN-004441-00", "RVN-004457-00", "RVN-004436-00"};
const char* const NewerPellisPart = "RVN-004493-00";
const quint8 LinkwellG2SerialType = 0x7F;

bool isFlarionSerialType(quint8 type)
{
    return type == 0x10 || type == 0x89;
}

// The values have gaps: 0x6E, for example, is not listed, so createDevice ends at the plain
// RaylinkDevice for it.
bool isPellisSerialType(quint8 type)
{
    switch (type) {
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x6B:
    case 0x6C:
    case 0x6D:
    case 0x6F:
        return true;
    default:
        return false;
    }
}

} // namespace

// The signals are connected last, when the move check and the limit that their handlers use are in
// place. A null parent is allowed; the facade is then skipped wherever it would be called.
RaylinkFactory::RaylinkFactory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
    , endpoint(new Raylink())
    , moveCheck(nullptr)
    , maxDevices(ProtocolSettings::raylinkMaxDevices())
{
    endpoint->setParent(this);
    // The move check gets two callbacks: one sends a discovery request to a single address, the
    // other carries out a move it has decided on. The temporary address text in the first lives
    // until the end of the call statement, so it is valid just for that call.
    moveCheck = new RaylinkMoveCheck(
        endpoint, addresses,
        [this](quint32 address) {
            endpoint->discoverAt(DiscoverAddress, QHostAddress(address).toString().toLatin1().constData());
        },
        [this](RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply) { followMove(device, reply); }, this);
    moveCheck->setAskBudget(ProtocolSettings::raylinkMoveCheckAsksPerSecond());
    // Network replies go to the checking slot, not straight to handleDiscoverResponse, which
    // applies whatever it is given.
    connect(endpoint, &Raylink::signalDiscoverResponse, this, &RaylinkFactory::takeDiscoverResponse);
    connect(endpoint, &Raylink::signalDiscoverPortsResponse, this, &RaylinkFactory::handleDiscoverPortsResponse);
    connect(endpoint, &Raylink::signalBlinkScan2CAResponse, this, &RaylinkFactory::handleDiscoverFixtureCAResponse);
    connect(endpoint, &Raylink::signalDeviceVariableReply, this, &RaylinkFactory::handleSignalDeviceVariableReply);
    if (facade)
        connect(this, &RaylinkFactory::updatedFixture, facade, &Rigcore::updatedFixture);
}

bool RaylinkFactory::queryDevices()
{
    // Existing objects are kept and merely marked, so a device that answers again keeps its
    // object, its class and its place in the order.
    for (RaylinkDevice* device : qAsConst(creationOrder)) {
        device->disconnectFixtures();
        device->setDiscovered(false, true);
    }
    // The settings are read again here, so a changed limit or ask budget takes effect at the next
    // discovery without a restart.
    maxDevices = ProtocolSettings::raylinkMaxDevices();
    moveCheck->setAskBudget(ProtocolSettings::raylinkMoveCheckAsksPerSecond());
    deviceBoundReported = false;
    // The move check is told of the new round before the request goes out, so replies to it meet
    // the new state.
    moveCheck->newDiscovery();
    if (!endpoint)
        return false;
    return endpoint->discover(DiscoverAddress);
}

bool RaylinkFactory::setRaylinkInterface(QNetworkAddressEntry& entry)
{
    return endpoint && endpoint->setInterface(entry);
}

// Without an endpoint the three arguments keep the values the caller gave them.
void RaylinkFactory::getRaylinkInterface(QHostAddress& ip, quint32& netmask, QHostAddress& broadcast)
{
    if (endpoint)
        endpoint->getInterface(ip, netmask, broadcast);
}

bool RaylinkFactory::sendPortOutSync()
{
    return endpoint && endpoint->sendPortOutSync();
}

RaylinkDevice* RaylinkFactory::deviceByIp(const QHostAddress& address) const
{
    return addresses.first(address.toString());
}

// The result is the key of the device table, so each lookup must build it here. The cast keeps a
// byte such as 0xC8 at 200 where char is signed.
QString RaylinkFactory::macKey(const char* mac)
{
    QString key;
    key.reserve(3 * MacSize);
    for (int i = 0; i < MacSize; ++i)
        key += QStringLiteral("%1:").arg(uchar(mac[i]), 2, 16, QLatin1Char('0'));
    return key;
}

// Chops the colon that macKey leaves after the last byte.
QString RaylinkFactory::macText(const QString& key)
{
    return key.toUpper().chopped(1);
}

// The order of the tests decides the class. Serial 0xFD5A0012 gives 0xFD5A in its upper 16 bits
// and is a converter whatever its version text says. A listed part number comes next and wins over
// the serial type, which is the top byte alone: 0x89000001 gives 0x89 and a Flarion. A serial that
// matches nothing still gets a working base object.
RaylinkDevice* RaylinkFactory::createDevice(quint32 sn, const QString& versionText)
{
    if ((sn >> 16) == ConverterSerialTag)
        return new DMXEthernetConverter(this);
    for (const char* part : ZvmqParts) {
        if (versionText.contains(QLatin1String(part)))
            return new ZVMQDevice(this);
    }
    const quint8 serialType = quint8(sn >> 24);
    if (isFlarionSerialType(serialType))
        return new MirelFlarionHXTDevice(this);
    if (isPellisSerialType(serialType)) {
        if (versionText.contains(QLatin1String(NewerPellisPart)))
            return new NQKDPellisDevice(this);
        return new KDPellisDevice(this);
    }
    if (serialType == LinkwellG2SerialType)
        return new LinkwellG2Device(this);
    return new RaylinkDevice(this);
}

void RaylinkFactory::takeDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni,
                                          char* verstring, char* idstring)
{
    if (!mac)
        return;
    // The address the packet came from, to be compared with the address the reply claims in ip.
    const quint32 from = endpoint->replySender();
    const QString key = macKey(mac);
    RaylinkDevice* known = devices.value(key);
    // True when the reply comes from the address where the device with this MAC is already held.
    const bool knownHere = known && known->networkAddress() == from;
    // Past this test either the sender named its own address or it is the known device at its
    // known address; the branches below rely on that.
    if (from != ip && !knownHere) {
        endpoint->reportDroppedReply(QStringLiteral("foreign discovery"),
                                     QStringLiteral("Raylink: dropped discovery reply from %1 speaking for %2 at %3")
                                         .arg(QHostAddress(from).toString(), macText(key), QHostAddress(ip).toString()));
        return;
    }

    // Copied only where a check needs it: replies can come in floods.
    const auto copied = [&] {
        RaylinkMoveCheck::Reply reply;
        // The length is given because a MAC byte may be zero. The copy lets the reply outlive the
        // caller's buffers while a check is pending.
        reply.mac = QByteArray(mac, MacSize);
        reply.ip = ip;
        reply.serial = sn;
        reply.version = ver;
        reply.universe = uni;
        reply.versionText = QByteArray(verstring ? verstring : "");
        reply.idText = QByteArray(idstring ? idstring : "");
        return reply;
    };
    // Short-circuit evaluation builds the copy just for a watched address. When heard returns true
    // the reply has been used up and must not be applied here as well.
    if (moveCheck->watches(from) && moveCheck->heard(from, macText(key), copied(), knownHere ? known : nullptr))
        return;

    // The limit is tested for unknown MAC addresses alone, so known devices go on being updated
    // when the table is full.
    if (!known) {
        if (roomForAnotherDevice(from, key))
            handleDiscoverResponse(mac, ip, sn, ver, uni, verstring, idstring);
        return;
    }
    // The sender proves by answering that it still is at the old address, so a different address
    // in the reply is not believed.
    if (knownHere) {
        if (ip != from) {
            const QString line = QStringLiteral("Raylink: dropped discovery reply from %1 moving %2 to %3: it "
                                                "still answers at %1");
            endpoint->reportDroppedReply(QStringLiteral("move from known address"),
                                         line.arg(QHostAddress(from).toString(), macText(key),
                                                  QHostAddress(ip).toString()));
            return;
        }
        handleDiscoverResponse(mac, ip, sn, ver, uni, verstring, idstring);
        return;
    }
    // An address no supply can have: asking it would reach many hosts, or
    // this one.
    const QString unfit = unfitAddress(ip);
    // From here on the device is known elsewhere and the reply was sent from the address it names,
    // so this is a claimed move.
    if (!unfit.isEmpty()) {
        endpoint->reportDroppedReply(QStringLiteral("move to unfit address"),
                                     QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: %4")
                                         .arg(macText(key), QHostAddress(known->networkAddress()).toString(), QHostAddress(ip).toString(),
                                              unfit));
        return;
    }
    // A supply without an address has none that could still answer; only
    // a supply known at the new address could.
    if (known->networkAddress() == 0 && !addresses.first(QHostAddress(ip).toString())) {
        followMove(known, copied());
        return;
    }
    // The old address may still be in use, so the move check decides. A device with no recorded
    // home address passes 0 here.
    moveCheck->claim(known, macText(key), homeAddresses.value(known), copied());
}

// The fixed ranges are tested first since they need no interface. A top nibble of 0xE covers the
// multicast range. With a netmask of 0xFFFFFF00, a host part of 0xFF is the broadcast address and
// 0 the network itself, but just on the interface's own network; elsewhere the mask is unknown.
QString RaylinkFactory::unfitAddress(quint32 ip) const
{
    if (ip == 0)
        return QStringLiteral("no address");
    if (ip == 0xFFFFFFFFu)
        return QStringLiteral("the broadcast address");
    if ((ip >> 28) == 0xE)
        return QStringLiteral("a multicast address");
    if ((ip >> 24) == 127)
        return QStringLiteral("this computer's address");
    QHostAddress local;
    quint32 netmask = 0;
    QHostAddress broadcast;
    endpoint->getInterface(local, netmask, broadcast);
    if (ip == local.toIPv4Address())
        return QStringLiteral("this computer's address");
    // Host parts of all ones or all zeros, on the chosen interface's network.
    if (netmask != 0 && netmask != 0xFFFFFFFFu && (ip & netmask) == (local.toIPv4Address() & netmask)) {
        if ((ip & ~netmask) == ~netmask)
            return QStringLiteral("the network's broadcast address");
        if ((ip & ~netmask) == 0)
            return QStringLiteral("the network's own address");
    }
    if (!broadcast.isNull() && ip == broadcast.toIPv4Address())
        return QStringLiteral("the network's broadcast address");
    return QString();
}

// A lowered limit removes nothing: with 10 devices known and a limit of 8, the next new one is
// refused and the 10 stay.
bool RaylinkFactory::roomForAnotherDevice(quint32 from, const QString& key)
{
    if (devices.size() < maxDevices)
        return true;
    if (!deviceBoundReported) {
        deviceBoundReported = true;
        endpoint->reportDroppedReply(QStringLiteral("device bound"),
                                     QStringLiteral("Raylink: dropped discovery reply from %1 for %2: %3 Raylink "
                                                    "devices are known, as many as are kept")
                                         .arg(QHostAddress(from).toString(), macText(key))
                                         .arg(maxDevices));
    }
    return false;
}

void RaylinkFactory::followMove(RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply)
{
    const QString newText = QHostAddress(reply.ip).toString();
    // Several devices can share an address, so this repeats until no other holder is left. Each
    // pass withdraws the holder it found, which is what ends the loop.
    while (RaylinkDevice* holder = addresses.firstOther(newText, device)) {
        addresses.withdraw(holder);
        holder->leaveAddress();
        holder->setDiscovered(false, true);
    }
    // handleDiscoverResponse takes writable pointers, so it is given local copies instead of the
    // const reply.
    QByteArray mac = reply.mac;
    QByteArray versionText = reply.versionText;
    QByteArray idText = reply.idText;
    // Must come before handleDiscoverResponse, which sets the name while this mark still holds;
    // otherwise the name would be sent to the new address.
    device->setDiscovered(false, false);
    handleDiscoverResponse(mac.data(), reply.ip, reply.serial, reply.version, reply.universe, versionText.data(),
                           idText.data());
}

// The address is set first because the index is given just the device and files it by what it then
// holds. The home address is recorded once, at the first nonzero address, so later moves leave it
// alone.
void RaylinkFactory::placeDevice(RaylinkDevice* device, quint32 ip)
{
    device->setIp(QHostAddress(ip), false);
    addresses.update(device);
    if (ip != 0 && !homeAddresses.contains(device))
        homeAddresses.insert(device, ip);
}

// Runs from the destroyed signal, which QObject's destructor emits when the RaylinkDevice part is
// already gone, so no device method may be called here. The key is removed just while it still
// leads to this device.
void RaylinkFactory::forgetDevice(const QString& key, RaylinkDevice* device)
{
    if (devices.value(key) == device)
        devices.remove(key);
    creationOrder.removeOne(device);
    addresses.withdraw(device);
    homeAddresses.remove(device);
}

// Shared by first replies, repeated replies, followed moves and the facade's made-up replies. It
// does no checks on the sender, so network input has to pass takeDiscoverResponse first.
void RaylinkFactory::handleDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni,
                                            char* verstring, char* idstring)
{
    if (!mac)
        return;
    const QString key = macKey(mac);
    const QString versionText = QString::fromLatin1(verstring);
    const QString idText = QString::fromLatin1(idstring);

    // The class chosen at the first reply stays, whatever later replies
    // from the same MAC address say.
    if (!devices.contains(key)) {
        RaylinkDevice* created = createDevice(sn, versionText);
        devices.insert(key, created);
        creationOrder.append(created);
        connect(created, &RaylinkDevice::discoveredFixture, this, &RaylinkFactory::handleDiscoveredFixture);
        connect(created, &RaylinkDevice::updatedFixture, this, &RaylinkFactory::updatedFixture);
        // A write of the device's address announces itself this way. (The
        // device is captured rather than asked for with sender(), which
        // walks every device connected to the factory.)
        connect(created, qOverload<int>(&Device::updated), this, [this, created] {
            // Only the user changes the address this way (SetIP): the
            // supply is where the user put it.
            if (addresses.refresh(created) && created->networkAddress() != 0)
                homeAddresses.insert(created, created->networkAddress());
        });
        // Devices are kept for the life of the process; one deleted all the
        // same must not be left behind in the tables.
        connect(created, &QObject::destroyed, this, [this, key, created] { forgetDevice(key, created); });
        // The endpoint is handed over before anything below makes the device send.
        created->setRaylink(endpoint);
    }
    RaylinkDevice* device = devices.value(key);
    if (!device) {
        qCDebug(lcRaylink) << "handleDiscoverResponse: failed to find or create RaylinkDevice";
        return;
    }

    placeDevice(device, ip);
    device->setMacBytes(mac);
    // Sends the name back only to a device already discovered in this
    // round, that is on a second reply from it.
    device->setDeviceName(idText);
    QString macAddress = key.toUpper();
    macAddress.chop(1);
    device->setMacAddress(macAddress, false);
    device->setSerialNumber(sn, false);
    device->setProtocolVersion(ver, false);
    device->setUniverseValue(uni, false);
    device->setVersionString(versionText, false);
    device->setIdString(idText, false);
    device->setDiscovered(true, false);
    device->setInterfaceType(1, true);

    // Asked for once the address and protocol version are set. A port list that comes back is
    // handled in handleDiscoverPortsResponse.
    device->discoverPorts();
    // Called on each reply, so the facade also receives devices it already has.
    if (facade)
        facade->addDevice(device);
}

void RaylinkFactory::handleDiscoveredFixture(quint32 ip, quint32 sn)
{
    if (facade)
        facade->_addFixture(ip, quint64(sn));
}

// Both arrays must hold portcount entries. If either is null the types are left as they are, but
// the device still counts as discovered.
void RaylinkFactory::handleDiscoverPortsResponse(quint32 ip, uchar portcount, uchar* portnums, uchar* porttypes)
{
    RaylinkDevice* device = deviceByIp(QHostAddress(ip));
    if (!device)
        return;
    device->setProtocolVersion(PortListingProtocol, false);
    if (portnums && porttypes) {
        for (int i = 0; i < portcount; ++i)
            device->setPortTypeForPortNumber(portnums[i], porttypes[i], false);
    }
    device->setDiscovered(true, false);
    device->emitUpdated();
}

void RaylinkFactory::handleDiscoverFixtureCAResponse(quint32 ip, uchar portNum, uchar fixtureCount,
                                                     quint32* fixtureSizeArray)
{
    RaylinkDevice* device = deviceByIp(QHostAddress(ip));
    if (!device)
        return;
    // A device reports each fixture's size in nodes; 63 sizes of 32 bits
    // can add up far past any real count.
    qint64 sum = 0;
    // Summed in 64 bits: 63 sizes of 0xFFFFFFFF make 270582939585, which an int cannot hold. The
    // sum is cut to MaxPortNodeCount before it is narrowed.
    for (int i = 0; fixtureSizeArray && i < fixtureCount; ++i)
        sum += fixtureSizeArray[i];
    const int nodeCount = int(qMin<qint64>(sum, MaxPortNodeCount));
    RaylinkReplyRouter::of(endpoint)->holdUntilListEnd(device);
    // An output that answers this scan is given the type for which sendBufferByPortIndex picks the
    // extended start code on protocol-2 devices.
    device->setPortTypeForPortNumber(portNum, LumavetPortType, false);
    device->setNodeCountForPortNumber(portNum, nodeCount, true);
}

void RaylinkFactory::handleSignalDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value)
{
    if (RaylinkDevice* device = deviceByIp(QHostAddress(ip)))
        device->handleGetValueReply(valueID, value);
}

} // namespace ZRRigcore
