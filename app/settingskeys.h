#ifndef VERDALO_SETTINGSKEYS_H
#define VERDALO_SETTINGSKEYS_H

#include <QString>

// The program's settings keys and their defaults, one block per area.

// The channel test: zoom and grouping as indexes of their lists, and the
// test value.
namespace TestDmxKeys {

const QString Zoom = QStringLiteral("ZOOM");
const int DefaultZoom = 2;
const QString TestValue = QStringLiteral("TEST_VALUE");
const int DefaultTestValue = 255;
const QString FixtureChannels = QStringLiteral("FIXTURE_CHANNELS");
const int DefaultFixtureChannels = 0;

} // namespace TestDmxKeys

#endif
