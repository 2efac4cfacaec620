/*
 * Accepts connections on a Unix socket, swallows what they send and counts complete messages
 * without replying. The constructor opens a wake pipe and the listener, then starts run() on a
 * worker thread, which alone handles the connections. The destructor writes to the pipe to end the
 * loop, joins the thread and only then closes the pipe and the listener. The counters are atomic
 * because other threads read them meanwhile.
 */
#include "mutesocketdevice.h"

#include "unixsocketlistener.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace Verdalo {
namespace Testing {

namespace {

const int HeaderSize = 3;

struct Connection {
    int fd;
    QByteArray pending;
};

} // namespace

MuteSocketDevice::MuteSocketDevice(const QString& socketPath)
{
    if (pipe(wake) != 0)
        return;
    listener = listenOnUnixSocket(socketPath, 16);
    if (listener < 0)
        return;
    worker = std::thread([this] { run(); });
}

MuteSocketDevice::~MuteSocketDevice()
{
    if (worker.joinable()) {
        const char byte = 0;
        (void)!::write(wake[1], &byte, 1);
        worker.join();
    }
    for (int fd : {listener, wake[0], wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void MuteSocketDevice::run()
{
    std::vector<Connection> open;
    for (;;) {
        // Entries 0 and 1 are fixed, so entry i belongs to open[i - 2]. A connection accepted in
        // this round goes to the end of open and waits for the next poll.
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        for (const Connection& connection : open)
            fds.push_back({connection.fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                open.push_back({fd, QByteArray()});
                ++connections;
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Connection& connection = open[i - 2];
            char buffer[4096];
            const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(connection.fd);
                connection.fd = -1;
                continue;
            }
            connection.pending.append(buffer, int(n));
            while (connection.pending.size() >= HeaderSize) {
                // The length is little-endian and leaves the header out: bytes 05 2c 01 announce
                // 300 bytes of payload, 303 in all. A read may end in mid-message, so the rest
                // stays pending.
                const int length = quint8(connection.pending[1]) | (quint8(connection.pending[2]) << 8);
                if (connection.pending.size() < HeaderSize + length)
                    break;
                connection.pending.remove(0, HeaderSize + length);
                ++messages;
            }
        }
        // Closed connections are dropped after the loop, as removing them inside it would shift
        // the indexes.
        std::vector<Connection> still;
        for (const Connection& connection : open) {
            if (connection.fd >= 0)
                still.push_back(connection);
        }
        open.swap(still);
    }
    for (const Connection& connection : open)
        ::close(connection.fd);
}

} // namespace Testing
} // namespace Verdalo
