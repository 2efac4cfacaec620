// Where a family setting read back from a fixture is shown: the pages of
// the fixture families that keep it. A reply reaches every such page; the
// refresh of one family asks for its values and shows them on its pages.

#include "fixtureconfig/fixtureconfigurationframe.h"

// Only led_mode, num_channels and fixed_white look at displays. The other properties mean the same
// on each page that shows them, so they go to all of those pages whichever family was asked for.
void FixtureConfigurationFrame::showFamilyValue(FamilyDisplays displays, const QString& property, bool known,
                                                int value, quint64 sn)
{
    // All stands for a reply, which reaches both groups; the other values narrow a refresh to one
    // family.
    const bool all = displays == FamilyDisplays::All;
    const bool hxt = all || displays == FamilyDisplays::BeamoraHxt;
    const bool startupPages = all || displays == FamilyDisplays::PivellaOrvelle;
    if (property == QLatin1String("curve_type")) {
        showCurrentHXTCurve(known, value);
        showCurrentG2Curve(known, value);
        showCurrentBeamoraG3Curve(known, value);
        showCurrentPivellaCurve(known, value);
        showCurrentOrvelleCurve(known, value);
    } else if (property == QLatin1String("led_speed")) {
        showCurrentHXTSpeed(known, value);
        showCurrentG2Speed(known, value);
        showCurrentBeamoraG3Speed(known, value);
    } else if (property == QLatin1String("led_mode")) {
        // The same property is the LED mode on the HXT page but the speed on the Pivella and
        // Orvelle pages. Without the two conditions, refreshing one family would preset the
        // other's boxes with a number that means something else there.
        if (hxt)
            showCurrentHXTLedMode(known, value, sn);
        if (startupPages) {
            showCurrentPivellaSpeed(known, value);
            showCurrentOrvelleSpeed(known, value);
        }
    } else if (property == QLatin1String("num_channels")) {
        // Likewise the resolution on one page and the control mode on the other two.
        if (hxt)
            showCurrentHXTResolution(known, value);
        if (startupPages) {
            showCurrentPivellaControlMode(known, value);
            showCurrentOrvelleControlMode(known, value);
        }
    } else if (property == QLatin1String("ui_unlock_time")) {
        showCurrentHXTUnlockTime(known, value);
    } else if (property == QLatin1String("fixture_startup_red")) {
        showCurrentPivellaStartupRed(known, value);
        showCurrentOrvelleStartupRed(known, value);
    } else if (property == QLatin1String("fixture_startup_green")) {
        showCurrentPivellaStartupGreen(known, value);
        showCurrentOrvelleStartupGreen(known, value);
    } else if (property == QLatin1String("fixture_startup_blue")) {
        showCurrentPivellaStartupBlue(known, value);
        showCurrentOrvelleStartupBlue(known, value);
    } else if (property == QLatin1String("fixture_startup_warm_white")) {
        showCurrentOrvelleStartupWarmWhite(known, value);
    } else if (property == QLatin1String("fixture_startup_cool_white")) {
        showCurrentOrvelleStartupCoolWhite(known, value);
    } else if (property == QLatin1String("fixed_white") && all) {
        // Reached only for All: this may open the colour dialog, which refreshing a single family
        // must not do.
        handleFixedWhiteReply(sn, value);
    }
}
