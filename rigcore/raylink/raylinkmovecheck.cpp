#include "raylink/raylinkmovecheck.h"

#include "raylink/raylink.h"
#include "raylink/raylinkaddressindex.h"
#include "raylink/raylinkdevice.h"
#include "rigcorelogging.h"

#include <algorithm>
#include <QHostAddress>
#include <QStringList>

#include <utility>

namespace ZRRigcore {

namespace {

// A host that answers as more MAC addresses than this is noted no further.
const int MaxMacsPerAddress = 8;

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
    clock.start();
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RaylinkMoveCheck::step);
}

bool RaylinkMoveCheck::heard(quint32 from, const QString& mac, const Reply& reply, const RaylinkDevice* knownThere)
{
    const auto watching = watchers.constFind(from);
    if (watching == watchers.constEnd())
        return false;
    bool answersAsk = false;
    for (const QString& key : *watching) {
        auto check = checks.find(key);
        if (check == checks.end())
            continue;
        AskedAddress& asked = check->asked[from];
        if (!asked.macs.contains(mac) && asked.macs.size() < MaxMacsPerAddress)
            asked.macs.append(mac);
        if (mac == check->mac) {
            if (from == check->at) {
                check->atAnswered = true;
            } else {
                for (Claimant& claimant : check->claimants) {
                    if (claimant.address == from && reply.serial == claimant.reply.serial) {
                        claimant.answered = true;
                        claimant.reply = reply;
                    }
                }
            }
        }
        // Of a supply's answers to a broadcast and to the check's own
        // Discovers, only the first in a discovery is a reply to take.
        if (knownThere && knownThere->getDiscovered() && asked.owed > 0 && !answersAsk) {
            --asked.owed;
            answersAsk = true;
        }
    }
    return answersAsk;
}

void RaylinkMoveCheck::claim(RaylinkDevice* device, const QString& mac, quint32 home, const Reply& reply)
{
    auto running = checks.find(mac);
    if (running != checks.end() && running->device != device) {
        // The device checked before was deleted and another one made for
        // the same MAC address: that check is over, and its place in the
        // schedule goes with it, or the new check would stand there twice.
        finish(mac, Outcome::Gone, nullptr, Reply());
        schedule.erase(std::remove(schedule.begin(), schedule.end(), mac), schedule.end());
        running = checks.find(mac);
    }
    if (running != checks.end()) {
        if (reply.ip == running->at)
            return;
        for (const Claimant& claimant : qAsConst(running->claimants)) {
            if (claimant.address == reply.ip)
                return;
        }
        if (running->claimants.size() >= MaxClaimants) {
            endpoint->reportDroppedReply(QStringLiteral("move claims"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: "
                                                        "%4 other addresses claim it already")
                                             .arg(mac, addressText(running->at), addressText(reply.ip))
                                             .arg(MaxClaimants));
            return;
        }
        addClaimant(*running, reply);
        // Asked at once: a claimant that joins late has fewer asks in this
        // round, yet a real supply answers the first.
        ask(*running, reply.ip);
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
    schedule.push_back(mac);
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
}

void RaylinkMoveCheck::newDiscovery()
{
    conflictsReported.clear();
}

void RaylinkMoveCheck::startRound(Check& check)
{
    check.atAnswered = false;
    for (Claimant& claimant : check.claimants)
        claimant.answered = false;
    // Answers still owed from an earlier round are still known for what
    // they are when they come.
    for (AskedAddress& asked : check.asked)
        asked.macs.clear();
    check.dropMark = endpoint->receiveDropMark();
    check.probes = 0;
    probe(check);
    check.nextStepMs = clock.elapsed() + StepMs;
}

void RaylinkMoveCheck::probe(Check& check)
{
    ++check.probes;
    // A supply entered by hand without an address has none to ask.
    if (!check.atAnswered && check.at != 0)
        ask(check, check.at);
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        // A supply still answering at the claimed address refuses the claim;
        // otherwise the claimant is asked until it answers, and, where a
        // known supply had its address, as long as that one stays silent.
        if (holderAnswered(check, claimant.address))
            continue;
        if (!claimant.answered || holderAt(check, claimant.address))
            ask(check, claimant.address);
    }
}

void RaylinkMoveCheck::ask(Check& check, quint32 address)
{
    ++check.asked[address].owed;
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

void RaylinkMoveCheck::step()
{
    while (!schedule.empty()) {
        const QString mac = schedule.front();
        const auto check = checks.find(mac);
        if (check == checks.end()) {
            schedule.pop_front();
            continue;
        }
        if (check->nextStepMs > clock.elapsed())
            break;
        schedule.pop_front();
        if (!check->device) {
            finish(mac, Outcome::Gone, nullptr, Reply());
        } else if (check->probes < ProbesPerRound) {
            probe(*check);
            check->nextStepMs += StepMs;
            schedule.push_back(mac);
        } else {
            decide(mac);
        }
    }
    armTimer();
}

void RaylinkMoveCheck::decide(const QString& mac)
{
    Check& check = checks[mac];
    const QString at = addressText(check.at);
    if (endpoint->droppedSince(check.dropMark)) {
        if (check.round < MaxRounds) {
            ++check.round;
            qCDebug(lcRaylink).noquote()
                << QStringLiteral("Raylink: datagrams were dropped while checking %1; checking again").arg(mac);
            startRound(check);
            schedule.push_back(mac);
            return;
        }
        for (const Claimant& claimant : qAsConst(check.claimants)) {
            endpoint->reportDroppedReply(QStringLiteral("move undecided"),
                                         QStringLiteral("Raylink: dropped discovery reply moving %1 from %2 to %3: "
                                                        "datagrams were lost while checking")
                                             .arg(mac, at, addressText(claimant.address)));
        }
        finish(mac, Outcome::Undecided, nullptr, Reply());
        return;
    }

    QVector<quint32> answering;
    if (check.atAnswered)
        answering.append(check.at);
    const Claimant* found = nullptr;
    const Claimant* home = nullptr;
    for (const Claimant& claimant : qAsConst(check.claimants)) {
        if (!claimant.answered || holderAnswered(check, claimant.address))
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
    while (!schedule.empty() && !checks.contains(schedule.front()))
        schedule.pop_front();
    if (schedule.empty()) {
        timer.stop();
        return;
    }
    const qint64 due = checks.constFind(schedule.front())->nextStepMs;
    timer.start(int(qMax<qint64>(due - clock.elapsed(), 0)));
}

} // namespace ZRRigcore
