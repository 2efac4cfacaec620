/*
 * Splits the work of building a universe in two: piecesOf() notes where each output's channels lie
 * and how many to take, and fill() copies them. Pieces hold pointers into the ports' buffers, so
 * they must not outlive the ports.
 */
#include "raylink/dmxoutaggregate.h"

#include "port.h"

#include <cstring>

namespace ZRRigcore {

int DmxOutAggregate::piecesOf(const QList<Port*>& outputs, Piece* into)
{
    // Counts all outputs, discoverable or not: of two outputs with one discoverable, that one is
    // still limited by its nodes.
    if (outputs.size() == 1) {
        Port* only = outputs.first();
        if (!only->isDiscoverable())
            return 0;
        into[0] = {only->channelBuffer(), -1};
        return 1;
    }
    int count = 0;
    for (Port* output : outputs) {
        if (!output->isDiscoverable())
            continue;
        // An output without nodes adds nothing; the next one still follows.
        const quint64 nodeBytes = 3 * quint64(output->nodeCount());
        const int wanted = int(qMin<quint64>(nodeBytes, Port::ChannelCount));
        if (wanted > 0)
            into[count++] = {output->channelBuffer(), wanted};
    }
    return count;
}

void DmxOutAggregate::fill(uchar* into, const Piece* pieces, int count, int frameChannels, int length)
{
    int offset = 0;
    for (int i = 0; i < count && offset < length; ++i) {
        const int wanted = pieces[i].wanted < 0 ? frameChannels : pieces[i].wanted;
        // With a length of 512 and two pieces of 300, the second gives only 212.
        const int taken = qMin(wanted, length - offset);
        if (taken <= 0)
            continue;
        std::memcpy(into + offset, pieces[i].channels, size_t(taken));
        offset += taken;
    }
    if (offset < length)
        std::memset(into + offset, 0, size_t(length - offset));
}

} // namespace ZRRigcore
