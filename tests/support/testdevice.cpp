/*
 * Plays a controller without hardware: operations are noted instead of carried out. Buffers sent
 * to a port go into frames, while fixture and reset operations go into calls as a method name with
 * its arguments in parameter order. They all return nextResult, which nothing here changes, so one
 * setting holds for a whole series of operations until it is set anew. The read operations leave
 * their reference parameters untouched and record the value the caller passed in. As frames and
 * calls are separate lists, the order between a sent frame and a fixture call is not kept.
 */
#include "testdevice.h"

namespace Verdalo {
namespace Testing {

TestDevice::TestDevice(QObject* parent)
    : ZRRigcore::Device(parent)
{
}

void TestDevice::setTypes(quint32 interfaceType, quint32 deviceType)
{
    setInterfaceType(interfaceType, false);
    setDeviceType(deviceType, false);
}

// The number is stored before emitUpdated() runs, so whoever reacts to the update meets a device
// that already holds it. Without announce the change stays silent.
void TestDevice::setSerialNumber(quint64 sn, bool announce)
{
    serial = sn;
    if (announce)
        emitUpdated();
}

// The -1 marks a frame sent without a start code, which keeps it apart from one sent through the
// other overload with start code 0.
bool TestDevice::sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize)
{
    // QByteArray copies the bytes, so the caller may reuse its buffer at once, and the explicit
    // size keeps zero bytes inside the frame. bufferSize must not be negative, since QByteArray
    // would then read up to the first zero byte instead.
    frames.append({portIndex, -1, QByteArray(reinterpret_cast<const char*>(buffer), bufferSize)});
    return nextResult;
}

bool TestDevice::sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    // The start code is narrowed to int to share a field with the -1 marker; it stays distinct
    // from that marker as long as it fits an int.
    frames.append({portIndex, int(startCode), QByteArray(reinterpret_cast<const char*>(buffer), bufferSize)});
    return nextResult;
}

// A caller that presets version to 0 still has 0 afterwards, even when the result is true. It
// should set the variable before the call, because that value goes into the record.
bool TestDevice::fixtureReadFirmwareVersion(int idx, quint64 sn, quint16& version)
{
    // QVariant::fromValue keeps the declared type, so idx is held as an int, sn as a quint64 and
    // version as a quint16. Entry 0 is the index, entry 1 the serial number, and further arguments
    // follow from entry 2.
    calls.append({QStringLiteral("fixtureReadFirmwareVersion"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(version)}});
    return nextResult;
}

// Takes no serial number, so its record has a single argument, the index.
bool TestDevice::fixtureEnterAdvancedMode(int idx)
{
    calls.append({QStringLiteral("fixtureEnterAdvancedMode"), QVariantList{QVariant::fromValue(idx)}});
    return nextResult;
}

// The address is recorded as given, with no range check: 600 appears as 600 and a negative one
// stays negative. A test can thus see exactly what its caller computed.
bool TestDevice::fixtureProgramDMXAddress(int idx, quint64 sn, int address)
{
    calls.append({QStringLiteral("fixtureProgramDMXAddress"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(address)}});
    return nextResult;
}

bool TestDevice::fixtureReadDMXAddress(int idx, quint64 sn, quint16& address)
{
    // Holds the quint16 that came in, whereas the program call above records its address as an
    // int.
    calls.append({QStringLiteral("fixtureReadDMXAddress"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(address)}});
    return nextResult;
}

// One call covers one channel, so a caller that programs three channels leaves three records, in
// the order it went through them.
bool TestDevice::fixtureProgramMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z)
{
    // Six arguments: the channel is entry 2, and X, Y and Z are entries 3 to 5.
    calls.append({QStringLiteral("fixtureProgramMeasuredGamutXYZ"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(channel), QVariant::fromValue(X), QVariant::fromValue(Y), QVariant::fromValue(Z)}});
    return nextResult;
}

// All three references keep their values, so code under test that compares them with what it
// programmed sees its own presets.
bool TestDevice::fixtureReadMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16& X, quint16& Y, quint16& Z)
{
    calls.append({QStringLiteral("fixtureReadMeasuredGamutXYZ"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(channel), QVariant::fromValue(X), QVariant::fromValue(Y), QVariant::fromValue(Z)}});
    return nextResult;
}

// Nothing is remembered for fixtureReadInputMode(): programming mode 2 and then reading does not
// give 2 back unless the caller's variable already held it.
bool TestDevice::fixtureProgramInputMode(int idx, quint64 sn, uchar mode)
{
    calls.append({QStringLiteral("fixtureProgramInputMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(mode)}});
    return nextResult;
}

bool TestDevice::fixtureReadInputMode(int idx, quint64 sn, uchar& mode)
{
    calls.append({QStringLiteral("fixtureReadInputMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(mode)}});
    return nextResult;
}

// on is stored as a bool, so a test reads entry 2 with toBool().
bool TestDevice::fixtureProgramMultiChMode(int idx, quint64 sn, bool on)
{
    calls.append({QStringLiteral("fixtureProgramMultiChMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(on)}});
    return nextResult;
}

// With nextResult false the caller sees a failed read, and with true a successful one that left on
// as it was. Both paths can be tested without a fixture.
bool TestDevice::fixtureReadMultiChMode(int idx, quint64 sn, bool& on)
{
    calls.append({QStringLiteral("fixtureReadMultiChMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(on)}});
    return nextResult;
}

// The mode is an int here, unlike the uchar of the input mode, so values above 255 or below 0
// reach the record unchanged.
bool TestDevice::fixtureProgramTemperatureMode(int idx, quint64 sn, int mode)
{
    calls.append({QStringLiteral("fixtureProgramTemperatureMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(mode)}});
    return nextResult;
}

bool TestDevice::fixtureReadTemperatureMode(int idx, quint64 sn, int& mode)
{
    calls.append({QStringLiteral("fixtureReadTemperatureMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(mode)}});
    return nextResult;
}

// Switching on and off gives records of the same name that differ in entry 2 alone.
bool TestDevice::fixtureProgram16BitMode(int idx, quint64 sn, bool on)
{
    calls.append({QStringLiteral("fixtureProgram16BitMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(on)}});
    return nextResult;
}

bool TestDevice::fixtureRead16BitMode(int idx, quint64 sn, bool& on)
{
    calls.append({QStringLiteral("fixtureRead16BitMode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(on)}});
    return nextResult;
}

bool TestDevice::fixtureReadTKEnable(int idx, quint64 sn, bool& on)
{
    calls.append({QStringLiteral("fixtureReadTKEnable"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(on)}});
    return nextResult;
}

// value is a uchar, so a larger number is cut down on its way in: a caller passing 300 is recorded
// with 44, that is 300 - 256. The same holds for the other program calls that take a uchar.
bool TestDevice::fixtureProgramNumChannels(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramNumChannels"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramLEDmode(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramLEDmode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// The fixed colours have one method each with the same argument types. The recorded name is what
// shows a test that a caller mixed up two colours.
bool TestDevice::fixtureProgramFixedRed(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramFixedRed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramFixedGreen(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramFixedGreen"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramFixedBlue(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramFixedBlue"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramFixedAmber(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramFixedAmber"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// A caller that programs all five fixed colours leaves five records. When nextResult is false and
// the caller stops at the first failure, there is just one.
bool TestDevice::fixtureProgramFixedWhite(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramFixedWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// The curve type is not checked against a list of known types; whatever fits a uchar is recorded.
bool TestDevice::fixtureProgramDimCurveType(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramDimCurveType"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramUiUnlockTime(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramUiUnlockTime"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// A bool, unlike the values of the neighbouring program calls, so a number such as 5 passed here
// is recorded as true.
bool TestDevice::fixtureProgramLpFIREnable(int idx, quint64 sn, bool value)
{
    calls.append({QStringLiteral("fixtureProgramLpFIREnable"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramLEDspeed(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramLEDspeed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// The startup colours are recorded under names of their own, so they cannot be confused with the
// fixed colours, even with equal arguments.
bool TestDevice::fixtureProgramStartupRed(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramStartupRed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramStartupGreen(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramStartupGreen"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramStartupBlue(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramStartupBlue"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// Warm and cool white are separate calls here, whereas the fixed colours have one white and an
// amber.
bool TestDevice::fixtureProgramStartupWarmWhite(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramStartupWarmWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureProgramStartupCoolWhite(int idx, quint64 sn, uchar value)
{
    calls.append({QStringLiteral("fixtureProgramStartupCoolWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// Entry 2 is the value at the time of the call. A caller that changes its variable later does not
// alter the record, because QVariant holds a copy.
bool TestDevice::fixtureReadNumChannels(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadNumChannels"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadLEDmode(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadLEDmode"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// To let code under test see a given colour, its variable must hold that colour beforehand;
// nextResult decides the return value and nothing else.
bool TestDevice::fixtureReadFixedRed(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadFixedRed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadFixedGreen(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadFixedGreen"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadFixedBlue(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadFixedBlue"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadFixedAmber(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadFixedAmber"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadFixedWhite(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadFixedWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadDimCurveType(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadDimCurveType"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadUiUnlockTime"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// Takes a bool reference, matching the bool of its program call, so entry 2 has the same type in
// both records.
bool TestDevice::fixtureReadLpFIREnable(int idx, quint64 sn, bool& value)
{
    calls.append({QStringLiteral("fixtureReadLpFIREnable"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadLEDspeed(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadLEDspeed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// The record is made even when nextResult is false, so a test can count attempts and retries as
// well as successes.
bool TestDevice::fixtureReadStartupRed(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadStartupRed"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadStartupGreen(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadStartupGreen"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadStartupBlue(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadStartupBlue"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadStartupWarmWhite(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadStartupWarmWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

bool TestDevice::fixtureReadStartupCoolWhite(int idx, quint64 sn, uchar& value)
{
    calls.append({QStringLiteral("fixtureReadStartupCoolWhite"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(value)}});
    return nextResult;
}

// Concerns the device as a whole, so the argument list is empty; the call is still recorded by its
// name.
bool TestDevice::resetDeviceToFactorySettings()
{
    calls.append({QStringLiteral("resetDeviceToFactorySettings"), QVariantList{}});
    return nextResult;
}

// Resets nothing in this object: earlier records, serial and nextResult stay as they were.
bool TestDevice::fixtureResetToFactorySettings(int idx, quint64 sn)
{
    calls.append({QStringLiteral("fixtureResetToFactorySettings"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn)}});
    return nextResult;
}

// The sector is recorded as passed. Whether a caller saves after programming, and not before, can
// be checked from the order of the records in calls.
bool TestDevice::fixtureSaveSector(int idx, quint64 sn, uchar sector)
{
    calls.append({QStringLiteral("fixtureSaveSector"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(sector)}});
    return nextResult;
}

// Has the same arguments as the factory reset above, so the name alone tells the two apart.
bool TestDevice::fixtureReset(int idx, quint64 sn)
{
    calls.append({QStringLiteral("fixtureReset"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn)}});
    return nextResult;
}

// Colour and position are plain ints and are recorded without limits, so 256 or -1 shows up as
// such.
bool TestDevice::identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y)
{
    calls.append({QStringLiteral("identifyFixture"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(red), QVariant::fromValue(green), QVariant::fromValue(blue), QVariant::fromValue(x), QVariant::fromValue(y)}});
    return nextResult;
}

// Shares its recorded name with the overload above. A test tells them apart by the number of
// arguments: two here, seven there.
bool TestDevice::identifyFixture(int idx, quint64 sn)
{
    calls.append({QStringLiteral("identifyFixture"), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn)}});
    return nextResult;
}

} // namespace Testing
} // namespace Verdalo
