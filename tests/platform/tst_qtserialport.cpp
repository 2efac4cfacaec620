// The serial port's real backend on a pseudo-terminal whose other side
// sends more than anyone reads: what the port takes ahead of its reader
// stays within its bound, with and without the event loop, and discarding
// drops what arrived before.

#include "qtserialport.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using Verdalo::QtSerialPort;

namespace {

// The other side of a pseudo-terminal, written without blocking.
class Terminal
{
public:
    Terminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = QString::fromLocal8Bit(ptsname(master));
    }
    ~Terminal()
    {
        if (master >= 0)
            ::close(master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    QString path;

    // Writes what the terminal takes of bytes; the count taken.
    qint64 offer(const QByteArray& bytes)
    {
        qint64 taken = 0;
        while (taken < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + taken, size_t(bytes.size() - taken));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            taken += n;
        }
        return taken;
    }

private:
    int master = -1;
};

// Feeds the port until it holds count bytes, for at most a second.
bool waitForBytes(QtSerialPort& port, qint64 count)
{
    QDeadlineTimer deadline(1000);
    while (port.bytesAvailable() < count && !deadline.hasExpired())
        port.waitForReadyRead(50);
    return port.bytesAvailable() >= count;
}

} // namespace

class TestQtSerialPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readBufferStaysBounded_data();
    void readBufferStaysBounded();
    void discardDropsWhatArrived();
};

void TestQtSerialPort::readBufferStaysBounded_data()
{
    QTest::addColumn<bool>("eventLoop");
    QTest::newRow("polled") << false;
    QTest::newRow("event loop") << true;
}

void TestQtSerialPort::readBufferStaysBounded()
{
    QFETCH(bool, eventLoop);
    Terminal terminal;
    QVERIFY(!terminal.path.isEmpty());
    QtSerialPort port(terminal.path);
    QVERIFY(port.open());
    const QByteArray chunk(16 * 1024, 'x');
    qint64 offered = 0;
    for (int round = 0; round < 40; ++round) {
        offered += terminal.offer(chunk);
        if (eventLoop)
            QTest::qWait(5);
        else
            port.waitForReadyRead(5);
        QVERIFY2(port.bytesAvailable() <= QtSerialPort::ReadBufferBytes,
                 qPrintable(QString::number(port.bytesAvailable())));
    }
    // The peer did offer more than the bound; the rest waits in the system.
    QVERIFY(offered > QtSerialPort::ReadBufferBytes);
    QCOMPARE(port.bytesAvailable(), QtSerialPort::ReadBufferBytes);
    // Reading makes room again.
    QCOMPARE(port.read(QtSerialPort::ReadBufferBytes).size(), int(QtSerialPort::ReadBufferBytes));
    QVERIFY(waitForBytes(port, 1));
}

void TestQtSerialPort::discardDropsWhatArrived()
{
    Terminal terminal;
    QVERIFY(!terminal.path.isEmpty());
    QtSerialPort port(terminal.path);
    QVERIFY(port.open());
    QCOMPARE(terminal.offer("stale answer"), qint64(12));
    QVERIFY(waitForBytes(port, 12));
    // Bytes still in the system are dropped as well.
    QCOMPARE(terminal.offer("more"), qint64(4));
    port.discardInput();
    QCOMPARE(port.bytesAvailable(), qint64(0));
    QCOMPARE(terminal.offer("fresh"), qint64(5));
    QVERIFY(waitForBytes(port, 5));
    QCOMPARE(port.read(100), QByteArray("fresh"));
}

VERDALO_TEST_MAIN(TestQtSerialPort)
#include "tst_qtserialport.moc"
