/*
 * Checks typed address text group by group and rebuilds it from the parsed numbers, which drops
 * leading zeros; an empty string means refusal.
 */
#include "supplyconfig/deviceaddress.h"

#include <QStringList>
#include <QVector>

namespace SupplyConfig {

namespace {

const int GroupCount = 4;
const int MaxGroupDigits = 3;
const int MaxGroupValue = 255;
const int LoopbackNet = 127;
const int FirstMulticastNet = 224;

} // namespace

QString DeviceAddress::canonical(const QString& text)
{
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != GroupCount)
        return QString();
    QVector<int> values;
    for (const QString& group : groups) {
        // Text such as "10..1.5" gives an empty group. The three-digit limit keeps value at 999 or
        // less, so it cannot overflow.
        if (group.isEmpty() || group.size() > MaxGroupDigits)
            return QString();
        int value = 0;
        for (QChar c : group) {
            // digitValue also accepts digits of other scripts, so only ASCII ones may reach it.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
            value = value * 10 + c.digitValue();
        }
        if (value > MaxGroupValue)
            return QString();
        values.append(value);
    }
    const int net = values.first();
    if (net == 0 || net == LoopbackNet || net >= FirstMulticastNet)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
}

} // namespace SupplyConfig
