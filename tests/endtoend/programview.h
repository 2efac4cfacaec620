#ifndef VERDALO_TESTS_PROGRAMVIEW_H
#define VERDALO_TESTS_PROGRAMVIEW_H

#include "supplyconfig.h"

#include <QCoreApplication>
#include <QString>

// The settings scope the main window gives the program; a test that builds
// the controller manager without the window sets it itself, so both read
// the same store.
inline void enterProgramSettingsScope()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
}

// How the controller bar names a simulated Raylink supply: its name and its
// address.
inline QString listedText(const Verdalo::Testing::SupplyConfig& config)
{
    return QStringLiteral("%1   IP: %2").arg(QString::fromLatin1(config.name), config.address.toString());
}

#endif
