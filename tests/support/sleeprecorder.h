#ifndef VERDALO_TESTS_SLEEPRECORDER_H
#define VERDALO_TESTS_SLEEPRECORDER_H

#include "sleeper.h"

#include <QList>

namespace Verdalo {
namespace Testing {

// Stands in for the process-wide sleeper while it lives: every fixed wait is
// recorded and returns at once, so a test can check the waits a device
// operation asked for without spending them.
class SleepRecorder : public Sleeper
{
public:
    SleepRecorder();
    ~SleepRecorder() override;

    QList<int> waits() const { return recorded; }
    int totalMs() const;
    void clear() { recorded.clear(); }

protected:
    void sleepMs(int ms) override;

private:
    Sleeper* previous;
    QList<int> recorded;
};

} // namespace Testing
} // namespace Verdalo

#endif
