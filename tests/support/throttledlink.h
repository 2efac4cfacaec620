#ifndef VERDALO_TESTS_THROTTLEDLINK_H
#define VERDALO_TESTS_THROTTLEDLINK_H

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace Verdalo {
namespace Testing {

// A link that takes datagrams more slowly than a program hands them over,
// as a real network interface does, inside the private namespace of
// tests/support/netns-run: the interface's queue is limited to a rate, and
// the socket's send buffer fills while it drains. Everything queued is
// taken in the end, nothing is dropped by the queue.
//
// An address on veth0's network is fixed to veth1's hardware address: its
// datagrams leave by veth0 and are received by veth1, which keeps only
// their count. Outside the private namespace nothing is changed and every
// call fails.
class ThrottledLink
{
public:
    // Limits what leaves device (lo, veth0) to rate (as the system's
    // traffic control writes it: "100mbit", "2gbit"). The queue holds
    // queueBytes, which a test makes larger than what it sends at once.
    static bool throttle(const QString& device, const QString& rate, const QString& queueBytes = QStringLiteral("64mb"));
    // Takes the limit off again.
    static bool lift(const QString& device);
    // Datagrams to address (on 10.0.0.0/24) go to veth1.
    static bool routeToVeth1(const QHostAddress& address);
    // Bytes veth1 has received so far (a segmented message counts as one
    // packet there, but its bytes are all of its datagrams' bytes);
    // negative when unreadable.
    static qint64 bytesReceivedByVeth1();
    // Packets the limit on device dropped so far; negative when unreadable.
    static qint64 packetsDroppedBy(const QString& device);

private:
    // Runs the system tool with the arguments and keeps its output; false
    // when it failed or may not run here.
    static bool run(const QString& tool, const QStringList& arguments, QString* output = nullptr);
};

} // namespace Testing
} // namespace Verdalo

#endif
