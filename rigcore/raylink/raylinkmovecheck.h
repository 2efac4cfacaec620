#ifndef ZRRIGCORE_RAYLINKMOVECHECK_H
#define ZRRIGCORE_RAYLINKMOVECHECK_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace ZRRigcore {

class RaylinkDevice;

// Holds back a discovery reply that would move a known supply to another
// address until the supply's old address has had time to answer. Any host
// can send a reply with a supply's MAC address from its own address; only
// a supply that really moved leaves its old address silent. The factory
// asks the old address with a Discover of its own when a check starts, and
// tells the check of every reply that comes from the old address.
//
// A check lasts the wait from its start whatever happens meanwhile, so that
// the answer to its own Discover is still known for what it is when it
// arrives after the supply's answer to a broadcast. Every check has the
// same wait, so the checks end in the order they started: one timer serves
// all of them.
class RaylinkMoveCheck : public QObject
{
    Q_OBJECT

public:
    // Supplies answer a Discover within milliseconds; the wait leaves a busy
    // supply ample time.
    static constexpr int WaitMs = 2000;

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

    enum class Proposal {
        // A new check: the old address is to be asked now.
        Started,
        // A check was already running: this reply waits in its place.
        Waiting,
        // The old address answered during the running check, or another
        // reply claims another address for the supply: no move.
        Refused,
    };

    struct OldAddressAnswer
    {
        // A move to this address was waiting and is off (0: none was).
        quint32 refusedMove = 0;
        // The reply answers the check's own Discover after the supply has
        // already been heard in this discovery: it is not to be taken again.
        bool answersCheck = false;
    };

    // Called with the device and the reply that moves it, once the wait is
    // over and the old address has stayed silent.
    using Follow = std::function<void(RaylinkDevice* device, const Reply& reply)>;

    explicit RaylinkMoveCheck(Follow follow, QObject* parent = nullptr);

    // A reply, sent from the address it names, that would move the device
    // away from the address it has.
    Proposal propose(RaylinkDevice* device, const Reply& reply);
    // A reply with the device's MAC address came from the device's address;
    // alreadyHeard: the device has taken a reply in this discovery.
    OldAddressAnswer answeredFromOldAddress(const RaylinkDevice* device, bool alreadyHeard);

private:
    struct Check
    {
        qint64 endsAtMs = 0;
        bool movePending = false;
        bool oldAddressAnswered = false;
        // Answers to the check's own Discover not yet seen.
        int answersOwed = 1;
        Reply move;
    };

    void endDueChecks();
    void armTimer();

    Follow follow;
    QElapsedTimer clock;
    QTimer timer;
    QHash<const RaylinkDevice*, Check> checks;
    std::deque<RaylinkDevice*> startOrder;
};

} // namespace ZRRigcore

#endif
