/*
 * Redirects the process's home and XDG folders into a temporary directory by changing environment
 * variables, so it has to run before anything reads them.
 */
#include "testenvironment.h"

#include <QStandardPaths>

namespace Verdalo {
namespace Testing {

TestEnvironment::TestEnvironment()
    : home(QDir::tempPath() + QStringLiteral("/verdalo-test-home-XXXXXX"))
{
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    // A platform already chosen in the environment is kept, so a test can still be run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace Testing
} // namespace Verdalo
