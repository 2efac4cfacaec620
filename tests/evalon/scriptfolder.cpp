/*
 * Keeps script files in a QTemporaryDir, which goes away with the object; writing an existing name
 * replaces its content, and text is stored as UTF-8.
 */
#include "scriptfolder.h"

#include <QFile>

ScriptFolder::ScriptFolder() = default;

QDir ScriptFolder::dir() const
{
    return QDir(folder.path());
}

QString ScriptFolder::write(const QString& name, const QString& text)
{
    const QString full = path(name);
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    return full;
}

QString ScriptFolder::path(const QString& name) const
{
    return dir().absoluteFilePath(name);
}
