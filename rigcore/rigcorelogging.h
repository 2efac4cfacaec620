#ifndef ZRRIGCORE_RIGCORELOGGING_H
#define ZRRIGCORE_RIGCORELOGGING_H

#include <QLoggingCategory>

// The device library's diagnostic lines, by part, so that an installer can
// trace one part in the field (QT_LOGGING_RULES="verdalo.raylink.debug=true")
// without the rest. Failures (a bind, a write, a dropped reply) are
// warnings; the rest is debug output, which the release program switches
// off (see app/main.cpp).
namespace ZRRigcore {
Q_DECLARE_LOGGING_CATEGORY(lcRigcore)
Q_DECLARE_LOGGING_CATEGORY(lcRaylink)
}

#endif
