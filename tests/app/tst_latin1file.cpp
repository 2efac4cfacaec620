// The program's text files: written whole or not at all, an earlier file
// replaced only by a complete new one, and a device the user names written
// where it is instead of being replaced by a file.

#include "common/latin1file.h"
#include "filecontents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using Verdalo::Testing::fileContents;

class Latin1FileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("earlier"); // empty: no earlier file
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("a new file") << "list.txt" << QByteArray() << true << QByteArray("caf\xe9\n");
        QTest::newRow("an earlier, longer file") << "list.txt" << QByteArray(4096, 'x') << true
                                                 << QByteArray("caf\xe9\n");
        QTest::newRow("a folder that does not exist") << "missing/list.txt" << QByteArray() << false
                                                      << QByteArray("(missing)");
    }

    void write()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, earlier);
        QFETCH(bool, written);
        QFETCH(QByteArray, after);

        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        if (!earlier.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QCOMPARE(Latin1File::write(path, QStringLiteral("caf\u00e9\n")), written);
        QCOMPARE(fileContents(path), after);
        // Nothing is left beside the file.
        const QStringList expected = written || !earlier.isEmpty() ? QStringList{name} : QStringList();
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
    }

    // A device that takes nothing (the full disk of /dev/full, made in the
    // test's own folder): the write fails and the device stays a device.
    void aDeviceIsWrittenWhereItIs()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("full"));
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("no device node can be made here");
        QVERIFY(!Latin1File::write(path, QStringLiteral("text\n")));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QVERIFY(S_ISCHR(status.st_mode));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"full"});
    }
};

QTEST_GUILESS_MAIN(Latin1FileTest)
#include "tst_latin1file.moc"
