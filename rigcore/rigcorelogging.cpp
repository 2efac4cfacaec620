/*
 * Defines the two logging categories whose names the filter rules match.
 */
#include "rigcorelogging.h"

namespace ZRRigcore {

Q_LOGGING_CATEGORY(lcRigcore, "verdalo.rigcore")
Q_LOGGING_CATEGORY(lcRaylink, "verdalo.raylink")

} // namespace ZRRigcore
