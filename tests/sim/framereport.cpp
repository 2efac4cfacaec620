/*
 * Counts DMX frames per supply output and turns the counts into lines of text. take() adds a frame
 * to the running period; endPeriod() reports that period, keeps its keys to notice outputs that
 * fall silent, and empties it. The lines come out in the order of the sorted map keys, supply
 * index first.
 */
#include "framereport.h"

namespace Verdalo {
namespace Testing {

void FrameReport::take(const ReceivedDatagram& datagram)
{
    if (datagram.receiver == ReceivedDatagram::ListenerIndex)
        return;
    OutputKey key;
    QByteArray channels;
    DmxOutFrame dmxOut;
    PortOutFrame portOut;
    if (DmxOutFrame::parse(datagram, &dmxOut)) {
        key = {datagram.receiver, EveryOutput};
        channels = dmxOut.channels;
    } else if (PortOutFrame::parse(datagram, &portOut)) {
        key = {datagram.receiver, portOut.port};
        // The length field, not the datagram, says how many channels follow.
        channels = portOut.channels.left(portOut.length);
    } else {
        return;
    }
    // The first frame of a period creates a zeroed entry; later ones raise the count and overwrite
    // the channels. A frame of 512 channels keeps 12 and sets moreChannels, one of exactly 12 does
    // not.
    Output& output = period[key];
    ++output.frames;
    output.firstChannels = channels.left(ShownChannels);
    output.moreChannels = channels.size() > ShownChannels;
}

QStringList FrameReport::endPeriod()
{
    QMap<OutputKey, QString> lines;
    for (const OutputKey& key : qAsConst(lastPeriod))
        lines.insert(key, QStringLiteral("%1: no frames").arg(outputName(key)));
    for (auto it = period.cbegin(); it != period.cend(); ++it) {
        const Output& output = it.value();
        QString line = QStringLiteral("%1: %2 %3")
                           .arg(outputName(it.key()))
                           .arg(output.frames)
                           .arg(output.frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
        if (!output.firstChannels.isEmpty())
            line += QStringLiteral(", first channels ") + QString::fromLatin1(output.firstChannels.toHex(' '));
        if (output.moreChannels)
            line += QStringLiteral(" ...");
        // Inserting under the same key replaces the "no frames" line from above, so an output
        // active in both periods gets one line.
        lines.insert(it.key(), line);
    }
    // Only keys with frames are kept, so a silent output is reported once and then dropped.
    lastPeriod = period.keys();
    period.clear();
    return lines.values();
}

QString FrameReport::outputName(const OutputKey& key)
{
    const QString supply = QStringLiteral("supply %1").arg(key.first + 1);
    if (key.second == EveryOutput)
        return supply + QStringLiteral(" every output");
    return supply + QStringLiteral(" output %1").arg(key.second);
}

} // namespace Testing
} // namespace Verdalo
