#ifndef VERDALO_INTERPOLATEVALUE_H
#define VERDALO_INTERPOLATEVALUE_H

#include <QtGlobal>

// The value on the line through (x0, y0) and (x1, y1) at value, rounded half
// up and held between the two outputs (whichever is larger); 0 when
// x0 = x1. Worked out in 64-bit integers, so no input is cut to 16 bits and
// no product overflows. The Flarion HXT page turns fan revolutions into its
// levels with (1100, 1, 2520, 10) and levels into revolutions with
// (1, 1100, 10, 2520).
quint16 interpolateValue(qint64 value, qint64 x0, qint64 y0, qint64 x1, qint64 y1);

#endif
