/*
 * Runs RDM transactions over a USB device: mute, unmute and branch requests for discovery, GET and
 * SET for a fixture's parameters. Requests are built in the one member buffer, message, under a
 * fresh transaction number; replies land in a buffer on the stack and, except for branch replies,
 * are checked against the request. The parameter methods wrap this for single values and turn a
 * failed transaction into a fallback such as -1 or an empty string. discover hands the search to
 * RdmDiscovery, which calls back into this class for its requests.
 */
#include "enttec/rdmhelper.h"

#include "enttec/rdmdiscovery.h"
#include "protocolsettings.h"
#include "rigcorelogging.h"
#include "usb/usbdevice.h"

#include <cstring>

namespace ZRRigcore {

using namespace RdmProtocol;

namespace {

// Set while a GET or SET waits for its reply, in whichever helper: a
// transaction started from a signal handler during another is reported.
bool transactionBusy = false;

// Holds transactionBusy for the length of one GET or SET; an overlap is logged, not prevented.
// Copying is deleted because the copy's destructor would clear the flag while the transaction
// still runs.
class BusyScope
{
public:
    explicit BusyScope(const char* name, quint64 uid, quint16 pid)
    {
        if (transactionBusy)
            qCDebug(lcRigcore).noquote() << QStringLiteral("RDMHelper::%1(%2, %3) overlap!")
                                                .arg(QLatin1String(name), Device::formatSerialNumber(uid))
                                                .arg(pid, 0, 16);
        transactionBusy = true;
    }
    ~BusyScope() { transactionBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

QString prefix(const char* name, quint64 uid, quint16 pid)
{
    return QStringLiteral("RDMHelper::%1(%2, %3)")
        .arg(QLatin1String(name), Device::formatSerialNumber(uid))
        .arg(pid, 0, 16);
}

const quint64 LowerHalfEnd = Q_UINT64_C(0x7FFFFFFFFFFF);
const quint64 UpperHalfStart = Q_UINT64_C(0x800000000000);
// The broadcast UID is never searched.
const quint64 UpperHalfEnd = BroadcastUid - 1;

} // namespace

RDMHelper::RDMHelper(USBDevice* owner)
    : device(owner)
{
}

// Fills both the message buffer and the request that the reply is later checked against. The next
// call overwrites message, so it has to be sent before another is built. Returns the size to send,
// or 0 when the data do not fit.
int RDMHelper::buildMessage(quint64 destination, quint8 commandClass, quint16 pid, const uchar* data, int length,
                            RdmCodec::Request& request)
{
    request.destination = destination & UidMask;
    request.source = device->serialNumber() & UidMask;
    request.transaction = ++transaction;
    request.commandClass = commandClass;
    request.parameterId = pid;
    request.data = data;
    request.dataLength = length;
    return RdmCodec::build(message, request);
}

// Silence and a bad reply are kept apart because RdmDiscovery treats them differently:
// muteAndRescan repeats a mute that got no reply, but takes a bad reply as final and files the UID
// as unmutable. A request that could not be sent counts as silence.
int RDMHelper::discoveryRequest(quint64 uid, quint16 pid)
{
    RdmCodec::Request request;
    const int size = buildMessage(uid, DiscoveryCommand, pid, nullptr, 0, request);
    if (!device->sendRDMPacket(message, size))
        return NoReply;
    uchar reply[ReplyCapacity];
    int received = 0;
    const int read = readReply(reply, received);
    if (read != Ok)
        return read == NoReply ? NoReply : BadReply;
    RdmCodec::Reply answer;
    if (!RdmCodec::validate(reply, received, request, DiscoveryCommandResponse, answer))
        return BadReply;
    return answer.responseType == ResponseAck ? Ok : BadReply;
}

int RDMHelper::sendDiscMute(int, quint64 uid)
{
    return discoveryRequest(uid, DiscMute);
}

// With noReply, meant for the broadcast that nobody answers, nothing is read back and Ok says only
// that the wait has passed.
int RDMHelper::sendDiscUnMute(int, quint64 uid, bool noReply)
{
    if (!noReply)
        return discoveryRequest(uid, DiscUnMute);
    RdmCodec::Request request;
    const int size = buildMessage(uid, DiscoveryCommand, DiscUnMute, nullptr, 0, request);
    device->sendRDMPacket(message, size);
    Device::sleepMs(UnMuteWaitMs);
    return Ok;
}

// Asks all unmuted responders from lowerUid to upperUid, both included, to answer at once. A lone
// answer decodes and gives Ok; several overlap on the line and normally come out as BadReply,
// which the search treats as a collision. foundUid is written only with Ok.
int RDMHelper::sendDiscUniqueBranch(int, quint64 lowerUid, quint64 upperUid, quint64& foundUid)
{
    uchar bounds[DiscoveryBranchDataSize];
    RdmCodec::writeUid(bounds, lowerUid & UidMask);
    RdmCodec::writeUid(bounds + UidSize, upperUid & UidMask);
    RdmCodec::Request request;
    const int size = buildMessage(BroadcastUid, DiscoveryCommand, DiscUniqueBranch, bounds, sizeof bounds, request);
    if (!device->sendRDMDiscoveryPacket(message, size))
        return NoReply;
    uchar reply[ReplyCapacity];
    int received = 0;
    const int read = readReply(reply, received);
    if (read != Ok)
        return read == NoReply ? NoReply : BadReply;
    return RdmCodec::decodeDiscoveryReply(reply, received, foundUid) ? Ok : BadReply;
}

// length goes in as the buffer's capacity and comes back as the count received. The clamp keeps
// the later checks inside the buffer whatever count is reported.
int RDMHelper::readReply(uchar* reply, int& received)
{
    quint16 length = ReplyCapacity;
    const int read = device->readRDMReply(reply, length);
    received = qMin<int>(length, ReplyCapacity);
    return read;
}

bool RDMHelper::sendRequest(const char* name, quint64 uid, quint8 commandClass, quint16 pid, const uchar* data,
                            int length, RdmCodec::Request& request)
{
    // RdmCodec::build would turn down the same lengths by returning 0. Testing them first gives
    // them a log line of their own and uses up no transaction number.
    if (length < 0 || length > MaxParameterData || (length > 0 && !data)) {
        qCDebug(lcRigcore).noquote() << prefix(name, uid, pid) + QStringLiteral(": Illegal packet size");
        return false;
    }
    const int size = buildMessage(uid, commandClass, pid, data, length, request);
    if (device->sendRDMPacket(message, size))
        return true;
    qCDebug(lcRigcore).noquote() << prefix(name, uid, pid) + QStringLiteral(" sendRDMCommand FAILED");
    return false;
}

// answer.data points into reply, which is why the buffer belongs to the caller: it must still
// exist when the answer is read.
bool RDMHelper::awaitReply(const char* name, quint64 uid, const RdmCodec::Request& request, int waitMs,
                           quint8 replyClass, uchar* reply, RdmCodec::Reply& answer)
{
    const quint16 pid = request.parameterId;
    Device::sleepMs(waitMs);
    int received = 0;
    const int read = readReply(reply, received);
    if (read != Ok) {
        qCDebug(lcRigcore).noquote() << prefix(name, uid, pid)
                + QStringLiteral(" readReply FAILED -> %1").arg(read, 0, 16);
        return false;
    }
    if (!RdmCodec::validate(reply, received, request, replyClass, answer)) {
        qCDebug(lcRigcore).noquote() << prefix(name, uid, pid) + QStringLiteral(" validatePacket FAILED");
        return false;
    }
    return true;
}

// length is the argument's size going in and the reply's size coming out. data needs room for
// MaxParameterData bytes, the most a valid reply carries, however short the argument is. A
// response other than ACK counts as a failure, and on failure data and length stay as they were.
bool RDMHelper::doGetCommandTransaction(int, quint64 uid, quint16 pid, uchar* data, uchar& length)
{
    const char* name = "doGetCommandTransaction";
    BusyScope busy(name, uid, pid);
    // The reply's data comes back in the same buffer: more than it holds is
    // refused before anything is sent.
    RdmCodec::Request request;
    if (!sendRequest(name, uid, GetCommand, pid, data, length, request))
        return false;
    uchar reply[ReplyCapacity];
    RdmCodec::Reply answer;
    if (!awaitReply(name, uid, request, GetReplyWaitMs, GetCommandResponse, reply, answer))
        return false;
    if (answer.responseType != ResponseAck)
        return false;
    if (answer.dataLength > 0 && !data)
        return false;
    if (answer.dataLength > 0)
        memcpy(data, answer.data, size_t(answer.dataLength));
    length = uchar(answer.dataLength);
    return true;
}

// True means that the fixture acknowledged or, for a broadcast, merely that the message was sent.
// A NACK is an ordinary refusal and returns false without a log line.
bool RDMHelper::doSetCommandTransaction(int, quint64 uid, quint16 pid, const uchar* data, int length)
{
    const char* name = "doSetCommandTransaction";
    BusyScope busy(name, uid, pid);
    RdmCodec::Request request;
    if (!sendRequest(name, uid, SetCommand, pid, data, length, request))
        return false;
    // Nobody answers a broadcast.
    if ((uid & UidMask) == BroadcastUid)
        return true;
    uchar reply[ReplyCapacity];
    RdmCodec::Reply answer;
    if (!awaitReply(name, uid, request, SetReplyWaitMs, SetCommandResponse, reply, answer))
        return false;
    if (answer.responseType == ResponseAck)
        return true;
    if (answer.responseType != ResponseNackReason)
        qCDebug(lcRigcore).noquote() << prefix(name, uid, pid)
                + QStringLiteral(" response type not ACK or NACK (%1)").arg(answer.responseType, 0, 16);
    return false;
}

// data needs room for MaxParameterData bytes: the argument goes out in its first byte and the
// reply is written over it. length is set only on success.
bool RDMHelper::get(quint64 uid, quint16 pid, uchar* data, int& length, uchar argument, bool withArgument)
{
    uchar size = 0;
    if (withArgument) {
        data[0] = argument;
        size = 1;
    }
    if (!doGetCommandTransaction(Port, uid, pid, data, size))
        return false;
    length = size;
    return true;
}

bool RDMHelper::setDMXStartAddress(quint64 uid, int address)
{
    // 0-based here, 1-based on the line.
    const int onLine = address + 1;
    // High byte first: address 0 goes out as 00 01, address 511 as 02 00.
    const uchar data[2] = {uchar(onLine >> 8), uchar(onLine)};
    return doSetCommandTransaction(Port, uid, DmxStartAddress, data, sizeof data);
}

int RDMHelper::getDMXStartAddress(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    // -1 cannot be mistaken for a real address, as addresses on the line start at 1. A reply of 02
    // 00 gives 511.
    if (!get(uid, DmxStartAddress, data, length) || length != 2)
        return -1;
    return ((data[0] << 8) | data[1]) - 1;
}

bool RDMHelper::identify(quint64 uid, bool on)
{
    const uchar data = on ? 1 : 0;
    return doSetCommandTransaction(Port, uid, IdentifyDevice, &data, 1);
}

int RDMHelper::getDeviceModelID(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    if (!get(uid, DeviceInfo, data, length) || length < DeviceInfoSize)
        return 0;
    return (data[DeviceInfoModelId] << 8) | data[DeviceInfoModelId + 1];
}

QString RDMHelper::getModelDescription(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    if (!get(uid, DeviceModelDescription, data, length))
        return QString();
    QString text;
    // Zero bytes are skipped instead of ending the text, so padding in front or in between does
    // not cut it short.
    for (int i = 0; i < length; ++i) {
        if (data[i] != 0)
            text.append(QChar(data[i]));
    }
    return text.trimmed();
}

QString RDMHelper::getManufacturerLabel(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    if (!get(uid, ManufacturerLabel, data, length))
        return QString();
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar(data[i]));
    return text;
}

int RDMHelper::getPersonality(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    if (!get(uid, DmxPersonality, data, length) || length != PersonalityReplySize)
        return -1;
    return data[0];
}

bool RDMHelper::setPersonality(quint64 uid, int personality)
{
    const uchar data = uchar(personality);
    return doSetCommandTransaction(Port, uid, DmxPersonality, &data, 1);
}

int RDMHelper::getChannelCount(quint64 uid)
{
    uchar data[MaxParameterData];
    int length = 0;
    // The current personality's description is tried first, then the footprint in the device info;
    // when both fail, 3 channels are assumed, so the caller gets a count even from a silent
    // fixture. In a description, 00 0C after the personality number means 12 channels.
    const int personality = getPersonality(uid);
    if (personality >= 0 && get(uid, DmxPersonalityDescription, data, length, uchar(personality), true)
        && length > 2)
        return (data[1] << 8) | data[2];
    if (get(uid, DeviceInfo, data, length) && length >= DeviceInfoSize)
        return (data[DeviceInfoFootprint] << 8) | data[DeviceInfoFootprint + 1];
    return 3;
}

QStringList RDMHelper::getPersonalityList(quint64 uid)
{
    QStringList list;
    uchar data[MaxParameterData];
    int length = 0;
    if (!get(uid, DmxPersonality, data, length) || length != PersonalityReplySize)
        return list;
    // Taken out before the loop, because each description fetched there overwrites data. A count
    // of 0 gives an empty list.
    const int count = data[1];
    for (int n = 1; n <= count; ++n) {
        // The first failure ends the list instead of leaving a gap, so the entry at position n - 1
        // belongs to the request for personality n.
        if (!get(uid, DmxPersonalityDescription, data, length, uchar(n), true) || length < PersonalityDescriptionText)
            break;
        const int slotCount = (data[1] << 8) | data[2];
        QString text = QStringLiteral("%1: ").arg(data[0]);
        for (int i = PersonalityDescriptionText; i < length; ++i)
            text.append(QChar(data[i]));
        // A reply of 02 00 0C followed by the text Wash becomes "2: Wash (12 channels)".
        text += QStringLiteral(" (%1 channel%2)").arg(slotCount).arg(slotCount == 1 ? QString() : QStringLiteral("s"));
        list.append(text);
    }
    return list;
}

bool RDMHelper::discover()
{
    discovered.clear();
    // A fixture still muted from an earlier discovery would ignore the branch requests and not be
    // found. Broadcasts are not confirmed, so a second one gives a fixture that missed the first
    // another chance.
    sendDiscUnMute(Port, BroadcastUid, true);
    Device::sleepMs(UnMuteWaitMs);
    sendDiscUnMute(Port, BroadcastUid, true);

    const int budget = ProtocolSettings::rdmDiscoveryMaxRequests();
    const int timeLimitMs = ProtocolSettings::rdmDiscoveryMaxMilliseconds();
    // The callback runs in the middle of the search, right after a UID was muted, so whatever is
    // connected to progressHasBeenMade directly also uses up the time limit.
    RdmDiscovery search(*this, budget, timeLimitMs, [this](quint64 uid) {
        Q_EMIT progressHasBeenMade();
        discovered.append(uid);
    });
    // Both halves draw on the same budget and deadline. If the first uses them up, the second
    // returns at once, and what was found until then is still reported below.
    search.search(0, LowerHalfEnd);
    search.search(UpperHalfStart, UpperHalfEnd);
    if (search.budgetSpent())
        qCWarning(lcRigcore).noquote()
            << QStringLiteral("RDMHelper::discover: %1 requests spent, search stopped with %2 fixtures found")
                   .arg(budget)
                   .arg(discovered.size());
    if (search.timeSpent())
        qCWarning(lcRigcore).noquote()
            << QStringLiteral("RDMHelper::discover: %1 ms spent, search stopped with %2 fixtures found")
                   .arg(timeLimitMs)
                   .arg(discovered.size());
    // Fixtures are announced after the search has ended, so a slot that starts a GET does not put
    // its traffic between the discovery requests.
    for (quint64 uid : qAsConst(discovered))
        Q_EMIT discoveredRDMFixture(uid);
    return true;
}

} // namespace ZRRigcore
