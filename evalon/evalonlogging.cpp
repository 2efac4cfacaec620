/*
 * Defines the logging category that the console's messages are filed under.
 */
#include "evalonlogging.h"

Q_LOGGING_CATEGORY(lcEvalon, "verdalo.evalon")
