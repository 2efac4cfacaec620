#ifndef VERDALO_SIM_SIMULATEDSUPPLY_H
#define VERDALO_SIM_SIMULATEDSUPPLY_H

#include "receiveddatagram.h"
#include "supplyconfig.h"

#include <QObject>
#include <QUdpSocket>

#include <functional>

namespace Verdalo {
namespace Testing {

// One simulated Raylink supply: a UDP socket on its own address, port 6038,
// that answers requests the way a supply does, from that socket. Every
// datagram it receives is handed to the recorder first.
//
// A supply of a large network can go without a socket of its own: the
// simulator's listener then hands it what arrives for its address, and it
// answers through the listener, still from its own address. Requests that do not
// carry the Raylink magic or are too short for their fields are recorded and
// otherwise ignored, as a device would ignore them.
class SimulatedSupply : public QObject
{
    Q_OBJECT

public:
    using Recorder = std::function<void(const ReceivedDatagram&)>;

    SimulatedSupply(int index, const SupplyConfig& config, Recorder recorder, QObject* parent = nullptr);

    // Binds config().address:6038 beside the simulator's broadcast listener.
    bool bind();
    // Answers through the given socket, which receives for it, instead.
    void shareSocket(QUdpSocket* listener) { shared = listener; }
    bool sharesSocket() const { return shared != nullptr; }
    QString errorText() const { return socket.errorString(); }

    int index() const { return supplyIndex; }
    // Tests may change what the supply reports between requests.
    SupplyConfig& config() { return settings; }
    const SupplyConfig& config() const { return settings; }

    // Answers one request, whichever socket received it.
    void answer(const ReceivedDatagram& request);
    // Sends any bytes from this supply's socket, for replies a test builds
    // itself.
    bool sendDatagram(const QByteArray& data, const QHostAddress& to, quint16 port);

    // The replies the supply would send for its current configuration.
    QByteArray discoverResponse() const;
    QByteArray discoverPortsResponse() const;
    QList<QByteArray> blinkScanResponses() const;
    QList<QByteArray> blinkScan2Responses() const;

private Q_SLOTS:
    void readPending();

private:
    QByteArray replyHeader(quint16 type) const;
    void reply(const ReceivedDatagram& request, const QByteArray& data);
    const SimulatedFixture* findFixture(quint32 serial) const;
    void answerEERead(const ReceivedDatagram& request);
    void answerGetValue(const ReceivedDatagram& request);
    void obeySetValue(const ReceivedDatagram& request);
    // Moves the supply to the new address when the request names its MAC.
    void obeySetIP(const ReceivedDatagram& request);
    void obeySetName(const ReceivedDatagram& request);
    void obeySetUniverse(const ReceivedDatagram& request);
    // Channel data goes out on the outputs, where the fixtures pick up the
    // programming frames among it.
    void putOnOutputs(const ReceivedDatagram& request);

    int supplyIndex;
    SupplyConfig settings;
    Recorder record;
    QUdpSocket socket;
    QUdpSocket* shared = nullptr;
};

} // namespace Testing
} // namespace Verdalo

#endif
