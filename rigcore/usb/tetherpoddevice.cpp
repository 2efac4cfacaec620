#include "usb/tetherpoddevice.h"

#include "port.h"
#include "protocolsettings.h"
#include "usb/usbdriverdevice.h"

#include <QStringList>

namespace ZRRigcore {

namespace {

const quint32 UsbInterfaceType = 2;
const uchar DmxPortType = 2;

// a.b.c as (a << 16) | (b << 8) | c, a part that is missing or not a
// number counting 0.
quint64 versionNumber(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint64 version = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int part = i < parts.size() ? parts.at(i).toInt(&ok) : 0;
        version = (version << 8) | (ok ? quint64(part & 0xFF) : 0);
    }
    return version;
}

} // namespace

TetherpodDevice::TetherpodDevice(QObject* parent)
    : USBDevice(parent)
{
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
    setSerialNumber(0, false);
}

TetherpodDevice::~TetherpodDevice() = default;

void TetherpodDevice::setHandle(TetherpodHandle handle, bool emitUpdated)
{
    link = std::move(handle);
    if (emitUpdated)
        Device::emitUpdated();
}

QString TetherpodDevice::getDeviceName() const
{
    return tr("Tetherpod SN: %1").arg(QString::number(serialNumber(), 16).toUpper());
}

QString TetherpodDevice::toString()
{
    return tr("Tetherpod: %1").arg(serialNumber(), 8, 16, QLatin1Char('0'));
}

void TetherpodDevice::discoverPorts()
{
    deleteAllPorts();
    setDiscoveredLights(false);
    Port* port = createPort(0);
    port->setNodeCount(NodesPerOutput);
    port->setPortType(DmxPortType);
}

void TetherpodDevice::setFirmwareVersion(quint64 version, bool emitUpdated)
{
    firmware = version;
    firmwareText = QStringLiteral("%1").arg(version, 8, 16, QLatin1Char('0'));
    if (emitUpdated)
        Device::emitUpdated();
}

quint64 TetherpodDevice::firmwareVersion() const
{
    return firmware;
}

QString TetherpodDevice::firmwareVersionString() const
{
    return firmwareText;
}

bool TetherpodDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    return sendBufferByPortIndex(portIndex, 0, buffer, bufferSize);
}

bool TetherpodDevice::sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    // The box has one output, whichever index the caller names.
    Q_UNUSED(portIndex)
    // A refused frame is the caller's mistake, not the box's: no fault.
    if (!isConnected() || bufferSize < 0 || bufferSize > TetherpodProtocol::MaxChannels || (bufferSize > 0 && !buffer))
        return false;
    const bool sent = link.sendDmx(uchar(startCode), buffer, bufferSize);
    if (!sent)
        Q_EMIT deviceFault(getUid(), CommunicationFault);
    return sent;
}

int TetherpodDevice::usbConnect()
{
    // A connected box keeps its link as it is.
    if (isConnected())
        return 1;
    const bool reopening = !link.isOpen();
    if (!link.ensureOpen()) {
        Q_EMIT deviceFault(getUid(), CommunicationFault);
        return 0;
    }
    // The index is where this box was found; another box may sit there now,
    // and it must not get this device's frames.
    if (reopening && link.readSerialNumber() != serialNumber()) {
        link.closeDevice();
        Q_EMIT deviceFault(getUid(), CommunicationFault);
        return 0;
    }
    firmwareText = link.readVersionText();
    firmware = versionNumber(firmwareText);
    setConnected(true);
    return 1;
}

int TetherpodDevice::usbDisconnect()
{
    setConnected(false);
    link.closeDevice();
    return 1;
}

std::vector<TetherpodHandle> TetherpodDevice::enumerate()
{
    std::vector<TetherpodHandle> handles;
    const quint8 count = UsbDriverDevice(UsbDriverDevice::Window(), UsbDriverDevice::DriverInterfaceClass, false)
                             .countDevices();
    const quint16 vendor = ProtocolSettings::makerUsbVendorId();
    for (int index = 0; index < count; ++index) {
        auto device = std::make_unique<UsbDriverDevice>(UsbDriverDevice::Window(),
                                                        UsbDriverDevice::DriverInterfaceClass, false);
        if (device->open(quint8(index)) && device->vendorId() == vendor
            && device->productId() == TetherpodProtocol::ProductId)
            handles.emplace_back(index, std::move(device));
        // Any other device is closed as it goes.
    }
    return handles;
}

} // namespace ZRRigcore
