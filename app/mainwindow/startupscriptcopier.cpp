/*
 * Compares program versions and copies scripts that the target folder lacks, one file at a time.
 */
#include "mainwindow/startupscriptcopier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <tuple>

bool StartupScriptCopier::isOlder(const Version& stored, const Version& current)
{
    // The first part that differs decides: 1.9.5 is older than 1.10.0, because 9 < 10 and the
    // build is not looked at.
    return std::tie(stored.major, stored.minor, stored.build) < std::tie(current.major, current.minor, current.build);
}

int StartupScriptCopier::copyMissing(const QDir& source, const QDir& target)
{
    int copied = 0;
    const QStringList names = source.entryList({QStringLiteral("*.qs")}, QDir::Files);
    for (const QString& name : names) {
        const QString destination = target.filePath(name);
        if (QFileInfo::exists(destination))
            continue;
        // A failed copy is left out of the count and does not stop the others.
        if (QFile::copy(source.filePath(name), destination))
            ++copied;
    }
    return copied;
}
