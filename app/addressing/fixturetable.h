#ifndef VERDALO_FIXTURETABLE_H
#define VERDALO_FIXTURETABLE_H

#include <QModelIndexList>
#include <QPixmap>
#include <QPoint>
#include <QTableView>

class QRect;

// The address map's fixture table. Rows of fixtures off the map are dragged
// onto the map; the drag shows a red square with the number of rows. After
// fixture data changes the table sorts again by its header's indicator, once
// per event-loop turn however many rows changed.
class FixtureTable : public QTableView
{
    Q_OBJECT

public:
    explicit FixtureTable(QWidget* parent);

    int rowCount() const;
    // The drag image of the given indexes; rect, when given, receives the
    // area of the viewport they cover.
    QPixmap renderDragPixmap(const QModelIndexList& indexes, QRect* rect) const;

    QPoint lastPressPosition() const { return pressPosition; }
    bool isResortPending() const { return resortPending; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void resort();

    QPoint pressPosition;
    bool resortPending = false;
};

#endif
