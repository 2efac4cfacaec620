#include "socketpendingrequest.h"

namespace Verdalo {
namespace UsbDriver {

SocketPendingRequest::SocketPendingRequest(std::shared_ptr<SocketConnection> connection,
                                           std::shared_ptr<SocketRequestSlot> slot)
    : connection(std::move(connection))
    , slot(std::move(slot))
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
    return connection->waitFor(*slot, ms) ? WaitResult::Signalled : WaitResult::TimedOut;
}

bool SocketPendingRequest::result(quint32* bytesReturned)
{
    *bytesReturned = slot->bytesReturned;
    return slot->done && slot->succeeded;
}

} // namespace UsbDriver
} // namespace Verdalo
