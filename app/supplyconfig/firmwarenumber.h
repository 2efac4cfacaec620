#ifndef VERDALO_FIRMWARENUMBER_H
#define VERDALO_FIRMWARENUMBER_H

#include <QString>

namespace SupplyConfig {

// The firmware major number of a controller's version text: the two
// decimal digits after the first upper-case "V". 0 when there is no "V",
// when the text starts with it (the "V" then names the text, not a
// version), or when the two characters after it are not both digits.
int firmwareMajorNumber(const QString& versionText);

} // namespace SupplyConfig

#endif
