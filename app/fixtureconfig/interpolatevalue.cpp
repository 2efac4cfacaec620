/*
 * Linear interpolation in pure integer arithmetic: for 1810 between (1100, 1) and (2520, 10) the
 * quotient is 7810 / 1420 = 5.5, which rounds to 6.
 */
#include "fixtureconfig/interpolatevalue.h"

namespace {

// Rounds numerator / denominator half up (towards +infinity at .5), for a
// positive denominator.
qint64 roundedQuotient(qint64 numerator, qint64 denominator)
{
    const qint64 twice = 2 * numerator + denominator;
    const qint64 divisor = 2 * denominator;
    qint64 quotient = twice / divisor;
    // Division truncates towards zero, so an inexact negative quotient is one above its floor.
    if (twice % divisor != 0 && twice < 0)
        --quotient;
    return quotient;
}

} // namespace

quint16 interpolateValue(qint64 value, qint64 x0, qint64 y0, qint64 x1, qint64 y1)
{
    if (x1 == x0)
        return 0;
    qint64 numerator = (value - x0) * y1 + (x1 - value) * y0;
    qint64 denominator = x1 - x0;
    // roundedQuotient needs a positive denominator; flipping both signs keeps the quotient.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const qint64 low = qMin(y0, y1);
    const qint64 high = qMax(y0, y1);
    return quint16(qBound(low, roundedQuotient(numerator, denominator), high));
}
