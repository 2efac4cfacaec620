#ifndef VERDALO_TESTS_RECORDINGSERIALPORT_H
#define VERDALO_TESTS_RECORDINGSERIALPORT_H

#include "serialport.h"

#include <QStringList>

#include <memory>

namespace Verdalo {
namespace Testing {

// Makes real serial ports while it lives and records what the device does
// with them ("open", "close", "write", "break"), for what a
// pseudo-terminal cannot show from its other side, such as a break.
class RecordingSerialPortMaker : public SerialPortMaker
{
public:
    RecordingSerialPortMaker();
    ~RecordingSerialPortMaker() override;

    QStringList events() const { return *log; }
    void clear() { log->clear(); }
    // The most bytes a port of this maker held unread, as the device saw it.
    qint64 largestBacklog() const { return *backlog; }

protected:
    std::unique_ptr<SerialPort> make(const QString& portName) override;

private:
    SerialPortMaker* previous;
    std::shared_ptr<QStringList> log;
    std::shared_ptr<qint64> backlog;
};

} // namespace Testing
} // namespace Verdalo

#endif
