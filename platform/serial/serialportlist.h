#ifndef VERDALO_SERIALPORTLIST_H
#define VERDALO_SERIALPORTLIST_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace Verdalo {

// One serial port of the computer with the USB ids of the device behind it.
struct SerialPortEntry
{
    QString portName;
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// The serial ports a device family may look at. Normally those the system
// lists; when the variable VERDALO_SERIAL_PORTS is set, exactly the ports it
// names, in its form "<path>,<vid hex>,<pid hex>[;...]", so that a
// pseudo-terminal can stand for a USB device in tests and trials.
class SerialPortList
{
public:
    static const char* const OverrideVariable;

    static QList<SerialPortEntry> available();
    // The ports of an override text; entries that are not of the form are
    // left out.
    static QList<SerialPortEntry> parseOverride(const QByteArray& text);
};

} // namespace Verdalo

#endif
