/*
 * Turns a file path into a bound, listening stream socket and hands its descriptor to the caller,
 * who closes it.
 */
#include "unixsocketlistener.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Verdalo {
namespace Testing {

int listenOnUnixSocket(const QString& path, int backlog)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound leaves at least one zero byte of the zeroed address after the name, so the
    // path stays terminated.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, backlog) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

} // namespace Testing
} // namespace Verdalo
