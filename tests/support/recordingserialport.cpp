/*
 * Hands out working serial ports that note calls in a log before passing them on to QtSerialPort.
 * The maker installs itself on construction, gives each port it makes the same log and backlog,
 * and puts the former maker back when destroyed. Events from several ports therefore mix in one
 * list, in call order.
 */
#include "recordingserialport.h"

#include "qtserialport.h"

namespace Verdalo {
namespace Testing {

namespace {

class RecordingSerialPort : public QtSerialPort
{
public:
    RecordingSerialPort(const QString& name, std::shared_ptr<QStringList> log, std::shared_ptr<qint64> backlog)
        : QtSerialPort(name)
        , log(std::move(log))
        , backlog(std::move(backlog))
    {
    }

    bool open() override
    {
        *log << QStringLiteral("open");
        // Logged ahead of the real call, so an attempt that fails is in the log as well.
        return QtSerialPort::open();
    }
    void close() override
    {
        *log << QStringLiteral("close");
        QtSerialPort::close();
    }
    qint64 write(const QByteArray& data) override
    {
        *log << QStringLiteral("write");
        return QtSerialPort::write(data);
    }
    bool sendBreak() override
    {
        *log << QStringLiteral("break");
        return QtSerialPort::sendBreak();
    }
    qint64 bytesAvailable() override
    {
        // Keeps the highest count seen: 10, 40, then 25 leaves 40. A negative count never lowers
        // it.
        const qint64 count = QtSerialPort::bytesAvailable();
        *backlog = qMax(*backlog, count);
        return count;
    }

private:
    // Shared ownership lets a port outlive its maker and still log.
    std::shared_ptr<QStringList> log;
    std::shared_ptr<qint64> backlog;
};

} // namespace

RecordingSerialPortMaker::RecordingSerialPortMaker()
    : previous(SerialPortMaker::install(this))
    , log(std::make_shared<QStringList>())
    , backlog(std::make_shared<qint64>(0))
{
}

RecordingSerialPortMaker::~RecordingSerialPortMaker()
{
    SerialPortMaker::install(previous);
}

std::unique_ptr<SerialPort> RecordingSerialPortMaker::make(const QString& portName)
{
    return std::unique_ptr<SerialPort>(new RecordingSerialPort(portName, log, backlog));
}

} // namespace Testing
} // namespace Verdalo
