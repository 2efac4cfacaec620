#ifndef VERDALO_SIM_FIXTUREOPTION_H
#define VERDALO_SIM_FIXTUREOPTION_H

#include "supplyconfig.h"

#include <QString>

namespace Verdalo {
namespace Testing {

// One fixture that raylink-sim puts behind an output of its first supply,
// written
//     SERIAL[@PORT][:AA=VV,...]
// with the serial in hexadecimal (at most 8 digits), the output number
// (1 to 8, default 1) and EEPROM bytes as hexadecimal address=value pairs
// over SimulatedFixture::withAddress(serial, 0).
class FixtureOption
{
public:
    // False with the reason for text that does not follow the form.
    static bool parse(const QString& text, FixtureOption* option, QString* error);

    // Replaces the fixture of the same serial on the output, else adds it;
    // false when the supply has no such output.
    bool addTo(SupplyConfig* supply, QString* error) const;

    int port = 1;
    SimulatedFixture fixture;
};

} // namespace Testing
} // namespace Verdalo

#endif
