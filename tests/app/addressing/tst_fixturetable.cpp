// The fixture table of the address map on real widgets: the natural order
// of the DMX column, sorting again after changes, the channel-count editor,
// and dragging rows out with their image.

#include "addressing/combodelegate.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/fixturetable.h"
#include "addressing/sortfilterproxymodel.h"
#include "fixturelisttestbed.h"
#include "testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The mark behind an address that was changed with setDmxAddress but not stored. An address set
// with setStoredDmxAddress shows without it.
const QString Delta = QStringLiteral(" ") + QChar(0x0394);

// Lets the test start a drag as the view does when the pointer moves.
class DraggingTable : public FixtureTable
{
public:
    // startDrag is protected in Qt's item views; the using declaration below makes it public for
    // the tests.
    DraggingTable()
        : FixtureTable(nullptr)
    {
    }
    using FixtureTable::startDrag;
};

// A visible table over the list's proxy, sorted by DMX address in ascending order. The table does
// not own the proxy, so the list is created first and outlives it. The constructor only records
// whether the window came up; the tests check exposed before they rely on geometry or input.
struct ShownTable {
    explicit ShownTable(FixtureList& list)
    {
        table.setModel(&list.proxy);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        table.setSortingEnabled(true);
        table.sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::AscendingOrder);
        table.setDragEnabled(true);
        // A view does not take ownership of its delegate, so the table is made its parent and
        // deletes it.
        table.setItemDelegate(new ComboDelegate(&table));
        table.resize(500, 300);
        table.show();
        exposed = QTest::qWaitForWindowExposed(&table);
    }

    // Rows count in the order shown, because the index comes from the proxy: row 0 is the top row,
    // not the fixture added first.
    QModelIndex at(int row, int column) const { return table.model()->index(row, column); }

    // The row that shows the serial text.
    int rowOf(const QString& serialText) const
    {
        // Gives -1 when no row shows the text.
        return FixtureList::column(table.model(), DmxMapFixtureModel::SerialColumn).indexOf(serialText);
    }

    DraggingTable table;
    bool exposed = false;
};

// The serial numbers of the "fixture/x-fixture" records, in order.
QList<quint64> draggedSerials(const QMimeData* data)
{
    QList<quint64> serials;
    QDataStream in(data->data(DmxMapFixtureModel::MimeType));
    // Each record is 12 bytes, big-endian: 8 for the serial number and 4 for the channel count.
    // The reading order and types here have to match what the model writes.
    in.setByteOrder(QDataStream::BigEndian);
    while (!in.atEnd()) {
        quint64 serial = 0;
        // The channel count is not used, but it has to be read to get to the start of the next
        // record.
        qint32 channels = 0;
        in >> serial >> channels;
        serials << serial;
    }
    return serials;
}

// Only fully opaque, pure red counts. Pixels blended at the edge of a glyph are left out, so the
// counts are lower than the visible red area.
bool isRed(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

int redPixelsInside(const QImage& image, const QRect& square)
{
    // The loops leave out the outermost pixels, where the frame runs. As QRect::bottom() is the
    // last row inside, a square of 20 at 0 is searched from 1 to 18. Red found there belongs to
    // the number and not to the frame.
    int count = 0;
    for (int y = square.top() + 1; y < square.bottom(); ++y)
        for (int x = square.left() + 1; x < square.right(); ++x)
            count += isRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class TestFixtureTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void naturalSortKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // Padding each run of digits to ten places makes a text comparison follow the numbers: "9"
        // becomes "0000000009" and so comes before "0000000010", while plain "9" would come after
        // "10".
        QTest::newRow("plain number") << "9" << "0000000009";
        QTest::newRow("number with the delta mark") << QString("10" + Delta) << QString("0000000010" + Delta);
        QTest::newRow("no digits") << "?" << "?";
        // White space is trimmed at the ends and reduced to single spaces before the padding, so
        // "2 x" is what gets its digits filled up.
        QTest::newRow("white space simplified") << "  2 \t x  " << "0000000002 x";
        QTest::newRow("two runs") << "a1b22" << "a0000000001b0000000022";
        // Ten digits are just enough for this number, which is why the key comes out unchanged.
        QTest::newRow("largest 32-bit number") << "4294967295" << "4294967295";
        // A run beyond 32 bits stays; the search goes on ten characters
        // after its start, inside the run.
        QTest::newRow("run beyond 32 bits") << "12345678901" << "12345678900000000001";
    }

    void naturalSortKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(SortFilterProxyModel::naturalSortKey(text), key);
    }

    void dmxColumnSortsByNumber()
    {
        FixtureList list;
        // Addresses are stored from 0 and shown from 1, so 1 appears as "2". As text, "10" would
        // come before "2"; the expected order has it last among the numbers.
        list.add(QStringLiteral("A"), 0x11, 3, 1);     // "2"
        list.add(QStringLiteral("B"), 0x22, 3, -1, 9); // "10" with the mark
        list.add(QStringLiteral("C"), 0x33, 3, 8);     // "9"
        list.add(QStringLiteral("D"), 0x44, 3, 999);   // "?"
        ShownTable shown(list);
        QVERIFY(shown.exposed);

        QStringList expected{"2", "9", QString("10" + Delta)};
        // A text without digits keeps its own characters as the key. Whether "?" comes before or
        // after digits depends on the locale, so the test asks the same kind of comparison instead
        // of fixing one answer.
        if (QString::localeAwareCompare(QStringLiteral("?"), QStringLiteral("0000000002")) < 0)
            expected.prepend(QStringLiteral("?"));
        else
            expected.append(QStringLiteral("?"));
        QCOMPARE(FixtureList::column(&list.proxy, DmxMapFixtureModel::DmxColumn), expected);

        shown.table.sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::DescendingOrder);
        // No two keys are equal, so descending order is the exact reverse.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(FixtureList::column(&list.proxy, DmxMapFixtureModel::DmxColumn), expected);
    }

    void otherColumnsSortAsText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("expected");
        // Only the DMX column uses the padded keys. Here "12" comes before "3", because the first
        // characters decide.
        QTest::newRow("channel counts") << int(DmxMapFixtureModel::ChannelsColumn) << QStringList{"12", "3", "6"};
        // Numbers above 32 bits are shown with a colon before the lower eight digits.
        // "1234:ABCDEF01" comes first because "3" sorts before "A" in the third place, although
        // 0x12AB34 is the smallest value.
        QTest::newRow("serial texts")
            << int(DmxMapFixtureModel::SerialColumn) << QStringList{"1234:ABCDEF01", "12AB34", "8A001234"};
    }

    void otherColumnsSortAsText()
    {
        QFETCH(int, column);
        QFETCH(QStringList, expected);
        FixtureList list;
        list.add(QStringLiteral("A"), 0x8A001234, 3, 0);
        list.add(QStringLiteral("B"), 0x1234ABCDEF01ULL, 12, 10);
        list.add(QStringLiteral("C"), 0x12AB34, 6, 30);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        shown.table.sortByColumn(column, Qt::AscendingOrder);
        QCOMPARE(FixtureList::column(&list.proxy, column), expected);
    }

    // Changes keep the order of the header's indicator: a few rows move to
    // their places at once; beyond what is placed one by one in a turn, the
    // table sorts once after the event loop runs, however many rows changed.
    void changesSortAgain_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("sortsAfterTheTurn");
        // Taken from the proxy's own limit, so these rows stay above it if the limit is changed.
        // The rows with 20 fixtures rely on the limit not being below the number of changes they
        // make.
        const int many = SortFilterProxyModel::PlacedPerTurn + 20;
        QTest::newRow("few, ascending") << int(Qt::AscendingOrder) << 20 << false;
        QTest::newRow("few, descending") << int(Qt::DescendingOrder) << 20 << false;
        QTest::newRow("many, ascending") << int(Qt::AscendingOrder) << many << true;
        QTest::newRow("many, descending") << int(Qt::DescendingOrder) << many << true;
    }

    void changesSortAgain()
    {
        QFETCH(int, order);
        QFETCH(int, rows);
        QFETCH(bool, sortsAfterTheTurn);
        FixtureList list;
        QList<DmxMapFixture*> fixtures;
        for (int i = 0; i < rows; ++i)
            fixtures << list.add(QStringLiteral("F%1").arg(i), quint64(0x100 + i), 3, i * 3);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        shown.table.sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::SortOrder(order));
        QCOMPARE(shown.table.horizontalHeader()->sortIndicatorOrder(), Qt::SortOrder(order));
        // Lets everything left over from filling and sorting finish, so the counts below come from
        // the address changes alone.
        QCoreApplication::processEvents();

        int layouts = 0;
        // The proxy gives layoutChanged when it sorts as a whole, so this counts full sorts and
        // not rows moved one by one.
        connect(&list.proxy, &QAbstractItemModel::layoutChanged, this, [&layouts]() { ++layouts; });
        // Reverse the addresses: the first fixture goes last.
        for (int i = 0; i < fixtures.size(); ++i)
            fixtures[i]->setDmxAddress((fixtures.size() - 1 - i) * 3);
        // Asked before the event loop runs: with few rows there is nothing left to do, with many
        // the sort is still waiting.
        QCOMPARE(list.proxy.isSortPending(), sortsAfterTheTurn);
        // Starts again from 0, so only layouts made after the turn count: one for many rows, none
        // for few.
        layouts = 0;
        QCoreApplication::processEvents();
        QVERIFY(!list.proxy.isSortPending());
        QCOMPARE(layouts, sortsAfterTheTurn ? 1 : 0);

        QStringList expected;
        // Every row is expected with the mark, which works because the number of rows is even: of
        // 20, F9 goes to 30 and F10 to 27, and none keeps its address. With an odd number the
        // middle fixture would stay where it was.
        for (int i = 0; i < fixtures.size(); ++i)
            expected << QString::number(i * 3 + 1) + Delta;
        if (order == Qt::DescendingOrder)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(FixtureList::column(&list.proxy, DmxMapFixtureModel::DmxColumn), expected);
        const QModelIndex top = shown.at(0, DmxMapFixtureModel::NameColumn);
        // After the reversal the last fixture has address 0, so ascending order shows it on top,
        // F19 out of 20, and descending order shows F0.
        QCOMPARE(top.data().toString(),
                 order == Qt::AscendingOrder ? QStringLiteral("F%1").arg(rows - 1) : QStringLiteral("F0"));
    }

    // A fixture added later takes its place in the order.
    void addedRowsTakeTheirPlace()
    {
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 20);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        // Added while the table is already sorted. The addresses 20, 4, 30 and 9 show as "21",
        // "5", "31" and "10", and must end up in the order of the numbers.
        list.add(QStringLiteral("B"), 0x22, 3, 4);
        list.add(QStringLiteral("C"), 0x33, 3, 30);
        list.add(QStringLiteral("D"), 0x44, 3, 9);
        QCoreApplication::processEvents();
        QCOMPARE(FixtureList::column(&list.proxy, DmxMapFixtureModel::DmxColumn),
                 (QStringList{"5", "10", "21", "31"}));
    }

    // While held (the address map's queries), a changed row stays where it
    // is; the user's sort and the end of the hold put the rows in order,
    // and after it changes take their places at once again.
    void aHeldTableSortsOnlyWhenAskedAndWhenReleased()
    {
        FixtureList list;
        DmxMapFixture* a = list.add(QStringLiteral("A"), 0x11, 3, 20);
        DmxMapFixture* b = list.add(QStringLiteral("B"), 0x22, 3, 4);
        DmxMapFixture* c = list.add(QStringLiteral("C"), 0x33, 3, 30);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        // Reads the proxy afresh at each call, so every comparison below sees the order of that
        // moment.
        const auto dmxColumn = [&list]() { return FixtureList::column(&list.proxy, DmxMapFixtureModel::DmxColumn); };
        QCOMPARE(dmxColumn(), (QStringList{"5", "21", "31"}));

        // From here a changed row keeps its place. The second fixture goes from 4 to 40 and shows
        // "41", but stays on top although it is now the largest.
        shown.table.holdLayout();
        b->setStoredDmxAddress(40);
        QCoreApplication::processEvents();
        QCOMPARE(dmxColumn(), (QStringList{"41", "21", "31"}));

        // A sort the user asks for is carried out even during the hold, and its direction is the
        // one that the release goes by later.
        shown.table.sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::DescendingOrder);
        QCOMPARE(dmxColumn(), (QStringList{"41", "31", "21"}));
        // Now the third row changes to "51" and again stays put, since the user's sort did not end
        // the hold.
        a->setStoredDmxAddress(50);
        QCoreApplication::processEvents();
        QCOMPARE(dmxColumn(), (QStringList{"41", "31", "51"}));

        // Releasing sorts at once, in the descending order chosen during the hold; the order is
        // checked without running the event loop in between.
        shown.table.releaseLayout();
        QVERIFY(!shown.table.isLayoutHeld());
        QCOMPARE(dmxColumn(), (QStringList{"51", "41", "31"}));
        c->setStoredDmxAddress(0);
        QCOMPARE(dmxColumn(), (QStringList{"51", "41", "1"}));
    }

    // The hold keeps the widths the columns had and gives each column back
    // the way it sized itself.
    void aHeldTableKeepsItsColumnWidths()
    {
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 20);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        QHeaderView* header = shown.table.horizontalHeader();
        // Sets the mode of all columns, so it has to come before the line that makes one of them
        // an exception. With two different modes, the release is seen to restore each column's own
        // and not one mode for all.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(DmxMapFixtureModel::ChannelsColumn, QHeaderView::Interactive);
        QCoreApplication::processEvents();
        const int narrow = shown.table.columnWidth(DmxMapFixtureModel::NameColumn);

        shown.table.holdLayout();
        // Without the hold, a column that sizes itself to its contents would grow for this name as
        // soon as events are processed.
        list.add(QStringLiteral("A name far wider than the single letter above it"), 0x22, 3, 4);
        QCoreApplication::processEvents();
        QCOMPARE(shown.table.columnWidth(DmxMapFixtureModel::NameColumn), narrow);

        shown.table.releaseLayout();
        // The column takes its new width when events are processed, so the widths are compared
        // after that.
        QCoreApplication::processEvents();
        QCOMPARE(header->sectionResizeMode(DmxMapFixtureModel::NameColumn), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(DmxMapFixtureModel::ChannelsColumn), QHeaderView::Interactive);
        QVERIFY(shown.table.columnWidth(DmxMapFixtureModel::NameColumn) > narrow);
        // QTableView makes sizeHintForColumn protected while it is public in QAbstractItemView,
        // hence the cast to the base class.
        QVERIFY(shown.table.columnWidth(DmxMapFixtureModel::NameColumn)
                >= static_cast<const QAbstractItemView&>(shown.table).sizeHintForColumn(DmxMapFixtureModel::NameColumn));
    }

    void channelEditor_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("chosenIndex");
        QTest::addColumn<int>("result");
        // The index in the combo box is the channel count less one: 3 is shown at index 2, and
        // choosing index 5 gives 6. A count of 24 lies beyond the 12 entries, so nothing is
        // selected, and closing the editor without a choice must leave the 24 alone.
        QTest::newRow("three, choose six") << 3 << 2 << 5 << 6;
        QTest::newRow("twelve, keep") << 12 << 11 << 11 << 12;
        QTest::newRow("twenty-four, no choice") << 24 << -1 << -1 << 24;
    }

    void channelEditor()
    {
        QFETCH(int, channels);
        QFETCH(int, shownIndex);
        QFETCH(int, chosenIndex);
        QFETCH(int, result);
        FixtureList list;
        DmxMapFixture* fixture = list.add(QStringLiteral("A"), 0x11, channels, 0);
        ShownTable shown(list);
        QVERIFY(shown.exposed);

        const QModelIndex cell = shown.at(0, DmxMapFixtureModel::ChannelsColumn);
        shown.table.setCurrentIndex(cell);
        shown.table.edit(cell);
        // The view creates its editors as children of the viewport, so that is where to look for
        // the combo box.
        auto* editor = shown.table.viewport()->findChild<QComboBox*>();
        QVERIFY(editor);
        QCOMPARE(editor->count(), 12);
        QCOMPARE(editor->itemText(0), QStringLiteral("1"));
        QCOMPARE(editor->itemText(11), QStringLiteral("12"));
        QCOMPARE(editor->currentIndex(), shownIndex);
        QCOMPARE(editor->geometry(), shown.table.visualRect(cell));

        // For the row without a choice, the selection is left at -1 when Return is pressed.
        if (chosenIndex >= 0)
            editor->setCurrentIndex(chosenIndex);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the fixture has its new
        // count only after events have run.
        QCoreApplication::processEvents();
        QCOMPARE(fixture->numChannels(), result);
        // The count and the list of cells have to change together; the map places one cell for
        // each channel.
        QCOMPARE(fixture->channels().size(), result);
    }

    void dragImage()
    {
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 0);
        list.add(QStringLiteral("B"), 0x22, 4, 10);
        list.add(QStringLiteral("C"), 0x33, 5, 20);
        ShownTable shown(list);
        QVERIFY(shown.exposed);

        // Without rows there is no image, and the area pointer may be null.
        QCOMPARE(shown.table.renderDragPixmap({}, nullptr).isNull(), true);

        shown.table.selectRow(0);
        const QModelIndexList one = shown.table.selectionModel()->selectedIndexes();
        // Whole rows are selected, one index for each of the four columns, so one row gives 4
        // indexes and two rows give 8.
        QCOMPARE(one.size(), 4);
        shown.table.selectionModel()->select(shown.at(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndexList two = shown.table.selectionModel()->selectedIndexes();
        QCOMPARE(two.size(), 8);

        QRect area;
        const QImage image = shown.table.renderDragPixmap(two, &area).toImage();
        QRect expectedArea;
        // The area is the bounding rectangle of the selected cells. Rows 0 and 2 are selected, so
        // it also spans the unselected row between them; only what lies in the viewport counts.
        for (const QModelIndex& index : two)
            expectedArea |= shown.table.visualRect(index);
        QCOMPARE(area, expectedArea & shown.table.viewport()->rect());
        QCOMPARE(image.size(), area.size());

        // Image coordinates start at the top left of the area, so positions in the viewport are
        // shifted by that corner.
        const QRect first = shown.table.visualRect(two.first()).translated(-area.topLeft());
        // In a row 30 pixels high the side is 29: the frame then runs from offset 0 to offset 29,
        // and offset 30 to the right is already free of it.
        const int side = first.height() - 1;
        const QRect square(first.topLeft(), QSize(side, side));
        QVERIFY(isRed(image.pixel(square.topLeft())));
        // The frame's side is one pixel less than the row is high.
        QVERIFY(isRed(image.pixel(square.topLeft() + QPoint(side, side))));
        QVERIFY(!isRed(image.pixel(square.topLeft() + QPoint(side + 1, side / 2))));
        QVERIFY(isRed(image.pixel(square.left(), square.center().y())));
        // Nothing is painted outside the square but the number in it.
        QCOMPARE(qAlpha(image.pixel(area.width() - 1, area.height() - 1)), 0);
        const int drawnTwo = redPixelsInside(image, square);
        QVERIFY(drawnTwo > 0);

        QRect oneArea;
        const QImage oneImage = shown.table.renderDragPixmap(one, &oneArea).toImage();
        const QRect oneFirst = shown.table.visualRect(one.first()).translated(-oneArea.topLeft());
        const QRect oneSquare(oneFirst.topLeft(), QSize(side, side));
        QVERIFY(redPixelsInside(oneImage, oneSquare) > 0);
        // The same square with one row and with two must look different, which shows that the
        // number drawn follows the selection.
        QVERIFY(oneImage.copy(oneSquare) != image.copy(square));
    }

    void dragStartsWithTheSelectedRows()
    {
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 0);
        list.add(QStringLiteral("B"), 0x22, 4, 10);
        list.add(QStringLiteral("C"), 0x33, 5, 20);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        // Rows are looked up by serial text, because their position depends on the sort order and
        // not on the order of adding.
        shown.table.selectRow(shown.rowOf(QStringLiteral("22")));
        shown.table.selectionModel()->select(shown.at(shown.rowOf(QStringLiteral("33")), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QPixmap pixmap;
        QByteArray records;
        QList<quint64> serials;
        // The drag runs its own loop; the user lets go with Escape.
        QTimer::singleShot(0, &shown.table, [&]() {
            if (auto* drag = shown.table.findChild<QDrag*>()) {
                pixmap = drag->pixmap();
                records = drag->mimeData()->data(DmxMapFixtureModel::MimeType);
                serials = draggedSerials(drag->mimeData());
            }
            QTest::keyClick(&shown.table, Qt::Key_Escape);
        });
        shown.table.startDrag(Qt::CopyAction);
        // Where startDrag returned at once, this gives the timer above its turn.
        QCoreApplication::processEvents();
        if (records.isEmpty()) {
            // The platform ran no loop: the drag object is still there.
            auto* drag = shown.table.findChild<QDrag*>();
            QVERIFY(drag);
            pixmap = drag->pixmap();
            records = drag->mimeData()->data(DmxMapFixtureModel::MimeType);
            serials = draggedSerials(drag->mimeData());
        }
        // Two rows of 12 bytes each: an 8-byte serial number and a 4-byte channel count.
        QCOMPARE(records.size(), 24);
        // The order of the records is not part of the check, so they are sorted before comparing.
        std::sort(serials.begin(), serials.end());
        QCOMPARE(serials, (QList<quint64>{0x22, 0x33}));
        // The drag has to carry the same image that renderDragPixmap gives for the current
        // selection, so the selection must not change before this line.
        QCOMPARE(pixmap.toImage(), shown.table.renderDragPixmap(shown.table.selectionModel()->selectedIndexes(),
                                                                nullptr).toImage());
    }

    void noSelectionNoDrag()
    {
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 0);
        ShownTable shown(list);
        QVERIFY(shown.exposed);
        // Makes sure nothing is selected; startDrag must then return without creating a drag
        // object.
        shown.table.clearSelection();
        shown.table.startDrag(Qt::CopyAction);
        QVERIFY(!shown.table.findChild<QDrag*>());
    }

    void rowCount()
    {
        FixtureTable table(nullptr);
        // Must work before a model is set, when the view has no model to ask.
        QCOMPARE(table.rowCount(), 0);
        FixtureList list;
        list.add(QStringLiteral("A"), 0x11, 3, 0);
        list.add(QStringLiteral("B"), 0x22, 3, 3);
        table.setModel(&list.proxy);
        QCOMPARE(table.rowCount(), 2);
    }
};

// As the class with Q_OBJECT stands in this source file, its moc output has to be included after
// it.
VERDALO_TEST_MAIN(TestFixtureTable)
#include "tst_fixturetable.moc"
