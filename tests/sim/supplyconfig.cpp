/*
 * Derives whole supply configurations from a single number, so that a test can predict each
 * address and serial. numbered() gives its outputs fixtures made by withAddress(), which writes a
 * start address and fixed settings into an EEPROM image; inBulk() leaves its one output empty.
 */
#include "supplyconfig.h"

namespace Verdalo {
namespace Testing {

namespace {

const int UniverseChannels = 512;

} // namespace

SimulatedFixture SimulatedFixture::withAddress(quint32 serial, quint16 storedAddress)
{
    SimulatedFixture fixture;
    fixture.serial = serial;
    fixture.setByte(0x05, 3);
    // High byte first, as storedAddress() reads it back: 300 is 0x012C, stored as 0x01 and 0x2C.
    fixture.setByte(0x40, quint8(storedAddress >> 8));
    fixture.setByte(0x41, quint8(storedAddress));
    fixture.setByte(0x35, 0);
    fixture.setByte(0x6E, 1);
    fixture.setByte(0xC0, 0);
    fixture.setByte(0xC2, 1);
    fixture.setByte(0xCB, 1);
    return fixture;
}

SupplyConfig SupplyConfig::numbered(int n, quint16 protocolVersion, int portCount, int fixturesPerPort)
{
    SupplyConfig config;
    config.address = QHostAddress(quint32(0x0A010100u + quint32(n)));
    config.mac = QByteArray::fromHex("02524C0001") + QByteArray(1, char(n));
    config.serial = 0x80000000u + quint32(n);
    config.universe = quint32(n);
    config.name = "Sim Supply " + QByteArray::number(n);
    config.versionText = "Simulated supply #RVN-000000-00 R:01";
    config.protocolVersion = protocolVersion;
    for (int p = 1; p <= portCount; ++p) {
        SimulatedPort port;
        port.number = quint8(p);
        port.type = 1;
        for (int k = 0; k < fixturesPerPort; ++k) {
            // Supply, output and position each have their own byte: n = 3, p = 2, k = 0 gives
            // 0x12030201. More than 255 fixtures on an output would spill into the output's byte.
            const quint32 serial = 0x12000000u | (quint32(n & 0xFF) << 16) | (quint32(p) << 8) | quint32(k + 1);
            // Past the universe's last channel they start over.
            const int place = ((p - 1) * fixturesPerPort + k) % (UniverseChannels / SimulatedFixture::PlainFootprint);
            // A universe has 512 / 3 = 170 places, numbered 0 to 169. With two fixtures per
            // output, the first one on output 2 gets place 2 and address 6; place 169 starts at
            // 507.
            port.fixtures.append(SimulatedFixture::withAddress(serial, quint16(SimulatedFixture::PlainFootprint * place)));
        }
        config.ports.append(port);
    }
    return config;
}

SupplyConfig SupplyConfig::inBulk(int n)
{
    SupplyConfig config;
    config.address = QHostAddress(0x0A010000u + quint32(2 + n / 250) * 256u + quint32(1 + n % 250));
    const char mac[] = {'\x02', '\x52', '\x4D', char(n >> 16), char(n >> 8), char(n)};
    config.mac = QByteArray(mac, sizeof(mac));
    config.serial = 0x80100000u + quint32(n);
    config.universe = quint32(n);
    config.name = "Bulk Supply " + QByteArray::number(n);
    config.versionText = "Simulated supply #RVN-000000-00 R:01";
    SimulatedPort port;
    port.number = 1;
    port.type = 1;
    config.ports.append(port);
    return config;
}

} // namespace Testing
} // namespace Verdalo
