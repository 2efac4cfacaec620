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

} // namespace SupplyConfig

#endif
