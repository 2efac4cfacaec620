// Answers on the driver's socket folder that a simulator got wrong: the
// driver bounds every length by what it asked for and what arrived, and a
// stream it cannot follow any more is closed rather than misread.

#include "socketfolderdriver.h"
#include "testenvironment.h"
#include "usbdrivercodes.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Verdalo::UsbDriver;

namespace {

// Plays scripted answers to a SocketFolderDriver and checks what it makes of them. Each data row
// holds a reply built by answer(); answers() starts a ScriptedPeer in a fresh folder, lets the
// driver find and open its socket, and sends a four-byte request. The peer's thread records that
// request and plays the reply, after which the result, count, buffer and recorded request are
// compared. The peer has to exist before the driver lists the folder, since its constructor
// creates the socket.
const QUuid ServedClass(QStringLiteral("{6f1c0a52-3d4e-4b8a-9c21-5e7f80a1b2c3}"));

// Writes the type, a 16-bit payload length, status and count, all little-endian, then the output.
// With length at -1 the payload covers the 8 bytes of status and count plus the output: four
// output bytes give 0c 00, 300 give 34 01. A length of 0 or more is written as it is, so it can
// contradict what follows.
QByteArray answer(quint32 status, quint32 bytes, const QByteArray& output, char type = 'q', int length = -1)
{
    QByteArray message;
    message.append(type);
    const int payload = length >= 0 ? length : 8 + output.size();
    message.append(static_cast<char>(payload & 0xFF)).append(static_cast<char>(payload >> 8));
    for (quint32 value : {status, bytes})
        for (int i = 0; i < 4; ++i)
            message.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return message + output;
}

// One connection on a Unix socket, answering its first request with the
// given bytes (in pieces of chunk bytes) and then, when asked, hanging up.
class ScriptedPeer
{
public:
    ScriptedPeer(const QString& path, const QByteArray& reply, int chunk, bool hangUp)
    {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        // The zeroed address supplies the NUL that ends the copied path.
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        // Started after bind and listen, so the driver can connect before the thread reaches
        // accept.
        worker = std::thread([this, reply, chunk, hangUp] {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            QByteArray got;
            char buffer[512];
            // A length of 0c 00 means reading on to 3 + 12 = 15 bytes. The size is tested first so
            // that bytes 1 and 2 are not looked at before they arrive.
            while (got.size() < 3 || got.size() < 3 + (quint8(got[1]) | (quint8(got[2]) << 8))) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got.append(buffer, int(n));
            }
            // Stored before any reply or hang-up, so it is in place once the driver can see
            // either.
            received = got;
            // An empty reply sends nothing. MSG_NOSIGNAL makes sending to a driver that has closed
            // its end fail quietly instead of raising SIGPIPE.
            for (int at = 0; at < reply.size(); at += chunk) {
                ::send(fd, reply.constData() + at, size_t(std::min(chunk, reply.size() - at)), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (hangUp) {
                ::close(fd);
                return;
            }
            // Stay connected until the driver lets go.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        });
    }
    // Shutting the listener down wakes a worker still waiting in accept, so the join can finish
    // even if nobody connected.
    ~ScriptedPeer()
    {
        ::shutdown(listener, SHUT_RDWR);
        worker.join();
        ::close(listener);
    }
    QByteArray received;

private:
    int listener;
    std::thread worker;
};

} // namespace

class UsbSocketAnswersTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

void UsbSocketAnswersTest::answers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<quint32>("bytes");
    QTest::addColumn<QByteArray>("output");

    const QByteArray version = QByteArray::fromHex("00050501");
    QTest::newRow("well formed") << answer(0, 4, version) << 64 << false << true << 4u << version;
    QTest::newRow("in one-byte pieces") << answer(0, 4, version) << 1 << false << true << 4u << version;
    QTest::newRow("failure status") << answer(5, 0, QByteArray()) << 64 << false << false << 0u << QByteArray(4, '\0');
    // The count claims 4000 bytes but four arrived, so four are reported.
    QTest::newRow("count past the capacity") << answer(0, 4000, version) << 64 << false << true << 4u << version;
    QTest::newRow("output past the capacity")
        << answer(0, 4, QByteArray(300, 'x')) << 64 << false << false << 0u << QByteArray(4, '\0');
    QTest::newRow("wrong type") << answer(0, 4, version, 'Q') << 64 << false << false << 0u << QByteArray(4, '\0');
    // A payload of 3 cannot hold the 8 bytes of status and count.
    QTest::newRow("payload shorter than its head")
        << answer(0, 4, QByteArray(), 'q', 3) << 64 << false << false << 0u << QByteArray(4, '\0');
    // Nine bytes are the type, the length, the status and half of the count.
    QTest::newRow("hang-up inside the answer")
        << answer(0, 4, version).left(9) << 64 << true << false << 0u << QByteArray(4, '\0');
    QTest::newRow("hang-up without an answer") << QByteArray() << 64 << true << false << 0u << QByteArray(4, '\0');
}

void UsbSocketAnswersTest::answers()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, chunk);
    QFETCH(bool, hangUp);
    QFETCH(bool, succeeds);
    QFETCH(quint32, bytes);
    QFETCH(QByteArray, output);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("peer.sock"));
    ScriptedPeer peer(path, reply, chunk, hangUp);
    SocketFolderDriver driver(folder.path(), ServedClass);
    QCOMPARE(driver.deviceInterfaces(ServedClass), QStringList{path});
    const Handle handle = driver.open(path);
    QVERIFY(handle != InvalidHandle);

    // One byte of guard after the caller's buffer shows any write past it.
    uchar buffer[5] = {0, 0, 0, 0, 0xA5};
    // Starts at neither expected value, so a failing request has to set it to 0 itself.
    quint32 returned = 99;
    QCOMPARE(driver.request(handle, Code::DriverVersion, buffer, 4, buffer, 4, &returned), succeeds);
    QCOMPARE(returned, bytes);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 4), output);
    QCOMPARE(buffer[4], uchar(0xA5));
    // Of the rows, "wrong type" alone meets this condition.
    if (!succeeds && reply.size() > 3 && !hangUp && reply.at(0) != 'q') {
        // A stream it cannot follow is given up: the next request fails.
        QVERIFY(!driver.request(handle, Code::DriverVersion, buffer, 4, buffer, 4, &returned));
    }
    QVERIFY(driver.close(handle));
    // The request as it went out: 'Q', payload length, code, capacity, input.
    QCOMPARE(peer.received.toHex(), QByteArray("510c00" "00002200" "04000000" "00000000"));
}

VERDALO_TEST_MAIN(UsbSocketAnswersTest)

#include "tst_usbsocketanswers.moc"
