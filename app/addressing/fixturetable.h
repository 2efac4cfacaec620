#ifndef VERDALO_FIXTURETABLE_H
#define VERDALO_FIXTURETABLE_H

#include <QModelIndexList>
#include <QPixmap>
#include <QPoint>
#include <QTableView>

class QRect;

// The address map's fixture table. Rows of fixtures off the map are dragged
// onto the map; the drag shows a red square with the number of rows. The
// rows keep the order of the header's indicator through the sorting proxy,
// which places changed rows as they change.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QPoint pressPosition;
};

#endif
