#ifndef VERDALO_TESTS_FILECONTENTS_H
#define VERDALO_TESTS_FILECONTENTS_H

#include <QByteArray>
#include <QString>

namespace Verdalo {
namespace Testing {

// Everything in the file at path, or "(missing)" where it cannot be read, so
// that a comparison with what should have been written names the cause.
QByteArray fileContents(const QString& path);

} // namespace Testing
} // namespace Verdalo

#endif
