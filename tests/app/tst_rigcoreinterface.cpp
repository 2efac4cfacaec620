// The bridge to the device library, run against the recording fake facade:
// the placeholder guard, the placeholders themselves, the lazy reads of
// Raylink variables, the relays, and the operations with logic of their own.

#include "controllers/rigcoreinterface.h"
#include "fakerigcore.h"
#include "port.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QNetworkInterface>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;

namespace {

// The top bit of its 32 is set, so an operation that narrowed the serial to a signed int on the
// way would pass on another number.
const quint64 Serial = 0x89001234;
// What the byte out parameters hold before a read. A read that is not to touch them must hand the
// same pattern back, which an initial 0 could not tell from a value written as 0.
const quint8 ByteSentinel = 0xAB;
const quint16 WordSentinel = 0xBEEF;

// A read's answer together with what it left in its out parameter.
template <typename Value>
QVariant readAnswer(bool result, Value value)
{
    // Both go into one list, so a single comparison covers the return value and the out parameter.
    return QVariantList{result, QVariant::fromValue(value)};
}

using Call = std::function<QVariant(RigcoreInterface&, int uid)>;
using ByteRead = bool (RigcoreInterface::*)(int, int, quint64, quint8&);
using ByteProgram = bool (RigcoreInterface::*)(int, int, quint64, quint8);

// One operation of the bridge that takes a uid: how to call it, what it
// answers for a placeholder, the library operation it must reach for a real
// uid, and a library result it must hand back (invalid: nothing to hand).
struct Wrapped
{
    // Also the row name in both tests, so it has to be distinct: the two overloads of fixtureReset
    // and of identifyFixture are told apart by an addition.
    QString name;
    Call call;
    // For a read this holds the false answer and the untouched sentinel together. An operation
    // without a result has an invalid value here, which equals the invalid value its call returns.
    QVariant neutral;
    QString libraryOperation;
    QVariant libraryResult;
    // What the bridge makes of libraryResult. It can be the same value, but usbConnect turns the
    // library's 3 into true, and a read adds its out parameter. Left invalid, the answer is not
    // compared.
    QVariant answered;
};

// Wraps a read with a byte as its out parameter for the table. The member pointer is captured by
// value, so the callable can outlive this function; each call starts again from the sentinel.
Call byteRead(ByteRead read)
{
    return [read](RigcoreInterface& bridge, int uid) {
        quint8 value = ByteSentinel;
        const bool result = (bridge.*read)(uid, 1, Serial, value);
        return readAnswer(result, value);
    };
}

Call byteProgram(ByteProgram program)
{
    return [program](RigcoreInterface& bridge, int uid) { return QVariant((bridge.*program)(uid, 1, Serial, 9)); };
}

// Builds the table that placeholderGuard and realUidsReachTheLibrary run through. Operations with
// a signature of their own are written out; the uniform byte reads and writes are appended from
// two shorter lists, where one name serves for the bridge and the library alike. An operation
// added to the bridge that takes a uid needs an entry here to be covered by both tests.
QList<Wrapped> wrappedOperations()
{
    // An invalid QVariant: as a library result it means that the fake is given none, as an
    // expected answer that nothing is compared.
    const QVariant none;
    const QVariant falseRead = readAnswer(false, ByteSentinel);
    // The fake is told to answer true but not to write a value, so the sentinel must still be
    // there. A value written by the library is covered in wrappersPassTheirArgumentsOn.
    const QVariant trueRead = readAnswer(true, ByteSentinel);
    // The library's name for an operation can differ from the bridge's: getPVProRefreshRate
    // reaches getEnttecRefreshRate, and outputType goes through getOutputByIndex. The entry must
    // give the library's name, since the recorded calls are searched for it.
    QList<Wrapped> list{
        {"getDevice", [](RigcoreInterface& b, int uid) { return QVariant(b.getDevice(uid) == nullptr); }, true,
         "device", none, none},
        {"usbConnect", [](RigcoreInterface& b, int uid) { return QVariant(b.usbConnect(uid)); }, false, "usbConnect", 3,
         true},
        {"usbDisconnect", [](RigcoreInterface& b, int uid) { return QVariant(b.usbDisconnect(uid)); }, false,
         "usbDisconnect", 1, true},
        {"getPVProRefreshRate", [](RigcoreInterface& b, int uid) { return QVariant(b.getPVProRefreshRate(uid)); }, 0,
         "getEnttecRefreshRate", 25, 25},
        {"setPVProRefreshRate",
         [](RigcoreInterface& b, int uid) {
             b.setPVProRefreshRate(uid, 30);
             return QVariant();
         },
         none, "setEnttecRefreshRate", none, none},
        {"updatePVProFirmware",
         [](RigcoreInterface& b, int uid) {
             char image[4] = {1, 2, 3, 4};
             return QVariant(b.updatePVProFirmware(uid, image, 4));
         },
         0, "updateEnttecFirmware", 1, 1},
        {"sendBuffer",
         [](RigcoreInterface& b, int uid) {
             const unsigned char frame[2] = {1, 0};
             b.sendBuffer(uid, 0, 0, frame, 2);
             return QVariant();
         },
         none, "sendBuffer", none, none},
        {"sendScriptBuffer",
         [](RigcoreInterface& b, int uid) {
             // The list is turned into bytes in the bridge and leaves by the library's sendBuffer;
             // scriptBuffers checks the conversion.
             b.sendScriptBuffer(uid, 0, 0, {1, 2}, 2);
             return QVariant();
         },
         none, "sendBuffer", none, none},
        {"listDeviceProperties", [](RigcoreInterface& b, int uid) { return QVariant(b.listDeviceProperties(uid)); },
         QStringList(), "listDeviceProperties", QStringList{"name"}, QStringList{"name"}},
        {"readDeviceProperty",
         [](RigcoreInterface& b, int uid) {
             // The device in realUidsReachTheLibrary has type 1, for which no variable is queried.
             // The call to look for is therefore the property read the bridge makes before it
             // decides.
             b.readDeviceProperty(uid, QStringLiteral("pixel_size"));
             return QVariant();
         },
         none, "getDeviceProperty", none, none},
        {"clearReadDeviceProperties",
         [](RigcoreInterface& b, int uid) {
             // Likewise: the library is told to drop stored values for a player, so for the type 1
             // device a property read is what shows that the library was reached.
             b.clearReadDeviceProperties(uid);
             return QVariant();
         },
         none, "getDeviceProperty", none, none},
        {"setDeviceProperty",
         [](RigcoreInterface& b, int uid) { return QVariant(b.setDeviceProperty(uid, QStringLiteral("name"), "A")); },
         false, "setDeviceProperty", true, true},
        {"fixtureReadDMXAddress",
         [](RigcoreInterface& b, int uid) {
             quint16 address = WordSentinel;
             const bool result = b.fixtureReadDMXAddress(uid, 1, Serial, address);
             return readAnswer(result, address);
         },
         readAnswer(false, WordSentinel), "fixtureReadDMXAddress", true, readAnswer(true, WordSentinel)},
        {"fixtureReadFirmwareVersion",
         [](RigcoreInterface& b, int uid) {
             quint16 version = WordSentinel;
             const bool result = b.fixtureReadFirmwareVersion(uid, 1, Serial, version);
             return readAnswer(result, version);
         },
         readAnswer(false, WordSentinel), "fixtureReadFirmwareVersion", true, readAnswer(true, WordSentinel)},
        {"fixtureProgramDMXAddress",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureProgramDMXAddress(uid, 1, Serial, 100)); }, false,
         "fixtureProgramDMXAddress", true, true},
        {"fixtureReadMultiChMode",
         [](RigcoreInterface& b, int uid) {
             // Starts as true, so a guard that reset it to false would be noticed.
             bool mode = true;
             const bool result = b.fixtureReadMultiChMode(uid, 1, Serial, mode);
             return readAnswer(result, mode);
         },
         readAnswer(false, true), "fixtureReadMultiChMode", true, readAnswer(true, true)},
        {"fixtureProgramMultiChMode",
         [](RigcoreInterface& b, int uid) {
             b.fixtureProgramMultiChMode(uid, 1, Serial, true);
             return QVariant();
         },
         none, "fixtureProgramMultiChMode", none, none},
        {"fixtureReadTemperatureMode",
         [](RigcoreInterface& b, int uid) {
             int mode = 77;
             const bool result = b.fixtureReadTemperatureMode(uid, 1, Serial, mode);
             return readAnswer(result, mode);
         },
         readAnswer(false, 77), "fixtureReadTemperatureMode", true, readAnswer(true, 77)},
        {"fixtureProgramTemperatureMode",
         [](RigcoreInterface& b, int uid) {
             b.fixtureProgramTemperatureMode(uid, 1, Serial, 2);
             return QVariant();
         },
         none, "fixtureProgramTemperatureMode", none, none},
        {"fixtureRead16BitMode",
         [](RigcoreInterface& b, int uid) {
             bool mode = true;
             const bool result = b.fixtureRead16BitMode(uid, 1, Serial, mode);
             return readAnswer(result, mode);
         },
         readAnswer(false, true), "fixtureRead16BitMode", true, readAnswer(true, true)},
        {"fixtureProgram16BitMode",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureProgram16BitMode(uid, 1, Serial, true)); }, false,
         "fixtureProgram16BitMode", true, true},
        {"fixtureProgramLpFIREnable",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureProgramLpFIREnable(uid, 1, Serial, true)); },
         false, "fixtureProgramLpFIREnable", true, true},
        {"fixtureReadLpFIREnable",
         [](RigcoreInterface& b, int uid) {
             bool enabled = true;
             const bool result = b.fixtureReadLpFIREnable(uid, 1, Serial, enabled);
             return readAnswer(result, enabled);
         },
         readAnswer(false, true), "fixtureReadLpFIREnable", true, readAnswer(true, true)},
        {"fixtureResetToFactorySettings",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureResetToFactorySettings(uid, 1, Serial)); }, false,
         "fixtureResetToFactorySettings", true, true},
        {"resetDeviceToFactorySettings",
         [](RigcoreInterface& b, int uid) { return QVariant(b.resetDeviceToFactorySettings(uid)); }, false,
         "resetDeviceToFactorySettings", true, true},
        {"fixtureEnterAdvancedMode",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureEnterAdvancedMode(uid, 1)); }, false,
         "fixtureEnterAdvancedMode", true, true},
        {"fixtureReset of one fixture",
         [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureReset(uid, 1, Serial)); }, false, "fixtureReset",
         true, true},
        {"fixtureReset of the output", [](RigcoreInterface& b, int uid) { return QVariant(b.fixtureReset(uid, 1)); },
         false, "fixtureReset", true, true},
        {"identifyFixture in green",
         [](RigcoreInterface& b, int uid) { return QVariant(b.identifyFixture(uid, 1, Serial)); }, false,
         "identifyFixture", true, true},
        {"identifyFixture in a colour",
         [](RigcoreInterface& b, int uid) { return QVariant(b.identifyFixture(uid, 1, Serial, 1, 2, 3, 4, 5)); }, false,
         "identifyFixture", true, true},
        {"getFixtureModelID", [](RigcoreInterface& b, int uid) { return QVariant(b.getFixtureModelID(uid, 1, Serial)); },
         -1, "getFixtureModelID", 42, 42},
        {"getFixtureModelDescription",
         [](RigcoreInterface& b, int uid) { return QVariant(b.getFixtureModelDescription(uid, 1, Serial)); }, QString(),
         "getFixtureModelDescription", "Spot", "Spot"},
        {"getFixtureManufacturerDescription",
         [](RigcoreInterface& b, int uid) { return QVariant(b.getFixtureManufacturerDescription(uid, 1, Serial)); },
         QString(), "getFixtureManufacturerDescription", "Maker", "Maker"},
        {"getFixturePersonality",
         [](RigcoreInterface& b, int uid) { return QVariant(b.getFixturePersonality(uid, 1, Serial)); }, -1,
         "getFixturePersonality", 2, 2},
        {"getFixturePersonalityList",
         [](RigcoreInterface& b, int uid) { return QVariant(b.getFixturePersonalityList(uid, 1, Serial)); },
         QStringList(), "getFixturePersonalityList", QStringList{"3ch"}, QStringList{"3ch"}},
        {"getFixtureChannelCount",
         [](RigcoreInterface& b, int uid) { return QVariant(b.getFixtureChannelCount(uid, 1, Serial)); }, -1,
         "getFixtureChannelCount", 5, 5},
        {"setFixturePersonality",
         [](RigcoreInterface& b, int uid) { return QVariant(b.setFixturePersonality(uid, 1, Serial, 2)); }, false,
         "setFixturePersonality", true, true},
        {"getFixtureProperty",
         [](RigcoreInterface& b, int uid) {
             // The bridge's answer is a QVariant already. For a placeholder it holds false and is
             // not invalid, so a caller cannot recognise the refusal by isValid().
             return b.getFixtureProperty(uid, 1, Serial, QStringLiteral("dmx_address"));
         },
         false, "getFixtureProperty", 12, 12},
        {"discoverLights",
         [](RigcoreInterface& b, int uid) {
             b.discoverLights(uid);
             return QVariant();
         },
         none, "discoverLights", none, none},
        {"clearFixtureQueriedValues",
         [](RigcoreInterface& b, int uid) {
             b.clearFixtureQueriedValues(uid, Serial);
             return QVariant();
         },
         none, "clearFixtureQueriedValues", none, none},
        {"nodeCountForPortNumber",
         [](RigcoreInterface& b, int uid) { return QVariant(b.nodeCountForPortNumber(uid, 1)); }, -1,
         "nodeCountForPortNumber", 30, 30},
        {"outputType", [](RigcoreInterface& b, int uid) { return QVariant(int(b.outputType(uid, 0))); }, 0,
         "getOutputByIndex", none, none},
        {"getDeviceMaxPortNumber", [](RigcoreInterface& b, int uid) { return QVariant(b.getDeviceMaxPortNumber(uid)); },
         0, "getDeviceMaxPortNumber", 4, 4},
    };

    // The names double as the library's operation names. The pointers share one type, so a read
    // with a bool, int or 16-bit out parameter does not fit here and has its entry above.
    const QList<QPair<QString, ByteRead>> reads{
        {"fixtureReadNumChannels", &RigcoreInterface::fixtureReadNumChannels},
        {"fixtureReadLEDmode", &RigcoreInterface::fixtureReadLEDmode},
        {"fixtureReadFixedRed", &RigcoreInterface::fixtureReadFixedRed},
        {"fixtureReadFixedGreen", &RigcoreInterface::fixtureReadFixedGreen},
        {"fixtureReadFixedBlue", &RigcoreInterface::fixtureReadFixedBlue},
        {"fixtureReadFixedAmber", &RigcoreInterface::fixtureReadFixedAmber},
        {"fixtureReadFixedWhite", &RigcoreInterface::fixtureReadFixedWhite},
        {"fixtureReadDimCurveType", &RigcoreInterface::fixtureReadDimCurveType},
        {"fixtureReadUiUnlockTime", &RigcoreInterface::fixtureReadUiUnlockTime},
        {"fixtureReadLEDspeed", &RigcoreInterface::fixtureReadLEDspeed},
        {"fixtureReadStartupRed", &RigcoreInterface::fixtureReadStartupRed},
        {"fixtureReadStartupGreen", &RigcoreInterface::fixtureReadStartupGreen},
        {"fixtureReadStartupBlue", &RigcoreInterface::fixtureReadStartupBlue},
        {"fixtureReadStartupWarmWhite", &RigcoreInterface::fixtureReadStartupWarmWhite},
        {"fixtureReadStartupCoolWhite", &RigcoreInterface::fixtureReadStartupCoolWhite},
    };
    for (const auto& read : reads)
        list.append({read.first, byteRead(read.second), falseRead, read.first, true, trueRead});

    const QList<QPair<QString, ByteProgram>> programs{
        {"fixtureProgramNumChannels", &RigcoreInterface::fixtureProgramNumChannels},
        {"fixtureProgramLEDmode", &RigcoreInterface::fixtureProgramLEDmode},
        {"fixtureProgramFixedRed", &RigcoreInterface::fixtureProgramFixedRed},
        {"fixtureProgramFixedGreen", &RigcoreInterface::fixtureProgramFixedGreen},
        {"fixtureProgramFixedBlue", &RigcoreInterface::fixtureProgramFixedBlue},
        {"fixtureProgramFixedAmber", &RigcoreInterface::fixtureProgramFixedAmber},
        {"fixtureProgramFixedWhite", &RigcoreInterface::fixtureProgramFixedWhite},
        {"fixtureProgramDimCurveType", &RigcoreInterface::fixtureProgramDimCurveType},
        {"fixtureProgramUiUnlockTime", &RigcoreInterface::fixtureProgramUiUnlockTime},
        {"fixtureProgramLEDspeed", &RigcoreInterface::fixtureProgramLEDspeed},
        {"fixtureProgramStartupRed", &RigcoreInterface::fixtureProgramStartupRed},
        {"fixtureProgramStartupGreen", &RigcoreInterface::fixtureProgramStartupGreen},
        {"fixtureProgramStartupBlue", &RigcoreInterface::fixtureProgramStartupBlue},
        {"fixtureProgramStartupWarmWhite", &RigcoreInterface::fixtureProgramStartupWarmWhite},
        {"fixtureProgramStartupCoolWhite", &RigcoreInterface::fixtureProgramStartupCoolWhite},
    };
    for (const auto& program : programs)
        list.append({program.first, byteProgram(program.second), false, program.first, true, true});
    return list;
}

const QList<Wrapped>& wrapped()
{
    // Built once, at the first call. The data functions store positions in this list as row data,
    // so the test functions must see the same list in the same order.
    static const QList<Wrapped> list = wrappedOperations();
    return list;
}

} // namespace

// Each test sets up the recording fake, drives a bridge of its own, and then compares answers, the
// fake's call log or the bridge's signals. The fake is shared by all tests and reset before each,
// while the devices belong to this object and stay alive until it goes, which is why a test that
// adds one asks it for its uid.
class RigcoreInterfaceTest : public QObject
{
    Q_OBJECT

    // Made first, so that their uids are 0, 1 and 2 as the library numbers
    // its devices from 0: the name lookup walks exactly those.
    TestDevice* named[3] = {};

    // Creates a device owned by this object and makes it known to the fake. The types are set
    // before that, so nothing sees the device there without them.
    TestDevice* addDevice(quint32 interfaceType, quint32 deviceType)
    {
        auto* device = new TestDevice(this);
        device->setTypes(interfaceType, deviceType);
        FakeRigcore::addDevice(device);
        return device;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const char* names[3] = {"VMQ 24 Lobby", "Cuebox 3: 00A1", "Stage Left"};
        for (int i = 0; i < 3; ++i) {
            // The order of creation gives the uids, so no other TestDevice may be made before this
            // loop. The three are not made known to the fake here; the name lookup does that
            // itself, after the reset in init.
            named[i] = new TestDevice(this);
            named[i]->setDeviceName(QString::fromLatin1(names[i]));
        }
        QCOMPARE(named[0]->getUid(), 0);
        QCOMPARE(named[2]->getUid(), 2);
    }

    void init()
    {
        FakeRigcore::reset();
    }

    void placeholderGuard_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("uid");
        // Each operation runs with three uids: -1 and -2, which the test turns into placeholders,
        // and -29999, which belongs to no placeholder but must be refused all the same.
        for (int i = 0; i < wrapped().size(); ++i) {
            for (int uid : {-1, -2, -29999})
                QTest::addRow("%s uid %d", qPrintable(wrapped().at(i).name), uid) << i << uid;
        }
    }

    void placeholderGuard()
    {
        QFETCH(int, operation);
        QFETCH(int, uid);
        RigcoreInterface bridge;
        // Makes the placeholders exist, so the guard is tried with the entries in place. The query
        // itself reaches the library and is recorded, hence the cleared log right after it.
        bridge.queryDevices(true);
        FakeRigcore::clearCalls();
        // Whatever the library would answer, a placeholder never asks it.
        const Wrapped& op = wrapped().at(operation);
        // With a result set, a call that slipped through would show in the answer too: usbConnect
        // would say true instead of false.
        if (op.libraryResult.isValid())
            FakeRigcore::setResult(op.libraryOperation, op.libraryResult);

        QCOMPARE(op.call(bridge, uid), op.neutral);
        // The whole log has to be empty, not just free of the operation's own entry: looking up
        // the device's type would count as asking as well.
        QCOMPARE(FakeRigcore::callNames(), QStringList());
    }

    void realUidsReachTheLibrary_data()
    {
        QTest::addColumn<int>("operation");
        for (int i = 0; i < wrapped().size(); ++i)
            QTest::newRow(qPrintable(wrapped().at(i).name)) << i;
    }

    void realUidsReachTheLibrary()
    {
        QFETCH(int, operation);
        const Wrapped& op = wrapped().at(operation);
        TestDevice* device = addDevice(1, 1);
        device->addOutput(1);
        RigcoreInterface bridge;
        if (op.libraryResult.isValid())
            FakeRigcore::setResult(op.libraryOperation, op.libraryResult);

        const QVariant answered = op.call(bridge, device->getUid());
        // The library operation is searched by name, since the bridge may make other calls around
        // it; a failure prints all recorded names.
        const QList<FakeRigcore::Call> calls = FakeRigcore::calls(op.libraryOperation);
        QVERIFY2(!calls.isEmpty(), qPrintable(FakeRigcore::callNames().join(", ")));
        // value(0) gives an invalid QVariant for an empty argument list, where at(0) would be out
        // of range. An invalid one reads as 0, and that uid went to the first of the three named
        // devices, so a lost uid cannot pass for the right one.
        QCOMPARE(calls.last().arguments.value(0).toInt(), device->getUid());
        if (op.answered.isValid())
            QCOMPARE(answered, op.answered);
    }

    void placeholdersAreAnnouncedAndDescribeThemselves()
    {
        RigcoreInterface bridge;
        QSignalSpy announced(&bridge, &RigcoreInterface::discoveredDevice);
        bridge.queryDevices(true);
        QCOMPARE(announced.count(), 2);
        // The order is fixed: -2, the Cuebox 3, comes before -1, the Portiva Pro.
        QCOMPARE(announced.at(0).at(0).toInt(), -2);
        QCOMPARE(announced.at(1).at(0).toInt(), -1);
        // Announcing placeholders is not a discovery of the library's.
        QCOMPARE(bridge.getDiscoveredDevicesNumber(), 0);
        QCOMPARE(FakeRigcore::callNames(), QStringList{"queryDevices"});
        FakeRigcore::clearCalls();

        // A placeholder answers with the device type and product code of the product it
        // represents: type 5 with 0xFD22 for -2, type 7 with 0x454E for -1. These pairs have to
        // stay in step with the product tables, which map the same types to the same codes.
        QCOMPARE(bridge.getDeviceProperty(-2, "device_type"), QVariant(5));
        QCOMPARE(bridge.getDeviceProperty(-2, "name"), QVariant("Cuebox 3 (Not Connected)"));
        QCOMPARE(bridge.getDeviceProperty(-2, "productType"), QVariant(0xFD22));
        QCOMPARE(bridge.getDeviceProperty(-1, "name"), QVariant("Portiva Pro (Not Connected)"));
        QCOMPARE(bridge.getDeviceProperty(-1, "device_type"), QVariant(7));
        QCOMPARE(bridge.getDeviceProperty(-1, "productType"), QVariant(0x454E));
        QCOMPARE(bridge.getDeviceProperty(-1, "interface_type"), QVariant(quint32(2)));
        QCOMPARE(bridge.getDeviceProperty(-1, "fake"), QVariant(true));
        QCOMPARE(bridge.getDeviceProperty(-1, "discovered"), QVariant(false));
        QCOMPARE(bridge.getDeviceProperty(-1, "uid"), QVariant(-1));
        // Only the entry's own properties answer.
        QVERIFY(!bridge.getDeviceProperty(-1, "objectName").isValid());
        QVERIFY(!bridge.getDeviceProperty(-1, "number_outputs").isValid());
        // No placeholder has the uid of "no controller".
        QVERIFY(!bridge.getDeviceProperty(-29999, "name").isValid());
        QCOMPARE(FakeRigcore::callCount(), 0);
    }

    void placeholdersOnlyWhenAsked()
    {
        RigcoreInterface bridge;
        QSignalSpy announced(&bridge, &RigcoreInterface::discoveredDevice);
        bridge.queryDevices(false);
        QCOMPARE(announced.count(), 0);
        QCOMPARE(FakeRigcore::callNames(), QStringList{"queryDevices"});
        // No placeholder has been made yet, so -1 is an unknown uid and answers with an invalid
        // value.
        QVERIFY(!bridge.getDeviceProperty(-1, "name").isValid());

        // Every call with true announces a new pair.
        bridge.queryDevices(true);
        bridge.queryDevices(true);
        // None for the call with false and two for each with true: 0 + 2 + 2. A listener therefore
        // hears of placeholders again on every such call and has to cope with the repeats.
        QCOMPARE(announced.count(), 4);
    }

    void lazyReadsAskOncePerCallUntilTheValueArrives_data()
    {
        QTest::addColumn<uint>("deviceType");
        QTest::addColumn<QString>("name");
        // The flag's name follows the kind of device: the supply's variables append _queried, the
        // Linkwell Pro's append Queried. The bridge goes by this flag and not by whether a value
        // is stored.
        QTest::addColumn<QString>("flag");
        // What a read answers while the flag is still false. For the Linkwell Pro this is true for
        // each of the four variables, so a caller must not take it for a mode, a time or a
        // version.
        QTest::addColumn<QVariant>("standIn");
        QTest::newRow("supply light number") << 2u << "base_light_number" << "base_light_number_queried"
                                             << QVariant("unknown");
        QTest::newRow("supply pixel size") << 2u << "pixel_size" << "pixel_size_queried" << QVariant("unknown");
        QTest::newRow("Linkwell Pro power mode") << 9u << "powerMode" << "powerModeQueried" << QVariant(true);
        QTest::newRow("Linkwell Pro DMX mode") << 9u << "dmxMode" << "dmxModeQueried" << QVariant(true);
        QTest::newRow("Linkwell Pro power time") << 9u << "powerTime" << "powerTimeQueried" << QVariant(true);
        QTest::newRow("Linkwell Pro Raylink version") << 9u << "raylinkVersion" << "raylinkVersionQueried"
                                                      << QVariant(true);
    }

    void lazyReadsAskOncePerCallUntilTheValueArrives()
    {
        QFETCH(uint, deviceType);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(QVariant, standIn);
        TestDevice* device = addDevice(1, deviceType);
        // The flag says not read yet although 7 is stored below, so an answer of 7 at this point
        // would mean that the flag was ignored. The temporary from toLatin1 lives until the end of
        // the statement, long enough for the pointer.
        device->setProperty(flag.toLatin1().constData(), false);
        device->setProperty(name.toLatin1().constData(), 7);
        const int uid = device->getUid();
        RigcoreInterface bridge;

        QCOMPARE(bridge.getDeviceProperty(uid, name), standIn);
        // The second read asks the device again: no query is remembered as under way. A lost reply
        // is made up for by the next read, but a caller that polls sends one query per read.
        QCOMPARE(bridge.getDeviceProperty(uid, name), standIn);
        QList<FakeRigcore::Call> queries = FakeRigcore::calls("queryDeviceVariable");
        QCOMPARE(queries.size(), 2);
        QCOMPARE(queries.at(0).arguments, (QVariantList{uid, name}));

        // The reply has set the flag: the stored value is answered and the
        // device is not asked again.
        device->setProperty(flag.toLatin1().constData(), true);
        QCOMPARE(bridge.getDeviceProperty(uid, name), QVariant(7));
        QCOMPARE(FakeRigcore::callCount("queryDeviceVariable"), 2);
    }

    void omnibridgeVariablesAreAskedOnEveryRead_data()
    {
        QTest::addColumn<QString>("name");
        // For these four no flag is consulted: the stored value is answered at once and a query
        // goes out beside it, so the answer may be one read behind the device.
        for (const char* name : {"raylink_version", "dmx_offset", "num_ports", "numLights"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void omnibridgeVariablesAreAskedOnEveryRead()
    {
        QFETCH(QString, name);
        TestDevice* device = addDevice(1, 11);
        device->setProperty(name.toLatin1().constData(), 4);
        RigcoreInterface bridge;
        QCOMPARE(bridge.getDeviceProperty(device->getUid(), name), QVariant(4));
        QCOMPARE(bridge.getDeviceProperty(device->getUid(), name), QVariant(4));
        QCOMPARE(FakeRigcore::callCount("queryDeviceVariable"), 2);
        // The value is read after the query went out.
        QCOMPARE(FakeRigcore::callNames().last(), QStringLiteral("getDeviceProperty"));
    }

    void otherReadsGoStraightToTheLibrary_data()
    {
        QTest::addColumn<uint>("deviceType");
        QTest::addColumn<QString>("name");
        // The same variable can be asked for with readDeviceProperty, as explicitQueries shows for
        // this type; a plain read does not start a query.
        QTest::newRow("type 3 pixel size") << 3u << "pixel_size";
        QTest::newRow("type 2 startup colour") << 2u << "startup_red";
        QTest::newRow("type 9 pixel size") << 9u << "pixel_size";
        QTest::newRow("type 11 power mode") << 11u << "powerMode";
        QTest::newRow("type 10") << 10u << "dmx_offset";
        QTest::newRow("type 1") << 1u << "name";
    }

    void otherReadsGoStraightToTheLibrary()
    {
        QFETCH(uint, deviceType);
        QFETCH(QString, name);
        TestDevice* device = addDevice(1, deviceType);
        device->setProperty(name.toLatin1().constData(), "stored");
        RigcoreInterface bridge;
        QCOMPARE(bridge.getDeviceProperty(device->getUid(), name), QVariant("stored"));
        QCOMPARE(FakeRigcore::callCount("queryDeviceVariable"), 0);
    }

    void explicitQueries_data()
    {
        QTest::addColumn<uint>("deviceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asked");
        QTest::newRow("type 2 light number") << 2u << "base_light_number" << true;
        QTest::newRow("type 2 startup blue") << 2u << "startup_blue" << true;
        QTest::newRow("type 3 pixel size") << 3u << "pixel_size" << true;
        QTest::newRow("type 3 startup red") << 3u << "startup_red" << true;
        // A name that is queried on type 11 is not asked of type 2: which names are accepted
        // depends on the device type.
        QTest::newRow("type 2 ports") << 2u << "num_ports" << false;
        QTest::newRow("type 10 any name") << 10u << "fan_speed" << true;
        QTest::newRow("type 9 DMX mode") << 9u << "dmxMode" << true;
        QTest::newRow("type 9 pixel size") << 9u << "pixel_size" << false;
        QTest::newRow("type 11 lights") << 11u << "numLights" << true;
        QTest::newRow("type 11 power mode") << 11u << "powerMode" << false;
        QTest::newRow("type 1") << 1u << "pixel_size" << false;
        QTest::newRow("type 6") << 6u << "vpx_playback" << false;
        QTest::newRow("names are compared exactly") << 2u << "Pixel_Size" << false;
    }

    void explicitQueries()
    {
        QFETCH(uint, deviceType);
        QFETCH(QString, name);
        QFETCH(bool, asked);
        TestDevice* device = addDevice(1, deviceType);
        // A value already read does not stop an explicit query.
        device->setProperty((name + "_queried").toLatin1().constData(), true);
        RigcoreInterface bridge;
        bridge.readDeviceProperty(device->getUid(), name);
        const QList<FakeRigcore::Call> queries = FakeRigcore::calls("queryDeviceVariable");
        QCOMPARE(queries.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(queries.first().arguments, (QVariantList{device->getUid(), name}));
    }

    void storedEffectsAreDroppedOnlyOnAPlayer()
    {
        RigcoreInterface bridge;
        // Interface type 2 with device type 6 is the Vivra Player. The second device must leave
        // the count at 1, which shows that its call was not passed on.
        bridge.clearReadDeviceProperties(addDevice(2, 6)->getUid());
        QCOMPARE(FakeRigcore::callCount("clearReadDeviceProperties"), 1);
        bridge.clearReadDeviceProperties(addDevice(1, 2)->getUid());
        QCOMPARE(FakeRigcore::callCount("clearReadDeviceProperties"), 1);
    }

    void nameLookupIgnoresBlanksAndCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("uid");
        QTest::newRow("exact") << "VMQ 24 Lobby" << 0;
        // Both names are reduced before they are compared: without blanks and in one case, VMQ 24
        // Lobby and vmq24lobby are the same text.
        QTest::newRow("blanks and case differ") << "vmq24lobby" << 0;
        QTest::newRow("extra blanks") << "  Cuebox 3 :  00a1 " << 1;
        QTest::newRow("last device") << "STAGELEFT" << 2;
        QTest::newRow("no such device") << "Stage Right" << -1;
        QTest::newRow("prefix is no match") << "Stage" << -1;
    }

    void nameLookupIgnoresBlanksAndCase()
    {
        QFETCH(QString, name);
        QFETCH(int, uid);
        // The bridge has to exist before the devices are added, because its count of discovered
        // devices comes from the announcements it hears. That count must be 3 before the lookup is
        // tried.
        RigcoreInterface bridge;
        for (TestDevice* device : named)
            FakeRigcore::addDevice(device);
        QCOMPARE(bridge.getDiscoveredDevicesNumber(), 3);
        QCOMPARE(bridge.getUIDFor(name), uid);
    }

    void reachability_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<quint32>("netmask");
        QTest::addColumn<QStringList>("interfaces"); // empty: the machine's
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("reachable");
        // An empty list leaves the fake's interfaces as they are, so the row for the subnet of an
        // interface depends on the machine: one of its addresses must have a subnet that holds
        // 10.0.0.200.
        const QStringList machine;
        const QStringList loopbackOnly{"lo"};
        QTest::newRow("empty text") << "0.0.0.0" << 0u << machine << "" << false;
        QTest::newRow("malformed text") << "0.0.0.0" << 0u << machine << "10.0.0.x" << false;
        QTest::newRow("IPv6 text") << "0.0.0.0" << 0u << machine << "::1" << false;
        QTest::newRow("bound endpoint, same subnet") << "10.0.0.1" << 0xFFFFFF00u << machine << "10.0.0.77" << true;
        QTest::newRow("bound endpoint, other subnet") << "10.0.0.1" << 0xFFFFFF00u << machine << "10.0.1.77" << false;
        QTest::newRow("bound endpoint ignores the interfaces") << "10.9.5.1" << 0xFFFF0000u << loopbackOnly
                                                               << "10.9.7.7" << true;
        QTest::newRow("any address, subnet of an interface") << "0.0.0.0" << 0u << machine << "10.0.0.200" << true;
        QTest::newRow("any address, no interface's subnet") << "0.0.0.0" << 0u << machine << "192.0.2.10" << false;
        QTest::newRow("any address, loopback only") << "0.0.0.0" << 0u << loopbackOnly << "10.0.0.200" << false;
        QTest::newRow("local host entry is skipped") << "0.0.0.0" << 0u << loopbackOnly << "127.0.0.5" << false;
        // No interface is expected to go by this name, so the chosen list ends up empty and is
        // still handed to the fake. An empty list in this column would mean the machine's
        // interfaces instead.
        QTest::newRow("any address, no interfaces") << "0.0.0.0" << 0u << QStringList{"none"} << "10.0.0.200"
                                                    << false;
    }

    void reachability()
    {
        QFETCH(QString, endpoint);
        QFETCH(quint32, netmask);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, ip);
        QFETCH(bool, reachable);
        FakeRigcore::setRaylinkInterface(QHostAddress(endpoint), netmask, QHostAddress::Broadcast);
        if (!interfaces.isEmpty()) {
            QList<QNetworkInterface> chosen;
            for (const QString& name : interfaces) {
                const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
                if (iface.isValid())
                    chosen.append(iface);
            }
            FakeRigcore::setNetworkInterfaces(chosen);
        }
        RigcoreInterface bridge;
        QCOMPARE(bridge.isIpReachable(ip), reachable);
    }

    void scriptBuffers_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("sent");
        // 600 values are more than the 512 channels of a DMX universe, so the frame has to end at
        // 512. The values past 255 wrap: 256 becomes 0 and 511 becomes 255.
        QList<int> long600;
        for (int i = 0; i < 600; ++i)
            long600.append(i);
        QByteArray first512;
        for (int i = 0; i < 512; ++i)
            first512.append(char(i & 0xFF));
        // 256 is 0x100, whose low byte is 0. The length is given to QByteArray because the text
        // starts with a zero byte and would otherwise be taken as empty.
        QTest::newRow("low 8 bits of each value") << QList<int>{256, 1, 2} << 3 << QByteArray("\x00\x01\x02", 3);
        QTest::newRow("negative values keep their low byte") << QList<int>{-1, 511} << 2 << QByteArray("\xFF\xFF", 2);
        QTest::newRow("fewer than the list holds") << QList<int>{1, 2, 3, 4} << 2 << QByteArray("\x01\x02", 2);
        // The size is an upper limit and not a promise: the frame takes the smallest of size, list
        // length and 512, here 2, and is not padded.
        QTest::newRow("more than the list holds") << QList<int>{5, 6} << 10 << QByteArray("\x05\x06", 2);
        QTest::newRow("more than a universe") << long600 << 600 << first512;
        // The send still takes place, with no bytes in it, instead of being dropped like a frame
        // for a negative output.
        QTest::newRow("negative size sends an empty frame") << QList<int>{1, 2} << -3 << QByteArray();
    }

    void scriptBuffers()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, size);
        QFETCH(QByteArray, sent);
        RigcoreInterface bridge;
        bridge.sendScriptBuffer(4, 1, 0xCC, values, size);
        const QList<FakeRigcore::Call> sends = FakeRigcore::calls("sendBuffer");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.first().arguments, (QVariantList{4, 1, 0xCCu, sent}));
    }

    void framesToANegativeOutputAreDropped()
    {
        RigcoreInterface bridge;
        const unsigned char frame[3] = {9, 8, 7};
        bridge.sendScriptBuffer(4, -1, 0, {1, 2}, 2);
        bridge.sendBuffer(4, -1, 0, frame, 3);
        QCOMPARE(FakeRigcore::callCount("sendBuffer"), 0);

        bridge.sendBuffer(4, 2, 0x17, frame, 3);
        QCOMPARE(FakeRigcore::calls("sendBuffer").first().arguments,
                 (QVariantList{4, 2, 0x17u, QByteArray("\x09\x08\x07", 3)}));
    }

    // The tick's list reaches the library in its order; a placeholder in it
    // never does.
    void tickListLeavesPlaceholdersOut_data()
    {
        QTest::addColumn<bool>("withPlaceholders");
        QTest::newRow("controllers only") << false;
        QTest::newRow("placeholders among them") << true;
    }

    void tickListLeavesPlaceholdersOut()
    {
        QFETCH(bool, withPlaceholders);
        TestDevice* first = addDevice(1, 1);
        first->addOutput(1);
        first->addOutput(2);
        TestDevice* second = addDevice(1, 1);
        second->addOutput(1);
        QList<int> uids{first->getUid(), second->getUid()};
        // No placeholder has been made in this test, so the filter has to go by the sign of the
        // uid and not by a list of known entries. Mixing them in at the start, in the middle and
        // at the end shows that the order of the others is kept.
        if (withPlaceholders)
            uids = QList<int>{-1, first->getUid(), -3, second->getUid(), -2};
        RigcoreInterface bridge;
        FakeRigcore::setResult("sendBuffer", true);
        const unsigned char frame[2] = {7, 8};

        QVERIFY(bridge.sendToEveryOutput(uids, 0x11, frame, 2));

        const QList<FakeRigcore::Call> ticks = FakeRigcore::calls("sendBufferToEveryOutput");
        // One call carries the whole list: the walk over devices and outputs is the library's, and
        // the bridge does not make a call per device.
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(ticks.first().arguments.at(0).value<QList<int>>(), (QList<int>{first->getUid(), second->getUid()}));
        QStringList sentTo;
        for (const FakeRigcore::Call& call : FakeRigcore::calls("sendBuffer")) {
            sentTo << QStringLiteral("%1:%2").arg(call.arguments.at(0).toInt()).arg(call.arguments.at(1).toInt());
            QCOMPARE(call.arguments.at(2).toUInt(), 0x11u);
            QCOMPARE(call.arguments.at(3).toByteArray(), QByteArray("\x07\x08", 2));
        }
        QCOMPARE(sentTo, (QStringList{QStringLiteral("%1:0").arg(first->getUid()),
                                      QStringLiteral("%1:1").arg(first->getUid()),
                                      QStringLiteral("%1:0").arg(second->getUid())}));
    }

    void outputTypeOfAnOutput()
    {
        TestDevice* device = addDevice(1, 1);
        device->addOutput(1)->setPortType(0x103 & 0xFF);
        RigcoreInterface bridge;
        QCOMPARE(int(bridge.outputType(device->getUid(), 0)), 3);
        QCOMPARE(int(bridge.outputType(device->getUid(), 5)), 0);
        // A uid that is not negative passes the guard, so a device the library does not have is a
        // case of its own, and it answers 0 too.
        QCOMPARE(int(bridge.outputType(device->getUid() + 1000, 0)), 0);
    }

    void wrappersPassTheirArgumentsOn()
    {
        RigcoreInterface bridge;
        bridge.identifyFixture(3, 1, Serial);
        bridge.identifyFixture(3, 2, Serial, 10, 20, 30, 40, 50);
        bridge.fixtureReset(3, 1);
        bridge.nodeCountForPortNumber(3, 2);
        quint8 value = 0;
        // The fake writes 200 into the out parameter but is given no result, so the read answers
        // false. The value must come through all the same: the bridge does not hold back what the
        // library wrote.
        FakeRigcore::setOutputs("fixtureReadFixedAmber", {200});
        QVERIFY(!bridge.fixtureReadFixedAmber(3, 1, Serial, value));
        QCOMPARE(int(value), 200);

        // The log keeps the order of the calls, so the indexes 0 to 3 below match the first four
        // calls above; a new call has to go after them.
        const QList<FakeRigcore::Call> calls = FakeRigcore::calls();
        // The call without a colour is filled up to green: 0, 255 and 0, with -1 for each of the
        // last two parts.
        QCOMPARE(calls.at(0).arguments, (QVariantList{3, 1, Serial, 0, 255, 0, -1, -1}));
        QCOMPARE(calls.at(1).arguments, (QVariantList{3, 2, Serial, 10, 20, 30, 40, 50}));
        QCOMPARE(calls.at(2).name, QStringLiteral("fixtureReset"));
        // The overload for an entire output has no serial to pass and gives the library 0 in its
        // place.
        QCOMPARE(calls.at(2).arguments, (QVariantList{3, 1, quint64(0)}));
        QCOMPARE(calls.at(3).arguments, (QVariantList{3, 2}));
    }

    void libraryCallsWithoutUid()
    {
        RigcoreInterface bridge;
        FakeRigcore::setResult("sendPortOutSync", true);
        QVERIFY(bridge.sendPortOutSync());
        QCOMPARE(bridge.getRigcoreVersionString(), QStringLiteral("1.7.6 Build 20120103"));

        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress("10.0.0.1"));
        entry.setNetmask(QHostAddress("255.255.255.0"));
        entry.setBroadcast(QHostAddress("10.0.0.255"));
        // No result was set for this operation, so the fake's false comes through. It stores the
        // interface all the same, and the read below gives it back.
        QVERIFY(!bridge.setRaylinkInterface(entry));
        QHostAddress address;
        quint32 netmask = 0;
        QHostAddress broadcast;
        bridge.getRaylinkInterface(address, netmask, broadcast);
        QCOMPARE(address, QHostAddress("10.0.0.1"));
        QCOMPARE(netmask, 0xFFFFFF00u);
        QCOMPARE(broadcast, QHostAddress("10.0.0.255"));
    }

    void signalsOfTheLibraryAreRelayed()
    {
        RigcoreInterface bridge;
        // The signals below are sent by the fake's library object itself, and the bridge has to
        // repeat them with the same arguments. It must therefore exist, and the spies must be
        // attached, before the first emit.
        ZRRigcore::Rigcore& library = FakeRigcore::facade();
        QSignalSpy discovered(&bridge, &RigcoreInterface::discoveredDevice);
        // updatedDevice exists in two forms, one with the uid alone and one with name and value,
        // so each spy has to name the form it means.
        QSignalSpy updated(&bridge, qOverload<int>(&RigcoreInterface::updatedDevice));
        QSignalSpy named(&bridge, qOverload<int, QString, QVariant>(&RigcoreInterface::updatedDevice));
        QSignalSpy fixture(&bridge, &RigcoreInterface::updatedFixture);
        QSignalSpy found(&bridge, &RigcoreInterface::discoveredFixture);
        QSignalSpy progress(&bridge, &RigcoreInterface::progressHasBeenMade);
        QSignalSpy fault(&bridge, &RigcoreInterface::rigcoreFault);
        QSignalSpy nodes(&bridge, &RigcoreInterface::updatedNodeCount);
        QSignalSpy firmware(&bridge, &RigcoreInterface::updateFirmwareProgress);
        QSignalSpy pause(&bridge, &RigcoreInterface::pauseEffect);

        Q_EMIT library.discoveredDevice(7);
        Q_EMIT library.updatedDevice(7);
        Q_EMIT library.updatedDevice(7, QStringLiteral("pixel_size"), QVariant(3));
        Q_EMIT library.updatedFixture(7, 2, Serial, QStringLiteral("dmx_address"), QVariant(12));
        Q_EMIT library.discoveredFixture(0x0A000005, Serial);
        Q_EMIT library.progressHasBeenMade();
        Q_EMIT library.rigcoreFault(7, 17);
        Q_EMIT library.updatedDeviceNodeCount(7, 1, 30);
        Q_EMIT library.updateFirmwareProgress(55);
        // This signal starts at the bridge and not at the library: the call is turned into
        // pauseEffect with the same flag.
        bridge.pauseCurrentEffect(true);

        QCOMPARE(discovered.takeFirst(), (QVariantList{7}));
        // Unlike the announcement of a placeholder, a discovery by the library raises the count.
        QCOMPARE(bridge.getDiscoveredDevicesNumber(), 1);
        QCOMPARE(updated.takeFirst(), (QVariantList{7}));
        QCOMPARE(named.takeFirst(), (QVariantList{7, "pixel_size", QVariant::fromValue(QVariant(3))}));
        // The spy keeps the types of the signal's parameters, so the second argument is expected
        // as a quint8 and not as an int.
        QCOMPARE(fixture.takeFirst(),
                 (QVariantList{7, QVariant::fromValue(quint8(2)), Serial, "dmx_address", QVariant::fromValue(QVariant(12))}));
        QCOMPARE(found.takeFirst(), (QVariantList{0x0A000005u, Serial}));
        QCOMPARE(progress.count(), 1);
        QCOMPARE(fault.takeFirst(), (QVariantList{7, 17u}));
        QCOMPARE(nodes.takeFirst(), (QVariantList{7, 1, 30}));
        QCOMPARE(firmware.takeFirst(), (QVariantList{55}));
        QCOMPARE(pause.takeFirst(), (QVariantList{true}));
    }
};

VERDALO_TEST_MAIN(RigcoreInterfaceTest)
#include "tst_rigcoreinterface.moc"
