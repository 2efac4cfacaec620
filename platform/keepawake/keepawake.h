#ifndef VERDALO_KEEPAWAKE_H
#define VERDALO_KEEPAWAKE_H

namespace Verdalo {

// Keeps the computer and its display from going to sleep while a device
// needs an unbroken link. keepAwake(true) takes the requirement, false gives
// it up; callers decide when. The default backend asks the login manager for
// an inhibitor over D-Bus; a test installs a recorder instead.
class KeepAwake
{
public:
    virtual ~KeepAwake();

    static void keepAwake(bool on);

    // Installs a backend for the whole process and returns the one it
    // replaces (null for the default). Null restores the default. The caller
    // keeps ownership.
    static KeepAwake* install(KeepAwake* backend);

protected:
    virtual void setAwake(bool on) = 0;
};

} // namespace Verdalo

#endif
