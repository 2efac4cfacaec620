#include "fixturetable.h"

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
    const int side = first.height() - 1;
    const QRect square(first.topLeft(), QSize(side, side));
    painter.drawRect(square);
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
    QPointer<QDrag> drag = new QDrag(this);
    drag->setPixmap(pixmap);
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
}
