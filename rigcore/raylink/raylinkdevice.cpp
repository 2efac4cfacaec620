// The Raylink device's identity and settings: what the factory fills in
// from discovery replies, the writes that reach the device itself, device
// variables, and the fixture programmer's life.

#include "raylink/raylinkdevice.h"

#include "addresstext.h"
#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkfixtureprogrammer.h"
#include "raylink/raylinkreplyrouter.h"

#include <QDebug>

#include <cstring>

namespace ZRRigcore {

// Compared with the shortened form that versionForm returns, not with the whole version text.
const char* const RaylinkDevice::FullFrameVersion = "RVN-004412-00 R:00";

namespace {

const quint32 RaylinkInterface = 1;
// Longest text setIp copies; ipTextBytes needs one byte more for the NUL.
const int MaxAddressText = 255;
const int MacSize = 6;

// The version text's useful part: what follows "#" and the one character
// after it.
QString versionForm(const QString& stored, const QString& unknown)
{
    const QString text = stored.trimmed();
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return unknown;
    // For "xy#:A\nB" the hash is at 2, so the form starts at 4 and becomes "A B". When nothing
    // follows, mid returns an empty string.
    QString form = text.mid(hash + 2);
    form.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return form;
}

} // namespace

// Starts without an endpoint, so requests are refused until setRaylink supplies one. The texts are
// placeholders that discovery replies replace.
RaylinkDevice::RaylinkDevice(QObject* parent)
    : Device(parent)
    , factory(parent)
    , endpoint(nullptr)
    , programmer(nullptr)
    , serial(0)
    , ip(QHostAddress::LocalHost)
    , ipTextBytes{}
    , destination(0)
    , destinationReadable(false)
    , macText(QStringLiteral("00:00:00:00:00:00"))
    , macBytes{}
    , universeValue(0)
    , versionText(QStringLiteral("Fake supply version string"))
    , idText(QStringLiteral("Fake supply"))
    , use16Bit(false)
    , fullFrameOn(false)
    , waitForSyncOn(false)
    , aggregateBuffer{}
    , protocolVersionValue(0)
{
    setInterfaceType(RaylinkInterface, false);
}

RaylinkDevice::~RaylinkDevice()
{
    // Otherwise the router would still lead replies from this address to a destroyed device.
    if (router)
        router->withdraw(this);
    delete programmer;
}

bool RaylinkDevice::hasFactoryAndEndpoint() const
{
    return factory && endpoint;
}

bool RaylinkDevice::reachesDevice() const
{
    // Name, address and universe changes need a discovered supply; setValue and getValue ask only
    // for the factory and endpoint.
    return discovered && hasFactoryAndEndpoint();
}

template <typename T>
void RaylinkDevice::store(T& member, const T& value, bool emitUpdated)
{
    // Discovery replies repeat the same values, and an equal one must not raise updated again. The
    // member is assigned before the signal, so receivers read the new value.
    if (member == value)
        return;
    member = value;
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void RaylinkDevice::setIp(const QHostAddress& address, bool emitUpdated)
{
    if (address == ip) {
        // Heard again where it had left.
        if (addressLeft) {
            // leaveAddress took the device out of the router but kept its address, so the same
            // address heard again files it anew. No updated is emitted, as no visible value
            // changed.
            if (router)
                router->file(this, networkAddress());
            addressLeft = false;
            noteOutputChange();
        }
        return;
    }
    ip = address;
    addressLeft = false;
    const QByteArray text = address.toString().toLatin1().left(MaxAddressText);
    std::memcpy(ipTextBytes, text.constData(), size_t(text.size()));
    ipTextBytes[text.size()] = '\0';
    // Parsed once per change, so the numeric destination is ready without reading the text again.
    // destinationReadable tells whether it may be used.
    destinationReadable = Verdalo::Net::parseAddressText(ipTextBytes, &destination);
    noteOutputChange();
    // Must follow the assignment of ip, which networkAddress reads.
    if (router)
        router->file(this, networkAddress());
    // Comes last, so that a receiver looking the device up by its address finds the new text
    // already in place.
    if (emitUpdated)
        Q_EMIT updated(uid);
}

void RaylinkDevice::leaveAddress()
{
    if (router)
        router->withdraw(this);
    // Another supply answers at this address now: frames meant for this one
    // would light that supply's fixtures.
    if (!addressLeft) {
        // Only the first call counts as an output change; repeated ones find the flag set. The
        // next setIp clears it.
        addressLeft = true;
        noteOutputChange();
    }
}

void RaylinkDevice::setMacAddress(const QString& mac, bool emitUpdated)
{
    store(macText, mac, emitUpdated);
}

void RaylinkDevice::setMacBytes(const char* mac)
{
    // Copies six raw bytes, which setIpAddress later uses to name the supply. A null pointer
    // leaves the earlier bytes.
    if (mac)
        std::memcpy(macBytes, mac, MacSize);
}

void RaylinkDevice::setSerialNumber(quint64 sn, bool emitUpdated)
{
    store(serial, sn, emitUpdated);
}

void RaylinkDevice::setProtocolVersion(quint16 version, bool emitUpdated)
{
    // The version decides the packet every frame travels in.
    if (version != protocolVersionValue)
        noteOutputChange();
    store(protocolVersionValue, version, emitUpdated);
}

void RaylinkDevice::setUniverseValue(quint64 value, bool emitUpdated)
{
    store(universeValue, value, emitUpdated);
}

void RaylinkDevice::setVersionString(const QString& text, bool emitUpdated)
{
    // Once a supply has shown that it needs full frames it keeps them.
    if (!fullFrameOn && text != versionText && versionForm(text, QString()) == QLatin1String(FullFrameVersion)) {
        // Nothing here sets this back to false, so a later version text of another form does not
        // end full frames.
        fullFrameOn = true;
        noteOutputChange();
    }
    store(versionText, text, emitUpdated);
}

void RaylinkDevice::setIdString(const QString& id, bool emitUpdated)
{
    store(idText, id, emitUpdated);
}

void RaylinkDevice::setRaylink(Raylink* raylink)
{
    // The endpoint is handed over once; handing the same one again changes
    // nothing. Its replies reach the device through the endpoint's router,
    // by the device's address.
    if (!raylink || raylink == endpoint)
        return;
    // When the endpoint is replaced, the device must leave the old router before the pointer to it
    // is overwritten, or replies there would still find it.
    if (router)
        router->withdraw(this);
    endpoint = raylink;
    noteOutputChange();
    router = RaylinkReplyRouter::of(endpoint);
    router->file(this, networkAddress());
}

QString RaylinkDevice::ipText() const
{
    return QString::fromLatin1(ipTextBytes);
}

QString RaylinkDevice::macAddress() const
{
    return macText;
}

QString RaylinkDevice::idString() const
{
    return idText;
}

QString RaylinkDevice::versionString() const
{
    // The stored text stays whole; only this view is shortened. A text without "#" gives the
    // translated word for unknown.
    return versionForm(versionText, tr("unknown"));
}

quint16 RaylinkDevice::protocolVersion() const
{
    return protocolVersionValue;
}

quint64 RaylinkDevice::universe() const
{
    return universeValue;
}

bool RaylinkDevice::use16BitData() const
{
    return use16Bit;
}

bool RaylinkDevice::waitForSync() const
{
    return waitForSyncOn;
}

void RaylinkDevice::setWaitForSync(bool on)
{
    if (on == waitForSyncOn)
        return;
    waitForSyncOn = on;
    // Reported as an output change only; updated is not emitted.
    noteOutputChange();
}

bool RaylinkDevice::fullFrame() const
{
    return fullFrameOn;
}

quint32 RaylinkDevice::networkAddress() const
{
    bool isIpv4 = false;
    const quint32 value = ip.toIPv4Address(&isIpv4);
    return isIpv4 ? value : 0;
}

quint64 RaylinkDevice::serialNumber() const
{
    return serial;
}

QString RaylinkDevice::getDeviceName() const
{
    return idText;
}

void RaylinkDevice::setDeviceName(QString newName)
{
    if (!reachesDevice())
        return;
    // Held in a variable because constData points into it and must stay valid during the call.
    const QByteArray text = newName.toLatin1();
    // The id changes once the request has been handed to the socket; the supply's answer is not
    // awaited.
    if (endpoint->setName(address(), text.constData()))
        setIdString(newName, true);
}

bool RaylinkDevice::setIpAddress(const QString& text)
{
    if (!reachesDevice())
        return false;
    QHostAddress newAddress;
    if (!newAddress.setAddress(text))
        return false;
    // Uses the stored MAC bytes, so setMacBytes must have run before. The temporary text lives
    // until the whole condition has been evaluated, which covers the call.
    if (!endpoint->setIP(macBytes, newAddress.toString().toLatin1().constData()))
        return false;
    // Done only after a successful send: it also moves the device to the new address in the
    // router, where later replies are looked up.
    setIp(newAddress, true);
    return true;
}

bool RaylinkDevice::setUniverse(quint64 value)
{
    if (!reachesDevice())
        return false;
    const bool sent = endpoint->setUniverse(address(), static_cast<quint32>(value));
    // An unchanged universe is still sent to the supply, but raises no updated.
    if (sent && value != universeValue) {
        universeValue = value;
        Q_EMIT updated(uid);
    }
    return sent;
}

bool RaylinkDevice::setValue(unsigned short valueID, quint64 value)
{
    if (!hasFactoryAndEndpoint())
        return false;
    return endpoint->setValue(address(), valueID, static_cast<quint32>(value));
}

bool RaylinkDevice::getValue(quint16 valueID)
{
    if (!hasFactoryAndEndpoint())
        return false;
    // True means only that the question was sent; the value comes later with the supply's reply.
    return endpoint->getValue(address(), valueID);
}

void RaylinkDevice::handleGetValueReply(quint16 valueID, quint32 value)
{
    Q_UNUSED(valueID)
    Q_UNUSED(value)
}

void RaylinkDevice::setPortTypeForPortNumber(int portNumber, uchar type, bool emitUpdated)
{
    Port* port = getPortByNumber(portNumber);
    // A port number heard for the first time creates its port, so callers need not prepare one.
    if (!port)
        port = createPort(portNumber);
    port->setPortType(type);
    if (emitUpdated)
        announceUpdated();
}

bool RaylinkDevice::openProgrammer()
{
    // One programmer at a time: a second call returns false and leaves the first alone. The device
    // owns it and deletes it in the destructor.
    if (programmer || !endpoint)
        return false;
    programmer = new RaylinkFixtureProgrammer(address(), endpoint);
    return programmer->unlock();
}

bool RaylinkDevice::resetDeviceToFactorySettings()
{
    return true;
}

QString RaylinkDevice::toString()
{
    // Passing both texts to one arg call fills the places in a single pass, so a name containing
    // "%2" is shown as it is.
    return tr("RaylinkDevice: %1 (%2)").arg(getDeviceName(), ipText());
}

} // namespace ZRRigcore
