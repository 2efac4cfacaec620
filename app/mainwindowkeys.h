/*
 * Gives the main window's setting keys one spelling that reading and writing code can share.
 */
#ifndef VERDALO_MAINWINDOWKEYS_H
#define VERDALO_MAINWINDOWKEYS_H

#include <QString>

// The settings the main window reads and writes, with their defaults.
namespace MainWindowKeys {

// The strings are looked up exactly as written, so changing one would leave values stored under
// the old name unread.
const QString WindowGeometry = QStringLiteral("window_geometry");
const QString ButtonIndex = QStringLiteral("BUTTON_INDEX");
const QString BeforeAppClose = QStringLiteral("BEFORE_APP_CLOSE");
const QString TimerInterval = QStringLiteral("timer_interval");
const int DefaultTimerInterval = 50;
const QString DmxFullRange = QStringLiteral("dmx_full_range");
const QString FilePath = QStringLiteral("filepath");
const QString ScriptsMajor = QStringLiteral("ScriptsMajor");
const QString ScriptsMinor = QStringLiteral("ScriptsMinor");
const QString ScriptsBuild = QStringLiteral("ScriptsBuild");

} // namespace MainWindowKeys

#endif
