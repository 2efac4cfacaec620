#ifndef VERDALO_TESTS_MANUALPROGRESSCLOCK_H
#define VERDALO_TESTS_MANUALPROGRESSCLOCK_H

#include "common/progressclock.h"

namespace Verdalo {
namespace Testing {

// Stands in for the progress dialog's clock while it lives: time stands
// still until the test moves it, so which steps repaint the dialog does not
// depend on how fast the machine runs the test.
class ManualProgressClock : public ProgressClock
{
public:
    ManualProgressClock() : previous(install(this)) {}
    ~ManualProgressClock() override { install(previous); }

    void advance(qint64 ms) { now += ms; }

protected:
    qint64 elapsedMs() const override { return now; }

private:
    ProgressClock* previous;
    qint64 now = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
