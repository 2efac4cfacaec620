#ifndef VERDALO_BENCH_PLAINWRITE_H
#define VERDALO_BENCH_PLAINWRITE_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Writes bytes to a new or emptied file with the system's own calls and
// nothing else: the floor of any file the program writes. False when the
// file could not be opened or not every byte reached it.
inline bool writePlainly(const QString& path, const QByteArray& bytes)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const char* next = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(file, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        next += written;
        left -= size_t(written);
    }
    return ::close(file) == 0 && left == 0;
}

#endif
