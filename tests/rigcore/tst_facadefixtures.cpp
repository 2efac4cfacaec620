// The facade's fixture operations: each passes its arguments unchanged to
// the device operation of the same name, and names itself when the uid is
// not registered. The reset and the short identify add rules of their own.

#include "messagecapture.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using ZRRigcore::Rigcore;
using ZRRigcore::RigcoreTestAccess;

namespace {

// The output index handed to the facade. It is expected back as the first recorded argument in the
// rows that take one.
const int Out = 1;
// It fits in 32 bits, unlike the RDM UIDs in fixtureReset_data, and the reset rows treat it as a
// maker's serial. In a call text it reads qulonglong:168496141.
const quint64 Sn = 0x0A0B0C0D;

// Records the model and personality operations too, with answers that
// differ from the facade's miss results, and what the sleeper had seen when
// the reset arrived.
class ModelDevice : public TestDevice
{
    Q_OBJECT
public:
    using TestDevice::TestDevice;

    // Sets both places an answer can come from: the flag read by setFixturePersonality here, and
    // the result TestDevice gives for the operations it implements itself. Setting only one would
    // leave some forwarder rows with the wrong expected answer.
    void setAccepting(bool on)
    {
        accepting = on;
        setResult(on);
    }

    // Borrowed, not owned. While it is null, fixtureReset leaves waitsBeforeReset untouched, which
    // is what the forwarder tests rely on, since they do not set it.
    const SleepRecorder* sleeps = nullptr;
    // A copy taken when the reset arrives, so waits made after that point do not appear in it.
    // Comparing it with the recorder's final list shows whether the wait came before the reset.
    QList<int> waitsBeforeReset;
    // Lets the save fail on its own while the reset still succeeds. It can only turn a success
    // into a failure, because it is combined with the result from TestDevice.
    bool saveSucceeds = true;

    // The 42 is fixed whatever setAccepting was given, and differs from the -1 expected for an
    // unregistered uid, so a test can tell an answer from the device from a miss.
    int getFixtureModelID(int idx, quint64 sn) override
    {
        record("getFixtureModelID", idx, sn);
        return 42;
    }
    // A non-empty text, because the facade's miss result for this operation is an empty string.
    QString getFixtureModelDescription(int idx, quint64 sn) override
    {
        record("getFixtureModelDescription", idx, sn);
        return QStringLiteral("model");
    }
    QString getFixtureManufacturerDescription(int idx, quint64 sn) override
    {
        record("getFixtureManufacturerDescription", idx, sn);
        return QStringLiteral("maker");
    }
    int getFixturePersonality(int idx, quint64 sn) override
    {
        record("getFixturePersonality", idx, sn);
        return 2;
    }
    // Two entries, so an answer cannot be mistaken for the empty list of a miss. The table's hit
    // value for this operation must stay equal to this list.
    QStringList getFixturePersonalityList(int idx, quint64 sn) override
    {
        record("getFixturePersonalityList", idx, sn);
        return QStringList{"8 bit", "16 bit"};
    }
    int getFixtureChannelCount(int idx, quint64 sn) override
    {
        record("getFixtureChannelCount", idx, sn);
        return 4;
    }
    // The call is appended by hand because record() takes only the index and the serial, and the
    // personality has to appear in the recorded arguments too. The answer follows setAccepting, so
    // this row needs no hit value.
    bool setFixturePersonality(int idx, quint64 sn, int personality) override
    {
        calls.append({QStringLiteral("setFixturePersonality"),
                      QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn), QVariant::fromValue(personality)}});
        return accepting;
    }
    bool fixtureSaveSector(int idx, quint64 sn, uchar sector) override
    {
        // The base call stands first so that it runs, and records the save, even when saveSucceeds
        // is false. With the operands swapped, a failing save would leave no trace in calls.
        return TestDevice::fixtureSaveSector(idx, sn, sector) && saveSucceeds;
    }
    bool fixtureReset(int idx, quint64 sn) override
    {
        // The waits are copied before the base call handles the reset. For a maker's serial the
        // copy should hold the single wait of 100.
        if (sleeps)
            waitsBeforeReset = sleeps->waits();
        return TestDevice::fixtureReset(idx, sn);
    }

private:
    // The arguments are stored with their C++ types, int and quint64, because callText prints the
    // type name along with the value. Expected arguments must therefore be built from the same
    // types.
    void record(const char* name, int idx, quint64 sn)
    {
        calls.append({QString::fromLatin1(name), QVariantList{QVariant::fromValue(idx), QVariant::fromValue(sn)}});
    }

    // Matches setResult only when changed through setAccepting, so it is kept private.
    bool accepting = true;
};

// One row of the table behind both forwarding tests: the registered case uses callName, arguments
// and hit, and the unregistered case uses label and miss. The label and callName are separate
// because they can differ, as with getFixtureModelDesc and getFixtureModelDescription.
struct Forwarder
{
    const char* label;    // in the diagnostic line for an unregistered uid
    const char* callName; // the device operation it reaches
    // Wraps the facade's return value in a QVariant so that operations returning bool, int,
    // QString or QStringList fit in one table. The uid is passed in because each test supplies its
    // own device.
    std::function<QVariant(Rigcore&, int uid)> call;
    // What the device must record, without the uid, which the facade uses up in finding the
    // device. The types matter as much as the values: an int 3 in place of a uchar 3 gives a
    // different call text.
    QVariantList arguments;
    // The facade's own answer when no device is found: false, -1, an empty string or an empty
    // list, depending on the return type.
    QVariant miss;
    QVariant hit = QVariant(); // invalid: the device's own bool result
};

// The table is built on the first call and then shared, so a row's index means the same thing when
// the data functions list the rows and when the tests look them up. A new facade operation that
// only forwards needs just one more row here.
const QList<Forwarder>& forwarders()
{
    static const QList<Forwarder> table = {
        {"fixtureEnterAdvancedMode", "fixtureEnterAdvancedMode", [](Rigcore& f, int uid) { return QVariant(f.fixtureEnterAdvancedMode(uid, Out)); },
         {QVariant::fromValue(Out)}, QVariant(false)},
        {"fixtureProgramDMXAddress", "fixtureProgramDMXAddress", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramDMXAddress(uid, Out, Sn, 300)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(300)}, QVariant(false)},
        {"fixtureProgramMeasuredGamutXYZ", "fixtureProgramMeasuredGamutXYZ", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramMeasuredGamutXYZ(uid, Out, Sn, 3, 100, 200, 301)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(3)), QVariant::fromValue(quint16(100)), QVariant::fromValue(quint16(200)), QVariant::fromValue(quint16(301))}, QVariant(false)},
        {"fixtureProgramInputMode", "fixtureProgramInputMode", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramInputMode(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramMultiChMode", "fixtureProgramMultiChMode", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramMultiChMode(uid, Out, Sn, true)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureProgramTemperatureMode", "fixtureProgramTemperatureMode", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramTemperatureMode(uid, Out, Sn, int(4))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(int(4))}, QVariant(false)},
        {"fixtureProgram16BitMode", "fixtureProgram16BitMode", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgram16BitMode(uid, Out, Sn, true)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureProgramNumChannels", "fixtureProgramNumChannels", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramNumChannels(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramLEDmode", "fixtureProgramLEDmode", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramLEDmode(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramFixedRed", "fixtureProgramFixedRed", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramFixedRed(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramFixedGreen", "fixtureProgramFixedGreen", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramFixedGreen(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramFixedBlue", "fixtureProgramFixedBlue", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramFixedBlue(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramFixedAmber", "fixtureProgramFixedAmber", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramFixedAmber(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramFixedWhite", "fixtureProgramFixedWhite", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramFixedWhite(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramDimCurveType", "fixtureProgramDimCurveType", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramDimCurveType(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramUiUnlockTime", "fixtureProgramUiUnlockTime", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramUiUnlockTime(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramLpFIREnable", "fixtureProgramLpFIREnable", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramLpFIREnable(uid, Out, Sn, true)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureProgramLEDspeed", "fixtureProgramLEDspeed", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramLEDspeed(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramStartupRed", "fixtureProgramStartupRed", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramStartupRed(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramStartupGreen", "fixtureProgramStartupGreen", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramStartupGreen(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramStartupBlue", "fixtureProgramStartupBlue", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramStartupBlue(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramStartupWarmWhite", "fixtureProgramStartupWarmWhite", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramStartupWarmWhite(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureProgramStartupCoolWhite", "fixtureProgramStartupCoolWhite", [](Rigcore& f, int uid) { return QVariant(f.fixtureProgramStartupCoolWhite(uid, Out, Sn, uchar(0x5A))); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x5A))}, QVariant(false)},
        {"fixtureReadFirmwareVersion", "fixtureReadFirmwareVersion",
         [](Rigcore& f, int uid) {
             // The starting value is also the expected last argument in this row, so the test
             // shows that it reaches the device unchanged. The variable is not read after the
             // call; the row checks the recorded arguments and the bool result.
             quint16 value = 0x1111;
             return QVariant(f.fixtureReadFirmwareVersion(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(quint16(0x1111))}, QVariant(false)},
        {"fixtureReadDMXAddress", "fixtureReadDMXAddress",
         [](Rigcore& f, int uid) {
             quint16 value = 0x1111;
             return QVariant(f.fixtureReadDMXAddress(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(quint16(0x1111))}, QVariant(false)},
        {"fixtureReadInputMode", "fixtureReadInputMode",
         [](Rigcore& f, int uid) {
             // A byte that differs from the 0x5A used by the programming rows. callText prints it
             // as uchar:34, and the expected argument is cast to uchar to give the same type name.
             uchar value = 0x22;
             return QVariant(f.fixtureReadInputMode(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadMultiChMode", "fixtureReadMultiChMode",
         [](Rigcore& f, int uid) {
             // Starts as true so that a forwarder passing on a fresh false would record bool:false
             // and fail the row.
             bool value = true;
             return QVariant(f.fixtureReadMultiChMode(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureReadTemperatureMode", "fixtureReadTemperatureMode",
         [](Rigcore& f, int uid) {
             // This mode is an int while the input mode above is a uchar, so the expected text
             // here is int:33.
             int value = 33;
             return QVariant(f.fixtureReadTemperatureMode(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(int(33))}, QVariant(false)},
        {"fixtureRead16BitMode", "fixtureRead16BitMode",
         [](Rigcore& f, int uid) {
             bool value = true;
             return QVariant(f.fixtureRead16BitMode(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureReadTKEnable", "fixtureReadTKEnable",
         [](Rigcore& f, int uid) {
             bool value = true;
             return QVariant(f.fixtureReadTKEnable(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureReadNumChannels", "fixtureReadNumChannels",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadNumChannels(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadLEDmode", "fixtureReadLEDmode",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadLEDmode(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadFixedRed", "fixtureReadFixedRed",
         [](Rigcore& f, int uid) {
             // The single-byte read rows share the same arguments, so only the recorded operation
             // name tells red from green or a fixed colour from a startup one. A forwarder wired
             // to its neighbour fails on that name.
             uchar value = 0x22;
             return QVariant(f.fixtureReadFixedRed(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadFixedGreen", "fixtureReadFixedGreen",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadFixedGreen(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadFixedBlue", "fixtureReadFixedBlue",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadFixedBlue(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadFixedAmber", "fixtureReadFixedAmber",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadFixedAmber(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadFixedWhite", "fixtureReadFixedWhite",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadFixedWhite(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadDimCurveType", "fixtureReadDimCurveType",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadDimCurveType(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadUiUnlockTime", "fixtureReadUiUnlockTime",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadUiUnlockTime(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadLpFIREnable", "fixtureReadLpFIREnable",
         [](Rigcore& f, int uid) {
             // This operation takes a bool where the speed row after it takes a byte, so the
             // expected arguments must change type with it.
             bool value = true;
             return QVariant(f.fixtureReadLpFIREnable(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(bool(true))}, QVariant(false)},
        {"fixtureReadLEDspeed", "fixtureReadLEDspeed",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadLEDspeed(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadStartupRed", "fixtureReadStartupRed",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadStartupRed(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadStartupGreen", "fixtureReadStartupGreen",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadStartupGreen(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadStartupBlue", "fixtureReadStartupBlue",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadStartupBlue(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadStartupWarmWhite", "fixtureReadStartupWarmWhite",
         [](Rigcore& f, int uid) {
             uchar value = 0x22;
             return QVariant(f.fixtureReadStartupWarmWhite(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadStartupCoolWhite", "fixtureReadStartupCoolWhite",
         [](Rigcore& f, int uid) {
             // Warm white and cool white have the same signature, so a mix-up between them would
             // compile; the callName in the row is what catches it.
             uchar value = 0x22;
             return QVariant(f.fixtureReadStartupCoolWhite(uid, Out, Sn, value));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(0x22))}, QVariant(false)},
        {"fixtureReadMeasuredGamutXYZ", "fixtureReadMeasuredGamutXYZ",
         [](Rigcore& f, int uid) {
             // Three different values, so that swapping x, y and z on the way to the device
             // changes the recorded text. The literal 6 before them is expected as a uchar.
             quint16 x = 1, y = 2, z = 3;
             return QVariant(f.fixtureReadMeasuredGamutXYZ(uid, Out, Sn, 6, x, y, z));
         },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(6)), QVariant::fromValue(quint16(1)), QVariant::fromValue(quint16(2)), QVariant::fromValue(quint16(3))}, QVariant(false)},
        {"resetDeviceToFactorySettings", "resetDeviceToFactorySettings", [](Rigcore& f, int uid) { return QVariant(f.resetDeviceToFactorySettings(uid)); },
         {}, QVariant(false)},
        {"fixtureResetToFactorySettings", "fixtureResetToFactorySettings", [](Rigcore& f, int uid) { return QVariant(f.fixtureResetToFactorySettings(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(false)},
        {"fixtureSaveSector", "fixtureSaveSector", [](Rigcore& f, int uid) { return QVariant(f.fixtureSaveSector(uid, Out, Sn, 2)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(uchar(2))}, QVariant(false)},
        {"identifyFixture", "identifyFixture", [](Rigcore& f, int uid) { return QVariant(f.identifyFixture(uid, Out, Sn, 10, 20, 30, 40, 50)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(10), QVariant::fromValue(20), QVariant::fromValue(30), QVariant::fromValue(40), QVariant::fromValue(50)}, QVariant(false)},
        {"getFixtureModelID", "getFixtureModelID", [](Rigcore& f, int uid) { return QVariant(f.getFixtureModelID(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(-1), QVariant(42)},
        {"getFixtureModelDesc", "getFixtureModelDescription", [](Rigcore& f, int uid) { return QVariant(f.getFixtureModelDescription(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(QString()), QVariant(QStringLiteral("model"))},
        {"getFixtureManufacturerDescription", "getFixtureManufacturerDescription", [](Rigcore& f, int uid) { return QVariant(f.getFixtureManufacturerDescription(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(QString()), QVariant(QStringLiteral("maker"))},
        {"getFixturePersonality", "getFixturePersonality", [](Rigcore& f, int uid) { return QVariant(f.getFixturePersonality(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(-1), QVariant(2)},
        {"getFixturePersonalityList", "getFixturePersonalityList", [](Rigcore& f, int uid) { return QVariant(f.getFixturePersonalityList(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(QStringList()), QVariant(QStringList{"8 bit", "16 bit"})},
        {"getFixtureChannelCount", "getFixtureChannelCount", [](Rigcore& f, int uid) { return QVariant(f.getFixtureChannelCount(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn)}, QVariant(-1), QVariant(4)},
        {"setFixturePersonality", "setFixturePersonality", [](Rigcore& f, int uid) { return QVariant(f.setFixturePersonality(uid, Out, Sn, 7)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(7)}, QVariant(false)},
        {"identifyFixture", "identifyFixture", [](Rigcore& f, int uid) { return QVariant(f.identifyFixture(uid, Out, Sn)); },
         {QVariant::fromValue(Out), QVariant::fromValue(Sn), QVariant::fromValue(0), QVariant::fromValue(255), QVariant::fromValue(0), QVariant::fromValue(-1), QVariant::fromValue(-1)}, QVariant(false)},
    };
    // The reference stays valid after the return because the table is static, so tests can hold a
    // reference to a single row.
    return table;
}

// Turns a call into text with the type and value of each argument, such as
// fixtureSaveSector(int:1, qulonglong:168496141, uchar:2). A call without arguments gives the name
// with empty brackets, as for resetDeviceToFactorySettings.
QString callText(const TestDevice::Call& call)
{
    QStringList arguments;
    for (const QVariant& argument : call.arguments) {
        // A byte would otherwise print as a character.
        const QString value = argument.userType() == QMetaType::UChar ? QString::number(argument.value<uchar>())
                                                                      : argument.toString();
        // The form of arg() that takes both strings at once fills the two places in one pass, so a
        // percent sign followed by a digit inside the value would not be taken for a placeholder.
        arguments.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(argument.typeName()), value));
    }
    return QStringLiteral("%1(%2)").arg(call.name, arguments.join(QStringLiteral(", ")));
}

// Keeps the order of the calls, which the reset test depends on. Comparing lists of texts also
// lets QCOMPARE print the first pair that differs in readable form.
QStringList callTexts(const QList<TestDevice::Call>& calls)
{
    QStringList texts;
    for (const TestDevice::Call& call : calls)
        texts.append(callText(call));
    return texts;
}

} // namespace

// The tests share the facade from Rigcore::Instance(), and devices registered by one row are not
// removed before the next. They stay apart because each pass makes a device of its own and
// addresses it by that device's uid.
class FacadeFixturesTest : public QObject
{
    Q_OBJECT

    Rigcore& facade() { return Rigcore::Instance(); }

    // Makes a new device for each call, with an empty call list and a uid of its own, and gives it
    // its types before the facade gets to know it. The test object is passed as its parent, so the
    // device is not tied to the scope of the pass that made it.
    ModelDevice* registeredDevice()
    {
        auto* device = new ModelDevice(this);
        device->setTypes(1, 1);
        RigcoreTestAccess::addDevice(facade(), device);
        return device;
    }

    // The column carries only the row's index, since an int needs no metatype declaration while a
    // Forwarder with its std::function would. Both forwarding tests use the same rows.
    void addForwarderRows()
    {
        QTest::addColumn<int>("row");
        // The index is part of the row's name because identifyFixture is in the table twice, once
        // with all its arguments and once in the short form, and callName alone would give two
        // rows the same name.
        for (int i = 0; i < forwarders().size(); ++i)
            QTest::addRow("%s (%d)", forwarders().at(i).callName, i) << i;
    }

private Q_SLOTS:
    void forwardsToTheDevice_data() { addForwarderRows(); }

    void forwardsToTheDevice()
    {
        QFETCH(int, row);
        const Forwarder& forwarder = forwarders().at(row);
        // For the short identify the expected arguments are longer than those given to the facade:
        // the index and serial are followed by 0, 255, 0, -1 and -1, which the facade has to fill
        // in.
        const TestDevice::Call expected{QString::fromLatin1(forwarder.callName), forwarder.arguments};

        // Both answers are tried so that a facade returning a constant, or ignoring the device's
        // result, fails one of the passes. Each pass registers a new device, so the calls of the
        // first do not show up in the second.
        for (bool accepting : {true, false}) {
            ModelDevice* device = registeredDevice();
            device->setAccepting(accepting);
            // Starts after the device is registered, so only lines written during the forwarded
            // call and the checks after it count.
            MessageCapture capture;
            const QVariant result = forwarder.call(facade(), device->getUid());
            // A row with a hit value expects it in both passes: getFixtureModelID gives 42 whether
            // or not the device accepts. A row without one, such as fixtureEnterAdvancedMode,
            // expects true and then false.
            QCOMPARE(result, forwarder.hit.isValid() ? forwarder.hit : QVariant(accepting));
            // The whole list is compared, so a second call to the device fails the row just as a
            // missing or altered one does.
            QCOMPARE(callTexts(device->calls), QStringList{callText(expected)});
            QCOMPARE(capture.lines(), QStringList{});
        }
    }

    void namesItselfForAnUnregisteredUid_data() { addForwarderRows(); }

    void namesItselfForAnUnregisteredUid()
    {
        QFETCH(int, row);
        const Forwarder& forwarder = forwarders().at(row);
        // Constructed only to obtain a uid that no registered device has: uids come from a counter
        // and are not reused. It also stays at hand to show that nothing reached it.
        ModelDevice unregistered;
        const int uid = unregistered.getUid();

        MessageCapture capture;
        QCOMPARE(forwarder.call(facade(), uid), forwarder.miss);
        // The order is fixed: the lookup reports the unknown uid first, then the operation names
        // itself with its label. The extra brackets around the list keep the macro from splitting
        // it at its commas.
        QCOMPARE(capture.lines(), (QStringList{QStringLiteral("getDevice: unknown uid: %1").arg(uid),
                                               QStringLiteral("%1: NULL object for uid: %2")
                                                   .arg(QString::fromLatin1(forwarder.label))
                                                   .arg(uid)}));
        QVERIFY(unregistered.calls.isEmpty());
    }

    // The reset is not in the forwarder table because it can make two device calls with a wait
    // between them. These rows vary the kind of serial and the outcome of the save; the test
    // itself varies the outcome of the reset.
    void fixtureReset_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<int>>("waitsBeforeReset");

        // Builds the expected text with the same callText used on the recorded calls, so the two
        // sides cannot drift apart in format.
        const auto call = [](const char* name, QVariantList arguments) {
            return callText({QString::fromLatin1(name), arguments});
        };
        // An RDM UID is 48 bits wide: a 16-bit manufacturer ID, here 0x454E, above a 32-bit device
        // ID, here 0x12345678. Sn has nothing in those upper 16 bits.
        const quint64 rdmUid = 0x454E12345678;
        // All 48 bits set is the RDM address for every device. It gets a row of its own to show
        // that the broadcast is handled like a single UID, without a save or a wait.
        const quint64 rdmBroadcast = 0xFFFFFFFFFFFF;
        const QVariant out = QVariant::fromValue(Out);

        // The sector is expected as a uchar 0, and the one wait of 100 falls between the save and
        // the reset.
        QTest::newRow("maker's serial: save sector 0, wait, reset")
            << Sn << true
            << QStringList{call("fixtureSaveSector", {out, QVariant::fromValue(Sn), QVariant::fromValue(uchar(0))}),
                           call("fixtureReset", {out, QVariant::fromValue(Sn)})}
            << QList<int>{100};
        // The expected calls and waits are the same as in the row before, so the facade must
        // neither stop nor skip the wait when the save reports failure.
        QTest::newRow("maker's serial: a failed save still resets")
            << Sn << false
            << QStringList{call("fixtureSaveSector", {out, QVariant::fromValue(Sn), QVariant::fromValue(uchar(0))}),
                           call("fixtureReset", {out, QVariant::fromValue(Sn)})}
            << QList<int>{100};
        // The empty list of waits matters as much as the single call: without a save there is
        // nothing to wait for.
        QTest::newRow("RDM UID: reset only")
            << rdmUid << true << QStringList{call("fixtureReset", {out, QVariant::fromValue(rdmUid)})} << QList<int>{};
        QTest::newRow("RDM broadcast UID: reset only")
            << rdmBroadcast << true << QStringList{call("fixtureReset", {out, QVariant::fromValue(rdmBroadcast)})}
            << QList<int>{};
    }

    void fixtureReset()
    {
        QFETCH(quint64, sn);
        QFETCH(bool, saveSucceeds);
        QFETCH(QStringList, calls);
        QFETCH(QList<int>, waitsBeforeReset);

        // With accepting false the save fails as well, since its result is the device's own
        // combined with saveSucceeds. The reset must still be sent in that pass.
        for (bool accepting : {true, false}) {
            ModelDevice* device = registeredDevice();
            device->setAccepting(accepting);
            device->saveSucceeds = saveSucceeds;
            // A new recorder for each pass, so the waits of the first are not counted in the
            // second. It has to exist before the facade is called, and the device needs its
            // address by then to take the copy.
            SleepRecorder sleeps;
            device->sleeps = &sleeps;

            // The result is that of the reset alone: in the row with a failed save, the pass with
            // accepting true still expects true.
            QCOMPARE(facade().fixtureReset(device->getUid(), Out, sn), accepting);
            QCOMPARE(callTexts(device->calls), calls);
            // This check proves the order, the wait before the reset. The next one compares the
            // full list, so a further wait after the reset would fail there.
            QCOMPARE(device->waitsBeforeReset, waitsBeforeReset);
            QCOMPARE(sleeps.waits(), waitsBeforeReset);
        }
    }

    // With no device to be found, even a maker's serial must lead to no save, no wait and no
    // reset, and the facade answers false.
    void fixtureResetOfAnUnregisteredUid()
    {
        ModelDevice unregistered;
        SleepRecorder sleeps;
        MessageCapture capture;
        QVERIFY(!facade().fixtureReset(unregistered.getUid(), Out, Sn));
        // The same two lines in the same order as for the plain forwarders, and only one pair of
        // them: the save step must not add a complaint of its own.
        QCOMPARE(capture.lines(), (QStringList{QStringLiteral("getDevice: unknown uid: %1").arg(unregistered.getUid()),
                                               QStringLiteral("fixtureReset: NULL object for uid: %1")
                                                   .arg(unregistered.getUid())}));
        // The wait belongs to the save, so a missing device must not cost the caller the delay.
        QVERIFY(sleeps.waits().isEmpty());
        QVERIFY(unregistered.calls.isEmpty());
    }
};

VERDALO_TEST_MAIN(FacadeFixturesTest)
#include "tst_facadefixtures.moc"
