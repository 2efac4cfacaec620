// The address map's cells and scene in a real view, offscreen: the grid at
// several zooms, dragging cells, the background, the keyboard, the overlap
// marker and its menu, the DMX frame from the selection, and how often the
// scene tells its listeners that the selection changed.

#include "maptestbed.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>

using Verdalo::Testing::MessageCapture;

// The tests share no state: each one that needs a scene builds its own MapTestbed, so none depends
// on the cells or selection another left behind.
class TestDmxMapScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometry_data();
    void geometry();
    void unusableScalesAreKept();
    void draggingSnapsAndKeepsTheFixtureInside_data();
    void draggingSnapsAndKeepsTheFixtureInside();
    void draggingWithThePointer();
    void background_data();
    void background();
    void fullStopTogglesTheBackground();
    void controlASelectsEveryFixtureCell();
    void arrowsMoveTheSelection();
    void arrowsWithoutFixtures();
    void deleteAsksForTheSelectedFixtureCells();
    void selectableBackgroundFollowsTheFixtures();
    void overlapMarkerAndMenu();
    void bufferFollowsTheStoredAddress();
    void massSelectionIsToldOnce_data();
    void massSelectionIsToldOnce();
    void labelSlicesMatchOneLabelAcrossTheCells_data();
    void labelSlicesMatchOneLabelAcrossTheCells();
    void labelsAreDrawnWhenFirstPainted();
    void reflowRejectsForeignItems();
    void listenersReadTheSceneWhileCellsGo();
};

namespace {

// Grabbing paints the viewport at once, without waiting for the event loop. The painting has
// lasting effects, since cells in sight draw and keep their labels during it.
QImage render(QGraphicsView& view)
{
    return view.viewport()->grab().toImage();
}

// The label as one image across the whole fixture, drawn as each cell drew
// it when it rendered the whole label itself.
QImage wholeLabel(const DmxMapFixture* fixture, qreal s, const QColor& color, QRectF& source)
{
    QFont font = QApplication::font();
    // The point size is cut to a whole number: scale 1.5 gives 13 from 13.5, and 0.5 gives 4 from
    // 4.5. Rounding in any other way would change the glyphs and fail the pixel comparison.
    font.setPointSize(int(9 * s));
    const qreal lineSpacing = QFontMetricsF(font).lineSpacing();
    // One cell's share of the label. Its height leaves out one line of text, which is the room for
    // the background's number line above the fixture cell.
    source = QRectF(0, 0, 100 * s + 1, 50 * s - lineSpacing - 2 * s - 1);
    const int n = fixture->numChannels();
    // Each cell adds one pixel to its scaled width, so three channels at scale 1 give an image 303
    // pixels wide.
    QImage whole(int(n * (100 * s + 1)), int(source.height() + 2), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    // The text area is drawn in by twice the scale at either end, so text does not touch the
    // fixture's outer edges.
    const QRectF area(2 * s, 0, n * (100 * s + 1) - 4 * s, source.height() + 2);
    QPainter painter(&whole);
    painter.setFont(font);
    painter.setPen(color);
    QString text = fixture->name();
    // The name loses characters from its end until it fits the whole fixture, not a single cell.
    // The check for empty text ends the loop when not even one character fits.
    while (!text.isEmpty() && painter.fontMetrics().horizontalAdvance(text) > area.width() - 2)
        text.chop(1);
    // The serial gets a second line when there is one and it fits. It is dropped whole where the
    // name would be shortened, since part of a serial would be misleading.
    if (fixture->serialNumber() != 0
        && painter.fontMetrics().horizontalAdvance(fixture->serialNumberString()) < area.width() - 2)
        text += "\n" + fixture->serialNumberString();
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::Antialiasing);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWrapAnywhere, text);
    return whole;
}

// Cuts out the part of the whole label that one cell shows.
QImage sliceOf(const QImage& whole, const QRectF& source, int index, qreal s)
{
    QImage slice(int(source.width()), int(source.height()), QImage::Format_ARGB32_Premultiplied);
    slice.fill(Qt::transparent);
    QPainter painter(&slice);
    // Slices start every 100 * s pixels but are one pixel wider than that. At scale 1 the third
    // cell takes pixels 200 to 300, sharing pixel 200 with the end of the second.
    painter.drawImage(source, whole, QRectF(index * 100 * s, 0, source.width(), source.height()));
    return slice;
}

// Pixels in the cell's marker box that lean to the marker's red.
int reddish(const QImage& shown, const QGraphicsView& view, const DmxMapChannel* cell)
{
    const QPolygonF triangle(cell->markerTriangle());
    // The box goes from cell to scene to viewport coordinates, to match the grabbed image. It
    // grows by one pixel on each side to take in the soft edge of the outline. The cell has to be
    // in sight for its pixels to be in the image.
    const QRect box = view.mapFromScene(cell->mapToScene(triangle.boundingRect())).boundingRect().adjusted(-1, -1, 1, 1);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            // Red must lead both other colours by 60. White, grey and black score 0, while a pale
            // blend such as 255, 190, 190 leads by 65 and still counts.
            if (pixel.red() - pixel.green() >= 60 && pixel.red() - pixel.blue() >= 60)
                ++count;
        }
    }
    return count;
}

// Puts the pixmap into an image of a fixed size and format, since two images compare equal only
// when these agree too. An empty pixmap comes out as a fully transparent image.
QImage asImage(const QPixmap& pixmap, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, pixmap);
    return image;
}

QList<int> selectedChannels(const DmxMapScene& scene, bool background)
{
    QList<int> channels;
    for (QGraphicsItem* item : scene.selectedItems()) {
        // The cast is unchecked, so the selection may hold nothing but channel cells when this is
        // called.
        auto* cell = static_cast<DmxMapChannel*>(item);
        if (cell->isBackground() == background)
            channels.append(cell->channel());
    }
    // The scene returns its selected items in no particular order, so the channels are sorted
    // before a test compares them.
    std::sort(channels.begin(), channels.end());
    return channels;
}

void pressKey(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(view, key, modifiers);
}

} // namespace

void TestDmxMapScene::geometry_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("cellHeight");
    // The number of columns is the viewport's width divided by the cell's: 1400 / 50 = 28, 1400 /
    // 100 = 14 and 1400 / 200 = 7.
    QTest::newRow("50 %") << 0.5 << 28 << 50 << 25;
    QTest::newRow("100 %") << 1.0 << 14 << 100 << 50;
    QTest::newRow("200 %") << 2.0 << 7 << 200 << 100;
}

void TestDmxMapScene::geometry()
{
    QFETCH(qreal, scale);
    QFETCH(int, columns);
    QFETCH(int, cellWidth);
    QFETCH(int, cellHeight);
    MapTestbed map(QSize(1400, 1000));
    map.scene.buildBackground(1);
    map.scene.setScale(scale);
    // The column counts in the rows hold for a viewport of exactly 1400 pixels, so that is checked
    // before anything is built on it.
    QCOMPARE(map.scene.viewportSize(), QSize(1400, 1000));

    // The last column of the first row, and then the channel after it, which starts the second row
    // at the left.
    QCOMPARE(map.scene.channelPosition(columns - 1), QPointF((columns - 1) * cellWidth, 0));
    QCOMPARE(map.scene.channelPosition(columns), QPointF(0, cellHeight));
    QCOMPARE(map.scene.channelPosition(2 * columns + 3), QPointF(3 * cellWidth, 2 * cellHeight));
    QCOMPARE(map.scene.channelAt(3 * cellWidth + 1, 2 * cellHeight + 1), 2 * columns + 3);
    // A point to the right of the grid is not refused. The count simply runs on: five pixels past
    // the last column of row 0 gives the channel that starts row 1.
    QCOMPARE(map.scene.channelAt(columns * cellWidth + 5, 0), columns);
    // The rectangle stays one pixel inside the cell. At 100 % it runs from 1, 1 to 99, 49, with
    // both corners included.
    QCOMPARE(map.scene.channelRect(0), QRect(QPoint(1, 1), QPoint(cellWidth - 1, cellHeight - 1)));

    const DmxMapChannel* last = map.scene.backgroundChannels().at(511);
    // At 100 % channel 511 is in column 511 % 14 = 7 and row 511 / 14 = 36, which puts it at 700,
    // 1800.
    QCOMPARE(last->pos(), QPointF((511 % columns) * cellWidth, (511 / columns) * cellHeight));
    QCOMPARE(last->boundingRect(), QRectF(0, 0, 100 * scale, 50 * scale));
    // The scene reaches from the first cell to the far edges of the last column and row, with a
    // small margin. At 100 % that is 1402 by 1851.
    QCOMPARE(map.scene.sceneRect(),
             QRectF(0, 0, 100 * scale + (columns - 1) * cellWidth + 2, 50 * scale + (511 / columns) * cellHeight + 1));

    // A fixture cell leaves the background's number line uncovered.
    DmxMapFixture* fixture = map.place("Bar", 1, 3, 0);
    const QRectF bounds = fixture->channels().first()->boundingRect();
    // Both kinds of cell share their lower edge, but the fixture's starts further down, so the
    // number behind it can still be read.
    QCOMPARE(bounds.bottom(), 50 * scale);
    QVERIFY(bounds.top() > map.scene.backgroundChannels().first()->labelRect().top());
    QCOMPARE(fixture->channels().at(2)->pos(), QPointF(2 * cellWidth, 0));
}

void TestDmxMapScene::unusableScalesAreKept()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    map.scene.setScale(0.5);
    // Zero, a negative, a tiny and a huge scale are each ignored, and neither the scene nor its
    // cells move away from 0.5.
    for (qreal bad : {0.0, -1.0, 0.001, 1e9})
        map.scene.setScale(bad);
    QCOMPARE(map.scene.scale(), 0.5);
    QCOMPARE(map.scene.backgroundChannels().first()->cellScale(), 0.5);
    // At 0.5 a cell is 50 by 25 and a row holds 28. The point 60, 30 lies in column 1 of row 1,
    // which is channel 29.
    QCOMPARE(map.scene.channelAt(60, 30), 28 + 1);
}

void TestDmxMapScene::draggingSnapsAndKeepsTheFixtureInside_data()
{
    QTest::addColumn<int>("cellIndex");
    QTest::addColumn<QPointF>("dropAt");
    QTest::addColumn<int>("address");
    // The grid has 14 columns: channel 511 is row 36, column 7.
    QTest::newRow("third cell to 511") << 2 << QPointF(700, 1800) << 508;
    QTest::newRow("first cell above the top") << 0 << QPointF(300, -400) << 0;
    QTest::newRow("first cell left of the grid") << 0 << QPointF(-250, 0) << 0;
    // The nearest cell corner to 1240, 110 is column 12 of row 2, which is channel 2 * 14 + 12 =
    // 40. The second cell lands there, so the fixture starts at 39.
    QTest::newRow("second cell to 40, a little off") << 1 << QPointF(1240, 110) << 39;
    // A drop far below the grid ends at the last possible start, 512 - 4 = 508, whichever cell was
    // held.
    QTest::newRow("last cell far below") << 3 << QPointF(0, 90000) << 508;
}

void TestDmxMapScene::draggingSnapsAndKeepsTheFixtureInside()
{
    QFETCH(int, cellIndex);
    QFETCH(QPointF, dropAt);
    QFETCH(int, address);
    MapTestbed map;
    map.scene.buildBackground(1);
    DmxMapFixture* fixture = map.place("Bar", 7, 4, 100);
    QSignalSpy changed(fixture, &DmxMapFixture::fixtureDataChanged);
    // What the toolkit does to a dragged item.
    fixture->channels().at(cellIndex)->setPos(dropAt);
    QCOMPARE(fixture->dmxAddress(), address);
    QCOMPARE(channelsOf(fixture), consecutive(address, 4));
    // Moving one cell has to bring the others along and put all of them, the dragged one included,
    // exactly on grid positions.
    for (const DmxMapChannel* cell : fixture->channels())
        QCOMPARE(cell->pos(), map.scene.channelPosition(cell->channel()));
    QVERIFY(changed.count() >= 1);
    // A drag changes the address on the map alone. The stored one changes when the fixture is
    // programmed.
    QCOMPARE(fixture->storedDmxAddress(), 100);
}

void TestDmxMapScene::draggingWithThePointer()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    DmxMapFixture* fixture = map.place("Bar", 7, 4, 0);
    QWidget* port = map.view.viewport();
    // The press is in the second cell, 40 pixels down. That is below the number line, so it meets
    // the fixture cell and not the background behind it.
    const QPoint from(150, 40);
    // Five columns to the right and two rows down, so the fixture moves by 2 * 14 + 5 = 33
    // channels.
    const QPoint to(150 + 5 * 100, 40 + 2 * 50);
    QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    // The pointer travels in four steps, as a real drag does, because the toolkit moves an item on
    // move events and not on the release.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        // A move event has no button of its own. The held left button goes in the state argument,
        // and without it this would be plain hovering.
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(port, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(port, &release);
    QCOMPARE(fixture->dmxAddress(), 2 * 14 + 5);
    QCOMPARE(channelsOf(fixture), consecutive(33, 4));
    // Pressing one cell selects its whole fixture, and the selection goes with it to the new
    // place.
    QCOMPARE(selectedChannels(map.scene, false), consecutive(33, 4));
}

void TestDmxMapScene::background_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("fixtures");
    QTest::addColumn<int>("lastChannels");
    // 512 channels in groups of 5 make 102 full groups, and a last one with the 2 that remain.
    QTest::newRow("5") << 5 << 103 << 2;
    QTest::newRow("1") << 1 << 512 << 1;
    // 42 groups of 12 cover 504 channels, which leaves 8 for the 43rd.
    QTest::newRow("12") << 12 << 43 << 8;
    QTest::newRow("512") << 512 << 1 << 512;
    QTest::newRow("0 builds single channels") << 0 << 512 << 1;
    QTest::newRow("-3 builds single channels") << -3 << 512 << 1;
}

void TestDmxMapScene::background()
{
    QFETCH(int, n);
    QFETCH(int, fixtures);
    QFETCH(int, lastChannels);
    MapTestbed map;
    // A first background of another size is built so that the second call has something to
    // replace.
    map.scene.buildBackground(3);
    map.scene.buildBackground(n);
    const QList<DmxMapChannel*>& cells = map.scene.backgroundChannels();
    QCOMPARE(cells.size(), 512);
    QList<DmxMapFixture*> owners;
    for (int channel = 0; channel < 512; ++channel) {
        QCOMPARE(cells.at(channel)->channel(), channel);
        QVERIFY(cells.at(channel)->isBackground());
        // Background cells stay put when dragged; the fixtures move above them.
        QVERIFY(!(cells.at(channel)->flags() & QGraphicsItem::ItemIsMovable));
        QCOMPARE(cells.at(channel)->pos(), map.scene.channelPosition(channel));
        // Channels are visited in ascending order, so the owners are collected in grid order and
        // the last one is the group that may be shorter.
        if (!owners.contains(cells.at(channel)->fixture()))
            owners.append(cells.at(channel)->fixture());
    }
    QCOMPARE(owners.size(), fixtures);
    QCOMPARE(owners.last()->name(), QString("Fixture %1").arg(fixtures));
    QCOMPARE(owners.last()->numChannels(), lastChannels);
    QCOMPARE(owners.first()->name(), QString("Fixture 1"));
    // The replaced background is gone: only these cells are on the scene.
    QCOMPARE(map.scene.items().size(), 512);
}

void TestDmxMapScene::fullStopTogglesTheBackground()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    map.place("A", 1, 3, 10);
    map.place("B", 2, 2, 40);
    // Limits the selectable background to the cells beneath fixtures, so the full stop key takes
    // channels 10 to 12, 40 and 41 and nothing else.
    map.scene.updateSelectableBackground();
    pressKey(&map.view, Qt::Key_Period);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({10, 11, 12, 40, 41}));
    QVERIFY(selectedChannels(map.scene, false).isEmpty());
    // All selectable background cells are selected by now, so the second press deselects them.
    pressKey(&map.view, Qt::Key_Period);
    QVERIFY(map.scene.selectedItems().isEmpty());

    // With every background cell selectable, as in the channel test.
    map.scene.setBackgroundSelectable(true);
    pressKey(&map.view, Qt::Key_Period);
    QCOMPARE(selectedChannels(map.scene, true), consecutive(0, 512));
}

void TestDmxMapScene::controlASelectsEveryFixtureCell()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    map.place("A", 1, 3, 10);
    map.place("B", 2, 2, 40);
    pressKey(&map.view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({10, 11, 12, 40, 41}));
    // Background cells lie beneath these fixtures, but Ctrl+A leaves them out. The two kinds are
    // selected by different keys.
    QVERIFY(selectedChannels(map.scene, true).isEmpty());
    int total = 0;
    int selected = 0;
    // Both counts come back through the reference arguments.
    map.scene.countFixtureCells(total, selected);
    QCOMPARE(total, 5);
    QCOMPARE(selected, 5);
}

void TestDmxMapScene::arrowsMoveTheSelection()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    map.place("A", 1, 3, 10);
    map.place("B", 2, 2, 40);
    map.scene.updateSelectableBackground();
    // Nothing selected: the lowest fixture cell, and with it its fixture.
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({10, 11, 12}));
    // Among fixture cells an arrow goes from fixture to fixture: from channels 10 to 12 straight
    // to 40 and 41, not to the next cell.
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({40, 41}));
    pressKey(&map.view, Qt::Key_Left);
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({10, 11, 12}));
    // Page Down steps forward like the right arrow, and Shift keeps the old selection and adds the
    // next fixture to it.
    pressKey(&map.view, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({10, 11, 12, 40, 41}));

    // A selected background cell steps through the selectable background.
    map.scene.deselectAll();
    map.scene.backgroundChannels().at(11)->setSelected(true);
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({12}));
    // The background moves one cell at a time and skips what cannot be selected, so 12 is followed
    // by 40.
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({40}));
    pressKey(&map.view, Qt::Key_PageUp);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({12}));
}

void TestDmxMapScene::arrowsWithoutFixtures()
{
    // The view is kept small so that channel 511 lies out of sight and the scrolling at the end
    // can be seen.
    MapTestbed map(QSize(400, 300));
    map.scene.buildBackground(1);
    map.scene.setBackgroundSelectable(true);
    // With nothing selected, Left has no cell to start from and does nothing, while Right starts
    // at channel 0.
    pressKey(&map.view, Qt::Key_Left);
    QVERIFY(map.scene.selectedItems().isEmpty());
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({0}));
    // The ends do not wrap: Left at 0 stays at 0, and Right at 511 below stays at 511.
    pressKey(&map.view, Qt::Key_Left);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({0}));
    map.scene.deselectAll();
    map.scene.backgroundChannels().at(511)->setSelected(true);
    pressKey(&map.view, Qt::Key_Right);
    QCOMPARE(selectedChannels(map.scene, true), QList<int>({511}));
    // The view scrolled to keep the cell in sight.
    QVERIFY(map.view.verticalScrollBar()->value() > 0);
}

void TestDmxMapScene::deleteAsksForTheSelectedFixtureCells()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    DmxMapFixture* a = map.place("A", 1, 3, 10);
    map.place("B", 2, 2, 40);
    map.scene.setBackgroundSelectable(true);
    QList<QList<DmxMapChannel*>> requests;
    // The signal passes its list by reference, so the handler keeps a copy that can be read after
    // the signal has returned.
    connect(&map.scene, &DmxMapScene::deleteChannelsRequested,
            [&requests](QList<DmxMapChannel*>& cells) { requests.append(cells); });
    // A selected background cell cannot be deleted, so Delete sends no request when nothing else
    // is selected.
    map.scene.backgroundChannels().at(100)->setSelected(true);
    pressKey(&map.view, Qt::Key_Delete);
    QVERIFY(requests.isEmpty());
    a->setSelected(true);
    // Backspace works like Delete. Background cell 100 may still be selected at this point, but
    // the request holds the fixture's three cells alone.
    pressKey(&map.view, Qt::Key_Backspace);
    QCOMPARE(requests.size(), 1);
    QList<DmxMapChannel*> expected = a->channels();
    QList<DmxMapChannel*> got = requests.first();
    // The order of the cells in a request is not promised, so both lists are sorted by pointer
    // before the comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    QCOMPARE(got, expected);
}

// The background beneath fixture cells, and only there, is selectable after
// any move, however the cells came and went.
void TestDmxMapScene::selectableBackgroundFollowsTheFixtures()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    DmxMapFixture* a = map.place("A", 1, 3, 10);
    DmxMapFixture* b = map.place("B", 2, 2, 11);
    // The last full update before the moves. From here on the set has to follow each change by
    // itself until it is checked.
    map.scene.updateSelectableBackground();
    map.scene.backgroundChannels().at(11)->setSelected(true);
    // Moves A from 10 to 12 over to 100 to 102. Channels 11 and 12 are still covered by B until
    // the next line takes it to 300 and 301.
    a->channels().first()->setPos(map.scene.channelPosition(100));
    b->setDmxAddress(300);
    // Taking B's second cell off the scene uncovers channel 301, so B keeps 300 alone selectable.
    map.scene.removeItem(b->channels().at(1));
    // C arrives after the full update and then moves, so its old channel 200 must drop out as 201
    // comes in.
    DmxMapFixture* c = map.place("C", 3, 1, 200);
    c->channels().first()->setPos(map.scene.channelPosition(201));

    const auto selectable = [&map]() {
        QList<int> channels;
        for (const DmxMapChannel* cell : map.scene.backgroundChannels()) {
            if (cell->flags() & QGraphicsItem::ItemIsSelectable)
                channels.append(cell->channel());
        }
        return channels;
    };
    const QList<int> expected{100, 101, 102, 201, 300};
    QCOMPARE(selectable(), expected);
    // The full update deselects the background first; so does each move.
    QVERIFY(selectedChannels(map.scene, true).isEmpty());
    // A full update must find the same set that the single changes led to. A difference would mean
    // that one of them left a wrong cell behind.
    map.scene.updateSelectableBackground();
    QCOMPARE(selectable(), expected);
}

void TestDmxMapScene::overlapMarkerAndMenu()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    // Alpha covers channels 3 and 4 and Beta 4 to 6, so they share channel 4 alone. Gamma stands
    // apart at 30.
    DmxMapFixture* a = map.place("Alpha", 0xA1, 2, 3);
    DmxMapFixture* b = map.place("Beta", 0xB2, 3, 4);
    map.place("Gamma", 0xC3, 1, 30);
    render(map.view);
    const QList<DmxMapChannel*>& cells = map.scene.backgroundChannels();
    QVERIFY(cells.at(4)->isMarkerShown());
    QVERIFY(!cells.at(3)->isMarkerShown());
    QVERIFY(!cells.at(30)->isMarkerShown());

    // Its red outline is drawn at the right end of the number line.
    const QImage shown = render(map.view);
    QVERIFY(reddish(shown, map.view, cells.at(4)) > 0);
    QCOMPARE(reddish(shown, map.view, cells.at(3)), 0);
    const QPolygonF triangle(cells.at(4)->markerTriangle());

    // A click beside the marker opens nothing; a click in it lists both.
    QVERIFY(cells.at(4)->stackedFixtures() == (QList<DmxMapFixture*>{b, a})
            || cells.at(4)->stackedFixtures() == (QList<DmxMapFixture*>{a, b}));
    // One fixture on its own is no stack, so the list is empty rather than holding Gamma.
    QVERIFY(cells.at(30)->stackedFixtures().isEmpty());
    // The average of the three corners lies inside any triangle, so the click hits the marker
    // whatever its size.
    const QPointF inside = (triangle.at(0) + triangle.at(1) + triangle.at(2)) / 3.0;
    const QPoint click = map.view.mapFromScene(cells.at(4)->mapToScene(inside));
    QTest::mouseClick(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, click);
    // The menu opens without blocking, so the test finds it as the active popup and reads its
    // entries directly.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->text());
    // Sorted because the entries follow the stacking order. Each one shows the fixture's name and
    // its serial in hex.
    std::sort(entries.begin(), entries.end());
    QCOMPARE(entries, QStringList({"Alpha, A1", "Beta, B2"}));
    // Alpha is selected first so that choosing Beta shows the entry replacing the selection
    // instead of adding to it.
    a->setSelected(true);
    for (QAction* action : menu->actions()) {
        if (action->text() == "Beta, B2")
            action->trigger();
    }
    menu->close();
    QVERIFY(!a->isAnyChannelSelected());
    QCOMPARE(selectedChannels(map.scene, false), QList<int>({4, 5, 6}));
}

void TestDmxMapScene::bufferFollowsTheStoredAddress()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    // Stored at 100 but placed at 10 on the map. The frame must light the channel the real fixture
    // listens to, which is the stored one.
    DmxMapFixture* fixture = map.place("Bar", 5, 3, 100, 10);
    map.scene.updateSelectableBackground();
    QByteArray expected(512, '\0');
    expected[100] = char(255);

    // Background channel 10 lies beneath the fixture's first cell, so it stands for that cell and
    // lights 100 in the frame, not 10.
    map.scene.backgroundChannels().at(10)->setSelected(true);
    QCOMPARE(map.buffer(), expected);
    map.scene.deselectAll();
    fixture->selectRedChannel();
    QCOMPARE(map.buffer(), expected);
    // Choosing green drops red: 100 goes dark and 101, the second channel, lights up in its place.
    fixture->selectGreenChannel();
    expected[100] = '\0';
    expected[101] = char(255);
    QCOMPARE(map.buffer(), expected);
    // The scene noted that the selection changed since it was last sent.
    QVERIFY(map.scene.isSelectionDirty());
}

void TestDmxMapScene::massSelectionIsToldOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+A") << "ctrl+a";
    QTest::newRow("full stop") << "fullstop";
    QTest::newRow("a cell selecting its fixture") << "cell";
    QTest::newRow("deselect all") << "deselect";
    QTest::newRow("overlap menu entry") << "menu";
}

void TestDmxMapScene::massSelectionIsToldOnce()
{
    QFETCH(QString, how);
    MapTestbed map;
    map.scene.buildBackground(1);
    // Makes the whole background selectable before the fixtures are placed. Placing them then
    // narrows it to the cells beneath them.
    map.scene.setBackgroundSelectable(true);
    QList<DmxMapFixture*> fixtures;
    // Forty fixtures of twelve channels stand end to end. The last starts at 39 * 12 = 468 and
    // ends at 479, so they cover 480 channels without overlap.
    for (int i = 0; i < 40; ++i)
        fixtures.append(map.place("F", quint64(i + 1), 12, (i * 12) % 500));
    // The case that deselects needs a selection first. It is made before the spy exists, so its
    // own signal is not counted.
    if (how == "deselect")
        map.scene.selectAllFixtureCells(true);
    QSignalSpy told(&map.scene, &QGraphicsScene::selectionChanged);
    // The menu case calls selectFixtureCells directly and opens no menu.
    if (how == "ctrl+a")
        pressKey(&map.view, Qt::Key_A, Qt::ControlModifier);
    else if (how == "fullstop")
        pressKey(&map.view, Qt::Key_Period);
    else if (how == "cell")
        fixtures.at(7)->channels().at(5)->setSelected(true);
    else if (how == "deselect")
        map.scene.deselectAll();
    else
        map.scene.selectFixtureCells(fixtures.at(3));
    // Hundreds of cells may change at once, but listeners hear of it one time. A signal for each
    // cell would make them work out the frame again and again.
    QCOMPARE(told.count(), 1);
    int total = 0;
    int selected = 0;
    map.scene.countFixtureCells(total, selected);
    // The counts are of fixture cells: all 480 for Ctrl+A, one fixture's 12 for the cell and menu
    // cases, and 0 for the full stop, which selects background cells.
    const QMap<QString, int> expected{{"ctrl+a", 480}, {"fullstop", 0}, {"cell", 12}, {"deselect", 0}, {"menu", 12}};
    QCOMPARE(selected, expected.value(how));
    // Placing the fixtures left the background beneath them selectable.
    if (how == "fullstop")
        QCOMPARE(selectedChannels(map.scene, true), consecutive(0, 480));
}

void TestDmxMapScene::labelSlicesMatchOneLabelAcrossTheCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint64>("serial");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("three channels") << "LED Bar 3" << quint64(0x12AB34) << 3 << 1.0;
    QTest::newRow("name wider than its cell") << "A rather long fixture name" << quint64(0x8A00FF01) << 1 << 1.0;
    // At half size a single cell is too narrow for twelve hex digits, so the serial line is left
    // out and the name stands alone.
    QTest::newRow("RDM serial that does not fit") << "Spot" << Q_UINT64_C(0x1234ABCDEF01) << 1 << 0.5;
    // The text sits in the middle of 512 cells, so most slices are empty, and they have to match
    // as well.
    QTest::newRow("512 channels") << "Long strip" << quint64(0x55) << 512 << 1.0;
    QTest::newRow("twelve at 150 %") << "Wall washer" << quint64(0x7777) << 12 << 1.5;
    // A serial of 0 means there is none, as for the groups of the background, so the label is the
    // name alone.
    QTest::newRow("background group") << "Fixture 4" << quint64(0) << 5 << 2.0;
}

void TestDmxMapScene::labelSlicesMatchOneLabelAcrossTheCells()
{
    QFETCH(QString, name);
    QFETCH(quint64, serial);
    QFETCH(int, channels);
    QFETCH(qreal, scale);
    // The cells are not on any scene here. A label depends on the fixture, the index and the
    // scale, and not on where the cell lies.
    QObject owner;
    auto* fixture = new DmxMapFixture(&owner, name, serial, channels, 0);
    int cellsWithText = 0;
    for (DmxMapChannel* cell : fixture->channels())
        cell->setScale(scale);
    QRectF source;
    const QImage whole = wholeLabel(fixture, scale, fixture->channels().first()->color(), source);
    for (DmxMapChannel* cell : fixture->channels()) {
        const QImage expected = sliceOf(whole, source, cell->indexInFixture(), scale);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::transparent);
        QCOMPARE(asImage(cell->labelImage(), expected.size()), expected);
        // Two empty images would also be equal. Counting the slices that carry text makes sure
        // that the comparison saw some.
        if (expected != blank)
            ++cellsWithText;
    }
    QVERIFY(cellsWithText > 0);
}

namespace {

// Pixels inside the cell, its edges left out, that differ from its fill:
// the label's text where the cell shows a slice of it.
int pixelsOffFill(const QImage& shown, const QGraphicsView& view, const DmxMapChannel* cell, const QColor& fill)
{
    // Three pixels are taken off each side so that the cell's border is not mistaken for text.
    const QRect box = view.mapFromScene(cell->sceneBoundingRect()).boundingRect().adjusted(3, 3, -3, -3);
    int count = 0;
    // A cell may reach past the viewport, so the loops are held to the pixels the image really
    // has.
    for (int y = std::max(0, box.top()); y <= std::min(shown.height() - 1, box.bottom()); ++y) {
        for (int x = std::max(0, box.left()); x <= std::min(shown.width() - 1, box.right()); ++x) {
            if (shown.pixelColor(x, y) != fill)
                ++count;
        }
    }
    return count;
}

} // namespace

// A cell draws its slice of the fixture's label when it is first painted,
// not when it is made or put on the scene, and shows what a cell drawn
// beforehand shows; a cell out of sight draws nothing. A repaint that
// changes nothing the label shows draws it no more; a zoom or a new name
// draws it again.
void TestDmxMapScene::labelsAreDrawnWhenFirstPainted()
{
    // Two maps with the same content: in one the cells are left to draw their labels by
    // themselves, in the other the labels are asked for ahead of each paint. Equal pictures show
    // that the delay cannot be seen.
    MapTestbed lazy(QSize(1400, 300));
    MapTestbed eager(QSize(1400, 300));
    QList<DmxMapFixture*> lazyFixtures;
    QList<DmxMapFixture*> eagerFixtures;
    for (MapTestbed* map : {&lazy, &eager}) {
        map->scene.buildBackground(1);
        QList<DmxMapFixture*>& fixtures = map == &lazy ? lazyFixtures : eagerFixtures;
        // The view is 300 pixels high and shows six rows. The first two fixtures fill channels 0
        // to 14 in rows 0 and 1, while channel 500 is in row 35, 1750 pixels down.
        fixtures << map->place("LED Bar 3", 0x12AB34, 3, 0) << map->place("Wall washer", 0x7777, 12, 3)
                 << map->place("Far away", 0x12AB35, 3, 500);
    }
    // Every cell of the eager map draws its label before anything is
    // painted, as every cell once did when it was made.
    const auto drawAhead = [&]() {
        // Asking for the label image is enough to have it drawn, so the result is not used.
        for (DmxMapFixture* fixture : eagerFixtures) {
            for (DmxMapChannel* cell : fixture->channels())
                cell->labelImage();
        }
    };
    drawAhead();
    const QList<DmxMapChannel*> near = lazyFixtures.at(0)->channels() + lazyFixtures.at(1)->channels();
    const QList<DmxMapChannel*> far = lazyFixtures.at(2)->channels();
    const QRect viewport = lazy.view.viewport()->rect();
    // Makes sure that the far cells really are out of sight. Otherwise their labels would be drawn
    // by the paint, and the check after it would say nothing about hidden cells.
    for (const DmxMapChannel* cell : far)
        QVERIFY(!viewport.intersects(lazy.view.mapFromScene(cell->sceneBoundingRect()).boundingRect()));
    for (const DmxMapChannel* cell : near + far)
        QVERIFY(!cell->isLabelDrawn());

    const QImage shown = render(lazy.view);
    // Painting the second map compares the two and changes nothing in the first, whose cells are
    // examined next.
    QCOMPARE(shown, render(eager.view));
    for (const DmxMapChannel* cell : near)
        QVERIFY(cell->isLabelDrawn());
    for (const DmxMapChannel* cell : far)
        QVERIFY(!cell->isLabelDrawn());
    // The text is in the picture: the middle cell of the bar carries it.
    QVERIFY(pixelsOffFill(shown, lazy.view, near.at(1), QColor(255, 255, 255)) > 0);

    // Selecting repaints the cells in another fill; the label stays drawn.
    QList<qint64> drawn;
    // The cache key changes when a pixmap is drawn anew, so equal keys later prove that the same
    // picture was kept. The cells have been painted already, so asking for the image here draws
    // nothing.
    for (DmxMapChannel* cell : near)
        drawn << cell->labelImage().cacheKey();
    lazyFixtures.at(0)->setSelected(true);
    eagerFixtures.at(0)->setSelected(true);
    QCOMPARE(render(lazy.view), render(eager.view));
    for (int i = 0; i < near.size(); ++i)
        QCOMPARE(near.at(i)->labelImage().cacheKey(), drawn.at(i));

    // A zoom changes the look: drawn again at the next paint.
    lazy.scene.setScale(1.5);
    eager.scene.setScale(1.5);
    // Only the eager map is drawn ahead. The lazy one must have dropped its old labels and wait
    // for its own paint.
    drawAhead();
    for (const DmxMapChannel* cell : near + far)
        QVERIFY(!cell->isLabelDrawn());
    const QImage zoomed = render(lazy.view);
    QCOMPARE(zoomed, render(eager.view));
    // The middle cell of the bar carries the text, at any zoom.
    QVERIFY(near.at(1)->isLabelDrawn());
    // A different key shows that the label was made again for the new scale and the old picture
    // was not just stretched.
    QVERIFY(near.at(1)->labelImage().cacheKey() != drawn.at(1));

    // So does a new name, once the fixture's values are read.
    lazyFixtures.at(0)->setName("Renamed bar");
    eagerFixtures.at(0)->setName("Renamed bar");
    drawAhead();
    QVERIFY(!near.at(1)->isLabelDrawn());
    const QImage renamed = render(lazy.view);
    QCOMPARE(renamed, render(eager.view));
    // Rules out that both maps went on showing the old name, which would pass the comparison
    // above.
    QVERIFY(renamed != zoomed);
}

void TestDmxMapScene::reflowRejectsForeignItems()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    // A plain rectangle is no channel cell. Its toolkit type number is 3, which is the number the
    // message has to name.
    map.scene.addItem(new QGraphicsRectItem(0, 0, 5, 5));
    // Capturing starts after the item is added, so the one line expected below comes from the
    // reflow.
    MessageCapture capture;
    map.scene.reflowAllItems();
    QCOMPARE(capture.lines(), QStringList{"Rejecting an item of type 3"});
}

// A listener that turns the selection into a frame on every change, as the
// channel test does, hears once when selected cells go and reads only whole
// cells and fixtures.
void TestDmxMapScene::listenersReadTheSceneWhileCellsGo()
{
    MapTestbed map;
    map.scene.buildBackground(3);
    map.scene.setBackgroundSelectable(true);
    // Built by hand, with each cell added to the scene in turn. Its stored address is 30, the
    // place where the frame will light up.
    auto* fixture = new DmxMapFixture(map.owner, "Bar", 1, 3, 30);
    for (DmxMapChannel* cell : fixture->channels())
        map.scene.addChannel(cell);
    fixture->setDmxAddress(30);
    // Called again after the cells have come, because adding them narrows the selectable
    // background and the next line needs all of it.
    map.scene.setBackgroundSelectable(true);
    map.scene.selectAllBackground(true);
    fixture->setSelected(true);
    int told = 0;
    QByteArray last;
    // Connected after the selecting, so the count starts with the first removal. Reading the
    // buffer inside the handler goes through the scene's selected cells and their fixtures at the
    // very moment of change, where a half-removed cell would be met.
    connect(&map.scene, &QGraphicsScene::selectionChanged, [&]() {
        ++told;
        last = map.buffer();
    });

    // Replacing the background removes 512 selected cells but is told once. By then the fixture's
    // three cells are the selection that is left, so the frame has 30 to 32 lit.
    map.scene.buildBackground(5);
    QCOMPARE(told, 1);
    QByteArray expected(512, '\0');
    expected.replace(30, 3, QByteArray(3, char(255)));
    QCOMPARE(last, expected);

    // Deleting the fixture takes its three selected cells along, again with one signal, and the
    // frame read during it is already dark.
    delete fixture;
    QCOMPARE(told, 2);
    QCOMPARE(last, QByteArray(512, '\0'));
}

VERDALO_TEST_MAIN(TestDmxMapScene)
#include "tst_dmxmapscene.moc"
