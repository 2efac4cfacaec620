/*
 * Asks QSettings for its status when the file is first loaded and again after a write, and turns a
 * failure into a warning and a return value.
 */
#include "mainwindow/settingsfile.h"

#include "common/applogging.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

namespace SettingsFile {

bool keepUnreadableAside()
{
    QString path;
    {
        // The inner scope destroys this object before the file is renamed, so that nothing here
        // still holds the settings open.
        QSettings settings;
        path = settings.fileName();
        if (!QFile::exists(path) || settings.status() == QSettings::NoError)
            return false;
    }
    QString kept = path + QStringLiteral(".unreadable");
    // QFile::rename() does not overwrite, so a name already taken would make it fail.
    if (QFile::exists(kept))
        kept += QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss-zzz"));
    if (QFile::rename(path, kept)) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("Settings file could not be read: %1; kept as %2, defaults are used").arg(path, kept);
    } else {
        qCWarning(lcApp).noquote()
            << QStringLiteral("Settings file could not be read: %1; it could not be kept aside, defaults are used")
                   .arg(path);
    }
    return true;
}

bool reportUnwritten(QSettings& settings)
{
    // QSettings may put off writing, so its status tells about the write only after sync().
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcApp).noquote() << "Unable to write file:" << settings.fileName();
    return false;
}

} // namespace SettingsFile
