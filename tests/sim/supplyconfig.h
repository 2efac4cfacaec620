#ifndef VERDALO_SIM_SUPPLYCONFIG_H
#define VERDALO_SIM_SUPPLYCONFIG_H

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// One fixture behind a simulated supply's output.
struct SimulatedFixture
{
    quint32 serial = 0;
    // Reported in a fixture-size list (BlinkScan2 entries of kind 2).
    quint32 sizeInNodes = 1;
    // The fixture's settings as BlinkEERead answers them, 256 bytes.
    QByteArray eeprom = QByteArray(256, '\0');
    // Set by an entry frame with the right unlock payload, cleared by a
    // reset frame: only then does the fixture take EEPROM writes.
    bool advancedMode = false;

    // What a fixture of the plain models, RGB by its serial, takes in the
    // universe with the settings withAddress gives it.
    static const int PlainFootprint = 3;

    // A fixture with a plausible EEPROM: firmware version 3, the DMX
    // address at 0x40/0x41 as the fixture stores it (0 is the first
    // channel, shown as 1), full fixture (not half), 8-bit, colour-control
    // mode 0 (RGBAW in, for the models that read it).
    static SimulatedFixture withAddress(quint32 serial, quint16 storedAddress);
    void setByte(int address, quint8 value) { eeprom[address] = char(value); }
    quint8 byte(int address) const { return quint8(eeprom.at(address)); }
    // The DMX address as stored at 0x40/0x41 (0 is the first channel).
    int storedAddress() const { return byte(0x40) << 8 | byte(0x41); }
};

// One output of a simulated supply.
struct SimulatedPort
{
    quint8 number = 1;
    // 0 "Null", 1 "DMX (discoverable)", 2 "DMX", 3 "Lumavet". A BlinkScan2
    // lists serials for type 1 and fixture sizes for type 3.
    quint8 type = 1;
    QList<SimulatedFixture> fixtures;
};

// Everything a simulated supply reports about itself.
struct SupplyConfig
{
    QHostAddress address;          // a 10.1.x.y address of the namespace
    QByteArray mac = QByteArray(6, '\0');
    quint32 serial = 0;
    quint32 universe = 0;
    QByteArray name;               // the id text of the discovery reply
    QByteArray versionText;
    quint16 protocolVersion = 2;   // 1: DmxOut and BlinkScan; 2: PortOut, DiscoverPorts, BlinkScan2
    // A supply that is switched off or unplugged leaves a Discover
    // unanswered, broadcast or sent to it; it still records them.
    bool answersDiscovery = true;
    QList<SimulatedPort> ports;
    QHash<quint16, quint32> variables; // answered by GetValue, written by SetValue
    // A supply that takes a new address from SetIP (naming its MAC) moves
    // there; off by default, so a test that sends SetIP finds the supply
    // where it left it.
    bool followsSetIP = false;
    // SetIP, SetName and SetUniverse are obeyed only with this word.
    quint32 guardWord = 0xDEADBEEFu;
    // The fixtures enter advanced mode only on an entry frame carrying this
    // payload (the library's default setting).
    QByteArray unlockPayload = QByteArray::fromHex("55AA5AA5C33C");

    // Supply number n (from 1): address 10.1.1.n, MAC 02:52:4C:00:01:nn,
    // serial 0x80000000 + n, name "Sim Supply n", the given protocol, two
    // discoverable outputs with fixturesPerPort plain fixtures each, one
    // after the other from the first channel across the outputs.
    static SupplyConfig numbered(int n, quint16 protocolVersion = 2, int portCount = 2, int fixturesPerPort = 2);
    // Supply n (from 0) of a large network, apart from the numbered ones:
    // address 10.1.(2 + n / 250).(1 + n % 250), MAC 02:52:4D followed by
    // n in three bytes, serial 0x80100000 + n, name "Bulk Supply n",
    // protocol 2, one discoverable output without fixtures.
    static SupplyConfig inBulk(int n);
};

} // namespace Testing
} // namespace Verdalo

#endif
