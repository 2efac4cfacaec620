#ifndef ZRRIGCORE_RSOCKET_H
#define ZRRIGCORE_RSOCKET_H

#include "raylink/droppedreplylog.h"
#include "rigcoreexport.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QUdpSocket>

struct mmsghdr;
struct timeval;

namespace ZRRigcore {

// The UDP socket of the Raylink endpoint. Besides the socket it keeps the
// network interface the user chose: its address, netmask and broadcast
// address, which discovery needs and which stay as they were when a later
// rebind fails. Every datagram goes to port 6038 of its destination.
class RIGCORE_EXPORT RSocket : public QUdpSocket
{
    Q_OBJECT

public:
    // A discovery makes every supply on the network answer at once; the
    // system's default receive buffer holds only a few hundred replies, so
    // a large installation would lose some. The kernel caps the request at
    // what the system allows.
    static constexpr int ReceiveBufferBytes = 4 << 20;

    // Binds to any IPv4 address on a port the system picks.
    explicit RSocket(QObject* parent);
    ~RSocket() override;

    // Rebinds the socket to the entry's address (on a new system-chosen
    // port) and takes over the entry's netmask and broadcast address.
    bool bindToInterface(QNetworkAddressEntry& entry);

    // A tick hands the system more datagrams at once than it sends in the
    // same time, and the default send buffer holds only a few hundred. A
    // burst of this many bytes is about to go: the socket asks for a send
    // buffer that holds it when it has not asked for as much before. The
    // kernel caps the request at what the system allows.
    void reserveSendBuffer(qint64 bytes);

    // Where the send buffer is full all the same, a send waits for the
    // system to take more rather than drop the datagram, but never so long
    // that a tick runs into the next: at most WaitBudgetMs in any
    // WaitWindowMs (the effect timer's usual interval). What is refused
    // after that is counted, and the warning about it comes once per
    // second with the count (DroppedReplyLog).
    static constexpr int WaitWindowMs = 50;
    static constexpr int WaitBudgetMs = 35;
    // Datagrams the socket refused since it was made.
    quint64 refusedDatagrams() const { return refusedCount; }

    // One datagram to port 6038 of the address given as dotted text. False
    // when the socket refuses it (an unreadable address included).
    bool sendTo(const char* address, const char* data, qint64 length);
    // The same to an address already read (host order): no text is read and
    // no address object is built for it.
    bool sendTo(quint32 address, const char* data, qint64 length);
    // sendTo the broadcast address of the chosen interface.
    bool broadcast(const char* data, qint64 length);

    // A datagram to port 6038 of an address (host order).
    struct OutgoingDatagram {
        quint32 destination;
        const char* data;
        qint64 length;
    };
    // Sends the datagrams in order, up to MaxBatch of them in one system
    // call (sendmmsg) where the system takes batches, each on its own with
    // sendTo where it does not. Within a batch, a run of datagrams to the
    // same destination with the same length goes as one segmented message
    // where the system takes those (DatagramBatch); the datagrams on the
    // wire are the same. Returns how many the socket took; one it refused
    // is reported as sendTo reports it.
    static constexpr int MaxBatch = 64;
    int sendEach(const OutgoingDatagram* datagrams, int count);
    // The call that hands a batch to the system (sendmmsg's form). A test
    // puts one in its place that refuses batches, or only segmented
    // messages, as a system without them does; null puts the system's back.
    // Returns the one it replaces. Either way the next batch tries the call
    // again, segmented.
    using BatchSend = int (*)(int descriptor, ::mmsghdr* messages, unsigned int count, int flags);
    static BatchSend installBatchSend(BatchSend call);
    // Whether the system knows segmented messages on a socket at all. One
    // that does not would ignore the request and send a run as one long
    // datagram, so the question comes before the first segmented message.
    // A test puts an answer in its place as installBatchSend does; null
    // puts the system's back, and the next batch asks again.
    using SegmentCheck = bool (*)(int descriptor);
    static SegmentCheck installSegmentCheck(SegmentCheck check);

    // Reads the next pending datagram into buffer (at most size bytes; the
    // rest of a longer datagram is lost). False when nothing is pending or
    // the read failed; *received is the number of bytes stored.
    //
    // It always tries the read, also when nothing is pending: the socket
    // signals readyRead once and then waits for a read before it signals
    // again, and a signal that comes after the datagrams were taken
    // elsewhere would leave it waiting for good. The read that finds the
    // socket empty ends that wait, so a reader that reads until this
    // returns false never leaves the socket silent. (Datagrams are read
    // straight from the system, for the drop count that comes with them;
    // only a read through the socket ends its wait, and that is the read
    // that finds it empty. A reader that stops early must come back.)
    bool receive(char* buffer, qint64 size, QHostAddress* sender, qint64* received);

    // The system drops datagrams that arrive while the receive queue is
    // full, before the program sees them; a reply that was awaited may be
    // among them. The system's running count of such drops comes with the
    // datagrams read after them: a mark taken now, and whether that count
    // has changed since a mark. (Where the system does not report drops,
    // none are ever seen.)
    // A read whose control messages did not all fit, and a bind (which
    // leaves the old queue behind), count as drops: whether any datagram
    // was lost is unknown then.
    quint32 dropMark() const { return lossEvents; }
    bool droppedSince(quint32 mark) const { return lossEvents != mark; }

    // When the datagram read last arrived, on monotonicMs's clock: the
    // system's own time stamp where it gives one (so a reader that was busy
    // still knows how soon an answer came), otherwise the time of the read.
    qint64 lastArrivalMs() const { return arrivedAtMs; }
    // Milliseconds on the monotonic clock (the one QElapsedTimer uses).
    static qint64 monotonicMs();

    // The interface's address as recorded at the last successful bind. It
    // deliberately hides the socket's own localAddress(): after a failed
    // rebind the socket is unbound, yet discovery goes on with the
    // interface that was chosen before.
    QHostAddress localAddress() const { return interfaceAddress; }
    QHostAddress broadcastAddress() const { return broadcastAddr; }
    // Host order; 0 until bound to an interface.
    quint32 netmask() const { return netmaskValue; }

private:
    // The address a text names; false when it names none.
    bool destinationFor(const char* address, quint32* destination);
    // Whether datagrams can go straight to the system: the socket is bound
    // to an IPv4 address. Otherwise they take the socket's own way, which
    // binds an unbound socket first. Also asks the system to report drops
    // on a socket just bound.
    void noteBinding();
    // A read straight from the system, which also gives the drop count;
    // false when nothing was read this way.
    bool receiveDirectly(char* buffer, qint64 size, QHostAddress* sender, qint64* received);
#ifdef Q_OS_UNIX
    // A system time stamp (wall clock) as a time on monotonicMs's clock.
    static qint64 arrivalFromStamp(const ::timeval& stamp);
#endif
    // After the system said its send buffer is full: waits until it takes
    // more, within what is left of the wait budget. False when the budget
    // is spent or the wait ended without room.
    bool waitForRoom();
    // Counts datagrams the socket did not send, for the reason given, and
    // warns about them at most once per second.
    void noteRefused(int datagrams, const QString& why);

    QHostAddress interfaceAddress;
    QHostAddress broadcastAddr;
    quint32 netmaskValue;
    bool sendsDirectly;
    bool readsDirectly;
    // The system's drop count as last read on this socket, and the losses
    // seen since the socket was made (see dropMark).
    quint32 systemDropCount;
    quint32 lossEvents;
    qint64 arrivedAtMs;

    // The DMX path sends to the same address many times a second; the text
    // is read once. The cache starts with the empty text, which is no
    // address.
    char cachedText[32];
    quint32 cachedDestination;
    bool cachedReadable;

    // The socket's descriptor, where every batch reads it: taken after each
    // bind (the only place it changes, as for sendsDirectly) and dropped
    // when the socket closes.
    int descriptor;
    QMetaObject::Connection closing;
    // The send buffer asked for since the last bind; 0: the system's.
    qint64 sendBufferAsked;
    // The current wait window: when it began (monotonic nanoseconds) and
    // how long the socket has waited in it.
    qint64 waitWindowStartNs;
    qint64 waitedInWindowNs;
    quint64 refusedCount;
    DroppedReplyLog refusals;
};

} // namespace ZRRigcore

#endif
