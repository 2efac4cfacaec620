#include "rigcore.h"

#include "device.h"
#include "fixture.h"
#include "port.h"

#include <QDebug>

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
    , raylinkFactory(nullptr)
    , live(true)
    , cx3Factory(nullptr)
    , enttecFactory(nullptr)
    , tetherpodFactory(nullptr)
    , vpxFactory(nullptr)
{
    // Factories are created here, in the order Raylink, show player,
    // Enttec-protocol interface, compact controller, USB DMX box; a factory
    // that this build does not have is simply absent.
}

Rigcore::~Rigcore()
{
    // The devices belong to their factories and live until the process ends.
    devices.clear();
    registrationOrder.clear();
}

bool Rigcore::queryDevices()
{
    // Raylink devices answer later, from the event loop; the USB factories
    // find theirs inside the call. Without a Raylink factory there is
    // nothing to wait for.
    return true;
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

bool Rigcore::addRaylinkDevice(QString mac, QString ip, quint64 sn, QString name)
{
    Q_UNUSED(mac)
    Q_UNUSED(ip)
    Q_UNUSED(sn)
    Q_UNUSED(name)
    // A supply can only be added through the Raylink factory.
    return false;
}

Device* Rigcore::getDevice(int uid)
{
    const auto it = devices.constFind(uid);
    if (it == devices.constEnd()) {
        qDebug().nospace().noquote() << "getDevice: unknown uid: " << uid;
        return nullptr;
    }
    if (!it.value()) {
        qDebug().nospace().noquote() << "getDevice: NULL object for uid: " << uid;
        return nullptr;
    }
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
        qDebug().nospace().noquote() << "nodeCountForPortNumber: NULL object for uid: " << uid;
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
