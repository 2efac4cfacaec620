#include "usb/vpxdevice.h"

#include "protocolsettings.h"
#include "rigcorelogging.h"
#include "serialport.h"
#include "port.h"
#include "usb/vpxanswerowner.h"
#include "usb/vpxjsonbody.h"
#include "usb/vpxjsonscanner.h"
#include "usb/vpxpacket.h"
#include "usb/vpxrequest.h"

#include <QElapsedTimer>

namespace ZRRigcore {

namespace {

const quint32 UsbInterfaceType = 2;
const uchar DmxPortType = 2;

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
    , playerName(tr("Vivra Player"))
{
    setDeviceName(playerName);
    setInterfaceType(UsbInterfaceType, false);
    setDeviceType(DeviceType, false);
    setSerialNumber(0, false);
}

VpxDevice::~VpxDevice() = default;

bool VpxDevice::setSerialPort(const QString& portName)
{
    serialPort = Verdalo::SerialPortMaker::create(portName);
    serialPortName = portName;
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

qint64 VpxDevice::waitLeft(const QElapsedTimer& stopwatch) const
{
    const qint64 left = WaitMs - stopwatch.elapsed();
    if (exchangeDeadline.isForever())
        return left;
    return qMin(left, exchangeDeadline.remainingTime());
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
        const qint64 left = waitLeft(stopwatch);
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
        const qint64 left = waitLeft(stopwatch);
        if (left <= 0 || !serialPort->waitForReadyRead(int(left)))
            break;
        bytes.append(serialPort->read(n - bytes.size()));
    }
    // The last wait may have ended with bytes in the buffer.
    if (bytes.size() < n)
        bytes.append(serialPort->read(n - bytes.size()));
    return bytes;
}

void VpxDevice::settleLine()
{
    if (answersOwed == 0)
        return;
    // Past the quiet wait an answer still owed is taken as never coming.
    answersOwed = 0;
    // The waits are counted rather than timed: a wait that ends without
    // bytes has lasted its whole length.
    const auto dropWaiting = [this] { return serialPort->read(qMax<qint64>(serialPort->bytesAvailable(), 0)).size(); };
    qint64 dropped = dropWaiting();
    int quietMs = 0;
    int spentMs = 0;
    while (quietMs < LateAnswerQuietMs && spentMs < SettleLimitMs && !exchangeDeadline.hasExpired()) {
        const int waitMs = qMin(int(WaitMs), int(LateAnswerQuietMs) - quietMs);
        spentMs += waitMs;
        if (!serialPort->waitForReadyRead(waitMs)) {
            if (serialPort->bytesAvailable() < 0)
                return;
            quietMs += waitMs;
            continue;
        }
        quietMs = 0;
        dropped += dropWaiting();
    }
    if (dropped > 0)
        writeLine(QStringLiteral("%1 bytes of answers owed to earlier requests dropped").arg(dropped));
}

void VpxDevice::noteTimeout(const QString& line)
{
    if (!exchangeDeadline.hasExpired()) {
        writeLine(line);
        return;
    }
    writeLine(QStringLiteral("exchange not ended within %1 ms, given up").arg(ExchangeDeadlineMs));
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
    if (!serialPort) {
        dropLink();
        return QByteArray();
    }
    exchangeDeadline.setRemainingTime(ExchangeDeadlineMs);
    const QByteArray response = exchangeAttempts(request.toLatin1());
    exchangeDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    return response;
}

QByteArray VpxDevice::exchangeAttempts(const QByteArray& request)
{
    // An answer owed to an earlier request or frame, had it come now, would
    // pass for this one's: most answers do not say what they answer.
    settleLine();
    const QByteArray packet = VpxPacket::build(request);
    for (int attempt = 0; attempt < Attempts && !exchangeDeadline.hasExpired(); ++attempt) {
        // What is still waiting belongs to an earlier exchange or attempt:
        // read now, it would pass for this request's acknowledgement.
        serialPort->discardInput();
        if (serialPort->write(packet) <= 0) {
            dropLink();
            return QByteArray();
        }
        ++answersOwed;
        QByteArray answer;
        bool ended = false;
        while (!exchangeDeadline.hasExpired() && readAcknowledgedAnswer(answer, ended)) {
            if (VpxAnswerOwner::belongsTo(answer, request)) {
                serialPort->sendBreak();
                return VpxAnswerOwner::unnamed(answer);
            }
            // An answer owed to an earlier request: this one's may follow.
            writeLine(QStringLiteral("answer for %1 dropped, %2 was asked")
                          .arg(QString::fromLatin1(VpxAnswerOwner::namedPath(answer)),
                               QString::fromLatin1(VpxAnswerOwner::requestedPath(request))));
            if (!ended) {
                // The rest of that answer would be read as this one's.
                serialPort->sendBreak();
                return QByteArray();
            }
        }
    }
    return QByteArray();
}

bool VpxDevice::readAcknowledgedAnswer(QByteArray& answer, bool& ended)
{
    answer.clear();
    ended = false;
    if (!waitForBytes(VpxPacket::HeaderSize)) {
        noteTimeout(QStringLiteral("timeout on msg write"));
        return false;
    }
    const QByteArray header = readBytes(VpxPacket::HeaderSize);
    if (header.size() < VpxPacket::HeaderSize)
        return false;
    const VpxPacket::Header ack = VpxPacket::parseHeader(header);
    if (!ack.lengthValid()) {
        writeLine(QStringLiteral("readBytes != bodyLength"));
        return false;
    }
    if (!waitForBytes(VpxPacket::HeaderSize)) {
        noteTimeout(QStringLiteral("timeout waiting to read ack"));
        return false;
    }
    const QByteArray body = readBytes(ack.bodyLength());
    if (body.size() != ack.bodyLength()) {
        writeLine(QStringLiteral("readBytes != bodyLength"));
        return false;
    }
    if (!VpxPacket::checksumMatches(header + body)) {
        writeLine(QStringLiteral("mismatch"));
        return false;
    }
    if (body != okPacketBody) {
        writeLine(QStringLiteral("ackPacketBody != m_okArray, the body is ") + QString::fromLatin1(body.toHex(' ')));
        return false;
    }
    answer = readResponse(ended);
    // A whole answer settles one request, whichever it was: the count of
    // those still owed stays right.
    if (ended && answersOwed > 0)
        --answersOwed;
    return true;
}

QByteArray VpxDevice::readResponse(bool& ended)
{
    QByteArray result;
    bool seenHeader = false;
    bool ends = false;
    ended = false;
    // Even packets without a body count against the limit, so a player that
    // never sends the last packet cannot keep the caller here.
    for (int received = 0; received < MaxResponseSize;) {
        if (exchangeDeadline.hasExpired() || !waitForBytes(VpxPacket::HeaderSize)) {
            noteTimeout(QStringLiteral("timeout on header read"));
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
                noteTimeout(QStringLiteral("timeout on body read"));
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
                ended = ends;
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
    // A frame takes no value from its answer, so it does not wait for the
    // line to settle after a late answer (the next exchange still does): it
    // drops what is waiting and goes at once, as the effect tick needs.
    serialPort->discardInput();
    if (serialPort->write(VpxPacket::build(body)) <= 0)
        return false;
    ++answersOwed;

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
    const bool answered = readBytes(response.bodyLength()).size() == response.bodyLength();
    // A whole answer came, but while another was owed it may be that one's
    // rather than the frame's: the count keeps the frame's as owed then,
    // and the next exchange settles the line first.
    if (answered && response.endsResponse() && answersOwed > 0)
        --answersOwed;
    return answered;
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

QString VpxDevice::portName() const
{
    return serialPortName;
}

QString VpxDevice::serialNumberString() const
{
    return serial;
}

QString VpxDevice::getDeviceName() const
{
    return tr("%1 SN: %2").arg(playerName, serial.toUpper());
}

QString VpxDevice::toString()
{
    return tr("%1: %2 (%3)").arg(playerName, serial, portName());
}

void VpxDevice::setSerialText(const QString& text)
{
    serial = text;
}

void VpxDevice::discoverPorts()
{
    deleteAllPorts();
    setDiscoveredLights(false);
    Port* port = createPort(0);
    port->setNodeCount(NodesPerOutput);
    port->setPortType(DmxPortType);
}

QByteArray VpxDevice::exchangeLogged(const QString& request)
{
    const QByteArray answer = exchange(request);
    writeLine(QString::fromLatin1(answer));
    return answer;
}

void VpxDevice::readDescriptor(QString& serialOut, QString& productOut, QString& productionDateOut, QString& firmwareOut)
{
    const QByteArray answer = exchangeLogged(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, VpxRequest::Descriptor)));
    // A key the answer lacks scans as the status line: no player has a
    // serial or a version of that form.
    const auto field = [&answer](const char* key) {
        const QString value = scanJsonValue(QLatin1String(key), answer);
        return value.contains(QLatin1String("HTTP")) ? QString() : value;
    };
    serialOut = field("serial_number");
    productOut = field("product_string");
    productionDateOut = field("production_date");
    firmwareOut = field("firmware_version");
}

quint64 VpxDevice::firmwareNumber(const QString& text)
{
    const QStringList parts = text.mid(1).split(QLatin1Char('P'));
    if (parts.size() < 2)
        return 0;
    const quint64 major = parts.at(0).toULongLong();
    const quint64 minor = parts.at(1).toULongLong();
    return ((major << 8) | minor) << 8;
}

QVariant VpxDevice::readProperty(const char* name)
{
    const QString key = QLatin1String(name);
    if (cache.contains(key))
        return cache.value(key);
    const VpxProperties::Property* row = VpxProperties::find(key);
    cache.clear(key);
    const QByteArray answer
        = exchangeLogged(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, row->resource)));
    if (!isConnected()) {
        writeLine(QStringLiteral("Vivra Player cannot read properties - it's disconnected"));
        return QVariant();
    }
    if (key == QLatin1String(VpxProperties::Status)) {
        const QString status = scanJsonValue(QLatin1String(row->readKeys.first()), answer);
        // The key was missing: the answer is another request's, and its
        // status line is no status of the player.
        if (status.contains(QLatin1String("HTTP")))
            return QString();
        cache.store(key, status);
        return status;
    }
    if (key == QLatin1String(VpxProperties::Playback)) {
        outputBlocked = scanJsonValue(QLatin1String(VpxProperties::OutputStreamKey), answer)
            == QLatin1String(VpxProperties::ActiveEffectStream);
    }
    // No answer came: the settings are unknown, and a list of empty texts
    // would read as settings of 0. Kept like an answer, so that a player
    // that does not answer is not asked again on every read.
    if (answer.isEmpty()) {
        cache.store(key, QVariant());
        return QVariant();
    }
    QStringList values;
    for (const char* readKey : row->readKeys) {
        const QString value = scanJsonValue(QLatin1String(readKey), answer);
        // The key was missing: the scan gave the status line.
        if (value.contains(QLatin1String("HTTP")))
            return QVariant();
        values << value;
    }
    cache.store(key, values);
    return values;
}

void VpxDevice::writeProperty(const char* name, const QVariant& value)
{
    const QString key = QLatin1String(name);
    cache.clear(key);
    const VpxProperties::Property* row = VpxProperties::find(key);
    const VpxJsonBody::Result body = VpxJsonBody::build(row->writtenKeys, value.toStringList());
    if (!body.ok) {
        writeLine(QStringLiteral("%1: %2, nothing sent").arg(key, body.problem));
        return;
    }
    exchangeLogged(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Post, row->resource), body.body));
}

QVariant VpxDevice::playback()
{
    return readProperty(VpxProperties::Playback);
}

void VpxDevice::setPlayback(const QVariant& value)
{
    const QString key = QLatin1String(VpxProperties::Playback);
    // The effect the player reported last goes with a bare switch of the
    // stream, so that the player does not fall back to another one.
    const QString remembered = cache.value(key).toStringList().value(0);
    cache.clear(key);
    const QStringList list = value.toStringList();
    if (list.isEmpty()) {
        writeLine(QStringLiteral("%1: no entries, nothing sent").arg(key));
        return;
    }
    outputBlocked = list.first() == QLatin1String(VpxProperties::ActiveEffectStream);
    QStringList entries;
    if (list.size() == 1)
        entries = remembered.isEmpty() ? list : QStringList{list.first(), remembered};
    else if (list.size() == 2)
        entries = list;
    else {
        writeLine(QStringLiteral("%1: %2 entries, nothing sent").arg(key).arg(list.size()));
        return;
    }
    const VpxProperties::Property* row = VpxProperties::find(key);
    const VpxJsonBody::Result body = VpxJsonBody::build(row->writtenKeys.mid(0, entries.size()), entries);
    exchangeLogged(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Post, row->resource), body.body));
}

QVariant VpxDevice::status()
{
    return readProperty(VpxProperties::Status);
}

QVariant VpxDevice::fixedColor()
{
    return readProperty(VpxProperties::FixedColor);
}

void VpxDevice::setFixedColor(const QVariant& value)
{
    writeProperty(VpxProperties::FixedColor, value);
}

QVariant VpxDevice::fixedWhite()
{
    return readProperty(VpxProperties::FixedWhite);
}

void VpxDevice::setFixedWhite(const QVariant& value)
{
    writeProperty(VpxProperties::FixedWhite, value);
}

QVariant VpxDevice::randomColor()
{
    return readProperty(VpxProperties::RandomColor);
}

void VpxDevice::setRandomColor(const QVariant& value)
{
    writeProperty(VpxProperties::RandomColor, value);
}

QVariant VpxDevice::colorWash()
{
    return readProperty(VpxProperties::ColorWash);
}

void VpxDevice::setColorWash(const QVariant& value)
{
    writeProperty(VpxProperties::ColorWash, value);
}

QVariant VpxDevice::chasingRainbow()
{
    return readProperty(VpxProperties::ChasingRainbow);
}

void VpxDevice::setChasingRainbow(const QVariant& value)
{
    writeProperty(VpxProperties::ChasingRainbow, value);
}

QVariant VpxDevice::customRainbow()
{
    return readProperty(VpxProperties::CustomRainbow);
}

void VpxDevice::setCustomRainbow(const QVariant& value)
{
    writeProperty(VpxProperties::CustomRainbow, value);
}

bool VpxDevice::resetDeviceToFactorySettings()
{
    clearReadDeviceProperty();
    for (const QString& effect : VpxRequest::effects()) {
        const QByteArray resource = effect.toLatin1();
        exchangeLogged(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Delete, resource.constData())));
    }
    setPlayback(QStringList{QLatin1String(VpxProperties::ActiveEffectStream), QLatin1String(VpxRequest::ColorWash)});
    return true;
}

} // namespace ZRRigcore
