// The fixture operations the frames call on the controller manager: which
// outputs each reaches, what it answers, and the waits it leaves fixtures
// afterwards, as recorded by the fake facade and the sleep recorder.

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "messagecapture.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QSettings>
#include <QtTest>

#include <functional>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::addTestController;

namespace {

// Bit 31 is set, so a trip through a signed 32-bit integer would turn the serial into another
// quint64 and the argument checks would fail.
const quint64 Serial = Q_UINT64_C(0x80001234);
// The RDM broadcast UID, all 48 bits set. It addresses no single fixture, and the reset test
// expects no wait after it.
const quint64 RdmBroadcast = Q_UINT64_C(0x0000FFFFFFFFFFFF);

// Travels through the test tables as an int. prepare() turns it into the uid that is selected: the
// supply's own, -1 for Placeholder, or DeviceManager::AllSuppliesUid.
enum Selection { Supply, Placeholder, AllSupplies };

using Operation = std::function<QVariant(DeviceManager&)>;

// One program operation: how to call it, the library operation it reaches,
// the value it must hand on, and whether it answers.
struct Program
{
    // Serves as the row's name and also as the key under which the fake takes scripted results and
    // lists its calls, so it must match the library operation's spelling exactly.
    QString name;
    // Has the serial and the value bound already; the caller supplies only the manager.
    Operation call;
    // Compared with the fourth argument the fake recorded, after uid, output and serial.
    QVariant value;
    // When false, call returns an invalid QVariant, and the test expects just that.
    bool answers;
};

// The operations that answer whether the fixtures took the value.
template <typename Value>
Program answering(const char* name, bool (DeviceManager::*program)(quint64, Value), Value value)
{
    // Value is deduced from the member pointer and from the argument, and both must agree: an int
    // literal for a quint8 operation does not compile. The lambda copies both, so the Program can
    // outlive this call.
    return {QLatin1String(name), [program, value](DeviceManager& m) { return QVariant((m.*program)(Serial, value)); },
            QVariant::fromValue(value), true};
}

// The operations whose results are dropped.
template <typename Value>
Program silent(const char* name, void (DeviceManager::*program)(quint64, Value), Value value)
{
    return {QLatin1String(name),
            [program, value](DeviceManager& m) {
                (m.*program)(Serial, value);
                // The invalid variant stands for "no answer", so both kinds of operation fit the
                // one Operation signature.
                return QVariant();
            },
            QVariant::fromValue(value), false};
}

// Builds the list afresh on every call. The table stores only positions in it, so the order must
// be the same in the data function and in the test, which a fixed list guarantees.
QList<Program> programs()
{
    // Must be declared as quint8: a bare 0xA5 would be an int and clash with the member pointers'
    // parameter type in answering(). The address, mode and flag rows bring literals of their own
    // type.
    const quint8 byte = 0xA5;
    return {
        answering("fixtureProgramNumChannels", &DeviceManager::fixtureProgramNumChannels, byte),
        answering("fixtureProgramLEDmode", &DeviceManager::fixtureProgramLEDmode, byte),
        answering("fixtureProgramFixedRed", &DeviceManager::fixtureProgramFixedRed, byte),
        answering("fixtureProgramFixedGreen", &DeviceManager::fixtureProgramFixedGreen, byte),
        answering("fixtureProgramFixedBlue", &DeviceManager::fixtureProgramFixedBlue, byte),
        answering("fixtureProgramFixedAmber", &DeviceManager::fixtureProgramFixedAmber, byte),
        answering("fixtureProgramFixedWhite", &DeviceManager::fixtureProgramFixedWhite, byte),
        answering("fixtureProgramStartupRed", &DeviceManager::fixtureProgramStartupRed, byte),
        answering("fixtureProgramStartupGreen", &DeviceManager::fixtureProgramStartupGreen, byte),
        answering("fixtureProgramStartupBlue", &DeviceManager::fixtureProgramStartupBlue, byte),
        answering("fixtureProgramStartupWarmWhite", &DeviceManager::fixtureProgramStartupWarmWhite, byte),
        answering("fixtureProgramStartupCoolWhite", &DeviceManager::fixtureProgramStartupCoolWhite, byte),
        answering("fixtureProgramDimCurveType", &DeviceManager::fixtureProgramDimCurveType, byte),
        answering("fixtureProgramUiUnlockTime", &DeviceManager::fixtureProgramUiUnlockTime, byte),
        answering("fixtureProgramLEDspeed", &DeviceManager::fixtureProgramLEDspeed, byte),
        answering("fixtureProgramDMXAddress", &DeviceManager::fixtureProgramDMXAddress, 300),
        silent("fixtureProgramTemperatureMode", &DeviceManager::fixtureProgramTemperatureMode, 2),
        silent("fixtureProgramMultiChMode", &DeviceManager::fixtureProgramMultiChMode, true),
        silent("fixtureProgram16BitMode", &DeviceManager::fixtureProgram16BitMode, true),
    };
}

// Returns a copy, since the list it searches is a temporary that is gone once the loop ends.
Program programNamed(const QString& name)
{
    for (const Program& program : programs()) {
        if (program.name == name)
            return program;
    }
    // An unknown name yields a Program whose call is empty; invoking that throws
    // std::bad_function_call. Names in the tables must therefore match an entry of programs().
    return {};
}

// One read on the shown output: how to call it (its answer and out value
// together), the library operation, and what the fake writes back.
struct Read
{
    QString name;
    Operation call;
    // What the fake is told to return. For reads with an out parameter this is only the bool
    // answer; for queries it is the value itself.
    QVariant scripted;
    // Left invalid for operations without an out parameter. The test uses isValid() on it to
    // decide whether to script an out value and which form of answer to expect.
    QVariant outValue;
};

// A read with an out parameter: its answer and the value it left there.
template <typename Value>
Read withValue(const char* name, bool (DeviceManager::*read)(quint64, Value&), const QVariant& outValue)
{
    return {QLatin1String(name),
            [read](DeviceManager& m) {
                // Starts at zero, so a non-zero value in the answer can only have come through the
                // out parameter.
                Value value{};
                const bool result = (m.*read)(Serial, value);
                // Packs both results into one variant: a byte read scripted with true and 0x42
                // gives the list {true, 0x42}, which the test compares in one go.
                return QVariant(QVariantList{result, QVariant::fromValue(value)});
            },
            true, outValue};
}

// For questions that return their result directly. Result is deduced from the member, so numbers,
// strings and string lists go through the same wrapper.
template <typename Result>
Read query(const char* name, Result (DeviceManager::*ask)(quint64), const QVariant& scripted)
{
    return {QLatin1String(name), [ask](DeviceManager& m) { return QVariant::fromValue((m.*ask)(Serial)); }, scripted,
            QVariant()};
}

// Like programs(), rebuilt on each call and addressed by position. The last two entries are
// written out by hand because their operations take a further argument after the serial, which
// query() cannot bind.
QList<Read> reads()
{
    // Wrapped explicitly as quint8, as a plain 0x42 would become an int variant. Rows whose out
    // parameter has another type pass their own value.
    const QVariant byte = QVariant::fromValue(quint8(0x42));
    return {
        withValue("fixtureReadNumChannels", &DeviceManager::fixtureReadNumChannels, byte),
        withValue("fixtureReadLEDmode", &DeviceManager::fixtureReadLEDmode, byte),
        withValue("fixtureReadFixedRed", &DeviceManager::fixtureReadFixedRed, byte),
        withValue("fixtureReadFixedGreen", &DeviceManager::fixtureReadFixedGreen, byte),
        withValue("fixtureReadFixedBlue", &DeviceManager::fixtureReadFixedBlue, byte),
        withValue("fixtureReadFixedAmber", &DeviceManager::fixtureReadFixedAmber, byte),
        withValue("fixtureReadFixedWhite", &DeviceManager::fixtureReadFixedWhite, byte),
        withValue("fixtureReadDimCurveType", &DeviceManager::fixtureReadDimCurveType, byte),
        withValue("fixtureReadUiUnlockTime", &DeviceManager::fixtureReadUiUnlockTime, byte),
        withValue("fixtureReadLEDspeed", &DeviceManager::fixtureReadLEDspeed, byte),
        withValue("fixtureReadStartupRed", &DeviceManager::fixtureReadStartupRed, byte),
        withValue("fixtureReadStartupGreen", &DeviceManager::fixtureReadStartupGreen, byte),
        withValue("fixtureReadStartupBlue", &DeviceManager::fixtureReadStartupBlue, byte),
        withValue("fixtureReadStartupWarmWhite", &DeviceManager::fixtureReadStartupWarmWhite, byte),
        withValue("fixtureReadStartupCoolWhite", &DeviceManager::fixtureReadStartupCoolWhite, byte),
        withValue("fixtureReadDMXAddress", &DeviceManager::fixtureReadDMXAddress, QVariant::fromValue(quint16(0x1234))),
        withValue("fixtureReadFirmwareVersion", &DeviceManager::fixtureReadFirmwareVersion,
                  QVariant::fromValue(quint16(0x0203))),
        withValue("fixtureReadMultiChMode", &DeviceManager::fixtureReadMultiChMode, true),
        withValue("fixtureRead16BitMode", &DeviceManager::fixtureRead16BitMode, true),
        withValue("fixtureReadTemperatureMode", &DeviceManager::fixtureReadTemperatureMode, 3),
        query("getFixtureModelID", &DeviceManager::getFixtureModelID, 42),
        query("getFixturePersonality", &DeviceManager::getFixturePersonality, 2),
        query("getFixtureChannelCount", &DeviceManager::getFixtureChannelCount, 5),
        query("getFixtureModelDescription", &DeviceManager::getFixtureModelDescription, "Spot"),
        query("getFixtureManufacturerDescription", &DeviceManager::getFixtureManufacturerDescription, "Maker"),
        query("getFixturePersonalityList", &DeviceManager::getFixturePersonalityList, QStringList{"3ch", "4ch"}),
        {"setFixturePersonality", [](DeviceManager& m) { return QVariant(m.setFixturePersonality(Serial, 2)); }, true,
         QVariant()},
        {"getFixtureProperty", [](DeviceManager& m) { return m.getFixtureProperty(Serial, "dmx_address"); }, 12,
         QVariant()},
    };
}

// One row per entry, named after its operation.
template <typename Entry>
void rowPerOperation(const QList<Entry>& list)
{
    // Only the position goes through the table; the test rebuilds the list and picks the entry.
    // That keeps the entries, which hold std::function members, out of the meta type system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < list.size(); ++i)
        QTest::newRow(qPrintable(list.at(i).name)) << i;
}

// The columns shared by the tables that script the library's results over
// a choice of outputs: the controller's outputs, the output chosen (or
// shown), all outputs, the library's results in call order, the outputs
// the library was asked about, and the answer.
void addOutputColumns(const char* chosenColumn)
{
    // Rows are filled with << in the order the columns were added. Columns a test adds before this
    // call come first in its rows, those added afterwards come last.
    QTest::addColumn<int>("outputs");
    // The name differs between tests, "portIndex" for the selected output and "shownOutput" for
    // the one in the port controls. fetchOutputRow() must be given the same name.
    QTest::addColumn<int>(chosenColumn);
    QTest::addColumn<bool>("allPorts");
    QTest::addColumn<QVariantList>("results");
    QTest::addColumn<QList<int>>("reached");
    QTest::addColumn<bool>("expected");
}

// Does the work of QFETCH as an expression, without declaring a local named after the column, so a
// column whose name is only known at run time can be read.
template <typename T>
T fetched(const char* column)
{
    // QTest hands out a pointer to the row's own data and aborts the test when the requested type
    // is not the column's. Dereferencing into the return value makes a copy.
    return *static_cast<T*>(QTest::qData(column, qMetaTypeId<T>()));
}

// One fetched row of the columns added by addOutputColumns(). It is filled by position, so the
// member order must follow the initializer in fetchOutputRow(); swapping the two leading ints
// would still compile.
struct OutputRow
{
    int outputs;
    // An output index counted from 0, or -1 for none. In rows with allPorts set it may be 29999,
    // which lies beyond the outputs of any controller here.
    int chosen;
    bool allPorts;
    // Queued in the fake in call order. It may be longer than the number of calls expected, when
    // the operation should stop early.
    QVariantList results;
    // The outputs in the order they should be asked; empty means that the operation must not reach
    // the library at all.
    QList<int> reached;
    bool expected;
};

// Reads by column name, so it does not depend on the order in which the columns were added, only
// on their names and types.
OutputRow fetchOutputRow(const char* chosenColumn)
{
    return {fetched<int>("outputs"),          fetched<int>(chosenColumn),          fetched<bool>("allPorts"),
            fetched<QVariantList>("results"), fetched<QList<int>>("reached"), fetched<bool>("expected")};
}

// What reached the library, as "operation output" for the controller under
// test ("operation uid:output" for others); reads of properties left out.
QStringList trace(int uid)
{
    // A tick's list is recorded as the sends to each output it makes.
    static const QStringList ignored{"getDeviceProperty", "device", "getDeviceMaxPortNumber",
                                     "sendBufferToEveryOutput", "sendBufferToOutput"};
    QStringList lines;
    // The calls are walked in the order they were recorded, so comparing a trace also checks the
    // order of sends, commands and resets.
    for (const FakeRigcore::Call& call : FakeRigcore::calls()) {
        if (ignored.contains(call.name))
            continue;
        // Operations without arguments have no controller to name and appear bare, as
        // "sendPortOutSync" does.
        if (call.arguments.isEmpty()) {
            lines << call.name;
            continue;
        }
        // The first argument is taken as the uid and the second as the output, whatever they mean
        // to the operation. With a single argument the output is empty and the line keeps a
        // trailing blank, as in "discoverLights ".
        const int callUid = call.arguments.value(0).toInt();
        const QString output = call.arguments.value(1).toString();
        // With uid 7 under test, a reset of its output 1 reads "fixtureReset 1", while the same
        // call for controller 8 reads "fixtureReset 8:1". Passing a uid no call carries, such as
        // -1, gives every line the long form.
        lines << (callUid == uid ? QStringLiteral("%1 %2").arg(call.name, output)
                                 : QStringLiteral("%1 %2:%3").arg(call.name).arg(callUid).arg(output));
    }
    return lines;
}

// Builds the trace expected when one operation goes to several outputs of the controller under
// test: {0, 2} gives "name 0" and "name 2". An empty list expects an empty trace, so a stray call
// to another operation fails the comparison too.
QStringList repeated(const QString& name, const QList<int>& outputs)
{
    QStringList lines;
    for (int output : outputs)
        lines << QStringLiteral("%1 %2").arg(name).arg(output);
    return lines;
}

} // namespace

// The fake's calls and scripted results are shared static state, reset in init(), while managers
// are local to each test. The usual order is prepare(), then scripting the fake, then creating the
// recorders, then the operation under test. Recorders made earlier could also pick up what the
// preparation does.
class DeviceManagerFixturesTest : public QObject
{
    Q_OBJECT

    TestDevice* addController(int deviceType, int outputs)
    {
        // Only the device type and the number of outputs vary. The tests use type 1 for a supply
        // that can be programmed and type 10 for the Flarion HXT.
        return addTestController(this, InterfaceType::Raylink, quint32(deviceType), outputs);
    }

    // A manager with one supply of the given outputs selected, the port
    // controls showing shownOutput (none when negative) and the outputs
    // selected as given.
    int prepare(DeviceManager& manager, int selection, int outputs, int portIndex, bool allPorts,
                int shownOutput = -1)
    {
        TestDevice* supply = addController(1, outputs);
        const int uid = supply->getUid();
        DeviceManagerTestAccess::setKnownControllers(manager, {uid});
        if (shownOutput >= 0) {
            auto* ports = manager.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
            // The list must contain the index about to be shown, so it grows if needed: 2 outputs
            // with output 1 shown give max(2, 2) = 2 entries. With a negative shownOutput the
            // controls are left unfilled, which the "no output shown" rows rely on.
            ports->fillPorts(qMax(outputs, shownOutput + 1), false);
            ports->setPortIndex(shownOutput);
        }
        // Placeholder and AllSupplies select something other than the supply, though it still
        // exists and is known, so an operation that wrongly fell back to it would show up in the
        // trace.
        const int selected = selection == Supply ? uid
                             : selection == Placeholder ? -1
                                                        : DeviceManager::AllSuppliesUid;
        DeviceManagerTestAccess::select(manager, selected, true);
        // The selected outputs are independent of the output shown in the port controls. Tests set
        // the two differently to prove which one an operation uses.
        DeviceManagerTestAccess::selectOutputs(manager, portIndex, allPorts);
        // Drops what adding and selecting the controller sent to the library, so the trace begins
        // with the operation under test.
        FakeRigcore::clearCalls();
        return uid;
    }

private Q_SLOTS:
    // QtTest runs this before every row of a table, not just once per test function. Without it,
    // scripted results and settings left by one row could steer the next.
    void init()
    {
        FakeRigcore::reset();
        QSettings().clear();
    }

    // Programming over the selected outputs ---------------------------------

    void programmingReachesTheSelectedOutputs_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("selection");
        addOutputColumns("portIndex");

        // The cases are written once and run for two operations, one that leaves no wait and one
        // that does.
        struct Case
        {
            const char* name;
            int selection;
            int outputs;
            int portIndex;
            bool allPorts;
            QVariantList results;
            // With all outputs selected, a failure in the middle must not cut this short:
            // programming goes on to the remaining outputs and only the final answer turns false.
            QList<int> reached;
            bool expected;
        };
        const QList<Case> cases{
            {"one output, done", Supply, 4, 2, false, {true}, {2}, true},
            {"one output, failed", Supply, 4, 2, false, {false}, {2}, false},
            {"all outputs, all done", Supply, 4, 29999, true, {true, true, true, true}, {0, 1, 2, 3}, true},
            // Failures are not hidden by a later success.
            {"all outputs, an early one failed", Supply, 4, 29999, true, {true, false, true, true}, {0, 1, 2, 3},
             false},
            {"all outputs, the last one failed", Supply, 4, 29999, true, {true, true, true, false}, {0, 1, 2, 3},
             false},
            // Nothing programmed is no success.
            {"no output chosen yet", Supply, 4, -1, false, {}, {}, false},
            {"chosen output beyond the controller", Supply, 4, 5, false, {}, {}, false},
            {"controller without outputs", Supply, 0, 29999, true, {}, {}, false},
            {"placeholder", Placeholder, 4, 0, false, {}, {}, false},
            {"All Supplies", AllSupplies, 4, 0, false, {}, {}, false},
        };
        // Ten cases for two operations make twenty rows.
        for (const char* operation : {"fixtureProgramFixedRed", "fixtureProgramDMXAddress"}) {
            for (const Case& c : cases) {
                // The operation is part of the row name, as the same case names would otherwise
                // appear twice.
                QTest::addRow("%s, %s", operation, c.name)
                    << QString::fromLatin1(operation) << c.selection << c.outputs << c.portIndex << c.allPorts
                    << c.results << c.reached << c.expected;
            }
        }
    }

    void programmingReachesTheSelectedOutputs()
    {
        QFETCH(QString, operation);
        QFETCH(int, selection);
        const OutputRow row = fetchOutputRow("portIndex");
        DeviceManager manager;
        const int uid = prepare(manager, selection, row.outputs, row.chosen, row.allPorts);
        // The queue hands out one result per call, so {true, false, true, true} makes exactly
        // output 1 fail when outputs 0 to 3 are asked in turn.
        FakeRigcore::queueResults(operation, row.results);
        const Program program = programNamed(operation);
        SleepRecorder sleeps;

        QCOMPARE(program.call(manager), QVariant(row.expected));
        QCOMPARE(trace(uid), repeated(operation, row.reached));
        // The address needs its time whenever the controller had outputs to
        // look at, programmed or not.
        const bool addressWritten = operation == "fixtureProgramDMXAddress" && selection == Supply && row.outputs > 0;
        // One wait covers the whole operation: four outputs programmed still give a single 2500.
        // With four outputs but none chosen the wait is expected although nothing was sent; with
        // no outputs, the placeholder or All Supplies there is none.
        QCOMPARE(sleeps.waits(), addressWritten ? QList<int>{2500} : QList<int>{});
    }

    void everyProgramReachesItsOperation_data()
    {
        rowPerOperation(programs());
    }

    void everyProgramReachesItsOperation()
    {
        QFETCH(int, index);
        const Program program = programs().at(index);
        DeviceManager manager;
        // Two outputs, both selected, are enough to show that an operation visits every output and
        // passes its index on.
        const int uid = prepare(manager, Supply, 2, 29999, true);
        // Unlike a queue, this gives the same answer to every call of the operation.
        FakeRigcore::setResult(program.name, true);
        SleepRecorder sleeps;

        const QVariant answer = program.call(manager);
        // For operations that answer nothing, the invalid variant from silent() is expected even
        // though the library reported success.
        QCOMPARE(answer, program.answers ? QVariant(true) : QVariant());
        const QList<FakeRigcore::Call> calls = FakeRigcore::calls(program.name);
        QCOMPARE(calls.size(), 2);
        for (int output = 0; output < 2; ++output) {
            QCOMPARE(calls.at(output).arguments.mid(0, 3),
                     (QVariantList{uid, output, QVariant::fromValue(Serial)}));
            // Checks that the value reached the library unchanged, for example 300 for the
            // address, which would not survive being squeezed into one byte.
            QCOMPARE(calls.at(output).arguments.at(3), program.value);
        }
        QCOMPARE(sleeps.waits(), program.name == "fixtureProgramDMXAddress" ? QList<int>{2500} : QList<int>{});

        // Without outputs the operations without an answer do nothing
        // either.
        FakeRigcore::clearCalls();
        // A second manager with a second supply, this one without outputs, so nothing selected in
        // the first manager can influence the check.
        DeviceManager empty;
        prepare(empty, Supply, 0, 29999, true);
        program.call(empty);
        QCOMPARE(FakeRigcore::callCount(program.name), 0);
    }

    // Reads on the shown output ---------------------------------------------

    void readsUseTheShownOutput_data()
    {
        rowPerOperation(reads());
    }

    void readsUseTheShownOutput()
    {
        QFETCH(int, index);
        const Read read = reads().at(index);
        DeviceManager manager;
        // All outputs are selected, yet reads ask the output on show.
        const int uid = prepare(manager, Supply, 3, 29999, true, 1);
        // Scripted after prepare(), so nothing done while selecting the controller can be answered
        // by it.
        FakeRigcore::setResult(read.name, read.scripted);
        if (read.outValue.isValid())
            FakeRigcore::setOutputs(read.name, {read.outValue});
        SleepRecorder sleeps;

        const QVariant answer = read.call(manager);
        if (read.outValue.isValid())
            QCOMPARE(answer, QVariant(QVariantList{read.scripted, read.outValue}));
        else
            QCOMPARE(answer, read.scripted);
        const QList<FakeRigcore::Call> calls = FakeRigcore::calls(read.name);
        // Exactly one call, although three outputs are selected: a read that looped over the
        // selection would be counted three times.
        QCOMPARE(calls.size(), 1);
        // Only uid, output and serial are compared. Further arguments, such as the personality or
        // the property name, are left unchecked here.
        QCOMPARE(calls.at(0).arguments.mid(0, 3), (QVariantList{uid, 1, QVariant::fromValue(Serial)}));
        // Holds for setFixturePersonality as well, which is in the list of reads but changes the
        // fixture.
        QCOMPARE(sleeps.waits(), QList<int>{});
    }

    void readsPassAnEmptyOutputListOn()
    {
        DeviceManager manager;
        // Output 0 is selected but the port controls stay empty, so their current index is -1. The
        // reads take that index and not the selection.
        const int uid = prepare(manager, Supply, 3, 0, false);
        quint16 address = 0;
        manager.fixtureReadDMXAddress(Serial, address);
        // The same -1 cut down to an unsigned byte is 255, so the library receives a different
        // output number from the two reads below.
        manager.getFixtureProperty(Serial, "dmx_address");
        QCOMPARE(FakeRigcore::calls("fixtureReadDMXAddress").at(0).arguments.mid(0, 2), (QVariantList{uid, -1}));
        // The property read takes the output as one byte.
        QCOMPARE(FakeRigcore::calls("getFixtureProperty").at(0).arguments.mid(0, 2), (QVariantList{uid, 255}));
    }

    // Resets, identification, advanced mode ---------------------------------

    void resetOfOneFixture_data()
    {
        // -1 leaves the port controls empty, and no reset may be sent then.
        QTest::addColumn<int>("shownOutput");
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<bool>("libraryResult");
        QTest::addColumn<bool>("expected");
        // Depends on the serial and on whether an output is shown, not on the library's result: a
        // failed reset still expects 2500.
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("done") << 1 << Serial << true << true << QList<int>{2500};
        QTest::newRow("failed, still waits") << 1 << Serial << false << false << QList<int>{2500};
        QTest::newRow("RDM broadcast needs no wait") << 1 << RdmBroadcast << true << true << QList<int>{};
        // Also a 48-bit value, but not the broadcast one, so the wait must stay. It tells a test
        // for the exact broadcast UID from one that merely looks for long serials.
        QTest::newRow("RDM UID of a fixture") << 1 << Q_UINT64_C(0x454E12345678) << true << true << QList<int>{2500};
        // The library would say true, but it is not asked, so the answer has to be false.
        QTest::newRow("no output shown") << -1 << Serial << true << false << QList<int>{};
    }

    void resetOfOneFixture()
    {
        QFETCH(int, shownOutput);
        QFETCH(quint64, sn);
        QFETCH(bool, libraryResult);
        QFETCH(bool, expected);
        QFETCH(QList<int>, waits);
        DeviceManager manager;
        // Output 0 is selected while output 1 is shown. The expected "fixtureReset 1" proves that
        // a single fixture's reset follows the shown output.
        const int uid = prepare(manager, Supply, 2, 0, false, shownOutput);
        FakeRigcore::setResult("fixtureReset", libraryResult);
        SleepRecorder sleeps;

        QCOMPARE(manager.fixtureReset(sn), expected);
        QCOMPARE(trace(uid), shownOutput < 0 ? QStringList{} : QStringList{"fixtureReset 1"});
        // Without a call the list is empty and at(0) would be out of range.
        if (shownOutput >= 0)
            QCOMPARE(FakeRigcore::calls("fixtureReset").at(0).arguments.at(2).toULongLong(), sn);
        QCOMPARE(sleeps.waits(), waits);
    }

    void resetOfEveryFixture_data()
    {
        addOutputColumns("portIndex");
        QTest::addColumn<int>("failuresLogged");
        QTest::newRow("one output") << 3 << 1 << false << QVariantList{true} << QList<int>{1} << true << 0;
        // The failed output does not change the answer: it stays true, and the failure appears
        // only in the log. Programming, by contrast, answers false in the same situation.
        QTest::newRow("all outputs, one failed") << 3 << 29999 << true << QVariantList{true, false, true}
                                                 << QList<int>{0, 1, 2} << true << 1;
        // The controller has outputs, so the answer is true and the wait still happens, although
        // no reset goes out.
        QTest::newRow("no output chosen") << 3 << -1 << false << QVariantList{} << QList<int>{} << true << 0;
        QTest::newRow("no outputs") << 0 << 29999 << true << QVariantList{} << QList<int>{} << false << 0;
    }

    void resetOfEveryFixture()
    {
        const OutputRow row = fetchOutputRow("portIndex");
        QFETCH(int, failuresLogged);
        DeviceManager manager;
        const int uid = prepare(manager, Supply, row.outputs, row.chosen, row.allPorts);
        FakeRigcore::queueResults("fixtureReset", row.results);
        SleepRecorder sleeps;
        MessageCapture messages;

        QCOMPARE(manager.resetAllFixtures(), row.expected);
        QCOMPARE(trace(uid), repeated("fixtureReset", row.reached));
        // Every fixture on an output is addressed with serial 0. For rows without calls the loop
        // body does not run.
        for (const FakeRigcore::Call& call : FakeRigcore::calls("fixtureReset"))
            QCOMPARE(call.arguments.at(2).toULongLong(), Q_UINT64_C(0));
        QCOMPARE(messages.lines().count("Failed to send fixture reset command"), failuresLogged);
        // One wait after the last output, however many were reset; the log message above is
        // counted per failed output instead.
        QCOMPARE(sleeps.waits(), row.outputs > 0 ? QList<int>{2500} : QList<int>{});
    }

    void identification_data()
    {
        addOutputColumns("shownOutput");
        // In this table the chosen column is the output on show, and allPorts widens the operation
        // from that one to every output.
        QTest::newRow("shown output") << 3 << 2 << false << QVariantList{true} << QList<int>{2} << true;
        QTest::newRow("shown output fails") << 3 << 2 << false << QVariantList{false} << QList<int>{2} << false;
        QTest::newRow("all outputs") << 3 << 2 << true << QVariantList{true, true, true} << QList<int>{0, 1, 2}
                                     << true;
        // The third result stays in the queue: output 1 fails and output 2 is not asked. This
        // differs from programming, which carries on after a failure.
        QTest::newRow("all outputs, stops at the first failure")
            << 3 << 2 << true << QVariantList{true, false, true} << QList<int>{0, 1} << false;
        // Even with all outputs selected, identification needs an output on show; without one it
        // answers false and sends nothing.
        QTest::newRow("no output shown") << 3 << -1 << true << QVariantList{} << QList<int>{} << false;
    }

    void identification()
    {
        const OutputRow row = fetchOutputRow("shownOutput");
        DeviceManager manager;
        const int uid =
            prepare(manager, Supply, row.outputs, row.allPorts ? 29999 : row.chosen, row.allPorts, row.chosen);
        FakeRigcore::queueResults("identifyFixture", row.results);

        // Five different numbers, so two arguments swapped on their way to the library would be
        // noticed.
        QCOMPARE(manager.identifyFixture(Serial, 1, 2, 3, 4, 5), row.expected);
        QCOMPARE(trace(uid), repeated("identifyFixture", row.reached));
        // Takes everything after uid and output, so a missing or extra argument fails too.
        for (const FakeRigcore::Call& call : FakeRigcore::calls("identifyFixture"))
            QCOMPARE(call.arguments.mid(2), (QVariantList{QVariant::fromValue(Serial), 1, 2, 3, 4, 5}));
    }

    void identificationInGreen()
    {
        DeviceManager manager;
        prepare(manager, Supply, 2, 1, false, 1);
        // Calls with the serial alone to pin down the default arguments, 0, 255, 0, -1 and -1, as
        // they reach the library.
        manager.identifyFixture(Serial);
        QCOMPARE(FakeRigcore::calls("identifyFixture").at(0).arguments.mid(2),
                 (QVariantList{QVariant::fromValue(Serial), 0, 255, 0, -1, -1}));
    }

    void advancedMode_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<bool>("allPorts");
        QTest::addColumn<QVariantList>("results");
        // Written out in full because the order matters: frames go to the outputs first, then the
        // commands, then any resets.
        QTest::addColumn<QStringList>("expectedTrace");
        QTest::addColumn<bool>("expected");
        // 100 follows the frames. After that comes 1000 on success, or 2500 when a failure led to
        // resets; the 1000 is skipped in that case.
        QTest::addColumn<QList<int>>("waits");
        // The output at which the command failed, as it appears in the message; empty when no
        // message may be logged.
        QTest::addColumn<QString>("logged");

        QTest::newRow("one output") << 3 << 1 << false << QVariantList{true}
                                    << QStringList{"sendBuffer 1", "fixtureEnterAdvancedMode 1"} << true
                                    << QList<int>{100, 1000} << QString();
        QTest::newRow("all outputs")
            << 2 << 29999 << true << QVariantList{true, true}
            << QStringList{"sendBuffer 0", "sendBuffer 1", "fixtureEnterAdvancedMode 0", "fixtureEnterAdvancedMode 1"}
            << true << QList<int>{100, 1000} << QString();
        // The fixtures already in advanced mode are reset again.
        QTest::newRow("second output fails")
            << 3 << 29999 << true << QVariantList{true, false}
            << QStringList{"sendBuffer 0",          "sendBuffer 1",    "sendBuffer 2",
                           "fixtureEnterAdvancedMode 0", "fixtureEnterAdvancedMode 1", "fixtureReset 0",
                           "fixtureReset 1",        "fixtureReset 2"}
            << false << QList<int>{100, 2500} << "1";
        // The short wait of 100 happens even with nothing to send to, but the answer is false and
        // the longer wait is left out.
        QTest::newRow("no outputs") << 0 << 29999 << true << QVariantList{} << QStringList{} << false
                                    << QList<int>{100} << QString();
    }

    void advancedMode()
    {
        QFETCH(int, outputs);
        QFETCH(int, portIndex);
        QFETCH(bool, allPorts);
        QFETCH(QVariantList, results);
        QFETCH(QStringList, expectedTrace);
        QFETCH(bool, expected);
        QFETCH(QList<int>, waits);
        QFETCH(QString, logged);
        DeviceManager manager;
        const int uid = prepare(manager, Supply, outputs, portIndex, allPorts);
        // In the failing row {true, false} covers outputs 0 and 1 only. The command stops there,
        // so output 2 never receives it, yet the resets afterwards go to outputs 0, 1 and 2.
        FakeRigcore::queueResults("fixtureEnterAdvancedMode", results);
        // Only the failing row gets as far as a reset; its three calls take their result from
        // here.
        FakeRigcore::setResult("fixtureReset", true);
        SleepRecorder sleeps;
        MessageCapture messages;

        QCOMPARE(manager.enterAdvancedMode(), expected);
        QCOMPARE(trace(uid), expectedTrace);
        QCOMPARE(sleeps.waits(), waits);
        const QStringList lines = messages.linesStartingWith("Failed to send enter advanced mode command");
        if (logged.isEmpty()) {
            QVERIFY(lines.isEmpty());
        } else {
            // Compares the whole list, so the message must appear once and name the controller and
            // the failing output.
            QCOMPARE(lines, QStringList{QStringLiteral("Failed to send enter advanced mode command, resetting "
                                                       "fixtures. Device, port: %1 %2")
                                            .arg(uid)
                                            .arg(logged)});
        }
    }

    // All Supplies ----------------------------------------------------------

    void allSuppliesOperations()
    {
        DeviceManager manager;
        TestDevice* a = addController(1, 2);
        // Placed between the two ordinary supplies, so the traces show whether it is skipped or
        // visited in its turn.
        TestDevice* flarion = addController(10, 1);
        TestDevice* b = addController(1, 2);
        const int ua = a->getUid();
        const int uf = flarion->getUid();
        const int ub = b->getUid();
        DeviceManagerTestAccess::setKnownControllers(manager, {ua, uf, ub});
        // One supply and its output 1 are selected on purpose, to be found unchanged at the end.
        DeviceManagerTestAccess::select(manager, ua, true);
        DeviceManagerTestAccess::selectOutputs(manager, 1, false);
        // Produces the long form of trace() lines. The comparisons below call trace(-1), and as no
        // controller here has that uid, every line carries its uid.
        auto name = [](const char* op, int uid, int output) { return QStringLiteral("%1 %2:%3").arg(op).arg(uid).arg(output); };
        const QStringList shortFrame{name("sendBuffer", ua, 0), name("sendBuffer", ua, 1), name("sendBuffer", ub, 0),
                                     name("sendBuffer", ub, 1)};

        // Every address command is followed by the short frame to every
        // supply but the Flarion HXT, which is not programmed at all.
        FakeRigcore::clearCalls();
        SleepRecorder sleeps;
        manager.programDmxAddressAllSupplies(Serial, 300);
        QStringList expected;
        // Each of the four commands brings the four lines of the short frame after it, which makes
        // 4 x (1 + 4) = 20 lines.
        for (const QString& command : {name("fixtureProgramDMXAddress", ua, 0), name("fixtureProgramDMXAddress", ua, 1),
                                       name("fixtureProgramDMXAddress", ub, 0), name("fixtureProgramDMXAddress", ub, 1)})
            expected << command << shortFrame;
        QCOMPARE(trace(-1), expected);
        // One short wait per address command, and no closing 2500 as after programming the address
        // on a single supply.
        QCOMPARE(sleeps.waits(), (QList<int>{100, 100, 100, 100}));
        QCOMPARE(FakeRigcore::calls("fixtureProgramDMXAddress").at(0).arguments.mid(2),
                 (QVariantList{QVariant::fromValue(Serial), 300}));

        // Advanced mode reaches the Flarion HXT as well.
        FakeRigcore::clearCalls();
        sleeps.clear();
        manager.enterAdvancedModeAllSupplies();
        const QStringList entered{name("fixtureEnterAdvancedMode", ua, 0), name("fixtureEnterAdvancedMode", ua, 1),
                                  name("fixtureEnterAdvancedMode", uf, 0), name("fixtureEnterAdvancedMode", ub, 0),
                                  name("fixtureEnterAdvancedMode", ub, 1)};
        // Here the short frame goes out once, ahead of the commands, and still leaves out the
        // Flarion HXT, although its output gets the command.
        QCOMPARE(trace(-1), shortFrame + entered);
        QCOMPARE(sleeps.waits(), (QList<int>{100, 1000}));

        FakeRigcore::clearCalls();
        sleeps.clear();
        manager.resetFixturesOnAllSupplies();
        QCOMPARE(trace(-1), (QStringList{name("fixtureReset", ua, 0), name("fixtureReset", ua, 1),
                                         name("fixtureReset", uf, 0), name("fixtureReset", ub, 0),
                                         name("fixtureReset", ub, 1)}));
        // A single wait serves all five outputs on the three controllers.
        QCOMPARE(sleeps.waits(), QList<int>{2500});

        // The selection is untouched by the frames sent to everyone.
        QCOMPARE(DeviceManagerTestAccess::currentPortIndex(manager), 1);
        QVERIFY(!DeviceManagerTestAccess::allPorts(manager));
        QVERIFY(!DeviceManagerTestAccess::allSupplies(manager));
    }

    // Pass-throughs ---------------------------------------------------------

    void passThroughs()
    {
        DeviceManager manager;
        const int uid = prepare(manager, Supply, 2, 0, false);
        // Checked first because the last check of this test expects the flag to be cleared; if it
        // were false from the start, that check would prove nothing.
        QVERIFY(DeviceManagerTestAccess::restoresLastPort(manager));
        FakeRigcore::setResult("nodeCountForPortNumber", 12);
        FakeRigcore::setResult("sendPortOutSync", true);
        FakeRigcore::setResult("resetDeviceToFactorySettings", true);

        manager.currentDeviceDiscoverLights();
        // No controller with this uid was added, so the call shows that the uid is handed on as
        // given.
        manager.discoverLights(uid + 1);
        QCOMPARE(manager.nodeCountForPortNumber(2), 12);
        QVERIFY(manager.sendPortOutSync());
        QVERIFY(manager.resetDeviceToFactorySettings(uid));
        manager.clearFixtureQueriedValues(uid, Serial);
        // Expected to leave no line in the trace, which omits property reads.
        manager.readCurrentDeviceProperty("name");
        // Calls with only a uid end in a blank or a colon, since trace() finds no second argument.
        // For clearFixtureQueriedValues the second argument is the serial, so that is printed in
        // the output's place.
        QCOMPARE(trace(uid), (QStringList{"discoverLights ", QStringLiteral("discoverLights %1:").arg(uid + 1),
                                          "nodeCountForPortNumber 2", "sendPortOutSync",
                                          "resetDeviceToFactorySettings ",
                                          QStringLiteral("clearFixtureQueriedValues %1").arg(Serial)}));
        // Forgetting a fixture's values also stops the stored output from
        // being restored.
        QVERIFY(!DeviceManagerTestAccess::restoresLastPort(manager));
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it, where the class is complete.
VERDALO_TEST_MAIN(DeviceManagerFixturesTest)
#include "tst_devicemanagerfixtures.moc"
