#ifndef VERDALO_DMXMAPCHANNEL_H
#define VERDALO_DMXMAPCHANNEL_H

#include "addressing/dmxmapfixturelabel.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

class DmxMapFixture;
class DmxMapScene;

// One cell of the address map's grid: one DMX channel of one fixture. The
// fixture creates its cells and keeps them together; a cell the user drags
// snaps to the grid and takes the rest of its fixture along.
class DmxMapChannel : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = QGraphicsItem::UserType + 1 };

    // parent must be the fixture the cell belongs to.
    DmxMapChannel(QObject* parent, int channel, int indexInFixture);
    ~DmxMapChannel() override;

    QRectF boundingRect() const override;
    // Cells collide exactly when they sit on the same grid cell.
    bool collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return Type; }

    // Held to 0..511; placed on the grid when the cell is on a map scene.
    void setChannel(int channel);
    int channel() const { return channelNumber; }
    void setScale(qreal scale);
    qreal cellScale() const { return scaleFactor; }
    void setColor(const QColor& color);
    QColor color() const { return outlineColor; }
    void setFillColor(const QColor& color);
    // Drawn at the other cell's size and in its colours.
    void takeLookOf(const DmxMapChannel& other);
    // Notes that the cell's slice of its fixture's label may show something
    // else now; it is drawn again when the cell is next painted.
    void refresh();

    DmxMapFixture* fixture() const { return owner; }
    int indexInFixture() const { return index; }
    bool isBackground() const { return background; }
    void setBackground(bool isBackground);
    bool isMovingWithFixture() const { return movingWithFixture; }
    void setMovingWithFixture(bool moving);
    bool isFirstChannel() const { return firstChannel; }
    bool isLastChannel() const { return lastChannel; }
    void setFirstChannel(bool first);
    void setLastChannel(bool last);
    bool isMarkerShown() const { return markerShown; }
    // The overlap marker's corners, in item coordinates.
    QVector<QPointF> markerTriangle() const { return marker; }
    QRectF cellRect() const { return cell; }
    QRectF labelRect() const { return label; }
    // The slice of the fixture's label the cell shows, drawn now if it is
    // not yet.
    QPixmap labelImage();
    // Whether the slice is drawn for what the cell shows now: a cell that was
    // never painted has drawn nothing.
    bool isLabelDrawn() const { return labelDrawn; }

    // The entries of the overlap menu: the fixtures whose cells are stacked
    // on this one, empty when fewer than two are.
    QList<DmxMapFixture*> stackedFixtures() const;

Q_SIGNALS:
    void channelDragged(DmxMapChannel* channel, int newChannel);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    DmxMapScene* mapScene() const;
    QVariant snapToGrid(const QPointF& requested);
    DmxMapFixtureLabel::Style labelStyle() const;
    void drawLabel();
    void showOverlapMenu(const QPoint& screenPos);

    QRectF cell;
    QRectF label;
    QVector<QPointF> marker;
    qreal scaleFactor = 1.0;
    QFont font;
    int channelNumber = 0;
    QString channelText;
    bool background = false;
    bool movingWithFixture = false;
    int index = 0;
    bool firstChannel = false;
    bool lastChannel = false;
    QRectF imageSource;
    QRectF imageTarget;
    QPixmap labelPixmap;
    // Most discovered fixtures sit in the table and are never shown on the
    // map: their cells draw nothing until painted, and draw again only when
    // the look they were drawn for has changed.
    bool labelDrawn = false;
    std::optional<DmxMapFixtureLabel::Style> labelDrawnFor;
    bool markerShown = false;
    QColor outlineColor;
    QColor fillColor;
    DmxMapFixture* owner = nullptr;
    // The map scene this cell was counted in, so that it is uncounted from
    // the same scene when it leaves.
    DmxMapScene* countedIn = nullptr;
};

#endif
