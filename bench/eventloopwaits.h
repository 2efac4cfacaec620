#ifndef VERDALO_BENCH_EVENTLOOPWAITS_H
#define VERDALO_BENCH_EVENTLOOPWAITS_H

#include "raylinksimulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

// Lets the simulated controllers read what has arrived, until nothing more
// comes in, then forgets it, so the next timed round starts from an empty
// network.
inline void drain(Verdalo::Testing::RaylinkSimulator& network)
{
    int before = -1;
    while (network.countOfType(-1) != before) {
        before = network.countOfType(-1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    network.clearDatagrams();
}

// Runs the event loop until done() or the deadline; false when the deadline
// came first.
template<typename Condition>
bool runUntil(Condition done, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

#endif
