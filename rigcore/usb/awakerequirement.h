#ifndef ZRRIGCORE_AWAKEREQUIREMENT_H
#define ZRRIGCORE_AWAKEREQUIREMENT_H

#include "rigcoreexport.h"

namespace ZRRigcore {

// One device's share in keeping the computer awake. The computer is kept
// awake while any device holds its share and released only when the last
// share goes, so one device's disconnect never lets the computer sleep under
// another that is still connected.
class RIGCORE_EXPORT AwakeRequirement
{
public:
    AwakeRequirement() = default;
    ~AwakeRequirement();
    AwakeRequirement(const AwakeRequirement&) = delete;
    AwakeRequirement& operator=(const AwakeRequirement&) = delete;

    void hold();
    void release();

private:
    static int holders;
    bool held = false;
};

} // namespace ZRRigcore

#endif
