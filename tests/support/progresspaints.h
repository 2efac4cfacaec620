#ifndef VERDALO_TESTS_PROGRESSPAINTS_H
#define VERDALO_TESTS_PROGRESSPAINTS_H

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressBar>

namespace Verdalo {
namespace Testing {

// Records the value a progress bar holds each time it paints, that is the
// values the user saw, in order.
class ProgressPaints : public QObject
{
public:
    explicit ProgressPaints(QProgressBar* bar) : bar(bar)
    {
        if (bar)
            bar->installEventFilter(this);
    }

    ~ProgressPaints() override
    {
        if (bar)
            bar->removeEventFilter(this);
    }

    int count() const { return painted.size(); }
    int last() const { return painted.isEmpty() ? -1 : painted.last(); }
    QList<int> values() const { return painted; }
    void clear() { painted.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar && event->type() == QEvent::Paint)
            painted.append(bar->value());
        return false;
    }

private:
    QPointer<QProgressBar> bar;
    QList<int> painted;
};

} // namespace Testing
} // namespace Verdalo

#endif
