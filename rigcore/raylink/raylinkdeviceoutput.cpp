// DMX output of a Raylink device and the identify frame that travels the
// same way. This runs once per output on every effect tick: frames are
// assembled in the device's own buffer and sent without heap allocation.

#include "raylink/raylinkdevice.h"

#include "port.h"
#include "raylink/dmxoutaggregate.h"
#include "raylink/portoutplan.h"
#include "raylink/raylink.h"
#include "raylink/raylinkprotocol.h"
#include "rigcorelogging.h"
#include "zrdmx/zrdmxprotocol.h"

#include <QVarLengthArray>

#include <cstring>

namespace ZRRigcore {

namespace {

// Outputs of this type take their frames with the extended start code on
// protocol-2 devices.
const uchar LumavetPortType = 3;
const uint LumavetStartCode = 0xFFF0;

const quint32 AnyUniverse = 0xFFFFFFFFu;
// PortOut flag: hold the frame until a PortOutSync arrives.
const quint16 HoldForSyncFlag = 4;

bool refuseFrame(int size, int limit)
{
    qCDebug(lcRaylink).nospace() << "sendBufferByPortIndex: refused a frame of " << size << " bytes (at most " << limit << ")";
    return false;
}

} // namespace

bool RaylinkDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    uint startCode = 0;
    if (protocolVersionValue == 2 && portIndex >= 0 && portIndex < outputs.size()
        && outputs.at(portIndex)->portType() == LumavetPortType)
        startCode = LumavetStartCode;
    return sendBufferByPortIndex(portIndex, startCode, buffer, bufferSize);
}

bool RaylinkDevice::sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (!hasFactoryAndEndpoint() || addressLeft)
        return false;
    if (protocolVersionValue != 1 && protocolVersionValue != 2) {
        qCDebug(lcRaylink) << "Unknown power supply version number:" << protocolVersionValue;
        return false;
    }
    Port* port = getPortByIndex(portIndex);
    if (!port) {
        qCDebug(lcRaylink) << "NULL Port";
        return false;
    }
    if (bufferSize < 0 || (bufferSize > 0 && !buffer)) {
        qCDebug(lcRaylink) << "sendBufferByPortIndex: no frame data";
        return false;
    }
    if (protocolVersionValue == 1)
        return sendProtocol1(port, static_cast<quint8>(startCode), buffer, bufferSize);
    return sendProtocol2(port, static_cast<quint16>(startCode), buffer, bufferSize);
}

// One DmxOut carries the whole device: the outputs' channel data follow one
// another in one universe, output 1 first.
bool RaylinkDevice::sendProtocol1(Port* port, quint8 startCode, const unsigned char* buffer, int size)
{
    const int length = takeProtocol1Frame(port, buffer, size, aggregateBuffer);
    if (length < 0)
        return false;
    if (destinationReadable)
        return endpoint->dmxOut(destination, startCode, 0, aggregateBuffer, length);
    return endpoint->dmxOut(address(), startCode, 0, aggregateBuffer, length);
}

int RaylinkDevice::takeProtocol1Frame(Port* port, const unsigned char* buffer, int size, uchar* into)
{
    if (size > AggregateBufferSize) {
        refuseFrame(size, AggregateBufferSize);
        return -1;
    }
    const int channels = qMin(size, int(Port::ChannelCount));
    if (channels > 0)
        std::memcpy(port->channelBuffer(), buffer, size_t(channels));
    const int length = fullFrameOn ? int(Port::ChannelCount) : channels;
    assembleAggregate(into, channels, length);
    return length;
}

void RaylinkDevice::assembleAggregate(uchar* into, int frameChannels, int length)
{
    QVarLengthArray<DmxOutAggregate::Piece, 8> pieces(outputs.size());
    pieces.resize(DmxOutAggregate::piecesOf(outputs, pieces.data()));
    DmxOutAggregate::fill(into, pieces.constData(), pieces.size(), frameChannels, length);
}

// One PortOut per output. Full-frame supplies want the frame stretched by a
// third and padded with 0xFF.
bool RaylinkDevice::sendProtocol2(Port* port, quint16 startCode, const unsigned char* buffer, int size)
{
    const int limit = qMin(int(RaylinkWire::MaxPortOutData), int(AggregateBufferSize));
    const unsigned char* data = buffer;
    int length = size;
    if (fullFrameOn) {
        if (size > AggregateBufferSize)
            return refuseFrame(size, limit * 3 / 4);
        length = fullFrameLength(size);
        if (length > limit)
            return refuseFrame(size, limit * 3 / 4);
        std::memset(aggregateBuffer, 0xFF, size_t(length));
        if (size > 0)
            std::memcpy(aggregateBuffer, buffer, size_t(size));
        data = aggregateBuffer;
    } else if (length > RaylinkWire::MaxPortOutData) {
        return refuseFrame(size, RaylinkWire::MaxPortOutData);
    }
    const quint8 portNumber = static_cast<quint8>(port->number());
    const quint16 flags = waitForSyncOn ? HoldForSyncFlag : 0;
    if (destinationReadable)
        return endpoint->portOut(destination, AnyUniverse, portNumber, flags, static_cast<quint16>(length), startCode,
                                 data);
    return endpoint->portOut(address(), AnyUniverse, portNumber, flags, static_cast<quint16>(length), startCode, data);
}

int RaylinkDevice::fullFrameLength(int channels)
{
    return (channels * 4 + 2) / 3;
}

bool RaylinkDevice::planOutputs(PortOutPlan& plan, int portIndex)
{
    const bool knownProtocol = protocolVersionValue == 1 || protocolVersionValue == 2;
    if (!hasFactoryAndEndpoint() || !knownProtocol || !destinationReadable || !plan.sendsThrough(endpoint))
        return false;
    // Planned, with nothing to send.
    if (addressLeft)
        return true;
    const quint16 flags = waitForSyncOn ? HoldForSyncFlag : 0;
    const int first = portIndex < 0 ? 0 : portIndex;
    const int end = portIndex < 0 ? int(outputs.size()) : qMin(portIndex + 1, int(outputs.size()));
    if (protocolVersionValue == 2) {
        for (int index = first; index < end; ++index)
            plan.append(destination, AnyUniverse, static_cast<quint8>(outputs.at(index)->number()), flags, fullFrameOn);
        return true;
    }
    // Every DmxOut of the device carries the same outputs' channels.
    QVarLengthArray<DmxOutAggregate::Piece, 8> pieces(outputs.size());
    pieces.resize(DmxOutAggregate::piecesOf(outputs, pieces.data()));
    for (int index = first; index < end; ++index)
        plan.appendDmxOut(destination, outputs.at(index)->channelBuffer(), pieces.constData(), pieces.size(), fullFrameOn);
    return true;
}

bool RaylinkDevice::identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y)
{
    // The fixture with this serial lights in the colour given (and, for a
    // fixture with several cells, at the cell x, y); the others ignore it.
    unsigned char frame[ZRDMXProtocol::IdentifyFrameWithPosition];
    const int length = ZRDMXProtocol::identifyFrame(frame, sn, red, green, blue, x, y);
    return sendBufferByPortIndex(idx, ZRDMXProtocol::IdentifyStartCode, frame, length);
}

bool RaylinkDevice::identifyFixture(int idx, quint64 sn)
{
    return identifyFixture(idx, sn, ZRDMXProtocol::IdentifyDefaultRed, ZRDMXProtocol::IdentifyDefaultGreen,
                           ZRDMXProtocol::IdentifyDefaultBlue, ZRDMXProtocol::IdentifyNoPosition,
                           ZRDMXProtocol::IdentifyNoPosition);
}

} // namespace ZRRigcore
