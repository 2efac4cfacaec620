#ifndef VERDALO_TESTS_DATAFOLDERFIXTURE_H
#define VERDALO_TESTS_DATAFOLDERFIXTURE_H

#include "filecontents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

// The program's data folder in the test's temporary home, emptied for each
// test, with files of known age.
class DataFolderFixture
{
public:
    DataFolderFixture() { QDir(path()).removeRecursively(); }

    static QString path() { return QDir::homePath() + QStringLiteral("/VerdaloPro"); }
    static QString path(const QString& sub) { return path() + QLatin1Char('/') + sub; }

    // A file under the data folder, modified minutesAgo minutes ago.
    static void addFile(const QString& relativePath, int minutesAgo, const QByteArray& content = "old")
    {
        const QString full = path(relativePath);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Written out first: a later flush would make it new again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime));
    }

    static QStringList files(const QString& sub)
    {
        return QDir(path(sub)).entryList(QDir::Files, QDir::Name);
    }

    static QByteArray read(const QString& relativePath)
    {
        return Verdalo::Testing::fileContents(path(relativePath));
    }
};

#endif
