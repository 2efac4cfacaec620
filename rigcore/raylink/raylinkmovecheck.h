#ifndef ZRRIGCORE_RAYLINKMOVECHECK_H
#define ZRRIGCORE_RAYLINKMOVECHECK_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <queue>
#include <vector>

namespace ZRRigcore {

class Raylink;
class RaylinkAddressIndex;
class RaylinkDevice;

// Decides where a known supply is when a discovery reply places it at
// another address. Any host can send a reply with a supply's MAC address
// from its own address, a supply that reboots is silent for a while, and
// under a flood the system drops datagrams before the program sees them:
// so no single event (a silence, a lost datagram, one claim) decides.
//
// A claim is a reply from an address N naming N, for a supply known at
// another address O. It starts a check of the supply (one per supply, which
// later claims join): O and every claimed address are asked with a Discover
// of their own, ProbesPerRound times over about WaitMs, and the discovery
// replies from asked addresses are evidence. At the end of the wait:
// - Datagrams were dropped meanwhile, or were still unread (the answer may
//   have been among them): nothing is decided and the check runs again, at
//   most MaxRounds times in all; then nothing moves.
// - A claimant joined too late for all the round's asks: the round runs
//   again (a bounded number of times), the old address asked anew.
// - O answered with the supply's MAC address after a claim was first asked
//   about (O is asked every time too): the supply stays at O.
// - One claimed address answered every ask with the MAC address and the
//   serial number of its claim, and O did not: the supply moves there. A
//   known supply that had that address must have stopped answering there;
//   it then counts as gone from it.
// - Several addresses answered as the supply: nothing moves, except back to
//   the address where the supply was first known in this run when that is
//   one of them (so a claim holds a supply only while the real one is
//   silent); one line per discovery names them.
// A claimant that did not answer every ask is refused on its own, is asked
// no more, and blocks nobody.
//
// Telling an answer from a repeat. A supply answers a Discover within a few
// milliseconds; a host that sends replies on its own clock does not know
// when it is asked. So a claimant's reply counts only when it arrived (by
// the system's time stamp, not by when the busy program read it) within
// ReplyWindowMs after an ask to it; a claimant must answer every ask so,
// and one reply outside every window refuses it, but for one answer in the
// window after a broadcast discovery (which every supply answers). A periodic
// sender that is slower than the window misses the ask that its own claim
// set off at once; one that is faster sends between the asks. The asks are
// spaced StepMs apart give or take StepJitterMs, drawn anew each time, so
// that no period lines up with them either.
//
// Each step is planned from the time it actually runs, so a program thread
// that was busy for seconds delays a check rather than hurrying its asks and
// its decision together; the socket is read before a decision, and a
// decision waits (a little) while replies are still unread.
//
// The checks share one budget of asks a second (setAskBudget): a claim that
// would start or join a check beyond it is dropped, and so is one from an
// address that already claims another supply under check, at the cost of a
// lookup; one line per discovery counts them.
class RIGCORE_EXPORT RaylinkMoveCheck : public QObject
{
    Q_OBJECT

public:
    // Supplies answer a Discover within milliseconds; the wait leaves a busy
    // network ample time, and the asks spread over it make one lost datagram
    // decide nothing.
    static constexpr int WaitMs = 2000;
    static constexpr int ProbesPerRound = 3;
    static constexpr int StepMs = WaitMs / ProbesPerRound;
    static constexpr int StepJitterMs = 100;
    // How soon after an ask its answer must have arrived.
    static constexpr int ReplyWindowMs = 200;
    static constexpr int MaxRounds = 3;
    // Addresses that may claim one supply at once without having been
    // refused; a real move needs one.
    static constexpr int MaxClaimants = 8;

    // A discovery reply's fields, copied: the endpoint's own live only while
    // its signal is delivered.
    struct Reply
    {
        QByteArray mac;
        quint32 ip = 0;
        quint32 serial = 0;
        quint16 version = 0;
        quint32 universe = 0;
        QByteArray versionText;
        QByteArray idText;
    };

    enum class Outcome {
        // The supply stays where it was.
        Stayed,
        // The supply was followed to another address.
        Moved,
        // Datagrams were dropped in every round: nothing moved.
        Undecided,
        // The device was deleted during the check.
        Gone,
    };
    Q_ENUM(Outcome)

    // Sends a Discover to that address alone.
    using Ask = std::function<void(quint32 address)>;
    // Called with the device and the reply from its new address once a
    // move is decided.
    using Follow = std::function<void(RaylinkDevice* device, const Reply& reply)>;

    // The endpoint tells of dropped datagrams and of when a reply arrived,
    // and writes the lines about refused claims; the index tells which
    // known supply holds an address.
    RaylinkMoveCheck(Raylink* endpoint, const RaylinkAddressIndex& addresses, Ask ask, Follow follow,
                     QObject* parent = nullptr);

    // The asks all checks together may send in a second (on average; a
    // whole wait's worth may go at once).
    void setAskBudget(int asksPerSecond);

    // Whether a check asks this address: only replies from such an address
    // are evidence.
    bool watches(quint32 address) const { return watchers.contains(address); }
    // A discovery reply from an asked address, before it is taken; mac is
    // the MAC address as devices show it ("00:1A:2B:3C:4D:5E"), knownThere
    // the device with that MAC address when it is known at that address.
    // True when the reply is that device's answer to a check's own Discover
    // after it has already answered in this discovery: it is not to be taken
    // again (a second reply in one discovery would send it its name).
    bool heard(quint32 from, const QString& mac, const Reply& reply, const RaylinkDevice* knownThere);
    // A reply from reply.ip naming reply.ip for a device known at another
    // address; home: where the device was first known in this run.
    void claim(RaylinkDevice* device, const QString& mac, quint32 home, const Reply& reply);
    // A discovery starts (its Discover is broadcast now): an address
    // conflict and dropped claims are reported once more.
    void newDiscovery();

Q_SIGNALS:
    // A check is over; a move it decided has been followed.
    void ended(const QString& mac, ZRRigcore::RaylinkMoveCheck::Outcome outcome);

private:
    struct Claimant
    {
        quint32 address = 0;
        Reply reply;
        // Missed an ask, or sent the supply's reply unasked, in this round.
        bool refused = false;
    };

    struct AskedAddress
    {
        // Discovers sent there whose answer from the supply known there has
        // not been seen.
        int owed = 0;
        // The MAC addresses that answered from there in this round.
        QVector<QString> macs;
        // This round's asks there, in order: when each went, and whether
        // the checked supply answered it in time.
        QVector<qint64> askedAtMs;
        QVector<bool> answered;
        // The checked supply's reply came from there outside every ask's
        // window in this round.
        bool unasked = false;
        // The broadcast discovery whose answer from there has been seen.
        qint64 broadcastAnsweredMs = -1;
    };

    struct Check
    {
        QPointer<RaylinkDevice> device;
        QString mac;
        quint32 at = 0;
        quint32 home = 0;
        // When the old address last answered as the supply in this round
        // (-1: not), and whether that refuses the claims (at a decision).
        qint64 atAnsweredMs = -1;
        bool atAnswered = false;
        QVector<Claimant> claimants;
        QHash<quint32, AskedAddress> asked;
        int round = 1;
        // Rounds run again for claimants that joined late.
        int hearings = 0;
        int probes = 0;
        // Decisions put off while replies were still unread.
        int deferrals = 0;
        quint32 dropMark = 0;
        qint64 roundStartMs = 0;
        // The step planned last; older entries in the queue are stale.
        quint64 step = 0;
    };

    // A step of a check coming due.
    struct Due
    {
        qint64 atMs;
        quint64 step;
        QString mac;
        bool operator>(const Due& other) const { return atMs != other.atMs ? atMs > other.atMs : step > other.step; }
    };

    void addClaimant(Check& check, const Reply& reply);
    // Takes out a refused claimant to make room for another.
    bool evictRefused(Check& check);
    void startRound(Check& check);
    // Asks every address of the check whose answer could still change the
    // outcome.
    void probe(Check& check);
    void ask(Check& check, quint32 address);
    // Records a reply as the checked supply's from an asked address.
    void noteReply(Check& check, quint32 from, const Reply& reply, qint64 arrivedMs);
    // Whether a reply to the check of mac from address is an answer (or
    // comes before the asks), rather than a repeat.
    bool inAskWindow(const QString& mac, quint32 address, AskedAddress& asked, qint64 arrivedMs) const;
    // Whether the reply came in the window of another check's ask there.
    bool answersAnotherCheck(const QString& mac, quint32 address, qint64 arrivedMs) const;
    // Whether the claimant answered every ask of the round in time.
    bool answeredEveryAsk(const Check& check, const Claimant& claimant) const;
    // Refuses the claimants that missed an ask whose window has closed.
    void refuseLaggards(Check& check, qint64 now);
    // The known supply other than the check's own at the claimed address.
    RaylinkDevice* holderAt(const Check& check, quint32 address) const;
    bool holderAnswered(const Check& check, quint32 address) const;
    void plan(Check& check, qint64 atMs);
    qint64 spacing() const;
    void step();
    // At the end of a round: runs another one, or ends the check.
    void decide(const QString& mac, bool unread);
    void finish(const QString& mac, Outcome outcome, RaylinkDevice* followed, const Reply& reply);
    void armTimer();
    // The budget, refilled by the time passed: takes the asks of a round
    // (a check's whole round is paid when it starts); false, taking none,
    // when they are beyond it, unless anyway.
    bool spend(int cost, bool anyway = false);
    // A claim dropped for the budget or a busy claimant; the line about
    // them goes out once per discovery.
    void refuseClaim(const QString& mac, bool overBudget);
    void writeRefusedLine();

    Raylink* endpoint;
    const RaylinkAddressIndex& addresses;
    Ask askAddress;
    Follow follow;
    QTimer timer;
    QHash<QString, Check> checks;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> schedule;
    quint64 steps = 0;
    // The checks that ask each address.
    QHash<quint32, QVector<QString>> watchers;
    // The supply each claimant address claims in a running check.
    QHash<quint32, QString> claiming;
    QSet<QString> conflictsReported;
    qint64 lastBroadcastMs = -1;

    double askRate = 0;
    double askTokens = 0;
    qint64 tokensAtMs = 0;

    QTimer refusedLine;
    bool refusedReported = false;
    QString firstRefused;
    int refusedBusy = 0;
    int refusedOverBudget = 0;
};

} // namespace ZRRigcore

#endif
