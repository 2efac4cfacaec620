#include "lighttests/lighttestsettings.h"

#include <QSettings>

namespace LightTests {

// The key's spelling is what earlier versions stored; changing it would
// lose the user's colour.
const Setting SolidHue{"SOLID_HUE", 120};
const Setting SolidSaturation{"SOLID_SAT", 75};
const Setting SolidBrightness{"SOLID_BBRIGNESS", 100};

QVariant storedValue(const Setting& setting)
{
    return QSettings().value(QLatin1String(setting.key), setting.defaultValue);
}

void store(const Setting& setting, const QVariant& value)
{
    QSettings().setValue(QLatin1String(setting.key), value);
}

void storeDefaults(std::initializer_list<Setting> settings)
{
    QSettings store;
    for (const Setting& setting : settings)
        store.setValue(QLatin1String(setting.key), setting.defaultValue);
}

} // namespace LightTests
