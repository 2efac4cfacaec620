#ifndef VERDALO_TESTS_PROGRAMVIEW_H
#define VERDALO_TESTS_PROGRAMVIEW_H

#include "programsettingsscope.h"
#include "supplyconfig.h"

#include <QCoreApplication>
#include <QString>

using Verdalo::Testing::enterProgramSettingsScope;

// How the controller bar names a simulated Raylink supply: its name and its
// address.
inline QString listedText(const Verdalo::Testing::SupplyConfig& config)
{
    return QStringLiteral("%1   IP: %2").arg(QString::fromLatin1(config.name), config.address.toString());
}

#endif
