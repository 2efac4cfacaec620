#ifndef VERDALO_PROGRESSREPAINTTHROTTLE_H
#define VERDALO_PROGRESSREPAINTTHROTTLE_H

#include <QObject>
#include <QPointer>
#include <QTimer>

class QProgressBar;
class QProgressDialog;

// Lets a shown progress dialog take a new value as often as its caller
// steps it while it repaints at most once per interval. Setting the value
// of a modal dialog repaints its bar and runs every pending event, which
// repaints whatever else changed meanwhile: stepped once per discovered
// fixture, that is a repaint of the address map's table per fixture. Within
// an interval of the last showing a new value goes to the bar with its
// painting held and no event run; the value painted is always the latest,
// and the last of a burst is painted when the interval is over. A click on
// Cancel is seen by the next value that shows, at most an interval later.
class ProgressRepaintThrottle : public QObject
{
    Q_OBJECT

public:
    static const int IntervalMs = 50;

    // Becomes a child of the dialog; bar is the dialog's own bar.
    ProgressRepaintThrottle(QProgressDialog* dialog, QProgressBar* bar);

    // The dialog's throttle; null for a dialog made without one.
    static ProgressRepaintThrottle* of(QProgressDialog* dialog);

    void setValue(int value);

private:
    void showLatest();
    void scheduleLatest(qint64 nowMs);

    QProgressDialog* dialog;
    QPointer<QProgressBar> bar;
    QTimer latestShow;
    qint64 lastShownMs = 0;
    bool shownBefore = false;
};

#endif
