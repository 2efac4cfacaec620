// Outputs and fixtures of a Raylink device: discovering them, reading fixture
// settings from the fixtures' EEPROM through the supply, and writing them
// through the fixture programmer.

#include "raylink/raylinkdevice.h"

#include "fixture.h"
#include "fixtureeeprom.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkfixtureprogrammer.h"

#include <QVarLengthArray>

namespace ZRRigcore {

namespace {

// Set on an output when a scan reply lists serial numbers for it. Outputs known only from a plain
// count, or assumed for protocol 1, get LumavetPortType instead.
const uchar DiscoverablePortType = 1;
const uchar LumavetPortType = 3;
// Holds for assumed protocol-1 outputs only until discoverLights sets the counts to 0 and the scan
// replies fill them again.
const uint DefaultNodeCount = 170;

// Protocol-1 supplies in this serial range drive a second output.
const quint64 TwoOutputSerialFirst = 0x30000000u;
// The last serial still belongs to the range: 0x3000FFFF has two outputs, 0x30010000 has one.
const quint64 TwoOutputSerialLast = 0x3000FFFFu;
// Supplies in this range answer a fixture scan with two zero counts when
// they have nothing new to say; the counts they reported before still hold.
const quint64 SilentCountSerialFirst = 0x39000000u;
const quint64 SilentCountSerialLast = 0x39FFFFFFu;

using FixtureEeprom::Setting;

// Where the fixture keeps a setting: the same byte the programmer writes.
constexpr quint8 at(Setting setting)
{
    return FixtureEeprom::address(setting);
}

// Both ends count as inside. The comparison is on the full 64 bits, so a serial above 32 bits
// cannot slip into a range by losing its upper half.
bool inRange(quint64 sn, quint64 first, quint64 last)
{
    return sn >= first && sn <= last;
}

} // namespace

// --- outputs and fixture discovery ---------------------------------------

void RaylinkDevice::discoverPorts()
{
    // Must run before deleteAllPorts: it finds the fixtures by walking the outputs, and once those
    // are gone the fixtures could no longer be silenced or deleted.
    retireFixtures();
    deleteAllPorts();
    // The fixtures found earlier went with their outputs, so an earlier fixture scan no longer
    // counts.
    setDiscoveredLights(false);
    // Without a factory or endpoint only the request is skipped; the assumed outputs below are
    // still created for protocol 1.
    if (hasFactoryAndEndpoint())
        endpoint->discoverPorts(address());
    if (protocolVersionValue == 1) {
        // Protocol-1 supplies cannot describe their outputs.
        Port* first = createPort(1);
        first->setNodeCount(DefaultNodeCount);
        first->setPortType(LumavetPortType);
        // A serial of 0x30000012 gets outputs 1 and 2, while 0x30010000 gets output 1 alone. The
        // serial must therefore be stored before the outputs are discovered.
        if (inRange(serial, TwoOutputSerialFirst, TwoOutputSerialLast)) {
            Port* second = createPort(2);
            second->setNodeCount(DefaultNodeCount);
            second->setPortType(LumavetPortType);
        }
    }
}

// Starts a fixture scan and returns without waiting for fixtures. The replies come in later
// through the handleDiscoverFixture methods, which fill the outputs.
void RaylinkDevice::discoverLights()
{
    if (!hasFactoryAndEndpoint())
        return;
    // Set before the request goes out, so it says that a scan was begun, not that its replies have
    // arrived.
    setDiscoveredLights(true);
    // takeScannedSerials adds one for each serial listed, so the counts have to start at 0.
    // Otherwise a second scan of five fixtures would show ten.
    for (Port* port : qAsConst(outputs))
        port->setNodeCount(0);
    if (protocolVersionValue == 1)
        endpoint->blinkScan(address());
    else if (protocolVersionValue == 2)
        endpoint->blinkScan2(address());
}

// Takes a reply that lists the serials of one output. The output index counts from 0: port 2 gives
// index 1, port 3 gives index 2, and ports 0 and 1 both give index 0.
void RaylinkDevice::handleDiscoverFixtureSNResponse(quint32 replyIp, uchar portNum, uchar snCount, quint32* snArray)
{
    if (replyIp != networkAddress())
        return;
    // Without an array the reply is treated as an empty list: the output is still created or
    // marked, but no fixture is added.
    if (!snArray)
        snCount = 0;
    takeScannedSerials(replyIp, portNum, portNum < 2 ? 0 : portNum - 1, snArray, snCount);
}

// A reply with a single serial names no output, so the fixture is put on output 1. It takes the
// same path as a list with one entry.
void RaylinkDevice::handleDiscoverFixtureResponse(quint32 replyIp, quint32 sn)
{
    if (replyIp != networkAddress())
        return;
    takeScannedSerials(replyIp, 1, 0, &sn, 1);
}

// Takes a reply that gives only the number of fixtures on each output. No Fixture objects are
// made, since there are no serials to make them from.
void RaylinkDevice::handleDiscoverFixtureResponse(quint32 replyIp, uchar output1Count, uchar output2Count)
{
    if (replyIp != networkAddress())
        return;
    // For serial 0x39000005 a reply of 0 and 0 changes nothing, while 3 and 0 is stored as it is.
    // Outside the range, two zeros are stored and clear the counts.
    if (output1Count == 0 && output2Count == 0 && inRange(serial, SilentCountSerialFirst, SilentCountSerialLast))
        return;
    setPortTypeForPortNumber(1, LumavetPortType, false);
    setNodeCountForPortNumber(1, output1Count, false);
    setPortTypeForPortNumber(2, LumavetPortType, false);
    setNodeCountForPortNumber(2, output2Count, true);
}

// Common end of the replies that carry serials. The holdUpdates at the start needs its
// releaseUpdates at the end, so a return added in between would have to release as well.
void RaylinkDevice::takeScannedSerials(quint32 replyIp, int portNumber, int outputIndex, const quint32* serials,
                                       int count)
{
    // Every serial of the list counts, but the device changes once.
    holdUpdates();
    // Done before the loop so that the output exists and has its type even when the list is empty.
    if (Port* port = getPortByNumber(portNumber))
        port->setPortType(DiscoverablePortType);
    else
        createPort(portNumber)->setPortType(DiscoverablePortType);

    for (int i = 0; i < count; ++i) {
        // Looked up afresh each time: a receiver of the signals below may
        // have rebuilt the outputs.
        Port* port = getPortByNumber(portNumber);
        if (!port)
            port = createPort(portNumber);
        // Looked up by serial, so a fixture found by an earlier scan keeps its object and the
        // values already read into it.
        Fixture* fixture = port->getFixture(serials[i]);
        if (!fixture) {
            fixture = new Fixture(this, uid, outputIndex, serials[i]);
            // A fixture that the output refuses is not attached, but its serial is still counted
            // and announced below.
            if (!port->addFixture(fixture))
                fixture = nullptr;
        }
        // A fixture already known may have been silenced when a discovery
        // started; being listed again means it is there to answer.
        if (fixture)
            attachFixture(fixture);
        // Counts listed serials, not new fixtures. Two replies for the same output with 3 and 2
        // serials add up to 5 after discoverLights has set the count to 0.
        setNodeCountForPortNumber(portNumber, int(port->nodeCount()) + 1, true);
        Q_EMIT discoveredFixture(replyIp, serials[i]);
    }
    releaseUpdates();
}

// May be called again for a fixture that already listens: the set holds it once, and
// Qt::UniqueConnection refuses a second connection. Without that flag each new scan would make
// every value be relayed once more.
void RaylinkDevice::attachFixture(Fixture* fixture)
{
    // Each fixture connects to its own device only: the endpoint's replies
    // reach it through handleEEPROMReply, so adding or removing one costs
    // the same however many there are.
    listening.insert(fixture);
    // This lets a fixture drive a read of several bytes: on receiving one byte it can ask for the
    // next, and the slot sends that request to the supply.
    connect(fixture, &Fixture::requestNextByte, this, &RaylinkDevice::handleRequestNextEEPROMByte,
            Qt::UniqueConnection);
    connect(fixture, &Fixture::updatedFixture, this, &RaylinkDevice::updatedFixture, Qt::UniqueConnection);
}

// Undoes attachFixture and does nothing for a fixture that was not attached. Only these two
// connections are cut; others made to the fixture remain. The pointer has to leave the set before
// the fixture is deleted, or a later fixture at the same address would pass for a listening one.
void RaylinkDevice::detachFixture(Fixture* fixture)
{
    listening.remove(fixture);
    disconnect(fixture, &Fixture::requestNextByte, this, &RaylinkDevice::handleRequestNextEEPROMByte);
    disconnect(fixture, &Fixture::updatedFixture, this, &RaylinkDevice::updatedFixture);
}

// Hands one EEPROM byte to the fixture with that serial. The same serial may be present on more
// than one output, and then each listening fixture gets the byte.
void RaylinkDevice::handleEEPROMReply(quint32 replyIp, quint32 sn, uchar addr, uchar b)
{
    if (replyIp != networkAddress())
        return;
    // Found first, handed over after: a receiver of the fixture's signals
    // may start a discovery, which rebuilds the outputs and silences the
    // fixtures (they are deleted only later).
    QVarLengthArray<Fixture*, 2> receivers;
    for (const Port* port : qAsConst(outputs)) {
        Fixture* fixture = port->getFixture(sn);
        if (fixture && listening.contains(fixture))
            receivers.append(fixture);
    }
    for (Fixture* fixture : receivers) {
        // Asked again because handling the byte in one fixture may have silenced the next one in
        // the list.
        if (listening.contains(fixture))
            fixture->handleSignalBlinkEEReadResponse(replyIp, sn, addr, b);
    }
}

// The fixtures stay on their outputs and keep their values; only listening and relaying stop.
// retireFixtures, by contrast, also deletes them.
void RaylinkDevice::disconnectFixtures()
{
    for (Port* port : qAsConst(outputs)) {
        for (Fixture* fixture : port->fixtures())
            detachFixture(fixture);
    }
}

void RaylinkDevice::retireFixtures()
{
    // Nothing reaches a fixture but through its output, so once the output
    // is gone the fixture only costs memory, and if it kept listening it
    // would answer EEPROM replies beside its successor. It may be in the
    // middle of emitting (a receiver can start a discovery), hence the
    // deferred deletion.
    for (Port* port : qAsConst(outputs)) {
        for (Fixture* fixture : port->fixtures()) {
            // Comes before the deferred deletion, because until the event loop deletes the fixture
            // it is still alive and could send signals to this device.
            detachFixture(fixture);
            fixture->deleteLater();
        }
    }
}

// --- fixture reads ---------------------------------------------------------

bool RaylinkDevice::requestEEPROMByte(quint64 sn, quint8 eepromAddress)
{
    if (!endpoint)
        return false;
    // The request carries only the low 32 bits of the serial, the width in which the replies bring
    // it back. True means the request was sent, not that a byte has arrived.
    return endpoint->blinkEERead(address(), static_cast<quint32>(sn), eepromAddress);
}

void RaylinkDevice::handleRequestNextEEPROMByte(quint64 sn, quint8 addr)
{
    // The result is dropped because a signal has nobody to report to. When the request cannot be
    // sent, no reply follows and the fixture's chain of reads goes no further.
    requestEEPROMByte(sn, addr);
}

bool RaylinkDevice::readFixtureByte(quint64 sn, quint8 eepromAddress)
{
    // Reads started from outside need the factory, because the value reaches the application
    // through it. Follow-up bytes asked for by a fixture go straight to requestEEPROMByte and skip
    // this check.
    if (!factory)
        return false;
    return requestEEPROMByte(sn, eepromAddress);
}

// The unnamed reference is never written, here or in the other reads below, and the index is
// ignored because the serial picks the fixture. The value comes later through handleEEPROMReply to
// the fixture and out by updatedFixture.
bool RaylinkDevice::fixtureReadFirmwareVersion(int, quint64 sn, quint16&)
{
    return readFixtureByte(sn, at(Setting::FirmwareVersion));
}

// The address takes two bytes, each with its own request, so the call blocks for about 400 ms. If
// the first request is not sent, the second is not tried.
bool RaylinkDevice::fixtureReadDMXAddress(int, quint64 sn, quint16&)
{
    return readFixtureByte(sn, at(Setting::DmxAddress))
        && readFixtureByte(sn, FixtureEeprom::lastAddress(Setting::DmxAddress));
}

// X, Y and Z at two bytes each make six bytes per channel, and only the first is requested here.
// The rest arrive through requestNextByte and handleRequestNextEEPROMByte.
bool RaylinkDevice::fixtureReadMeasuredGamutXYZ(int, quint64 sn, uchar channel, quint16&, quint16&, quint16&)
{
    // The fixture asks for the channel's other five bytes itself.
    return readFixtureByte(sn, FixtureEeprom::gamutChannelAddress(channel));
}

// This read and those below it need one byte each, so a single request is enough.
bool RaylinkDevice::fixtureReadInputMode(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::InputMode));
}

bool RaylinkDevice::fixtureReadMultiChMode(int, quint64 sn, bool&)
{
    return readFixtureByte(sn, at(Setting::MultiChannelMode));
}

bool RaylinkDevice::fixtureReadTemperatureMode(int, quint64 sn, int&)
{
    return readFixtureByte(sn, at(Setting::TemperatureMode));
}

bool RaylinkDevice::fixtureRead16BitMode(int, quint64 sn, bool&)
{
    return readFixtureByte(sn, at(Setting::SixteenBitMode));
}

bool RaylinkDevice::fixtureReadTKEnable(int, quint64 sn, bool&)
{
    return readFixtureByte(sn, at(Setting::TkEnabled));
}

bool RaylinkDevice::fixtureReadNumChannels(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::NumChannels));
}

bool RaylinkDevice::fixtureReadLEDmode(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::LedMode));
}

bool RaylinkDevice::fixtureReadFixedRed(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::FixedRed));
}

bool RaylinkDevice::fixtureReadFixedGreen(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::FixedGreen));
}

bool RaylinkDevice::fixtureReadFixedBlue(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::FixedBlue));
}

bool RaylinkDevice::fixtureReadFixedAmber(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::FixedAmber));
}

bool RaylinkDevice::fixtureReadFixedWhite(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::FixedWhite));
}

bool RaylinkDevice::fixtureReadDimCurveType(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::CurveType));
}

bool RaylinkDevice::fixtureReadUiUnlockTime(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::UiUnlockTime));
}

// The setting goes by another name in the EEPROM: it is the switch LedSpeedEnabled, separate from
// the LedSpeed value read by fixtureReadLEDspeed.
bool RaylinkDevice::fixtureReadLpFIREnable(int, quint64 sn, bool&)
{
    return readFixtureByte(sn, at(Setting::LedSpeedEnabled));
}

bool RaylinkDevice::fixtureReadLEDspeed(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::LedSpeed));
}

bool RaylinkDevice::fixtureReadStartupRed(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::StartupRed));
}

bool RaylinkDevice::fixtureReadStartupGreen(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::StartupGreen));
}

bool RaylinkDevice::fixtureReadStartupBlue(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::StartupBlue));
}

bool RaylinkDevice::fixtureReadStartupWarmWhite(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::StartupWarmWhite));
}

bool RaylinkDevice::fixtureReadStartupCoolWhite(int, quint64 sn, uchar&)
{
    return readFixtureByte(sn, at(Setting::StartupCoolWhite));
}

// --- fixture programming ---------------------------------------------------

bool RaylinkDevice::fixtureEnterAdvancedMode(int)
{
    // Only one programming session can be open. False can mean that one is open already, or that
    // the unlock was not sent although the programmer is now open; fixtureReset ends the session
    // in either case.
    if (programmer)
        return false;
    return openProgrammer();
}

bool RaylinkDevice::fixtureSaveSector(int, quint64, uchar sector)
{
    // Neither the index nor the serial is passed on, so the save is not addressed to the fixture
    // named by the caller. It needs an open session.
    return programmer && programmer->saveSector(sector);
}

// Ends the programming session: the programmer is closed whether or not the
// reset went out, and the result says whether it did.
bool RaylinkDevice::fixtureReset(int, quint64)
{
    // Without a session there is nothing to end, and without an endpoint the session stays open;
    // both return false.
    if (!programmer || !endpoint)
        return false;
    const bool sent = programmer->reset();
    delete programmer;
    // The null pointer is what marks the session as closed. It makes later writes return false and
    // lets fixtureEnterAdvancedMode open a new session.
    programmer = nullptr;
    return sent;
}

// Searches the outputs in order and stops at the first match; null when no output has a fixture
// with this serial.
Fixture* RaylinkDevice::firstFixtureWithSerial(quint64 sn) const
{
    for (const Port* port : outputs) {
        if (Fixture* fixture = port->getFixture(sn))
            return fixture;
    }
    return nullptr;
}

// Runs one write of the open programmer. The fixture's value is stale from
// now on whether or not the write went out, so its queried flag is cleared
// in every case.
template <typename Write>
bool RaylinkDevice::programFixture(quint64 sn, Write write, void (Fixture::*clearQueried)())
{
    // Without a session nothing can have been written, so the queried flag stays as it is.
    if (!programmer)
        return false;
    const bool result = write(*programmer, RaylinkFixtureProgrammer::serialBytes(sn));
    // The write goes by serial alone, so it is also sent for a fixture that no scan has listed;
    // then there is just no flag to clear.
    if (Fixture* fixture = firstFixtureWithSerial(sn))
        (fixture->*clearQueried)();
    return result;
}

using Programmer = RaylinkFixtureProgrammer;
using Serial = RaylinkFixtureProgrammer::SerialBytes;

// Expects an address from 0 to 65535. The cast keeps the low 16 bits, so 65537 would be passed on
// as 1.
bool RaylinkDevice::fixtureProgramDMXAddress(int, quint64 sn, int dmxAddress)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programDMXAddress(s, quint16(dmxAddress)); },
        &Fixture::clearDmxAddressQueried);
}

// Writes one channel, but the flag covers the measured gamut as a whole, so the other channels
// count as not queried too.
bool RaylinkDevice::fixtureProgramMeasuredGamutXYZ(int, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programMeasuredGamut(s, channel, X, Y, Z); },
        &Fixture::clearMeasuredGamutQueried);
}

// The programmer call and the clear method must belong to the same setting, here and in the
// methods below. With a wrong pair the old value would still pass as freshly read.
bool RaylinkDevice::fixtureProgramInputMode(int, quint64 sn, uchar mode)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programInputMode(s, mode); },
        &Fixture::clearInputModeQueried);
}

bool RaylinkDevice::fixtureProgramMultiChMode(int, quint64 sn, bool on)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programMultiChMode(s, on); },
        &Fixture::clearMultiChannelModeQueried);
}

bool RaylinkDevice::fixtureProgramTemperatureMode(int, quint64 sn, int mode)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programTemperatureMode(s, mode); },
        &Fixture::clearTemperatureModeQueried);
}

bool RaylinkDevice::fixtureProgram16BitMode(int, quint64 sn, bool on)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.program16BitMode(s, on); },
        &Fixture::clearSixteenBitModeQueried);
}

bool RaylinkDevice::fixtureProgramNumChannels(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programNumChannels(s, value); },
        &Fixture::clearNumChannelsQueried);
}

bool RaylinkDevice::fixtureProgramLEDmode(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programLEDmode(s, value); },
        &Fixture::clearLedModeQueried);
}

// The fixed colours are separate settings from the startup colours further down, each with its own
// flag, so writing one leaves the others' values valid.
bool RaylinkDevice::fixtureProgramFixedRed(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programFixedRed(s, value); },
        &Fixture::clearFixedRedQueried);
}

bool RaylinkDevice::fixtureProgramFixedGreen(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programFixedGreen(s, value); },
        &Fixture::clearFixedGreenQueried);
}

bool RaylinkDevice::fixtureProgramFixedBlue(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programFixedBlue(s, value); },
        &Fixture::clearFixedBlueQueried);
}

bool RaylinkDevice::fixtureProgramFixedAmber(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programFixedAmber(s, value); },
        &Fixture::clearFixedAmberQueried);
}

bool RaylinkDevice::fixtureProgramFixedWhite(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programFixedWhite(s, value); },
        &Fixture::clearFixedWhiteQueried);
}

bool RaylinkDevice::fixtureProgramDimCurveType(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programDimCurveType(s, value); },
        &Fixture::clearCurveTypeQueried);
}

bool RaylinkDevice::fixtureProgramUiUnlockTime(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programUiUnlockTime(s, value); },
        &Fixture::clearUiUnlockTimeQueried);
}

// Clears the flag of LedSpeedEnabled, the setting that fixtureReadLpFIREnable reads, and leaves
// the one for the speed itself alone.
bool RaylinkDevice::fixtureProgramLpFIREnable(int, quint64 sn, bool value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programLpFIREnable(s, value); },
        &Fixture::clearLedSpeedEnabledQueried);
}

bool RaylinkDevice::fixtureProgramLEDspeed(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programLEDspeed(s, value); },
        &Fixture::clearLedSpeedQueried);
}

bool RaylinkDevice::fixtureProgramStartupRed(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programStartupRed(s, value); },
        &Fixture::clearStartupRedQueried);
}

bool RaylinkDevice::fixtureProgramStartupGreen(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programStartupGreen(s, value); },
        &Fixture::clearStartupGreenQueried);
}

bool RaylinkDevice::fixtureProgramStartupBlue(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programStartupBlue(s, value); },
        &Fixture::clearStartupBlueQueried);
}

bool RaylinkDevice::fixtureProgramStartupWarmWhite(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programStartupWarmWhite(s, value); },
        &Fixture::clearStartupWarmWhiteQueried);
}

bool RaylinkDevice::fixtureProgramStartupCoolWhite(int, quint64 sn, uchar value)
{
    return programFixture(
        sn, [=](Programmer& p, const Serial& s) { return p.programStartupCoolWhite(s, value); },
        &Fixture::clearStartupCoolWhiteQueried);
}

// The reset can change more than one setting, so all queried flags are cleared instead of a single
// one. Like the other writes it needs an open session.
bool RaylinkDevice::fixtureResetToFactorySettings(int, quint64 sn)
{
    return programFixture(
        sn, [](Programmer& p, const Serial& s) { return p.programFactoryReset(s); }, &Fixture::clearAllQueried);
}

} // namespace ZRRigcore
