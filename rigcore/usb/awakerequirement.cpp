/*
 * Counts shares across the process and calls the platform only when that count leaves or returns
 * to zero.
 */
#include "usb/awakerequirement.h"

#include "keepawake.h"

namespace ZRRigcore {

int AwakeRequirement::holders = 0;

AwakeRequirement::~AwakeRequirement()
{
    release();
}

void AwakeRequirement::hold()
{
    // A repeated hold adds no share, so one release undoes it.
    if (held)
        return;
    held = true;
    if (holders++ == 0)
        Verdalo::KeepAwake::keepAwake(true);
}

void AwakeRequirement::release()
{
    if (!held)
        return;
    held = false;
    if (--holders == 0)
        Verdalo::KeepAwake::keepAwake(false);
}

} // namespace ZRRigcore
