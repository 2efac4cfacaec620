/*
 * Defines the category object behind lcApp, whose messages logging rules select as verdalo.app.
 */
#include "common/applogging.h"

Q_LOGGING_CATEGORY(lcApp, "verdalo.app")
