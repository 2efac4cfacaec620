#include "raylink/raylinkmovecheck.h"

#include <utility>

namespace ZRRigcore {

RaylinkMoveCheck::RaylinkMoveCheck(Follow followMove, QObject* parent)
    : QObject(parent)
    , follow(std::move(followMove))
{
    clock.start();
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RaylinkMoveCheck::endDueChecks);
}

RaylinkMoveCheck::Proposal RaylinkMoveCheck::propose(RaylinkDevice* device, const Reply& reply)
{
    auto running = checks.find(device);
    if (running == checks.end()) {
        Check check;
        check.endsAtMs = clock.elapsed() + WaitMs;
        check.movePending = true;
        check.move = reply;
        checks.insert(device, check);
        startOrder.push_back(device);
        armTimer();
        return Proposal::Started;
    }
    // Two hosts claiming the supply at once, or one claim after the old
    // address was heard: neither is followed.
    if (running->oldAddressAnswered || (running->movePending && running->move.ip != reply.ip)) {
        running->movePending = false;
        return Proposal::Refused;
    }
    // The same address again (a supply repeats its reply): the latest
    // fields are the ones to take.
    running->movePending = true;
    running->move = reply;
    return Proposal::Waiting;
}

RaylinkMoveCheck::OldAddressAnswer RaylinkMoveCheck::answeredFromOldAddress(const RaylinkDevice* device,
                                                                           bool alreadyHeard)
{
    OldAddressAnswer answer;
    auto running = checks.find(device);
    if (running == checks.end())
        return answer;
    running->oldAddressAnswered = true;
    if (running->movePending) {
        answer.refusedMove = running->move.ip;
        running->movePending = false;
    }
    // The supply answers a broadcast and the check's own Discover alike: of
    // its two answers only one is a reply of this discovery.
    if (alreadyHeard && running->answersOwed > 0) {
        --running->answersOwed;
        answer.answersCheck = true;
    }
    return answer;
}

void RaylinkMoveCheck::endDueChecks()
{
    const qint64 now = clock.elapsed();
    while (!startOrder.empty()) {
        RaylinkDevice* device = startOrder.front();
        const auto check = checks.constFind(device);
        if (check != checks.constEnd() && check->endsAtMs > now)
            break;
        startOrder.pop_front();
        if (check == checks.constEnd())
            continue;
        const Check ended = *check;
        checks.erase(check);
        // Following a move runs the program's handlers, which may start a
        // discovery: the check is gone before that.
        if (ended.movePending)
            follow(device, ended.move);
    }
    armTimer();
}

void RaylinkMoveCheck::armTimer()
{
    if (startOrder.empty() || timer.isActive())
        return;
    const auto first = checks.constFind(startOrder.front());
    const qint64 remaining = first == checks.constEnd() ? 0 : first->endsAtMs - clock.elapsed();
    timer.start(int(qMax<qint64>(remaining, 0)));
}

} // namespace ZRRigcore
