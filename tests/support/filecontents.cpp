/*
 * Reads a file's raw bytes; an empty file gives an empty array, not the marker.
 */
#include "filecontents.h"

#include <QFile>

namespace Verdalo {
namespace Testing {

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace Testing
} // namespace Verdalo
