#ifndef VERDALO_LOGINDKEEPAWAKE_H
#define VERDALO_LOGINDKEEPAWAKE_H

#include "keepawake.h"

#include <QDBusUnixFileDescriptor>

namespace Verdalo {

// The login manager's inhibitor lock: sleep and idle are blocked while the
// lock's file descriptor is held, and released by closing it. Without a
// login manager on the system bus the requirement is only logged.
class LogindKeepAwake : public KeepAwake
{
protected:
    void setAwake(bool on) override;

private:
    QDBusUnixFileDescriptor inhibitor;
};

} // namespace Verdalo

#endif
