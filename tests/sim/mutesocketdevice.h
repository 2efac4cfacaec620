#ifndef VERDALO_TESTS_MUTESOCKETDEVICE_H
#define VERDALO_TESTS_MUTESOCKETDEVICE_H

#include <QString>

#include <atomic>
#include <thread>

namespace Verdalo {
namespace Testing {

// A device on a Unix stream socket (of the USB driver's or the FTDI bus's
// socket folder) that takes in every connection and reads every message but
// never answers. It runs on a thread of its own, since the host blocks while
// it waits, and counts the messages (type byte, u16 LE payload length,
// payload) it was sent.
class MuteSocketDevice
{
public:
    explicit MuteSocketDevice(const QString& socketPath);
    ~MuteSocketDevice();
    MuteSocketDevice(const MuteSocketDevice&) = delete;
    MuteSocketDevice& operator=(const MuteSocketDevice&) = delete;

    bool isListening() const { return listener >= 0; }
    int messagesReceived() const { return messages; }
    int connectionsTaken() const { return connections; }

private:
    void run();

    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread worker;
    std::atomic<int> messages{0};
    std::atomic<int> connections{0};
};

} // namespace Testing
} // namespace Verdalo

#endif
