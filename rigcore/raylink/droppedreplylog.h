#ifndef ZRRIGCORE_DROPPEDREPLYLOG_H
#define ZRRIGCORE_DROPPEDREPLYLOG_H

#include "rigcoreexport.h"

#include <QHash>
#include <QString>

#include <functional>

namespace ZRRigcore {

// Writes the endpoint's lines about dropped datagrams without letting a
// flood of them flood the diagnostic output: of the lines of one kind, the
// first is written, and the ones that follow within an interval are only
// counted; the count is written with the next line of that kind once the
// interval is over, so a steady flood costs one line of each kind and one
// count per interval.
class RIGCORE_EXPORT DroppedReplyLog
{
public:
    static constexpr qint64 DefaultIntervalMs = 1000;

    // The clock gives milliseconds from any fixed point; the default one is
    // monotonic.
    explicit DroppedReplyLog(qint64 intervalMs = DefaultIntervalMs, std::function<qint64()> clock = {});

    // kind groups the lines that count together (usually the line without
    // its varying parts). times: the line stands for that many events alike
    // (a message of several datagrams refused at once).
    void write(const QString& kind, const QString& line, qint64 times = 1);

private:
    struct Kind
    {
        qint64 writtenAtMs = 0;
        qint64 held = 0;
    };

    qint64 intervalMs;
    std::function<qint64()> now;
    QHash<QString, Kind> kinds;
};

} // namespace ZRRigcore

#endif
