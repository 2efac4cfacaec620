/*
 * Installs itself on construction and puts the earlier backend back on destruction, so nested
 * recorders must end in reverse order.
 */
#include "keepawakerecorder.h"

namespace Verdalo {
namespace Testing {

KeepAwakeRecorder::KeepAwakeRecorder()
    : previous(KeepAwake::install(this))
{
}

KeepAwakeRecorder::~KeepAwakeRecorder()
{
    KeepAwake::install(previous);
}

void KeepAwakeRecorder::setAwake(bool on)
{
    recorded.append(on);
}

} // namespace Testing
} // namespace Verdalo
