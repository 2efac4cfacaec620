/*
 * Keeps one pair of firmware values for the whole process behind a mutex, so threads may read and
 * set them at the same time. Getters return copies made under the lock, which a later set does not
 * alter.
 */
#include "cx3protocolvalues.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct CurrentValues
{
    QMutex mutex;
    QByteArray identityPrefix = Cx3ProtocolValues::DefaultIdentityPrefix;
    QByteArray eraseArgument = Cx3ProtocolValues::DefaultBootloaderEraseArgument;
};

CurrentValues& current()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static CurrentValues values;
    return values;
}

} // namespace

QByteArray Cx3ProtocolValues::identityPrefix()
{
    QMutexLocker lock(&current().mutex);
    return current().identityPrefix;
}

void Cx3ProtocolValues::setIdentityPrefix(const QByteArray& prefix)
{
    QMutexLocker lock(&current().mutex);
    current().identityPrefix = prefix;
}

QByteArray Cx3ProtocolValues::bootloaderEraseArgument()
{
    QMutexLocker lock(&current().mutex);
    return current().eraseArgument;
}

void Cx3ProtocolValues::setBootloaderEraseArgument(const QByteArray& argument)
{
    QMutexLocker lock(&current().mutex);
    current().eraseArgument = argument;
}
