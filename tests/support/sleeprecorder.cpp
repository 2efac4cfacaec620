/*
 * Swaps itself in as the installed sleeper, collects requested waits in a list without waiting,
 * and restores the former sleeper on destruction.
 */
#include "sleeprecorder.h"

namespace Verdalo {
namespace Testing {

SleepRecorder::SleepRecorder()
    : previous(Sleeper::install(this))
{
}

SleepRecorder::~SleepRecorder()
{
    Sleeper::install(previous);
}

int SleepRecorder::totalMs() const
{
    int total = 0;
    for (int ms : recorded)
        total += ms;
    return total;
}

void SleepRecorder::sleepMs(int ms)
{
    recorded.append(ms);
}

} // namespace Testing
} // namespace Verdalo
