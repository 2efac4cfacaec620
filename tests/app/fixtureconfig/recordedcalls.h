#ifndef VERDALO_TESTS_RECORDEDCALLS_H
#define VERDALO_TESTS_RECORDEDCALLS_H

#include "fakerigcore.h"

#include <QList>
#include <QString>

// count copies of value: a run of equal waits, or the same serial written
// again and again.
template <typename T>
QList<T> repeated(int count, T value)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
}

// The serial of every recorded call of the operation (third argument).
inline QList<quint64> serialsOf(const QString& operation)
{
    QList<quint64> serials;
    for (const auto& call : Verdalo::Testing::FakeRigcore::calls(operation))
        serials << call.arguments.at(2).toULongLong();
    return serials;
}

#endif
