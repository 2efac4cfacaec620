/*
 * Reads the stored tick and replaces an unusable value with the default.
 */
#include "common/storedtimerinterval.h"

#include "common/settingskeys.h"

#include <QSettings>

namespace {

// The range the Options dialog offers for the tick.
const int MinTimerInterval = 24;
const int MaxTimerInterval = 500;

} // namespace

int storedTimerInterval(const QSettings& settings)
{
    bool isNumber = false;
    const int interval =
        settings.value(MainWindowKeys::TimerInterval, MainWindowKeys::DefaultTimerInterval).toInt(&isNumber);
    // Both limits are themselves accepted. A value outside is not moved to the nearest limit: 23
    // and 501 both load as 50.
    if (!isNumber || interval < MinTimerInterval || interval > MaxTimerInterval)
        return MainWindowKeys::DefaultTimerInterval;
    return interval;
}

int storedTimerInterval()
{
    return storedTimerInterval(QSettings());
}
