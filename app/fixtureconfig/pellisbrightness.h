#ifndef VERDALO_PELLISBRIGHTNESS_H
#define VERDALO_PELLISBRIGHTNESS_H

// The nQ Pellis Kordane supply keeps its start-up brightness as three
// colour levels of 0 to 255; the page shows and takes it in percent. The
// two conversions undo each other for every percentage from 0 to 100.

// The level written for a percentage: (percent + 0.5) / 100 × 255, cut to
// an integer and held at 255.
int pellisBrightnessLevel(int percent);

// The percentage shown for the red and green levels read back:
// (red + green + 0.5) / 5.1, cut to an integer.
int pellisBrightnessFromLevels(double red, double green);

#endif
