#ifndef RIGCORE_PORTCAPACITY_H
#define RIGCORE_PORTCAPACITY_H

namespace ZRRigcore {

// Node counts come from the network: a byte per output, a sum of up to 63
// fixture sizes of 32 bits, one more per fixture listed. They are held to
// this bound, far above any real count, so that the count and what is
// computed from it (3 bytes per node, one more node) stay within an int.
// A port's frame carries at most 170 nodes; the data of a longer output is
// cut where it is sent, not here.
const int MaxPortNodeCount = 0xFFFF;

} // namespace ZRRigcore

#endif
