#ifndef VERDALO_TESTS_AUTOUPDATETOOLTESTACCESS_H
#define VERDALO_TESTS_AUTOUPDATETOOLTESTACCESS_H

#include "autoupdatetool.h"

namespace ZRCommonUtils {

// Shortens a tool's fetch time limit, so tests of a silent server need not
// sit out the full ten seconds.
class AutoUpdateToolTestAccess
{
public:
    static void setBusyTimeout(AutoUpdateTool& tool, int ms) { tool.busyTimeoutMs = ms; }
};

} // namespace ZRCommonUtils

#endif
