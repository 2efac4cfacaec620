/*
 * Sends each wait above 0 ms to the installed sleeper, or to QThread::msleep when none is
 * installed; a sleeper destroyed while in place unregisters itself, which brings the default back.
 */
#include "sleeper.h"

#include <QThread>

namespace Verdalo {

namespace {
Sleeper* currentSleeper = nullptr;
}

Sleeper::~Sleeper()
{
    if (currentSleeper == this)
        currentSleeper = nullptr;
}

void Sleeper::wait(int ms)
{
    if (ms <= 0)
        return;
    if (currentSleeper) {
        currentSleeper->sleepMs(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

Sleeper* Sleeper::install(Sleeper* sleeper)
{
    Sleeper* previous = currentSleeper;
    currentSleeper = sleeper;
    return previous;
}

Sleeper* Sleeper::installed()
{
    return currentSleeper;
}

} // namespace Verdalo
