#ifndef VERDALO_SIM_ADVANCEDMODELINE_H
#define VERDALO_SIM_ADVANCEDMODELINE_H

#include "supplyconfig.h"

#include <QByteArray>
#include <QList>

namespace Verdalo {
namespace Testing {

// What the fixtures on one DMX line do with the programming frames a supply
// puts on it: an entry frame with the right unlock payload puts every
// fixture on the line into advanced mode; in advanced mode a fixture takes
// the EEPROM writes addressed to its serial number (check byte verified)
// into its EEPROM image, and a reset takes it out of advanced mode again.
// Channel data and frames that do not verify are ignored, as a fixture
// would ignore them.
class AdvancedModeLine
{
public:
    // fixtures: the fixtures that see the frame; unlockPayload: the six bytes
    // the fixtures accept. startCode is the frame's DMX start code.
    static void apply(const QList<SimulatedFixture*>& fixtures, const QByteArray& unlockPayload, int startCode,
                      const QByteArray& frame);

private:
    static void applyAdvancedModeFrame(const QList<SimulatedFixture*>& fixtures, const QByteArray& payload);
};

} // namespace Testing
} // namespace Verdalo

#endif
