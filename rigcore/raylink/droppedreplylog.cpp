/*
 * Limits repeated warnings per kind, using a clock and a table of when each kind was last written
 * and how many events were held back since. Held events appear only when a later line of that kind
 * is written; no timer flushes them.
 */
#include "raylink/droppedreplylog.h"

#include "rigcorelogging.h"

#include <QElapsedTimer>

namespace ZRRigcore {

DroppedReplyLog::DroppedReplyLog(qint64 interval, std::function<qint64()> clock)
    : intervalMs(interval)
    , now(std::move(clock))
{
    if (!now) {
        QElapsedTimer started;
        started.start();
        now = [started] { return started.elapsed(); };
    }
}

void DroppedReplyLog::write(const QString& kind, const QString& line, qint64 times)
{
    if (times < 1)
        return;
    const qint64 at = now();
    auto found = kinds.find(kind);
    if (found != kinds.end() && at - found->writtenAtMs < intervalMs) {
        found->held += times;
        return;
    }
    if (found != kinds.end() && found->held > 0) {
        qCWarning(lcRaylink).noquote() << QStringLiteral("%1 (and %2 more like it in the last %3 ms)")
                                              .arg(line)
                                              .arg(found->held)
                                              .arg(at - found->writtenAtMs);
    } else {
        qCWarning(lcRaylink).noquote() << line;
    }
    Kind& entry = kinds[kind];
    entry.writtenAtMs = at;
    // The line just written covers one event: with times 5, the other 4 are held for the next
    // line's count.
    entry.held = times - 1;
}

} // namespace ZRRigcore
