/*
 * Keeps the folder of the last chosen file in the application settings, with the home folder
 * standing in while none is stored.
 */
#include "lastfilefolder.h"

#include "settingskeys.h"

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
    QSettings().setValue(MainWindowKeys::FilePath, QFileInfo(chosenFile).absolutePath());
}
