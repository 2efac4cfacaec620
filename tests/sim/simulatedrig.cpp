/*
 * Runs the real device library against simulated supplies and turns its asynchronous UDP exchanges
 * into calls that return once the library has caught up. start() has to come first: it opens the
 * simulator and records the host and port the endpoint sends from, which announce() and settle()
 * then use as their target. The waiting rests on settle(), which flushes a supply, sends a
 * numbered marker reply and waits until the endpoint signals that marker. The discovery calls are
 * built on it, and a discovery broadcast also refreshes the recorded endpoint.
 */
#include "simulatedrig.h"

#include "raylink/raylink.h"
#include "raylink/raylinkfactory.h"
#include "rigcore.h"

#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QtEndian>

namespace Verdalo {
namespace Testing {

namespace {

const quint16 PortOutSyncType = 0x0109;
const quint16 DiscoverType = 0x0001;
const int WaitMs = 5000;

QByteArray variableReply(const SupplyConfig& config, quint16 id, quint32 value)
{
    QByteArray out(20, '\0');
    qToLittleEndian<quint32>(0x4ADC0104u, out.data());
    qToLittleEndian<quint16>(1, out.data() + 4);
    qToLittleEndian<quint16>(0x0106, out.data() + 6);
    qToBigEndian<quint32>(config.address.toIPv4Address(), out.data() + 8);
    qToLittleEndian<quint16>(id, out.data() + 12);
    qToLittleEndian<quint32>(value, out.data() + 16);
    return out;
}

} // namespace

bool SimulatedRig::start()
{
    if (!sim.listen()) {
        lastError = sim.errorText();
        return false;
    }
    facade();
    return learnEndpoint();
}

ZRRigcore::Rigcore& SimulatedRig::facade()
{
    return ZRRigcore::Rigcore::Instance();
}

ZRRigcore::RaylinkFactory& SimulatedRig::factory()
{
    return *facade().findChild<ZRRigcore::RaylinkFactory*>();
}

ZRRigcore::Raylink& SimulatedRig::endpoint()
{
    return *factory().findChild<ZRRigcore::Raylink*>();
}

bool SimulatedRig::learnEndpoint()
{
    // Earlier syncs stay in the simulator's record, so the wait is for one more than it held
    // before the send: with 2 recorded, for the third. Counted after the send, the new one could
    // be included and the wait would be for a fourth.
    const int before = sim.countOfType(PortOutSyncType);
    if (!facade().sendPortOutSync() || !sim.waitForDatagrams(before + 1, PortOutSyncType)) {
        lastError = QStringLiteral("the endpoint's sync request did not arrive");
        return false;
    }
    const ReceivedDatagram sync = sim.datagramsOfType(PortOutSyncType).last();
    endpointHost = sync.sender;
    endpointPortNumber = sync.senderPort;
    return true;
}

SupplyConfig SimulatedRig::nextSupply(quint32 serial, const QByteArray& versionText, quint16 protocolVersion)
{
    SupplyConfig config = SupplyConfig::numbered(++supplyNumber, protocolVersion);
    config.serial = serial;
    config.versionText = versionText;
    return config;
}

SimulatedSupply* SimulatedRig::addSupply(const SupplyConfig& config)
{
    SimulatedSupply* supply = sim.addSupply(config);
    if (!supply)
        lastError = sim.errorText();
    return supply;
}

SimulatedSupply* SimulatedRig::addTwin(const SupplyConfig& original, bool answers)
{
    SupplyConfig twin = original;
    twin.address = QHostAddress(quint32(0x0A010300u + quint32(++twinNumber)));
    twin.answersDiscovery = answers;
    return addSupply(twin);
}

int SimulatedRig::raylinkDeviceCount()
{
    int count = 0;
    for (int uid : facade().listDevices())
        count += facade().getDeviceProperty(uid, "interface_type").toUInt() == 1 ? 1 : 0;
    return count;
}

bool SimulatedRig::settle(SimulatedSupply* supply)
{
    if (!supply || !sim.flush(supply->index()))
        return false;
    // Sent from the supply's socket behind its replies, so it is read after
    // them.
    const quint32 marker = ++markersSent;
    // The spy must exist before the marker is sent, as it records only what is emitted during its
    // lifetime.
    QSignalSpy replies(&endpoint(), &ZRRigcore::Raylink::signalDeviceVariableReply);
    if (!supply->sendDatagram(variableReply(supply->config(), MarkerVariable, marker), endpointHost,
                              endpointPortNumber))
        return false;
    // The number is compared as well as the id, so a late marker from an earlier settle() that
    // timed out does not end this one.
    const auto markerArrived = [&] {
        for (const QList<QVariant>& reply : qAsConst(replies)) {
            if (reply.at(1).toUInt() == MarkerVariable && reply.at(2).toUInt() == marker)
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(WaitMs);
    // Any variable reply ends wait(), so the record is searched again after each one. The 5000 ms
    // cover the whole loop, not each wait.
    while (!markerArrived()) {
        if (deadline.hasExpired() || !replies.wait(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

bool SimulatedRig::announce(SimulatedSupply* supply)
{
    if (!supply || !supply->sendDatagram(supply->discoverResponse(), endpointHost, endpointPortNumber))
        return false;
    // First the reply itself, then the supply's answer to the output listing
    // it makes the library ask for.
    return settle(supply) && settle(supply);
}

bool SimulatedRig::discoverAll()
{
    const int before = discoverRequests();
    return facade().queryDevices() && awaitDiscovery(before);
}

int SimulatedRig::discoverRequests() const
{
    // Broadcasts only: the library also asks single supplies.
    return sim.broadcastsOfType(DiscoverType).size();
}

bool SimulatedRig::awaitDiscovery(int requestsBefore)
{
    // Once the broadcast is recorded every supply has answered it.
    if (!sim.waitForBroadcasts(requestsBefore + 1, DiscoverType))
        return false;
    // The endpoint may have been rebound since it was last seen (the
    // program chooses its network interface before it discovers).
    const ReceivedDatagram discover = sim.broadcastsOfType(DiscoverType).last();
    endpointHost = discover.sender;
    endpointPortNumber = discover.senderPort;
    for (int i = 0; i < sim.supplyCount(); ++i) {
        SimulatedSupply* supply = sim.supply(i);
        if (supply->config().answersDiscovery && !(settle(supply) && settle(supply)))
            return false;
    }
    return true;
}

int SimulatedRig::discover(const SupplyConfig& config)
{
    QSignalSpy announced(&facade(), &ZRRigcore::Rigcore::discoveredDevice);
    // addSupply() may give null, which announce() turns into false. Two announcements count as a
    // failure just as none does.
    if (!announce(addSupply(config)) || announced.count() != 1)
        return -1;
    return announced.first().first().toInt();
}

int SimulatedRig::uidOf(quint32 serial)
{
    const QList<int> uids = facade().listDevices();
    for (int uid : uids) {
        // A twin has its original's serial number; with both registered, the first in
        // listDevices() order is taken.
        if (facade().getDeviceProperty(uid, QStringLiteral("serial_number")).toULongLong() == serial)
            return uid;
    }
    return -1;
}

} // namespace Testing
} // namespace Verdalo
