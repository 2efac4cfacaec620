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
#include "rigcore.h"
#include "rigcorelogging.h"

#include <limits>

namespace ZRRigcore {

namespace {

// Discovery announces this address with the network part of the chosen
// interface (see Raylink::discover).
const char* const DiscoverAddress = "10.135.136.137";
const int MacSize = 6;
const uchar LumavetPortType = 3;
const quint16 PortListingProtocol = 2;

// How the models are told apart: by the serial number's upper bits and by
// part numbers in the version text.
const quint32 ConverterSerialTag = 0xFD5A;
const char* const ZvmqParts[] = {"RVN-004425-00", "RVN-004441-00", "RVN-004457-00", "RVN-004436-00"};
const char* const NewerPellisPart = "RVN-004493-00";
const quint8 LinkwellG2SerialType = 0x7F;

bool isFlarionSerialType(quint8 type)
{
    return type == 0x10 || type == 0x89;
}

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

RaylinkFactory::RaylinkFactory(Rigcore* parent)
    : QObject(parent)
    , facade(parent)
    , endpoint(new Raylink())
    , moveCheck(new RaylinkMoveCheck(
          [this](RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply) { followMove(device, reply); }, this))
{
    endpoint->setParent(this);
    connect(endpoint, &Raylink::signalDiscoverResponse, this, &RaylinkFactory::takeDiscoverResponse);
    connect(endpoint, &Raylink::signalDiscoverPortsResponse, this, &RaylinkFactory::handleDiscoverPortsResponse);
    connect(endpoint, &Raylink::signalBlinkScan2CAResponse, this, &RaylinkFactory::handleDiscoverFixtureCAResponse);
    connect(endpoint, &Raylink::signalDeviceVariableReply, this, &RaylinkFactory::handleSignalDeviceVariableReply);
    if (facade)
        connect(this, &RaylinkFactory::updatedFixture, facade, &Rigcore::updatedFixture);
}

bool RaylinkFactory::queryDevices()
{
    for (RaylinkDevice* device : qAsConst(creationOrder)) {
        device->disconnectFixtures();
        device->setDiscovered(false, true);
    }
    if (!endpoint)
        return false;
    return endpoint->discover(DiscoverAddress);
}

bool RaylinkFactory::setRaylinkInterface(QNetworkAddressEntry& entry)
{
    return endpoint && endpoint->setInterface(entry);
}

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

QString RaylinkFactory::macKey(const char* mac)
{
    QString key;
    key.reserve(3 * MacSize);
    for (int i = 0; i < MacSize; ++i)
        key += QStringLiteral("%1:").arg(uchar(mac[i]), 2, 16, QLatin1Char('0'));
    return key;
}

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
    const quint32 from = endpoint->replySender();
    const QString key = macKey(mac);
    RaylinkDevice* known = devices.value(key);
    const QString macText = key.toUpper().chopped(1);
    if (from != ip && !(known && known->networkAddress() == from)) {
        endpoint->reportDroppedReply(QStringLiteral("foreign discovery"),
                                     QStringLiteral("Raylink: dropped discovery reply from %1 speaking for %2 at %3")
                                         .arg(QHostAddress(from).toString(), macText, QHostAddress(ip).toString()));
        return;
    }
    if (!known) {
        handleDiscoverResponse(mac, ip, sn, ver, uni, verstring, idstring);
        return;
    }

    const quint32 knownAt = known->networkAddress();
    if (from == knownAt) {
        // The supply answers where it is known: it has not moved.
        const RaylinkMoveCheck::OldAddressAnswer answer =
            moveCheck->answeredFromOldAddress(known, known->getDiscovered());
        if (answer.refusedMove != 0) {
            const QString line = QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: it "
                                                "still answers at %2");
            endpoint->reportDroppedReply(QStringLiteral("move answered"),
                                         line.arg(macText, QHostAddress(knownAt).toString(),
                                                  QHostAddress(answer.refusedMove).toString()));
        }
        if (ip != knownAt) {
            const QString line = QStringLiteral("Raylink: dropped discovery reply from %1 moving %2 to %3: it "
                                                "still answers at %1");
            endpoint->reportDroppedReply(QStringLiteral("move from known address"),
                                         line.arg(QHostAddress(from).toString(), macText, QHostAddress(ip).toString()));
            return;
        }
        if (!answer.answersCheck)
            handleDiscoverResponse(mac, ip, sn, ver, uni, verstring, idstring);
        return;
    }
    proposeMove(known, mac, ip, sn, ver, uni, verstring, idstring);
}

void RaylinkFactory::proposeMove(RaylinkDevice* device, char* mac, quint32 ip, quint32 sn, quint16 ver,
                                 quint32 uni, char* verstring, char* idstring)
{
    const QString macText = macKey(mac).toUpper().chopped(1);
    const QString newText = QHostAddress(ip).toString();
    const RaylinkDevice* holder = addresses.first(newText);
    if (holder && holder != device) {
        endpoint->reportDroppedReply(QStringLiteral("move onto another supply"),
                                     QStringLiteral("Raylink: dropped discovery reply moving %1 to %2, the address of "
                                                    "another supply")
                                         .arg(macText, newText));
        return;
    }
    RaylinkMoveCheck::Reply reply;
    reply.mac = QByteArray(mac, MacSize);
    reply.ip = ip;
    reply.serial = sn;
    reply.version = ver;
    reply.universe = uni;
    reply.versionText = QByteArray(verstring ? verstring : "");
    reply.idText = QByteArray(idstring ? idstring : "");
    // A supply without an address has none that could still answer.
    if (device->networkAddress() == 0) {
        followMove(device, reply);
        return;
    }
    switch (moveCheck->propose(device, reply)) {
    case RaylinkMoveCheck::Proposal::Started:
        endpoint->discoverAt(DiscoverAddress, device->ipText().toLatin1().constData());
        break;
    case RaylinkMoveCheck::Proposal::Waiting:
        break;
    case RaylinkMoveCheck::Proposal::Refused: {
        const QString line = QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: its old "
                                            "address answered or another address was claimed");
        endpoint->reportDroppedReply(QStringLiteral("move disputed"), line.arg(macText, device->ipText(), newText));
        break;
    }
    }
}

void RaylinkFactory::followMove(RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply)
{
    // Another supply may have taken the address during the wait.
    const RaylinkDevice* holder = addresses.first(QHostAddress(reply.ip).toString());
    if (holder && holder != device) {
        endpoint->reportDroppedReply(QStringLiteral("move onto another supply"),
                                     QStringLiteral("Raylink: dropped discovery reply moving %1 to %2, the address of "
                                                    "another supply")
                                         .arg(device->macAddress(), QHostAddress(reply.ip).toString()));
        return;
    }
    QByteArray mac = reply.mac;
    QByteArray versionText = reply.versionText;
    QByteArray idText = reply.idText;
    device->setDiscovered(false, false);
    handleDiscoverResponse(mac.data(), reply.ip, reply.serial, reply.version, reply.universe, versionText.data(),
                           idText.data());
}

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
        connect(created, qOverload<int>(&Device::updated), this, [this, created] { addresses.update(created); });
        created->setRaylink(endpoint);
    }
    RaylinkDevice* device = devices.value(key);
    if (!device) {
        qCDebug(lcRaylink) << "handleDiscoverResponse: failed to find or create RaylinkDevice";
        return;
    }

    device->setIp(QHostAddress(ip), false);
    addresses.update(device);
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

    device->discoverPorts();
    if (facade)
        facade->addDevice(device);
}

void RaylinkFactory::handleDiscoveredFixture(quint32 ip, quint32 sn)
{
    if (facade)
        facade->_addFixture(ip, quint64(sn));
}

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
    for (int i = 0; fixtureSizeArray && i < fixtureCount; ++i)
        sum += fixtureSizeArray[i];
    const int nodeCount = int(qMin<qint64>(sum, MaxPortNodeCount));
    RaylinkReplyRouter::of(endpoint)->holdUntilListEnd(device);
    device->setPortTypeForPortNumber(portNum, LumavetPortType, false);
    device->setNodeCountForPortNumber(portNum, nodeCount, true);
}

void RaylinkFactory::handleSignalDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value)
{
    if (RaylinkDevice* device = deviceByIp(QHostAddress(ip)))
        device->handleGetValueReply(valueID, value);
}

} // namespace ZRRigcore
