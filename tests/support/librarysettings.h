#ifndef VERDALO_TESTS_LIBRARYSETTINGS_H
#define VERDALO_TESTS_LIBRARYSETTINGS_H

#include <QSettings>
#include <QString>
#include <QVariant>

namespace Verdalo {
namespace Testing {

// The device library's settings, written where the library reads them: the
// scope it names itself, since it is made before the program names one.
// Tests spell each key in full as it is stored ("rigcore/vpx_host"): those
// strings are what settings files of earlier versions hold, so a test that
// took them from the library would not notice one changing.
class LibrarySettings
{
public:
    static void set(const QString& key, const QVariant& value);
    static void remove(const QString& key);

    // The bound on kept Raylink devices, and the move checks' asks a second.
    static const QString RaylinkMaxDevicesKey;
    static const QString RaylinkMoveCheckAsksKey;

private:
    static QSettings open();
};

// A library setting for as long as the object lives: removed again however
// the test that set it ends.
class ScopedLibrarySetting
{
public:
    ScopedLibrarySetting(const QString& key, const QVariant& value)
        : settingKey(key)
    {
        LibrarySettings::set(key, value);
    }
    ~ScopedLibrarySetting() { LibrarySettings::remove(settingKey); }
    ScopedLibrarySetting(const ScopedLibrarySetting&) = delete;
    ScopedLibrarySetting& operator=(const ScopedLibrarySetting&) = delete;

private:
    QString settingKey;
};

} // namespace Testing
} // namespace Verdalo

#endif
