/*
 * Converts between the editors' degrees and percent and the player's steps and bytes. Adding 0.5
 * before the cut to int rounds non-negative values to the nearest, while truncatedByte() and
 * editorColor() leave it out.
 */
#include "supplyconfig/vpxunits.h"

#include <QtGlobal>

namespace SupplyConfig {

int VpxUnits::hueToPlayer(int degrees)
{
    return int(degrees * double(HueSteps) / 360.0 + 0.5);
}

int VpxUnits::nearestByte(int percent)
{
    return int(percent * double(MaxByte) / 100.0 + 0.5);
}

int VpxUnits::truncatedByte(int percent)
{
    // 50 percent is 127.5: 127 here, 128 from nearestByte(); byteToPercent() shows both as 50.
    return int(percent * double(MaxByte) / 100.0);
}

int VpxUnits::durationSeconds(int hours, int minutes, int seconds)
{
    return (hours * 60 + minutes) * 60 + seconds;
}

int VpxUnits::hueToDegrees(int playerHue)
{
    // The upper bound matters at the top of the circle: 1535 works out as 360, one beyond
    // MaxDegrees, and is shown as 359.
    return qBound(0, int(playerHue * 360.0 / double(HueSteps) + 0.5), MaxDegrees);
}

int VpxUnits::byteToPercent(int value)
{
    return qBound(0, int(value / double(MaxByte) * 100.0 + 0.5), MaxPercent);
}

QColor VpxUnits::editorColor(int degrees, int saturationPercent, int intensityPercent)
{
    return QColor::fromHsv(qBound(0, degrees, MaxDegrees), int(qBound(0, saturationPercent, MaxPercent) / 100.0 * MaxByte),
                           int(qBound(0, intensityPercent, MaxPercent) / 100.0 * MaxByte), MaxByte);
}

QColor VpxUnits::playerColor(int playerHue, int saturation, int intensity)
{
    return QColor::fromHsv(hueToDegrees(playerHue), qBound(0, saturation, MaxByte), qBound(0, intensity, MaxByte),
                           MaxByte);
}

int VpxUnits::number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace SupplyConfig
