#ifndef VERDALO_DMXMAPVIEW_H
#define VERDALO_DMXMAPVIEW_H

#include <QGraphicsView>
#include <QList>
#include <QPair>
#include <QRegion>

class DmxMapScene;
class QMimeData;
class QTimer;

// Shows a map scene: takes fixtures dragged from the fixture table, shows
// where they would land, reports each dropped fixture with its address,
// scrolls by itself while the pointer is held near an edge, and hands every
// key press to the scene.
class DmxMapView : public QGraphicsView
{
    Q_OBJECT

public:
    // One dragged fixture: serial number and channel count.
    using DraggedFixture = QPair<quint64, int>;

    explicit DmxMapView(QWidget* parent);

    void updateAutoScroll(QPoint pos);
    QRegion dropPreviewRegion(QPoint pos) const;
    int draggedChannelCount() const { return draggedChannels; }
    QRegion preview() const { return previewRegion; }
    bool isAutoScrollArmed() const { return autoScrollArmed; }
    bool isAutoScrolling() const;

    // The fixtures a drag carries: whole records only, up to the first
    // channel count that is not 1 to 512.
    static QList<DraggedFixture> readDraggedFixtures(const QMimeData* data);

Q_SIGNALS:
    void mapViewResized();
    void fixtureDropped(quint64 serialNum, int dmxAddress);
    void clearFixtureTableSelection();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private Q_SLOTS:
    void autoScroll();

private:
    DmxMapScene* mapScene() const;
    int startChannel(QPoint pos) const;

    int scrollTicks = 0;
    QTimer* scrollTimer;
    int scrollDx = 0;
    int scrollDy = 0;
    bool autoScrollArmed = false;
    QRegion previewRegion;
    int draggedChannels = 0;
};

#endif
