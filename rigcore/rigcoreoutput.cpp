// Live DMX output, the Raylink network interface, USB connection and
// faults, and the lists that scripts use.

#include "rigcore.h"

#include "device.h"
#include "fixture.h"
#include "networkinterfaces.h"
#include "port.h"
#include "raylink/raylinkfactory.h"
#include "rigcorelogging.h"
#include "tickplan.h"
#include "usb/cx3device.h"
#include "enttec/enttecdevice.h"
#include "usb/tetherpoddevice.h"
#include "usb/vpxdevice.h"

#include "cx3usbtypes.h"

#include <QScriptEngine>

#include <limits>

namespace ZRRigcore {

namespace {

const quint32 EnttecDeviceType = EnttecDevice::DeviceType;
const quint32 UsbInterfaceType = 2;

// The device as a show player when it is one.
Cx3Device* showPlayer(Device* device)
{
    if (!device || device->deviceType() != Cx3Device::DeviceType)
        return nullptr;
    return qobject_cast<Cx3Device*>(device);
}

// The device as an Enttec-protocol interface when it is one; an
// unregistered uid is treated like a device of another type.
EnttecDevice* enttecInterface(Device* device)
{
    if (!device || device->deviceType() != EnttecDevice::DeviceType)
        return nullptr;
    return qobject_cast<EnttecDevice*>(device);
}

// The device as a compact controller when it is one.
VpxDevice* compactController(Device* device)
{
    if (!device || device->deviceType() != VpxDevice::DeviceType)
        return nullptr;
    return qobject_cast<VpxDevice*>(device);
}

// The device as a USB DMX box when it is one.
TetherpodDevice* dmxBox(Device* device)
{
    if (!device || device->deviceType() != TetherpodDevice::DeviceType)
        return nullptr;
    return qobject_cast<TetherpodDevice*>(device);
}

template <typename List>
QScriptValue listToScriptArray(QScriptEngine* engine, const List& list)
{
    QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
    for (int i = 0; i < list.size(); ++i)
        array.setProperty(static_cast<quint32>(i), engine->toScriptValue(list.at(i)));
    return array;
}

template <typename List>
void listFromScriptArray(const QScriptValue& value, List& list, quint32 maxLength)
{
    list.clear();
    const quint32 length = qMin(value.property(QStringLiteral("length")).toUInt32(), maxLength);
    for (quint32 i = 0; i < length; ++i)
        list.append(qscriptvalue_cast<typename List::value_type>(value.property(i)));
}

template <typename List>
void listFromScriptArray(const QScriptValue& value, List& list)
{
    listFromScriptArray(value, list, std::numeric_limits<quint32>::max());
}

// Byte lists are DMX frames. A script can claim any length (an object with
// length 4294967295 is enough), so the conversion reads one element past a
// universe at most: the device still sees a list that is too long and
// refuses it, without the program first building gigabytes.
void byteListFromScriptArray(const QScriptValue& value, QList<unsigned char>& list)
{
    listFromScriptArray(value, list, static_cast<quint32>(Device::MaxScriptChannels) + 1);
}

// Whether a device takes a live frame on the output at portIndex.
inline bool takesLiveFrame(const Device* dev, int portIndex)
{
    // The Enttec-protocol interface has a single output.
    return portIndex < 1 || dev->deviceType() != EnttecDeviceType;
}

// The device a live frame goes to, or null when the frame must not be sent.
Device* liveOutputTarget(Device* dev, int uid, int portIndex)
{
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "sendBuffer: NULL object for uid: " << uid;
        return nullptr;
    }
    return takesLiveFrame(dev, portIndex) ? dev : nullptr;
}

} // namespace

bool Rigcore::livePlay() const
{
    return live;
}

void Rigcore::setLivePlay(bool on)
{
    live = on;
}

// With live play off a frame counts as sent without reaching any device.
bool Rigcore::sendBuffer(int uid, int portIndex, uint startCode, const uchar* buffer, int size)
{
    if (!live)
        return true;
    Device* dev = liveOutputTarget(getDevice(uid), uid, portIndex);
    return dev && dev->sendBufferByPortIndex(portIndex, startCode, buffer, size);
}

bool Rigcore::sendBuffer(int uid, int portIndex, const uchar* buffer, int size)
{
    if (!live)
        return true;
    Device* dev = liveOutputTarget(getDevice(uid), uid, portIndex);
    return dev && dev->sendBufferByPortIndex(portIndex, buffer, size);
}

// The effect tick under All Supplies comes here once per device rather than
// once per output: the count is the device's own, read when the tick
// reaches it, so it never lags behind a port discovery.
bool Rigcore::sendBufferToEveryOutput(int uid, uint startCode, const uchar* buffer, int size)
{
    Device* dev = getDevice(uid);
    if (!dev)
        return false;
    if (!live)
        return dev->getNumberOfPorts() > 0;
    return sendToEveryOutputOf(dev, uid, startCode, buffer, size);
}

bool Rigcore::sendToEveryOutputOf(Device* dev, int uid, uint startCode, const uchar* buffer, int size)
{
    const int outputs = dev->getNumberOfPorts();
    bool accepted = false;
    for (int portIndex = 0; portIndex < outputs; ++portIndex) {
        if (takesLiveFrame(dev, portIndex) && dev->sendBufferByPortIndex(portIndex, startCode, buffer, size)) {
            accepted = true;
            continue;
        }
        // A failed send may have reported a fault whose handling let the
        // device go: look it up again before its next output.
        dev = getDevice(uid);
        if (!dev)
            break;
    }
    return accepted;
}

// Kept out of the tick's way, which takes it only when a device changed.
Q_NEVER_INLINE bool Rigcore::sendLookingUp(int uid, int portIndex, uint startCode, const uchar* buffer, int size)
{
    return portIndex < 0 ? sendBufferToEveryOutput(uid, startCode, buffer, size)
                         : sendBuffer(uid, portIndex, startCode, buffer, size);
}

Q_NEVER_INLINE bool Rigcore::sendEachLookingUp(const QList<int>& uids, int portIndex, uint startCode,
                                               const uchar* buffer, int size)
{
    bool accepted = false;
    for (const int uid : uids)
        accepted |= sendLookingUp(uid, portIndex, startCode, buffer, size);
    return accepted;
}

// A device the tick's plan leaves out sends by itself, as it would outside
// a tick. While the registry is as the plan found it, the device the plan
// holds (planned) is the one a lookup of its uid would find; else planned
// is null and the uid is looked up.
bool Rigcore::sendByItself(Device* planned, int uid, int portIndex, uint startCode, const uchar* buffer, int size)
{
    if (!planned)
        return sendLookingUp(uid, portIndex, startCode, buffer, size);
    if (portIndex < 0)
        return sendToEveryOutputOf(planned, uid, startCode, buffer, size);
    return takesLiveFrame(planned, portIndex) && planned->sendBufferByPortIndex(portIndex, startCode, buffer, size);
}

// Runs on every effect tick.
RIGCORE_TICK_PATH bool Rigcore::sendTick(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size)
{
    if (!live || ticking)
        return sendEachLookingUp(uids, portIndex, startCode, buffer, size);
    bool accepted = false;
    ticking = true;
    tickPlan->update(uids, portIndex, devices, registryRevision);
    if (tickPlan->portOuts().isEmpty()) {
        // Devices that all send by themselves (USB interfaces): no datagrams
        // to frame, nothing to batch.
        const quint64 registryBefore = registryRevision;
        for (const TickPlan::Controller& controller : tickPlan->controllers()) {
            Device* planned = registryRevision == registryBefore ? controller.device : nullptr;
            accepted |= sendByItself(planned, controller.uid, portIndex, startCode, buffer, size);
        }
    } else {
        accepted = sendPlanned(portIndex, startCode, buffer, size);
    }
    ticking = false;
    return accepted;
}

RIGCORE_TICK_PATH bool Rigcore::sendBufferToEveryOutput(const QList<int>& uids, uint startCode, const uchar* buffer, int size)
{
    return sendTick(uids, -1, startCode, buffer, size);
}

RIGCORE_TICK_PATH bool Rigcore::sendBufferToOutput(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size)
{
    if (portIndex < 0)
        return false;
    return sendTick(uids, portIndex, startCode, buffer, size);
}

// The supplies whose frames are planned go out in batches: consecutive
// planned supplies in one run of datagrams, broken where a device sends by
// itself, so that every output still gets its frame in the list's order.
RIGCORE_TICK_PATH bool Rigcore::sendPlanned(int portIndex, uint startCode, const uchar* buffer, int size)
{
    PortOutPlan& portOuts = tickPlan->portOuts();
    bool planHolds = portOuts.takeFrame(static_cast<quint16>(startCode), buffer, size);
    const quint64 registryBefore = registryRevision;
    const quint64 devicesBefore = Device::anyOutputRevision();
    bool accepted = false;
    int runFirst = 0;
    int runEnd = 0;
    const auto sendRun = [&] {
        if (runEnd > runFirst)
            accepted |= portOuts.send(runFirst, runEnd - runFirst) > 0;
        runFirst = runEnd;
    };
    for (const TickPlan::Controller& controller : tickPlan->controllers()) {
        if (planHolds && controller.planned) {
            if (controller.first != runEnd) {
                sendRun();
                runFirst = controller.first;
            }
            runEnd = controller.first + controller.count;
            continue;
        }
        sendRun();
        Device* planned = registryRevision == registryBefore ? controller.device : nullptr;
        accepted |= sendByItself(planned, controller.uid, portIndex, startCode, buffer, size);
        // That send may have let a device go or changed one (a fault's
        // handling): the rest of this tick goes device by device, and the
        // next tick's plan follows the change.
        if (registryRevision != registryBefore || Device::anyOutputRevision() != devicesBefore)
            planHolds = false;
    }
    sendRun();
    return accepted;
}

uchar* Rigcore::outputFrame(int uid, int portIndex)
{
    if (!live)
        return nullptr;
    Device* dev = getDevice(uid);
    return dev ? dev->outputFrame(portIndex) : nullptr;
}

QList<QNetworkInterface> Rigcore::validNetworkInterfaces()
{
    return usableNetworkInterfaces();
}

bool Rigcore::setRaylinkInterface(QNetworkAddressEntry& entry)
{
    return raylinkFactory && raylinkFactory->setRaylinkInterface(entry);
}

void Rigcore::getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress)
{
    if (raylinkFactory)
        raylinkFactory->getRaylinkInterface(ipAddress, netmask, broadcastAddress);
}

bool Rigcore::sendPortOutSync()
{
    return raylinkFactory && raylinkFactory->sendPortOutSync();
}

// Only the USB interface classes (device types 5 to 8) connect and
// disconnect.
int Rigcore::usbConnect(int uid)
{
    qCDebug(lcRigcore).noquote() << QStringLiteral("Connecting to device UID %1").arg(uid);
    int result = 0;
    Device* device = getDevice(uid);
    if (Cx3Device* player = showPlayer(device))
        result = player->usbConnect();
    else if (VpxDevice* compact = compactController(device))
        result = compact->USBConnect();
    else if (EnttecDevice* widget = enttecInterface(device))
        result = widget->usbConnect();
    else if (TetherpodDevice* box = dmxBox(device))
        result = box->usbConnect();
    qCDebug(lcRigcore).noquote() << (result != 0 ? "Connect success." : "Connect failed.");
    return result;
}

int Rigcore::usbDisconnect(int uid)
{
    qCDebug(lcRigcore).noquote() << QStringLiteral("Disconnecting from device UID %1").arg(uid);
    Device* device = getDevice(uid);
    if (Cx3Device* player = showPlayer(device)) {
        // The show player's library reports success as 0; callers read 1.
        const int result = player->usbDisconnect();
        return result == Cx3USB_Ok ? 1 : result;
    }
    if (VpxDevice* compact = compactController(device))
        return compact->USBDisconnect();
    if (EnttecDevice* widget = enttecInterface(device))
        return widget->usbDisconnect();
    if (TetherpodDevice* box = dmxBox(device))
        return box->usbDisconnect();
    return 0;
}

// A USB controller whose link broke is marked undiscovered and disconnected,
// so the program offers it again after the next discovery. Of the faults
// that do this (show player 1, Enttec-protocol interface 17, USB DMX box
// 49) this build has all three. The compact controller's fault 51 is only
// relayed: a player whose port failed has already closed it, and one whose
// frame failed stays open for the next. Every fault is relayed.
void Rigcore::handleDeviceFault(qint32 uid, quint32 faultID)
{
    Device* dev = devices.value(uid, nullptr);
    const QString deviceName = dev ? dev->getDeviceName() : QString();
    qCDebug(lcRigcore).noquote() << QStringLiteral("dUID %1 - %2 - Fault ID %3").arg(uid).arg(deviceName).arg(faultID);
    Cx3Device* player = showPlayer(dev);
    if (player && player->interfaceType() == UsbInterfaceType && faultID == Cx3Device::CommunicationFault) {
        player->setDiscovered(false, true);
        player->setConnected(false);
        player->usbDisconnect();
    }
    EnttecDevice* widget = enttecInterface(dev);
    if (widget && widget->interfaceType() == UsbInterfaceType && faultID == EnttecDevice::CommunicationFault) {
        widget->setDiscovered(false, true);
        widget->setConnected(false);
        widget->usbDisconnect();
        qCDebug(lcRigcore).noquote() << "Enttec disconnect success";
    }
    TetherpodDevice* box = dmxBox(dev);
    if (box && box->interfaceType() == UsbInterfaceType && faultID == TetherpodDevice::CommunicationFault) {
        box->setDiscovered(false, true);
        box->setConnected(false);
        box->usbDisconnect();
    }
    Q_EMIT rigcoreFault(uid, faultID);
}

int Rigcore::getEnttecRefreshRate(int uid)
{
    EnttecDevice* widget = enttecInterface(devices.value(uid, nullptr));
    return widget ? widget->refreshRate() : 0;
}

void Rigcore::setEnttecRefreshRate(int uid, int refreshRate)
{
    if (EnttecDevice* widget = enttecInterface(devices.value(uid, nullptr)))
        widget->setRefreshRate(refreshRate);
}

int Rigcore::updateEnttecFirmware(int uid, char* fileData, int fileSize)
{
    EnttecDevice* widget = enttecInterface(devices.value(uid, nullptr));
    return widget ? widget->updateFirmware(fileData, fileSize) : 0;
}

void Rigcore::discoverPorts(int uid)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "discoverPorts: NULL object for uid: " << uid;
        return;
    }
    dev->discoverPorts();
}

void Rigcore::discoverLights(int uid)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "discoverLights: NULL object for uid: " << uid;
        return;
    }
    dev->discoverLights();
}

QList<int> Rigcore::listDevices()
{
    return registrationOrder;
}

QScriptValue Rigcore::deviceList()
{
    QScriptEngine* scriptEngine = engine();
    if (!scriptEngine)
        return QScriptValue();
    QScriptValue array = scriptEngine->newArray(static_cast<uint>(registrationOrder.size()));
    for (int i = 0; i < registrationOrder.size(); ++i) {
        array.setProperty(static_cast<quint32>(i),
                          scriptEngine->newQObject(devices.value(registrationOrder.at(i)), QScriptEngine::QtOwnership,
                                                   QScriptEngine::ExcludeDeleteLater));
    }
    return array;
}

QList<quint64> Rigcore::portFixtureList(int uid, int outputIndex)
{
    QList<quint64> serials;
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "portFixtureList: NULL object for uid: " << uid;
        return serials;
    }
    Port* port = dev->getPortByIndex(outputIndex);
    if (!port)
        return serials;
    const QList<Fixture*> fixtures = port->fixtures();
    for (const Fixture* fixture : fixtures)
        serials.append(fixture->serialNumber());
    return serials;
}

QString Rigcore::toString()
{
    return tr("Rigcore Script Object, v%1").arg(getVersionString());
}

void Rigcore::setupForScripting(QScriptEngine* scriptEngine)
{
    if (!scriptEngine)
        return;
    static const bool registered = [] {
        qRegisterMetaType<QList<int>>("QList<int>");
        qRegisterMetaType<QList<QObject*>>("QList<QObject*>");
        qRegisterMetaType<QList<unsigned char>>("QList<unsigned char>");
        return true;
    }();
    Q_UNUSED(registered)
    qScriptRegisterMetaType<QList<int>>(scriptEngine, listToScriptArray<QList<int>>,
                                        listFromScriptArray<QList<int>>);
    qScriptRegisterMetaType<QList<QObject*>>(scriptEngine, listToScriptArray<QList<QObject*>>,
                                             listFromScriptArray<QList<QObject*>>);
    qScriptRegisterMetaType<QList<unsigned char>>(scriptEngine, listToScriptArray<QList<unsigned char>>,
                                                  byteListFromScriptArray);
}

} // namespace ZRRigcore
