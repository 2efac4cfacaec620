#include "rigcore.h"

#include "device.h"
#include "fixture.h"
#include "port.h"
#include "raylink/raylinkfactory.h"
#include "rigcorelogging.h"
#include "tickplan.h"
#include "usb/cx3factory.h"
#include "enttec/enttecfactory.h"
#include "ftdibus.h"
#include "usb/tetherpodfactory.h"
#include "usb/vpxfactory.h"


namespace ZRRigcore {

Rigcore* Rigcore::instance = nullptr;

Rigcore& Rigcore::Instance()
{
    if (!instance)
        instance = new Rigcore();
    return *instance;
}

Rigcore::Rigcore()
    : QObject(nullptr)
    , tickPlan(new TickPlan)
{
    // Factories are created here, in the order Raylink, show player,
    // Enttec-protocol interface, compact controller, USB DMX box; a factory
    // that this build does not have is simply absent. The Raylink factory
    // opens the Raylink socket now; no discovery runs yet.
    raylinkFactory = new RaylinkFactory(this);
    cx3Factory = new Cx3Factory(this);
    enttecFactory = new EnttecFactory(this);
    vpxFactory = new VpxFactory(this);
    tetherpodFactory = new TetherpodFactory(this);
}

Rigcore::~Rigcore()
{
    // The devices belong to their factories and live until the process ends.
    devices.clear();
    lastLookedUp = nullptr;
    registrationOrder.clear();
    delete tickPlan;
}

bool Rigcore::queryDevices()
{
    // Raylink devices answer later, from the event loop; the USB factories
    // (show player, compact controller, Enttec-protocol interface, USB DMX
    // box, in that order, those this build has) find theirs inside the call.
    // Only the Raylink result is reported. Each factory looks at the FTDI
    // chips; one that did not answer the first does not hold up the others.
    Verdalo::Ftdi::FtdiBus::active().startDiscovery();
    const bool result = raylinkFactory ? raylinkFactory->queryDevices() : true;
    if (cx3Factory)
        cx3Factory->queryDevices();
    if (vpxFactory)
        vpxFactory->queryDevices();
    if (enttecFactory)
        enttecFactory->queryDevices();
    if (tetherpodFactory)
        tetherpodFactory->queryDevices();
    return result;
}

void Rigcore::addDevice(Device* device)
{
    if (!device)
        return;
    const int uid = device->getUid();
    if (devices.contains(uid))
        return;

    devices.insert(uid, device);
    registrationOrder.append(uid);
    ++registryRevision;
    // A device that goes away (whoever deleted it) becomes a lookup miss,
    // never a dangling pointer, and is no longer listed. The order holds one
    // entry per supply and devices rarely go away, so a scan of it is cheap.
    connect(device, &QObject::destroyed, this, [this, uid] {
        devices.remove(uid);
        if (lastLookedUpUid == uid)
            lastLookedUp = nullptr;
        registrationOrder.removeOne(uid);
        ++registryRevision;
    });

    connect(device, qOverload<int>(&Device::updated), this, qOverload<int>(&Rigcore::updatedDevice));
    connect(device, qOverload<int, QString, QVariant>(&Device::updated), this,
            qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
    connect(device, &Device::updatedNodeCounts, this, &Rigcore::updatedDeviceNodeCount);
    if (device->deviceType() == 7)
        connect(device, SIGNAL(updateFirmwareProgress(int)), this, SIGNAL(updateFirmwareProgress(int)));

    Q_EMIT discoveredDevice(uid);
}

void Rigcore::_addFixture(quint32 ip, quint64 sn)
{
    Q_EMIT discoveredFixture(ip, sn);
}

namespace {

const int MacSize = 6;
const quint16 ConstructedProtocolVersion = 3;
const char* const ConstructedVersionText = "constructed supply version";

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

// A supply that discovery does not reach (another subnet, broadcasts
// filtered) is entered by hand. The factory takes it as if it had answered:
// with protocol version 3, which no DMX output speaks until the supply
// lists its outputs and so shows that it speaks version 2.
bool Rigcore::addRaylinkDevice(QString mac, QString ip, quint64 sn, QString name)
{
    if (!raylinkFactory)
        return false;

    QString digits = mac;
    digits.remove(QLatin1Char(':'));
    char macBytes[MacSize];
    for (int i = 0; i < MacSize; ++i) {
        const QString pair = digits.mid(2 * i, 2);
        if (pair.size() != 2 || !isHexDigit(pair.at(0)) || !isHexDigit(pair.at(1))) {
            qCDebug(lcRigcore).nospace().noquote() << "Invalid mac string:" << mac << "  section:" << pair;
            return false;
        }
        macBytes[i] = char(pair.toUInt(nullptr, 16));
    }

    QHostAddress address;
    quint32 ipv4 = 0;
    if (address.setAddress(ip) && address.protocol() == QAbstractSocket::IPv4Protocol)
        ipv4 = address.toIPv4Address();

    QByteArray versionText(ConstructedVersionText);
    QByteArray idText = name.toLatin1();
    raylinkFactory->handleDiscoverResponse(macBytes, ipv4, quint32(sn), ConstructedProtocolVersion, 0,
                                           versionText.data(), idText.data());
    return true;
}

Device* Rigcore::lookUpDevice(int uid)
{
    const auto it = devices.constFind(uid);
    if (it == devices.constEnd()) {
        qCDebug(lcRigcore).nospace().noquote() << "getDevice: unknown uid: " << uid;
        return nullptr;
    }
    if (!it.value()) {
        qCDebug(lcRigcore).nospace().noquote() << "getDevice: NULL object for uid: " << uid;
        return nullptr;
    }
    lastLookedUpUid = uid;
    lastLookedUp = it.value();
    return it.value();
}

QObject* Rigcore::device(int uid)
{
    return getDevice(uid);
}

Port* Rigcore::getOutputByIndex(int uid, int outputIndex)
{
    Device* dev = getDevice(uid);
    return dev ? dev->getPortByIndex(outputIndex) : nullptr;
}

int Rigcore::getDeviceMaxPortNumber(int uid)
{
    Device* dev = getDevice(uid);
    return dev ? dev->getNumberOfPorts() : 0;
}

Fixture* Rigcore::getFixtureBySN(int uid, int outputIndex, quint64 sn)
{
    Port* port = getOutputByIndex(uid, outputIndex);
    return port ? port->getFixture(sn) : nullptr;
}

int Rigcore::nodeCountForPortNumber(int uid, int portNumber)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "nodeCountForPortNumber: NULL object for uid: " << uid;
        return -1;
    }
    return dev->nodeCountForPortNumber(portNumber);
}

bool Rigcore::isRDMSerialNumber(quint64 sn)
{
    return (sn >> 32) != 0;
}

QString Rigcore::getVersionString()
{
    return tr("%1.%2.%3 Build %4").arg(1).arg(7).arg(6).arg(20120103);
}

} // namespace ZRRigcore
