#include "deafsocketdevice.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Verdalo {
namespace Testing {

DeafSocketDevice::DeafSocketDevice(const QString& socketPath)
{
    const QByteArray name = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 0) != 0) {
        ::close(listener);
        listener = -1;
    }
}

DeafSocketDevice::~DeafSocketDevice()
{
    if (listener >= 0)
        ::close(listener);
}

} // namespace Testing
} // namespace Verdalo
