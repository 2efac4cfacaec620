#include "common/waits.h"

#include "sleeper.h"

#include <QtGlobal>

#include <limits>

namespace {

const int ProgrammingWaitMs = 2500;
const int ResetWaitMs = 2500;
const int OneSecondMs = 1000;

} // namespace

int msleep(int ms)
{
    Verdalo::Sleeper::wait(ms);
    return 0;
}

void sleepProgramming()
{
    Verdalo::Sleeper::wait(ProgrammingWaitMs);
}

void sleepAfterReset()
{
    Verdalo::Sleeper::wait(ResetWaitMs);
}

void sleepOneSecond()
{
    Verdalo::Sleeper::wait(OneSecondMs);
}

void sleepSeconds(int seconds)
{
    // Computed wide so that a huge count cannot overflow into a negative
    // (and therefore skipped) or undefined wait.
    const qint64 ms = qint64(seconds) * OneSecondMs;
    Verdalo::Sleeper::wait(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
}
