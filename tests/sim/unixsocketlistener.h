#ifndef VERDALO_TESTS_UNIXSOCKETLISTENER_H
#define VERDALO_TESTS_UNIXSOCKETLISTENER_H

#include <QString>

namespace Verdalo {
namespace Testing {

// A listening Unix stream socket at path, for simulated devices that must
// control exactly when they accept and read; -1 when it cannot be made.
int listenOnUnixSocket(const QString& path, int backlog);

} // namespace Testing
} // namespace Verdalo

#endif
