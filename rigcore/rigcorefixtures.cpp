// The facade's fixture operations: each names the device by uid and hands
// every other argument to the device's operation of the same name.

#include "rigcore.h"

#include "device.h"
#include "rigcorelogging.h"
#include "sleeper.h"


namespace ZRRigcore {

namespace {

// Writes to the debug log only; the caller learns of the miss through the return value. The label
// names the operation that was asked for, which the message from lookUpDevice does not.
void reportMissingDevice(const char* label, int uid)
{
    qCDebug(lcRigcore).nospace().noquote() << label << ": NULL object for uid: " << uid;
}

// The shared path of the forwarding methods below. Result is deduced from the miss argument alone,
// so the type of that argument also fixes the return type: false gives bool, -1 gives int and
// QString() gives a string. The call runs before this function returns, which is why the lambdas
// may capture their arguments by reference.
template <typename Result, typename Call>
Result forwardToDevice(Device* device, const char* label, int uid, Result miss, Call call)
{
    // Tested before the call, so the lambdas can use the device without a check of their own.
    if (!device) {
        reportMissingDevice(label, uid);
        return miss;
    }
    // The device's answer is passed on unchanged. A false from here therefore means either a
    // refusal by the device or a missing device, and only the log tells them apart.
    return call(device);
}

// The reset is preceded by a sector save so that what was programmed
// survives it; the fixture needs a moment to finish writing.
const int SaveBeforeResetWaitMs = 100;

} // namespace

// Takes no serial number, so the request concerns an output as a whole and not a single fixture on
// it.
bool Rigcore::fixtureEnterAdvancedMode(int uid, int outputIndex)
{
    return forwardToDevice(getDevice(uid), "fixtureEnterAdvancedMode", uid, false,
                           [&](Device* device) { return device->fixtureEnterAdvancedMode(outputIndex); });
}

// The address is an int and goes on without a range check. RaylinkFixtureProgrammer takes it as 16
// bits, so a larger number has to be caught before it gets that far.
bool Rigcore::fixtureProgramDMXAddress(int uid, int outputIndex, quint64 sn, int address)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramDMXAddress", uid, false,
                           [&](Device* device) { return device->fixtureProgramDMXAddress(outputIndex, sn, address); });
}

// Covers one colour channel per call, with its three values together. A fixture with four channels
// needs four calls, and each can fail on its own.
bool Rigcore::fixtureProgramMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramMeasuredGamutXYZ", uid, false,
                           [&](Device* device) { return device->fixtureProgramMeasuredGamutXYZ(outputIndex, sn, channel, X, Y, Z); });
}

// RaylinkFixtureProgrammer keeps this mode in the same byte as the warm white start-up colour.
// Where a device programs through it, a later fixtureProgramStartupWarmWhite replaces the mode.
bool Rigcore::fixtureProgramInputMode(int uid, int outputIndex, quint64 sn, uchar mode)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramInputMode", uid, false,
                           [&](Device* device) { return device->fixtureProgramInputMode(outputIndex, sn, mode); });
}

bool Rigcore::fixtureProgramMultiChMode(int uid, int outputIndex, quint64 sn, bool on)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramMultiChMode", uid, false,
                           [&](Device* device) { return device->fixtureProgramMultiChMode(outputIndex, sn, on); });
}

// The mode is an int here but a single byte in RaylinkFixtureProgrammer. The -1 that a zVMQ supply
// reports when read is no value to write back: it would become 255.
bool Rigcore::fixtureProgramTemperatureMode(int uid, int outputIndex, quint64 sn, int mode)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramTemperatureMode", uid, false,
                           [&](Device* device) { return device->fixtureProgramTemperatureMode(outputIndex, sn, mode); });
}

// Pass the plain meaning, true for 16 bit. The inversion that the fixture's memory needs is made
// in RaylinkFixtureProgrammer, and a second one here would cancel it.
bool Rigcore::fixtureProgram16BitMode(int uid, int outputIndex, quint64 sn, bool on)
{
    return forwardToDevice(getDevice(uid), "fixtureProgram16BitMode", uid, false,
                           [&](Device* device) { return device->fixtureProgram16BitMode(outputIndex, sn, on); });
}

// The type limits the value to 0 to 255, and no narrower range is enforced at this level.
bool Rigcore::fixtureProgramNumChannels(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramNumChannels", uid, false,
                           [&](Device* device) { return device->fixtureProgramNumChannels(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramLEDmode(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramLEDmode", uid, false,
                           [&](Device* device) { return device->fixtureProgramLEDmode(outputIndex, sn, value); });
}

// Each of the five fixed colour parts is a call of its own. There is no combined operation, so a
// failure partway through leaves a mix of old and new parts, and the caller should check each
// result.
bool Rigcore::fixtureProgramFixedRed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramFixedRed", uid, false,
                           [&](Device* device) { return device->fixtureProgramFixedRed(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramFixedGreen(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramFixedGreen", uid, false,
                           [&](Device* device) { return device->fixtureProgramFixedGreen(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramFixedBlue(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramFixedBlue", uid, false,
                           [&](Device* device) { return device->fixtureProgramFixedBlue(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramFixedAmber(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramFixedAmber", uid, false,
                           [&](Device* device) { return device->fixtureProgramFixedAmber(outputIndex, sn, value); });
}

// The last of the fixed colour parts. White is a single value here, while the start-up colour
// splits it into warm and cool.
bool Rigcore::fixtureProgramFixedWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramFixedWhite", uid, false,
                           [&](Device* device) { return device->fixtureProgramFixedWhite(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramDimCurveType(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramDimCurveType", uid, false,
                           [&](Device* device) { return device->fixtureProgramDimCurveType(outputIndex, sn, value); });
}

// Takes the raw byte without a unit or conversion, as does the matching read, so a value read can
// be written back as it is.
bool Rigcore::fixtureProgramUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramUiUnlockTime", uid, false,
                           [&](Device* device) { return device->fixtureProgramUiUnlockTime(outputIndex, sn, value); });
}

// Unlike the 16-bit flag, this one is stored uninverted by RaylinkFixtureProgrammer: true is
// written as 1.
bool Rigcore::fixtureProgramLpFIREnable(int uid, int outputIndex, quint64 sn, bool value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramLpFIREnable", uid, false,
                           [&](Device* device) { return device->fixtureProgramLpFIREnable(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramLEDspeed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramLEDspeed", uid, false,
                           [&](Device* device) { return device->fixtureProgramLEDspeed(outputIndex, sn, value); });
}

// The start-up colour is also set one part per call and is separate from the fixed colour, with
// EEPROM addresses of its own in RaylinkFixtureProgrammer.
bool Rigcore::fixtureProgramStartupRed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramStartupRed", uid, false,
                           [&](Device* device) { return device->fixtureProgramStartupRed(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramStartupGreen(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramStartupGreen", uid, false,
                           [&](Device* device) { return device->fixtureProgramStartupGreen(outputIndex, sn, value); });
}

bool Rigcore::fixtureProgramStartupBlue(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramStartupBlue", uid, false,
                           [&](Device* device) { return device->fixtureProgramStartupBlue(outputIndex, sn, value); });
}

// Through RaylinkFixtureProgrammer this lands in the byte that also holds the input mode. A caller
// that sets both has to choose the order knowing that the second write stands.
bool Rigcore::fixtureProgramStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramStartupWarmWhite", uid, false,
                           [&](Device* device) { return device->fixtureProgramStartupWarmWhite(outputIndex, sn, value); });
}

// Has a byte to itself, so unlike warm white it can be set without touching the input mode.
bool Rigcore::fixtureProgramStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return forwardToDevice(getDevice(uid), "fixtureProgramStartupCoolWhite", uid, false,
                           [&](Device* device) { return device->fixtureProgramStartupCoolWhite(outputIndex, sn, value); });
}

// When the device is missing, version is left as the caller had it. Check the result before using
// it, or set it to a known value first. The same holds for the reference arguments of the other
// reads.
bool Rigcore::fixtureReadFirmwareVersion(int uid, int outputIndex, quint64 sn, quint16& version)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFirmwareVersion", uid, false,
                           [&](Device* device) { return device->fixtureReadFirmwareVersion(outputIndex, sn, version); });
}

// Reads into 16 bits, while the programming call takes an int, so what is read can be passed back
// without loss.
bool Rigcore::fixtureReadDMXAddress(int uid, int outputIndex, quint64 sn, quint16& address)
{
    return forwardToDevice(getDevice(uid), "fixtureReadDMXAddress", uid, false,
                           [&](Device* device) { return device->fixtureReadDMXAddress(outputIndex, sn, address); });
}

// The lambda captures by reference, so the device fills the caller's X, Y and Z directly and not
// copies. If it fails, whether they were changed is up to the device.
bool Rigcore::fixtureReadMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16& X, quint16& Y, quint16& Z)
{
    return forwardToDevice(getDevice(uid), "fixtureReadMeasuredGamutXYZ", uid, false,
                           [&](Device* device) { return device->fixtureReadMeasuredGamutXYZ(outputIndex, sn, channel, X, Y, Z); });
}

bool Rigcore::fixtureReadInputMode(int uid, int outputIndex, quint64 sn, uchar& mode)
{
    return forwardToDevice(getDevice(uid), "fixtureReadInputMode", uid, false,
                           [&](Device* device) { return device->fixtureReadInputMode(outputIndex, sn, mode); });
}

bool Rigcore::fixtureReadMultiChMode(int uid, int outputIndex, quint64 sn, bool& on)
{
    return forwardToDevice(getDevice(uid), "fixtureReadMultiChMode", uid, false,
                           [&](Device* device) { return device->fixtureReadMultiChMode(outputIndex, sn, on); });
}

// The int leaves room for -1, which a zVMQ supply gives for an unknown mode. Treat a negative mode
// as no information even when the call succeeds.
bool Rigcore::fixtureReadTemperatureMode(int uid, int outputIndex, quint64 sn, int& mode)
{
    return forwardToDevice(getDevice(uid), "fixtureReadTemperatureMode", uid, false,
                           [&](Device* device) { return device->fixtureReadTemperatureMode(outputIndex, sn, mode); });
}

// Hands back the flag as the device reports it, with no inversion at this level, just as for
// programming.
bool Rigcore::fixtureRead16BitMode(int uid, int outputIndex, quint64 sn, bool& on)
{
    return forwardToDevice(getDevice(uid), "fixtureRead16BitMode", uid, false,
                           [&](Device* device) { return device->fixtureRead16BitMode(outputIndex, sn, on); });
}

// The only setting read here that has no programming counterpart among these operations.
bool Rigcore::fixtureReadTKEnable(int uid, int outputIndex, quint64 sn, bool& on)
{
    return forwardToDevice(getDevice(uid), "fixtureReadTKEnable", uid, false,
                           [&](Device* device) { return device->fixtureReadTKEnable(outputIndex, sn, on); });
}

bool Rigcore::fixtureReadNumChannels(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadNumChannels", uid, false,
                           [&](Device* device) { return device->fixtureReadNumChannels(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadLEDmode(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadLEDmode", uid, false,
                           [&](Device* device) { return device->fixtureReadLEDmode(outputIndex, sn, value); });
}

// As with programming, a full fixed colour takes five reads. They are separate requests, so a
// change made between them can show up in some parts only.
bool Rigcore::fixtureReadFixedRed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFixedRed", uid, false,
                           [&](Device* device) { return device->fixtureReadFixedRed(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadFixedGreen(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFixedGreen", uid, false,
                           [&](Device* device) { return device->fixtureReadFixedGreen(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadFixedBlue(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFixedBlue", uid, false,
                           [&](Device* device) { return device->fixtureReadFixedBlue(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadFixedAmber(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFixedAmber", uid, false,
                           [&](Device* device) { return device->fixtureReadFixedAmber(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadFixedWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadFixedWhite", uid, false,
                           [&](Device* device) { return device->fixtureReadFixedWhite(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadDimCurveType(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadDimCurveType", uid, false,
                           [&](Device* device) { return device->fixtureReadDimCurveType(outputIndex, sn, value); });
}

// A zVMQ supply answers this through the general Raylink implementation, although it gives fixed
// answers for firmware version and temperature mode.
bool Rigcore::fixtureReadUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadUiUnlockTime", uid, false,
                           [&](Device* device) { return device->fixtureReadUiUnlockTime(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadLpFIREnable(int uid, int outputIndex, quint64 sn, bool& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadLpFIREnable", uid, false,
                           [&](Device* device) { return device->fixtureReadLpFIREnable(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadLEDspeed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadLEDspeed", uid, false,
                           [&](Device* device) { return device->fixtureReadLEDspeed(outputIndex, sn, value); });
}

// The start-up colour is read in five parts too, and each result has to be checked before its
// value is used.
bool Rigcore::fixtureReadStartupRed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadStartupRed", uid, false,
                           [&](Device* device) { return device->fixtureReadStartupRed(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadStartupGreen(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadStartupGreen", uid, false,
                           [&](Device* device) { return device->fixtureReadStartupGreen(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadStartupBlue(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadStartupBlue", uid, false,
                           [&](Device* device) { return device->fixtureReadStartupBlue(outputIndex, sn, value); });
}

// Reads one value without regard to the input mode, which shares its byte in the layout used by
// RaylinkFixtureProgrammer.
bool Rigcore::fixtureReadStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadStartupWarmWhite", uid, false,
                           [&](Device* device) { return device->fixtureReadStartupWarmWhite(outputIndex, sn, value); });
}

bool Rigcore::fixtureReadStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return forwardToDevice(getDevice(uid), "fixtureReadStartupCoolWhite", uid, false,
                           [&](Device* device) { return device->fixtureReadStartupCoolWhite(outputIndex, sn, value); });
}

// Names no output and no serial number: it resets the supply itself. For a single fixture use
// fixtureResetToFactorySettings.
bool Rigcore::resetDeviceToFactorySettings(int uid)
{
    return forwardToDevice(getDevice(uid), "resetDeviceToFactorySettings", uid, false,
                           [&](Device* device) { return device->resetDeviceToFactorySettings(); });
}

// Differs from fixtureReset, which saves what was programmed and restarts with it. No save is sent
// from here.
bool Rigcore::fixtureResetToFactorySettings(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "fixtureResetToFactorySettings", uid, false,
                           [&](Device* device) { return device->fixtureResetToFactorySettings(outputIndex, sn); });
}

// The sector number is passed on unchecked. fixtureReset uses this method with sector 0.
bool Rigcore::fixtureSaveSector(int uid, int outputIndex, quint64 sn, uchar sector)
{
    return forwardToDevice(getDevice(uid), "fixtureSaveSector", uid, false,
                           [&](Device* device) { return device->fixtureSaveSector(outputIndex, sn, sector); });
}

// The full form, with colour and x and y chosen by the caller. All five are ints passed on as
// given, so a colour part outside 0 to 255 is not clipped here.
bool Rigcore::identifyFixture(int uid, int outputIndex, quint64 sn, int red, int green, int blue, int x, int y)
{
    return forwardToDevice(getDevice(uid), "identifyFixture", uid, false,
                           [&](Device* device) { return device->identifyFixture(outputIndex, sn, red, green, blue, x, y); });
}

// A missing device gives -1, so a result of 0 is the device's own answer.
int Rigcore::getFixtureModelID(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixtureModelID", uid, -1,
                           [&](Device* device) { return device->getFixtureModelID(outputIndex, sn); });
}

// The log label is shorter than the method name, so search the log for getFixtureModelDesc. A
// missing device gives an empty string, which can be displayed without a special case.
QString Rigcore::getFixtureModelDescription(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixtureModelDesc", uid, QString(),
                           [&](Device* device) { return device->getFixtureModelDescription(outputIndex, sn); });
}

QString Rigcore::getFixtureManufacturerDescription(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixtureManufacturerDescription", uid, QString(),
                           [&](Device* device) { return device->getFixtureManufacturerDescription(outputIndex, sn); });
}

// Test for a negative result before using it as an index into the list from
// getFixturePersonalityList.
int Rigcore::getFixturePersonality(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixturePersonality", uid, -1,
                           [&](Device* device) { return device->getFixturePersonality(outputIndex, sn); });
}

// An empty list stands for a missing device, so a loop over the result simply does nothing.
QStringList Rigcore::getFixturePersonalityList(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixturePersonalityList", uid, QStringList(),
                           [&](Device* device) { return device->getFixturePersonalityList(outputIndex, sn); });
}

// The -1 for a missing device would spoil a sum of channel counts, so test it before adding.
int Rigcore::getFixtureChannelCount(int uid, int outputIndex, quint64 sn)
{
    return forwardToDevice(getDevice(uid), "getFixtureChannelCount", uid, -1,
                           [&](Device* device) { return device->getFixtureChannelCount(outputIndex, sn); });
}

// The channel count may depend on the personality, so read it again after a change rather than
// keeping an earlier number.
bool Rigcore::setFixturePersonality(int uid, int outputIndex, quint64 sn, int personality)
{
    return forwardToDevice(getDevice(uid), "setFixturePersonality", uid, false,
                           [&](Device* device) { return device->setFixturePersonality(outputIndex, sn, personality); });
}

// Written out instead of using forwardToDevice because up to three steps must happen in order:
// save, wait, reset.
bool Rigcore::fixtureReset(int uid, int outputIndex, quint64 sn)
{
    Device* device = getDevice(uid);
    if (!device) {
        reportMissingDevice("fixtureReset", uid);
        return false;
    }
    // A serial number with any bit set above the low 32 counts as RDM: 0x100000000 does,
    // 0xFFFFFFFF does not. RDM fixtures skip both the save and the wait and go straight to the
    // reset.
    if (!isRDMSerialNumber(sn)) {
        // The result is not looked at, so the reset follows even when the save reports failure. A
        // true from this method therefore says nothing about the save.
        fixtureSaveSector(uid, outputIndex, sn, 0);
        Verdalo::Sleeper::wait(SaveBeforeResetWaitMs);
    }
    // Only this answer is returned to the caller.
    return device->fixtureReset(outputIndex, sn);
}

// An overload for callers that only want the fixture to show itself. It goes through the full
// form, so a missing device is reported and answered in the same way, and x and y are both passed
// as -1.
bool Rigcore::identifyFixture(int uid, int outputIndex, quint64 sn)
{
    // The short form lights the fixture green.
    return identifyFixture(uid, outputIndex, sn, 0, 255, 0, -1, -1);
}

} // namespace ZRRigcore
