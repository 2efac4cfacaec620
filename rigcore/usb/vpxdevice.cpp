#include "usb/vpxdevice.h"

#include "protocolsettings.h"
#include "rigcorelogging.h"
#include "serialport.h"
#include "usb/vpxjsonscanner.h"
#include "usb/vpxpacket.h"
#include "usb/vpxrequest.h"

#include <QElapsedTimer>

namespace ZRRigcore {

namespace {

const quint32 UsbInterfaceType = 2;

void writeHeading(const char* operation)
{
    qCDebug(lcRigcore).noquote() << "\r\n";
    qCDebug(lcRigcore).noquote() << "--";
    qCDebug(lcRigcore).noquote() << operation;
}

void writeLine(const QString& line)
{
    qCDebug(lcRigcore).noquote() << line;
}

} // namespace

VpxDevice::VpxDevice(QObject* parent)
    : USBDevice(parent)
    , okPacketBody(4, '\0')
{
    setDeviceName(tr("Vivra Player"));
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
}

VpxDevice::~VpxDevice() = default;

bool VpxDevice::setSerialPort(const QString& portName)
{
    serialPort = Verdalo::SerialPortMaker::create(portName);
    return true;
}

int VpxDevice::USBConnect()
{
    writeHeading("ZRRigcore::VpxDevice::USBConnect");
    if (!serialPort)
        return 0;
    // Opening again would fail on the port this device already holds and
    // close it: an open link is kept as it is.
    if (serialPort->isOpen())
        return 1;
    if (!serialPort->open()) {
        serialPort->close();
        emitCommFault();
        return 0;
    }
    setConnected(true);
    awake.hold();
    passthroughHost.clear();
    return 1;
}

int VpxDevice::USBDisconnect()
{
    writeHeading("ZRRigcore::VpxDevice::USBDisconnect");
    setConnected(false);
    if (!serialPort)
        return 0;
    serialPort->close();
    awake.release();
    return 1;
}

void VpxDevice::emitCommFault()
{
    Q_EMIT deviceFault(getUid(), CommunicationFault);
}

quint16 VpxDevice::packetChecksum(const QByteArray& packet)
{
    return VpxPacket::checksum(packet);
}

QString VpxDevice::scanJsonValue(const QString& key, const QByteArray& response)
{
    return VpxJsonScanner::scan(key, response);
}

bool VpxDevice::waitForBytes(int n)
{
    if (!serialPort)
        return false;
    const qint64 needed = n > 0 ? n : 1;
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        const qint64 count = serialPort->bytesAvailable();
        if (count < 0) {
            writeLine(QStringLiteral("error trying to read bytes\n"));
            return false;
        }
        if (count >= needed)
            return true;
        const qint64 left = WaitMs - stopwatch.elapsed();
        // A wait that ends without bytes has used up the time left.
        if (left <= 0 || !serialPort->waitForReadyRead(int(left))) {
            if (serialPort->bytesAvailable() < 0) {
                writeLine(QStringLiteral("error trying to read bytes\n"));
                return false;
            }
            return serialPort->bytesAvailable() >= needed;
        }
    }
}

QByteArray VpxDevice::readBytes(int n)
{
    QByteArray bytes = serialPort->read(n);
    if (bytes.size() >= n)
        return bytes;
    QElapsedTimer stopwatch;
    stopwatch.start();
    while (bytes.size() < n) {
        const qint64 left = WaitMs - stopwatch.elapsed();
        if (left <= 0 || !serialPort->waitForReadyRead(int(left)))
            break;
        bytes.append(serialPort->read(n - bytes.size()));
    }
    // The last wait may have ended with bytes in the buffer.
    if (bytes.size() < n)
        bytes.append(serialPort->read(n - bytes.size()));
    return bytes;
}

void VpxDevice::dropLink()
{
    clearReadDeviceProperty();
    USBDisconnect();
    emitCommFault();
}

QByteArray VpxDevice::exchange(const QString& request)
{
    if (!isConnected() || request.size() > VpxPacket::MaxBodySize)
        return QByteArray();
    const QByteArray packet = VpxPacket::build(request.toLatin1());
    if (!serialPort) {
        dropLink();
        return QByteArray();
    }

    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (serialPort->write(packet) <= 0) {
            dropLink();
            return QByteArray();
        }
        if (!waitForBytes(VpxPacket::HeaderSize)) {
            writeLine(QStringLiteral("timeout on msg write"));
            continue;
        }
        const QByteArray header = readBytes(VpxPacket::HeaderSize);
        if (header.size() < VpxPacket::HeaderSize)
            continue;
        const VpxPacket::Header ack = VpxPacket::parseHeader(header);
        if (!ack.lengthValid()) {
            writeLine(QStringLiteral("readBytes != bodyLength"));
            continue;
        }
        if (!waitForBytes(VpxPacket::HeaderSize)) {
            writeLine(QStringLiteral("timeout waiting to read ack"));
            continue;
        }
        const QByteArray body = readBytes(ack.bodyLength());
        if (body.size() != ack.bodyLength()) {
            writeLine(QStringLiteral("readBytes != bodyLength"));
            continue;
        }
        if (!VpxPacket::checksumMatches(header + body)) {
            writeLine(QStringLiteral("mismatch"));
            continue;
        }
        if (body != okPacketBody) {
            writeLine(QStringLiteral("ackPacketBody != m_okArray, the body is ")
                      + QString::fromLatin1(body.toHex(' ')));
            continue;
        }
        const QByteArray response = readResponse();
        serialPort->sendBreak();
        return response;
    }
    return QByteArray();
}

QByteArray VpxDevice::readResponse()
{
    QByteArray result;
    bool seenHeader = false;
    bool ends = false;
    // Even packets without a body count against the limit, so a player that
    // never sends the last packet cannot keep the caller here.
    for (int received = 0; received < MaxResponseSize;) {
        if (!waitForBytes(VpxPacket::HeaderSize)) {
            writeLine(QStringLiteral("timeout on header read"));
            break;
        }
        const QByteArray bytes = readBytes(VpxPacket::HeaderSize);
        received += VpxPacket::HeaderSize;
        if (bytes.size() == VpxPacket::HeaderSize) {
            const VpxPacket::Header header = VpxPacket::parseHeader(bytes);
            seenHeader = true;
            ends = header.endsResponse();
            if (!header.lengthValid()) {
                writeLine(QStringLiteral("readBytes != bodyLength"));
                break;
            }
            if (!waitForBytes(VpxPacket::HeaderSize)) {
                writeLine(QStringLiteral("timeout on body read"));
                break;
            }
            const QByteArray body = readBytes(header.bodyLength());
            received += body.size();
            if (body.size() != header.bodyLength()) {
                writeLine(QStringLiteral("readBytes != bodyLength"));
            } else if (result.size() + body.size() > MaxResponseSize) {
                writeLine(QStringLiteral("response longer than %1 bytes, the rest is not read").arg(MaxResponseSize));
                break;
            } else {
                result.append(body);
            }
        } else if (!seenHeader) {
            // No earlier header can tell whether more packets follow.
            break;
        }
        if (ends)
            break;
    }
    return result;
}

bool VpxDevice::sendPassthrough(uchar startCode, const uchar* data, int size)
{
    if (size < 0 || size > MaxPassthroughChannels || (size > 0 && !data))
        return false;
    if (passthroughHost.isEmpty())
        passthroughHost = ProtocolSettings::vpxHost();
    const QByteArray body = VpxRequest::passthrough(passthroughHost, startCode, data, size);
    if (body.size() > VpxPacket::MaxBodySize || !serialPort)
        return false;
    if (serialPort->write(VpxPacket::build(body)) <= 0)
        return false;

    // The acknowledgement is read past, not checked.
    waitForBytes(VpxPacket::HeaderSize);
    const QByteArray ackHeader = readBytes(VpxPacket::HeaderSize);
    if (ackHeader.size() == VpxPacket::HeaderSize) {
        const VpxPacket::Header ack = VpxPacket::parseHeader(ackHeader);
        // Past a length no packet has, the next packet's start is unknown.
        if (!ack.lengthValid())
            return false;
        waitForBytes(VpxPacket::HeaderSize);
        readBytes(ack.bodyLength());
    }

    const QByteArray responseHeader = readBytes(VpxPacket::HeaderSize);
    if (responseHeader.size() < VpxPacket::HeaderSize)
        return false;
    const VpxPacket::Header response = VpxPacket::parseHeader(responseHeader);
    if (!response.lengthValid())
        return false;
    waitForBytes(VpxPacket::HeaderSize);
    return readBytes(response.bodyLength()).size() == response.bodyLength();
}

void VpxDevice::clearReadDeviceProperty()
{
    cache.clearAll();
}

void VpxDevice::setFirmwareVersion(quint64 version, bool emitUpdated)
{
    firmware = version;
    if (emitUpdated)
        Device::emitUpdated();
}

quint64 VpxDevice::firmwareVersion() const
{
    return firmware;
}

QString VpxDevice::firmwareVersionString() const
{
    return tr("%1.%2.%3").arg((firmware >> 16) & 0xFF).arg((firmware >> 8) & 0xFF).arg(firmware & 0xFF);
}

bool VpxDevice::sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (!isConnected() || outputBlocked || portIndex > 0 || bufferSize > MaxPassthroughChannels)
        return false;
    const bool sent = sendPassthrough(static_cast<uchar>(startCode), buffer, bufferSize);
    if (!sent)
        emitCommFault();
    return sent;
}

bool VpxDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    if (outputBlocked || portIndex > 0)
        return false;
    return sendBufferByPortIndex(portIndex, 0u, buffer, bufferSize);
}

} // namespace ZRRigcore
