#ifndef VERDALO_TESTS_PACEDSENDER_H
#define VERDALO_TESTS_PACEDSENDER_H

#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <utility>

namespace Verdalo {
namespace Testing {

// Sends datagrams from one address as fast as it can, up to a rate, on a
// thread of its own so that the program's thread only receives. With a
// burst size they come in bursts of that many, each sent at once and
// followed by a pause.
class PacedSender : public QThread
{
public:
    std::atomic<qint64> sent{0};

protected:
    PacedSender(QHostAddress from, QHostAddress to, quint16 port, int perSecond, int ms, int burstSize)
        : source(std::move(from))
        , target(std::move(to))
        , targetPort(port)
        , rate(perSecond)
        , durationMs(ms)
        , burst(burstSize)
    {
    }

    // The datagram to send as the index-th, counted from 0.
    virtual QByteArray datagram(qint64 index) = 0;

    void run() override
    {
        QUdpSocket socket;
        if (!socket.bind(source, 0))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < durationMs) {
            // Paced in steps of a millisecond, or a burst at a time.
            const qint64 due = burst > 0 ? (clock.elapsed() * rate / 1000 / burst + 1) * burst
                                         : clock.elapsed() * rate / 1000;
            if (sent >= due) {
                QThread::usleep(200);
                continue;
            }
            socket.writeDatagram(datagram(sent), target, targetPort);
            ++sent;
        }
    }

    const QHostAddress source;

private:
    QHostAddress target;
    quint16 targetPort;
    int rate;
    int durationMs;
    int burst;
};

} // namespace Testing
} // namespace Verdalo

#endif
