// The address map's view, offscreen: fixtures dropped from the table land
// where the pointer is and inside the universe, foreign and malformed drags
// are refused or cut short, the drop preview, auto-scrolling near an edge,
// and what a press tells the fixture table.

#include "addressing/dmxmapfixturemodel.h"
#include "maptestbed.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

// Drives a DmxMapView with synthesized mouse, drag and resize events and checks the signals it
// emits and the state it reports. Each test sets up its own MapTestbed and calls
// buildBackground(1) before anything else, since the positions used to aim a drag come from the
// scene. The drag tests pack fixtures with records() or take the model's own payload, send it
// through a Drag at the point over() gives, and read the result from a QSignalSpy on
// fixtureDropped. Channels and addresses count from 0, so a universe runs from 0 to 511. Functions
// ending in _data supply the rows for the test of the same name.
class TestDmxMapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropLandsWherePointed_data();
    void dropLandsWherePointed();
    void dropFromTheModel();
    void malformedDrags_data();
    void malformedDrags();
    void foreignDragIsRefused();
    void previewCoversTheLowerTwoThirds();
    void autoScrollSpeedsUp();
    void autoScrollZones_data();
    void autoScrollZones();
    void pressesClearTheTableSelection();
    void resizeLaysTheGridOut();
};

namespace {

// Packs each fixture as a 12-byte record: an 8-byte serial followed by a 4-byte signed channel
// count, both big-endian. The count stays signed so that tests can also write negative and
// oversized values.
QByteArray records(const QList<QPair<quint64, qint32>>& fixtures)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    for (const auto& fixture : fixtures)
        stream << fixture.first << fixture.second;
    return bytes;
}

// Serials run upwards from 1000, so no two records name the same fixture.
QList<QPair<quint64, qint32>> sameSize(int count, int channels)
{
    QList<QPair<quint64, qint32>> fixtures;
    for (int i = 0; i < count; ++i)
        fixtures.append({quint64(1000 + i), channels});
    return fixtures;
}

// Drags data over the viewport to pos and drops it there, as the toolkit
// delivers a drag; answers whether the drop was accepted.
struct Drag {
    // Held by reference, so the test bed has to be declared before the Drag and outlive it.
    DmxMapView& view;
    QMimeData data;

    // Comes before move() and drop(): Qt passes those on only to a widget that has accepted the
    // enter.
    bool enter(QPoint pos)
    {
        QDragEnterEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    bool move(QPoint pos)
    {
        QDragMoveEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    bool drop(QPoint pos)
    {
        QDropEvent event(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
};

// The viewport point over the middle of a channel's cell.
QPoint over(const MapTestbed& map, int channel)
{
    // Cells are 100 by 50, so adding 50 and 25 reaches the middle. The scroll bar's value turns
    // the scene's y into the viewport's; x is left alone, which holds while the map isn't scrolled
    // sideways.
    const QPointF at = map.scene.channelPosition(channel);
    return QPoint(int(at.x()) + 50, int(at.y()) + 25 - map.view.verticalScrollBar()->value());
}

// Argument 0 of fixtureDropped is the serial, argument 1 the address.
QList<int> addressesOf(const QSignalSpy& spy)
{
    QList<int> addresses;
    for (const QList<QVariant>& signal : spy)
        addresses.append(signal.at(1).toInt());
    return addresses;
}

} // namespace

void TestDmxMapView::dropLandsWherePointed_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("overChannel");
    QTest::addColumn<QList<int>>("addresses");
    // The block is 10 + 25 + 5 = 40 channels long and would end past 511 if it began at 500, so it
    // is moved back as a whole to 512 - 40 = 472. The next fixtures follow without gaps at 472 +
    // 10 = 482 and 482 + 25 = 507.
    QTest::newRow("40 channels over 500") << QList<int>{10, 25, 5} << 500 << QList<int>{472, 482, 507};
    QTest::newRow("one over 20") << QList<int>{3} << 20 << QList<int>{20};
    // A fixture filling the universe fits only at 0, wherever the pointer is.
    QTest::newRow("512 over 300") << QList<int>{512} << 300 << QList<int>{0};
}

void TestDmxMapView::dropLandsWherePointed()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, overChannel);
    QFETCH(QList<int>, addresses);
    MapTestbed map;
    map.scene.buildBackground(1);
    QList<QPair<quint64, qint32>> fixtures;
    // Serials from 0x80000000 up don't fit a signed 32-bit integer, so one narrowed on its way
    // through the view would fail the comparison below.
    for (int i = 0; i < channels.size(); ++i)
        fixtures.append({quint64(0x80000000 + i), channels.at(i)});
    Drag drag{map.view, {}};
    drag.data.setData(DmxMapFixtureModel::MimeType, records(fixtures));
    QSignalSpy dropped(&map.view, &DmxMapView::fixtureDropped);
    QVERIFY(drag.enter(over(map, overChannel)));
    QVERIFY(drag.move(over(map, overChannel)));
    QVERIFY(drag.drop(over(map, overChannel)));
    QCOMPARE(addressesOf(dropped), addresses);
    for (int i = 0; i < dropped.size(); ++i)
        QCOMPARE(dropped.at(i).at(0).toULongLong(), quint64(0x80000000 + i));
    // A finished drop leaves nothing behind: the preview is gone and auto-scrolling is not armed.
    QVERIFY(map.view.preview().isEmpty());
    QVERIFY(!map.view.isAutoScrollArmed());
}

// The drop as the address map uses it: each dropped fixture goes to its
// address, and none runs past the universe.
void TestDmxMapView::dropFromTheModel()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    DmxMapFixtureModel model(nullptr);
    QModelIndexList rows;
    for (int i = 0; i < 200; ++i) {
        model.addFixture(new DmxMapFixture(&model, "F", quint64(i + 1), 3, 999));
        rows.append(model.index(i, 0));
    }
    // mimeData() hands ownership to the caller. Drag holds its own QMimeData, so the payload is
    // copied over under the same type.
    std::unique_ptr<QMimeData> mime(model.mimeData(rows));
    Drag drag{map.view, {}};
    drag.data.setData(DmxMapFixtureModel::MimeType, mime->data(DmxMapFixtureModel::MimeType));
    QSignalSpy dropped(&map.view, &DmxMapView::fixtureDropped);
    connect(&map.view, &DmxMapView::fixtureDropped, [&model](quint64 serial, int address) {
        model.findFixture(serial)->setDmxAddress(address);
    });
    QVERIFY(drag.enter(over(map, 100)));
    // 200 fixtures of 3 channels make 600, but the count stops at one universe.
    QCOMPARE(map.view.draggedChannelCount(), 512);
    QVERIFY(drag.drop(over(map, 100)));
    QCOMPARE(dropped.size(), 200);
    QCOMPARE(dropped.first().at(1).toInt(), 0);
    for (int i = 0; i < 200; ++i) {
        const DmxMapFixture* fixture = model.fixtures().at(i);
        // Fixtures are laid out from 0 in steps of 3 until the next would run over the end.
        // Fixture 169 gets 507; fixture 170 would get 510, so it and those after it share 509, the
        // last address where 3 channels fit.
        QCOMPARE(fixture->dmxAddress(), std::min(3 * i, 509));
        QCOMPARE(dropped.at(i).at(1).toInt(), std::min(3 * i, 509));
    }
}

void TestDmxMapView::malformedDrags_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<QList<int>>("addresses");
    // The two whole records count 3 + 4 = 7 channels and the five stray bytes are ignored. The
    // explicit length is needed because the literal starts with zero bytes.
    QTest::newRow("truncated record") << records({{1, 3}, {2, 4}}) + QByteArray("\x00\x00\x00\x00\x05", 5) << 7
                                      << QList<int>{40, 43};
    // Reading stops at the first record with an impossible count, so the valid third record is
    // lost too and only the first fixture lands.
    QTest::newRow("2^31 - 1 channels") << records({{1, 3}, {2, 0x7fffffff}, {3, 3}}) << 3 << QList<int>{40};
    QTest::newRow("negative count") << records({{1, qint32(0x80000000)}}) << 0 << QList<int>{};
    // Zero is as invalid as a negative count, and the good record after it is not reached.
    QTest::newRow("zero channels") << records({{1, 0}, {2, 3}}) << 0 << QList<int>{};
    QTest::newRow("513 channels") << records({{1, 513}}) << 0 << QList<int>{};
    QTest::newRow("empty") << QByteArray() << 0 << QList<int>{};
    // One byte short of a record.
    QTest::newRow("eleven bytes") << QByteArray(11, '\x01') << 0 << QList<int>{};
    // Every record is valid by itself, but together they claim 5,120,000 channels. The addresses
    // column is unused here; the test checks this row separately.
    QTest::newRow("ten thousand of 512") << records(sameSize(10000, 512)) << 512 << QList<int>{};
}

void TestDmxMapView::malformedDrags()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, dragged);
    QFETCH(QList<int>, addresses);
    MapTestbed map;
    map.scene.buildBackground(1);
    Drag drag{map.view, {}};
    drag.data.setData(DmxMapFixtureModel::MimeType, payload);
    QSignalSpy dropped(&map.view, &DmxMapView::fixtureDropped);
    QElapsedTimer clock;
    clock.start();
    // The answer is not checked, as rows with no usable record are run through the same steps.
    drag.enter(over(map, 40));
    QCOMPARE(map.view.draggedChannelCount(), dragged);
    drag.move(over(map, 40));
    drag.move(over(map, 41));
    // However many channels the payload claims, the preview needs no more than one rectangle for
    // each channel of the universe.
    QVERIFY(map.view.preview().rectCount() <= 512);
    drag.drop(over(map, 40));
    // The limit is generous for slow machines, yet catches work that grows with the claimed
    // channel count.
    QVERIFY2(clock.elapsed() < 20000, "a drag claiming many channels took too long");
    // Comparing with a QByteArray compares the text, not the pointers.
    if (QTest::currentDataTag() == QByteArray("ten thousand of 512")) {
        QCOMPARE(dropped.size(), 10000);
        // A 512-channel fixture fits only at 0, so all ten thousand are reported there.
        for (const QList<QVariant>& signal : dropped)
            QCOMPARE(signal.at(1).toInt(), 0);
    } else {
        QCOMPARE(addressesOf(dropped), addresses);
    }
}

void TestDmxMapView::foreignDragIsRefused()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    Drag drag{map.view, {}};
    // Only plain text is set, so the payload lacks the fixture MIME type.
    drag.data.setText("Bar\t12AB34\t0\n");
    QSignalSpy dropped(&map.view, &DmxMapView::fixtureDropped);
    drag.enter(over(map, 10));
    QCOMPARE(map.view.draggedChannelCount(), 0);
    QVERIFY(!drag.move(over(map, 10)));
    QVERIFY(map.view.preview().isEmpty());
    QVERIFY(!drag.drop(over(map, 10)));
    QCOMPARE(dropped.count(), 0);
}

void TestDmxMapView::previewCoversTheLowerTwoThirds()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    Drag drag{map.view, {}};
    drag.data.setData(DmxMapFixtureModel::MimeType, records({{1, 3}}));
    drag.enter(over(map, 13));
    drag.move(over(map, 13));
    // Channels 13 to 15 wrap from the end of the first row of 14.
    QRegion expected;
    // QRect includes both corners, so y 17 to 49 covers 33 of the cell's 50 rows. Channel 13
    // starts at x 1300; channels 14 and 15 open the next row at x 0 and 100, with y shifted by 50.
    expected += QRect(QPoint(1301, 17), QPoint(1399, 49));
    expected += QRect(QPoint(1, 67), QPoint(99, 99));
    expected += QRect(QPoint(101, 67), QPoint(199, 99));
    QCOMPARE(map.view.preview(), expected);

    // The preview is kept in viewport coordinates, so with the map scrolled down by 30 the same
    // channels are drawn 30 higher. over() makes up for the scrolling and still aims at channel
    // 13.
    map.view.verticalScrollBar()->setValue(30);
    drag.move(over(map, 13));
    QCOMPARE(map.view.preview(), expected.translated(0, -30));

    QDragLeaveEvent leave;
    QApplication::sendEvent(map.view.viewport(), &leave);
    QVERIFY(map.view.preview().isEmpty());
}

void TestDmxMapView::autoScrollSpeedsUp()
{
    MapTestbed map(QSize(400, 300));
    map.scene.buildBackground(1);
    QScrollBar* bar = map.view.verticalScrollBar();
    // The hundred ticks below scroll 39 * 2 + 40 * 4 + 21 * 6 = 364 pixels, so they can't reach
    // the end of the range and cut a step short.
    QVERIFY(bar->maximum() > 2000);
    QTest::mousePress(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QVERIFY(map.view.isAutoScrollArmed());
    const QRect area = map.view.contentsRect();
    map.view.updateAutoScroll(QPoint(200, area.bottom() - 10));
    QVERIFY(map.view.isAutoScrolling());

    QList<int> steps;
    for (int tick = 1; tick <= 100; ++tick) {
        const int before = bar->value();
        // Ticks are invoked by hand, which makes their number exact. The step grows by 2 on the
        // 40th and again on the 80th tick.
        QMetaObject::invokeMethod(&map.view, "autoScroll");
        steps.append(bar->value() - before);
    }
    const auto repeated = [](int count, int value) { return QVector<int>(count, value).toList(); };
    QCOMPARE(steps.mid(0, 39), repeated(39, 2));
    QCOMPARE(steps.mid(39, 40), repeated(40, 4));
    QCOMPARE(steps.mid(79, 21), repeated(21, 6));

    // At the end of the range it starts slow again.
    bar->setValue(bar->maximum() - 3);
    QMetaObject::invokeMethod(&map.view, "autoScroll");
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(bar->maximum() - 10);
    QMetaObject::invokeMethod(&map.view, "autoScroll");
    QCOMPARE(bar->value(), bar->maximum() - 8);

    // Back in the middle scrolling stops at once, while disarming is checked only after the button
    // is released.
    map.view.updateAutoScroll(QPoint(200, 150));
    QVERIFY(!map.view.isAutoScrolling());
    QTest::mouseRelease(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QVERIFY(!map.view.isAutoScrollArmed());
}

void TestDmxMapView::autoScrollZones_data()
{
    // x counted from the right edge of the contents where negative.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("scrolls");
    // Between them the rows place the edge of a zone more than 10 and at most 15 pixels in from
    // the border.
    QTest::newRow("middle") << 200 << 150 << false;
    QTest::newRow("near the top") << 200 << 10 << true;
    QTest::newRow("just outside the top zone") << 200 << 15 << false;
    QTest::newRow("near the right") << -10 << 150 << true;
    QTest::newRow("just outside the right zone") << -15 << 150 << false;
    QTest::newRow("near the left") << 10 << 150 << true;
}

void TestDmxMapView::autoScrollZones()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, scrolls);
    MapTestbed map(QSize(400, 300));
    map.scene.buildBackground(1);
    // No button is pressed first: updateAutoScroll() decides by position alone, whether or not
    // scrolling is armed.
    map.view.updateAutoScroll(QPoint(x < 0 ? map.view.contentsRect().right() + x : x, y));
    QCOMPARE(map.view.isAutoScrolling(), scrolls);
}

void TestDmxMapView::pressesClearTheTableSelection()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    QSignalSpy clear(&map.view, &DmxMapView::clearFixtureTableSelection);
    // Either button clears the table's selection, but only the left one arms auto-scrolling.
    QTest::mousePress(map.view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(clear.count(), 1);
    QVERIFY(!map.view.isAutoScrollArmed());
    QTest::mouseRelease(map.view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mousePress(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(clear.count(), 2);
    QVERIFY(map.view.isAutoScrollArmed());
    QTest::mouseRelease(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
}

void TestDmxMapView::resizeLaysTheGridOut()
{
    MapTestbed map;
    map.scene.buildBackground(1);
    QSignalSpy resized(&map.view, &DmxMapView::mapViewResized);
    // Adding what the view takes up around its viewport makes the viewport itself 700 wide, which
    // is 7 columns of 100.
    const QSize frame = map.view.size() - map.view.viewport()->size();
    map.view.resize(QSize(700, 500) + frame);
    QCoreApplication::processEvents();
    QVERIFY(resized.count() >= 1);
    // With 7 columns, channel 7 is the first of the second row.
    QCOMPARE(map.scene.backgroundChannels().at(7)->pos(), QPointF(0, 50));
    // The integer division is intended: channel 511 is in row 511 / 7 = 73, whose top is at 3650.
    // Its own height of 50 and one more pixel give 3701.
    QCOMPARE(map.scene.sceneRect().height(), 50.0 + (511 / 7) * 50 + 1);
}

VERDALO_TEST_MAIN(TestDmxMapView)
#include "tst_dmxmapview.moc"
