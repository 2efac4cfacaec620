/*
 * Compares the interfaces the process can see with a fixed list of names and ends the process when
 * the surroundings do not match. The guard has to run before a test creates anything that sends.
 */
#include "networkguard.h"

#include <QNetworkInterface>

#include <cstdio>
#include <cstdlib>

namespace Verdalo {
namespace Testing {

QStringList NetworkGuard::unexpectedInterfaces()
{
    static const QStringList allowed = {QStringLiteral("lo"), QStringLiteral("veth0"), QStringLiteral("veth1")};
    QStringList unexpected;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!allowed.contains(iface.name()))
            unexpected.append(iface.name());
    }
    return unexpected;
}

bool NetworkGuard::insidePrivateNamespace()
{
    const QNetworkInterface veth0 = QNetworkInterface::interfaceFromName(QStringLiteral("veth0"));
    // A namespace holding nothing but lo has no unexpected interface either, so veth0 must exist
    // too.
    return unexpectedInterfaces().isEmpty() && veth0.isValid();
}

void NetworkGuard::requirePrivateNamespace()
{
    if (insidePrivateNamespace())
        return;
    // The list in the message is empty when the missing veth0 was the sole reason.
    std::fprintf(stderr,
                 "Refusing to run: this test must run inside tests/support/netns-run "
                 "(unexpected interfaces: %s)\n",
                 qPrintable(unexpectedInterfaces().join(QStringLiteral(", "))));
    std::exit(77);
}

} // namespace Testing
} // namespace Verdalo
