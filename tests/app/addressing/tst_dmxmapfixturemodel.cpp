// The address map's fixtures and their table model: the table's texts and
// flags, channel-count editing, the drag records, the counts, and the
// fixture's own guarantees for addresses and channel counts, on a scene in
// its view where the cells need one.

#include "addressing/dmxmapfixturemodel.h"
#include "maptestbed.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using Verdalo::Testing::MessageCapture;

// Checks the fixtures of an address map and the table model that lists them, comparing texts,
// flags, signals, lookups and computed addresses with expected values. Tests of the model alone
// build a fresh ModelWithFixtures, so no row of data sees another's fixtures. Tests that need
// cells on a grid or an output buffer borrow one shared scene and hang their fixtures on a local
// QObject that ends with the row. Qt Test pairs each function with the one of the same name ending
// in _data and runs it once per row. Addresses in the code count from 0 to 511, while the table
// shows them from 1.
class TestDmxMapFixtureModel : public QObject
{
    Q_OBJECT

    // One map for the many rows that need a scene; each row's fixtures go
    // with the row.
    std::unique_ptr<MapTestbed> sharedMap;
    MapTestbed& map()
    {
        // Built on first use, so a run of tests that need no scene never pays for one; the
        // background is laid once and stays for later rows.
        if (!sharedMap) {
            sharedMap = std::make_unique<MapTestbed>();
            sharedMap->scene.buildBackground(1);
        }
        // A row can end with every background cell selected, as bufferFromEveryAddress does, and
        // that selection would otherwise leak into the next row's buffer.
        sharedMap->scene.deselectAll();
        return *sharedMap;
    }

private Q_SLOTS:
    // Qt Test calls this once after the last test, so the scene goes before the test object is
    // destroyed.
    void cleanupTestCase() { sharedMap.reset(); }
    void dmxColumnText_data();
    void dmxColumnText();
    void flagsFollowTheFixtureState();
    void channelCountEditing_data();
    void channelCountEditing();
    void moreChannelsMoveTheFixtureDown();
    void storedAddressThatRunsPastTheEnd();
    void serialTexts_data();
    void serialTexts();
    void dragRecords();
    void overlapCounts_data();
    void overlapCounts();
    void overlapCountSaturates();
    void unprogrammedCount();
    void clearAnnouncesOnlyWhatItRemoves();
    void staleFixtureIsNotRemoved();
    void lookupsFollowRemovals();
    void modelTester();
    void numChannelsHeld_data();
    void numChannelsHeld();
    void dmxAddressHeld_data();
    void dmxAddressHeld();
    void bufferFromEveryAddress_data();
    void bufferFromEveryAddress();
};

namespace {

// Given by code point, so the expected text does not depend on the encoding of the source. The
// sign follows an address that differs from the stored one.
const QString Delta = QString(QChar(0x0394));

struct ModelWithFixtures {
    DmxMapFixtureModel model{nullptr};

    // The result of addFixture is not checked here and the fixture is returned either way. The
    // model refuses a serial it already lists, so callers must pass a different serial for each
    // fixture.
    DmxMapFixture* add(const QString& name, quint64 serial, int channels, int stored)
    {
        // The model is the parent, so fixtures still attached to it are deleted when the struct
        // goes out of scope.
        auto* fixture = new DmxMapFixture(&model, name, serial, channels, stored);
        model.addFixture(fixture);
        return fixture;
    }
};

} // namespace

void TestDmxMapFixtureModel::dmxColumnText_data()
{
    // A mapAddress of -1 means that the row does not move the fixture. The text is the map address
    // plus one: 4 gives "5", and the sign is added because the stored value is not 4.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("mapAddress");
    QTest::addColumn<bool>("onMap");
    QTest::addColumn<QString>("text");
    QTest::newRow("no address, off the map") << 999 << -1 << false << "?";
    QTest::newRow("no address, on the map") << 999 << 4 << true << "5 " + Delta;
    QTest::newRow("entered by hand at 9") << -1 << 9 << false << "10 " + Delta;
    QTest::newRow("read at 0, still at 0") << 0 << -1 << false << "1";
    QTest::newRow("read at 0, on the map at 0") << 0 << -1 << true << "1";
    QTest::newRow("read at 7, moved to 20") << 7 << 20 << true << "21 " + Delta;
}

void TestDmxMapFixtureModel::dmxColumnText()
{
    QFETCH(int, stored);
    QFETCH(int, mapAddress);
    QFETCH(bool, onMap);
    QFETCH(QString, text);
    ModelWithFixtures list;
    DmxMapFixture* fixture = list.add("Bar", 0x12AB34, 3, stored);
    // Passing -1 on would be a real move, since setDmxAddress turns -1 into 0, and the rows
    // without a map address would no longer test an untouched fixture.
    if (mapAddress >= 0)
        fixture->setDmxAddress(mapAddress);
    fixture->setOnMap(onMap);
    QCOMPARE(list.model.data(list.model.index(0, 2), Qt::DisplayRole).toString(), text);
    QCOMPARE(list.model.data(list.model.index(0, 0), Qt::DisplayRole).toString(), QString("Bar"));
    QCOMPARE(list.model.data(list.model.index(0, 1), Qt::DisplayRole).toString(), QString("12AB34"));
    QCOMPARE(list.model.data(list.model.index(0, 3), Qt::DisplayRole).toString(), QString("3"));
    // Off the map the model returns an invalid variant instead of a colour, which leaves the
    // background to the view.
    const QVariant background = list.model.data(list.model.index(0, 2), Qt::BackgroundRole);
    QCOMPARE(background.isValid(), onMap);
    if (onMap)
        QCOMPARE(background.value<QColor>(), QColor(220, 220, 220));
    // Only the name, which a narrow column cuts, is repeated whole as a tool tip.
    QCOMPARE(list.model.data(list.model.index(0, 0), Qt::ToolTipRole).toString(), QString("Bar"));
    QVERIFY(!list.model.data(list.model.index(0, 2), Qt::ToolTipRole).isValid());
    QVERIFY(!list.model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

void TestDmxMapFixtureModel::flagsFollowTheFixtureState()
{
    ModelWithFixtures list;
    DmxMapFixture* onMap = list.add("On", 1, 3, 0);
    list.add("Off", 2, 3, 0);
    onMap->setOnMap(true);
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The invalid index stands for the empty area of the table: drops are accepted there, but not
    // on the rows themselves.
    QCOMPARE(list.model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(list.model.flags(list.model.index(0, column)), plain);
        // Off the map every column can start a drag, but only column 3, the channel count, can be
        // edited. A fixture on the map loses both, as the plain flags above show.
        const Qt::ItemFlags off = plain | Qt::ItemIsDragEnabled | (column == 3 ? Qt::ItemIsEditable : Qt::NoItemFlags);
        QCOMPARE(list.model.flags(list.model.index(1, column)), off);
    }
    QCOMPARE(list.model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("DMX"));
    QCOMPARE(list.model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Serial #"));
    QVERIFY(!list.model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
}

void TestDmxMapFixtureModel::channelCountEditing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // The count expected afterwards. The fixture starts with 3 channels, so each refused row
    // expects 3 again.
    QTest::addColumn<int>("channels");
    QTest::newRow("0") << 3 << int(Qt::EditRole) << QVariant(0) << false << 3;
    // An edit outside 1 to 512 is refused and not cut to fit, unlike setNumChannels, which turns
    // 513 into 512.
    QTest::newRow("513") << 3 << int(Qt::EditRole) << QVariant(513) << false << 3;
    QTest::newRow("12") << 3 << int(Qt::EditRole) << QVariant(12) << true << 12;
    QTest::newRow("512") << 3 << int(Qt::EditRole) << QVariant(512) << true << 512;
    QTest::newRow("text") << 3 << int(Qt::EditRole) << QVariant("many") << false << 3;
    QTest::newRow("other column") << 2 << int(Qt::EditRole) << QVariant(12) << false << 3;
    QTest::newRow("other role") << 3 << int(Qt::DisplayRole) << QVariant(12) << false << 3;
}

void TestDmxMapFixtureModel::channelCountEditing()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(int, channels);
    ModelWithFixtures list;
    DmxMapFixture* fixture = list.add("Bar", 5, 3, 0);
    // Attached after the fixture is added, so the spy counts only what the edit itself announces.
    QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
    QCOMPARE(list.model.setData(list.model.index(0, column), value, role), accepted);
    QCOMPARE(fixture->numChannels(), channels);
    QCOMPARE(fixture->channels().size(), channels);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    if (accepted) {
        // An accepted edit reports its one cell, so both corners of the range are row 0, column 3.
        // A refused edit must stay silent.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), list.model.index(0, 3));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), list.model.index(0, 3));
        // The end flags have to be right after cells are added: going from 3 to 12 channels, the
        // last cell is a different one.
        QVERIFY(fixture->channels().first()->isFirstChannel());
        QVERIFY(fixture->channels().last()->isLastChannel());
        QCOMPARE(channelsOf(fixture), consecutive(fixture->dmxAddress(), channels));
    }
}

void TestDmxMapFixtureModel::moreChannelsMoveTheFixtureDown()
{
    ModelWithFixtures list;
    DmxMapFixture* fixture = list.add("Bar", 5, 1, -1);
    fixture->setDmxAddress(510);
    fixture->setNumChannels(6);
    // Six channels from 510 would reach 515. The fixture moves back only as far as needed, to 512
    // - 6 = 506, and fills 506 to 511.
    QCOMPARE(fixture->dmxAddress(), 506);
    QCOMPARE(channelsOf(fixture), consecutive(506, 6));
    // Index within the fixture counts from 0 and must also hold for cells created by the change.
    QCOMPARE(fixture->channels().at(5)->indexInFixture(), 5);
}

void TestDmxMapFixtureModel::storedAddressThatRunsPastTheEnd()
{
    ModelWithFixtures list;
    DmxMapFixture* fixture = list.add("Bar", 5, 3, 999);
    QSignalSpy changed(fixture, &DmxMapFixture::fixtureDataChanged);
    // Three channels from 510 would need channel 512, which does not exist. The stored value is
    // kept as reported, while the map address is 0, so the two differ and the table shows "1" with
    // the sign.
    fixture->setStoredDmxAddress(510);
    QCOMPARE(fixture->storedDmxAddress(), 510);
    QCOMPARE(fixture->dmxAddress(), 0);
    QCOMPARE(channelsOf(fixture), consecutive(0, 3));
    // The single call announces the change twice, and each signal can be told apart by fixture, as
    // the first argument is the serial.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toULongLong(), quint64(5));
    QCOMPARE(list.model.data(list.model.index(0, 2), Qt::DisplayRole).toString(), "1 " + Delta);
}

void TestDmxMapFixtureModel::serialTexts_data()
{
    QTest::addColumn<quint64>("serial");
    QTest::addColumn<QString>("text");
    // Only a text of exactly 12 hexadecimal digits is split, after its fourth digit; 11 and 13
    // digits stay in one piece.
    QTest::newRow("12 digits") << Q_UINT64_C(0x1234ABCDEF01) << "1234:ABCDEF01";
    QTest::newRow("11 digits") << Q_UINT64_C(0x234ABCDEF01) << "234ABCDEF01";
    QTest::newRow("no leading zeros") << Q_UINT64_C(0x12AB34) << "12AB34";
    QTest::newRow("8 digits") << Q_UINT64_C(0x8A00FF01) << "8A00FF01";
    QTest::newRow("13 digits") << Q_UINT64_C(0x11234ABCDEF01) << "11234ABCDEF01";
}

void TestDmxMapFixtureModel::serialTexts()
{
    QFETCH(quint64, serial);
    QFETCH(QString, text);
    ModelWithFixtures list;
    DmxMapFixture* fixture = list.add("Bar", serial, 3, 0);
    QCOMPARE(fixture->serialNumberString(), text);
    QCOMPARE(list.model.data(list.model.index(0, 1), Qt::DisplayRole).toString(), text);
}

void TestDmxMapFixtureModel::dragRecords()
{
    ModelWithFixtures list;
    list.add("First", Q_UINT64_C(0x0102030405060708), 3, 12);
    // This serial has bit 31 set. Passed through a signed 32-bit value it would widen to
    // FFFFFFFF80000001, and the record below would show it.
    list.add("Second", Q_UINT64_C(0x80000001), 512, -1);
    QCOMPARE(list.model.mimeTypes(), QStringList{"fixture/x-fixture"});

    // The caller owns the object that mimeData returns. The rows are given in reverse to show that
    // the records follow the order of the indexes, not of the table.
    std::unique_ptr<QMimeData> twoRows(list.model.mimeData({list.model.index(1, 0), list.model.index(0, 0)}));
    // Each record takes 12 bytes, high byte first: eight for the serial and four for the channel
    // count, so 512 becomes 00000200.
    const QByteArray expected = QByteArray::fromHex("0000000080000001" "00000200"
                                                    "0102030405060708" "00000003");
    QCOMPARE(twoRows->data("fixture/x-fixture"), expected);
    // The text form holds name, serial and address, separated by tabs. The address is not shifted
    // by one as in the table, and -1 is written as it stands.
    QCOMPARE(twoRows->data("text/plain"), QByteArray("Second\t80000001\t-1\nFirst\t102030405060708\t12\n"));

    // Selecting a row passes one index per column; the four indexes must still give one record,
    // not four.
    QModelIndexList wholeRow;
    for (int column = 0; column < 4; ++column)
        wholeRow.append(list.model.index(0, column));
    std::unique_ptr<QMimeData> oneRow(list.model.mimeData(wholeRow));
    QCOMPARE(oneRow->data("fixture/x-fixture"), QByteArray::fromHex("0102030405060708" "00000003"));

    // An index in column 2 alone gives no record, and an invalid index in the list must be passed
    // over.
    std::unique_ptr<QMimeData> nothing(list.model.mimeData({list.model.index(0, 2), QModelIndex()}));
    QVERIFY(nothing->data("fixture/x-fixture").isEmpty());
}

void TestDmxMapFixtureModel::overlapCounts_data()
{
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("overlaps");
    // Each claim on a channel after the first counts once. Fixtures on 0 to 2 and 1 to 3 share
    // channels 1 and 2, which makes 2; three fixtures on one channel also make 2.
    QTest::newRow("0 and 1, three each") << QList<int>{0, 1} << QList<int>{3, 3} << 2;
    // The three-channel fixture is cut at the end of the universe, so only channel 511 is claimed
    // twice.
    QTest::newRow("510 claims only 510 and 511") << QList<int>{510, 511} << QList<int>{3, 1} << 1;
    QTest::newRow("three on one channel") << QList<int>{5, 5, 5} << QList<int>{1, 1, 1} << 2;
    // Only the fixture at 0 claims channels here, so nothing can overlap, even though all four
    // have three channels.
    QTest::newRow("unknown addresses claim nothing") << QList<int>{999, -1, 0, 65535} << QList<int>{3, 3, 3, 3} << 0;
    QTest::newRow("apart") << QList<int>{0, 3, 6} << QList<int>{3, 3, 3} << 0;
}

void TestDmxMapFixtureModel::overlapCounts()
{
    QFETCH(QList<int>, addresses);
    QFETCH(QList<int>, channels);
    QFETCH(int, overlaps);
    ModelWithFixtures list;
    for (int i = 0; i < addresses.size(); ++i)
        list.add("F", quint64(i + 1), channels.at(i), addresses.at(i));
    QCOMPARE(int(list.model.countOverlappingChannels()), overlaps);
}

void TestDmxMapFixtureModel::overlapCountSaturates()
{
    // 130 fixtures on all 512 channels claim 129 × 512 = 66,048 channels
    // twice or more: a 16-bit count that wrapped would read 512.
    DmxMapFixtureModel model(nullptr);
    // With 129 fixtures the sum would be 128 × 512 = 65,536, already one more than 16 bits hold;
    // 130 goes clearly past the limit.
    for (int i = 0; i < 130; ++i)
        model.addFixture(new DmxMapFixture(&model, QString(), quint64(i + 1), 512, 0));
    QCOMPARE(int(model.countOverlappingChannels()), 65535);
}

void TestDmxMapFixtureModel::unprogrammedCount()
{
    ModelWithFixtures list;
    // Four of the six values lie outside 0 to 511, yet three are expected, so the count is not
    // simply one of addresses out of range.
    for (int stored : {999, -1, 0, 511, 999, 65535})
        list.add("F", quint64(list.model.rowCount() + 1), 1, stored);
    QCOMPARE(int(list.model.countUnprogrammedFixtures()), 3);
}

void TestDmxMapFixtureModel::clearAnnouncesOnlyWhatItRemoves()
{
    ModelWithFixtures list;
    QSignalSpy aboutToRemove(&list.model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&list.model, &QAbstractItemModel::rowsRemoved);
    // Clearing an empty model must not announce a removal: Qt requires the last row of a removed
    // range not to lie before the first, and here there is no row at all.
    list.model.clear();
    QCOMPARE(aboutToRemove.count(), 0);
    QCOMPARE(removed.count(), 0);

    // A QPointer turns null when its object is deleted, so the checks below show that clear
    // deletes the fixtures at once and not in a later turn of the event loop.
    QPointer<DmxMapFixture> first = list.add("A", 1, 3, 0);
    QPointer<DmxMapFixture> second = list.add("B", 2, 3, 3);
    list.model.clear();
    QCOMPARE(aboutToRemove.count(), 1);
    // Arguments 1 and 2 are the first and last row: both fixtures leave in one range, 0 to 1, with
    // a single pair of signals.
    QCOMPARE(aboutToRemove.at(0).at(1).toInt(), 0);
    QCOMPARE(aboutToRemove.at(0).at(2).toInt(), 1);
    QCOMPARE(removed.count(), 1);
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QCOMPARE(list.model.rowCount(), 0);
    // The lookup by serial must be emptied along with the rows, or it would return a deleted
    // fixture.
    QVERIFY(!list.model.findFixture(1));
}

void TestDmxMapFixtureModel::staleFixtureIsNotRemoved()
{
    ModelWithFixtures list;
    DmxMapFixture* listed = list.add("A", 0x77, 3, 0);
    // A second object with a serial that is already listed. The model refuses to add it, and must
    // not take the listed fixture out when asked to remove this one.
    auto* stale = new DmxMapFixture(&list.model, "A", 0x77, 3, 0);
    QVERIFY(!list.model.addFixture(stale));
    // Must exist before the call, because it collects the message that the refused removal writes.
    // The serial in it is hexadecimal.
    MessageCapture capture;
    QVERIFY(!list.model.removeFixture(stale));
    QCOMPARE(capture.lines(), QStringList{"Failed to find expected item 77"});
    QCOMPARE(list.model.rowOfFixture(0x77), 0);

    auto* unknown = new DmxMapFixture(&list.model, "C", 0x99, 3, 0);
    QVERIFY(!list.model.removeFixture(unknown));
    QVERIFY(list.model.removeFixture(listed));
    QCOMPARE(list.model.rowCount(), 0);
    // Reads the fixture after its removal, so removeFixture must not delete it on the spot, in
    // contrast to clear.
    QVERIFY(!listed->parent() || listed->parent() == &list.model);
}

void TestDmxMapFixtureModel::lookupsFollowRemovals()
{
    ModelWithFixtures list;
    QList<DmxMapFixture*> fixtures;
    for (int i = 0; i < 6; ++i)
        fixtures.append(list.add("F", quint64(100 + i), 1, i));
    // Takes out serial 102 from the middle, then serial 100 from the top. The later rows move up,
    // for instance 103 from row 3 to row 1, and the lookup must follow.
    QVERIFY(list.model.removeFixture(fixtures.at(2)));
    QVERIFY(list.model.removeRows(0, 1));
    const QList<quint64> left{101, 103, 104, 105};
    for (int row = 0; row < left.size(); ++row) {
        QCOMPARE(list.model.rowOfFixture(left.at(row)), row);
        QCOMPARE(list.model.findFixture(left.at(row)), list.model.fixtures().at(row));
    }
    QCOMPARE(list.model.rowOfFixture(100), -1);
    QCOMPARE(list.model.rowOfFixture(102), -1);
    // Four rows are left, 0 to 3, so row 4 is just past the end.
    QVERIFY(!list.model.removeRows(4, 1));
    // Covers rows -3 to -1, none of which exists, so nothing is removed.
    QVERIFY(!list.model.removeRows(-3, 3));
    // Covers rows -2 to 0. The range is cut to row 0, which removes serial 101 and brings 103 to
    // the top.
    QVERIFY(list.model.removeRows(-2, 3));
    QCOMPARE(list.model.rowOfFixture(103), 0);
    // A negative count from row 0 removes all the rows that are left.
    QVERIFY(list.model.removeRows(0, -1));
    QCOMPARE(list.model.rowCount(), 0);

    // A change of a fixture shows in its own row only.
    DmxMapFixture* again = list.add("G", 7, 3, 0);
    list.add("H", 8, 3, 0);
    QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
    again->setOnMap(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), list.model.index(0, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), list.model.index(0, 3));
}

void TestDmxMapFixtureModel::modelTester()
{
    ModelWithFixtures list;
    // Attached while the model is empty, so it follows every later signal. In this mode a broken
    // model rule is reported as a test failure.
    QAbstractItemModelTester tester(&list.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    DmxMapFixture* first = list.add("A", 1, 3, 999);
    list.add("B", 2, 4, 10);
    list.add("C", 3, 1, -1);
    // Touches each kind of change in turn: data set through the fixture, an edit through the
    // model, one removal, a clear with two rows left, and an insertion into the emptied model.
    first->setStoredDmxAddress(40);
    QVERIFY(list.model.setData(list.model.index(1, 3), 6, Qt::EditRole));
    QVERIFY(list.model.removeFixture(first));
    list.model.clear();
    list.add("D", 4, 3, 0);
}

void TestDmxMapFixtureModel::numChannelsHeld_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("channels");
    // The setter brings any request into 1 to 512 and never leaves a fixture without a cell.
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("512") << 512 << 512;
    QTest::newRow("513") << 513 << 512;
    QTest::newRow("65535") << 65535 << 512;
}

void TestDmxMapFixtureModel::numChannelsHeld()
{
    QFETCH(int, requested);
    QFETCH(int, channels);
    // The local name hides the method, hence the explicit this.
    MapTestbed& map = this->map();
    // Parent of the row's fixtures. It is destroyed at the end of the row and takes them out of
    // the shared map.
    QObject row;
    DmxMapFixture* fixture = map.place("Bar", 9, 3, 200, -1, &row);
    fixture->setNumChannels(requested);
    QCOMPARE(fixture->numChannels(), channels);
    QCOMPARE(fixture->channels().size(), channels);
    // The address must make room for the new count: with 512 channels only address 0 passes,
    // although the fixture was placed with 200.
    QVERIFY(fixture->dmxAddress() >= 0 && fixture->dmxAddress() + channels <= 512);
    QCOMPARE(channelsOf(fixture), consecutive(fixture->dmxAddress(), channels));
    QVERIFY(fixture->channels().first()->isFirstChannel());
    QVERIFY(fixture->channels().last()->isLastChannel());

    // The constructor has to keep the same limits without a later call to the setter.
    auto* fresh = new DmxMapFixture(&row, "New", 10, requested, 300);
    QCOMPARE(fresh->numChannels(), channels);
    QVERIFY(fresh->dmxAddress() >= 0 && fresh->dmxAddress() + channels <= 512);
}

void TestDmxMapFixtureModel::dmxAddressHeld_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("address");
    for (int n : {1, 3, 12}) {
        // The last address at which all n channels fit, such as 500 for 12 channels.
        const int top = 512 - n;
        // 999 is the one value kept as given. Others are held between 0 and top, so 509 stays for
        // 3 channels but becomes 500 for 12.
        const QList<QPair<int, int>> cases{{-88, 0}, {-1, 0}, {0, 0}, {509, std::min(509, top)},
                                           {600, top}, {999, 999}, {65535, top}};
        for (const auto& c : cases)
            QTest::addRow("%d channels at %d", n, c.first) << n << c.first << c.second;
    }
}

void TestDmxMapFixtureModel::dmxAddressHeld()
{
    QFETCH(int, channels);
    QFETCH(int, requested);
    QFETCH(int, address);
    MapTestbed& map = this->map();
    QObject row;
    DmxMapFixture* fixture = map.place("Bar", 9, channels, 0, -1, &row);
    fixture->setDmxAddress(requested);
    QCOMPARE(fixture->dmxAddress(), address);
    for (const DmxMapChannel* cell : fixture->channels()) {
        QVERIFY(cell->channel() >= 0 && cell->channel() <= 511);
        QCOMPARE(cell->pos(), map.scene.channelPosition(cell->channel()));
    }
    // At 999 the address lies off the grid, but the cells still need real channels and take the
    // last place that fits: 509 to 511 for three channels.
    QCOMPARE(channelsOf(fixture), consecutive(address == 999 ? 512 - channels : address, channels));

    // Off the scene the same holds.
    auto* loose = new DmxMapFixture(&row, "Loose", 10, channels, -1);
    loose->setDmxAddress(requested);
    QCOMPARE(loose->dmxAddress(), address);
}

void TestDmxMapFixtureModel::bufferFromEveryAddress_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("mapAddress");
    QTest::addColumn<int>("stored");
    for (int n : {1, 3, 12}) {
        // Together with the other two loops this gives 3 × 6 × 5 = 90 rows, including maps and
        // stored values past the end.
        for (int requested : {-88, 0, 509, 600, 999, 65535}) {
            for (int stored : {-1, 0, 510, 999, 65535})
                QTest::addRow("%d channels, map %d, stored %d", n, requested, stored) << n << requested << stored;
        }
    }
}

// Every cell of the fixture and every background cell selected: a fixture
// cell drives its stored address + its index (up to 511), a background cell
// its channel unless a fixture shown there holds another address.
void TestDmxMapFixtureModel::bufferFromEveryAddress()
{
    QFETCH(int, channels);
    QFETCH(int, mapAddress);
    QFETCH(int, stored);
    MapTestbed& map = this->map();
    QObject row;
    DmxMapFixture* fixture = map.place("Bar", 9, channels, stored, -1, &row);
    fixture->setDmxAddress(mapAddress);
    // After the fixture's moves, which leave only the background beneath
    // fixture cells selectable.
    map.scene.setBackgroundSelectable(true);

    const bool known = stored >= 0 && stored != 999;
    QByteArray expected(512, '\0');
    if (known) {
        // Channels past the end are dropped: 12 channels stored at 510 drive only 510 and 511, and
        // a stored 65535 drives none.
        for (int k = 0; k < channels && stored + k < 512; ++k)
            expected[stored + k] = char(200);
    }
    QCOMPARE(map.buffer(200).size(), 512);
    fixture->setSelected(true);
    QCOMPARE(map.buffer(200), expected);

    // The fixture must be deselected first, so that the next buffer comes from background cells
    // alone.
    fixture->setSelected(false);
    map.scene.selectAllBackground(true);
    QByteArray fromBackground(512, char(200));
    // If the fixture stands at its stored address, the channel shown and the channel driven are
    // the same and the full buffer stays as it is.
    if (known && stored != fixture->dmxAddress()) {
        for (int k = 0; k < channels; ++k) {
            const int shownAt = fixture->dmxAddress() + k;
            // A fixture at 999 has no shown channel inside the buffer; without this check the
            // write would go past its end.
            if (shownAt >= 0 && shownAt < 512)
                fromBackground[shownAt] = '\0';
        }
        // Must come after the clearing, since the ranges can overlap. With 12 channels shown at
        // 500 and stored at 510, channels 500 to 511 are cleared and then 510 and 511 are set
        // again. Here a channel past the end counts as 511 and is not dropped.
        for (int k = 0; k < channels; ++k)
            fromBackground[std::min(stored + k, 511)] = char(200);
    }
    QCOMPARE(map.buffer(200), fromBackground);
}

VERDALO_TEST_MAIN(TestDmxMapFixtureModel)
#include "tst_dmxmapfixturemodel.moc"
