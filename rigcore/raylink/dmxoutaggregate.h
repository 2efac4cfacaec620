#ifndef ZRRIGCORE_DMXOUTAGGREGATE_H
#define ZRRIGCORE_DMXOUTAGGREGATE_H

#include <QList>
#include <QtGlobal>

namespace ZRRigcore {

class Port;

// Where the channels of a protocol-1 supply's DmxOut come from. One DmxOut
// carries the whole device: the channel data of its discoverable outputs
// one after another in one universe, output 1 first, each output with as
// many channels as its nodes take (three a node, at most a universe); a
// supply with a single output sends as many of its channels as the frame
// has. The universe is cut at the datagram's length and padded with zeros.
//
// The pieces depend only on the outputs, so what a tick's plan works out
// once stays good while the device's outputRevision does; a frame then only
// copies channels.
class DmxOutAggregate
{
public:
    struct Piece {
        const uchar* channels;
        // Below 0: as many as the frame has.
        int wanted;
    };

    // Writes the pieces of the outputs, in output order, to into (room for
    // one per output); returns how many. An output that adds nothing has
    // none.
    static int piecesOf(const QList<Port*>& outputs, Piece* into);
    // Writes length bytes of the universe to into, the pieces' channels as
    // they are now, for a frame of frameChannels channels.
    static void fill(uchar* into, const Piece* pieces, int count, int frameChannels, int length);
};

} // namespace ZRRigcore

#endif
