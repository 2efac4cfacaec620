#ifndef VERDALO_TESTS_PROGRAMSETTINGSSCOPE_H
#define VERDALO_TESTS_PROGRAMSETTINGSSCOPE_H

#include <QCoreApplication>

namespace Verdalo {
namespace Testing {

// The settings scope the main window gives the program. Code that writes
// settings before a window is built, or builds the controller manager
// without one, sets it itself, so that both read the same store.
inline void enterProgramSettingsScope()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
}

} // namespace Testing
} // namespace Verdalo

#endif
