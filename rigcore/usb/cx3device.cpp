/*
 * Opens one show player by its serial and forwards DMX frames to it. usbConnect picks the matching
 * entry from a fresh listing, opens it and reads its versions before the device counts as
 * connected. Both send slots run the same check before the protocol call and the same result step
 * after it, so a refused frame just returns false, while one the player did not acknowledge also
 * raises the fault.
 */
#include "usb/cx3device.h"

#include "ccx3usbinterface.h"
#include "port.h"
#include "rigcorelogging.h"
#include "usb/cx3factory.h"

#include <vector>

namespace ZRRigcore {

namespace {

const quint32 UsbInterfaceType = 2;
const uchar DmxPortType = 2;

} // namespace

Cx3Device::Cx3Device(QObject* parent)
    : USBDevice(parent)
    , productName(tr("Cuebox 3"))
{
    setDeviceName(productName);
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
}

// Defined here because the unique_ptr needs the complete CCx3USBInterface to delete it, and the
// header only declares that class.
Cx3Device::~Cx3Device() = default;

QString Cx3Device::getDeviceName() const
{
    // Serial 0x1a2b shows as 1A2B here, but as 00001a2b in toString, which pads to eight digits
    // and keeps lower case.
    return tr("%1 SN: %2").arg(productName, QString::number(serialNumber(), 16).toUpper());
}

QString Cx3Device::toString()
{
    return tr("%1: %2 (%3)")
        .arg(productName, QStringLiteral("%1").arg(serialNumber(), 8, 16, QLatin1Char('0')))
        .arg(getUid());
}

void Cx3Device::discoverPorts()
{
    // The old ports go first, so a repeated call does not add to them.
    deleteAllPorts();
    setDiscoveredLights(false);
    for (int number = 0; number < OutputCount; ++number) {
        Port* port = createPort(number);
        port->setNodeCount(NodesPerOutput);
        port->setPortType(DmxPortType);
    }
}

void Cx3Device::setFirmwareVersion(quint64 version, bool emitUpdated)
{
    firmware = version;
    if (emitUpdated)
        Device::emitUpdated();
}

quint64 Cx3Device::firmwareVersion() const
{
    return firmware;
}

QString Cx3Device::firmwareVersionString() const
{
    // One byte per part: 0x010203 reads as 1.2.3, and bits above the low 24 are not shown.
    return tr("%1.%2.%3").arg((firmware >> 16) & 0xFF).arg((firmware >> 8) & 0xFF).arg(firmware & 0xFF);
}

void Cx3Device::setLibraryVersion(const QString& text, bool emitUpdated)
{
    library = text;
    if (emitUpdated)
        Device::emitUpdated();
}

void Cx3Device::setDriverVersion(const QString& text, bool emitUpdated)
{
    driver = text;
    if (emitUpdated)
        Device::emitUpdated();
}

bool Cx3Device::acceptsFrame(const unsigned char* buffer, int bufferSize) const
{
    // A refused frame is the caller's mistake, not the show player's: no fault.
    if (bufferSize < 0 || bufferSize > CCx3USBInterface::MaxDmxData || (bufferSize > 0 && !buffer))
        return false;
    // The pointer alone proves no open link, since cx3 stays set after usbDisconnect.
    return cx3 && isConnected();
}

bool Cx3Device::frameResult(int error)
{
    if (error == Cx3USB_Ok)
        return true;
    Q_EMIT deviceFault(getUid(), CommunicationFault);
    return false;
}

bool Cx3Device::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    if (!acceptsFrame(buffer, bufferSize))
        return false;
    return frameResult(cx3->livePlay(static_cast<uchar>(portIndex), buffer, bufferSize));
}

bool Cx3Device::sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (!acceptsFrame(buffer, bufferSize))
        return false;
    return frameResult(
        cx3->dmxFrame(static_cast<uchar>(portIndex), static_cast<uchar>(startCode), buffer, bufferSize));
}

CCx3USBInterface* Cx3Device::findOwnInterface()
{
    std::vector<CCx3USBInterface*> list;
    Cx3Factory::passProtocolValues();
    CCx3USBInterface::getControllerList(list);
    // The last entry with this serial wins; every other entry is deleted
    // here, so a listing leaves nothing behind.
    CCx3USBInterface* own = nullptr;
    for (CCx3USBInterface* entry : list) {
        if (quint64(entry->getSerialNumber()) == serialNumber()) {
            delete own;
            own = entry;
        } else {
            delete entry;
        }
    }
    return own;
}

int Cx3Device::usbConnect()
{
    // A fresh list cannot open a chip this device already holds open, so a
    // second connect keeps the working connection as it is.
    if (isConnected() && cx3)
        return 1;

    CCx3USBInterface* found = findOwnInterface();
    if (found) {
        // An interface from an earlier connect may still hold its handle,
        // which would make this connect fail.
        if (cx3)
            cx3->disconnect();
        cx3.reset(found);
    }
    // Without a match an earlier cx3 stays in place, and the test stops before trying to open it.
    if (!found || cx3->connect() != Cx3USB_Ok) {
        Q_EMIT deviceFault(getUid(), CommunicationFault);
        return 0;
    }

    // A missing answer does not fail the connect: the version becomes 0 and reads as 0.0.0.
    quint32 version = 0;
    if (cx3->getFirmwareVersion(&version) != Cx3USB_Ok) {
        version = 0;
        qCDebug(lcRigcore).noquote() << QStringLiteral("UID %1 - firmware version not answered").arg(getUid());
    }
    // The versions are stored before the device is marked connected, so code that reacts to the
    // connection finds them filled in.
    setFirmwareVersion(version, false);
    setDriverVersion(QString::fromLatin1(cx3->getDriverVersion()), false);
    setConnected(true);
    return 1;
}

int Cx3Device::usbDisconnect()
{
    // Stays 0 when there is no protocol object. An existing one is kept until a later lookup
    // replaces it.
    int result = 0;
    if (cx3)
        result = cx3->disconnect();
    setConnected(false);
    return result;
}

} // namespace ZRRigcore
