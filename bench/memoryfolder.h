#ifndef VERDALO_BENCH_MEMORYFOLDER_H
#define VERDALO_BENCH_MEMORYFOLDER_H

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary folder on a memory-backed file system (/dev/shm where there
// is one, the usual temporary folder otherwise). A file written there costs
// the copy into memory and never waits for a disk, so an export and the
// plain write it is judged against differ only by the work of the program,
// and a run does not swing with the disk.
class MemoryFolder
{
public:
    MemoryFolder() : folder(templateInMemory()) {}

    bool isValid() const { return folder.isValid(); }
    QString filePath(const QString& name) const { return folder.filePath(name); }

private:
    static QString templateInMemory()
    {
        const QFileInfo shared(QStringLiteral("/dev/shm"));
        const QString base = shared.isDir() && shared.isWritable() ? shared.filePath() : QDir::tempPath();
        return base + QStringLiteral("/verdalo-bench-XXXXXX");
    }

    QTemporaryDir folder;
};

#endif
