/*
 * Holds one output's state and hands channel data from scripts to the device that owns it. The
 * setters report real changes to that device through changed(), while sendBuffer checks a script
 * array and narrows it to bytes before passing it on under the output's index. Fixtures are filed
 * by serial number, so a serial is listed at most once.
 */
#include "port.h"

#include "device.h"
#include "fixture.h"
#include "rigcorelogging.h"

#include <QScriptContext>
#include <QScriptEngine>

#include <cstring>

namespace ZRRigcore {

// The output index stays -1 until setIndex is called. A parent that is not a Device leaves device
// null, and changed() then reports to nobody.
Port::Port(int portNumber, QObject* parent)
    : QObject(parent)
    , owner(parent)
    , device(qobject_cast<Device*>(parent))
    , portNumber(portNumber)
    , outputIndex(-1)
    , node_count(170)
    , port_type(0)
{
    std::memset(channelData, 0, sizeof(channelData));
    portTypeNames << tr("Null") << tr("DMX (discoverable)") << tr("DMX") << tr("Lumavet");
}

int Port::number() const { return portNumber; }
int Port::index() const { return outputIndex; }
uint Port::nodeCount() const { return node_count; }
uchar Port::portType() const { return port_type; }
int Port::portTypeCode() const { return port_type; }

void Port::setIndex(int index)
{
    // An unchanged value returns early, so the device does not note a change that never happened.
    if (index == outputIndex)
        return;
    outputIndex = index;
    changed();
}

void Port::setNodeCount(uint count)
{
    if (count == node_count)
        return;
    node_count = count;
    changed();
}

void Port::setPortType(uchar type)
{
    if (type == port_type)
        return;
    port_type = type;
    changed();
}

void Port::changed()
{
    if (device)
        device->noteOutputChange();
}

QString Port::portTypeName() const
{
    // A type beyond the four names, 4 or higher, gives an empty string.
    return portTypeNames.value(port_type);
}

bool Port::isDiscoverable() const
{
    return port_type == 1 || port_type == 3;
}

Fixture* Port::getFixture(quint64 sn) const
{
    return fixtureTable.value(sn, nullptr);
}

// A refused duplicate is deleted here, after the signal, so the caller must not use the pointer
// again.
bool Port::addFixture(Fixture* fixture)
{
    if (!fixture)
        return false;
    if (fixtureTable.contains(fixture->serialNumber())) {
        Q_EMIT portError(DuplicateFixtureError, 0);
        delete fixture;
        return false;
    }
    fixtureTable.insert(fixture->serialNumber(), fixture);
    return true;
}

QList<Fixture*> Port::fixtures() const
{
    return fixtureTable.values();
}

uchar* Port::channelBuffer() { return channelData; }
const uchar* Port::channelBuffer() const { return channelData; }

QString Port::toString()
{
    return tr("Port #%1 (%2 nodes)").arg(portNumber).arg(node_count);
}

QScriptValue Port::sendBuffer(QScriptValue bufferArray)
{
    if (!bufferArray.isArray()) {
        // There is a context only when a script makes the call; a C++ caller gets false instead of
        // an exception.
        if (context())
            return context()->throwError(QStringLiteral("Argument must be an array"));
        return QScriptValue(false);
    }

    const quint32 length = bufferArray.property(QStringLiteral("length")).toUInt32();
    if (length == 0)
        return QScriptValue(false);
    if (length > static_cast<quint32>(ChannelCount)) {
        qCDebug(lcRigcore) << "Port::sendBuffer: refused a buffer of" << length << "channels (at most" << ChannelCount << ")";
        return QScriptValue(false);
    }

    uchar bytes[ChannelCount];
    // Only the low byte of an element is kept: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
    for (quint32 i = 0; i < length; ++i)
        bytes[i] = static_cast<uchar>(bufferArray.property(i).toInt32() & 0xFF);

    Device* device = qobject_cast<Device*>(owner);
    if (!device)
        return QScriptValue(false);
    return QScriptValue(device->sendBufferByPortIndex(outputIndex, bytes, static_cast<int>(length)));
}

QScriptValue Port::bufferValue() const
{
    return QScriptValue(0);
}

void Port::setBufferValue(const QScriptValue& bufferArray)
{
    sendBuffer(bufferArray);
}

} // namespace ZRRigcore
