#ifndef VERDALO_OVERRIDECURSORGUARD_H
#define VERDALO_OVERRIDECURSORGUARD_H

#include <Qt>

// Shows an application-wide cursor for its own lifetime and takes back
// exactly the one it pushed, on every way out of the scope. The override
// cursors form a stack that others push too: an extra restore would pop
// the cursor of an operation that is still running.
class OverrideCursorGuard
{
public:
    explicit OverrideCursorGuard(Qt::CursorShape shape);
    ~OverrideCursorGuard();

    OverrideCursorGuard(const OverrideCursorGuard&) = delete;
    OverrideCursorGuard& operator=(const OverrideCursorGuard&) = delete;
};

#endif
