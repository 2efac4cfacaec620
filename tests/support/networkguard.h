#ifndef VERDALO_TESTS_NETWORKGUARD_H
#define VERDALO_TESTS_NETWORKGUARD_H

#include <QStringList>

namespace Verdalo {
namespace Testing {

// The device library broadcasts as soon as it is created. Tests must run
// inside the private namespace that tests/support/netns-run sets up, where
// the only interfaces are lo, veth0 and veth1; anywhere else the check
// refuses to let the test go on.
class NetworkGuard
{
public:
    static QStringList unexpectedInterfaces();
    static bool insidePrivateNamespace();
    // Prints why and ends the process with a failure when outside.
    static void requirePrivateNamespace();
};

} // namespace Testing
} // namespace Verdalo

#endif
