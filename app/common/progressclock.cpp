/*
 * Answers the time from the installed clock or else from a process-wide monotonic timer.
 */
#include "common/progressclock.h"

#include <QElapsedTimer>

namespace Verdalo {

namespace {

ProgressClock* installedClock = nullptr;

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    // Started by the first reading, so that one is about 0.
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

ProgressClock::~ProgressClock()
{
    // A clock already replaced by another must not uninstall its successor.
    if (installedClock == this)
        installedClock = nullptr;
}

qint64 ProgressClock::nowMs()
{
    return installedClock ? installedClock->elapsedMs() : monotonicMs();
}

ProgressClock* ProgressClock::install(ProgressClock* clock)
{
    ProgressClock* previous = installedClock;
    installedClock = clock;
    return previous;
}

} // namespace Verdalo
