#include "raylink/raylinkmovecheck.h"

#include "raylink/raylink.h"
#include "raylink/raylinkaddressindex.h"
#include "raylink/raylinkdevice.h"
#include "rigcorelogging.h"

#include <algorithm>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringList>

#include <utility>

namespace ZRRigcore {

namespace {

// A host that answers as more MAC addresses than this is noted no further.
const int MaxMacsPerAddress = 8;
// The arrival stamp and the time of an ask come from two clocks.
const qint64 ClockSlackMs = 5;
// While replies still wait in the socket a decision is put off, this often
// and this long at most, before it counts them as lost.
const int MaxDeferrals = 50;
const qint64 DeferMs = 10;

QString addressText(quint32 address)
{
    return QHostAddress(address).toString();
}

} // namespace

RaylinkMoveCheck::RaylinkMoveCheck(Raylink* raylink, const RaylinkAddressIndex& index, Ask ask, Follow followMove,
                                   QObject* parent)
    : QObject(parent)
    , endpoint(raylink)
    , addresses(index)
    , askAddress(std::move(ask))
    , follow(std::move(followMove))
{
    qRegisterMetaType<Outcome>();
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RaylinkMoveCheck::step);
    refusedLine.setSingleShot(true);
    connect(&refusedLine, &QTimer::timeout, this, &RaylinkMoveCheck::writeRefusedLine);
    setAskBudget(1);
}

void RaylinkMoveCheck::setAskBudget(int asksPerSecond)
{
    const bool first = tokensAtMs == 0;
    spend(0);
    askRate = qMax(asksPerSecond, 1);
    // A whole wait's worth at once: the supplies of a rig that moved all
    // answer the same discovery.
    askTokens = first ? askRate * WaitMs / 1000 : qMin(askTokens, askRate * WaitMs / 1000);
}

bool RaylinkMoveCheck::spend(int cost, bool anyway)
{
    const qint64 now = RSocket::monotonicMs();
    if (tokensAtMs != 0)
        askTokens = qMin(askRate * WaitMs / 1000, askTokens + askRate * double(now - tokensAtMs) / 1000);
    tokensAtMs = now;
    if (askTokens < cost && !anyway)
        return false;
    askTokens -= cost;
    return true;
}

bool RaylinkMoveCheck::heard(quint32 from, const QString& mac, const Reply& reply, const RaylinkDevice* knownThere)
{
    const auto watching = watchers.constFind(from);
    if (watching == watchers.constEnd())
        return false;
    const qint64 arrivedMs = endpoint->replyArrivedMs();
    bool answersAsk = false;
    for (const QString& key : *watching) {
        auto check = checks.find(key);
        if (check == checks.end())
            continue;
        AskedAddress& asked = check->asked[from];
        if (!asked.macs.contains(mac) && asked.macs.size() < MaxMacsPerAddress)
            asked.macs.append(mac);
        if (mac == check->mac)
            noteReply(*check, from, reply, arrivedMs);
        // Of a supply's answers to a broadcast and to the check's own
        // Discovers, only the first in a discovery is a reply to take.
        if (knownThere && knownThere->getDiscovered() && asked.owed > 0 && !answersAsk) {
            --asked.owed;
            answersAsk = true;
        }
    }
    return answersAsk;
}

void RaylinkMoveCheck::noteReply(Check& check, quint32 from, const Reply& reply, qint64 arrivedMs)
{
    AskedAddress& asked = check.asked[from];
    if (from == check.at) {
        // The supply's own address is believed at any time in the round:
        // that only ever keeps a supply where it is.
        if (!asked.askedAtMs.isEmpty() && arrivedMs + ClockSlackMs >= asked.askedAtMs.first())
            check.atAnsweredMs = qMax(check.atAnsweredMs, arrivedMs);
        return;
    }
    for (Claimant& claimant : check.claimants) {
        if (claimant.address != from || claimant.refused)
            continue;
        if (reply.serial != claimant.reply.serial)
            continue;
        if (inAskWindow(check.mac, from, asked, arrivedMs)) {
            claimant.reply = reply;
        } else {
            asked.unasked = true;
            claimant.refused = true;
        }
    }
}

bool RaylinkMoveCheck::inAskWindow(const QString& mac, quint32 address, AskedAddress& asked, qint64 arrivedMs) const
{
    // An answer belongs to the earliest ask still unanswered whose window
    // it falls in (two asks close together are answered twice); one in a
    // window whose ask was answered already is a second answer. (The stamp
    // and the time of an ask are read off two clocks: a little slack.)
    bool inWindow = false;
    for (int i = 0; i < asked.askedAtMs.size(); ++i) {
        const qint64 sinceAsk = arrivedMs - asked.askedAtMs.at(i);
        if (sinceAsk < -ClockSlackMs || sinceAsk > ReplyWindowMs)
            continue;
        if (!asked.answered.at(i)) {
            asked.answered[i] = true;
            return true;
        }
        inWindow = true;
    }
    // From before this round's asks: neither answer nor repeat.
    if (inWindow || asked.askedAtMs.isEmpty() || arrivedMs + ClockSlackMs < asked.askedAtMs.first())
        return true;
    // Another check asks that address too (two supplies swapping addresses
    // each claim the other's): an answer to its ask is no repeat either.
    if (answersAnotherCheck(mac, address, arrivedMs))
        return true;
    // Every supply answers a broadcast discovery, once and as soon as an
    // ask: one reply in the window after it is that answer, any other a
    // repeat (else a sender repeating faster than the window would be
    // excused for a whole wait after each discovery, and could hit every
    // ask's window by chance).
    if (lastBroadcastMs < 0 || asked.broadcastAnsweredMs == lastBroadcastMs)
        return false;
    const qint64 sinceBroadcast = arrivedMs - lastBroadcastMs;
    if (sinceBroadcast < -ClockSlackMs || sinceBroadcast > ReplyWindowMs)
        return false;
    asked.broadcastAnsweredMs = lastBroadcastMs;
    return true;
}

bool RaylinkMoveCheck::answersAnotherCheck(const QString& mac, quint32 address, qint64 arrivedMs) const
{
    const auto watching = watchers.constFind(address);
    if (watching == watchers.constEnd())
        return false;
    for (const QString& key : *watching) {
        const auto other = checks.constFind(key);
        if (key == mac || other == checks.constEnd())
            continue;
        const auto asked = other->asked.constFind(address);
        if (asked == other->asked.constEnd())
            continue;
        for (qint64 askedAtMs : asked->askedAtMs) {
            const qint64 sinceAsk = arrivedMs - askedAtMs;
            if (sinceAsk >= -ClockSlackMs && sinceAsk <= ReplyWindowMs)
                return true;
        }
    }
    return false;
}

bool RaylinkMoveCheck::answeredEveryAsk(const Check& check, const Claimant& claimant) const
{
    if (claimant.refused)
        return false;
    const AskedAddress asked = check.asked.value(claimant.address);
    if (asked.unasked || asked.answered.isEmpty())
        return false;
    return !asked.answered.contains(false);
}

void RaylinkMoveCheck::refuseLaggards(Check& check, qint64 now)
{
    for (Claimant& claimant : check.claimants) {
        if (claimant.refused)
            continue;
        const AskedAddress asked = check.asked.value(claimant.address);
        for (int i = 0; i < asked.askedAtMs.size(); ++i) {
            if (!asked.answered.at(i) && now - asked.askedAtMs.at(i) > ReplyWindowMs) {
                claimant.refused = true;
                break;
            }
        }
    }
}

void RaylinkMoveCheck::claim(RaylinkDevice* device, const QString& mac, quint32 home, const Reply& reply)
{
    // An address that claims a supply under check is heard out there before
    // it may claim another: a lookup, whatever it sends meanwhile.
    const auto busy = claiming.constFind(reply.ip);
    if (busy != claiming.constEnd()) {
        if (*busy != mac)
            refuseClaim(mac, false);
        return;
    }
    auto running = checks.find(mac);
    if (running != checks.end() && running->device != device) {
        // The device checked before was deleted and another one made for
        // the same MAC address: that check is over, and its place in the
        // schedule goes with it.
        finish(mac, Outcome::Gone, nullptr, Reply());
        running = checks.find(mac);
    }
    if (running != checks.end()) {
        if (reply.ip == running->at)
            return;
        // Those that let an ask go by are refused by now: they take no room.
        refuseLaggards(*running, RSocket::monotonicMs());
        int active = 0;
        for (const Claimant& claimant : qAsConst(running->claimants))
            active += claimant.refused ? 0 : 1;
        if (active >= MaxClaimants) {
            endpoint->reportDroppedReply(QStringLiteral("move claims"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: "
                                                        "%4 other addresses claim it already")
                                             .arg(mac, addressText(running->at), addressText(reply.ip))
                                             .arg(MaxClaimants));
            return;
        }
        if (running->claimants.size() >= 2 * MaxClaimants && !evictRefused(*running))
            return;
        if (!spend(ProbesPerRound)) {
            refuseClaim(mac, true);
            return;
        }
        addClaimant(*running, reply);
        // Asked at once: a claimant that joins late has fewer asks in this
        // round, yet a real supply answers each.
        ask(*running, reply.ip);
        return;
    }

    // The supply's old address and the claimant, each asked in every step.
    if (!spend(2 * ProbesPerRound)) {
        refuseClaim(mac, true);
        return;
    }
    Check check;
    check.device = device;
    check.mac = mac;
    check.at = device->networkAddress();
    check.home = home;
    check.asked.insert(check.at, AskedAddress());
    watchers[check.at].append(mac);
    running = checks.insert(mac, check);
    addClaimant(*running, reply);
    qCDebug(lcRaylink).noquote() << QStringLiteral("Raylink: checking whether %1 has moved from %2 to %3")
                                        .arg(mac, addressText(running->at), addressText(reply.ip));
    startRound(*running);
    armTimer();
}

void RaylinkMoveCheck::addClaimant(Check& check, const Reply& reply)
{
    Claimant claimant;
    claimant.address = reply.ip;
    claimant.reply = reply;
    check.claimants.append(claimant);
    check.asked.insert(reply.ip, AskedAddress());
    watchers[reply.ip].append(check.mac);
    claiming.insert(reply.ip, check.mac);
}

bool RaylinkMoveCheck::evictRefused(Check& check)
{
    for (int i = 0; i < check.claimants.size(); ++i) {
        if (!check.claimants.at(i).refused)
            continue;
        const quint32 address = check.claimants.at(i).address;
        check.claimants.remove(i);
        claiming.remove(address);
        if (address != check.at) {
            check.asked.remove(address);
            const auto watching = watchers.find(address);
            if (watching != watchers.end()) {
                watching->removeOne(check.mac);
                if (watching->isEmpty())
                    watchers.erase(watching);
            }
        }
        return true;
    }
    return false;
}

void RaylinkMoveCheck::refuseClaim(const QString& mac, bool overBudget)
{
    if (refusedReported)
        return;
    if (refusedBusy + refusedOverBudget == 0) {
        firstRefused = mac;
        refusedLine.start(WaitMs);
    }
    ++(overBudget ? refusedOverBudget : refusedBusy);
}

void RaylinkMoveCheck::writeRefusedLine()
{
    refusedReported = true;
    endpoint->reportDroppedReply(
        QStringLiteral("move checks busy"),
        QStringLiteral("Raylink: dropped discovery replies for %1 and %2 other claims: %3 from addresses already "
                       "claiming a supply under check, %4 beyond the %5 asks a second of the move checks")
            .arg(firstRefused)
            .arg(refusedBusy + refusedOverBudget - 1)
            .arg(refusedBusy)
            .arg(refusedOverBudget)
            .arg(qint64(askRate)));
    refusedBusy = 0;
    refusedOverBudget = 0;
}

void RaylinkMoveCheck::newDiscovery()
{
    conflictsReported.clear();
    lastBroadcastMs = RSocket::monotonicMs();
    if (refusedLine.isActive()) {
        refusedLine.stop();
        writeRefusedLine();
    }
    refusedReported = false;
}

void RaylinkMoveCheck::startRound(Check& check)
{
    check.atAnsweredMs = -1;
    for (Claimant& claimant : check.claimants)
        claimant.refused = false;
    // Answers still owed from an earlier round are still known for what
    // they are when they come.
    for (AskedAddress& asked : check.asked) {
        asked.macs.clear();
        asked.askedAtMs.clear();
        asked.answered.clear();
        asked.unasked = false;
    }
    check.dropMark = endpoint->receiveDropMark();
    check.probes = 0;
    check.deferrals = 0;
    check.roundStartMs = RSocket::monotonicMs();
    probe(check);
    plan(check, RSocket::monotonicMs() + spacing());
}

void RaylinkMoveCheck::probe(Check& check)
{
    ++check.probes;
    refuseLaggards(check, RSocket::monotonicMs());
    // A supply entered by hand without an address has none to ask. The old
    // address is asked every time as well: a supply may leave it during the
    // round, and only its answers after a claim refuse that claim.
    if (check.at != 0)
        ask(check, check.at);
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        // A supply still answering at the claimed address refuses the claim;
        // otherwise the claimant is asked every time, as it must answer
        // every ask.
        if (claimant.refused || holderAnswered(check, claimant.address))
            continue;
        ask(check, claimant.address);
    }
}

void RaylinkMoveCheck::ask(Check& check, quint32 address)
{
    AskedAddress& asked = check.asked[address];
    ++asked.owed;
    asked.askedAtMs.append(RSocket::monotonicMs());
    asked.answered.append(false);
    askAddress(address);
}

RaylinkDevice* RaylinkMoveCheck::holderAt(const Check& check, quint32 address) const
{
    return addresses.firstOther(addressText(address), check.device.data());
}

bool RaylinkMoveCheck::holderAnswered(const Check& check, quint32 address) const
{
    const RaylinkDevice* holder = holderAt(check, address);
    return holder && check.asked.value(address).macs.contains(holder->macAddress());
}

void RaylinkMoveCheck::plan(Check& check, qint64 atMs)
{
    check.step = ++steps;
    schedule.push(Due{atMs, check.step, check.mac});
}

qint64 RaylinkMoveCheck::spacing() const
{
    return StepMs - StepJitterMs + qint64(QRandomGenerator::global()->bounded(2 * StepJitterMs + 1));
}

void RaylinkMoveCheck::step()
{
    bool socketRead = false;
    while (!schedule.empty()) {
        const Due due = schedule.top();
        const auto found = checks.find(due.mac);
        if (found == checks.end() || found->step != due.step) {
            schedule.pop();
            continue;
        }
        const qint64 now = RSocket::monotonicMs();
        if (due.atMs > now)
            break;
        schedule.pop();
        if (!found->device) {
            finish(due.mac, Outcome::Gone, nullptr, Reply());
            continue;
        }
        if (found->probes < ProbesPerRound) {
            probe(*found);
            // From now, not from when the step was due: after a busy spell
            // the asks keep their spacing.
            plan(*found, now + spacing());
            continue;
        }
        // Answers may wait in the socket while the program was busy: they
        // are read first. Reading runs the handlers, which may end or
        // change this check.
        if (!socketRead) {
            socketRead = true;
            endpoint->checkSocket();
        }
        const auto check = checks.find(due.mac);
        if (check == checks.end() || check->step != due.step)
            continue;
        const bool unread = endpoint->repliesWaiting();
        if (unread && check->deferrals < MaxDeferrals) {
            ++check->deferrals;
            plan(*check, now + DeferMs);
            continue;
        }
        decide(due.mac, unread);
    }
    armTimer();
}

void RaylinkMoveCheck::decide(const QString& mac, bool unread)
{
    Check& check = checks[mac];
    const QString at = addressText(check.at);
    refuseLaggards(check, RSocket::monotonicMs());
    // A claimant that joined late and has not been refused yet had fewer
    // asks than the others, and the old address may have answered before
    // the supply left it: it is heard out in another round (the old address
    // asked again) rather than judged on part of the evidence.
    bool unfinished = false;
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        if (!claimant.refused && check.asked.value(claimant.address).askedAtMs.size() < ProbesPerRound
            && !holderAnswered(check, claimant.address))
            unfinished = true;
    }
    const bool lost = unread || endpoint->droppedSince(check.dropMark);
    const bool again = lost ? check.round < MaxRounds : unfinished && check.hearings < MaxClaimants;
    if (again) {
        if (lost) {
            ++check.round;
            qCDebug(lcRaylink).noquote()
                << QStringLiteral("Raylink: datagrams were dropped while checking %1; checking again").arg(mac);
        } else {
            ++check.hearings;
        }
        // A check once started runs its rounds: they count against the
        // budget all the same.
        spend(int(1 + check.claimants.size()) * ProbesPerRound, true);
        startRound(check);
        return;
    }
    if (lost) {
        for (const Claimant& claimant : qAsConst(check.claimants)) {
            endpoint->reportDroppedReply(QStringLiteral("move undecided"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: "
                                                        "datagrams were lost while checking")
                                             .arg(mac, at, addressText(claimant.address)));
        }
        finish(mac, Outcome::Undecided, nullptr, Reply());
        return;
    }

    // The old address refuses the claims made while it still answered.
    qint64 firstClaimAskMs = -1;
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        if (!answeredEveryAsk(check, claimant))
            continue;
        const qint64 firstAsk = check.asked.value(claimant.address).askedAtMs.value(0, -1);
        if (firstClaimAskMs < 0 || firstAsk < firstClaimAskMs)
            firstClaimAskMs = firstAsk;
    }
    check.atAnswered = check.atAnsweredMs >= 0 && check.atAnsweredMs + ClockSlackMs >= firstClaimAskMs;
    QVector<quint32> answering;
    if (check.atAnswered)
        answering.append(check.at);
    const Claimant* found = nullptr;
    const Claimant* home = nullptr;
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        if (!answeredEveryAsk(check, claimant) || holderAnswered(check, claimant.address))
            continue;
        answering.append(claimant.address);
        found = &claimant;
        if (claimant.address == check.home)
            home = &claimant;
    }

    if (answering.size() > 1) {
        // The same MAC address at several addresses: only the address where
        // the supply was first known is told apart from the others.
        const Claimant* back = check.home != check.at ? home : nullptr;
        if (!conflictsReported.contains(mac)) {
            conflictsReported.insert(mac);
            QStringList texts;
            for (quint32 address : qAsConst(answering))
                texts.append(addressText(address));
            endpoint->reportDroppedReply(
                QStringLiteral("move conflict"),
                QStringLiteral("Raylink: dropped discovery replies for %1: it answers at %2; kept at %3")
                    .arg(mac, texts.join(QStringLiteral(", ")), back ? addressText(back->address) : at));
        }
        if (back) {
            const Reply reply = back->reply;
            finish(mac, Outcome::Moved, check.device.data(), reply);
        } else {
            finish(mac, Outcome::Stayed, nullptr, Reply());
        }
        return;
    }

    for (const Claimant& claimant : qAsConst(check.claimants)) {
        if (&claimant == found)
            continue;
        const QString to = addressText(claimant.address);
        if (check.atAnswered) {
            endpoint->reportDroppedReply(QStringLiteral("move answered"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: it "
                                                        "still answers at %2")
                                             .arg(mac, at, to));
        } else if (holderAnswered(check, claimant.address)) {
            endpoint->reportDroppedReply(QStringLiteral("move onto another supply"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 to %2, the address "
                                                        "of another supply")
                                             .arg(mac, to));
        } else {
            endpoint->reportDroppedReply(QStringLiteral("move unanswered"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: it "
                                                        "does not answer at %3")
                                             .arg(mac, at, to));
        }
    }
    if (found) {
        const Reply reply = found->reply;
        finish(mac, Outcome::Moved, check.device.data(), reply);
    } else {
        finish(mac, Outcome::Stayed, nullptr, Reply());
    }
}

void RaylinkMoveCheck::finish(const QString& mac, Outcome outcome, RaylinkDevice* followed, const Reply& reply)
{
    const auto check = checks.find(mac);
    if (check == checks.end())
        return;
    for (const Claimant& claimant : qAsConst(check->claimants))
        claiming.remove(claimant.address);
    for (auto asked = check->asked.cbegin(); asked != check->asked.cend(); ++asked) {
        const auto watching = watchers.find(asked.key());
        if (watching == watchers.end())
            continue;
        watching->removeOne(mac);
        if (watching->isEmpty())
            watchers.erase(watching);
    }
    // Following a move runs the program's handlers, which may start a
    // discovery or claim the supply again: the check is gone before that.
    checks.erase(check);
    if (followed)
        follow(followed, reply);
    emit ended(mac, outcome);
}

void RaylinkMoveCheck::armTimer()
{
    while (!schedule.empty()) {
        const auto check = checks.constFind(schedule.top().mac);
        if (check != checks.constEnd() && check->step == schedule.top().step)
            break;
        schedule.pop();
    }
    if (schedule.empty()) {
        timer.stop();
        return;
    }
    timer.start(int(qBound<qint64>(0, schedule.top().atMs - RSocket::monotonicMs(), WaitMs)));
}

} // namespace ZRRigcore
