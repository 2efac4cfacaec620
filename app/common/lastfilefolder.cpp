#include "common/lastfilefolder.h"

#include "common/settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString LastFileFolder::folder()
{
    const QString folder = QSettings().value(MainWindowKeys::FilePath).toString();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void LastFileFolder::remember(const QString& chosenFile)
{
    const QString folder = QFileInfo(chosenFile).absolutePath();
    QSettings settings;
    // Any value set, even the stored one, makes the store rewrite its file
    // (and wait for the disk) when it goes; saving again into the same
    // folder changes nothing.
    if (settings.value(MainWindowKeys::FilePath).toString() == folder)
        return;
    settings.setValue(MainWindowKeys::FilePath, folder);
}
