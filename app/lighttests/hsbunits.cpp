/*
 * Rounds colour fractions to whole degrees and percent; hue 0.9999 becomes 360, then 0.
 */
#include "lighttests/hsbunits.h"

namespace LightTests {

int hueDegrees(qreal hue)
{
    if (hue < 0)
        return 0;
    return qRound(hue * 360.0) % 360;
}

int percent(qreal fraction)
{
    return qRound(fraction * 100.0);
}

} // namespace LightTests
