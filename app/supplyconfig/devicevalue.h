#ifndef VERDALO_DEVICEVALUE_H
#define VERDALO_DEVICEVALUE_H

#include <QVariant>

namespace SupplyConfig {

// A device property as a number: a value that is missing or not a number
// counts as 0.
inline int deviceNumber(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

// The same in 64 bits, for values shown or counted on: controllers report
// 32-bit unsigned values, which an int would turn negative from 0x80000000
// on and which overflow an int once one is added.
inline qint64 deviceWideNumber(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace SupplyConfig

#endif
