#ifndef VERDALO_DMXMAPSCENE_H
#define VERDALO_DMXMAPSCENE_H

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

class DmxMapChannel;
class DmxMapFixture;
class QKeyEvent;

// The 512 channels of one universe as a grid of cells, wrapped to the width
// of the one view that shows it: lays the cells out, keeps a background of
// placeholder cells, moves the selection by keyboard and turns the selection
// into a DMX frame.
class DmxMapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Changes the selection of many cells as one: the scene tells its
    // listeners once, after the last change, instead of once per cell.
    // Batches nest; the outermost one tells.
    class SelectionBatch
    {
    public:
        explicit SelectionBatch(DmxMapScene* scene);
        explicit SelectionBatch(const QList<DmxMapChannel*>& cellsOfOneScene);
        ~SelectionBatch();
        SelectionBatch(const SelectionBatch&) = delete;
        SelectionBatch& operator=(const SelectionBatch&) = delete;

    private:
        DmxMapScene* scene;
    };

    static constexpr int Channels = 512;

    explicit DmxMapScene(QObject* parent);
    ~DmxMapScene() override;

    // A scale at which a cell is at least one pixel wide and high.
    static bool isUsableScale(qreal scale);

    void addChannel(DmxMapChannel* channel);
    // Replaces the background by fixtures of n channels (n below 1: single
    // channels), the last one holding what is left over.
    void buildBackground(int n);
    void setBackgroundSelectable(bool selectable);
    void selectAllBackground(bool select);
    void selectAllFixtureCells(bool select);
    void deselectAll();
    void countFixtureCells(int& total, int& selected) const;
    DmxMapChannel* lowestCell(bool background, int fromChannel, bool selected) const;
    DmxMapChannel* highestCell(bool background, int toChannel, bool selected) const;
    DmxMapChannel* neighbourCell(bool background, int step) const;
    void requestDeleteSelected();
    void selectFixtureCells(DmxMapFixture* fixture);
    void updateSelectableBackground();
    // Reads and writes only the 512 entries of buffer.
    void fillBuffer(unsigned char* buffer, unsigned char level) const;

    qreal scale() const { return scaleFactor; }
    const QList<DmxMapChannel*>& backgroundChannels() const { return background; }
    bool isSelectionDirty() const { return selectionDirty; }
    void setSelectionDirty(bool dirty);

    int channelAt(int x, int y) const;
    QPointF channelPosition(int channel) const;
    QRect channelRect(int channel) const;
    QPointF placeChannel(DmxMapChannel* channel);
    QSize viewportSize() const;

    // Bookkeeping that cells keep up to date as they join, move and leave.
    int fixtureCellsOn(int channel) const;
    void cellJoined(DmxMapChannel* cell);
    void cellLeft(DmxMapChannel* cell);
    void fixtureCellMoved(int fromChannel, int toChannel);
    void noteSelectionChanged(const DmxMapChannel* cell, bool selected);
    // What updateSelectableBackground does, limited to the channels whose
    // fixture cells changed since it last ran.
    void updateSelectableBackgroundWhereMoved();

Q_SIGNALS:
    void deleteChannelsRequested(QList<DmxMapChannel*>& channels);

public Q_SLOTS:
    void setScale(qreal inNewScale);
    void reflowAllItems();
    void keyPressEvent(QKeyEvent* keyEvent) override;

private Q_SLOTS:
    void selectionStateChanged();

private:
    int columns() const;
    // The selectable cell of the given kind and state with the lowest
    // channel from limit on, or the highest up to limit.
    DmxMapChannel* extremeCell(bool background, bool selected, bool lowest, int limit) const;
    void addBackgroundFixture(int index, int firstChannel, int numChannels);
    void updateSceneRect();
    // Places every cell as the layout asks, without the cell's fixture
    // following each one.
    void placeAllCells();
    void setBackgroundCellSelectable(int channel);
    void markChannelMoved(int channel);
    void beginSelectionBatch();
    void endSelectionBatch();

    QList<DmxMapChannel*> background;
    qreal scaleFactor = 1.0;
    bool selectionDirty = false;
    // Every cell on the scene; slotOf gives each one's place in it.
    QVector<DmxMapChannel*> cells;
    QHash<const DmxMapChannel*, int> slotOf;
    // Fixture cells per channel.
    QVector<int> fixtureCells;
    QVector<int> movedChannels;
    QVector<bool> channelMoved;
    bool allBackgroundStale = true;
    int selectedBackgroundCells = 0;
    int batchDepth = 0;
    bool batchChangedSelection = false;
    bool signalsWereBlocked = false;
    bool destroying = false;
};

#endif
