/*
 * Reads a script in one pass; text mode turns CRLF line ends into single newlines.
 */
#include "scriptfile.h"

#include <QFile>
#include <QTextStream>

bool ScriptFile::read(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    text = stream.readAll();
    file.close();
    return true;
}
