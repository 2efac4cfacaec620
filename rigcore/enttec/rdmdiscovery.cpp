/*
 * Walks a UID range as a binary tree, depth first, the upper half before the lower, with RDMHelper
 * putting the questions on the line. Branch and mute requests pass through spend, which sets
 * stopped when a limit is reached; the recursion then unwinds without sending more. The sets of
 * known UIDs and both limits outlive a search call, so one object can cover several ranges as a
 * single discovery.
 */
#include "enttec/rdmdiscovery.h"

#include "enttec/rdmhelper.h"

namespace ZRRigcore {

RdmDiscovery::RdmDiscovery(RDMHelper& helper, int requestBudget, int timeLimitMs,
                           std::function<void(quint64)> recorded)
    : rdm(helper)
    , budget(requestBudget)
    , deadline(qint64(timeLimitMs))
    , onRecorded(std::move(recorded))
{
}

// Asked before a request goes out, so one that fails to be sent counts too. The deadline is tested
// first: when both limits are reached together, timeSpent is true and budgetSpent false.
bool RdmDiscovery::spend()
{
    if (stopped)
        return false;
    if (deadline.hasExpired()) {
        stopped = timeUp = true;
        return false;
    }
    if (sent >= budget) {
        stopped = true;
        return false;
    }
    ++sent;
    return true;
}

int RdmDiscovery::mute(quint64 uid)
{
    if (!spend())
        return RDMHelper::NoReply;
    return rdm.sendDiscMute(RDMHelper::Port, uid);
}

int RdmDiscovery::branch(quint64 lower, quint64 upper, quint64& uid)
{
    int result = RDMHelper::NoReply;
    for (int attempt = 0; attempt < BranchTries && result == RDMHelper::NoReply && spend(); ++attempt)
        result = rdm.sendDiscUniqueBranch(RDMHelper::Port, lower, upper, uid);
    return result;
}

void RdmDiscovery::record(quint64 uid)
{
    recorded.insert(uid);
    seenIn.remove(uid);
    onRecorded(uid);
}

bool RdmDiscovery::answersAnyRange(quint64 uid, quint64 lower, quint64 upper)
{
    if (anyRange.contains(uid))
        return true;
    // Nested ranges prove nothing: UID 5 rightly answers in 0..15 and in 0..7. A UID that answers
    // in 8..15 and in 0..7 cannot lie in both.
    QVector<Range>& ranges = seenIn[uid];
    for (const Range& range : qAsConst(ranges)) {
        if (range.upper < lower || range.lower > upper) {
            anyRange.insert(uid);
            seenIn.remove(uid);
            return true;
        }
    }
    if (ranges.size() < MaxRangesPerUid)
        ranges.append(Range{lower, upper});
    return false;
}

void RdmDiscovery::search(quint64 lower, quint64 upper)
{
    if (!stopped)
        searchBranch(lower, upper);
}

// A single address needs no branch request, as the mute itself shows whether somebody is there.
// Unlike in muteAndRescan, a bad reply is tried again as well.
void RdmDiscovery::muteLeaf(quint64 uid)
{
    // A UID already dealt with is not muted again.
    if (recorded.contains(uid) || unmutable.contains(uid) || anyRange.contains(uid))
        return;
    for (int attempt = 0; attempt < MuteTries && !stopped; ++attempt) {
        if (mute(uid) == RDMHelper::Ok) {
            record(uid);
            return;
        }
    }
}

bool RdmDiscovery::searchBranch(quint64 lower, quint64 upper)
{
    if (stopped)
        return false;
    if (lower == upper) {
        muteLeaf(lower);
        return false;
    }
    quint64 uid = 0;
    const int result = branch(lower, upper, uid);
    if (stopped || result == RDMHelper::NoReply)
        return false;
    if (result == RDMHelper::Ok && !muteAndRescan(lower, upper, uid))
        return false;
    if (stopped)
        return false;
    // 0..7 splits into 4..7 and 0..3. Both halves are smaller than the range and not empty, so the
    // recursion ends at single addresses.
    const quint64 mid = (lower + upper) / 2;
    const bool upperCollided = searchBranch(mid + 1, upper);
    const bool lowerCollided = searchBranch(lower, mid);
    return upperCollided || lowerCollided;
}

bool RdmDiscovery::muteAndRescan(quint64 lower, quint64 upper, quint64 uid)
{
    for (;;) {
        // A clean reply from a UID that answers whatever is asked says only
        // that nobody else answered.
        if (answersAnyRange(uid, lower, upper))
            return false;
        if (recorded.contains(uid) || unmutable.contains(uid))
            return true;
        int result = RDMHelper::NoReply;
        for (int attempt = 0; attempt < MuteTries && result == RDMHelper::NoReply && !stopped; ++attempt)
            result = mute(uid);
        if (stopped)
            return false;
        if (result != RDMHelper::Ok) {
            unmutable.insert(uid);
            return true;
        }
        record(uid);
        // With uid muted, the same range is asked again to uncover a responder it had hidden; uid
        // then takes the next find.
        result = branch(lower, upper, uid);
        if (stopped || result == RDMHelper::NoReply)
            return false;
        if (result == RDMHelper::BadReply)
            return true;
    }
}

} // namespace ZRRigcore
