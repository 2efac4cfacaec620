#include "supplyconfig/firmwarenumber.h"

namespace SupplyConfig {

namespace {

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int firmwareMajorNumber(const QString& versionText)
{
    const int v = versionText.indexOf(QLatin1Char('V'));
    if (v <= 0 || v + 2 >= versionText.size())
        return 0;
    const QChar tens = versionText.at(v + 1);
    const QChar units = versionText.at(v + 2);
    // A sign or a blank would pass a plain number conversion ("V+5",
    // "V 5"); only two digits make a major number.
    if (!isDecimalDigit(tens) || !isDecimalDigit(units))
        return 0;
    return tens.digitValue() * 10 + units.digitValue();
}

} // namespace SupplyConfig
