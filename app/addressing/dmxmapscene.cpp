#include "addressing/dmxmapscene.h"

#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapfixture.h"

#include <QDebug>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>
#include <cstring>

DmxMapScene::SelectionBatch::SelectionBatch(DmxMapScene* scene)
    : scene(scene)
{
    if (scene)
        scene->beginSelectionBatch();
}

DmxMapScene::SelectionBatch::SelectionBatch(const QList<DmxMapChannel*>& cellsOfOneScene)
    : SelectionBatch(cellsOfOneScene.isEmpty() ? nullptr
                                               : qobject_cast<DmxMapScene*>(cellsOfOneScene.first()->scene()))
{
}

DmxMapScene::SelectionBatch::~SelectionBatch()
{
    if (scene)
        scene->endSelectionBatch();
}

DmxMapScene::DmxMapScene(QObject* parent)
    : QGraphicsScene(parent)
    , fixtureCells(Channels, 0)
    , channelMoved(Channels, false)
{
    connect(this, &QGraphicsScene::selectionChanged, this, &DmxMapScene::selectionStateChanged);
}

DmxMapScene::~DmxMapScene()
{
    // The cells belong to their fixtures, not to the scene: take them off
    // before the base class deletes what it holds.
    destroying = true;
    const QVector<DmxMapChannel*> onScene = cells;
    for (DmxMapChannel* cell : onScene)
        removeItem(cell);
}

bool DmxMapScene::isUsableScale(qreal scale)
{
    // Below 2 % a cell is less than a pixel high; far above 100 % the
    // images and coordinates of a cell would outgrow what integers hold.
    return scale >= 0.02 && scale <= 20.0;
}

void DmxMapScene::addChannel(DmxMapChannel* channel)
{
    if (!channel)
        qFatal("A null cell cannot join the map");
    addItem(channel);
}

void DmxMapScene::buildBackground(int n)
{
    n = std::max(n, 1);
    QList<DmxMapFixture*> oldFixtures;
    for (DmxMapChannel* cell : qAsConst(background)) {
        if (!oldFixtures.contains(cell->fixture()))
            oldFixtures.append(cell->fixture());
    }
    background.clear();
    {
        // Listeners hear once that the selected cells went.
        SelectionBatch batch(this);
        qDeleteAll(oldFixtures);
    }
    selectedBackgroundCells = 0;

    const int whole = Channels / n;
    for (int i = 0; i < whole; ++i)
        addBackgroundFixture(i, i * n, n);
    if (Channels % n != 0)
        addBackgroundFixture(whole, whole * n, Channels % n);
    allBackgroundStale = true;
    reflowAllItems();
}

void DmxMapScene::addBackgroundFixture(int index, int firstChannel, int numChannels)
{
    auto* fixture = new DmxMapFixture(this, tr("Fixture %1").arg(index + 1), 0, numChannels, firstChannel);
    for (DmxMapChannel* cell : fixture->channels()) {
        cell->setScale(scaleFactor);
        cell->setBackground(true);
        cell->setFlag(QGraphicsItem::ItemIsMovable, false);
        cell->setZValue(0.0);
        background.append(cell);
        addItem(cell);
    }
}

void DmxMapScene::setBackgroundSelectable(bool selectable)
{
    for (DmxMapChannel* cell : qAsConst(background))
        cell->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
    allBackgroundStale = true;
}

void DmxMapScene::selectAllBackground(bool select)
{
    SelectionBatch batch(this);
    for (DmxMapChannel* cell : qAsConst(background))
        cell->setSelected(select);
}

void DmxMapScene::selectAllFixtureCells(bool select)
{
    SelectionBatch batch(this);
    const QVector<DmxMapChannel*> onScene = cells;
    for (DmxMapChannel* cell : onScene) {
        if (!cell->isBackground())
            cell->setSelected(select);
    }
}

void DmxMapScene::deselectAll()
{
    SelectionBatch batch(this);
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected)
        item->setSelected(false);
}

void DmxMapScene::countFixtureCells(int& total, int& selected) const
{
    total = 0;
    selected = 0;
    for (const DmxMapChannel* cell : cells) {
        if (cell->isBackground())
            continue;
        ++total;
        if (cell->isSelected())
            ++selected;
    }
}

namespace {

bool qualifies(const DmxMapChannel* cell, bool background, bool selected)
{
    return cell->isBackground() == background && cell->isSelected() == selected
        && (cell->flags() & QGraphicsItem::ItemIsSelectable);
}

} // namespace

DmxMapChannel* DmxMapScene::extremeCell(bool background, bool selected, bool lowest, int limit) const
{
    DmxMapChannel* found = nullptr;
    // From the top of the stacking order down, so that of cells on the same
    // channel the one on top wins.
    const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
    for (QGraphicsItem* item : all) {
        if (item->type() != DmxMapChannel::Type)
            continue;
        auto* cell = static_cast<DmxMapChannel*>(item);
        const int channel = cell->channel();
        if (!qualifies(cell, background, selected) || (lowest ? channel < limit : channel > limit))
            continue;
        if (!found || (lowest ? channel < found->channel() : channel > found->channel()))
            found = cell;
    }
    return found;
}

DmxMapChannel* DmxMapScene::lowestCell(bool background, int fromChannel, bool selected) const
{
    return extremeCell(background, selected, true, fromChannel);
}

DmxMapChannel* DmxMapScene::highestCell(bool background, int toChannel, bool selected) const
{
    return extremeCell(background, selected, false, toChannel);
}

DmxMapChannel* DmxMapScene::neighbourCell(bool background, int step) const
{
    DmxMapChannel* lowestSelected = lowestCell(background, 0, true);
    if (!lowestSelected)
        return background ? nullptr : lowestCell(false, 0, false);
    if (step <= 0) {
        DmxMapChannel* target = highestCell(background, std::max(lowestSelected->channel() + step, 0), false);
        return target ? target : lowestSelected;
    }
    DmxMapChannel* highestSelected = highestCell(background, Channels - 1, true);
    DmxMapChannel* target = lowestCell(background, std::min(highestSelected->channel() + step, Channels - 1), false);
    return target ? target : highestSelected;
}

void DmxMapScene::requestDeleteSelected()
{
    QList<DmxMapChannel*> doomed;
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == DmxMapChannel::Type && !static_cast<DmxMapChannel*>(item)->isBackground())
            doomed.append(static_cast<DmxMapChannel*>(item));
    }
    if (!doomed.isEmpty())
        emit deleteChannelsRequested(doomed);
}

void DmxMapScene::selectFixtureCells(DmxMapFixture* fixture)
{
    if (!fixture)
        qFatal("No fixture to select");
    SelectionBatch batch(this);
    for (DmxMapChannel* cell : fixture->channels()) {
        const QList<QGraphicsItem*> stacked = collidingItems(cell);
        for (QGraphicsItem* item : stacked) {
            if (item->type() == DmxMapChannel::Type && !static_cast<DmxMapChannel*>(item)->isBackground())
                item->setSelected(false);
        }
        cell->setSelected(true);
    }
}

void DmxMapScene::updateSelectableBackground()
{
    SelectionBatch batch(this);
    for (DmxMapChannel* cell : qAsConst(background))
        cell->setFlag(QGraphicsItem::ItemIsSelectable, false);
    for (int channel = 0; channel < Channels; ++channel) {
        if (fixtureCells.at(channel) > 0)
            setBackgroundCellSelectable(channel);
        channelMoved[channel] = false;
    }
    movedChannels.clear();
    allBackgroundStale = false;
}

void DmxMapScene::updateSelectableBackgroundWhereMoved()
{
    if (allBackgroundStale) {
        updateSelectableBackground();
        return;
    }
    SelectionBatch batch(this);
    // The full update makes every background cell unselectable first, which
    // deselects the selected ones; so does this.
    if (selectedBackgroundCells > 0) {
        for (DmxMapChannel* cell : qAsConst(background))
            cell->setSelected(false);
    }
    for (int channel : qAsConst(movedChannels)) {
        setBackgroundCellSelectable(channel);
        channelMoved[channel] = false;
    }
    movedChannels.clear();
}

void DmxMapScene::setBackgroundCellSelectable(int channel)
{
    if (channel < background.size())
        background.at(channel)->setFlag(QGraphicsItem::ItemIsSelectable, fixtureCells.at(channel) > 0);
}

void DmxMapScene::fillBuffer(unsigned char* buffer, unsigned char level) const
{
    std::memset(buffer, 0, Channels);
    int table[Channels];
    for (int channel = 0; channel < Channels; ++channel)
        table[channel] = channel;

    // A fixture shown away from the address it holds: its map channels lead
    // to the channels it listens on now.
    QSet<const DmxMapFixture*> mapped;
    for (const DmxMapChannel* cell : cells) {
        const DmxMapFixture* fixture = cell->fixture();
        if (cell->isBackground() || !fixture->hasKnownStoredAddress()
            || fixture->storedDmxAddress() == fixture->dmxAddress() || mapped.contains(fixture))
            continue;
        mapped.insert(fixture);
        for (int k = 0; k < fixture->numChannels(); ++k) {
            const int onMap = fixture->dmxAddress() + k;
            if (onMap >= 0 && onMap < Channels)
                table[onMap] = fixture->storedDmxAddress() + k;
        }
    }

    const QList<QGraphicsItem*> selected = selectedItems();
    for (const QGraphicsItem* item : selected) {
        if (item->type() != DmxMapChannel::Type)
            continue;
        const auto* cell = static_cast<const DmxMapChannel*>(item);
        const DmxMapFixture* fixture = cell->fixture();
        if (!fixture->hasKnownStoredAddress())
            continue;
        int position = fixture->storedDmxAddress() + cell->indexInFixture();
        if (position >= Channels)
            continue;
        if (cell->isBackground())
            position = std::clamp(table[position], 0, Channels - 1);
        buffer[position] = level;
    }
}

void DmxMapScene::setSelectionDirty(bool dirty)
{
    selectionDirty = dirty;
}

int DmxMapScene::columns() const
{
    const int cellWidth = int(100.0 * scaleFactor);
    return cellWidth > 0 ? viewportSize().width() / cellWidth : 0;
}

int DmxMapScene::channelAt(int x, int y) const
{
    const int cellWidth = int(100.0 * scaleFactor);
    const int cellHeight = int(50.0 * scaleFactor);
    return columns() * (y / cellHeight) + x / cellWidth;
}

QPointF DmxMapScene::channelPosition(int channel) const
{
    const int cols = columns();
    if (cols == 0)
        return QPointF(0, 0);
    return QPointF(int(100.0 * scaleFactor) * (channel % cols), int(50.0 * scaleFactor) * (channel / cols));
}

QRect DmxMapScene::channelRect(int channel) const
{
    const QPointF at = channelPosition(channel);
    const int x = int(at.x());
    const int y = int(at.y());
    return QRect(QPoint(x + 1, y + 1),
                 QPoint(x - int(1.0 - 100.0 * scaleFactor), y - int(1.0 - 50.0 * scaleFactor)));
}

QPointF DmxMapScene::placeChannel(DmxMapChannel* channel)
{
    const int cols = std::max(columns(), 1);
    int c = channel->channel();
    if (c >= Channels)
        c = 0;
    const QPointF at(int(100.0 * scaleFactor) * (c % cols), int(50.0 * scaleFactor) * (c / cols));
    channel->setPos(at);
    return at;
}

QSize DmxMapScene::viewportSize() const
{
    const QList<QGraphicsView*> shownIn = views();
    return shownIn.isEmpty() ? QSize(0, 0) : shownIn.first()->viewport()->size();
}

void DmxMapScene::setScale(qreal inNewScale)
{
    if (!isUsableScale(inNewScale))
        return;
    scaleFactor = inNewScale;
    for (DmxMapChannel* cell : qAsConst(cells))
        cell->setScale(inNewScale);
    placeAllCells();
    updateSceneRect();
}

void DmxMapScene::reflowAllItems()
{
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() != DmxMapChannel::Type)
            qDebug().noquote() << QStringLiteral("Rejecting an item of type %1").arg(item->type());
    }
    placeAllCells();
    updateSceneRect();
}

void DmxMapScene::placeAllCells()
{
    // Every cell is placed by the scene here, so none of them needs its
    // fixture to re-place the others.
    for (DmxMapChannel* cell : qAsConst(cells)) {
        const bool moving = cell->isMovingWithFixture();
        cell->setMovingWithFixture(true);
        placeChannel(cell);
        cell->setMovingWithFixture(moving);
    }
}

void DmxMapScene::updateSceneRect()
{
    qreal maxX = 0;
    qreal maxY = 0;
    for (const DmxMapChannel* cell : qAsConst(cells)) {
        maxX = std::max(maxX, cell->pos().x());
        maxY = std::max(maxY, cell->pos().y());
    }
    setSceneRect(0, 0, 100.0 * scaleFactor + maxX + 2, 50.0 * scaleFactor + maxY + 1);
}

void DmxMapScene::keyPressEvent(QKeyEvent* keyEvent)
{
    const int key = keyEvent->key();
    if (key == Qt::Key_Period) {
        selectAllBackground(selectedItems().isEmpty());
        return;
    }
    if (key == Qt::Key_A && (keyEvent->modifiers() & Qt::ControlModifier)) {
        selectAllFixtureCells(true);
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        requestDeleteSelected();
        return;
    }
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_PageUp)
        step = -1;
    else if (key == Qt::Key_Right || key == Qt::Key_PageDown)
        step = 1;
    if (step != 0) {
        DmxMapChannel* target = neighbourCell(true, step);
        if (!target)
            target = neighbourCell(false, step);
        if (!target && step > 0)
            target = lowestCell(true, 0, false);
        if (target) {
            SelectionBatch batch(this);
            if (!(keyEvent->modifiers() & Qt::ShiftModifier))
                deselectAll();
            target->setSelected(true);
            const QList<QGraphicsView*> shownIn = views();
            if (!shownIn.isEmpty())
                shownIn.first()->ensureVisible(QRectF(channelRect(target->channel())), 50, 50);
            return;
        }
    }
    QGraphicsScene::keyPressEvent(keyEvent);
}

void DmxMapScene::selectionStateChanged()
{
    selectionDirty = true;
}

void DmxMapScene::beginSelectionBatch()
{
    if (batchDepth++ == 0) {
        batchChangedSelection = false;
        signalsWereBlocked = blockSignals(true);
    }
}

void DmxMapScene::endSelectionBatch()
{
    if (--batchDepth > 0)
        return;
    blockSignals(signalsWereBlocked);
    if (batchChangedSelection && !signalsWereBlocked)
        emit selectionChanged();
}

int DmxMapScene::fixtureCellsOn(int channel) const
{
    return channel >= 0 && channel < Channels ? fixtureCells.at(channel) : 0;
}

void DmxMapScene::markChannelMoved(int channel)
{
    if (!channelMoved.at(channel)) {
        channelMoved[channel] = true;
        movedChannels.append(channel);
    }
}

void DmxMapScene::cellJoined(DmxMapChannel* cell)
{
    slotOf.insert(cell, cells.size());
    cells.append(cell);
    if (cell->isBackground()) {
        if (cell->isSelected())
            ++selectedBackgroundCells;
        return;
    }
    ++fixtureCells[cell->channel()];
    markChannelMoved(cell->channel());
}

void DmxMapScene::cellLeft(DmxMapChannel* cell)
{
    if (cell->isSelected() && batchDepth > 0)
        batchChangedSelection = true;
    const int slot = slotOf.take(cell);
    DmxMapChannel* last = cells.takeLast();
    if (last != cell) {
        cells[slot] = last;
        slotOf[last] = slot;
    }
    if (cell->isBackground()) {
        if (cell->isSelected())
            --selectedBackgroundCells;
        return;
    }
    if (destroying)
        return;
    --fixtureCells[cell->channel()];
    markChannelMoved(cell->channel());
}

void DmxMapScene::fixtureCellMoved(int fromChannel, int toChannel)
{
    --fixtureCells[fromChannel];
    ++fixtureCells[toChannel];
    markChannelMoved(fromChannel);
    markChannelMoved(toChannel);
}

void DmxMapScene::noteSelectionChanged(const DmxMapChannel* cell, bool selected)
{
    if (batchDepth > 0)
        batchChangedSelection = true;
    if (cell->isBackground())
        selectedBackgroundCells += selected ? 1 : -1;
}
