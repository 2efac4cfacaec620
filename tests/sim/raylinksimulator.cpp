/*
 * Simulates a network of Raylink supplies on UDP port 6038 and records what reaches them. A
 * datagram comes in through a supply's own socket or through the shared listener, where
 * takeOnListener() decides which supplies answer. Both ways end in recordDatagram(), which appends
 * to one list and announces the position by signal. The queries read that list, and the waiting
 * methods run an event loop until it meets a condition.
 */
#include "raylinksimulator.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace Verdalo {
namespace Testing {

namespace {
const quint16 RaylinkPort = 6038;
const int DiscoverType = 0x0001;
const int SetIPType = 0x0003;
const int ListenerBufferBytes = 4 << 20;
} // namespace

RaylinkSimulator::RaylinkSimulator(QObject* parent)
    : QObject(parent)
{
    connect(&listener, &QUdpSocket::readyRead, this, &RaylinkSimulator::readBroadcasts);
}

bool RaylinkSimulator::listen()
{
    // Sharing the address lets supplies bind the same port at their own addresses beside this
    // socket. The buffer size is set after bind(), since before it there is no socket to set it
    // on.
    if (listener.bind(QHostAddress(QHostAddress::AnyIPv4), RaylinkPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        // The listener receives for every supply on it, so a whole tick
        // arrives before it reads, and datagrams the sender handed over as
        // one segmented message take more of the buffer each than single
        // ones: the system's default holds too few of them. The kernel caps
        // the request at what the system allows.
        listener.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ListenerBufferBytes);
        return true;
    }
    lastError = listener.errorString();
    return false;
}

SimulatedSupply* RaylinkSimulator::addSupply(const SupplyConfig& config, SupplySocket socket)
{
    // The index is the supply's place in the list, and the supply is appended only once its socket
    // works, so after a failed bind the next one gets the same index.
    auto* supply = new SimulatedSupply(
        supplies.size(), config, [this](const ReceivedDatagram& datagram) { recordDatagram(datagram); }, this);
    if (socket == ListenerSocket) {
        supply->shareSocket(&listener);
        onListener.insert(config.address.toIPv4Address(), supply);
    } else if (!supply->bind()) {
        lastError = supply->errorText();
        delete supply;
        return nullptr;
    }
    supplies.append(supply);
    return supply;
}

SimulatedSupply* RaylinkSimulator::supply(int index) const
{
    return index >= 0 && index < supplies.size() ? supplies.at(index) : nullptr;
}

void RaylinkSimulator::readBroadcasts()
{
    ReceivedDatagram::takeAll(listener, ReceivedDatagram::ListenerIndex, [this](ReceivedDatagram& datagram) {
        takeOnListener(datagram);
    });
}

void RaylinkSimulator::takeOnListener(ReceivedDatagram& datagram)
{
    // Supplies on the shared socket are found by destination address; for an address not in the
    // map value() gives null and the datagram is handled as a broadcast. The receiver is set
    // before recording, so that the record names the supply.
    if (SimulatedSupply* addressed = onListener.value(datagram.destination.toIPv4Address())) {
        datagram.receiver = addressed->index();
        recordDatagram(datagram);
        addressed->answer(datagram);
        return;
    }
    recordDatagram(datagram);
    // Of the broadcasts only discovery asks for an answer, and every
    // supply on the network that is switched on gives one.
    if (datagram.type() == DiscoverType) {
        for (SimulatedSupply* supply : supplies) {
            if (supply->config().answersDiscovery)
                supply->answer(datagram);
        }
    }
    // A new address reaches every supply; the one it names moves.
    if (datagram.type() == SetIPType) {
        // answer() can change a supply's address, so the map is emptied and filled again from the
        // configurations as they stand afterwards. Supplies with sockets of their own stay out of
        // it.
        onListener.clear();
        for (SimulatedSupply* supply : supplies) {
            supply->answer(datagram);
            if (supply->sharesSocket())
                onListener.insert(supply->config().address.toIPv4Address(), supply);
        }
    }
}

void RaylinkSimulator::recordDatagram(const ReceivedDatagram& datagram)
{
    received.append(datagram);
    // The position is an index into received and holds until a slot clears the list.
    emit datagramRecorded(received.size() - 1);
}

QList<ReceivedDatagram> RaylinkSimulator::datagramsOfType(quint16 type) const
{
    QList<ReceivedDatagram> matching;
    for (const ReceivedDatagram& datagram : received) {
        if (datagram.type() == type)
            matching.append(datagram);
    }
    return matching;
}

QList<ReceivedDatagram> RaylinkSimulator::datagramsReceivedBy(int receiver) const
{
    QList<ReceivedDatagram> matching;
    for (const ReceivedDatagram& datagram : received) {
        if (datagram.receiver == receiver)
            matching.append(datagram);
    }
    return matching;
}

int RaylinkSimulator::countOfType(int type) const
{
    if (type < 0)
        return received.size();
    int count = 0;
    for (const ReceivedDatagram& datagram : received) {
        if (datagram.type() == type)
            ++count;
    }
    return count;
}

namespace {

// Frame::parse() serves as the filter: datagrams it refuses are skipped, and the frames keep the
// order of arrival.
template <typename Frame>
QList<Frame> framesOf(const QList<ReceivedDatagram>& received)
{
    QList<Frame> frames;
    for (const ReceivedDatagram& datagram : received) {
        Frame frame;
        if (Frame::parse(datagram, &frame))
            frames.append(frame);
    }
    return frames;
}

} // namespace

QList<DmxOutFrame> RaylinkSimulator::dmxOutFrames() const
{
    return framesOf<DmxOutFrame>(received);
}

QList<PortOutFrame> RaylinkSimulator::portOutFrames() const
{
    return framesOf<PortOutFrame>(received);
}

bool RaylinkSimulator::runUntilRecorded(const std::function<bool()>& done, int timeoutMs)
{
    // The condition may hold already, and then no further signal might come to end the loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The connection ends with the local loop, so done is not called after this method has
    // returned.
    connect(this, &RaylinkSimulator::datagramRecorded, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.start(timeoutMs);
    loop.exec();
    // Asked again so that the result is right whether the condition or the deadline ended the
    // loop.
    return done();
}

// Counts from the whole record, not just what arrives during the call: with 2 matching datagrams
// recorded and a count of 3, one more is enough.
bool RaylinkSimulator::waitForDatagrams(int count, int type, int timeoutMs)
{
    return runUntilRecorded([&] { return countOfType(type) >= count; }, timeoutMs);
}

QList<ReceivedDatagram> RaylinkSimulator::broadcastsOfType(quint16 type) const
{
    QList<ReceivedDatagram> matching;
    for (const ReceivedDatagram& datagram : received) {
        if (datagram.type() == type && datagram.receiver == ReceivedDatagram::ListenerIndex)
            matching.append(datagram);
    }
    return matching;
}

bool RaylinkSimulator::waitForBroadcasts(int count, quint16 type, int timeoutMs)
{
    return runUntilRecorded([&] { return broadcastsOfType(type).size() >= count; }, timeoutMs);
}

// Waits until a supply has read what was sent to it earlier: the marker is read after the
// datagrams already queued on the same socket. False for an unknown index, a failed send or a
// timeout.
bool RaylinkSimulator::flush(int supplyIndex, int timeoutMs)
{
    const SimulatedSupply* target = supply(supplyIndex);
    if (!target)
        return false;
    // Without the Raylink magic a supply records the marker and ignores it.
    const QByteArray marker = QByteArray("verdalo-sim-flush-") + QByteArray::number(++markersSent);
    // The running number makes each marker different, so one that arrives late from a timed-out
    // call does not satisfy the next.
    if (markerSocket.writeDatagram(marker, target->config().address, RaylinkPort) != marker.size())
        return false;
    const auto isMarker = [&](const ReceivedDatagram& datagram) {
        return datagram.receiver == supplyIndex && datagram.data == marker;
    };
    runUntilRecorded([&] { return std::any_of(received.cbegin(), received.cend(), isMarker); }, timeoutMs);
    const auto it = std::find_if(received.begin(), received.end(), isMarker);
    if (it == received.end())
        return false;
    // The marker is taken out again so that it does not show up in later counts and lists.
    received.erase(it);
    return true;
}

} // namespace Testing
} // namespace Verdalo
