#ifndef VERDALO_TESTS_WINDOWLAYOUT_H
#define VERDALO_TESTS_WINDOWLAYOUT_H

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

// What a user would find wrong in how a window lays out its widgets: a
// button out of reach, a page that scrolls where the window had room.

inline QString describe(const QWidget* widget)
{
    QString text = widget->objectName();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(button->text());
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

inline QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where the widget lies in its window, and whether every container on the
// way holds it whole. Inside a scroll area the content may lie beyond the
// viewport (scrolling brings it in view); the scroll area itself must then
// lie inside the window.
inline QString placementFault(const QWidget* widget)
{
    const QWidget* window = widget->window();
    QRect rect(QPoint(0, 0), widget->size());
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        rect.translate(child->pos());
        const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        const bool scrolled = scrollArea && scrollArea->viewport() == parent;
        if (!scrolled && !parent->rect().contains(rect)) {
            return QStringLiteral("%1 at %2 lies outside %3 %4")
                .arg(describe(widget), rectText(rect), describe(parent), rectText(parent->rect()));
        }
        if (scrolled)
            return placementFault(scrollArea);
        if (parent == window)
            break;
        child = parent;
    }
    return {};
}

inline QStringList buttonsOutside(const QWidget* window)
{
    QStringList faults;
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (const QAbstractButton* button : buttons) {
        if (!button->isVisible() || button->window() != window)
            continue;
        const QString fault = placementFault(button);
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults;
}

// The scroll areas of the window that can scroll: the window needed more
// room than it had to show them whole.
inline QStringList scrolledAreas(const QWidget* window)
{
    QStringList scrolled;
    const QList<QScrollArea*> areas = window->findChildren<QScrollArea*>();
    for (const QScrollArea* area : areas) {
        if (!area->isVisible() || area->window() != window)
            continue;
        if (area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0)
            scrolled << QStringLiteral("%1 of %2").arg(describe(area), describe(area->widget()));
    }
    return scrolled;
}

#endif
