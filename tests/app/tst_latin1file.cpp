// The program's text files: written whole or not at all, an earlier file
// replaced only by a complete new one and left whole by a failed one, and a
// device or named pipe the user names written where it is instead of being
// replaced by a file, a pipe without a reader refused at once.

#include "common/latin1file.h"
#include "filecontents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using Verdalo::Testing::fileContents;

namespace {

// While it lives, no file of the process may grow beyond the limit: a write
// past it fails as on a full disk (the signal it would raise is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = bytes;
        applied = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isApplied() const { return applied; }

private:
    rlimit before {};
    void (*previousHandler)(int) = nullptr;
    bool applied = false;
};

} // namespace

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

    // The new text does not fit (the file size limit stands in for a full
    // disk): the earlier file stays whole, and nothing is left beside it.
    void aFailedReplaceLeavesTheEarlierFileWhole()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("list.txt"));
        const QByteArray earlier(4096, 'x');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), earlier.size());
        }
        bool written = true;
        {
            FileSizeLimit limit(1024);
            QVERIFY(limit.isApplied());
            written = Latin1File::write(path, QString(8192, QLatin1Char('y')));
        }
        QVERIFY(!written);
        QCOMPARE(fileContents(path), earlier);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"list.txt"});

        // The same text is written once it fits.
        QVERIFY(Latin1File::write(path, QString(8192, QLatin1Char('y'))));
        QCOMPARE(fileContents(path), QByteArray(8192, 'y'));
    }

    // A named pipe nobody reads is refused at once instead of holding the
    // caller; with a reader the text goes through it. The pipe stays a pipe.
    void aNamedPipeIsWrittenOnlyWhileSomeoneReads()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pipe"));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);

        QVERIFY(!Latin1File::write(path, QStringLiteral("nobody reads\n")));

        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const bool written = Latin1File::write(path, QStringLiteral("caf\u00e9\n"));
        char received[16] = {};
        const ssize_t count = ::read(reader, received, sizeof received);
        ::close(reader);
        QVERIFY(written);
        QCOMPARE(QByteArray(received, int(count)), QByteArray("caf\xe9\n"));

        struct stat status {};
        QCOMPARE(::stat(name.constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"pipe"});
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
