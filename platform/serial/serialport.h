#ifndef VERDALO_SERIALPORT_H
#define VERDALO_SERIALPORT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace Verdalo {

// One serial port as the device library drives it: opened with the serial
// library's defaults, written in whole packets, and read by polling into a
// buffer of bounded size (what a peer sends beyond it waits in the system
// until it is read or discarded). Nothing
// here runs the event loop, so a device can wait for an answer inside a
// blocking operation. The real backend is QtSerialPort; tests put a scripted
// port or a recording wrapper in place through SerialPortMaker.
class SerialPort
{
public:
    virtual ~SerialPort();

    virtual QString portName() const = 0;
    // Opens for reading and writing; false when the port cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes all of data before returning; the count written, -1 on failure.
    virtual qint64 write(const QByteArray& data) = 0;
    // Bytes received and not yet read; -1 when the port failed or is closed.
    virtual qint64 bytesAvailable() = 0;
    // Waits at most ms for more bytes; false when none came in that time or
    // the port failed (bytesAvailable then tells which).
    virtual bool waitForReadyRead(int ms) = 0;
    // Takes up to maxSize of the bytes already received, without waiting.
    virtual QByteArray read(qint64 maxSize) = 0;
    // Drops the bytes received and not yet read, in the port's buffer and
    // in the system's, without waiting.
    virtual void discardInput() = 0;
    virtual bool sendBreak() = 0;
};

// Creates the port objects of the process. The default makes QtSerialPort
// ports; a test installs its own maker while it lives.
class SerialPortMaker
{
public:
    virtual ~SerialPortMaker();

    // A port object for the name (a device name or a full path); not opened.
    static std::unique_ptr<SerialPort> create(const QString& portName);

    // Installs a maker for the whole process and returns the one it replaces
    // (null for the default). Null restores the default. The caller keeps
    // ownership.
    static SerialPortMaker* install(SerialPortMaker* maker);

protected:
    virtual std::unique_ptr<SerialPort> make(const QString& portName) = 0;
};

} // namespace Verdalo

#endif
