#ifndef VERDALO_TESTS_RDMLINE_H
#define VERDALO_TESTS_RDMLINE_H

#include "rdmresponder.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace Verdalo {
namespace Testing {

// The DMX line behind the simulated widget with its RDM responders. A
// request reaches every responder; their replies meet on the line as a
// wired AND of their bytes, so identical replies arrive intact and others
// garbled, now and then into a UID nobody has. It counts the requests by
// kind.
class RdmLine
{
public:
    RdmResponder& add(quint64 uid, RdmResponder::Kind kind = RdmResponder::Good);
    int responderCount() const { return int(responders.size()); }
    RdmResponder& responder(int index) { return *responders.at(size_t(index)); }
    void clear() { responders.clear(); }

    // Noise on the line answers every discovery request, whoever is there.
    void setEveryDiscoveryGarbled(bool on) { garbled = on; }
    // The first discovery replies that collide arrive as the clean reply of
    // this UID instead (0: never).
    void setPhantomOnFirstCollision(quint64 uid) { phantom = uid; }

    // The bytes that come back for a request the widget put on the line
    // (with its start code); empty when nobody answers.
    QByteArray request(const QByteArray& message, bool discovery);

    int discoveryRequests() const { return branches; }
    int muteRequests() const { return mutes; }
    int unMuteRequests() const { return unMutes; }
    int otherRequests() const { return others; }
    void resetCounts() { branches = mutes = unMutes = others = 0; }

    static QByteArray wiredAnd(const QList<QByteArray>& replies);

private:
    QByteArray discover(const QByteArray& message);

    std::vector<std::unique_ptr<RdmResponder>> responders;
    bool garbled = false;
    quint64 phantom = 0;
    int branches = 0;
    int mutes = 0;
    int unMutes = 0;
    int others = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
