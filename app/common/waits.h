#ifndef VERDALO_WAITS_H
#define VERDALO_WAITS_H

// Fixed waits of the controller manager and the frames. Fixtures need these
// pauses after programming and reset commands; each blocks the calling
// thread without processing events, so timer ticks, socket replies and
// repaints wait until it returns. All of them go through the process-wide
// sleeper, so tests record them instead of spending the time. A wait of
// 0 ms or less waits nothing.

// Waits ms milliseconds; always returns 0.
int msleep(int ms);

// After a DMX address or setting was programmed into a fixture: 2.5 s.
void sleepProgramming();

// After a fixture reset command: 2.5 s.
void sleepAfterReset();

// After fixtures were put into advanced mode: 1 s.
void sleepOneSecond();

// seconds × 1000 ms.
void sleepSeconds(int seconds);

#endif
