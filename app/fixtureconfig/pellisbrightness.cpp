/*
 * Converts start-up brightness both ways; the half added before truncation lets 50 % become 128
 * and the pair 128, 128 read back as 50.
 */
#include "fixtureconfig/pellisbrightness.h"

#include <QtGlobal>

namespace {

const int FullLevel = 255;
// Two levels add up to 2 × 255 for 100 %.
const double SummedLevelsPerPercent = 5.1;

} // namespace

int pellisBrightnessLevel(int percent)
{
    // 100 % would give 256 without the limit.
    return qMin(FullLevel, int((percent + 0.5) / 100.0 * FullLevel));
}

int pellisBrightnessFromLevels(double red, double green)
{
    return int((red + green + 0.5) / SummedLevelsPerPercent);
}
