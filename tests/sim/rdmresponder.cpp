/*
 * Plays one RDM fixture that parses requests, keeps its state and builds replies byte by byte.
 * discoveryReply() works apart from the rest: it compares the UID with a range and encodes it
 * without the normal message header. answer() checks the message and its destination, then hands
 * it to mute(), get() or set(), whose replies are framed by replyTo(). The muted flag links the
 * two paths, since a mute taken in answer() silences later discovery replies for most kinds. The
 * kind given at construction decides where a reply is withheld or damaged.
 */
#include "rdmresponder.h"

#include "enttec/rdmprotocol.h"
#include "rdmbytes.h"

namespace Verdalo {
namespace Testing {

using namespace ZRRigcore::RdmProtocol;
using RdmBytes::pidOf;
using RdmBytes::uidAt;

namespace {

// Most significant byte first, the order in which uidAt() reads it back.
void appendUid(QByteArray& bytes, quint64 uid)
{
    for (int i = UidSize - 1; i >= 0; --i)
        bytes.append(char((uid >> (8 * i)) & 0xFF));
}

// A plain sum of bytes that wraps at 65536; the carry is dropped.
quint16 sum(const QByteArray& bytes, int length)
{
    quint16 total = 0;
    for (int i = 0; i < length; ++i)
        total = quint16(total + quint8(bytes[i]));
    return total;
}

void append16(QByteArray& bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// A request as it must arrive: whole, with a correct checksum.
bool wellFormed(const QByteArray& request)
{
    // The size is tested first, since the header fields below are read by fixed offset.
    if (request.size() < HeaderSize + ChecksumSize || quint8(request[OffStartCode]) != StartCode
        || quint8(request[OffSubStartCode]) != SubStartCode)
        return false;
    // This length runs from the start code to the end of the data and leaves out the checksum, so
    // it is also the checksum's offset.
    const int length = quint8(request[OffMessageLength]);
    // Bytes after the checksum are tolerated, but the data length must agree exactly with the
    // message length.
    if (length < HeaderSize || request.size() < length + ChecksumSize
        || quint8(request[OffDataLength]) != length - HeaderSize)
        return false;
    const quint16 given = quint16((quint8(request[length]) << 8) | quint8(request[length + 1]));
    return given == sum(request, length);
}

} // namespace

RdmResponder::RdmResponder(quint64 uid, Kind kind)
    : id(uid)
    , behaviour(kind)
{
}

int RdmResponder::footprint() const
{
    // Personalities are numbered from 1, so number 1 reads list entry 0. A number outside the list
    // gives a footprint of 0 instead of a bad access.
    return personality >= 1 && personality <= personalities.size() ? personalities.at(personality - 1).slotCount : 0;
}

QByteArray RdmResponder::discoveryReply(quint64 lower, quint64 upper) const
{
    // Both ends of the range are inclusive. KeepsAnswering does become muted, so it has to be let
    // through here despite the flag.
    const bool answers = behaviour == AnswersEveryRange || behaviour == CorruptEveryBranch
        || ((!muted || behaviour == KeepsAnswering || behaviour == NoMuteAck) && id >= lower && id <= upper);
    if (!answers)
        return QByteArray();
    QByteArray reply(DiscoveryPreambleSize, char(DiscoveryPreamble));
    reply.append(char(DiscoverySeparator));
    quint16 checksum = 0;
    QByteArray encoded;
    // Each byte is sent twice, with different bits forced to one, and the receiver ANDs the pair
    // to recover it: 0x12 goes out as 0xBA 0x57, and 0xBA & 0x57 is 0x12.
    for (int i = UidSize - 1; i >= 0; --i) {
        const quint8 byte = quint8(id >> (8 * i));
        encoded.append(char(byte | 0xAA));
        encoded.append(char(byte | 0x55));
    }
    // Taken over the encoded bytes, not the raw UID, and without the preamble or separator.
    checksum = sum(encoded, encoded.size());
    if (behaviour == CorruptDiscoveryChecksum || behaviour == CorruptEveryBranch)
        checksum = quint16(checksum + 1);
    encoded.append(char(quint8(checksum >> 8) | 0xAA));
    encoded.append(char(quint8(checksum >> 8) | 0x55));
    encoded.append(char(quint8(checksum) | 0xAA));
    encoded.append(char(quint8(checksum) | 0x55));
    reply.append(encoded);
    // Six encoded bytes remain after the separator, which carry three bytes of the UID and no
    // checksum.
    if (behaviour == BriefDiscoveryReply)
        reply.truncate(DiscoveryPreambleSize + 1 + 6);
    // The length is passed explicitly because the noise contains a zero byte, which would
    // otherwise end the string early.
    if (behaviour == TrailingBytes)
        reply.append(QByteArray("\x12\x34\xAA\x00\xFF", 5));
    return reply;
}

// Turns the request round: its source becomes the destination and this fixture's UID the source.
// The transaction number and parameter id are copied so that the controller can match the reply to
// its request.
QByteArray RdmResponder::replyTo(const QByteArray& request, quint8 responseType, const QByteArray& data) const
{
    QByteArray reply;
    reply.append(char(StartCode));
    reply.append(char(SubStartCode));
    // A single byte, so header and data together must not exceed 255.
    reply.append(char(HeaderSize + data.size()));
    appendUid(reply, uidAt(request, OffSource));
    appendUid(reply, id);
    reply.append(request[OffTransaction]);
    reply.append(char(responseType));
    reply.append(char(0));
    append16(reply, 0);
    // In RDM the response class is the request class plus one.
    reply.append(char(quint8(request[OffCommandClass]) + 1));
    reply.append(request.mid(OffParameterId, 2));
    reply.append(char(data.size()));
    reply.append(data);
    // Must come last, as it covers everything appended before it.
    append16(reply, sum(reply, reply.size()));
    return reply;
}

QByteArray RdmResponder::nack(const QByteArray& request, quint16 reason) const
{
    QByteArray data;
    append16(data, reason);
    return replyTo(request, ResponseNackReason, data);
}

// A malformed request, or one for another UID, gets silence rather than a NACK. A broadcast is
// still carried out and changes state; just its reply is dropped at the end.
QByteArray RdmResponder::answer(const QByteArray& request)
{
    if (!wellFormed(request))
        return QByteArray();
    const quint64 destination = uidAt(request, OffDestination);
    const bool broadcast = destination == BroadcastUid;
    if (destination != id && !broadcast)
        return QByteArray();
    const quint8 commandClass = quint8(request[OffCommandClass]);
    const quint16 pid = pidOf(request);
    const QByteArray data = request.mid(OffData, quint8(request[OffDataLength]));
    QByteArray reply;
    if (commandClass == DiscoveryCommand) {
        if (pid == DiscUnMute) {
            muted = false;
            reply = replyTo(request, ResponseAck, QByteArray(2, '\0'));
        } else if (pid == DiscMute) {
            reply = mute(request);
        }
    } else if (commandClass == GetCommand) {
        reply = get(request, pid, data);
    } else if (commandClass == SetCommand) {
        reply = set(request, pid, data);
    }
    // Nobody answers a broadcast.
    return broadcast ? QByteArray() : reply;
}

// The kinds that return early leave muted unset, so they stay in discovery.
QByteArray RdmResponder::mute(const QByteArray& request)
{
    switch (behaviour) {
    case NoMuteAck:
    case AnswersEveryRange:
    case CorruptEveryBranch:
        return QByteArray();
    case MutesAtFourthTry:
        // Un-muting does not reset this count, so three mutes are ignored over the life of the
        // object, not per discovery run.
        if (mutesIgnored < 3) {
            ++mutesIgnored;
            return QByteArray();
        }
        break;
    default:
        break;
    }
    // Set before the acknowledgement is damaged: the fixture really is muted even when the
    // controller must reject the reply.
    muted = true;
    QByteArray reply = replyTo(request, ResponseAck, QByteArray(2, '\0'));
    if (behaviour == WrongMutePdl)
        reply[OffDataLength] = char(quint8(reply[OffDataLength]) + 1);
    if (behaviour == WrongMuteChecksum)
        reply[reply.size() - 1] = char(quint8(reply[reply.size() - 1]) ^ 0x01);
    return reply;
}

QByteArray RdmResponder::get(const QByteArray& request, quint16 pid, const QByteArray& data)
{
    QByteArray out;
    switch (pid) {
    // The field order is fixed and gives 19 bytes, with two-byte values high byte first. By
    // default the footprint is 3, the personality 1 of 2 and the start address 1.
    case DeviceInfo:
        append16(out, 0x0100);
        append16(out, modelId);
        append16(out, 0x0101);
        out.append(QByteArray(4, '\0'));
        append16(out, footprint());
        out.append(char(personality));
        out.append(char(personalities.size()));
        append16(out, startAddress);
        append16(out, 0);
        out.append(char(0));
        break;
    case DeviceModelDescription:
        out = modelDescription.left(MaxDescriptionText);
        break;
    case ManufacturerLabel:
        out = manufacturerLabel.left(MaxDescriptionText);
        break;
    case DmxPersonality:
        out.append(char(personality));
        out.append(char(personalities.size()));
        break;
    case DmxPersonalityDescription: {
        // Missing data becomes 0, which the range check refuses. With the default list, 2 returns
        // one slot and "Dimmer".
        const int n = data.isEmpty() ? 0 : quint8(data[0]);
        if (n < 1 || n > personalities.size())
            return nack(request, NackDataOutOfRange);
        out.append(char(n));
        append16(out, personalities.at(n - 1).slotCount);
        out.append(personalities.at(n - 1).description.left(MaxDescriptionText));
        break;
    }
    case DmxStartAddress:
        append16(out, startAddress);
        break;
    case IdentifyDevice:
        out.append(char(identifying ? 1 : 0));
        break;
    default:
        return nack(request, NackUnknownPid);
    }
    return replyTo(request, ResponseAck, out);
}

// Values are checked before they are stored, so a refused request leaves the settings as they
// were.
QByteArray RdmResponder::set(const QByteArray& request, quint16 pid, const QByteArray& data)
{
    switch (pid) {
    case DmxStartAddress: {
        // Data of the wrong size becomes 0 and is refused with the out-of-range values: 01 FF
        // gives 511 and is taken, 02 01 gives 513 and is not.
        const int address = data.size() == 2 ? (quint8(data[0]) << 8) | quint8(data[1]) : 0;
        if (address < 1 || address > 512)
            return nack(request, NackDataOutOfRange);
        startAddress = address;
        break;
    }
    case IdentifyDevice:
        if (data.size() != 1 || quint8(data[0]) > 1)
            return nack(request, NackDataOutOfRange);
        identifying = data[0] != 0;
        break;
    case DmxPersonality: {
        const int n = data.size() == 1 ? quint8(data[0]) : 0;
        if (n < 1 || n > personalities.size())
            return nack(request, NackDataOutOfRange);
        // Also changes the footprint that DeviceInfo reports from now on.
        personality = n;
        break;
    }
    default:
        return nack(request, NackUnknownPid);
    }
    return replyTo(request, ResponseAck, QByteArray());
}

} // namespace Testing
} // namespace Verdalo
