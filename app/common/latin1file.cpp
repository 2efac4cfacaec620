#include "common/latin1file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Buffered bytes may fail only when they are flushed, so every step counts.
bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
}

// A device or a pipe the user named cannot be replaced by a new file: it is
// written where it is. It is opened without waiting, so that a named pipe
// nobody reads is refused at once instead of holding the program until
// someone opens it; once open, writes wait as usual.
bool writeInPlace(const QString& path, const QByteArray& bytes)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    const int flags = ::fcntl(handle, F_GETFL);
    QFile file;
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    const bool written = writeAll(file, bytes);
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

bool Latin1File::write(const QString& path, const QString& text)
{
    return writeBytes(path, text.toLatin1());
}

bool Latin1File::writeBytes(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return writeInPlace(path, bytes);
    // The text goes to a file beside the target, which replaces the target
    // only once all of it is written: a failure leaves the earlier file as
    // it was and nothing half-written. In a folder the user may not write
    // to, a file they may write is written in place, as it always was.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeAll(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
