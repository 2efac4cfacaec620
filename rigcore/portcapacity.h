#ifndef RIGCORE_PORTCAPACITY_H
#define RIGCORE_PORTCAPACITY_H

#include "port.h"

namespace ZRRigcore {

// A node takes three channels, so no more than this many fit one port's
// frame; node counts a device reports are held to it.
const int MaxPortNodeCount = Port::ChannelCount / 3;

} // namespace ZRRigcore

#endif
