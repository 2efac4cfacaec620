#ifndef VERDALO_LINKWELLPROSETTINGS_H
#define VERDALO_LINKWELLPROSETTINGS_H

// The Linkwell Pro's settings as its device properties carry them, and the
// index each power mode has in the tab's combo box.
namespace SupplyConfig {
namespace LinkwellPro {

namespace PowerMode {
const int Enabled = 255;
const int Disabled = 171;
const int OffAfterNoData = 16;
const int OffAfterBlackData = 32;
} // namespace PowerMode

namespace DmxMode {
const int Normal = 255;
const int BackwardCompatible = 1;
} // namespace DmxMode

// Indexes of the power mode combo box.
const int PowerEnabledIndex = 0;
const int PowerDisabledIndex = 1;
const int OffAfterNoDataIndex = 2;
const int OffAfterBlackDataIndex = 3;

// One power mode: its value and whether the delay goes with it.
struct PowerModeEntry
{
    int value;
    bool hasDelay;
};

// By combo box index.
const PowerModeEntry PowerModes[] = {
    {PowerMode::Enabled, false},
    {PowerMode::Disabled, false},
    {PowerMode::OffAfterNoData, true},
    {PowerMode::OffAfterBlackData, true},
};
const int PowerModeCount = int(sizeof PowerModes / sizeof PowerModes[0]);

// The delay is kept in seconds and shown in minutes.
const int SecondsPerMinute = 60;
// From this firmware on the Raylink protocol version can be chosen.
const int FirstProtocolChoiceFirmware = 10;

} // namespace LinkwellPro
} // namespace SupplyConfig

#endif
