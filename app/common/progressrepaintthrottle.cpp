#include "common/progressrepaintthrottle.h"

#include "common/progressclock.h"

#include <QProgressBar>
#include <QProgressDialog>

using Verdalo::ProgressClock;

ProgressRepaintThrottle::ProgressRepaintThrottle(QProgressDialog* dialog, QProgressBar* bar)
    : QObject(dialog)
    , dialog(dialog)
    , bar(bar)
{
    latestShow.setSingleShot(true);
    connect(&latestShow, &QTimer::timeout, this, &ProgressRepaintThrottle::showLatest);
}

ProgressRepaintThrottle* ProgressRepaintThrottle::of(QProgressDialog* dialog)
{
    return dialog ? dialog->findChild<ProgressRepaintThrottle*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ProgressRepaintThrottle::setValue(int value)
{
    // Until the dialog is on the screen, its own rules decide when it shows.
    if (!bar || !dialog->isVisible()) {
        dialog->setValue(value);
        return;
    }
    const qint64 now = ProgressClock::nowMs();
    if (shownBefore && now - lastShownMs < IntervalMs) {
        // The dialog's value is the bar's: it is the latest at once, and
        // the bar paints it when its updates come back.
        bar->setUpdatesEnabled(false);
        bar->setValue(value);
        scheduleLatest(now);
        return;
    }
    shownBefore = true;
    lastShownMs = now;
    latestShow.stop();
    bar->setUpdatesEnabled(true);
    dialog->setValue(value);
}

void ProgressRepaintThrottle::showLatest()
{
    const qint64 now = ProgressClock::nowMs();
    if (now - lastShownMs < IntervalMs) {
        scheduleLatest(now);
        return;
    }
    lastShownMs = now;
    // Updates coming back paint the bar with the value it holds now.
    if (bar)
        bar->setUpdatesEnabled(true);
}

void ProgressRepaintThrottle::scheduleLatest(qint64 nowMs)
{
    if (latestShow.isActive())
        return;
    const qint64 left = IntervalMs - (nowMs - lastShownMs);
    latestShow.start(int(qBound<qint64>(1, left, IntervalMs)));
}
