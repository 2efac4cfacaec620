/*
 * Turns pointer and drag events on the map into fixture drops, a preview of where they would land
 * and automatic scrolling. A drag is read on entry to learn how many channels it holds, and that
 * count then limits the start channel of both the preview and the drop. The preview is kept in
 * viewport coordinates and painted over the finished scene. Scrolling runs on a timer that pointer
 * moves start and stop, with a speed that grows the longer it runs.
 */
#include "addressing/dmxmapview.h"

#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapscene.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

const int EdgeZone = 15;
const int ScrollStep = 2;
const int ScrollIntervalMs = 5;
const int StepsPerSpeedUp = 40;
const int RecordBytes = 12;

} // namespace

DmxMapView::DmxMapView(QWidget* parent)
    : QGraphicsView(parent)
    , scrollTimer(new QTimer(this))
{
    setRenderHint(QPainter::Antialiasing, false);
    setDragMode(QGraphicsView::RubberBandDrag);
    setCacheMode(QGraphicsView::CacheBackground);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportMargins(1, 1, 1, 1);
    centerOn(-200, -200);
    connect(scrollTimer, &QTimer::timeout, this, &DmxMapView::autoScroll);
    setAcceptDrops(true);
}

// Stops the program through qFatal when the view has no scene or one of another class, so callers
// use the result without a null check.
DmxMapScene* DmxMapView::mapScene() const
{
    auto* map = qobject_cast<DmxMapScene*>(scene());
    if (!map)
        qFatal("The map view shows only a map scene");
    return map;
}

QList<DmxMapView::DraggedFixture> DmxMapView::readDraggedFixtures(const QMimeData* data)
{
    QList<DraggedFixture> fixtures;
    const QByteArray bytes = data->data(DmxMapFixtureModel::MimeType);
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    // Every fixture has 1 to 512 channels: a record that claims otherwise
    // is not one of ours, and nothing after it is read.
    for (int left = bytes.size(); left >= RecordBytes; left -= RecordBytes) {
        // A record is eight bytes of serial number and four of channel count, the 12 of
        // RecordBytes. Of 30 bytes the loop reads two records and leaves the last six.
        quint64 serial = 0;
        qint32 channels = 0;
        stream >> serial >> channels;
        if (channels < 1 || channels > DmxMapScene::Channels)
            break;
        fixtures.append(DraggedFixture(serial, channels));
    }
    return fixtures;
}

// Channels count from 0 here. The start is pulled back until the whole drag fits: 16 dragged
// channels held over channel 505 start at 496, since 512 - 16 = 496.
int DmxMapView::startChannel(QPoint pos) const
{
    const int channel = mapScene()->channelAt(pos.x(), pos.y() + verticalScrollBar()->value());
    return std::max(0, std::min(channel, DmxMapScene::Channels - draggedChannels));
}

QRegion DmxMapView::dropPreviewRegion(QPoint pos) const
{
    QRegion region;
    const DmxMapScene* map = mapScene();
    const int scroll = verticalScrollBar()->value();
    const int first = startChannel(pos);
    const int last = std::min(first + draggedChannels - 1, DmxMapScene::Channels - 1);
    for (int channel = first; channel <= last; ++channel) {
        QRect cell = map->channelRect(channel);
        // Leaves the top third of the cell uncovered. QRect's bottom is the last row inside, hence
        // the + 1: for rows 60 to 89 the height is 30 and the new top is 70.
        cell.setTop(cell.top() + (cell.bottom() - cell.top() + 1) / 3);
        region += cell.translated(0, -scroll);
    }
    return region;
}

void DmxMapView::dragEnterEvent(QDragEnterEvent* event)
{
    autoScrollArmed = true;
    if (event->mimeData()->hasFormat(DmxMapFixtureModel::MimeType)) {
        // At most 512 channels fit; the sum stops there rather than grow
        // with whatever a foreign drag claims.
        qint64 total = 0;
        for (const DraggedFixture& fixture : readDraggedFixtures(event->mimeData()))
            total = std::min<qint64>(total + fixture.second, DmxMapScene::Channels);
        // The move and drop events that follow use this sum through startChannel. Three fixtures
        // of 200 channels bring it to 200, 400 and then 512.
        draggedChannels = int(total);
        event->accept();
    } else {
        event->ignore();
    }
    QGraphicsView::dragEnterEvent(event);
}

void DmxMapView::dragMoveEvent(QDragMoveEvent* event)
{
    // The old region is repainted along with the new one, so that the highlight vanishes where the
    // pointer came from.
    QRegion repaint = previewRegion;
    if (event->mimeData()->hasFormat(DmxMapFixtureModel::MimeType)) {
        previewRegion = dropPreviewRegion(event->pos());
        repaint += previewRegion;
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        previewRegion = QRegion();
        event->ignore();
    }
    viewport()->update(repaint);
}

void DmxMapView::dragLeaveEvent(QDragLeaveEvent* event)
{
    autoScrollArmed = false;
    const QRegion old = previewRegion;
    // Cleared before the repaint is requested, because paintEvent draws whatever region is stored
    // when the repaint comes.
    previewRegion = QRegion();
    viewport()->update(old);
    event->accept();
}

void DmxMapView::dropEvent(QDropEvent* event)
{
    autoScrollArmed = false;
    if (event->mimeData()->hasFormat(DmxMapFixtureModel::MimeType)) {
        mapScene()->deselectAll();
        // Moves on by the channel count of each fixture. Two fixtures of 300 channels start at 0,
        // and the second lands at 212 rather than 300, since 512 - 300 = 212.
        int address = startChannel(event->pos());
        for (const DraggedFixture& fixture : readDraggedFixtures(event->mimeData())) {
            // Fixtures beyond the end of the universe land as far up as they
            // fit rather than past channel 512.
            emit fixtureDropped(fixture.first, std::min(address, DmxMapScene::Channels - fixture.second));
            address = std::min(address + fixture.second, DmxMapScene::Channels);
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    const QRegion old = previewRegion;
    previewRegion = QRegion();
    viewport()->update(old);
}

void DmxMapView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (previewRegion.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    const QColor fill(255, 255, 50, 200);
    for (const QRect& rect : previewRegion)
        painter.fillRect(rect, fill);
}

void DmxMapView::mousePressEvent(QMouseEvent* event)
{
    // A press arms scrolling if the left button is among those held down; mouseMoveEvent checks
    // this before it looks at the edges.
    autoScrollArmed = event->buttons() & Qt::LeftButton;
    emit clearFixtureTableSelection();
    QGraphicsView::mousePressEvent(event);
}

void DmxMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (autoScrollArmed)
        updateAutoScroll(event->pos());
    QGraphicsView::mouseMoveEvent(event);
}

void DmxMapView::mouseReleaseEvent(QMouseEvent* event)
{
    scrollTimer->stop();
    autoScrollArmed = false;
    QGraphicsView::mouseReleaseEvent(event);
}

void DmxMapView::updateAutoScroll(QPoint pos)
{
    const QRect area = contentsRect();
    // With a contents width of 300, right() is 299: a pointer beyond 284 scrolls right and one
    // before 15 scrolls left. The right and bottom edges are tested first and win where zones
    // overlap.
    scrollDx = pos.x() > area.right() - EdgeZone ? ScrollStep : (pos.x() < EdgeZone ? -ScrollStep : 0);
    scrollDy = pos.y() > area.bottom() - EdgeZone ? ScrollStep : (pos.y() < EdgeZone ? -ScrollStep : 0);
    if (scrollDx != 0 || scrollDy != 0) {
        scrollTimer->start(ScrollIntervalMs);
    } else if (scrollTimer->isActive()) {
        scrollTicks = 0;
        scrollTimer->stop();
    }
}

bool DmxMapView::isAutoScrolling() const
{
    return scrollTimer->isActive();
}

void DmxMapView::autoScroll()
{
    if (scrollDx == 0 && scrollDy == 0)
        return;
    ++scrollTicks;
    // Integer division raises the speed by one every 40 ticks: ticks 1 to 39 move a bar by 2,
    // ticks 40 to 79 by 4. Reaching either end resets the count, so the next tick starts slowly
    // again.
    const int speed = scrollTicks / StepsPerSpeedUp + 1;
    const auto move = [this, speed](QScrollBar* bar, int step) {
        int value = bar->value() + speed * step;
        if (value > bar->maximum()) {
            value = bar->maximum();
            scrollTicks = 0;
        } else if (value < 0) {
            value = 0;
            scrollTicks = 0;
        }
        bar->setValue(value);
    };
    move(horizontalScrollBar(), scrollDx);
    move(verticalScrollBar(), scrollDy);
}

void DmxMapView::resizeEvent(QResizeEvent* event)
{
    // Emitted first, so that a directly connected listener has laid out the cells again before the
    // scene rectangle is read below.
    emit mapViewResized();
    const QRectF area = sceneRect();
    const QSize port = viewport()->size();
    verticalScrollBar()->setPageStep(int(area.height()));
    horizontalScrollBar()->setPageStep(int(area.width()));
    // A scene 900 high in a viewport of 600 scrolls from 0 to 300. If the scene is the shorter
    // one, the maximum is negative and Qt leaves 0 as the one legal value.
    verticalScrollBar()->setRange(0, int(area.height() - port.height()));
    horizontalScrollBar()->setRange(0, int(area.width() - port.width()));
    QGraphicsView::resizeEvent(event);
}

void DmxMapView::keyPressEvent(QKeyEvent* event)
{
    mapScene()->keyPressEvent(event);
}
