#ifndef VERDALO_TESTS_EVALON_SCRIPTFOLDER_H
#define VERDALO_TESTS_EVALON_SCRIPTFOLDER_H

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary folder to hold script files for one test.
class ScriptFolder
{
public:
    ScriptFolder();
    QDir dir() const;
    // Writes the file and returns its full path.
    QString write(const QString& name, const QString& text);
    QString path(const QString& name) const;

private:
    QTemporaryDir folder;
};

#endif
