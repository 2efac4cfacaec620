// The device library's facade without factories, sockets or USB: records
// what the program asks of it and answers from the test's script. See
// fakerigcore.h for how tests drive it.

#include "fakerigcore.h"

#include "device.h"
#include "fixture.h"
#include "networkinterfaces.h"
#include "port.h"
#include "rigcoretestaccess.h"

#include <QByteArray>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QScriptEngine>

namespace {

using Verdalo::Testing::FakeRigcore;
using ZRRigcore::Device;

// The script and the log behind the whole fake. FakeRigcore writes to it from the test's side, and
// the Rigcore methods read it and add to it from the program's side. reset() assigns a fresh
// FakeState over it, so a field added here goes back to its default initializer without any
// further code.
struct FakeState
{
    // Oldest first. An entry is appended before the operation's action runs, so calls made by an
    // action come after the call that set it off.
    QList<FakeRigcore::Call> calls;
    // One lasting result per operation, used once the operation has no queued result left.
    QHash<QString, QVariant> stickyResults;
    // Results used up from the front, ahead of the sticky one. With true and false queued and a
    // sticky true, three answered calls give true, false, true.
    QHash<QString, QVariantList> queuedResults;
    // Values for an operation's reference parameters, by position. Reading does not use them up,
    // so they stay the same until a test sets others or resets.
    QHash<QString, QVariantList> outputs;
    QHash<QString, std::function<void()>> actions;
    // The QPointer turns null when a device is deleted elsewhere, so the registry neither owns
    // devices nor hands out dangling pointers.
    QHash<int, QPointer<Device>> devices;
    // Uids in the order they were registered, kept beside the hash because a QHash iterates in no
    // dependable order.
    QList<int> order;
    // True while the interface list comes from the machine. It is a flag of its own because an
    // empty scripted list is a meaningful answer: a machine with no usable interface.
    bool machineInterfaces = true;
    bool usbConnectionsOpen = false;
    QList<QNetworkInterface> interfaces;
    // This address, the netmask and the broadcast below are what getRaylinkInterface hands out.
    // They change together, through FakeRigcore::setRaylinkInterface.
    QHostAddress raylinkAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint32 raylinkNetmask = 0;
    QHostAddress raylinkBroadcast = QHostAddress(QHostAddress::Broadcast);
};

// The one FakeState, built on first use, so it is ready even if a static initializer elsewhere
// asks for it. References to it stay good across reset(), which assigns into the same object.
FakeState& state()
{
    static FakeState fake;
    return fake;
}

// Every operation the fake records, by the name it records it under. A
// test that scripts or counts a name not in here has a typo, and stops at
// once instead of waiting for a call that never comes.
const char* const KnownOperations[] = {
    "addRaylinkDevice", "clearFixtureQueriedValues", "clearReadDeviceProperties", "device", "deviceList",
    "discoverLights", "discoverPorts", "fixtureEnterAdvancedMode", "fixtureProgram16BitMode",
    "fixtureProgramDMXAddress", "fixtureProgramDimCurveType", "fixtureProgramFixedAmber", "fixtureProgramFixedBlue",
    "fixtureProgramFixedGreen", "fixtureProgramFixedRed", "fixtureProgramFixedWhite", "fixtureProgramInputMode",
    "fixtureProgramLEDmode", "fixtureProgramLEDspeed", "fixtureProgramLpFIREnable",
    "fixtureProgramMeasuredGamutXYZ", "fixtureProgramMultiChMode", "fixtureProgramNumChannels",
    "fixtureProgramStartupBlue", "fixtureProgramStartupCoolWhite", "fixtureProgramStartupGreen",
    "fixtureProgramStartupRed", "fixtureProgramStartupWarmWhite", "fixtureProgramTemperatureMode",
    "fixtureProgramUiUnlockTime", "fixtureRead16BitMode", "fixtureReadDMXAddress", "fixtureReadDimCurveType",
    "fixtureReadFirmwareVersion", "fixtureReadFixedAmber", "fixtureReadFixedBlue", "fixtureReadFixedGreen",
    "fixtureReadFixedRed", "fixtureReadFixedWhite", "fixtureReadInputMode", "fixtureReadLEDmode",
    "fixtureReadLEDspeed", "fixtureReadLpFIREnable", "fixtureReadMeasuredGamutXYZ", "fixtureReadMultiChMode",
    "fixtureReadNumChannels", "fixtureReadStartupBlue", "fixtureReadStartupCoolWhite", "fixtureReadStartupGreen",
    "fixtureReadStartupRed", "fixtureReadStartupWarmWhite", "fixtureReadTKEnable", "fixtureReadTemperatureMode",
    "fixtureReadUiUnlockTime", "fixtureReset", "fixtureResetToFactorySettings", "fixtureSaveSector",
    "getDeviceMaxPortNumber", "getDeviceProperty", "getEnttecRefreshRate", "getFixtureChannelCount",
    "getFixtureManufacturerDescription", "getFixtureModelDescription", "getFixtureModelID", "getFixturePersonality",
    "getFixturePersonalityList", "getFixtureProperty", "getOutputByIndex", "getOutputProperty",
    "getRaylinkInterface", "getVersionString", "identifyFixture", "isDevicePropertyEditable",
    "isFixturePropertyEditable", "isOutputPropertyEditable", "listDeviceProperties", "listDevices",
    "listOutputProperties", "nodeCountForPortNumber", "portFixtureList", "queryDeviceVariable", "queryDevices",
    "resetDeviceToFactorySettings", "sendBuffer", "sendBufferToEveryOutput", "sendBufferToOutput", "sendPortOutSync", "setDeviceProperty", "setEnttecRefreshRate",
    "setFixturePersonality", "setOutputProperty", "setRaylinkInterface", "setupForScripting", "toString",
    "updateEnttecFirmware", "usbConnect", "usbDisconnect", "validNetworkInterfaces", "zrdmxAdvancedModeEntry",
    "zrdmxAdvancedModeReset", "zrdmxAdvancedModeSaveSector", "zrdmxAdvancedModeWrite", "zrdmxBootloadDone",
    "zrdmxBootloadStart", "zrdmxBootloadWriteCypressPSoC", "zrdmxBootloadWriteIntelHex", "zrdmxEnterBootloadMode",
};

// Checks the name and returns the same reference it was given, so that a call can wrap a hash key
// in place. The reference lives no longer than the argument: a caller passing a temporary must
// copy the result within the same statement.
const QString& knownOperation(const QString& operation)
{
    // The set is built once, on the first check, so later checks cost a single hash lookup rather
    // than a walk through the table.
    static const QSet<QString> known = [] {
        QSet<QString> names;
        for (const char* name : KnownOperations)
            names.insert(QString::fromLatin1(name));
        return names;
    }();
    // qFatal ends the test process, so the return below is reached with a listed name.
    if (!known.contains(operation))
        qFatal("FakeRigcore: no operation is named \"%s\"", qPrintable(operation));
    return operation;
}

// Records the call, runs its action and tells whether the script holds a
// result for it.
bool record(const char* operation, const QVariantList& arguments, QVariant* scripted = nullptr)
{
    FakeState& fake = state();
    // Copied into a QString of its own, since the temporary passed in is gone after this
    // statement. The check covers the fake's own methods too: a method that records a new name
    // needs that name in KnownOperations.
    const QString name = knownOperation(QString::fromLatin1(operation));
    // Logged before the action runs, so an action that looks at calls() already finds this one.
    fake.calls.append({name, arguments});

    // The action runs before any result is looked up, so it can script the answer to the very call
    // that triggered it. An empty function counts as no action, which lets a test switch one off
    // by setting an empty one.
    const auto action = fake.actions.constFind(name);
    if (action != fake.actions.constEnd() && action.value())
        action.value()();

    // Queued results win over the sticky one. A queue that has run empty keeps its entry in the
    // hash, hence the second test before falling through to the sticky result.
    auto queued = fake.queuedResults.find(name);
    if (queued != fake.queuedResults.end() && !queued->isEmpty()) {
        // Taken off the queue when the caller asks for the value. A method that records without
        // passing a pointer leaves the queue as it is.
        if (scripted)
            *scripted = queued->takeFirst();
        return true;
    }
    const auto sticky = fake.stickyResults.constFind(name);
    if (sticky != fake.stickyResults.constEnd()) {
        if (scripted)
            *scripted = sticky.value();
        return true;
    }
    return false;
}

// Records the call and returns the scripted result, or the fallback if there is none. The
// fallback's type picks Result, so passing false makes a bool operation. The fallback is worked
// out before the action runs and so shows the state from before it. A scripted value that cannot
// be converted becomes a default Result: an invalid QVariant scripted for queryDevices gives
// false, not its usual true.
template <typename Result>
Result answer(const char* operation, const QVariantList& arguments, Result unscripted)
{
    QVariant scripted;
    if (record(operation, arguments, &scripted))
        return scripted.value<Result>();
    return unscripted;
}

// Copies one scripted value into a reference parameter, converted to the parameter's type. A
// position beyond the scripted list leaves the caller's variable untouched, so a test can script
// fewer values than the operation has.
template <typename Value>
void writeOutput(const char* operation, int index, Value& out)
{
    const QVariantList values = state().outputs.value(QString::fromLatin1(operation));
    if (index < values.size())
        out = values.at(index).value<Value>();
}

// A fixture read: the scripted result and out value, else false and the
// value left alone.
template <typename Value>
bool read(const char* operation, const QVariantList& arguments, Value& out)
{
    // Answered first, so an action can still set the outputs for this call. The value is written
    // whatever the result is: a test that scripts outputs but no result gets false together with a
    // changed value.
    const bool result = answer(operation, arguments, false);
    writeOutput(operation, 0, out);
    return result;
}

// Null for a uid never registered and for a device since deleted, as value() yields a null
// QPointer for a missing key. It records nothing, so the methods here can look devices up without
// adding to the log.
Device* registered(int uid)
{
    return state().devices.value(uid).data();
}

// Deep copy of the caller's buffer, so the log keeps the bytes as they were at the call even if
// the buffer is reused for the next frame.
QVariant bytes(const void* data, int size)
{
    // A negative size must not reach the QByteArray constructor, which would take it as a request
    // to measure a zero-terminated string.
    if (!data || size <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(data), size);
}

// Invalid for a null object, and likewise for a name the object does not have, so a caller cannot
// tell the two apart. Dynamic properties are found as well as declared ones.
QVariant readProperty(const QObject* object, const QString& name)
{
    return object ? object->property(name.toLatin1().constData()) : QVariant();
}

} // namespace

namespace Verdalo {
namespace Testing {

ZRRigcore::Rigcore& FakeRigcore::facade()
{
    return ZRRigcore::Rigcore::Instance();
}

// Puts the fake back to its starting state between tests. The facade object itself stays, so what
// hangs on it rather than on FakeState, its connections and its live flag, is handled separately.
void FakeRigcore::reset()
{
    FakeState& fake = state();
    // Has to come before the state is replaced, since the device list is needed here. A device
    // that outlives the reset and is added again would otherwise be connected twice, and each of
    // its updates would be passed on twice.
    for (const QPointer<Device>& device : qAsConst(fake.devices)) {
        // Devices already deleted took their connections with them. For the rest, connections to
        // the facade alone are cut; those a test made to other receivers stay.
        if (device)
            QObject::disconnect(device.data(), nullptr, &facade(), nullptr);
    }
    fake = FakeState();
    // The flag is a member of Rigcore, out of reach of the assignment above.
    facade().setLivePlay(true);
}

// A copy: calls recorded later do not show up in a list a test already holds.
QList<FakeRigcore::Call> FakeRigcore::calls()
{
    return state().calls;
}

// The calls of one operation, in the order they were made. Overloads recorded under one name, such
// as the two of sendBuffer, come back together and differ in their number of arguments.
QList<FakeRigcore::Call> FakeRigcore::calls(const QString& operation)
{
    QList<Call> matching;
    // Called for its check alone: a misspelt name ends the process here instead of returning an
    // empty list that looks like an operation never called.
    knownOperation(operation);
    for (const Call& call : qAsConst(state().calls)) {
        if (call.name == operation)
            matching.append(call);
    }
    return matching;
}

QStringList FakeRigcore::callNames()
{
    QStringList names;
    for (const Call& call : qAsConst(state().calls))
        names.append(call.name);
    return names;
}

int FakeRigcore::callCount()
{
    return state().calls.size();
}

// Counts through calls(), so an unknown name stops the test here too.
int FakeRigcore::callCount(const QString& operation)
{
    return calls(operation).size();
}

// Forgets the log alone. Results, outputs, actions and devices stay, so a test can do its setup
// and then count from zero.
void FakeRigcore::clearCalls()
{
    state().calls.clear();
}

// Replaces an earlier sticky result. Results still queued for the operation are used up first.
void FakeRigcore::setResult(const QString& operation, const QVariant& result)
{
    state().stickyResults.insert(knownOperation(operation), result);
}

// Adds to what is still queued rather than replacing it. The list is appended element by element,
// so a single result that is itself a list has to be passed as one element of the outer list.
void FakeRigcore::queueResults(const QString& operation, const QVariantList& results)
{
    state().queuedResults[knownOperation(operation)].append(results);
}

// Replaces the whole list of values; positions left out of the new list are no longer written.
void FakeRigcore::setOutputs(const QString& operation, const QVariantList& values)
{
    state().outputs.insert(knownOperation(operation), values);
}

// One action per operation; a later one replaces the earlier. It runs on each recorded call of
// that name, until it is replaced or reset.
void FakeRigcore::setAction(const QString& operation, const std::function<void()>& action)
{
    state().actions.insert(knownOperation(operation), action);
}

// The return value is the device's own uid and does not tell whether it was registered: a device
// whose uid is already taken gives that uid as well. A null device gives -1.
int FakeRigcore::addDevice(ZRRigcore::Device* device)
{
    ZRRigcore::RigcoreTestAccess::addDevice(facade(), device);
    return device ? device->getUid() : -1;
}

void FakeRigcore::setUsbConnectionsOpen(bool open)
{
    state().usbConnectionsOpen = open;
}

// Switches away from the machine's interfaces until the next reset, also when the list given is
// empty.
void FakeRigcore::setNetworkInterfaces(const QList<QNetworkInterface>& interfaces)
{
    state().machineInterfaces = false;
    state().interfaces = interfaces;
}

// Stores the three values without recording a call, so a test can set them up with the log still
// empty. Rigcore::setRaylinkInterface uses it too, to keep what the program set.
void FakeRigcore::setRaylinkInterface(const QHostAddress& address, quint32 netmask, const QHostAddress& broadcast)
{
    state().raylinkAddress = address;
    state().raylinkNetmask = netmask;
    state().raylinkBroadcast = broadcast;
}

} // namespace Testing
} // namespace Verdalo

namespace ZRRigcore {

Rigcore* Rigcore::instance = nullptr;

// Creates the facade on first use. Nothing here deletes it, so it carries over from one test to
// the next and reset() has to clean it up.
Rigcore& Rigcore::Instance()
{
    if (!instance)
        instance = new Rigcore();
    return *instance;
}

Rigcore::Rigcore()
    : QObject(nullptr)
{
}

Rigcore::~Rigcore() = default;

// Registry -----------------------------------------------------------------

void Rigcore::addDevice(Device* device)
{
    FakeState& fake = state();
    // Null devices and uids already registered are ignored without a signal, so one live device is
    // connected once.
    if (!device || registered(device->getUid()))
        return;
    const int uid = device->getUid();
    fake.devices.insert(uid, device);
    fake.order.append(uid);
    // These three connections pass the device's own signals on through the facade. The overloads
    // have to be named because updated exists in two forms, one with the uid alone and one with a
    // name and value as well.
    connect(device, qOverload<int>(&Device::updated), this, qOverload<int>(&Rigcore::updatedDevice));
    connect(device, qOverload<int, QString, QVariant>(&Device::updated), this,
            qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
    connect(device, &Device::updatedNodeCounts, this, &Rigcore::updatedDeviceNodeCount);
    // Comes last, so that a listener which looks the uid up at once finds the device registered
    // and connected.
    Q_EMIT discoveredDevice(uid);
}

// Announces a fixture and keeps nothing. For getFixtureBySN to find it, the fixture has to be in a
// registered device's port.
void Rigcore::_addFixture(quint32 ip, quint64 sn)
{
    Q_EMIT discoveredFixture(ip, sn);
}

// Same lookup as device(), but not recorded.
Device* Rigcore::lookUpDevice(int uid)
{
    return registered(uid);
}

// Walks from device to port to fixture and gives null at the first step that is missing. It is not
// recorded, so the fixture property methods can use it without a second entry in the log.
Fixture* Rigcore::getFixtureBySN(int uid, int outputIndex, quint64 sn)
{
    Device* device = registered(uid);
    Port* port = device ? device->getPortByIndex(outputIndex) : nullptr;
    return port ? port->getFixture(sn) : nullptr;
}

QObject* Rigcore::device(int uid)
{
    // Recorded before the lookup, so an action on this operation can still register the device
    // that is then returned. A scripted result has no effect here: the answer comes from the
    // registry.
    record("device", {uid});
    return registered(uid);
}

Port* Rigcore::getOutputByIndex(int uid, int outputIndex)
{
    record("getOutputByIndex", {uid, outputIndex});
    Device* device = registered(uid);
    return device ? device->getPortByIndex(outputIndex) : nullptr;
}

// Without a script, the registered device's own number of ports, or 0 for an unknown uid.
int Rigcore::getDeviceMaxPortNumber(int uid)
{
    Device* device = registered(uid);
    return answer("getDeviceMaxPortNumber", {uid}, device ? device->getNumberOfPorts() : 0);
}

// The fallback is -1 for an unknown device, which keeps it apart from a port that has 0 nodes.
int Rigcore::nodeCountForPortNumber(int uid, int portNumber)
{
    Device* device = registered(uid);
    return answer("nodeCountForPortNumber", {uid, portNumber}, device ? device->nodeCountForPortNumber(portNumber) : -1);
}

// True when anything is set in the upper 32 bits. 0xFFFFFFFF shifts down to 0 and is not an RDM
// serial; 0x100000000 shifts down to 1 and is.
bool Rigcore::isRDMSerialNumber(quint64 sn)
{
    return (sn >> 32) != 0;
}

QString Rigcore::getVersionString()
{
    return answer("getVersionString", {}, QStringLiteral("1.7.6 Build 20120103"));
}

QList<int> Rigcore::listDevices()
{
    // The fallback is a copy taken before the action runs, so a device that an action adds shows
    // up from the next call on.
    return answer("listDevices", {}, state().order);
}

QScriptValue Rigcore::deviceList()
{
    record("deviceList", {});
    QScriptEngine* scriptEngine = engine();
    // Without a script engine there is nothing to create the array with, and the caller gets an
    // invalid script value.
    if (!scriptEngine)
        return QScriptValue();
    // Read after the call is recorded, so devices added by an action are included, in contrast to
    // listDevices.
    const QList<int> uids = state().order;
    QScriptValue array = scriptEngine->newArray(uint(uids.size()));
    // Array positions follow the order of registration. Qt ownership keeps the script's garbage
    // collector from deleting a device when its wrapper is dropped.
    for (int i = 0; i < uids.size(); ++i)
        array.setProperty(quint32(i), scriptEngine->newQObject(registered(uids.at(i)), QScriptEngine::QtOwnership));
    return array;
}

// Collects the serial numbers of the fixtures on the port as the fallback. An unknown device or
// output gives an empty list, not an error.
QList<quint64> Rigcore::portFixtureList(int uid, int outputIndex)
{
    QList<quint64> serials;
    Device* device = registered(uid);
    if (Port* port = device ? device->getPortByIndex(outputIndex) : nullptr) {
        const QList<Fixture*> fixtures = port->fixtures();
        for (const Fixture* fixture : fixtures)
            serials.append(fixture->serialNumber());
    }
    return answer("portFixtureList", {uid, outputIndex}, serials);
}

void Rigcore::setupForScripting(QScriptEngine* scriptEngine)
{
    // The engine is logged as a plain pointer for a test to compare and is not altered here, so
    // scripts see no objects that the test did not add itself.
    record("setupForScripting", {QVariant::fromValue(static_cast<void*>(scriptEngine))});
}

QString Rigcore::toString()
{
    // Carries the same version text as getVersionString, so the two need changing together.
    return answer("toString", {}, QStringLiteral("Rigcore Script Object, v1.7.6 Build 20120103"));
}

bool Rigcore::queryDevices()
{
    // Succeeds unless scripted otherwise, while most operations that return bool here fail by
    // default.
    return answer("queryDevices", {}, true);
}

bool Rigcore::addRaylinkDevice(QString mac, QString ip, quint64 sn, QString name)
{
    // Registers nothing, even when scripted to succeed. A test that wants the device to appear
    // adds it itself, for example from an action on this operation.
    return answer("addRaylinkDevice", {mac, ip, sn, name}, false);
}

// Properties by name -------------------------------------------------------

QVariant Rigcore::getDeviceProperty(int uid, const QString& name)
{
    QVariant scripted;
    if (record("getDeviceProperty", {uid, name}, &scripted))
        return scripted;
    // Read after the call is recorded, so an action can set the property just before it is
    // returned.
    return readProperty(registered(uid), name);
}

bool Rigcore::setDeviceProperty(int uid, const QString& name, const QVariant& value)
{
    QVariant scripted;
    // Recorded before the value is stored, so an action still sees the property's old value.
    const bool isScripted = record("setDeviceProperty", {uid, name, value}, &scripted);
    Device* device = registered(uid);
    // The value is stored on the device either way, so that a test can read
    // it back; an undeclared name becomes a dynamic property.
    const bool stored = device && device->setProperty(name.toLatin1().constData(), value);
    // The script decides the result but does not undo the storing. Without a script the result is
    // what setProperty returned, and Qt returns false for an undeclared name even though the value
    // is now there as a dynamic property.
    return isScripted ? scripted.toBool() : stored;
}

// Goes by the class's declared properties: a dynamic one has no index there, so indexOfProperty
// gives -1 and it counts as not editable.
bool Rigcore::isPropertyEditable(const QObject* object, const QString& name)
{
    if (!object)
        return false;
    const int index = object->metaObject()->indexOfProperty(name.toLatin1().constData());
    return index >= 0 && object->metaObject()->property(index).isWritable();
}

// Every readable property below QObject: the stop class is always the
// model's base class, whose own properties are listed too.
void Rigcore::appendPropertiesUpToClass(QStringList& list, const QMetaObject* meta, const QString& stopClass)
{
    Q_UNUSED(stopClass)
    if (!meta)
        return;
    // Indexes run from the base class down, so starting at QObject's own count skips what QObject
    // declares. In Qt 5 that is objectName at index 0, and the loop begins at 1.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        if (meta->property(i).isReadable())
            list.append(QString::fromLatin1(meta->property(i).name()));
    }
}

bool Rigcore::isDevicePropertyEditable(int uid, const QString& name)
{
    return answer("isDevicePropertyEditable", {uid, name}, isPropertyEditable(registered(uid), name));
}

QVariant Rigcore::getOutputProperty(int uid, int outputIndex, const QString& name)
{
    QVariant scripted;
    if (record("getOutputProperty", {uid, outputIndex, name}, &scripted))
        return scripted;
    Device* device = registered(uid);
    // A missing device or port becomes a null object here, which readProperty turns into an
    // invalid value.
    return readProperty(device ? device->getPortByIndex(outputIndex) : nullptr, name);
}

bool Rigcore::setOutputProperty(int uid, int outputIndex, const QString& name, const QVariant& value)
{
    Device* device = registered(uid);
    Port* port = device ? device->getPortByIndex(outputIndex) : nullptr;
    // Stored before the call is recorded, the reverse of setDeviceProperty: an action on this
    // operation already sees the new value.
    const bool stored = port && port->setProperty(name.toLatin1().constData(), value);
    return answer("setOutputProperty", {uid, outputIndex, name, value}, stored);
}

bool Rigcore::isOutputPropertyEditable(int uid, int outputIndex, const QString& name)
{
    Device* device = registered(uid);
    return answer("isOutputPropertyEditable", {uid, outputIndex, name},
                  isPropertyEditable(device ? device->getPortByIndex(outputIndex) : nullptr, name));
}

QVariant Rigcore::getFixtureProperty(int uid, int outputIndex, quint64 sn, const QString& name)
{
    QVariant scripted;
    if (record("getFixtureProperty", {uid, outputIndex, sn, name}, &scripted))
        return scripted;
    // Looked up after recording, so a fixture or property changed by an action counts for this
    // call.
    return readProperty(getFixtureBySN(uid, outputIndex, sn), name);
}

bool Rigcore::isFixturePropertyEditable(int uid, int outputIndex, quint64 sn, const QString& name)
{
    return answer("isFixturePropertyEditable", {uid, outputIndex, sn, name},
                  isPropertyEditable(getFixtureBySN(uid, outputIndex, sn), name));
}

QStringList Rigcore::listDeviceProperties(int uid)
{
    QStringList names;
    // Taken from the class description, so dynamic properties stored by setDeviceProperty are
    // readable by name but not listed here. An unknown uid gives an empty list.
    if (Device* device = registered(uid))
        appendPropertiesUpToClass(names, device->metaObject(), QStringLiteral("ZRRigcore::Device"));
    return answer("listDeviceProperties", {uid}, names);
}

QStringList Rigcore::listOutputProperties(int uid, int outputIndex)
{
    QStringList names;
    Device* device = registered(uid);
    if (Port* port = device ? device->getPortByIndex(outputIndex) : nullptr)
        appendPropertiesUpToClass(names, port->metaObject(), QStringLiteral("ZRRigcore::Port"));
    return answer("listOutputProperties", {uid, outputIndex}, names);
}

void Rigcore::clearFixtureQueriedValues(int uid, quint64 sn)
{
    record("clearFixtureQueriedValues", {uid, sn});
    // Passed on to the device after recording, so the device's own cache is really cleared and not
    // just logged.
    if (Device* device = registered(uid))
        device->clearFixtureQueriedValues(sn);
}

bool Rigcore::queryDeviceVariable(int uid, const QString& propertyName)
{
    return answer("queryDeviceVariable", {uid, propertyName}, false);
}

// Recorded without touching the device: its properties keep their values.
void Rigcore::clearReadDeviceProperties(int uid)
{
    record("clearReadDeviceProperties", {uid});
}

// Output, network interface, USB, discovery --------------------------------

bool Rigcore::sendBuffer(int uid, int portIndex, uint startCode, const uchar* buffer, int size)
{
    // Four arguments with the start code, three in the overload below. Both share one name, so
    // they also share results and action, and a test tells them apart by the number of arguments.
    // Frames are refused unless the test scripts true.
    return answer("sendBuffer", {uid, portIndex, startCode, bytes(buffer, size)}, false);
}

bool Rigcore::sendBuffer(int uid, int portIndex, const uchar* buffer, int size)
{
    return answer("sendBuffer", {uid, portIndex, bytes(buffer, size)}, false);
}

// Recorded as the sends it makes, one per output the registered device
// has, as the library makes them.
bool Rigcore::sendBufferToEveryOutput(int uid, uint startCode, const uchar* buffer, int size)
{
    Device* device = registered(uid);
    // An unknown device has no outputs, so nothing is recorded for it and the result is false.
    const int outputs = device ? device->getNumberOfPorts() : 0;
    bool accepted = false;
    // Or-ing the results, with no early exit, sends to each output even after one has accepted.
    // With three outputs and false, true, false queued, three calls are logged and the result is
    // true.
    for (int portIndex = 0; portIndex < outputs; ++portIndex)
        accepted |= sendBuffer(uid, portIndex, startCode, buffer, size);
    return accepted;
}

// Recorded with the list, then as the sends it makes to each device.
bool Rigcore::sendBufferToEveryOutput(const QList<int>& uids, uint startCode, const uchar* buffer, int size)
{
    // fromValue keeps the list of uids together as one argument. The devices' sends follow as
    // sendBuffer entries: for two devices with 4 and 1 outputs the log grows by 1 + 5 = 6 calls.
    record("sendBufferToEveryOutput", {QVariant::fromValue(uids), startCode, bytes(buffer, size)});
    bool accepted = false;
    for (const int uid : uids)
        accepted |= sendBufferToEveryOutput(uid, startCode, buffer, size);
    return accepted;
}

// Recorded with the list and the output, then as the sends it makes to
// each device.
bool Rigcore::sendBufferToOutput(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size)
{
    record("sendBufferToOutput", {QVariant::fromValue(uids), portIndex, startCode, bytes(buffer, size)});
    // A negative output is logged above, but no send follows from it.
    if (portIndex < 0)
        return false;
    bool accepted = false;
    // No look at the registry here, unlike sendBufferToEveryOutput: a uid without a device gets
    // its sendBuffer entry too. The result is true if at least one of the sends was accepted.
    for (const int uid : uids)
        accepted |= sendBuffer(uid, portIndex, startCode, buffer, size);
    return accepted;
}

// The fake's devices keep no frame buffers: every frame comes to
// sendBuffer from the caller's own buffer and is recorded there.
uchar* Rigcore::outputFrame(int, int)
{
    return nullptr;
}

bool Rigcore::livePlay() const
{
    return live;
}

// Not recorded, which lets reset() call it after emptying the log and still leave the log empty.
void Rigcore::setLivePlay(bool on)
{
    live = on;
}

QList<QNetworkInterface> Rigcore::validNetworkInterfaces()
{
    record("validNetworkInterfaces", {});
    // Checked after recording, so an action that sets the interfaces takes effect for this call. A
    // result set with setResult is not looked at.
    if (!state().machineInterfaces)
        return state().interfaces;
    return usableNetworkInterfaces();
}

bool Rigcore::setRaylinkInterface(QNetworkAddressEntry& entry)
{
    // Logged as text, so a test can compare the address and netmask with plain strings.
    const bool result = answer("setRaylinkInterface", {entry.ip().toString(), entry.netmask().toString()}, false);
    // Stored even when the result is false, and after any action has run, so the program's own
    // values are what getRaylinkInterface gives next. The netmask becomes a number in host byte
    // order: a 24-bit mask is 0xFFFFFF00.
    Verdalo::Testing::FakeRigcore::setRaylinkInterface(entry.ip(), entry.netmask().toIPv4Address(), entry.broadcast());
    return result;
}

// Fills all three parameters from the state after recording, so an action can change them first.
void Rigcore::getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress)
{
    record("getRaylinkInterface", {});
    ipAddress = state().raylinkAddress;
    netmask = state().raylinkNetmask;
    broadcastAddress = state().raylinkBroadcast;
}

bool Rigcore::sendPortOutSync()
{
    return answer("sendPortOutSync", {}, false);
}

// Logs the request; no discovery follows. A test plays the outcome itself, for instance by an
// action that updates the device.
void Rigcore::discoverPorts(int uid)
{
    record("discoverPorts", {uid});
}

void Rigcore::discoverLights(int uid)
{
    record("discoverLights", {uid});
}

// With usbConnectionsOpen, a registered and discovered device opens and
// closes as the USB devices do: its connected property follows.
int Rigcore::usbConnect(int uid)
{
    Device* device = registered(uid);
    // Decided before the call is recorded, so an action that marks the device discovered comes too
    // late for this attempt and counts from the next.
    const bool opens = state().usbConnectionsOpen && device && device->getDiscovered();
    const int result = answer("usbConnect", {uid}, opens ? 1 : 0);
    // Needs both: a scripted 0 keeps a device closed that would have opened, and a scripted 1 for
    // a device that cannot open reports success while its connected property stays as it was.
    if (opens && result != 0)
        device->setProperty("connected", true);
    return result;
}

int Rigcore::usbDisconnect(int uid)
{
    Device* device = registered(uid);
    const bool closes = state().usbConnectionsOpen && device;
    const int result = answer("usbDisconnect", {uid}, closes ? 1 : 0);
    // Unlike usbConnect, the result is not consulted: with usbConnectionsOpen, a device is marked
    // closed even if the test scripts a 0. Nor does it have to be discovered.
    if (closes)
        device->setProperty("connected", false);
    return result;
}

// Passes a device's fault on as the facade's signal. Not recorded, since it comes from the device
// side and is no request of the program.
void Rigcore::handleDeviceFault(qint32 uid, quint32 faultID)
{
    Q_EMIT rigcoreFault(uid, faultID);
}

int Rigcore::getEnttecRefreshRate(int uid)
{
    return answer("getEnttecRefreshRate", {uid}, 0);
}

// Recorded alone: getEnttecRefreshRate goes on giving 0 or what the test scripted, not the rate
// set here.
void Rigcore::setEnttecRefreshRate(int uid, int refreshRate)
{
    record("setEnttecRefreshRate", {uid, refreshRate});
}

int Rigcore::updateEnttecFirmware(int uid, char* fileData, int fileSize)
{
    // The whole file is copied into the log, so a test can compare it byte for byte after the
    // caller has freed its buffer.
    return answer("updateEnttecFirmware", {uid, bytes(fileData, fileSize)}, 0);
}

// Fixture operations -------------------------------------------------------

bool Rigcore::fixtureEnterAdvancedMode(int uid, int outputIndex)
{
    // From here to the end, the programming operations change no device or fixture: they log their
    // arguments and fail unless the test scripts success. A later read gives what the test
    // scripted, not what was programmed.
    return answer("fixtureEnterAdvancedMode", {uid, outputIndex}, false);
}

bool Rigcore::fixtureProgramDMXAddress(int uid, int outputIndex, quint64 sn, int address)
{
    return answer("fixtureProgramDMXAddress", {uid, outputIndex, sn, address}, false);
}

bool Rigcore::fixtureProgramMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16 X, quint16 Y,
                                             quint16 Z)
{
    // Small integer types are widened to int before they are logged, here and in the methods
    // below, so a test can compare them with plain numbers whatever width the library uses.
    return answer("fixtureProgramMeasuredGamutXYZ", {uid, outputIndex, sn, int(channel), int(X), int(Y), int(Z)},
                  false);
}

bool Rigcore::fixtureProgramInputMode(int uid, int outputIndex, quint64 sn, uchar mode)
{
    return answer("fixtureProgramInputMode", {uid, outputIndex, sn, int(mode)}, false);
}

bool Rigcore::fixtureProgramMultiChMode(int uid, int outputIndex, quint64 sn, bool on)
{
    // Flags stay bool in the log, unlike the uchar modes, which become int.
    return answer("fixtureProgramMultiChMode", {uid, outputIndex, sn, on}, false);
}

bool Rigcore::fixtureProgramTemperatureMode(int uid, int outputIndex, quint64 sn, int mode)
{
    return answer("fixtureProgramTemperatureMode", {uid, outputIndex, sn, mode}, false);
}

bool Rigcore::fixtureProgram16BitMode(int uid, int outputIndex, quint64 sn, bool on)
{
    return answer("fixtureProgram16BitMode", {uid, outputIndex, sn, on}, false);
}

bool Rigcore::fixtureProgramNumChannels(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramNumChannels", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramLEDmode(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramLEDmode", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramFixedRed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramFixedRed", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramFixedGreen(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramFixedGreen", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramFixedBlue(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramFixedBlue", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramFixedAmber(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramFixedAmber", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramFixedWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramFixedWhite", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramDimCurveType(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramDimCurveType", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramUiUnlockTime", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramLpFIREnable(int uid, int outputIndex, quint64 sn, bool value)
{
    return answer("fixtureProgramLpFIREnable", {uid, outputIndex, sn, value}, false);
}

bool Rigcore::fixtureProgramLEDspeed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramLEDspeed", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramStartupRed(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramStartupRed", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramStartupGreen(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramStartupGreen", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramStartupBlue(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramStartupBlue", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramStartupWarmWhite", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureProgramStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar value)
{
    return answer("fixtureProgramStartupCoolWhite", {uid, outputIndex, sn, int(value)}, false);
}

bool Rigcore::fixtureReadFirmwareVersion(int uid, int outputIndex, quint64 sn, quint16& version)
{
    // Result and value are scripted separately: setResult for success, setOutputs with the version
    // as its first value. This holds for the other single-value reads below too.
    return read("fixtureReadFirmwareVersion", {uid, outputIndex, sn}, version);
}

bool Rigcore::fixtureReadDMXAddress(int uid, int outputIndex, quint64 sn, quint16& address)
{
    return read("fixtureReadDMXAddress", {uid, outputIndex, sn}, address);
}

bool Rigcore::fixtureReadMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16& X, quint16& Y,
                                          quint16& Z)
{
    // The channel is logged, but the outputs are kept by operation and not by channel: each
    // channel reads the same three values unless an action changes them between calls.
    const bool result = answer("fixtureReadMeasuredGamutXYZ", {uid, outputIndex, sn, int(channel)}, false);
    // Positions 0, 1 and 2 of the scripted list. With two values scripted, X and Y are written and
    // Z keeps what the caller had in it.
    writeOutput("fixtureReadMeasuredGamutXYZ", 0, X);
    writeOutput("fixtureReadMeasuredGamutXYZ", 1, Y);
    writeOutput("fixtureReadMeasuredGamutXYZ", 2, Z);
    return result;
}

bool Rigcore::fixtureReadInputMode(int uid, int outputIndex, quint64 sn, uchar& mode)
{
    return read("fixtureReadInputMode", {uid, outputIndex, sn}, mode);
}

bool Rigcore::fixtureReadMultiChMode(int uid, int outputIndex, quint64 sn, bool& on)
{
    return read("fixtureReadMultiChMode", {uid, outputIndex, sn}, on);
}

bool Rigcore::fixtureReadTemperatureMode(int uid, int outputIndex, quint64 sn, int& mode)
{
    return read("fixtureReadTemperatureMode", {uid, outputIndex, sn}, mode);
}

bool Rigcore::fixtureRead16BitMode(int uid, int outputIndex, quint64 sn, bool& on)
{
    return read("fixtureRead16BitMode", {uid, outputIndex, sn}, on);
}

bool Rigcore::fixtureReadTKEnable(int uid, int outputIndex, quint64 sn, bool& on)
{
    return read("fixtureReadTKEnable", {uid, outputIndex, sn}, on);
}

bool Rigcore::fixtureReadNumChannels(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadNumChannels", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadLEDmode(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadLEDmode", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadFixedRed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadFixedRed", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadFixedGreen(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadFixedGreen", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadFixedBlue(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadFixedBlue", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadFixedAmber(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadFixedAmber", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadFixedWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadFixedWhite", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadDimCurveType(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadDimCurveType", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadUiUnlockTime", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadLpFIREnable(int uid, int outputIndex, quint64 sn, bool& value)
{
    return read("fixtureReadLpFIREnable", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadLEDspeed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadLEDspeed", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadStartupRed(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadStartupRed", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadStartupGreen(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadStartupGreen", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadStartupBlue(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadStartupBlue", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadStartupWarmWhite", {uid, outputIndex, sn}, value);
}

bool Rigcore::fixtureReadStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar& value)
{
    return read("fixtureReadStartupCoolWhite", {uid, outputIndex, sn}, value);
}

bool Rigcore::resetDeviceToFactorySettings(int uid)
{
    // Returns the scripted answer alone; the registered device keeps its properties and fixtures.
    return answer("resetDeviceToFactorySettings", {uid}, false);
}

bool Rigcore::fixtureResetToFactorySettings(int uid, int outputIndex, quint64 sn)
{
    return answer("fixtureResetToFactorySettings", {uid, outputIndex, sn}, false);
}

bool Rigcore::fixtureSaveSector(int uid, int outputIndex, quint64 sn, uchar sector)
{
    return answer("fixtureSaveSector", {uid, outputIndex, sn, int(sector)}, false);
}

bool Rigcore::fixtureReset(int uid, int outputIndex, quint64 sn)
{
    return answer("fixtureReset", {uid, outputIndex, sn}, false);
}

// Shares its recorded name with the shorter overload below, and so its script. The log tells them
// apart by length, eight arguments here against three.
bool Rigcore::identifyFixture(int uid, int outputIndex, quint64 sn, int red, int green, int blue, int x, int y)
{
    return answer("identifyFixture", {uid, outputIndex, sn, red, green, blue, x, y}, false);
}

bool Rigcore::identifyFixture(int uid, int outputIndex, quint64 sn)
{
    return answer("identifyFixture", {uid, outputIndex, sn}, false);
}

int Rigcore::getFixtureModelID(int uid, int outputIndex, quint64 sn)
{
    // The fixture itself is not consulted, so even one that is in a registered port gives -1 until
    // the test scripts an id. The personality and the channel count below use the same default.
    return answer("getFixtureModelID", {uid, outputIndex, sn}, -1);
}

QString Rigcore::getFixtureModelDescription(int uid, int outputIndex, quint64 sn)
{
    // An unscripted description is an empty string, with nothing to tell whether the fixture
    // exists.
    return answer("getFixtureModelDescription", {uid, outputIndex, sn}, QString());
}

QString Rigcore::getFixtureManufacturerDescription(int uid, int outputIndex, quint64 sn)
{
    return answer("getFixtureManufacturerDescription", {uid, outputIndex, sn}, QString());
}

int Rigcore::getFixturePersonality(int uid, int outputIndex, quint64 sn)
{
    return answer("getFixturePersonality", {uid, outputIndex, sn}, -1);
}

QStringList Rigcore::getFixturePersonalityList(int uid, int outputIndex, quint64 sn)
{
    // The fallback makes the result type QStringList, so that is the type to script.
    return answer("getFixturePersonalityList", {uid, outputIndex, sn}, QStringList());
}

int Rigcore::getFixtureChannelCount(int uid, int outputIndex, quint64 sn)
{
    return answer("getFixtureChannelCount", {uid, outputIndex, sn}, -1);
}

bool Rigcore::setFixturePersonality(int uid, int outputIndex, quint64 sn, int personality)
{
    // Does not feed getFixturePersonality: a test that expects the new value back has to script
    // it, for example from an action on this operation.
    return answer("setFixturePersonality", {uid, outputIndex, sn, personality}, false);
}

// DMX-level programming packets --------------------------------------------

bool Rigcore::zrdmxAdvancedModeEntry(int uid, int portIndex)
{
    // The packet operations from here on name an output and, where they address one fixture, a
    // serial number of type uint, against the quint64 of the fixture operations above. All of them
    // fail unless scripted.
    return answer("zrdmxAdvancedModeEntry", {uid, portIndex}, false);
}

bool Rigcore::zrdmxAdvancedModeReset(int uid, int portIndex)
{
    return answer("zrdmxAdvancedModeReset", {uid, portIndex}, false);
}

bool Rigcore::zrdmxAdvancedModeSaveSector(int uid, int portIndex, uchar sector)
{
    return answer("zrdmxAdvancedModeSaveSector", {uid, portIndex, int(sector)}, false);
}

bool Rigcore::zrdmxAdvancedModeWrite(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length)
{
    // The length decides how many bytes are copied; a length of 0 or a null pointer is logged as
    // an empty array. The length has no entry of its own, as the array's size gives it.
    return answer("zrdmxAdvancedModeWrite", {uid, portIndex, sn, int(address), bytes(data, length)}, false);
}

bool Rigcore::zrdmxEnterBootloadMode(int uid, int portIndex, uint sn)
{
    return answer("zrdmxEnterBootloadMode", {uid, portIndex, sn}, false);
}

bool Rigcore::zrdmxBootloadStart(int uid, int portIndex, uint sn, bool shortPacket)
{
    return answer("zrdmxBootloadStart", {uid, portIndex, sn, shortPacket}, false);
}

bool Rigcore::zrdmxBootloadWriteIntelHex(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length,
                                         bool shortPacket)
{
    // The data is the fifth argument and shortPacket the last, so a test that checks the flag
    // looks behind the bytes.
    return answer("zrdmxBootloadWriteIntelHex", {uid, portIndex, sn, int(address), bytes(data, length), shortPacket},
                  false);
}

bool Rigcore::zrdmxBootloadDone(int uid, int portIndex, uint sn, bool shortPacket)
{
    return answer("zrdmxBootloadDone", {uid, portIndex, sn, shortPacket}, false);
}

bool Rigcore::zrdmxBootloadWriteCypressPSoC(int uid, int portIndex, uint sn, ushort block, QVector<uchar>& data,
                                            uchar blockPart)
{
    // The vector comes in by a reference that could be changed, but it is just read: constData
    // gives the bytes without detaching a shared vector. An empty vector is logged as an empty
    // array.
    return answer("zrdmxBootloadWriteCypressPSoC",
                  {uid, portIndex, sn, int(block), bytes(data.constData(), data.size()), int(blockPart)}, false);
}

} // namespace ZRRigcore
