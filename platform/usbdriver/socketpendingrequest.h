#ifndef VERDALO_SOCKETPENDINGREQUEST_H
#define VERDALO_SOCKETPENDINGREQUEST_H

#include "socketconnection.h"
#include "usbdriver.h"

#include <memory>

namespace Verdalo {
namespace UsbDriver {

// The caller's side of a request sent on a connection.
class SocketPendingRequest : public PendingRequest
{
public:
    // A wait lasts at most longestWaitMs (negative: as asked); each that
    // runs out is counted in timeOuts.
    SocketPendingRequest(std::shared_ptr<SocketConnection> connection, std::shared_ptr<SocketRequestSlot> slot,
                         int longestWaitMs, std::shared_ptr<int> timeOuts);
    ~SocketPendingRequest() override;

    WaitResult wait(int ms) override;
    bool result(quint32* bytesReturned) override;

private:
    std::shared_ptr<SocketConnection> connection;
    std::shared_ptr<SocketRequestSlot> slot;
    int longestWaitMs;
    std::shared_ptr<int> timeOuts;
};

} // namespace UsbDriver
} // namespace Verdalo

#endif
