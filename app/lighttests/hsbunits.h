#ifndef VERDALO_HSBUNITS_H
#define VERDALO_HSBUNITS_H

#include <QtGlobal>

// Colours travel between the pickers and the effects as fractions 0–1 and
// are kept (in members, controls and settings) as whole degrees and percent.
// Both conversions to integers round to the nearest value: n / 360 × 360 is
// not always exactly n in floating point, and truncating it would lose one
// degree on every save and load.
namespace LightTests {

// Whole degrees 0–359 of a hue fraction; a hue of 1.0 (or what rounds to
// 360) is the same hue as 0. A negative fraction (no hue, a grey) gives 0.
int hueDegrees(qreal hue);

// Whole percent of a saturation or brightness fraction.
int percent(qreal fraction);

} // namespace LightTests

#endif
