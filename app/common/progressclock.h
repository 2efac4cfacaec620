#ifndef VERDALO_PROGRESSCLOCK_H
#define VERDALO_PROGRESSCLOCK_H

#include <QtGlobal>

namespace Verdalo {

// The clock by which the progress dialog spaces out its repaints. The
// default reads the monotonic clock; a test installs one that it moves by
// hand, so that what a run repaints does not depend on the machine's speed.
class ProgressClock
{
public:
    virtual ~ProgressClock();

    // Milliseconds from a fixed start, never going back, through the
    // installed clock.
    static qint64 nowMs();

    // Installs a clock for the whole process and returns the one it
    // replaces (null when the default was in place). Passing null restores
    // the default. The caller keeps ownership.
    static ProgressClock* install(ProgressClock* clock);

protected:
    virtual qint64 elapsedMs() const = 0;
};

} // namespace Verdalo

#endif
