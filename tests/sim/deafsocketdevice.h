#ifndef VERDALO_TESTS_DEAFSOCKETDEVICE_H
#define VERDALO_TESTS_DEAFSOCKETDEVICE_H

#include <QString>

namespace Verdalo {
namespace Testing {

// A device on a Unix stream socket that never takes in a connection nor
// reads a byte: its queue holds one connection, after which connecting
// blocks, and what the host sends stays in the socket.
class DeafSocketDevice
{
public:
    explicit DeafSocketDevice(const QString& socketPath);
    ~DeafSocketDevice();
    DeafSocketDevice(const DeafSocketDevice&) = delete;
    DeafSocketDevice& operator=(const DeafSocketDevice&) = delete;

    bool isListening() const { return listener >= 0; }

private:
    int listener = -1;
};

} // namespace Testing
} // namespace Verdalo

#endif
