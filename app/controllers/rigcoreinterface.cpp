/*
 * Stands between the program and the Rigcore library: it passes calls on to the shared library
 * instance and re-emits the library's signals as its own. A negative uid marks a placeholder the
 * library does not know, so calls for a controller sort these out first and answer with a neutral
 * value or from the placeholder itself. Devices found after queryDevices arrive as
 * discoveredDevice signals and are counted on the way; getUIDFor depends on that count. Reading a
 * property may send a query to the device and return before the reply is in.
 */
#include "controllers/rigcoreinterface.h"

#include "controllers/devicecodes.h"
#include "controllers/fakecx3.h"
#include "controllers/fakepvpro.h"
#include "port.h"
#include "rigcore.h"

#include <QMetaProperty>
#include <QNetworkInterface>

#include <algorithm>
#include <iterator>

using ZRRigcore::Rigcore;

namespace {

// What readDeviceProperty may ask a Pellis supply for. It ignores other names without sending a
// query.
const QStringList& pellisVariables()
{
    static const QStringList names{QStringLiteral("base_light_number"), QStringLiteral("pixel_size"),
                                   QStringLiteral("startup_red"), QStringLiteral("startup_green"),
                                   QStringLiteral("startup_blue")};
    return names;
}

// The part of pellisVariables that getDeviceProperty fetches by itself on first read. The startup
// colours are queried only through readDeviceProperty.
const QStringList& pellisLazyVariables()
{
    static const QStringList names{QStringLiteral("base_light_number"), QStringLiteral("pixel_size")};
    return names;
}

const QStringList& linkwellProVariables()
{
    static const QStringList names{QStringLiteral("powerMode"), QStringLiteral("dmxMode"), QStringLiteral("powerTime"),
                                   QStringLiteral("raylinkVersion")};
    return names;
}

// Unlike the lists above, these names have no flag for a query already made: getDeviceProperty
// asks the device for them at each read.
const QStringList& omnibridgeVariables()
{
    static const QStringList names{QStringLiteral("raylink_version"), QStringLiteral("dmx_offset"),
                                   QStringLiteral("num_ports"), QStringLiteral("numLights")};
    return names;
}

// The placeholders live until the process ends, like the bridge that made
// them; keeping them here leaves them reachable after a bridge is gone.
QList<DisplayDevice*>& processPlaceholders()
{
    // The list is allocated and not deleted, so it is still intact while other static objects are
    // destroyed at exit.
    static auto* placeholders = new QList<DisplayDevice*>;
    return *placeholders;
}

// The library counts its uids up from 0 and the placeholders use -1 and -2, so the sign is enough
// to tell them apart. The -1 that getUIDFor returns for an unknown name counts as a placeholder
// too, so passing it on does not reach the library.
bool isPlaceholder(int uid)
{
    return uid < 0;
}

// Removes the space character only; tabs and other white space stay. The text is taken by value
// because remove() changes it in place.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

// library refers to the shared instance and is not owned here. The signals are connected in the
// constructor, before queryDevices can be called on this object, so its discoveries are not
// missed.
RigcoreInterface::RigcoreInterface(QObject* parent)
    : QObject(parent)
    , library(Rigcore::Instance())
    , discoveredCount(0)
{
    connect(&library, &Rigcore::updatedDeviceNodeCount, this, &RigcoreInterface::updatedNodeCount);
    connect(&library, &Rigcore::updateFirmwareProgress, this, &RigcoreInterface::updateFirmwareProgress);
    // Goes through a slot of this class, not straight to the signal, because the device has to be
    // counted before listeners hear of it.
    connect(&library, &Rigcore::discoveredDevice, this, &RigcoreInterface::handleDiscoveredDevice);
    // updatedDevice has two overloads. Each connection must name its argument list, since the
    // plain member pointer would be ambiguous and not compile.
    connect(&library, qOverload<int>(&Rigcore::updatedDevice), this, qOverload<int>(&RigcoreInterface::updatedDevice));
    connect(&library, qOverload<int, QString, QVariant>(&Rigcore::updatedDevice), this,
            qOverload<int, QString, QVariant>(&RigcoreInterface::updatedDevice));
    connect(&library, &Rigcore::updatedFixture, this, &RigcoreInterface::updatedFixture);
    connect(&library, &Rigcore::progressHasBeenMade, this, &RigcoreInterface::progressHasBeenMade);
    connect(&library, &Rigcore::rigcoreFault, this, &RigcoreInterface::rigcoreFault);
    connect(&library, &Rigcore::discoveredFixture, this, &RigcoreInterface::discoveredFixture);
}

RigcoreInterface::~RigcoreInterface()
{
    // The placeholders outlive the bridge (see processPlaceholders).
    fakeDevices.clear();
}

void RigcoreInterface::handleDiscoveredDevice(int uID)
{
    // Counts first and reports second. A listener that calls getUIDFor from within the signal then
    // finds the new device in range: when uid 2 arrives, the count is already 3 and the search
    // covers 0 to 2.
    ++discoveredCount;
    Q_EMIT discoveredDevice(uID);
}

bool RigcoreInterface::isFakeDevice(int uID)
{
    return isPlaceholder(uID);
}

// Null for a placeholder, although an object for it exists in fakeDevices. Its values are reached
// through getDeviceProperty.
QObject* RigcoreInterface::getDevice(int uid)
{
    if (isPlaceholder(uid))
        return nullptr;
    return library.device(uid);
}

// Announces the placeholders before asking the library. They emit discoveredDevice directly and
// not through handleDiscoveredDevice, so they do not enter the count on which getUIDFor bases its
// search. Each call with getFake set creates a new pair under the same two uids.
void RigcoreInterface::queryDevices(bool getFake)
{
    if (getFake) {
        auto* cuebox = new FakeCX3(nullptr);
        // Stored before the signal goes out, because a directly connected listener may read the
        // entry's properties at once and placeholderProperty searches this list.
        fakeDevices.append(cuebox);
        processPlaceholders().append(cuebox);
        Q_EMIT discoveredDevice(cuebox->uid());

        auto* portiva = new FakePVPro(nullptr);
        fakeDevices.append(portiva);
        processPlaceholders().append(portiva);
        Q_EMIT discoveredDevice(portiva->uid());
    }
    library.queryDevices();
}

// The number of discovery signals received from the library, without placeholders. It only grows:
// nothing here lowers it when a controller is unplugged.
int RigcoreInterface::getDiscoveredDevicesNumber()
{
    return discoveredCount;
}

// Compares without spaces and without regard to case, so "cuebox 3" finds "Cuebox3". If two
// controllers share a name, the lower uid wins. The search does not cover placeholders.
int RigcoreInterface::getUIDFor(QString deviceName)
{
    const QString wanted = withoutBlanks(deviceName);
    // The library numbers its devices from 0 in order of creation.
    for (int uid = 0; uid < discoveredCount; ++uid) {
        // "name" is in none of the lists of queried variables, so this read sends nothing to a
        // device.
        const QString name = withoutBlanks(getDeviceProperty(uid, QStringLiteral("name")).toString());
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return uid;
    }
    return -1;
}

// Tells whether an address lies in a directly attached subnet, by comparing the network parts
// under the mask: with mask 0xFFFFFF00 the first three bytes must agree and the last may differ.
// Nothing is sent, so true does not mean that a device answers there.
bool RigcoreInterface::isIpReachable(QString ip)
{
    // AnyIPv4 is 0 as a number. An endpoint that still has this value after the call is taken
    // below as no interface chosen.
    QHostAddress endpointAddress(QHostAddress::AnyIPv4);
    quint32 netmask = 0;
    QHostAddress broadcastAddress(QHostAddress::Broadcast);
    library.getRaylinkInterface(endpointAddress, netmask, broadcastAddress);

    // Raylink speaks IPv4 only: an IPv6 text is as unreachable as a
    // malformed one.
    bool isIpv4 = false;
    const quint32 target = QHostAddress(ip).toIPv4Address(&isIpv4);
    if (!isIpv4)
        return false;

    const quint32 endpoint = endpointAddress.toIPv4Address();
    // A chosen interface decides alone. The others are not tried, even if one of them would match.
    if (endpoint != 0)
        return (target & netmask) == (endpoint & netmask);

    // Without a chosen interface, one match among the addresses of the valid interfaces is enough.
    const QList<QNetworkInterface> interfaces = library.validNetworkInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            // The loopback address leads back to this computer and cannot reach a controller on
            // the network.
            if (entry.ip() == QHostAddress(QHostAddress::LocalHost))
                continue;
            // An IPv6 entry has no IPv4 address or mask: reading both as 0
            // would match every target.
            bool entryIsIpv4 = false;
            const quint32 address = entry.ip().toIPv4Address(&entryIsIpv4);
            if (!entryIsIpv4)
                continue;
            const quint32 mask = entry.netmask().toIPv4Address();
            if ((address & mask) == (target & mask))
                return true;
        }
    }
    return false;
}

// Turns the library's result into a bool: whatever is not 0 counts as connected.
bool RigcoreInterface::usbConnect(int uID)
{
    if (isPlaceholder(uID))
        return false;
    return library.usbConnect(uID) != 0;
}

bool RigcoreInterface::usbDisconnect(int uID)
{
    if (isPlaceholder(uID))
        return false;
    return library.usbDisconnect(uID) != 0;
}

// A placeholder has no refresh rate and reports 0.
int RigcoreInterface::getPVProRefreshRate(int uid)
{
    if (isPlaceholder(uid))
        return 0;
    return library.getEnttecRefreshRate(uid);
}

void RigcoreInterface::setPVProRefreshRate(int uid, int refreshRate)
{
    if (isPlaceholder(uid))
        return;
    library.setEnttecRefreshRate(uid, refreshRate);
}

// The library gets the caller's pointer, so fileData must hold at least fileSize bytes. For a
// placeholder nothing is sent and the result is 0.
int RigcoreInterface::updatePVProFirmware(int uid, char* fileData, int fileSize)
{
    if (isPlaceholder(uid))
        return 0;
    return library.updateEnttecFirmware(uid, fileData, fileSize);
}

// A negative index is refused here, such as the -1 that an empty output list reports. The upper
// end is left to the library, which knows the outputs of the controller.
bool RigcoreInterface::sendBuffer(int uid, int outputIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (isPlaceholder(uid) || outputIndex < 0)
        return false;
    return library.sendBuffer(uid, outputIndex, startCode, buffer, bufferSize);
}

bool RigcoreInterface::sendToEveryOutput(int uid, uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (isPlaceholder(uid))
        return false;
    return library.sendBufferToEveryOutput(uid, startCode, buffer, bufferSize);
}

namespace {

// Decides whether the list overloads below can pass their list on untouched. It stops at the first
// placeholder and allocates nothing.
bool holdsPlaceholder(const QList<int>& uids)
{
    for (const int uid : uids) {
        if (isPlaceholder(uid))
            return true;
    }
    return false;
}

// Copies the real controllers in their order: 0, -1, 3 becomes 0, 3. If the list holds
// placeholders alone, the result is empty and still goes to the library.
QList<int> withoutPlaceholders(const QList<int>& uids)
{
    QList<int> controllers;
    std::copy_if(uids.cbegin(), uids.cend(), std::back_inserter(controllers), [](int uid) { return !isPlaceholder(uid); });
    return controllers;
}

} // namespace

bool RigcoreInterface::sendToEveryOutput(const QList<int>& uids, uint startCode, const unsigned char* buffer,
                                         int bufferSize)
{
    // The tick's list usually holds no placeholder and is the same from
    // tick to tick: it goes on as it is, not even as a shared copy, whose
    // count would take two locked updates per tick.
    if (holdsPlaceholder(uids))
        return library.sendBufferToEveryOutput(withoutPlaceholders(uids), startCode, buffer, bufferSize);
    return library.sendBufferToEveryOutput(uids, startCode, buffer, bufferSize);
}

// Works like sendToEveryOutput for one output number on all listed controllers. The index is
// tested first because it holds for the whole list: a negative one sends nothing to anybody.
bool RigcoreInterface::sendToOutput(const QList<int>& uids, int outputIndex, uint startCode,
                                    const unsigned char* buffer, int bufferSize)
{
    if (outputIndex < 0)
        return false;
    if (holdsPlaceholder(uids))
        return library.sendBufferToOutput(withoutPlaceholders(uids), outputIndex, startCode, buffer, bufferSize);
    return library.sendBufferToOutput(uids, outputIndex, startCode, buffer, bufferSize);
}

// Gives out the library's own pointer and not a copy. It is null for a placeholder or a negative
// index, so callers must test it before they write.
unsigned char* RigcoreInterface::outputFrame(int uid, int outputIndex)
{
    if (isPlaceholder(uid) || outputIndex < 0)
        return nullptr;
    return library.outputFrame(uid, outputIndex);
}

// Converts a script's list of numbers to bytes and sends them. If bufferSize is 20 but the list
// holds 10 values, at most 10 are sent. A negative bufferSize becomes 0, and the library is then
// called with an empty buffer.
void RigcoreInterface::sendScriptBuffer(int uid, int outputIndex, uint startCode, QList<int> intBuffer, int bufferSize)
{
    if (isPlaceholder(uid))
        return;
    // A script may ask for more than it handed over or than a universe
    // holds: only what both allow is copied and sent.
    const int size = std::max(0, std::min({bufferSize, int(intBuffer.size()), int(MaxScriptBufferSize)}));
    // Not initialised: the loop writes the first size bytes, and no more than these are passed on.
    unsigned char buffer[MaxScriptBufferSize];
    // Keeps the low byte of each number and does not clamp it: 255 stays 255, 256 becomes 0, 300
    // becomes 44 and -1 becomes 255.
    for (int i = 0; i < size; ++i)
        buffer[i] = static_cast<unsigned char>(intBuffer.at(i) & 0xFF);
    if (outputIndex >= 0)
        library.sendBuffer(uid, outputIndex, startCode, buffer, size);
}

QStringList RigcoreInterface::listDeviceProperties(int uID)
{
    if (isPlaceholder(uID))
        return QStringList();
    return library.listDeviceProperties(uID);
}

// Asks the library directly. getDeviceProperty calls this method to choose its branch, so going
// through getDeviceProperty here would recurse without end.
quint32 RigcoreInterface::libraryDeviceType(int uid)
{
    return library.getDeviceProperty(uid, QStringLiteral("device_type")).toUInt();
}

// An invalid QVariant converts to false, so a flag that does not exist reads as not set.
bool RigcoreInterface::libraryFlag(int uid, const QString& name)
{
    return library.getDeviceProperty(uid, name).toBool();
}

// Starts a query and returns nothing; the value arrives later with updatedDevice. The device type
// decides which names are let through: a Flarion HXT is asked for any name, the other listed types
// only for those in their list, and the rest for none.
void RigcoreInterface::readDeviceProperty(int uID, QString propertyName)
{
    if (isPlaceholder(uID))
        return;
    bool ask = false;
    switch (libraryDeviceType(uID)) {
    case DeviceType::PellisSupply:
    case DeviceType::PellisSupplyB:
        ask = pellisVariables().contains(propertyName);
        break;
    case DeviceType::FlarionHXT:
        ask = true;
        break;
    case DeviceType::LinkwellPro:
        ask = linkwellProVariables().contains(propertyName);
        break;
    case DeviceType::Omnibridge:
        ask = omnibridgeVariables().contains(propertyName);
        break;
    default:
        break;
    }
    if (ask)
        library.queryDeviceVariable(uID, propertyName);
}

// Only a Vivra Player has its read values cleared. For other device types the call does nothing.
void RigcoreInterface::clearReadDeviceProperties(int uID)
{
    if (isPlaceholder(uID))
        return;
    if (libraryDeviceType(uID) == DeviceType::VivraPlayer)
        library.clearReadDeviceProperties(uID);
}

// Finds the placeholder by uid and reads the property by name through Qt's meta-object. An unknown
// uid or name gives an invalid QVariant.
QVariant RigcoreInterface::placeholderProperty(int uid, const QString& name) const
{
    for (const DisplayDevice* placeholder : fakeDevices) {
        if (placeholder->uid() != uid)
            continue;
        // Only the entry's own properties answer, not those it inherits
        // from QObject.
        const QMetaObject& meta = DisplayDevice::staticMetaObject;
        const int index = placeholder->metaObject()->indexOfProperty(name.toLatin1().constData());
        // One comparison drops two cases: indexOfProperty returns -1 for an unknown name, and
        // inherited properties such as objectName have indexes below the offset where
        // DisplayDevice's own begin.
        if (index < meta.propertyOffset())
            return QVariant();
        return placeholder->metaObject()->property(index).read(placeholder);
    }
    return QVariant();
}

// A read can have a side effect: for the listed variables it sends a query. Callers that need the
// true value must therefore wait for updatedDevice and read again.
QVariant RigcoreInterface::getDeviceProperty(int uID, QString propertyName)
{
    if (isPlaceholder(uID))
        return placeholderProperty(uID, propertyName);

    // Some Raylink variables are asked of the device on first read; the reply
    // comes later as updatedDevice, and until then a stand-in is answered.
    switch (libraryDeviceType(uID)) {
    case DeviceType::PellisSupply:
        // Until the library sets pixel_size_queried, for example, each read of pixel_size sends a
        // query and returns the translated word "unknown". After that the stored value is returned
        // below.
        if (pellisLazyVariables().contains(propertyName)
            && !libraryFlag(uID, propertyName + QStringLiteral("_queried"))) {
            library.queryDeviceVariable(uID, propertyName);
            return tr("unknown");
        }
        break;
    case DeviceType::LinkwellPro:
        if (linkwellProVariables().contains(propertyName)
            && !libraryFlag(uID, propertyName + QStringLiteral("Queried"))) {
            library.queryDeviceVariable(uID, propertyName);
            return QVariant(true);
        }
        break;
    case DeviceType::Omnibridge:
        if (omnibridgeVariables().contains(propertyName))
            library.queryDeviceVariable(uID, propertyName);
        break;
    default:
        break;
    }
    return library.getDeviceProperty(uID, propertyName);
}

// Placeholders cannot be changed and give false.
bool RigcoreInterface::setDeviceProperty(int uID, QString propertyName, QVariant propertyValue)
{
    if (isPlaceholder(uID))
        return false;
    return library.setDeviceProperty(uID, propertyName, propertyValue);
}

// The result tells whether the read worked, and the value comes back through dmxAddr. For a
// placeholder the && stops before the library call, so dmxAddr keeps what the caller put there and
// must be used only after true. The other fixtureRead methods follow the same pattern.
bool RigcoreInterface::fixtureReadDMXAddress(int uID, int outputIndex, quint64 sn, quint16& dmxAddr)
{
    return !isPlaceholder(uID) && library.fixtureReadDMXAddress(uID, outputIndex, sn, dmxAddr);
}

bool RigcoreInterface::fixtureReadFirmwareVersion(int uid, int outputIndex, quint64 sn, quint16& fw)
{
    return !isPlaceholder(uid) && library.fixtureReadFirmwareVersion(uid, outputIndex, sn, fw);
}

// dmxVal is passed on as it is, with no range check and no shift between 0-based and 1-based
// numbering.
bool RigcoreInterface::fixtureProgramDMXAddress(int uID, int outputIndex, quint64 sn, int dmxVal)
{
    return !isPlaceholder(uID) && library.fixtureProgramDMXAddress(uID, outputIndex, sn, dmxVal);
}

bool RigcoreInterface::fixtureReadMultiChMode(int uID, int outputIndex, quint64 sn, bool& mode)
{
    return !isPlaceholder(uID) && library.fixtureReadMultiChMode(uID, outputIndex, sn, mode);
}

// Has no result, unlike fixtureProgram16BitMode: the caller does not learn whether the mode was
// set or the uid was a placeholder.
void RigcoreInterface::fixtureProgramMultiChMode(int uID, int outputIndex, quint64 sn, bool mode)
{
    if (!isPlaceholder(uID))
        library.fixtureProgramMultiChMode(uID, outputIndex, sn, mode);
}

bool RigcoreInterface::fixtureReadTemperatureMode(int uID, int outputIndex, quint64 sn, int& mode)
{
    return !isPlaceholder(uID) && library.fixtureReadTemperatureMode(uID, outputIndex, sn, mode);
}

void RigcoreInterface::fixtureProgramTemperatureMode(int uID, int outputIndex, quint64 sn, int mode)
{
    if (!isPlaceholder(uID))
        library.fixtureProgramTemperatureMode(uID, outputIndex, sn, mode);
}

bool RigcoreInterface::fixtureRead16BitMode(int uID, int outputIndex, quint64 sn, bool& mode)
{
    return !isPlaceholder(uID) && library.fixtureRead16BitMode(uID, outputIndex, sn, mode);
}

bool RigcoreInterface::fixtureProgram16BitMode(int uID, int outputIndex, quint64 sn, bool mode)
{
    return !isPlaceholder(uID) && library.fixtureProgram16BitMode(uID, outputIndex, sn, mode);
}

// The first of a series of one-byte fixture settings. Each is handed to the library method of the
// same name, and its value is not checked here. For a placeholder the result is false.
bool RigcoreInterface::fixtureProgramNumChannels(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramNumChannels(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramLEDmode(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramLEDmode(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramFixedRed(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramFixedRed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramFixedGreen(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramFixedGreen(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramFixedBlue(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramFixedBlue(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramFixedAmber(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramFixedAmber(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramFixedWhite(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramFixedWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramDimCurveType(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramDimCurveType(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramUiUnlockTime(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramUiUnlockTime(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramLEDspeed(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramLEDspeed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramStartupRed(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramStartupRed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramStartupGreen(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramStartupGreen(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramStartupBlue(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramStartupBlue(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramStartupWarmWhite(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramStartupWarmWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramStartupCoolWhite(int uid, int outputIndex, quint64 sn, quint8 value)
{
    return !isPlaceholder(uid) && library.fixtureProgramStartupCoolWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureProgramLpFIREnable(int uid, int outputIndex, quint64 sn, bool lpFIREnabled)
{
    return !isPlaceholder(uid) && library.fixtureProgramLpFIREnable(uid, outputIndex, sn, lpFIREnabled);
}

// The reading counterparts of the one-byte settings start here. As with fixtureReadDMXAddress,
// value is left alone when the uid is a placeholder.
bool RigcoreInterface::fixtureReadNumChannels(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadNumChannels(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadLEDmode(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadLEDmode(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadFixedRed(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadFixedRed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadFixedGreen(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadFixedGreen(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadFixedBlue(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadFixedBlue(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadFixedAmber(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadFixedAmber(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadFixedWhite(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadFixedWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadDimCurveType(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadDimCurveType(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadUiUnlockTime(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadUiUnlockTime(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadLEDspeed(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadLEDspeed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadStartupRed(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadStartupRed(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadStartupGreen(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadStartupGreen(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadStartupBlue(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadStartupBlue(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadStartupWarmWhite(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadStartupWarmWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadStartupCoolWhite(int uid, int outputIndex, quint64 sn, quint8& value)
{
    return !isPlaceholder(uid) && library.fixtureReadStartupCoolWhite(uid, outputIndex, sn, value);
}

bool RigcoreInterface::fixtureReadLpFIREnable(int uid, int outputIndex, quint64 sn, bool& lpFIREnabled)
{
    return !isPlaceholder(uid) && library.fixtureReadLpFIREnable(uid, outputIndex, sn, lpFIREnabled);
}

bool RigcoreInterface::fixtureResetToFactorySettings(int uid, int outputIndex, quint64 sn)
{
    return !isPlaceholder(uid) && library.fixtureResetToFactorySettings(uid, outputIndex, sn);
}

// Acts on the controller itself and so needs neither an output index nor a serial number, unlike
// fixtureResetToFactorySettings, which addresses a fixture.
bool RigcoreInterface::resetDeviceToFactorySettings(int uid)
{
    return !isPlaceholder(uid) && library.resetDeviceToFactorySettings(uid);
}

bool RigcoreInterface::fixtureEnterAdvancedMode(int uID, int outputIndex)
{
    return !isPlaceholder(uID) && library.fixtureEnterAdvancedMode(uID, outputIndex);
}

// The serial number 0 is not neutral here: it reaches every fixture on the output. A caller that
// uses 0 for an unknown fixture must not pass it on.
bool RigcoreInterface::fixtureReset(int uID, int outputIndex, quint64 sn)
{
    return !isPlaceholder(uID) && library.fixtureReset(uID, outputIndex, sn);
}

bool RigcoreInterface::fixtureReset(int uID, int outputIndex)
{
    // Serial number 0 resets every fixture on the output.
    return fixtureReset(uID, outputIndex, 0);
}

// Hands the work, including the placeholder test, to the overload with colour values. The last two
// values are -1 and not 0.
bool RigcoreInterface::identifyFixture(int uID, int outputIndex, quint64 sn)
{
    // The fixture lights green.
    return identifyFixture(uID, outputIndex, sn, 0, 255, 0, -1, -1);
}

bool RigcoreInterface::identifyFixture(int uID, int outputIndex, quint64 sn, int r, int g, int b, int a, int w)
{
    return !isPlaceholder(uID) && library.identifyFixture(uID, outputIndex, sn, r, g, b, a, w);
}

// A placeholder gives -1, so the answer cannot be confused with a model ID of 0. The personality
// and the channel count below use -1 in the same way.
int RigcoreInterface::getFixtureModelID(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? -1 : library.getFixtureModelID(uid, outputIndex, sn);
}

QString RigcoreInterface::getFixtureModelDescription(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? QString() : library.getFixtureModelDescription(uid, outputIndex, sn);
}

QString RigcoreInterface::getFixtureManufacturerDescription(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? QString() : library.getFixtureManufacturerDescription(uid, outputIndex, sn);
}

int RigcoreInterface::getFixturePersonality(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? -1 : library.getFixturePersonality(uid, outputIndex, sn);
}

QStringList RigcoreInterface::getFixturePersonalityList(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? QStringList() : library.getFixturePersonalityList(uid, outputIndex, sn);
}

int RigcoreInterface::getFixtureChannelCount(int uid, int outputIndex, quint64 sn)
{
    return isPlaceholder(uid) ? -1 : library.getFixtureChannelCount(uid, outputIndex, sn);
}

bool RigcoreInterface::setFixturePersonality(int uid, int outputIndex, quint64 sn, int personality)
{
    return !isPlaceholder(uid) && library.setFixturePersonality(uid, outputIndex, sn, personality);
}

// A placeholder answers with false, which is a valid QVariant, so isValid() does not reveal it.
// outputIndex is an unsigned byte: a -1 passed by a caller would arrive as 255.
QVariant RigcoreInterface::getFixtureProperty(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName)
{
    if (isPlaceholder(devUID))
        return QVariant(false);
    return library.getFixtureProperty(devUID, outputIndex, sn, propertyName);
}

// Returns nothing; fixtures are reported one by one through the discoveredFixture signal.
void RigcoreInterface::discoverLights(int uID)
{
    if (!isPlaceholder(uID))
        library.discoverLights(uID);
}

void RigcoreInterface::clearFixtureQueriedValues(int uid, quint64 sn)
{
    if (!isPlaceholder(uid))
        library.clearFixtureQueriedValues(uid, sn);
}

// -1 marks a placeholder and so differs from a port that has 0 nodes.
int RigcoreInterface::nodeCountForPortNumber(int uID, int outputIndex)
{
    // The second argument is handed on as the port number.
    return isPlaceholder(uID) ? -1 : library.nodeCountForPortNumber(uID, outputIndex);
}

// Applies to the library as a whole and not to one controller, so there is no uid to test.
bool RigcoreInterface::setRaylinkInterface(QNetworkAddressEntry& networkAddressEntry)
{
    return library.setRaylinkInterface(networkAddressEntry);
}

// The three arguments are outputs. isIpReachable makes the same library call and takes an address
// of 0 to mean that no interface is chosen.
void RigcoreInterface::getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress)
{
    library.getRaylinkInterface(ipAddress, netmask, broadcastAddress);
}

bool RigcoreInterface::sendPortOutSync()
{
    return library.sendPortOutSync();
}

QString RigcoreInterface::getRigcoreVersionString()
{
    return library.getVersionString();
}

// 0 is the answer for a placeholder and for an output the library does not have, so callers cannot
// tell these two apart.
unsigned char RigcoreInterface::outputType(int devUID, int outputindex)
{
    if (isPlaceholder(devUID))
        return 0;
    const ZRRigcore::Port* output = library.getOutputByIndex(devUID, outputindex);
    if (!output)
        return 0;
    // The type is read by property name and cut to its low byte. If the property is missing, the
    // invalid QVariant becomes 0.
    return static_cast<unsigned char>(output->property("port_type").toInt() & 0xFF);
}

// Pauses nothing by itself. It passes the wish on as pauseEffect, and with nobody connected it has
// no effect.
void RigcoreInterface::pauseCurrentEffect(bool pause)
{
    Q_EMIT pauseEffect(pause);
}

// A placeholder has no ports and gives 0, so a loop over its ports does not run.
int RigcoreInterface::getDeviceMaxPortNumber(int uid)
{
    return isPlaceholder(uid) ? 0 : library.getDeviceMaxPortNumber(uid);
}
