/*
 * Builds the list of candidate ports from one of two sources: the text of an environment variable
 * when it is set, else Qt's enumeration of the system's ports.
 */
#include "serialportlist.h"

#include <QSerialPortInfo>
#include <QStringList>

namespace Verdalo {

const char* const SerialPortList::OverrideVariable = "VERDALO_SERIAL_PORTS";

namespace {

bool parseId(const QString& text, quint16* id)
{
    // More than four hex digits could exceed 16 bits; within the limit the largest value, FFFF, is
    // 65535, so the cast below loses nothing.
    if (text.isEmpty() || text.size() > 4)
        return false;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return false;
    *id = static_cast<quint16>(value);
    return true;
}

} // namespace

QList<SerialPortEntry> SerialPortList::parseOverride(const QByteArray& text)
{
    QList<SerialPortEntry> ports;
    const QStringList entries = QString::fromLocal8Bit(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList fields = entry.split(QLatin1Char(','));
        if (fields.size() != 3)
            continue;
        SerialPortEntry port;
        port.portName = fields.at(0).trimmed();
        // A bad id drops its own entry, not the list: "p1,12,zz;p2,0012,ff" yields just p2, with
        // the ids 0x12 and 0xff.
        if (port.portName.isEmpty() || !parseId(fields.at(1).trimmed(), &port.vendorId)
            || !parseId(fields.at(2).trimmed(), &port.productId))
            continue;
        port.hasUsbIds = true;
        ports.append(port);
    }
    return ports;
}

QList<SerialPortEntry> SerialPortList::available()
{
    // The test is for presence, so a variable set to empty text gives no ports rather than the
    // system's.
    if (qEnvironmentVariableIsSet(OverrideVariable))
        return parseOverride(qgetenv(OverrideVariable));

    QList<SerialPortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        SerialPortEntry port;
        port.portName = info.portName();
        port.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.productId = info.productIdentifier();
        ports.append(port);
    }
    return ports;
}

} // namespace Verdalo
