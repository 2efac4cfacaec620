#ifndef VERDALO_FIXTURETABLE_H
#define VERDALO_FIXTURETABLE_H

#include <QHeaderView>
#include <QModelIndexList>
#include <QPixmap>
#include <QPoint>
#include <QTableView>
#include <QVector>

class QRect;

// The address map's fixture table. Rows of fixtures off the map are dragged
// onto the map; the drag shows a red square with the number of rows. The
// rows keep the order of the header's indicator through the sorting proxy,
// which places changed rows as they change.
//
// While the address map queries its fixtures, every reply changes a row;
// measuring the columns, sorting and repainting the whole table for each
// one made a reply cost more the longer the list. Held, the table keeps its
// column widths and its order and repaints only the changed cells in view;
// the user's own sort still sorts, and scrolling fits the columns to the
// rows that come into view.
class FixtureTable : public QTableView
{
    Q_OBJECT

public:
    explicit FixtureTable(QWidget* parent);

    int rowCount() const;
    // The width the column needs for its header and the cells of every
    // row (measures each row: for a fit after a fill, not per change).
    int contentWidth(int column) const;
    // The drag image of the given indexes; rect, when given, receives the
    // area of the viewport they cover.
    QPixmap renderDragPixmap(const QModelIndexList& indexes, QRect* rect) const;

    QPoint lastPressPosition() const { return pressPosition; }

    void holdLayout();
    // Ends a hold: the columns fit their contents again and the rows take
    // the list's sort order, each once.
    void releaseLayout();
    bool isLayoutHeld() const { return held; }
    // The rows in the list's sort order now, held or not.
    void sortOnce();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void fitColumnsInView();

    QPoint pressPosition;
    bool held = false;
    bool fitInViewPending = false;
    bool sortedDynamically = false;
    QVector<QHeaderView::ResizeMode> heldResizeModes;
};

#endif
