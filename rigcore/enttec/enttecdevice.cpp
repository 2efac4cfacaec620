#include "enttec/enttecdevice.h"

#include "enttec/enttecfactory.h"
#include "port.h"
#include "rigcorelogging.h"

#include <cstring>

namespace ZRRigcore {

using namespace EnttecProtocol;

namespace {

const quint32 UsbInterfaceType = 2;
const uchar DmxPortType = 2;
const int ReleaseWaitMs = 100;
const int DisconnectWaitMs = 1000;
const int RdmReplyBufferSize = 514;
const int RdmReplyOk = 0;
const int RdmReplyBadStatus = 1;
// Firmware from this version on sends RDM (high byte 2 and above).
const quint64 RdmFirmware = 0x200;
const quint32 RdmCapability = 1;

} // namespace

EnttecDevice::EnttecDevice(EnttecFactory* parent)
    : USBDevice(parent)
    , factory(parent)
    , engine(InitialPeriodMs)
{
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
    connect(&engine, &EnttecEngine::updateFirmwareProgress, this, &EnttecDevice::updateFirmwareProgress);
}

QString EnttecDevice::getDeviceName() const
{
    // Without the manufacturer half the serial is the widget's own.
    return tr("Portiva Pro SN: %1").arg(formatSerialNumber(serialNumber() & 0xFFFFFFFFu));
}

void EnttecDevice::setDeviceName(QString)
{
}

QString EnttecDevice::toString()
{
    return QStringLiteral("Portiva Pro");
}

void EnttecDevice::discoverPorts()
{
    deleteAllPorts();
    setDiscoveredLights(false);
    Port* port = createPort(0);
    port->setNodeCount(NodesPerOutput);
    port->setPortType(DmxPortType);
}

void EnttecDevice::setFirmwareVersion(quint64 version, bool emitUpdated)
{
    firmware = version;
    rdmCapable = (version & 0xFF00) >= RdmFirmware;
    if (rdmCapable)
        setCapabilities(getCapabilities() | RdmCapability, false);
    if (emitUpdated)
        Device::emitUpdated();
}

quint64 EnttecDevice::firmwareVersion() const
{
    return firmware;
}

QString EnttecDevice::firmwareVersionString() const
{
    return tr("%1.%2").arg((firmware >> 8) & 0xFF).arg(firmware & 0xFF);
}

bool EnttecDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    return sendBufferByPortIndex(portIndex, 0, buffer, bufferSize);
}

// The interface has one output, so the index is not used.
bool EnttecDevice::sendBufferByPortIndex(int, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (!isConnected())
        return false;
    // A frame the buffer cannot hold is the caller's mistake: no fault.
    if (bufferSize < 0 || bufferSize > MaxFrameChannels || (bufferSize > 0 && !buffer))
        return false;
    const uchar label = (startCode != 0 && rdmCapable) ? SendRdm : OutputOnlySendDmx;
    if (engine.SendData(label, uchar(startCode), buffer, bufferSize))
        return true;
    Q_EMIT deviceFault(getUid(), CommunicationFault);
    return false;
}

bool EnttecDevice::sendRDMPacket(const uchar* packet, int length)
{
    return engine.SendData(SendRdm, packet, length);
}

bool EnttecDevice::sendRDMDiscoveryPacket(const uchar* packet, int length)
{
    return engine.SendData(SendRdmDiscovery, packet, length);
}

int EnttecDevice::readRDMReply(uchar* buffer, quint16& length)
{
    uchar reply[RdmReplyBufferSize];
    const int received = engine.ReceiveData(ReceivedDmx, reply, RdmReplyBufferSize, true);
    if (received == 0) {
        length = 0;
        return NoRdmReply;
    }
    if (reply[0] != 0) {
        length = 0;
        return RdmReplyBadStatus;
    }
    // The caller's buffer holds length bytes; what is reported is what was
    // copied into it.
    const int copied = qMin(int(length), received - 1);
    if (copied > 0 && buffer)
        memcpy(buffer, reply + 1, size_t(copied));
    length = quint16(buffer ? qMax(copied, 0) : 0);
    return RdmReplyOk;
}

void EnttecDevice::releaseInterface()
{
    engine.purgeBuffers();
    sleepMs(ReleaseWaitMs);
    engine.closeDevice();
}

bool EnttecDevice::openOwnInterface()
{
    engine.purgeBuffers();
    const int count = engine.getDeviceCount();
    engine.purgeBuffers();
    for (int index = 0; index < count; ++index) {
        if (!engine.isSupportedDescription(index) || !engine.openDevice(index))
            continue;
        const quint64 sn = engine.getSerialNumber();
        if (sn == 0) {
            qCDebug(lcRigcore).noquote() << "Enttec: SN = 0, trying again.";
            releaseInterface();
            continue;
        }
        if (sn == serialNumber())
            return true;
        releaseInterface();
    }
    return false;
}

int EnttecDevice::usbConnect()
{
    // The interface is already held open by this device: looking for it
    // again would find it busy and lose the handle.
    if (isConnected() && engine.isOpen())
        return 1;
    if (!openOwnInterface()) {
        Q_EMIT deviceFault(getUid(), CommunicationFault);
        return 0;
    }
    setConnected(true);
    return 1;
}

int EnttecDevice::usbDisconnect()
{
    setConnected(false);
    releaseInterface();
    sleepMs(DisconnectWaitMs);
    return 0;
}

int EnttecDevice::refreshRate()
{
    return isConnected() ? engine.refreshRate() : 0;
}

void EnttecDevice::setRefreshRate(int periodMs)
{
    if (isConnected())
        engine.setRefreshRate(periodMs);
}

int EnttecDevice::updateFirmware(char* data, int size)
{
    if (!isConnected())
        return 0;
    if (!engine.uploadFirmware(data, size))
        return 0;
    setFirmwareVersion(engine.getFirmwareVersion(), true);
    return 1;
}

} // namespace ZRRigcore
