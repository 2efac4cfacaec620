#ifndef ZRRIGCORE_RDMDISCOVERY_H
#define ZRRIGCORE_RDMDISCOVERY_H

#include "rigcoreexport.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QDeadlineTimer>
#include <QVector>
#include <functional>

namespace ZRRigcore {

class RDMHelper;

// One search of the UID space by halving: a range that answers with one
// clean UID has it muted and is asked again until it falls silent, a range
// whose answers collide is split. Responders that do not play by the rules
// cannot keep it going: a UID is recorded once; one that will not mute, or
// that answers again after its mute, makes its range a collision that is
// split without muting it again; one that answers in two disjoint ranges
// answers whatever is asked, so its clean reply only says that nobody else
// is there; and the requests sent are counted against a budget, the time
// taken against a limit (one responder that answers slowly or with noise
// would otherwise hold the caller for minutes before the budget ran out).
class RIGCORE_EXPORT RdmDiscovery
{
public:
    static constexpr int MuteTries = 10;
    static constexpr int BranchTries = 3;

    // recorded is called once for every UID muted, in the order found.
    // The time limit counts from construction.
    RdmDiscovery(RDMHelper& helper, int requestBudget, int timeLimitMs, std::function<void(quint64)> recorded);

    void search(quint64 lower, quint64 upper);
    bool budgetSpent() const { return stopped && !timeUp; }
    bool timeSpent() const { return timeUp; }
    int requestsSent() const { return sent; }

private:
    struct Range {
        quint64 lower;
        quint64 upper;
    };
    // The ranges a UID is remembered in: enough to see two disjoint ones
    // along one path of the search.
    static constexpr int MaxRangesPerUid = 64;

    // True when the range or a part of it saw a collision.
    bool searchBranch(quint64 lower, quint64 upper);
    void muteLeaf(quint64 uid);
    // True when the range is left with a collision.
    bool muteAndRescan(quint64 lower, quint64 upper, quint64 uid);
    // A branch request, repeated while nobody answers.
    int branch(quint64 lower, quint64 upper, quint64& uid);
    int mute(quint64 uid);
    // False, and the search stopped, once the budget or the time is spent.
    bool spend();
    // True when uid has now answered in two disjoint ranges.
    bool answersAnyRange(quint64 uid, quint64 lower, quint64 upper);
    void record(quint64 uid);

    RDMHelper& rdm;
    int budget;
    QDeadlineTimer deadline;
    int sent = 0;
    bool stopped = false;
    bool timeUp = false;
    std::function<void(quint64)> onRecorded;
    QSet<quint64> recorded;
    QSet<quint64> unmutable;
    QSet<quint64> anyRange;
    QHash<quint64, QVector<Range>> seenIn;
};

} // namespace ZRRigcore

#endif
