#ifndef VERDALO_SIM_FRAMEREPORT_H
#define VERDALO_SIM_FRAMEREPORT_H

#include "receiveddatagram.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

namespace Verdalo {
namespace Testing {

// What the lights behind the simulated supplies were given, period by
// period (raylink-sim prints it once a second): per output, how many DMX
// frames it received and the first channels of the last one, which is what
// its fixtures show. A trial reads it to see that an effect reached
// the supply without a hex dump of every datagram.
//
// Frames that reached the broadcast listener alone are left out: no supply
// puts them on its outputs.
class FrameReport
{
public:
    // The channels a line shows; a frame with more ends its line in "...".
    static constexpr int ShownChannels = 12;

    // Counts the datagram when it is a frame (DmxOut or PortOut) a supply
    // received.
    void take(const ReceivedDatagram& datagram);

    // One line per output that received frames since the last call, and one
    // for each that had frames in the period before and none since (so the
    // end of an effect shows too), by supply and output; starts the next
    // period.
    QStringList endPeriod();

private:
    // A supply's index and its output number; a DmxOut drives every output.
    using OutputKey = QPair<int, int>;
    static constexpr int EveryOutput = -1;

    struct Output
    {
        int frames = 0;
        QByteArray firstChannels;
        bool moreChannels = false;
    };

    static QString outputName(const OutputKey& key);

    QMap<OutputKey, Output> period;
    QList<OutputKey> lastPeriod;
};

} // namespace Testing
} // namespace Verdalo

#endif
