/*
 * Drives one USB DMX interface by combining a base USB device, an engine that exchanges widget
 * messages and an RDM helper. Connecting opens the supported chips in turn until one reports this
 * device's serial; from then on frames go to the engine, and a refused frame raises a fault.
 * Fixture calls split on the serial number: RDM serials go to the helper, the others to the base
 * class. The helper's packets come back through the send and read methods here, so both kinds of
 * traffic share one engine. The firmware version must be set before RDM calls do anything useful,
 * because it decides whether RDM is available.
 */
#include "enttec/enttecdevice.h"

#include "enttec/enttecfactory.h"
#include "fixture.h"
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
// The first byte of a reply is its status, so at most 513 of these bytes reach the caller.
const int RdmReplyBufferSize = 514;
const int RdmReplyOk = 0;
const int RdmReplyBadStatus = 1;
// Firmware from this version on sends RDM (high byte 2 and above).
const quint64 RdmFirmware = 0x200;
const quint32 RdmCapability = 1;
// After a failed identify the widget may still hold the reply it waited for.
const int IdentifyRecoveryWaitMs = 50;
// What a fixture that cannot be asked is taken to have.
const int DefaultChannelCount = 3;

} // namespace

EnttecDevice::EnttecDevice(EnttecFactory* parent)
    : USBDevice(parent)
    , factory(parent)
    , engine(InitialPeriodMs)
    , rdm(this)
{
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
    connect(&rdm, &RDMHelper::discoveredRDMFixture, this, &EnttecDevice::handleDiscoveredRDMFixture);
    connect(&rdm, &RDMHelper::progressHasBeenMade, this, &EnttecDevice::progressHasBeenMade);
    connect(&engine, &EnttecEngine::updateFirmwareProgress, this, &EnttecDevice::updateFirmwareProgress);
}

QString EnttecDevice::getDeviceName() const
{
    // Without the manufacturer half the serial is the widget's own.
    return tr("Portiva Pro SN: %1").arg(formatSerialNumber(serialNumber() & 0xFFFFFFFFu));
}

// The name is built from the serial number, so a new one is ignored.
void EnttecDevice::setDeviceName(QString)
{
}

QString EnttecDevice::toString()
{
    return QStringLiteral("Portiva Pro");
}

// Rebuilds the single output at index 0. The fixtures hung on the old port, so the lights count as
// undiscovered until a new discovery adds them to the new one.
void EnttecDevice::discoverPorts()
{
    deleteAllPorts();
    setDiscoveredLights(false);
    Port* port = createPort(0);
    port->setNodeCount(NodesPerOutput);
    port->setPortType(DmxPortType);
}

void EnttecDevice::discoverLights()
{
    if (rdmCapable)
        rdm.discover();
}

// Runs for each fixture the helper reports. A serial the port already knows gets no second
// Fixture, but the signal goes out regardless, so listeners also hear of repeats.
void EnttecDevice::handleDiscoveredRDMFixture(quint64 sn)
{
    Port* port = getPortByIndex(0);
    if (port && !port->getFixture(sn)) {
        auto* fixture = new Fixture(this, getUid(), 0, sn);
        if (port->addFixture(fixture))
            connect(fixture, &Fixture::updatedFixture, factory, &EnttecFactory::updatedFixture);
    }
    Q_EMIT discoveredRDMFixture(sn);
}

bool EnttecDevice::fixtureProgramDMXAddress(int idx, quint64 sn, int address)
{
    if (!isRdmSerial(sn))
        return USBDevice::fixtureProgramDMXAddress(idx, sn, address);
    return rdmCapable && rdm.setDMXStartAddress(sn, address);
}

bool EnttecDevice::fixtureReadDMXAddress(int idx, quint64 sn, quint16& address)
{
    if (!isRdmSerial(sn))
        return USBDevice::fixtureReadDMXAddress(idx, sn, address);
    if (!rdmCapable)
        return false;
    // A negative value means the fixture gave no address; the caller's variable then keeps its old
    // content.
    const int value = rdm.getDMXStartAddress(sn);
    if (value < 0)
        return false;
    address = quint16(value);
    return true;
}

bool EnttecDevice::fixtureReadMultiChMode(int idx, quint64 sn, bool& on)
{
    if (!isRdmSerial(sn))
        return USBDevice::fixtureReadMultiChMode(idx, sn, on);
    if (!rdmCapable)
        return false;
    // RDM fixtures are reported as having this mode off, without a request on the line.
    on = false;
    return true;
}

bool EnttecDevice::fixtureRead16BitMode(int idx, quint64 sn, bool& on)
{
    if (!isRdmSerial(sn))
        return USBDevice::fixtureRead16BitMode(idx, sn, on);
    if (!rdmCapable)
        return false;
    on = false;
    return true;
}

bool EnttecDevice::fixtureReset(int idx, quint64 sn)
{
    // An RDM fixture takes its new settings without a reset.
    if (isRdmSerial(sn))
        return rdmCapable;
    return USBDevice::fixtureReset(idx, sn);
}

// Serial 0 ends identification: RDM fixtures are told by broadcast, the others through the base
// class, and the result is true whatever either call returns. For a single RDM fixture the
// broadcast comes first, so that one identified earlier stops before the new one starts.
bool EnttecDevice::identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y)
{
    if (sn == 0) {
        rdm.identify(RdmProtocol::BroadcastUid, false);
        USBDevice::identifyFixture(idx, sn, red, green, blue, x, y);
        return true;
    }
    if (!isRdmSerial(sn))
        return USBDevice::identifyFixture(idx, sn, red, green, blue, x, y);
    if (!rdmCapable)
        return false;
    rdm.identify(RdmProtocol::BroadcastUid, false);
    sleepMs(RDMHelper::IdentifyOffWaitMs);
    // A failed identify still returns true; the wait lets a late reply arrive so that the purge
    // can drop it before the next request reads it as its own.
    if (!rdm.identify(sn, true)) {
        sleepMs(IdentifyRecoveryWaitMs);
        engine.purgeBuffers();
    }
    return true;
}

// The getters from here on answer with a fixed fallback, here -1, when the serial is not an RDM
// one or the firmware cannot send RDM; nothing is sent in that case.
int EnttecDevice::getFixtureModelID(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getDeviceModelID(sn) : -1;
}

QString EnttecDevice::getFixtureModelDescription(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getModelDescription(sn) : QString();
}

QString EnttecDevice::getFixtureManufacturerDescription(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getManufacturerLabel(sn) : QString();
}

int EnttecDevice::getFixturePersonality(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getPersonality(sn) : -1;
}

QStringList EnttecDevice::getFixturePersonalityList(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getPersonalityList(sn) : QStringList();
}

int EnttecDevice::getFixtureChannelCount(int, quint64 sn)
{
    return servesOverRdm(sn) ? rdm.getChannelCount(sn) : DefaultChannelCount;
}

bool EnttecDevice::setFixturePersonality(int, quint64 sn, int personality)
{
    return servesOverRdm(sn) && rdm.setPersonality(sn, personality);
}

// Only the high byte decides on RDM: 0x0204 masks to 0x0200 and qualifies, while 0x01FF masks to
// 0x0100 and does not.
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
    // Both halves are printed in decimal, so 0x0210 reads as 2.16.
    return tr("%1.%2").arg((firmware >> 8) & 0xFF).arg(firmware & 0xFF);
}

bool EnttecDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    return sendBufferByPortIndex(portIndex, 0, buffer, bufferSize);
}

// The interface has one output, so the index is not used.
bool EnttecDevice::sendBufferByPortIndex(int, uint startCode, const unsigned char* buffer, int bufferSize)
{
    // An unconnected device refuses the frame without a fault; the fault below is kept for frames
    // the engine failed to send.
    if (!isConnected())
        return false;
    // A frame the buffer cannot hold is the caller's mistake: no fault.
    if (bufferSize < 0 || bufferSize > MaxFrameChannels || (bufferSize > 0 && !buffer))
        return false;
    // A non-zero start code travels under the RDM label when the firmware knows it; otherwise the
    // frame uses the plain DMX label with its start code unchanged.
    const uchar label = (startCode != 0 && rdmCapable) ? SendRdm : OutputOnlySendDmx;
    if (engine.SendData(label, uchar(startCode), buffer, bufferSize))
        return true;
    Q_EMIT deviceFault(getUid(), CommunicationFault);
    return false;
}

// Lets a caller render straight into the engine's message and spare a copy. The result is null for
// another port or while disconnected, so it must be checked on each use.
unsigned char* EnttecDevice::outputFrame(int portIndex)
{
    return isConnected() && portIndex == 0 ? engine.frameChannels() : nullptr;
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
    // The probe flag selects the short read timeout, since a silent fixture is a normal outcome
    // here.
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
    // With 30 bytes received and room for 24, the status byte leaves 29 and 24 are copied. A reply
    // of the status byte alone succeeds with length 0.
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

// A chip's serial is known only after opening it, so each supported one is opened, asked and
// released again unless it matches. The device's own serial must therefore be set beforehand.
bool EnttecDevice::openOwnInterface()
{
    engine.purgeBuffers();
    const int count = engine.getDeviceCount();
    engine.purgeBuffers();
    for (int index = 0; index < count; ++index) {
        if (!engine.isSupportedDescription(index) || !engine.openDevice(index))
            continue;
        const quint64 sn = engine.getSerialNumber();
        // Zero means the widget did not answer; the search goes on with the next index.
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
    // Cleared first, so that frames are refused before the handle goes away.
    setConnected(false);
    releaseInterface();
    sleepMs(DisconnectWaitMs);
    return 0;
}

// The value is a period in milliseconds, not a frequency; 0 means disconnected or that the widget
// did not answer.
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
    // The version is read back from the widget, so RDM support follows the new firmware at once.
    setFirmwareVersion(engine.getFirmwareVersion(), true);
    return 1;
}

} // namespace ZRRigcore
