#ifndef VERDALO_TESTS_SCRIPTEDSERIALPORT_H
#define VERDALO_TESTS_SCRIPTEDSERIALPORT_H

#include "serialport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Verdalo {
namespace Testing {

// A serial port whose answers are scripted: each write takes the next
// answer, a list of chunks that arrive one per wait. A wait with no chunk
// left returns at once as a wait that timed out would, and every wait is
// recorded, so thousands of exchanges run fast while their waits are still
// checked. The record also holds the writes and breaks, in order.
class ScriptedSerialPort : public SerialPort
{
public:
    explicit ScriptedSerialPort(const QString& name);

    // The answer to the next write not yet answered.
    void addAnswer(const QList<QByteArray>& chunks) { answers.append(chunks); }
    void setOpenResult(bool ok) { openResult = ok; }
    void setWriteFails(bool fails) { writeFails = fails; }
    // From now on the port reports a failed read.
    void setFailed(bool on) { failed = on; }

    QList<int> waits() const { return waitLog; }
    QList<QByteArray> writes() const { return written; }
    // "open", "close", "write", "break" in the order they happened.
    QStringList events() const { return eventLog; }
    // Bytes delivered but never read.
    int unread() const { return buffer.size(); }

    QString portName() const override { return name; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return opened; }
    qint64 write(const QByteArray& data) override;
    qint64 bytesAvailable() override;
    bool waitForReadyRead(int ms) override;
    QByteArray read(qint64 maxSize) override;
    // Drops what was delivered; chunks still to come arrive as before.
    void discardInput() override;
    bool sendBreak() override;

private:
    QString name;
    bool openResult = true;
    bool opened = false;
    bool writeFails = false;
    bool failed = false;
    QList<QList<QByteArray>> answers;
    QList<QByteArray> chunks;
    QByteArray buffer;
    QList<int> waitLog;
    QList<QByteArray> written;
    QStringList eventLog;
};

// Makes scripted ports while it lives; the test reaches the last one made.
class ScriptedSerialPortMaker : public SerialPortMaker
{
public:
    ScriptedSerialPortMaker();
    ~ScriptedSerialPortMaker() override;

    ScriptedSerialPort* lastPort() const { return last; }

protected:
    std::unique_ptr<SerialPort> make(const QString& portName) override;

private:
    SerialPortMaker* previous;
    ScriptedSerialPort* last = nullptr;
};

} // namespace Testing
} // namespace Verdalo

#endif
