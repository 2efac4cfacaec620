#ifndef EVALON_EVALONLOGGING_H
#define EVALON_EVALONLOGGING_H

#include <QLoggingCategory>

// The console's diagnostic lines; a script that cannot be run is a warning.
Q_DECLARE_LOGGING_CATEGORY(lcEvalon)

#endif
