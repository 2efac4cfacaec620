#ifndef VERDALO_LIGHTTESTSETTINGS_H
#define VERDALO_LIGHTTESTSETTINGS_H

#include <QVariant>

#include <initializer_list>

// The light-test frames keep their controls in the platform settings store
// under fixed keys, each with one default. Reading, and restoring every
// default of a frame at once, go through here so that a key and its default
// are written down in one place.
namespace LightTests {

struct Setting
{
    const char* key;
    QVariant defaultValue;
};

// The stored value, or the default when the key was never written.
QVariant storedValue(const Setting& setting);
void store(const Setting& setting, const QVariant& value);
void storeDefaults(std::initializer_list<Setting> settings);

// The solid colour; the picker also starts its field from hue and
// saturation, whichever frame embeds it.
extern const Setting SolidHue;
extern const Setting SolidSaturation;
extern const Setting SolidBrightness;

} // namespace LightTests

#endif
