#ifndef VERDALO_SIM_READBACKIDS_H
#define VERDALO_SIM_READBACKIDS_H

#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// Some devices take a variable under one id and report it under another:
// the Flarion HXT fixtures (serial types 0x10 and 0x89) and the Pellis
// supplies (0x64 to 0x6F). The id a simulated device of the given serial
// answers GetValue with for a variable written with SetValue to writeId;
// writeId itself when the two are the same.
quint16 readBackId(quint32 serial, quint16 writeId);

} // namespace Testing
} // namespace Verdalo

#endif
