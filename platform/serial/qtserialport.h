#ifndef VERDALO_QTSERIALPORT_H
#define VERDALO_QTSERIALPORT_H

#include "serialport.h"

#include <QSerialPort>

namespace Verdalo {

// The real backend: a QSerialPort driven without the event loop. QSerialPort
// only moves bytes between the device and its buffers inside its wait calls
// (or the event loop), so writes are completed with waitForBytesWritten and
// reads are fed by waitForReadyRead.
class QtSerialPort : public SerialPort
{
public:
    // The most bytes taken from the system ahead of the reader: a peer that
    // sends more than anyone reads cannot grow the program's memory.
    static constexpr qint64 ReadBufferBytes = 64 * 1024;

    explicit QtSerialPort(const QString& portName);

    QString portName() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const QByteArray& data) override;
    qint64 bytesAvailable() override;
    bool waitForReadyRead(int ms) override;
    QByteArray read(qint64 maxSize) override;
    void discardInput() override;
    bool sendBreak() override;

private:
    bool failed() const;

    QSerialPort port;
};

} // namespace Verdalo

#endif
