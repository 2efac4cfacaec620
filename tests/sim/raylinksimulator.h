#ifndef VERDALO_SIM_RAYLINKSIMULATOR_H
#define VERDALO_SIM_RAYLINKSIMULATOR_H

#include "receiveddatagram.h"
#include "simulatedsupply.h"
#include "supplyconfig.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <functional>

namespace Verdalo {
namespace Testing {

// A network of simulated Raylink supplies inside the private namespace.
// A listener on 0.0.0.0:6038 takes the broadcasts (every supply answers a
// broadcast Discover from its own socket); each supply has its own socket
// on its own 10.1.x.y:6038 for unicast requests. Every datagram that reaches
// the listener or a supply is recorded byte for byte with its sender, its
// destination and its receiver.
//
// Driven by the Qt event loop of the thread that creates it, so it can sit
// in the same process as the library under test.
class RaylinkSimulator : public QObject
{
    Q_OBJECT

public:
    explicit RaylinkSimulator(QObject* parent = nullptr);

    // Binds the broadcast listener; false (see errorText) when that fails.
    bool listen();
    QString errorText() const { return lastError; }

    enum SupplySocket {
        OwnSocket,
        // Without a socket of its own: the listener receives and sends for
        // it, so that a network of thousands does not cost as many sockets
        // (each of which the event loop would poll on every pass).
        ListenerSocket,
    };

    // Adds and binds a supply; null when its address cannot be bound.
    SimulatedSupply* addSupply(const SupplyConfig& config, SupplySocket socket = OwnSocket);
    SimulatedSupply* supply(int index) const;
    int supplyCount() const { return supplies.size(); }


    const QList<ReceivedDatagram>& datagrams() const { return received; }
    QList<ReceivedDatagram> datagramsOfType(quint16 type) const;
    // receiver: ReceivedDatagram::ListenerIndex or a supply's index.
    QList<ReceivedDatagram> datagramsReceivedBy(int receiver) const;
    int countOfType(int type) const; // -1 counts every datagram
    QList<DmxOutFrame> dmxOutFrames() const;
    QList<PortOutFrame> portOutFrames() const;
    void clearDatagrams() { received.clear(); }

    // Runs the event loop until at least count datagrams of the type (any
    // type for -1) have been recorded, or until timeoutMs have passed.
    bool waitForDatagrams(int count, int type = -1, int timeoutMs = 5000);
    // The broadcasts of the type that reached the listener, and the wait
    // for count of them: the library sends some requests both ways.
    QList<ReceivedDatagram> broadcastsOfType(quint16 type) const;
    bool waitForBroadcasts(int count, quint16 type, int timeoutMs = 5000);
    // Sends a marker from the simulator's own socket to a supply and runs the
    // event loop until the supply has recorded it, so that every datagram
    // sent to that supply before the call has been recorded (and answered)
    // too. The marker is not kept in datagrams().
    bool flush(int supplyIndex = 0, int timeoutMs = 5000);

Q_SIGNALS:
    // The datagram at this position of datagrams() has just been recorded.
    void datagramRecorded(int position);

private Q_SLOTS:
    void readBroadcasts();

private:
    // A datagram the listener took: for a supply that shares its socket, a
    // discovery or a new address for every supply, or only recorded.
    void takeOnListener(ReceivedDatagram& datagram);
    void recordDatagram(const ReceivedDatagram& datagram);
    // Runs the event loop until done() holds after a datagram was recorded,
    // or until timeoutMs have passed; returns done().
    bool runUntilRecorded(const std::function<bool()>& done, int timeoutMs);

    QUdpSocket listener;
    QUdpSocket markerSocket;
    quint32 markersSent = 0;
    QList<SimulatedSupply*> supplies;
    // The supplies the listener receives for, by address.
    QHash<quint32, SimulatedSupply*> onListener;
    QList<ReceivedDatagram> received;
    QString lastError;
};

} // namespace Testing
} // namespace Verdalo

#endif
