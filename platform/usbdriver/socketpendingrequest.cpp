#include "socketpendingrequest.h"

namespace Verdalo {
namespace UsbDriver {

SocketPendingRequest::SocketPendingRequest(std::shared_ptr<SocketConnection> connection,
                                           std::shared_ptr<SocketRequestSlot> slot, int longestWaitMs,
                                           std::shared_ptr<int> timeOuts)
    : connection(std::move(connection))
    , slot(std::move(slot))
    , longestWaitMs(longestWaitMs)
    , timeOuts(std::move(timeOuts))
{
}

SocketPendingRequest::~SocketPendingRequest()
{
    // An answer that still comes keeps the stream in step but is not
    // written into the caller's buffer, which may be gone.
    slot->out = nullptr;
}

WaitResult SocketPendingRequest::wait(int ms)
{
    if (longestWaitMs >= 0 && (ms < 0 || ms > longestWaitMs))
        ms = longestWaitMs;
    if (connection->waitFor(*slot, ms))
        return WaitResult::Signalled;
    ++*timeOuts;
    return WaitResult::TimedOut;
}

bool SocketPendingRequest::result(quint32* bytesReturned)
{
    *bytesReturned = slot->bytesReturned;
    return slot->done && slot->succeeded;
}

} // namespace UsbDriver
} // namespace Verdalo
