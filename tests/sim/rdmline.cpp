/*
 * Passes a request to a list of simulated responders and merges their replies into the bytes that
 * come back to the controller. request() follows the caller's discovery flag: discovery goes on to
 * discover(), which queries responders by UID range, while other messages are counted by kind and
 * given to answer(). Both paths merge through wiredAnd(), but noise or a one-time phantom reply
 * can replace a discovery result.
 */
#include "rdmline.h"

#include "enttec/rdmprotocol.h"
#include "rdmbytes.h"

namespace Verdalo {
namespace Testing {

using namespace ZRRigcore::RdmProtocol;
using RdmBytes::pidOf;
using RdmBytes::uidAt;

namespace {

// What several replies sent at once look like when garbled beyond reading:
// no separator anywhere.
const char Noise = char(0xF0);
const int NoiseSize = 24;

} // namespace

RdmResponder& RdmLine::add(quint64 uid, RdmResponder::Kind kind)
{
    // Held by pointer, so the returned reference survives later additions and ends with clear().
    responders.push_back(std::make_unique<RdmResponder>(uid, kind));
    return *responders.back();
}

// Replies are aligned at their first byte: F0 0F and 3C merge to 30 0F. An empty list gives an
// empty line.
QByteArray RdmLine::wiredAnd(const QList<QByteArray>& replies)
{
    // Where only one responder is still sending, its bytes pass unchanged.
    QByteArray line;
    for (const QByteArray& reply : replies) {
        for (int i = 0; i < reply.size(); ++i) {
            if (i < line.size())
                line[i] = char(quint8(line[i]) & quint8(reply[i]));
            else
                line.append(reply[i]);
        }
    }
    return line;
}

QByteArray RdmLine::request(const QByteArray& message, bool discovery)
{
    if (message.size() < HeaderSize + ChecksumSize || quint8(message[OffStartCode]) != StartCode)
        return QByteArray();
    if (discovery)
        return discover(message);
    const quint16 pid = pidOf(message);
    if (quint8(message[OffCommandClass]) == DiscoveryCommand && pid == DiscMute)
        ++mutes;
    else if (quint8(message[OffCommandClass]) == DiscoveryCommand && pid == DiscUnMute)
        ++unMutes;
    else
        ++others;
    QList<QByteArray> replies;
    // The loop goes on after a first reply, because answer() also changes the state of responders
    // that stay silent.
    for (auto& responder : responders) {
        const QByteArray reply = responder->answer(message);
        if (!reply.isEmpty())
            replies.append(reply);
    }
    return wiredAnd(replies);
}

QByteArray RdmLine::discover(const QByteArray& message)
{
    // Counted before the checks below, so a malformed discovery message still adds one.
    ++branches;
    if (message.size() < OffData + DiscoveryBranchDataSize + ChecksumSize
        || quint8(message[OffCommandClass]) != DiscoveryCommand || pidOf(message) != DiscUniqueBranch)
        return QByteArray();
    const quint64 lower = uidAt(message, OffData);
    const quint64 upper = uidAt(message, OffData + UidSize);
    if (garbled)
        return QByteArray(NoiseSize, Noise);
    QList<QByteArray> replies;
    for (auto& responder : responders) {
        const QByteArray reply = responder->discoveryReply(lower, upper);
        if (!reply.isEmpty())
            replies.append(reply);
    }
    if (replies.isEmpty())
        return QByteArray();
    const QByteArray line = wiredAnd(replies);
    // Identical replies merge unchanged and are no collision; for A, A, B the count of A is 2 of
    // 3, so it is one.
    const bool collided = replies.size() > 1 && replies.count(replies.first()) != replies.size();
    if (collided && phantom != 0) {
        // A temporary unmuted responder encodes the UID, and its range of one UID is sure to
        // include it. Clearing phantom afterwards makes this happen once.
        const QByteArray clean = RdmResponder(phantom).discoveryReply(phantom, phantom);
        phantom = 0;
        return clean;
    }
    return line;
}

} // namespace Testing
} // namespace Verdalo
