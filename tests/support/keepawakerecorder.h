#ifndef VERDALO_TESTS_KEEPAWAKERECORDER_H
#define VERDALO_TESTS_KEEPAWAKERECORDER_H

#include "keepawake.h"

#include <QList>

namespace Verdalo {
namespace Testing {

// Stands in for the keep-awake backend while it lives: each request is
// recorded, none reaches the system.
class KeepAwakeRecorder : public KeepAwake
{
public:
    KeepAwakeRecorder();
    ~KeepAwakeRecorder() override;

    QList<bool> requests() const { return recorded; }
    bool held() const { return !recorded.isEmpty() && recorded.last(); }
    void clear() { recorded.clear(); }

protected:
    void setAwake(bool on) override;

private:
    KeepAwake* previous;
    QList<bool> recorded;
};

} // namespace Testing
} // namespace Verdalo

#endif
