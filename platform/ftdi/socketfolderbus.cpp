/*
 * Reaches simulated chips through the sockets of a folder. SocketFolderBus lists the folder again
 * on each count, identity and open, so an index is only a position in the current name order. It
 * connects through ChipConnection, asks its question, and on a successful open moves the
 * connection into a SocketChannel, which owns it from then on. No thread or event loop feeds the
 * buffers: bytes and answers come in only while a call runs receive, directly or through
 * awaitAnswer. Paths of chips that ran out of time are kept until startDiscovery, and identity and
 * open turn those down without connecting.
 */
#include "socketfolderbus.h"

#include "socketbusmessage.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QPair>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Verdalo {
namespace Ftdi {

namespace {

namespace Message = SocketBusMessage;

// Clamped at zero because poll takes a negative time-out as "wait for ever": with timeoutMs 1000
// and 1200 ms elapsed this gives 0, not -200.
int remainingMs(const QElapsedTimer& clock, int timeoutMs)
{
    return int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
}

// One connection to a chip's socket: the messages it sends are sorted into
// the bytes to read and the answers to the host's requests.
class ChipConnection
{
public:
    ~ChipConnection()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Null when the chip cannot be reached; *timedOut tells whether it did
    // not take the connection in time (its queue stayed full).
    static std::unique_ptr<ChipConnection> connectTo(const QString& path, bool* timedOut = nullptr)
    {
        // Set first, so that the early returns below, such as a path that is too long, do not
        // count as a time-out.
        if (timedOut)
            *timedOut = false;
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address;
        memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        // The name must leave room for its NUL, which the memset has already put there.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return nullptr;
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        // A connection the chip never takes in would block for good.
        timeval limit{};
        // On Linux the send time-out also bounds connect on a Unix socket, which then fails with
        // EAGAIN. ReplyTimeoutMs of 1000 splits into 1 s and 0 µs.
        limit.tv_sec = SocketFolderBus::ReplyTimeoutMs / 1000;
        limit.tv_usec = (SocketFolderBus::ReplyTimeoutMs % 1000) * 1000;
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // errno has to be read before close, which may overwrite it.
            if (timedOut)
                *timedOut = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS;
            ::close(fd);
            return nullptr;
        }
        // The private constructor rules out std::make_unique. From here the object's destructor
        // closes the descriptor.
        std::unique_ptr<ChipConnection> connection(new ChipConnection);
        connection->fd = fd;
        return connection;
    }

    bool isLost() const { return lost; }
    QByteArray& readable() { return toRead; }

    // Sends one whole message or returns false. It tries before it waits, so even a timeoutMs of 0
    // sends what the socket takes at once. False with isLost() unset means that the wait ended
    // first; callers use this to tell a slow chip from a gone one.
    bool send(char type, const QByteArray& payload, int timeoutMs)
    {
        const QByteArray message = Message::encode(type, payload);
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        while (!lost && sent < message.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE,
            // which by default ends the process. MSG_DONTWAIT leaves all waiting to the poll
            // below, where the time limit applies.
            const ssize_t n = ::send(fd, message.constData() + sent, size_t(message.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += int(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                lost = true;
                break;
            }
            pollfd waitFor = {fd, POLLOUT, 0};
            const int left = remainingMs(clock, timeoutMs);
            if (left == 0 || ::poll(&waitFor, 1, left) <= 0)
                break;
        }
        return sent == message.size();
    }

    // Takes in what arrives within timeoutMs (what has already arrived when 0).
    void receive(int timeoutMs)
    {
        if (lost)
            return;
        pollfd waitFor = {fd, POLLIN, 0};
        if (::poll(&waitFor, 1, timeoutMs) <= 0)
            return;
        char buffer[65536];
        // Drains the socket until it would block; a message may be spread over several rounds, and
        // the reader keeps the pieces.
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                reader.append(buffer, int(n));
                continue;
            }
            // Zero is the peer's orderly close. The loss is only noted here, so messages that came
            // before it are still sorted below.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                lost = true;
            break;
        }
        char type = 0;
        QByteArray payload;
        while (reader.next(&type, &payload)) {
            if (type == Message::Read)
                toRead.append(payload);
            else
                answers.append(qMakePair(type, payload));
        }
    }

    // Takes answers in order of arrival and drops those of another type. The queue is looked
    // through before time and loss are checked, so an answer that came with the last receive, or
    // just before the chip closed, still counts.
    bool awaitAnswer(char type, QByteArray* payload, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (!answers.isEmpty()) {
                const QPair<char, QByteArray> answer = answers.takeFirst();
                if (answer.first == type) {
                    *payload = answer.second;
                    return true;
                }
                qDebug() << "FTDI socket bus: unexpected message" << answer.first << "dropped";
            }
            const int left = remainingMs(clock, timeoutMs);
            if (lost || left == 0)
                return false;
            receive(left);
        }
    }

    // Sending and waiting each get the full ReplyTimeoutMs, so one request can take up to about
    // 2000 ms.
    bool request(char type, const QByteArray& payload, char answerType, QByteArray* answer)
    {
        return send(type, payload, SocketFolderBus::ReplyTimeoutMs)
            && awaitAnswer(answerType, answer, SocketFolderBus::ReplyTimeoutMs);
    }

    bool identity(Message::ChipIdentity* identity)
    {
        QByteArray answer;
        return request(Message::Identity, QByteArray(), Message::IdentityReply, &answer)
            && Message::decodeIdentity(answer, identity);
    }

private:
    ChipConnection() = default;

    int fd = -1;
    bool lost = false;
    Message::Reader reader;
    QByteArray toRead;
    QList<QPair<char, QByteArray>> answers;
};

// The open channel of one chip. It needs a non-null connection, which its methods and its
// destructor use unchecked.
class SocketChannel : public FtdiChannel
{
public:
    explicit SocketChannel(std::unique_ptr<ChipConnection> connection) : connection(std::move(connection)) {}

    // The members are destroyed after this body, so the Close message goes out before the socket
    // is closed.
    ~SocketChannel() override { connection->send(Message::Close, QByteArray(), writeTimeoutMs); }

    FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs) override
    {
        // The cap of one hour keeps the value within int: 0xFFFFFFFF would otherwise turn into -1.
        readTimeoutMs = int(qMin<DWORD>(readMs, 3600000));
        writeTimeoutMs = int(qMin<DWORD>(writeMs, 3600000));
        return FT_OK;
    }

    FT_STATUS setLatencyTimer(UCHAR ms) override
    {
        return connection->send(Message::Latency, QByteArray(1, char(ms)), writeTimeoutMs) ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS purge(DWORD mask) override
    {
        if (!connection->send(Message::Purge, QByteArray(1, char(mask)), writeTimeoutMs))
            return FT_IO_ERROR;
        // Bytes still waiting in the socket are taken in first; otherwise the next read would
        // return them after the purge.
        if (mask & FT_PURGE_RX) {
            connection->receive(0);
            connection->readable().clear();
        }
        return FT_OK;
    }

    // Splits the data into messages of at most MaxPayload bytes, and *written grows only after a
    // chunk has gone out whole. It is also the starting offset, so the caller must set it to zero.
    // Running out of time gives FT_OK with *written below length.
    FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written) override
    {
        const char* bytes = reinterpret_cast<const char*>(data);
        while (*written < length) {
            const int chunk = int(qMin<DWORD>(length - *written, DWORD(Message::MaxPayload)));
            if (!connection->send(Message::Write, QByteArray(bytes + *written, chunk), writeTimeoutMs))
                return connection->isLost() ? FT_IO_ERROR : FT_OK;
            *written += DWORD(chunk);
        }
        return FT_OK;
    }

    // Returns once length bytes are there, the time is up or the connection is lost. If 10 of 64
    // bytes have come by then, it gives FT_OK with *got 10; bytes beyond length stay for the next
    // read.
    FT_STATUS read(UCHAR* data, DWORD length, DWORD* got) override
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray& readable = connection->readable();
        for (;;) {
            // Taken in before the time is looked at, so what has already arrived is returned even
            // when no time is left.
            connection->receive(0);
            const int left = remainingMs(clock, readTimeoutMs);
            if (DWORD(readable.size()) >= length || connection->isLost() || left == 0)
                break;
            connection->receive(left);
        }
        const int count = int(qMin<DWORD>(length, DWORD(readable.size())));
        memcpy(data, readable.constData(), size_t(count));
        readable.remove(0, count);
        *got = DWORD(count);
        // Bytes received before a loss are handed out first; the error shows once none are left.
        return count == 0 && connection->isLost() ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS queueStatus(DWORD* rxBytes) override
    {
        connection->receive(0);
        *rxBytes = DWORD(connection->readable().size());
        return connection->isLost() && *rxBytes == 0 ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS readEeprom(FtdiEeprom* eeprom) override
    {
        Message::ChipIdentity identity;
        if (!connection->identity(&identity))
            return FT_EEPROM_READ_FAILED;
        *eeprom = identity.eeprom;
        return FT_OK;
    }

    FT_STATUS programEeprom(const FtdiEeprom& eeprom) override
    {
        return answeredOk(Message::Program, Message::encodeProgram(eeprom), Message::ProgramReply)
            ? FT_OK : FT_EEPROM_WRITE_FAILED;
    }

    FT_STATUS userAreaSize(DWORD* size) override
    {
        Message::ChipIdentity identity;
        if (!connection->identity(&identity))
            return FT_EEPROM_READ_FAILED;
        *size = DWORD(identity.userAreaSize);
        return FT_OK;
    }

    FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got) override
    {
        Message::ChipIdentity identity;
        if (!connection->identity(&identity))
            return FT_EEPROM_READ_FAILED;
        // The smallest of the three bounds the copy: length 64, 20 bytes in userArea and a
        // userAreaSize of 48 copy 20.
        const int count = int(qMin<DWORD>(length, DWORD(qMin(identity.userArea.size(), identity.userAreaSize))));
        memcpy(data, identity.userArea.constData(), size_t(count));
        *got = DWORD(count);
        return FT_OK;
    }

    FT_STATUS writeUserArea(const UCHAR* data, DWORD length) override
    {
        // Unlike write, this is a single request with a single answer, so the data must fit one
        // message.
        if (length > DWORD(Message::MaxPayload))
            return FT_INVALID_PARAMETER;
        const QByteArray bytes(reinterpret_cast<const char*>(data), int(length));
        return answeredOk(Message::UserAreaWrite, bytes, Message::UserAreaReply) ? FT_OK : FT_EEPROM_WRITE_FAILED;
    }

    FT_STATUS driverVersion(DWORD* version) override
    {
        *version = SocketFolderBus::Version;
        return FT_OK;
    }

private:
    // Success needs an answer of exactly one byte equal to Message::Ok; no answer, or one of
    // another length, counts as failure.
    bool answeredOk(char type, const QByteArray& payload, char answerType)
    {
        QByteArray answer;
        return connection->request(type, payload, answerType, &answer) && answer.size() == 1
            && answer[0] == Message::Ok;
    }

    std::unique_ptr<ChipConnection> connection;
    int readTimeoutMs = SocketFolderBus::ReplyTimeoutMs;
    int writeTimeoutMs = SocketFolderBus::ReplyTimeoutMs;
};

} // namespace

SocketFolderBus::SocketFolderBus(const QString& folder) : folderPath(folder) {}

QStringList SocketFolderBus::socketPaths() const
{
    QStringList paths;
    const QDir dir(folderPath);
    // QDir lists sockets only with the System filter. That lets in other special files too, hence
    // the S_ISSOCK check below.
    const QStringList names = dir.entryList(QStringList() << QStringLiteral("*.sock"),
                                            QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            paths.append(path);
    }
    return paths;
}

// Silent chips stay in the count, so the indexes of the others do not shift.
FT_STATUS SocketFolderBus::count(DWORD* count)
{
    *count = DWORD(socketPaths().size());
    return FT_OK;
}

// Only the silent paths are forgotten; the timedOut total runs on.
void SocketFolderBus::startDiscovery()
{
    silentChips.clear();
}

// Since identity and open turn down known silent paths first, a path is counted at most once per
// discovery.
void SocketFolderBus::fellSilent(const QString& path)
{
    ++timedOut;
    silentChips.insert(path);
}

// Uses a connection of its own that closes on return. The request is made here rather than through
// ChipConnection::identity, whose single false would not tell a time-out from an answer that
// cannot be decoded.
FT_STATUS SocketFolderBus::identity(DWORD index, FtdiEeprom* eeprom)
{
    const QStringList paths = socketPaths();
    if (index >= DWORD(paths.size()))
        return FT_DEVICE_NOT_FOUND;
    const QString& path = paths.at(int(index));
    if (silentChips.contains(path))
        return FT_IO_ERROR;
    bool refused = false;
    std::unique_ptr<ChipConnection> connection = ChipConnection::connectTo(path, &refused);
    if (!connection) {
        if (refused)
            fellSilent(path);
        return FT_IO_ERROR;
    }
    QByteArray answer;
    if (!connection->request(Message::Identity, QByteArray(), Message::IdentityReply, &answer)) {
        // A chip that closed the connection did react, so it may be asked again; only a wait that
        // ran out marks it.
        if (!connection->isLost())
            fellSilent(path);
        return FT_IO_ERROR;
    }
    Message::ChipIdentity identity;
    if (!Message::decodeIdentity(answer, &identity))
        return FT_IO_ERROR;
    *eeprom = identity.eeprom;
    return FT_OK;
}

// Follows the steps of identity, but keeps the connection. *channel is set only on success.
FT_STATUS SocketFolderBus::open(DWORD index, std::unique_ptr<FtdiChannel>* channel)
{
    const QStringList paths = socketPaths();
    if (index >= DWORD(paths.size()))
        return FT_DEVICE_NOT_FOUND;
    const QString& path = paths.at(int(index));
    if (silentChips.contains(path))
        return FT_DEVICE_NOT_OPENED;
    bool refused = false;
    std::unique_ptr<ChipConnection> connection = ChipConnection::connectTo(path, &refused);
    if (!connection) {
        if (refused)
            fellSilent(path);
        return FT_DEVICE_NOT_OPENED;
    }
    QByteArray answer;
    if (!connection->request(Message::Open, QByteArray(), Message::OpenReply, &answer)) {
        if (!connection->isLost())
            fellSilent(path);
        return FT_DEVICE_NOT_OPENED;
    }
    // A refusal is still an answer, so the chip is not marked silent.
    if (answer.size() != 1 || answer[0] != Message::Ok)
        return FT_DEVICE_NOT_OPENED;
    channel->reset(new SocketChannel(std::move(connection)));
    return FT_OK;
}

DWORD SocketFolderBus::libraryVersion() const
{
    return Version;
}

} // namespace Ftdi
} // namespace Verdalo
