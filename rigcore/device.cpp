/*
 * Keeps the state common to all controllers and announces its changes through signals, while
 * derived classes supply the traffic with the hardware. Node counts enter through
 * setNodeCountForPortNumber, which creates an output if needed and then either signals at once or,
 * between holdUpdates and releaseUpdates, stores the news for one later announcement. Changes to
 * the list of outputs also raise two counters, one per device and one for the process, by which
 * senders can tell whether their prepared data still fits. Scripts reach the outputs through ports
 * and send frames through the list form of sendBufferByPortIndex.
 */
#include "device.h"

#include "fixture.h"
#include "port.h"
#include "portcapacity.h"
#include "rigcorelogging.h"
#include "sleeper.h"

#include <QScriptEngine>
#include <QVector>

#include <atomic>
#include <utility>

namespace ZRRigcore {

namespace {
// Uids are dense and never reused for the whole life of the process.
int nextUid = 0;
}

std::atomic<quint64> Device::outputChangesOfAnyDevice{0};

Device::Device(QObject* parent)
    : QObject(parent)
    , discovered(false)
    , discovered_lights(false)
    , uid(nextUid++)
    , name(tr("Uninitialized device"))
    , interface_type(0)
    , device_type(0)
    , capabilities(0)
{
}

Device::~Device() = default;

int Device::getUid() const { return uid; }

// Emits even when the value is unchanged, and at once even while updates are held; only
// setNodeCountForPortNumber and announceUpdated respect a hold.
void Device::setInterfaceType(quint32 type, bool emitUpdated)
{
    interface_type = type;
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void Device::setDeviceType(quint32 type, bool emitUpdated)
{
    device_type = type;
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void Device::setCapabilities(quint32 caps, bool emitUpdated)
{
    capabilities = caps;
    if (emitUpdated)
        Q_EMIT updated(uid);
}

quint32 Device::interfaceType() const { return interface_type; }
quint32 Device::getCapabilities() const { return capabilities; }
bool Device::getDiscovered() const { return discovered; }
bool Device::discoveredLights() const { return discovered_lights; }
void Device::setDiscoveredLights(bool on) { discovered_lights = on; }

void Device::setDiscovered(bool on, bool emitUpdated)
{
    if (discovered == on)
        return;
    discovered = on;
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void Device::emitUpdated()
{
    Q_EMIT updated(uid);
}

void Device::emitPropertyUpdate(const QString& propertyName, const QVariant& value)
{
    Q_EMIT updated(uid, propertyName, value);
}

// The index is the position in outputs, counted from 0, whereas getPortByNumber looks for the
// number the output was created with.
Port* Device::getPortByIndex(int index) const
{
    if (index < 0 || index >= outputs.size()) {
        qCDebug(lcRigcore).nospace() << "getPortByIndex: invalid port index: " << index << " (max: " << outputs.size() << " )";
        return nullptr;
    }
    return outputs.at(index);
}

Port* Device::getPortByNumber(int portNumber) const
{
    for (Port* port : outputs) {
        if (port->number() == portNumber)
            return port;
    }
    return nullptr;
}

// 0 means either an unknown output or one without nodes.
int Device::nodeCountForPortNumber(int portNumber) const
{
    const Port* port = getPortByNumber(portNumber);
    return port ? static_cast<int>(port->nodeCount()) : 0;
}

void Device::setNodeCountForPortNumber(int portNumber, int nodeCount, bool emitUpdated)
{
    Port* port = getPortByNumber(portNumber);
    if (!port)
        port = createPort(portNumber);
    // Counts come from the network, and callers add to the count kept.
    nodeCount = qBound(0, nodeCount, MaxPortNodeCount);
    port->setNodeCount(static_cast<uint>(nodeCount));
    // The port already has its new count; only the signals wait. Setting port 2 to 10, 20 and then
    // 30 during a hold leads to one updatedNodeCounts with 30.
    if (updateHolds > 0) {
        heldNodeCounts.insert(portNumber, nodeCount);
        updatePending = updatePending || emitUpdated;
        return;
    }
    Q_EMIT updatedNodeCounts(uid, portNumber, nodeCount);
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void Device::holdUpdates()
{
    ++updateHolds;
}

// Holds nest: after two holdUpdates the first release only lowers the count to 1, and the second
// announces. A release without a hold does nothing.
void Device::releaseUpdates()
{
    if (updateHolds == 0 || --updateHolds > 0)
        return;
    // Taken before announcing: a receiver may change the device again.
    const QMap<int, int> counts = std::exchange(heldNodeCounts, {});
    const bool pending = std::exchange(updatePending, false);
    // The counts go out in order of port number and before the general update, so receivers of
    // that update have already been told of them.
    for (auto count = counts.constBegin(); count != counts.constEnd(); ++count)
        Q_EMIT updatedNodeCounts(uid, count.key(), count.value());
    if (pending)
        Q_EMIT updated(uid);
}

void Device::announceUpdated()
{
    if (updateHolds > 0)
        updatePending = true;
    else
        Q_EMIT updated(uid);
}

Port* Device::createPort(int portNumber)
{
    Port* port = new Port(portNumber, this);
    // The size before appending is the position the port is about to get, so the first port has
    // index 0. This must come before the append.
    port->setIndex(outputs.size());
    outputs.append(port);
    noteOutputChange();
    return port;
}

// Port pointers obtained earlier are invalid after this, so callers have to look their ports up
// again.
void Device::deleteAllPorts()
{
    qDeleteAll(outputs);
    outputs.clear();
    noteOutputChange();
}

// Stops at the first output that has the fixture, so a serial number is expected on one output
// only.
void Device::clearFixtureQueriedValues(quint64 sn)
{
    for (Port* port : outputs) {
        if (Fixture* fixture = port->getFixture(sn)) {
            fixture->clearQueriedValues();
            return;
        }
    }
}

QScriptValue Device::ports()
{
    QScriptEngine* scriptEngine = engine();
    // engine() is null unless a script is making the call, and the result is then an invalid
    // value.
    if (!scriptEngine)
        return QScriptValue();
    QScriptValue array = scriptEngine->newArray(static_cast<uint>(outputs.size()));
    for (int i = 0; i < outputs.size(); ++i) {
        // Qt keeps ownership, so the script engine's garbage collection does not delete a port,
        // and scripts do not get to see deleteLater.
        array.setProperty(static_cast<quint32>(i),
                          scriptEngine->newQObject(outputs.at(i), QScriptEngine::QtOwnership,
                                                   QScriptEngine::ExcludeSuperClassContents
                                                       | QScriptEngine::ExcludeDeleteLater));
    }
    return array;
}

quint32 Device::networkAddress() const
{
    return 0;
}

quint64 Device::outputRevision() const
{
    return outputChanges;
}

void Device::noteOutputChange()
{
    ++outputChanges;
    outputChangesOfAnyDevice.fetch_add(1, std::memory_order_relaxed);
}

QString Device::serialNumberString() const
{
    return formatSerialNumber(serialNumber());
}

QString Device::getDeviceName() const
{
    return name;
}

void Device::setDeviceName(QString newName)
{
    name = newName;
}

void Device::discoverPorts() {}
void Device::discoverLights() {}

// The answers of a device that cannot query its fixtures: -1 or empty for unknown, 3 channels, and
// a refused change of personality.
int Device::getFixtureModelID(int, quint64) { return -1; }
QString Device::getFixtureModelDescription(int, quint64) { return QString(); }
QString Device::getFixtureManufacturerDescription(int, quint64) { return QString(); }
int Device::getFixturePersonality(int, quint64) { return -1; }
QStringList Device::getFixturePersonalityList(int, quint64) { return QStringList(); }
int Device::getFixtureChannelCount(int, quint64) { return 3; }
bool Device::setFixturePersonality(int, quint64, int) { return false; }

unsigned char* Device::outputFrame(int)
{
    return nullptr;
}

bool Device::sendBufferByPortIndex(int portIndex, QList<unsigned char> buffer)
{
    // Must come before the copy, since the array below holds exactly MaxScriptChannels bytes.
    if (buffer.size() > MaxScriptChannels) {
        qCDebug(lcRigcore) << "sendBufferByPortIndex: refused a buffer of" << buffer.size() << "channels (at most"
                 << MaxScriptChannels << ")";
        return false;
    }
    // QList does not store its bytes side by side, so they are copied into a plain array for the
    // pointer overload that the concrete class implements.
    unsigned char bytes[MaxScriptChannels];
    for (int i = 0; i < buffer.size(); ++i)
        bytes[i] = buffer.at(i);
    return sendBufferByPortIndex(portIndex, bytes, buffer.size());
}

QString Device::toString()
{
    return tr("Device: %1").arg(getDeviceName());
}

int Device::sleepMs(int ms)
{
    Verdalo::Sleeper::wait(ms);
    return 0;
}

// Digits are lower case and padded with zeros. 0x1234 gives "00001234", 0x47440000002A gives
// "4744:0000002a", and an upper half of 0x12345 is written with eight digits, as "00012345".
QString Device::formatSerialNumber(quint64 sn)
{
    const quint32 upper = static_cast<quint32>(sn >> 32);
    const quint32 lower = static_cast<quint32>(sn);
    if (upper == 0)
        return QStringLiteral("%1").arg(sn, 8, 16, QLatin1Char('0'));
    const int upperDigits = upper <= 0xFFFF ? 4 : 8;
    return QStringLiteral("%1:%2")
        .arg(upper, upperDigits, 16, QLatin1Char('0'))
        .arg(lower, 8, 16, QLatin1Char('0'));
}

// An RDM identifier has its manufacturer number above the low 32 bits, so anything set there marks
// one. formatSerialNumber adds its colon in the same case.
bool Device::isRdmSerial(quint64 sn)
{
    return (sn >> 32) != 0;
}

} // namespace ZRRigcore
