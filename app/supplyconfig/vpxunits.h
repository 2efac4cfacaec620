#ifndef VERDALO_VPXUNITS_H
#define VERDALO_VPXUNITS_H

#include <QColor>
#include <QString>

namespace SupplyConfig {

// The compact player keeps hue on a circle of 1535 steps and saturation and
// intensity as bytes; the editors show degrees and percent. Every
// conversion works in double precision and cuts toward zero, so that a
// value survives the same way whether it was typed or read back.
class VpxUnits
{
public:
    static constexpr int HueSteps = 1535;
    static constexpr int MaxDegrees = 359;
    static constexpr int MaxPercent = 100;
    static constexpr int MaxByte = 255;

    // Degrees and percent as the player stores them.
    static int hueToPlayer(int degrees);
    static int nearestByte(int percent);
    static int truncatedByte(int percent);
    static int durationSeconds(int hours, int minutes, int seconds);

    // Player values as the editors show them, clamped to the editors'
    // ranges: a stored value beyond them has no place on the spin boxes.
    static int hueToDegrees(int playerHue);
    static int byteToPercent(int value);

    // The swatch colour of an editor's three fields.
    static QColor editorColor(int degrees, int saturationPercent, int intensityPercent);
    // The colour of a player's stored (hue, saturation, intensity), with
    // each part first brought into range: an out-of-range part would give
    // an invalid colour.
    static QColor playerColor(int playerHue, int saturation, int intensity);

    // A whole number of a player list element; anything else counts as 0.
    static int number(const QString& text);
};

} // namespace SupplyConfig

#endif
