// The fixture operations that the frames call: programming over the
// selected output(s), reads on the output the port controls show, resets,
// identification, advanced mode and the All Supplies operations, each with
// the fixed waits that fixtures need afterwards.

#include "controllers/devicemanager.h"

#include "common/applogging.h"
#include "ui_devicemanager.h"

#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/rigcoreinterface.h"

#include <QCoreApplication>

namespace {

// The RDM broadcast UID: the lower 48 bits set.
const quint64 RdmBroadcastUid = Q_UINT64_C(0x0000FFFFFFFFFFFF);

} // namespace

// With allPorts set, every index counts as selected. Without it only currentPortIndex does, so a
// negative index, which equals no loop counter, selects nothing.
bool DeviceManager::isOutputSelected(int outputIndex) const
{
    return outputIndex == currentPortIndex || allPorts;
}

// Takes the index from the widget, while isOutputSelected goes by currentPortIndex and allPorts,
// which handlePortChanged sets. fixtureReset and identifyFixture treat a negative index as no
// output to work on.
int DeviceManager::shownPortIndex() const
{
    return ui->portCtrlsWidget->currentIndex();
}

// Calls program once for each selected output in ascending order and goes on after a failure. On a
// controller with 4 outputs, currentPortIndex 2 without allPorts gives the single call program(2).
// With allPorts the calls are 0 to 3, and if output 1 fails, 2 and 3 are still programmed, but the
// result is false.
bool DeviceManager::programSelectedOutputs(const std::function<bool(int)>& program, bool* ran)
{
    // Cleared ahead of the early return, so that a caller reads false when the controller has no
    // outputs. Callers that don't need the flag leave the pointer null.
    if (ran)
        *ran = false;
    const int outputs = getNumberOfOutputs(currentUid);
    if (outputs <= 0)
        return false;
    // Tells only that the controller has outputs, not that program was called: with nothing
    // selected, ran is true and the result is still false.
    if (ran)
        *ran = true;
    // A fixture that failed on one output is not programmed because a later
    // output succeeded, and an operation that reached no output programmed
    // nothing: both are failures.
    bool called = false;
    bool allSucceeded = true;
    for (int output = 0; output < outputs; ++output) {
        if (!isOutputSelected(output))
            continue;
        called = true;
        if (!program(output))
            allSucceeded = false;
    }
    return called && allSucceeded;
}

// The one-byte setters of the bridge share one signature, so a member pointer picks the setter and
// the output loop is written once. The lambda may capture its arguments by reference because
// programSelectedOutputs is done with it before it returns.
bool DeviceManager::programByte(ByteProgram program, quint64 sn, quint8 value)
{
    return programSelectedOutputs(
        [&](int output) { return (rigcoreInterface->*program)(currentUid, output, sn, value); });
}

// Programming over the selected outputs ---------------------------------------

bool DeviceManager::fixtureProgramNumChannels(quint64 sn, quint8 value)
{
    // As in the other one-byte setters below, true means that at least one output was selected and
    // that each selected one accepted the value. No wait follows here, unlike after a DMX address.
    return programByte(&RigcoreInterface::fixtureProgramNumChannels, sn, value);
}

bool DeviceManager::fixtureProgramLEDmode(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramLEDmode, sn, value);
}

bool DeviceManager::fixtureProgramFixedRed(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramFixedRed, sn, value);
}

bool DeviceManager::fixtureProgramFixedGreen(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramFixedGreen, sn, value);
}

bool DeviceManager::fixtureProgramFixedBlue(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramFixedBlue, sn, value);
}

bool DeviceManager::fixtureProgramFixedAmber(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramFixedAmber, sn, value);
}

bool DeviceManager::fixtureProgramFixedWhite(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramFixedWhite, sn, value);
}

bool DeviceManager::fixtureProgramStartupRed(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramStartupRed, sn, value);
}

bool DeviceManager::fixtureProgramStartupGreen(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramStartupGreen, sn, value);
}

bool DeviceManager::fixtureProgramStartupBlue(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramStartupBlue, sn, value);
}

bool DeviceManager::fixtureProgramStartupWarmWhite(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramStartupWarmWhite, sn, value);
}

bool DeviceManager::fixtureProgramStartupCoolWhite(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramStartupCoolWhite, sn, value);
}

bool DeviceManager::fixtureProgramDimCurveType(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramDimCurveType, sn, value);
}

bool DeviceManager::fixtureProgramUiUnlockTime(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramUiUnlockTime, sn, value);
}

bool DeviceManager::fixtureProgramLEDspeed(quint64 sn, quint8 value)
{
    return programByte(&RigcoreInterface::fixtureProgramLEDspeed, sn, value);
}

bool DeviceManager::fixtureProgramDMXAddress(quint64 sn, int dmx)
{
    // Needed beside the result, because a false result alone does not tell a controller without
    // outputs, where no wait is due, from a failed or empty selection, where it is.
    bool ran = false;
    const bool result = programSelectedOutputs(
        [&](int output) { return rigcoreInterface->fixtureProgramDMXAddress(currentUid, output, sn, dmx); }, &ran);
    // The fixture writes the address into its memory: give it the time even
    // when no output was selected, but not when there was nothing to ask.
    if (ran)
        sleepProgramming();
    // Handed back only after the wait, which a failed attempt goes through as well: some of the
    // outputs may have taken the address.
    return result;
}

void DeviceManager::fixtureProgramTemperatureMode(quint64 sn, int mode)
{
    programSelectedOutputs([&](int output) {
        rigcoreInterface->fixtureProgramTemperatureMode(currentUid, output, sn, mode);
        // The outcome of the bridge call is not looked at here. The constant only satisfies the
        // callback's signature, and the combined result is dropped.
        return true;
    });
}

void DeviceManager::fixtureProgramMultiChMode(quint64 sn, bool mode)
{
    programSelectedOutputs([&](int output) {
        rigcoreInterface->fixtureProgramMultiChMode(currentUid, output, sn, mode);
        return true;
    });
}

void DeviceManager::fixtureProgram16BitMode(quint64 sn, bool mode)
{
    programSelectedOutputs([&](int output) {
        rigcoreInterface->fixtureProgram16BitMode(currentUid, output, sn, mode);
        return true;
    });
}

// Reads on the shown output ---------------------------------------------------

bool DeviceManager::fixtureReadNumChannels(quint64 sn, quint8& value)
{
    // A read has a single value to fill, so it asks one output, the shown one, even while allPorts
    // is set. The bool is the bridge's answer; the value comes back through the reference. The
    // reads below work the same way.
    return rigcoreInterface->fixtureReadNumChannels(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadLEDmode(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadLEDmode(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadFixedRed(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadFixedRed(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadFixedGreen(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadFixedGreen(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadFixedBlue(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadFixedBlue(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadFixedAmber(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadFixedAmber(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadFixedWhite(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadFixedWhite(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadDimCurveType(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadDimCurveType(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadUiUnlockTime(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadUiUnlockTime(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadLEDspeed(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadLEDspeed(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadStartupRed(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadStartupRed(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadStartupGreen(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadStartupGreen(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadStartupBlue(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadStartupBlue(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadStartupWarmWhite(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadStartupWarmWhite(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadStartupCoolWhite(quint64 sn, quint8& value)
{
    return rigcoreInterface->fixtureReadStartupCoolWhite(currentUid, shownPortIndex(), sn, value);
}

bool DeviceManager::fixtureReadDMXAddress(quint64 sn, quint16& address)
{
    // A DMX address runs up to 512, which the quint8 of the one-byte reads could not hold.
    return rigcoreInterface->fixtureReadDMXAddress(currentUid, shownPortIndex(), sn, address);
}

bool DeviceManager::fixtureReadFirmwareVersion(quint64 sn, quint16& version)
{
    return rigcoreInterface->fixtureReadFirmwareVersion(currentUid, shownPortIndex(), sn, version);
}

bool DeviceManager::fixtureReadMultiChMode(quint64 sn, bool& mode)
{
    return rigcoreInterface->fixtureReadMultiChMode(currentUid, shownPortIndex(), sn, mode);
}

bool DeviceManager::fixtureRead16BitMode(quint64 sn, bool& mode)
{
    return rigcoreInterface->fixtureRead16BitMode(currentUid, shownPortIndex(), sn, mode);
}

bool DeviceManager::fixtureReadTemperatureMode(quint64 sn, int& mode)
{
    return rigcoreInterface->fixtureReadTemperatureMode(currentUid, shownPortIndex(), sn, mode);
}

int DeviceManager::getFixtureModelID(quint64 sn)
{
    // The bridge's value is the return value itself here, so there is no separate success flag as
    // in the reads above.
    return rigcoreInterface->getFixtureModelID(currentUid, shownPortIndex(), sn);
}

int DeviceManager::getFixturePersonality(quint64 sn)
{
    return rigcoreInterface->getFixturePersonality(currentUid, shownPortIndex(), sn);
}

int DeviceManager::getFixtureChannelCount(quint64 sn)
{
    return rigcoreInterface->getFixtureChannelCount(currentUid, shownPortIndex(), sn);
}

QString DeviceManager::getFixtureModelDescription(quint64 sn)
{
    return rigcoreInterface->getFixtureModelDescription(currentUid, shownPortIndex(), sn);
}

QString DeviceManager::getFixtureManufacturerDescription(quint64 sn)
{
    return rigcoreInterface->getFixtureManufacturerDescription(currentUid, shownPortIndex(), sn);
}

QStringList DeviceManager::getFixturePersonalityList(quint64 sn)
{
    return rigcoreInterface->getFixturePersonalityList(currentUid, shownPortIndex(), sn);
}

// Though it writes, this goes to the shown output alone and does not follow allPorts, unlike the
// fixtureProgram methods.
bool DeviceManager::setFixturePersonality(quint64 sn, int personality)
{
    return rigcoreInterface->setFixturePersonality(currentUid, shownPortIndex(), sn, personality);
}

QVariant DeviceManager::getFixtureProperty(quint64 sn, const QString& propertyName)
{
    return rigcoreInterface->getFixtureProperty(currentUid, quint8(shownPortIndex()), sn, propertyName);
}

// Resets, identification, advanced mode ---------------------------------------

bool DeviceManager::resetAllFixtures()
{
    // Sends the reset without a serial number to each selected output. A refused reset is logged
    // and the loop goes on, so false means only that the controller has no outputs, not that a
    // reset failed.
    const int outputs = getNumberOfOutputs(currentUid);
    if (outputs < 1)
        return false;
    for (int output = 0; output < outputs; ++output) {
        if (!isOutputSelected(output))
            continue;
        if (!rigcoreInterface->fixtureReset(currentUid, output))
            qCWarning(lcApp) << "Failed to send fixture reset command";
        // Pending events run between the outputs, so slots may change members such as
        // currentPortIndex before the next turn. The selection is checked anew each time, but the
        // output count stays the one read at the start.
        QCoreApplication::processEvents();
    }
    // One wait after the loop covers the fixtures of all outputs, since they restart at the same
    // time.
    sleepAfterReset();
    return true;
}

// Resets on the shown output only, whatever allPorts says. Without a shown output it returns at
// once, with no wait.
bool DeviceManager::fixtureReset(quint64 sn)
{
    const int output = shownPortIndex();
    if (output < 0)
        return false;
    const bool result = rigcoreInterface->fixtureReset(currentUid, output, sn);
    // An RDM broadcast has no fixture that needs the time to restart.
    if (sn != RdmBroadcastUid)
        sleepAfterReset();
    return result;
}

// Without allPorts only the shown output is asked. With it the loop starts at output 0 and stops
// at the first refusal: if output 1 of 4 refuses, 2 and 3 are not asked. programSelectedOutputs,
// in contrast, carries on after a failure.
bool DeviceManager::identifyFixture(quint64 sn, int r, int g, int b, int a, int w)
{
    const int shown = shownPortIndex();
    // This holds under allPorts too, although the loop below does not use the shown index.
    if (shown < 0)
        return false;
    if (!allPorts)
        return rigcoreInterface->identifyFixture(currentUid, shown, sn, r, g, b, a, w);
    for (int output = 0; output < getNumberOfOutputs(currentUid); ++output) {
        if (!rigcoreInterface->identifyFixture(currentUid, output, sn, r, g, b, a, w))
            return false;
    }
    return true;
}

bool DeviceManager::identifyFixture(quint64 sn)
{
    // The fixture lights green.
    return identifyFixture(sn, 0, 255, 0, -1, -1);
}

// The short frame must come first, as it readies the fixtures for the command. sendShortDmxFrame
// lifts a pause for that frame and waits 100 ms, so the command does not follow too closely.
bool DeviceManager::enterAdvancedMode()
{
    sendShortDmxFrame(currentUid);
    const int outputs = getNumberOfOutputs(currentUid);
    if (outputs < 1)
        return false;
    for (int output = 0; output < outputs; ++output) {
        if (!isOutputSelected(output))
            continue;
        if (!rigcoreInterface->fixtureEnterAdvancedMode(currentUid, output)) {
            qCWarning(lcApp) << "Failed to send enter advanced mode command, resetting fixtures. Device, port:" << currentUid
                     << output;
            // Outputs earlier in the loop may already be in advanced mode. If output 0 accepted
            // and output 1 refused under allPorts, the reset goes to all outputs, so that the
            // fixtures are not left in mixed states. resetAllFixtures brings its own wait.
            resetAllFixtures();
            return false;
        }
    }
    QCoreApplication::processEvents();
    sleepOneSecond();
    return true;
}

// All Supplies ------------------------------------------------------------------

void DeviceManager::resetFixturesOnAllSupplies()
{
    // Iterates over a copy, because handleDiscoveredDevice appends to deviceUids and a change
    // during the loop would invalidate its iterators. The copy is cheap, as QList shares its data
    // until one side is modified.
    const QList<int> uids = deviceUids;
    for (const int uid : uids) {
        const int outputs = getNumberOfOutputs(uid);
        // The output selection plays no part here: each output of each known controller gets the
        // reset, and refusals are neither logged nor reported.
        for (int output = 0; output < outputs; ++output)
            rigcoreInterface->fixtureReset(uid, output);
    }
    sleepAfterReset();
}

void DeviceManager::programDmxAddressAllSupplies(quint64 sn, int dmx)
{
    const QList<int> uids = deviceUids;
    for (const int uid : uids) {
        // Matches the short frame below, which leaves out the same device type.
        if (getDeviceProperty(uid, QStringLiteral("device_type")).toUInt() == DeviceType::FlarionHXT)
            continue;
        const int outputs = getNumberOfOutputs(uid);
        for (int output = 0; output < outputs; ++output) {
            rigcoreInterface->fixtureProgramDMXAddress(uid, output, sn, dmx);
            // Sent after each single output, and each call waits 100 ms. Two controllers with 4
            // outputs each make 8 calls, so at least 0.8 seconds pass in the waits alone.
            sendShortDmxFrame(AllSuppliesUid);
        }
    }
}

void DeviceManager::enterAdvancedModeAllSupplies()
{
    // One frame ahead of the loop serves all controllers, with its 100 ms wait spent once.
    // AllSuppliesUid makes it go to every output whatever is selected, except on Flarion HXT
    // devices.
    sendShortDmxFrame(AllSuppliesUid);
    const QList<int> uids = deviceUids;
    for (const int uid : uids) {
        const int outputs = getNumberOfOutputs(uid);
        // Unlike enterAdvancedMode, a refusal here neither stops the loop nor triggers a reset,
        // and the caller is not told.
        for (int output = 0; output < outputs; ++output)
            rigcoreInterface->fixtureEnterAdvancedMode(uid, output);
    }
    sleepOneSecond();
}
