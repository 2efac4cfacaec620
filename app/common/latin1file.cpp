#include "common/latin1file.h"

#include <QByteArray>
#include <QFile>

bool Latin1File::write(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toLatin1();
    const bool written = file.write(bytes) == bytes.size();
    // Buffered bytes may fail only when they are flushed.
    const bool flushed = file.flush();
    file.close();
    return written && flushed && file.error() == QFileDevice::NoError;
}
