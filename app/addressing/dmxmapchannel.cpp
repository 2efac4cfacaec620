/*
 * Draws one channel cell of the DMX map and handles its selection, dragging and overlap menu. A
 * cell is either a background cell, which shows the channel number, or part of a fixture placed
 * above it. Changes reach the scene and the owning fixture through setChannel and itemChange, and
 * snapToGrid turns a drag into a channel. The label is drawn lazily: refresh marks it stale, and
 * the next paint fetches this cell's slice from the fixture.
 */
#include "addressing/dmxmapchannel.h"

#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapscene.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor SelectedFill(255, 245, 104);
const QColor LightEdge(240, 240, 240);
const QColor MarkerOutline(255, 64, 64);

} // namespace

DmxMapChannel::DmxMapChannel(QObject* parent, int channel, int indexInFixture)
    : QObject(parent)
    , marker(3)
    , font(QApplication::font())
    , index(indexInFixture)
    , owner(qobject_cast<DmxMapFixture*>(parent))
{
    // The rest of the class uses owner without a null check, so a cell without a fixture must not
    // come into being.
    if (!owner)
        qFatal("A map cell needs the fixture it belongs to as its parent");
    setChannel(channel);
    setScale(1.0);
    outlineColor = QColor(128, 128, 128);
    fillColor = QColor(255, 255, 255);
    // Without ItemSendsGeometryChanges Qt would not report ItemPositionChange, and dragged cells
    // would not snap to the grid.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

DmxMapChannel::~DmxMapChannel()
{
    // Leave the scene while this is still a whole cell, so the scene's
    // bookkeeping hears of it.
    if (QGraphicsScene* current = scene())
        current->removeItem(this);
}

DmxMapScene* DmxMapChannel::mapScene() const
{
    // Null while the cell is in no scene or in one of another type, so callers test the result
    // before using it.
    return qobject_cast<DmxMapScene*>(scene());
}

void DmxMapChannel::setChannel(int channel)
{
    const int previous = channelNumber;
    // The number is 0-based and kept within the universe; the text shown is one higher, so channel
    // 0 reads "1".
    channelNumber = std::clamp(channel, 0, DmxMapFixture::UniverseChannels - 1);
    channelText = QString::number(channelNumber + 1);
    // The scene counts fixture cells per channel, so it has to hear of the old and the new number.
    // Background cells are left out of that count.
    if (countedIn && !background && previous != channelNumber)
        countedIn->fixtureCellMoved(previous, channelNumber);
    if (DmxMapScene* map = mapScene())
        map->placeChannel(this);
}

void DmxMapChannel::setScale(qreal scale)
{
    if (!DmxMapScene::isUsableScale(scale))
        return;
    // Qt must be told before boundingRect changes, or its index of the scene goes stale. Below,
    // the order matters too: the font gives the line spacing, and the label, marker and image
    // rectangles build on it.
    prepareGeometryChange();
    scaleFactor = scale;
    // The point size must be above zero, so tiny scales stop at 1. Scale 0.5 gives 4, with a cell
    // of 50 by 25.
    font.setPointSize(std::max(1, int(9.0 * scale)));
    cell = QRectF(0.0, 0.0, 100.0 * scale, 50.0 * scale);
    const qreal lineSpacing = QFontMetricsF(font).lineSpacing();
    label = QRectF(2.0 * scale, 2.0 * scale, 96.0 * scale, lineSpacing);
    const qreal right = label.x() + label.width();
    const qreal top = label.y();
    // A triangle pointing down at the right end of the number line, the same shape that
    // mousePressEvent tests clicks against.
    marker = {QPointF(right - 0.8 * lineSpacing, top + 2.0 * scale), QPointF(right, top + 2.0 * scale),
              QPointF(right - 0.4 * lineSpacing, top + 0.8 * lineSpacing)};
    imageSource = QRectF(0.0, 0.0, 100.0 * scale + 1.0, cell.height() - lineSpacing - 2.0 * scale - 1.0);
    // The slice sits just below the number line, and a fixture cell's boundingRect starts there as
    // well.
    imageTarget = imageSource.translated(0.0, label.y() + lineSpacing);
    refresh();
}

void DmxMapChannel::setColor(const QColor& color)
{
    outlineColor = color;
    // The outline colour is part of the label's style, so the label must be checked again. The
    // fill colour is not, and setFillColor only repaints.
    refresh();
}

void DmxMapChannel::setFillColor(const QColor& color)
{
    fillColor = color;
    update();
}

void DmxMapChannel::takeLookOf(const DmxMapChannel& other)
{
    outlineColor = other.outlineColor;
    fillColor = other.fillColor;
    // Comes last because it ends in refresh, which then covers the copied colours too.
    setScale(other.scaleFactor);
}

void DmxMapChannel::refresh()
{
    labelDrawn = false;
    update();
}

DmxMapFixtureLabel::Style DmxMapChannel::labelStyle() const
{
    // Whatever changes the look of the label has to be in this style: drawLabel compares it with
    // the last one and keeps the old slice when they are equal.
    DmxMapFixtureLabel::Style style;
    style.name = owner->name();
    style.serialText = owner->serialNumberString();
    style.hasSerial = owner->serialNumber() != 0;
    style.numChannels = owner->numChannels();
    style.scale = scaleFactor;
    style.font = font;
    style.color = outlineColor;
    style.imageSource = imageSource;
    return style;
}

void DmxMapChannel::drawLabel()
{
    if (labelDrawn)
        return;
    labelDrawn = true;
    DmxMapFixtureLabel::Style style = labelStyle();
    // A refresh that changed nothing the slice shows keeps the slice.
    if (labelDrawnFor && style == *labelDrawnFor)
        return;
    // The label spans the whole fixture, and each cell cuts out the part at its own index.
    labelPixmap = owner->label(style).slice(index);
    labelDrawnFor = std::move(style);
}

QPixmap DmxMapChannel::labelImage()
{
    drawLabel();
    return labelPixmap;
}

void DmxMapChannel::setBackground(bool isBackground)
{
    background = isBackground;
}

void DmxMapChannel::setMovingWithFixture(bool moving)
{
    movingWithFixture = moving;
}

void DmxMapChannel::setFirstChannel(bool first)
{
    firstChannel = first;
}

void DmxMapChannel::setLastChannel(bool last)
{
    lastChannel = last;
}

QRectF DmxMapChannel::boundingRect() const
{
    if (background)
        return cell;
    // A fixture cell leaves the number line of the background cell beneath
    // it uncovered.
    QRectF bounds = cell;
    bounds.setTop(imageTarget.y());
    return bounds;
}

bool DmxMapChannel::collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode mode) const
{
    Q_UNUSED(mode)
    const QPointF mine = pos();
    // Cells count as colliding only at the same position. Neighbours on the grid touch along their
    // edges, and Qt's usual shape test could report them as well.
    const QPointF theirs = other->pos();
    return std::abs(mine.x() - theirs.x()) < 1e-12 && std::abs(mine.y() - theirs.y()) < 1e-12;
}

void DmxMapChannel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget)
    bool overlap = false;
    if (background) {
        // Fixture cells on a channel always sit on that channel's grid cell,
        // so the scene's count per channel answers what a collision query
        // would, without one.
        const DmxMapScene* map = mapScene();
        overlap = map ? map->fixtureCellsOn(channelNumber) >= 2 : collidingItems().size() >= 2;
    }
    const bool selected = option->state & QStyle::State_Selected;
    const QColor brushColor = selected ? SelectedFill : fillColor;
    const QColor lightPen = selected ? SelectedFill : LightEdge;

    const QRectF r = boundingRect();
    painter->fillRect(r, brushColor);
    const int left = int(r.left());
    const int right = int(r.right());
    const int top = int(r.top());
    const int bottom = int(r.bottom());
    // The outline colour marks the outer sides of a fixture and the light colour its inner
    // borders. With three channels, only the first cell's left side and the last cell's right side
    // are dark.
    painter->setPen(firstChannel ? outlineColor : lightPen);
    painter->drawLine(left, top, left, bottom);
    painter->setPen(lastChannel ? outlineColor : lightPen);
    painter->drawLine(right, top, right, bottom);
    painter->setPen(outlineColor);
    painter->drawLine(left, top, right, top);
    painter->drawLine(left, bottom, right, bottom);

    // Below half size the text would be too small to read, so only the fill and the borders are
    // drawn.
    if (scaleFactor < 0.5)
        return;
    if (background) {
        painter->setFont(font);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignTop, channelText);
        if (overlap) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(MarkerOutline);
            painter->setBrush(brushColor);
            painter->drawPolygon(marker.constData(), marker.size(), Qt::OddEvenFill);
            painter->restore();
            markerShown = true;
        }
    }
    // A background cell that is both first and last shows its number alone, without a label.
    const bool singleBackgroundCell = firstChannel && lastChannel && background;
    if (singleBackgroundCell)
        return;
    drawLabel();
    if (!labelPixmap.isNull())
        painter->drawPixmap(imageTarget, labelPixmap, imageSource);
}

QList<DmxMapFixture*> DmxMapChannel::stackedFixtures() const
{
    QList<DmxMapFixture*> fixtures;
    const QList<QGraphicsItem*> stacked = collidingItems();
    // collidingItems leaves out this cell itself, so two entries mean two other cells on the same
    // spot.
    if (stacked.size() < 2)
        return fixtures;
    for (QGraphicsItem* item : stacked) {
        // The type is checked before the static_cast, as the scene may hold items of other
        // classes.
        if (item->type() != Type)
            continue;
        auto* other = static_cast<DmxMapChannel*>(item);
        // A fixture is listed once, even if several of its cells are found here.
        if (!other->isBackground() && !fixtures.contains(other->fixture()))
            fixtures.append(other->fixture());
    }
    return fixtures;
}

void DmxMapChannel::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (background && markerShown && QPolygonF(marker).containsPoint(event->pos(), Qt::OddEvenFill)) {
        showOverlapMenu(event->screenPos());
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DmxMapChannel::showOverlapMenu(const QPoint& screenPos)
{
    const QList<DmxMapFixture*> fixtures = stackedFixtures();
    if (fixtures.isEmpty())
        return;
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so the scene or a fixture may be gone by the time an entry is chosen.
    // The QPointers then read as null and the choice does nothing.
    QPointer<DmxMapScene> map = mapScene();
    for (DmxMapFixture* fixture : fixtures) {
        // Both values go into a single arg call, so a "%2" inside a fixture's name is not
        // replaced.
        QAction* entry = menu->addAction(tr("%1, %2").arg(fixture->name(), fixture->serialNumberString()));
        QPointer<DmxMapFixture> chosen = fixture;
        connect(entry, &QAction::triggered, menu, [map, chosen]() {
            if (map && chosen)
                map->selectFixtureCells(chosen);
        });
    }
    menu->popup(screenPos);
}

QVariant DmxMapChannel::snapToGrid(const QPointF& requested)
{
    // Needs a map scene; itemChange checks for one before calling.
    DmxMapScene* map = mapScene();
    const QPointF p(std::round(requested.x()), std::round(requested.y()));
    // Half a cell is added so that the nearest column wins. At scale 1 a cell is 100 wide: x = 150
    // gives 199, still in the second column, and x = 151 gives 200, in the third.
    const int x = p.x() >= 0 ? int(p.x() + cell.width() / 2.0 - 1.0) : int(p.x() - cell.width() / 2.0);
    const int y = int(cell.height() / 2.0 + p.y());
    const int target = map->channelAt(x, y);
    const int n = owner->numChannels();
    // Keeps the whole fixture inside the universe, not just this cell. In a fixture of 4 channels,
    // the cell with index 2 stays between 2 and UniverseChannels - 2.
    const int newChannel = std::max(index, std::min(target, DmxMapFixture::UniverseChannels - n + index));
    const int before = channelNumber;
    // Only the cell that is dragged itself moves its fixture, by the channels it has travelled;
    // cells carried along skip this.
    if (!movingWithFixture)
        owner->moveChannels(newChannel - before);
    if (newChannel != before || (!movingWithFixture && owner->dmxAddress() != newChannel))
        emit channelDragged(this, newChannel);
    map->updateSelectableBackgroundWhereMoved();
    // Qt moves the cell to the returned position instead of the requested one.
    return map->channelPosition(newChannel);
}

QVariant DmxMapChannel::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemSelectedChange:
        // Selecting one cell selects its whole fixture. A cell with movingWithFixture set does not
        // pass the change back to the owner.
        if (!movingWithFixture)
            owner->setSelected(value.toBool());
        return value;
    case ItemSelectedHasChanged:
        if (DmxMapScene* map = mapScene())
            map->noteSelectionChanged(this, value.toBool());
        break;
    case ItemPositionChange:
        // Background cells, and cells not yet in a map scene, take the requested position as it
        // is.
        if (!background && mapScene())
            return snapToGrid(value.toPointF());
        break;
    case ItemSceneChange:
        // This arrives before the scene changes, so the old scene drops the cell first. countedIn
        // remembers which scene counts it, and ItemSceneHasChanged then enters it in the new one,
        // if there is one.
        if (countedIn) {
            countedIn->cellLeft(this);
            countedIn = nullptr;
        }
        break;
    case ItemSceneHasChanged:
        if (DmxMapScene* map = mapScene()) {
            map->cellJoined(this);
            countedIn = map;
        }
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}
