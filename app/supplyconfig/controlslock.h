#ifndef VERDALO_CONTROLSLOCK_H
#define VERDALO_CONTROLSLOCK_H

#include <QPointer>
#include <QWidget>

// Disables a page of controls for its own lifetime. A programming run
// writes log lines that process pending events, so without it a second
// press or an edit could start in the middle of the run. The page gets back
// the state it had, which the choice of usable tabs may have set.
class ControlsLock
{
public:
    explicit ControlsLock(QWidget* page)
        : page(page)
        , wasDisabled(page->testAttribute(Qt::WA_Disabled))
    {
        page->setEnabled(false);
    }

    ~ControlsLock()
    {
        if (page)
            page->setEnabled(!wasDisabled);
    }

    ControlsLock(const ControlsLock&) = delete;
    ControlsLock& operator=(const ControlsLock&) = delete;

private:
    QPointer<QWidget> page;
    bool wasDisabled;
};

#endif
