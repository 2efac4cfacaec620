#ifndef VERDALO_SIM_SIMULATEDRIG_H
#define VERDALO_SIM_SIMULATEDRIG_H

#include "raylinksimulator.h"
#include "supplyconfig.h"

#include <QHostAddress>
#include <QString>

namespace ZRRigcore {
class Raylink;
class RaylinkFactory;
class Rigcore;
}

namespace Verdalo {
namespace Testing {

// The device library's facade, with its real Raylink factory and endpoint,
// beside a network of simulated supplies: for tests that go through the
// whole Raylink path. The facade is the process's one instance, so
// everything a test adds stays for the rest of the process; each supply
// gets a number of its own (address, MAC and serial follow from it).
class SimulatedRig
{
public:
    // Binds the simulator's listener, creates the facade and learns where
    // its endpoint receives. False, with errorText(), when that fails.
    bool start();
    QString errorText() const { return lastError; }

    RaylinkSimulator& simulator() { return sim; }
    ZRRigcore::Rigcore& facade();
    ZRRigcore::RaylinkFactory& factory();
    ZRRigcore::Raylink& endpoint();

    // SupplyConfig::numbered with the next free number, reporting the given
    // serial number and version text.
    SupplyConfig nextSupply(quint32 serial, const QByteArray& versionText, quint16 protocolVersion = 2);
    SimulatedSupply* addSupply(const SupplyConfig& config);
    // Another host that reports exactly what the supply of that config
    // reports (MAC address, serial number, texts) from an address of its
    // own (10.1.3.x, counting up); it answers a Discover only when answers
    // is true.
    SimulatedSupply* addTwin(const SupplyConfig& original, bool answers);

    // The devices the library keeps for Raylink controllers.
    int raylinkDeviceCount();

    // The supply sends its discovery reply to the endpoint unasked, as it
    // would answer a Discover; returns once the library has handled it and
    // the supply's answer to the output listing that follows.
    bool announce(SimulatedSupply* supply);
    // The facade's queryDevices, and its result; returns once the library
    // has handled the answers of every supply that answers discovery, and
    // their answers to the output listing that follows.
    bool discoverAll();
    // The same wait for a discovery that someone else started (the program
    // under test): requestsBefore is discoverRequests() from before it. The
    // endpoint's address is taken anew from the discovery request.
    int discoverRequests() const;
    bool awaitDiscovery(int requestsBefore);
    // addSupply and announce: the uid of the device the facade announced
    // for it, -1 when it announced none.
    int discover(const SupplyConfig& config);
    // The uid of the registered device with this serial number, -1 if none.
    int uidOf(quint32 serial);

    // Returns once every reply to what the library has sent the supply so
    // far has been handled by the endpoint.
    bool settle(SimulatedSupply* supply);
    // The endpoint's address and port, learnt from a sync request it sends
    // now (again after its socket has been rebound).
    bool learnEndpoint();
    QHostAddress endpointAddress() const { return endpointHost; }
    quint16 endpointPort() const { return endpointPortNumber; }

    // A device-variable reply that no device class keeps: settle() sends it
    // behind the supply's replies and waits for it.
    static const quint16 MarkerVariable = 0xFFFF;

private:
    RaylinkSimulator sim;
    QHostAddress endpointHost;
    quint16 endpointPortNumber = 0;
    int supplyNumber = 0;
    int twinNumber = 0;
    quint32 markersSent = 0;
    QString lastError;
};

} // namespace Testing
} // namespace Verdalo

#endif
