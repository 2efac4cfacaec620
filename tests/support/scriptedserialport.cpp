/*
 * Plays a serial device from memory. A successful write moves the next scripted answer into
 * chunks, a wait moves one chunk into buffer, and read() takes bytes from there, so data cannot be
 * read before a wait has delivered it. The maker hands out such ports while it is installed.
 */
#include "scriptedserialport.h"

namespace Verdalo {
namespace Testing {

ScriptedSerialPort::ScriptedSerialPort(const QString& portName)
    : name(portName)
{
}

bool ScriptedSerialPort::open()
{
    eventLog << QStringLiteral("open");
    opened = openResult;
    return opened;
}

void ScriptedSerialPort::close()
{
    eventLog << QStringLiteral("close");
    opened = false;
}

qint64 ScriptedSerialPort::write(const QByteArray& data)
{
    eventLog << QStringLiteral("write");
    // A refused write is logged as an event, but uses up no answer and is missing from writes().
    if (!opened || writeFails)
        return -1;
    written.append(data);
    // New chunks queue behind those of an earlier answer that have not arrived yet.
    if (!answers.isEmpty())
        chunks.append(answers.takeFirst());
    return data.size();
}

qint64 ScriptedSerialPort::bytesAvailable()
{
    if (!opened || failed)
        return -1;
    return buffer.size();
}

bool ScriptedSerialPort::waitForReadyRead(int ms)
{
    // Noted before the checks, so waits that deliver nothing count too.
    waitLog.append(ms);
    if (!opened || failed || chunks.isEmpty())
        return false;
    buffer.append(chunks.takeFirst());
    return true;
}

QByteArray ScriptedSerialPort::read(qint64 maxSize)
{
    // Asking for 10 bytes with 4 in the buffer gives 4.
    const QByteArray taken = buffer.left(int(qMin<qint64>(maxSize, buffer.size())));
    buffer.remove(0, taken.size());
    return taken;
}

void ScriptedSerialPort::discardInput()
{
    buffer.clear();
}

bool ScriptedSerialPort::sendBreak()
{
    eventLog << QStringLiteral("break");
    return opened;
}

ScriptedSerialPortMaker::ScriptedSerialPortMaker()
    : previous(SerialPortMaker::install(this))
{
}

ScriptedSerialPortMaker::~ScriptedSerialPortMaker()
{
    SerialPortMaker::install(previous);
}

std::unique_ptr<SerialPort> ScriptedSerialPortMaker::make(const QString& portName)
{
    auto port = std::unique_ptr<ScriptedSerialPort>(new ScriptedSerialPort(portName));
    // A plain pointer, valid while the caller keeps the returned port alive.
    last = port.get();
    return port;
}

} // namespace Testing
} // namespace Verdalo
