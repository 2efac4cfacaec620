/*
 * Passes the static keepAwake call on to the installed backend, or to a login-manager backend that
 * is built on first use.
 */
#include "keepawake.h"

#include "logindkeepawake.h"

namespace Verdalo {

namespace {
KeepAwake* currentBackend = nullptr;

KeepAwake& defaultBackend()
{
    static LogindKeepAwake backend;
    return backend;
}
} // namespace

KeepAwake::~KeepAwake()
{
    // Without this, destroying an installed backend would leave a dangling pointer for the next
    // keepAwake.
    if (currentBackend == this)
        currentBackend = nullptr;
}

void KeepAwake::keepAwake(bool on)
{
    KeepAwake* backend = currentBackend ? currentBackend : &defaultBackend();
    backend->setAwake(on);
}

KeepAwake* KeepAwake::install(KeepAwake* backend)
{
    KeepAwake* previous = currentBackend;
    currentBackend = backend;
    return previous;
}

} // namespace Verdalo
