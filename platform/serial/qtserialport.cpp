#include "qtserialport.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>

namespace Verdalo {

QtSerialPort::QtSerialPort(const QString& portName)
{
    port.setPortName(portName);
    port.setReadBufferSize(ReadBufferBytes);
}

QString QtSerialPort::portName() const
{
    return port.portName();
}

bool QtSerialPort::open()
{
    port.clearError();
    return port.open(QIODevice::ReadWrite);
}

void QtSerialPort::close()
{
    if (port.isOpen())
        port.close();
}

bool QtSerialPort::isOpen() const
{
    return port.isOpen();
}

bool QtSerialPort::failed() const
{
    const QSerialPort::SerialPortError error = port.error();
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

qint64 QtSerialPort::write(const QByteArray& data)
{
    if (!port.isOpen())
        return -1;
    const qint64 queued = port.write(data);
    if (queued <= 0)
        return queued;
    // The write blocks as the port's time-out of -1 asks; only a failed port
    // stops it. The port's own wait would end at a full read buffer, so the
    // bytes are pushed out here. A peer that only reads once its own sending
    // is done would wait for the reader while the reader waits for room:
    // what it sends meanwhile is taken in up to the bound, and past the
    // bound dropped, since nobody reads it before this write ends.
    while (port.bytesToWrite() > 0) {
        pollfd ready{int(port.handle()), POLLOUT | POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return queued - port.bytesToWrite();
        }
        if (ready.revents & (POLLOUT | POLLERR | POLLHUP)) {
            port.flush();
            if (failed() || !port.isOpen())
                return -1;
        }
        if (ready.revents & POLLIN) {
            if (port.bytesAvailable() >= ReadBufferBytes)
                port.clear(QSerialPort::Input);
            else
                port.waitForReadyRead(0);
        }
    }
    return queued;
}

qint64 QtSerialPort::bytesAvailable()
{
    if (!port.isOpen() || failed())
        return -1;
    return port.bytesAvailable();
}

bool QtSerialPort::waitForReadyRead(int ms)
{
    if (!port.isOpen())
        return false;
    return port.waitForReadyRead(ms);
}

QByteArray QtSerialPort::read(qint64 maxSize)
{
    if (!port.isOpen() || maxSize <= 0)
        return QByteArray();
    return port.read(maxSize);
}

void QtSerialPort::discardInput()
{
    if (port.isOpen())
        port.clear(QSerialPort::Input);
}

bool QtSerialPort::sendBreak()
{
    // QSerialPort's own call is deprecated; the line's break of the usual
    // length goes straight to the terminal.
    return port.isOpen() && ::tcsendbreak(int(port.handle()), 0) == 0;
}

} // namespace Verdalo
