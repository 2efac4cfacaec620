/*
 * Recomputes a page's minimum height from its layout whenever the page is resized or its layout
 * asks for an update.
 */
#include "mainwindow/wrappedtextfit.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

WrappedTextFit::WrappedTextFit(QWidget* page)
    : QObject(page)
{
    page->installEventFilter(this);
}

void WrappedTextFit::keep(QWidget* page)
{
    // Not leaked: the page is the new object's parent and deletes it.
    if (page && page->layout())
        new WrappedTextFit(page);
}

bool WrappedTextFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        fit(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void WrappedTextFit::fit(QWidget* page)
{
    QLayout* layout = page->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    const int needed = layout->totalHeightForWidth(page->width());
    // Setting the height can cause another resize or layout request, which leads back here; the
    // comparison ends that round.
    if (needed > 0 && needed != page->minimumHeight())
        page->setMinimumHeight(needed);
}
