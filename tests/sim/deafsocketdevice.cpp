/*
 * The listening descriptor lives as long as the object; a negative one marks failure and is not
 * closed.
 */
#include "deafsocketdevice.h"

#include "unixsocketlistener.h"

#include <unistd.h>

namespace Verdalo {
namespace Testing {

DeafSocketDevice::DeafSocketDevice(const QString& socketPath)
    : listener(listenOnUnixSocket(socketPath, 0))
{
}

DeafSocketDevice::~DeafSocketDevice()
{
    if (listener >= 0)
        ::close(listener);
}

} // namespace Testing
} // namespace Verdalo
