#ifndef VERDALO_TESTS_VPXPLAYERSIMULATOR_H
#define VERDALO_TESTS_VPXPLAYERSIMULATOR_H

#include "vpxplayerstate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>

#include <thread>

namespace Verdalo {
namespace Testing {

// A simulated compact controller on a pseudo-terminal. The device under test
// opens the terminal's path as its serial port; the simulator reads request
// packets from the other side on a thread of its own (the device polls the
// port without running events), checks their checksums, acknowledges them
// and answers in one or more response packets. Faults can be injected per
// request; stop() takes the terminal away as an unplugged player would.
//
// The packet code here is written apart from the device library's, so a
// mistake in one shows against the other.
class VpxPlayerSimulator
{
public:
    struct Fault
    {
        enum Kind {
            None,
            // A bad acknowledgement is followed by an error answer.
            // Acknowledgement with body 00 00 00 01.
            BadAckBody,
            // Acknowledgement whose checksum does not match.
            BadAckChecksum,
            // No answer at all.
            Silence,
            // Only value bytes of the acknowledgement's header.
            CutAckHeader,
            // Acknowledgement whose total length field is value.
            AckLength,
            // Acknowledgement, then only value bytes of the response header.
            CutResponseHeader,
            // Acknowledgement, then a response whose total length is value.
            ResponseLength,
            // The acknowledgement and the answer, sent twice.
            Repeat,
            // Acknowledgement, then a response packet with a body of value
            // bytes (its length field says so, past any packet's size).
            OversizedBody,
        };
        Kind kind = None;
        int value = 0;
    };

    // When the player's packets go out, counted from the request. Without
    // any of these an answer is written at once, in one piece.
    struct Pacing
    {
        // Before the acknowledgement.
        int ackDelayMs = 0;
        // Between the acknowledgement and the first response packet.
        int responseDelayMs = 0;
        // Before each response packet (a slow player that keeps within the
        // link's waits).
        int packetGapMs = 0;
        // Above 0: the acknowledgement, then an empty packet that does not
        // end the response every dripMs, until the next request comes.
        int dripMs = 0;
    };

    VpxPlayerSimulator();
    ~VpxPlayerSimulator();
    VpxPlayerSimulator(const VpxPlayerSimulator&) = delete;
    VpxPlayerSimulator& operator=(const VpxPlayerSimulator&) = delete;

    // Opens the terminal and starts answering; false when no terminal opens.
    bool start();
    // The path the device opens.
    QString portPath() const { return path; }
    // The player goes away: the terminal is closed.
    void stop();

    // Faults for the next requests, one per request received.
    void injectFaults(const QList<Fault>& faults);
    // Answers in three packets of kinds 1, 2 and 3 instead of one of kind 0.
    void setSplitResponses(bool on);
    // Each answer names the path it answers for in a Content-Location
    // header, as some players do.
    void setNamedAnswers(bool on);
    void setPacing(const Pacing& pacing);
    // The empty packets sent in the drip so far.
    int dripPackets() const;

    // Whole request packets received (header and body), in order.
    QList<QByteArray> receivedPackets() const;
    // The request texts (bodies) of the packets with a good checksum.
    QList<QByteArray> receivedRequests() const;
    int checksumErrors() const;
    QList<QByteArray> passedFrames() const;
    QByteArray resource(const QString& name) const;
    // Replaces what the player answers for a resource (its compact JSON).
    void setResource(const QString& name, const QByteArray& json);

    static quint16 checksum(const QByteArray& packet);
    static QByteArray packet(quint16 kind, const QByteArray& body);

private:
    void run();
    // The terminal's ready events once it is ready for these (0 when
    // timeoutMs passed first), or -1 when stop() was asked or the wait failed.
    int waitForTerminal(short events, int timeoutMs = -1);
    void handlePacket(const QByteArray& packet);
    // The acknowledgement and the response packets, as the pacing has them.
    void deliver(const QList<QByteArray>& packets);
    // Sends what is due; the time until the next packet falls due, or -1.
    int sendDue();
    void send(const QByteArray& bytes);
    QList<QByteArray> responsePackets(const QByteArray& text) const;

    int master = -1;
    int slave = -1;
    int wake[2] = {-1, -1};
    QString path;
    std::thread worker;
    QByteArray pending;
    // Worker thread only: packets waiting for their time, in order.
    struct Timed
    {
        qint64 dueMs;
        QByteArray bytes;
    };
    QList<Timed> scheduled;
    qint64 nextDripMs = -1;
    int dripIntervalMs = 0;
    QElapsedTimer clock;

    mutable QMutex mutex;
    VpxPlayerState state;
    QList<Fault> faults;
    bool split = false;
    bool named = false;
    Pacing pacing;
    int drips = 0;
    QList<QByteArray> packets;
    QList<QByteArray> requests;
    int badChecksums = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
