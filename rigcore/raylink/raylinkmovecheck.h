#ifndef ZRRIGCORE_RAYLINKMOVECHECK_H
#define ZRRIGCORE_RAYLINKMOVECHECK_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <deque>
#include <functional>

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
// of their own, ProbesPerRound times spread over WaitMs, and every discovery
// reply from an asked address is evidence. At the end of the wait:
// - Datagrams were dropped meanwhile (the answer may have been among them):
//   nothing is decided and the check runs again, at most MaxRounds times in
//   all; then nothing moves.
// - O answered with the supply's MAC address: the supply stays at O.
// - One claimed address answered with the MAC address and the serial number
//   of its claim, and O did not: the supply moves there. A known supply that
//   had that address must have stopped answering there; it then counts as
//   gone from it.
// - Several addresses answered as the supply: nothing moves, except back to
//   the address where the supply was first known in this run when that is
//   one of them (so a claim holds a supply only while the real one is
//   silent); one line per discovery names them.
// A claimant that did not answer is refused on its own and blocks nobody.
//
// Every step of every check is StepMs after the previous one, so the checks
// come due in the order they were scheduled: one timer and a queue serve
// all of them.
class RIGCORE_EXPORT RaylinkMoveCheck : public QObject
{
    Q_OBJECT

public:
    // Supplies answer a Discover within milliseconds; the wait leaves a busy
    // supply ample time, and the asks spread over it make one lost datagram
    // decide nothing.
    static constexpr int WaitMs = 2000;
    static constexpr int ProbesPerRound = 3;
    static constexpr int StepMs = WaitMs / ProbesPerRound;
    static constexpr int MaxRounds = 3;
    // Addresses that may claim one supply at once; a real move needs one.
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

    // The endpoint tells of dropped datagrams and writes the lines about
    // refused claims; the index tells which known supply holds an address.
    RaylinkMoveCheck(Raylink* endpoint, const RaylinkAddressIndex& addresses, Ask ask, Follow follow,
                     QObject* parent = nullptr);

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
    // A discovery starts: an address conflict is reported once more.
    void newDiscovery();

Q_SIGNALS:
    // A check is over; a move it decided has been followed.
    void ended(const QString& mac, ZRRigcore::RaylinkMoveCheck::Outcome outcome);

private:
    struct Claimant
    {
        quint32 address = 0;
        Reply reply;
        // Answered as the supply, with the claim's serial number, in this
        // round.
        bool answered = false;
    };

    struct AskedAddress
    {
        // Discovers sent there whose answer from the supply known there has
        // not been seen.
        int owed = 0;
        // The MAC addresses that answered from there in this round.
        QVector<QString> macs;
    };

    struct Check
    {
        QPointer<RaylinkDevice> device;
        QString mac;
        quint32 at = 0;
        quint32 home = 0;
        bool atAnswered = false;
        QVector<Claimant> claimants;
        QHash<quint32, AskedAddress> asked;
        int round = 1;
        int probes = 0;
        quint32 dropMark = 0;
        qint64 nextStepMs = 0;
    };

    void addClaimant(Check& check, const Reply& reply);
    void startRound(Check& check);
    // Asks every address of the check whose answer could still change the
    // outcome.
    void probe(Check& check);
    void ask(Check& check, quint32 address);
    // The known supply other than the check's own at the claimed address.
    RaylinkDevice* holderAt(const Check& check, quint32 address) const;
    bool holderAnswered(const Check& check, quint32 address) const;
    void step();
    // At the end of a round: runs another one, or ends the check.
    void decide(const QString& mac);
    void finish(const QString& mac, Outcome outcome, RaylinkDevice* followed, const Reply& reply);
    void armTimer();

    Raylink* endpoint;
    const RaylinkAddressIndex& addresses;
    Ask askAddress;
    Follow follow;
    QElapsedTimer clock;
    QTimer timer;
    QHash<QString, Check> checks;
    // The MAC addresses of the checks in the order their next steps come.
    std::deque<QString> schedule;
    // The checks that ask each address.
    QHash<quint32, QVector<QString>> watchers;
    QSet<QString> conflictsReported;
};

} // namespace ZRRigcore

#endif
