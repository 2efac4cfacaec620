#ifndef VERDALO_STOREDTIMERINTERVAL_H
#define VERDALO_STOREDTIMERINTERVAL_H

class QSettings;

// The effect tick in milliseconds as stored in the settings. The file can be
// edited by hand: a value that is no number, or lies outside what the
// Options dialog offers, would flood the supply with frames or stop the
// output, so it loads as the default instead.
int storedTimerInterval(const QSettings& settings);
int storedTimerInterval();

#endif
