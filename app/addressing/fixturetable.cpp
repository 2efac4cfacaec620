/*
 * Shows the rows of its model, drags the selected ones out under a counted marker, and can hold
 * its layout while many rows change. holdLayout saves the columns' resize modes and the proxy's
 * sorting flag, and releaseLayout puts them back, so the two belong in pairs. In between,
 * dataChanged passes small changes on cell by cell, and vertical scrolling queues fitColumnsInView
 * because the fixed columns no longer fit themselves.
 */
#include "addressing/fixturetable.h"

#include "addressing/sortfilterproxymodel.h"

#include <QDrag>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

const QColor DragColour(255, 0, 0);
// One fixture row has four columns.
const int ColumnsPerRow = 4;
// A held table repaints changed cells one by one up to this many; a wider
// change repaints the view.
const int CellsRepaintedOneByOne = 64;

} // namespace

FixtureTable::FixtureTable(QWidget* parent)
    : QTableView(parent)
{
}

int FixtureTable::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int FixtureTable::contentWidth(int column) const
{
    return qMax(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
}

void FixtureTable::mousePressEvent(QMouseEvent* event)
{
    pressPosition = event->pos();
    QTableView::mousePressEvent(event);
}

QPixmap FixtureTable::renderDragPixmap(const QModelIndexList& indexes, QRect* rect) const
{
    if (indexes.isEmpty())
        return QPixmap();
    QRect area = visualRect(indexes.first());
    for (const QModelIndex& index : indexes)
        area |= visualRect(index);
    // The image is cut to the viewport, so a selection wholly scrolled out of view gives a null
    // pixmap.
    area &= viewport()->rect();
    if (rect)
        *rect = area;
    if (area.isEmpty())
        return QPixmap();

    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(DragColour);
    painter.setBrush(Qt::NoBrush);
    const QRect first = visualRect(indexes.first()).translated(-area.topLeft());
    // drawRect with a one-pixel pen paints one pixel beyond the given size, so one less keeps the
    // square within the row.
    const int side = first.height() - 1;
    const QRect square(first.topLeft(), QSize(side, side));
    painter.drawRect(square);
    // Each selected row brings four indexes, so 12 indexes show 3.
    painter.drawText(square, Qt::AlignCenter, QString::number(indexes.size() / ColumnsPerRow));
    painter.end();
    return QPixmap::fromImage(image);
}

void FixtureTable::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return;
    const QPixmap pixmap = renderDragPixmap(indexes, nullptr);
    // exec runs its own event loop, in which the drag may be deleted; the QPointer then turns null
    // and deleteLater is skipped.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setPixmap(pixmap);
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
}

void FixtureTable::holdLayout()
{
    // A second hold would save Fixed as every column's mode and false as the sorting flag, and the
    // release would then restore those.
    if (held)
        return;
    held = true;
    QHeaderView* header = horizontalHeader();
    heldResizeModes.clear();
    for (int section = 0; section < header->count(); ++section) {
        heldResizeModes.append(header->sectionResizeMode(section));
        header->setSectionResizeMode(section, QHeaderView::Fixed);
    }
    if (auto* proxy = qobject_cast<SortFilterProxyModel*>(model())) {
        sortedDynamically = proxy->dynamicSortFilter();
        proxy->setDynamicSortFilter(false);
    }
}

void FixtureTable::releaseLayout()
{
    if (!held)
        return;
    held = false;
    QHeaderView* header = horizontalHeader();
    // Modes are matched by section index; a column added during the hold has no saved mode and is
    // passed over.
    for (int section = 0; section < header->count() && section < heldResizeModes.size(); ++section)
        header->setSectionResizeMode(section, heldResizeModes.at(section));
    heldResizeModes.clear();
    // Sorting dynamically again sorts the whole list once.
    if (auto* proxy = qobject_cast<SortFilterProxyModel*>(model())) {
        if (sortedDynamically)
            proxy->setDynamicSortFilter(true);
    }
}

void FixtureTable::sortOnce()
{
    // The list's own order, which the proxy keeps (and the user's click on
    // a header sets).
    auto* proxy = qobject_cast<SortFilterProxyModel*>(model());
    // A sort column of -1 means the proxy is unsorted, so there is no order to apply.
    if (proxy && proxy->sortColumn() >= 0)
        proxy->sort(proxy->sortColumn(), proxy->sortOrder());
}

void FixtureTable::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    const bool ofThisModel = topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == bottomRight.parent()
        && topLeft.model() == model() && bottomRight.model() == model();
    // Two whole rows are 2 * 4 = 8 cells and go one by one; 17 rows are 68, over the limit of 64,
    // and go to the base class as one change.
    const int cells = ofThisModel
        ? (bottomRight.row() - topLeft.row() + 1) * (bottomRight.column() - topLeft.column() + 1)
        : 0;
    // The toolkit repaints the whole view for any change wider than one
    // cell; a changed cell repaints itself, and only when it is in view.
    if (!held || topLeft == bottomRight || cells <= 0 || cells > CellsRepaintedOneByOne) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = model()->index(row, column, topLeft.parent());
            QTableView::dataChanged(cell, cell, roles);
        }
    }
}

void FixtureTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A sideways scroll brings no new rows into view, and the pending flag folds several scroll
    // steps into one fit.
    if (!held || dy == 0 || fitInViewPending)
        return;
    fitInViewPending = true;
    QMetaObject::invokeMethod(this, &FixtureTable::fitColumnsInView, Qt::QueuedConnection);
}

// Once per turn of scrolling; with the window's precision of 0 only the
// rows in view are measured.
void FixtureTable::fitColumnsInView()
{
    // Cleared first, so that later scrolling can queue another fit. The hold may have ended since
    // this call was queued, and then the columns keep their restored modes.
    fitInViewPending = false;
    if (held)
        resizeColumnsToContents();
}
