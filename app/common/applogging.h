#ifndef VERDALO_APPLOGGING_H
#define VERDALO_APPLOGGING_H

#include <QLoggingCategory>

// The program's own diagnostic lines; failures (a file that cannot be
// written, a command that was not sent) are warnings.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

#endif
