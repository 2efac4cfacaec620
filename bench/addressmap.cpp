// The address map's grid at the sizes installers reach: 100, 1,000 and
// 10,000 three-channel fixtures on the scene (and one fixture of 512
// channels), in a 1400 × 1000 view on the offscreen platform. Each
// operation is timed with the repaint of the whole viewport that follows it:
//   - putting every fixture's cells onto the scene and taking them off,
//   - zooming from 100 % to 50 %,
//   - Ctrl+A on the view,
//   - filling the DMX frame after the selection changed.
// Prints each operation's cost per fixture at 10,000 ÷ at 100 (target at
// most 2), and the repaint of the map ÷ the repaint of plain rectangle items
// at the same places (target at most 3).
//
// The fixture table of the map window at 100, 1,000 and 10,000 rows sorted
// by the DMX column:
//   - one data change per fixture (every address moves, so every row moves)
//     and the table's sort after them,
//   - a click on the DMX header (the order flips),
//   - reading an address-map file of that many lines.
// Prints each one's cost per row at 10,000 ÷ at 100 (target at most 2, the
// header sort at most 3), and the table's full repaint ÷ that of a plain
// table view over a standard item model with the same texts (target at
// most 2).
//
// The map's controller over the controller manager on the fake device
// library, with the window shown, at 100, 1,000 and 10,000 fixtures:
//   - a discovery of that many fixtures: the map opened empty, with its
//     progress dialog, and that many reports in one burst, each delivered
//     as the library delivers one and stepping the dialog; beside it the
//     same reports with the map closed, the library's side of a report,
//     and the map's share of a report's time,
//   - the replies of that many fixtures (address, multi-channel and 16-bit
//     mode each), every last reply sending the next fixture's requests,
//   - add all, distribute and remove all, each with the repaint after it.
//   - programming that many fixtures moved on the map (Yes to the question,
//     the fixed waits recorded, not spent),
//   - exporting that many fixtures on the map to a CSV file, beside its
//     floor: the same bytes put together plainly from the map's own
//     fixtures (serial, address, the model's name from the product table)
//     and written with the system's calls (and, reported, the write alone
//     of the same bytes), all in a memory-backed folder.
// Prints each one's cost per fixture at 10,000 ÷ at 100 (target at most 2),
// and the export's cost per line ÷ its floor's (target at most 3).
//
// The program is judged on the medians of three CPU times: the replies'
// cost per fixture at 10,000 ÷ at 100 (at most 2), the discovery's (at most
// 1.5), and, on medians of fifteen, the export's cost per line beyond the
// first 100 ÷ its floor's at 1,000 and 10,000 lines (at most 3); what an export costs at 100 lines
// besides its lines (opening the settings, replacing the file safely) is
// printed, not judged. It exits with 1 when one of them misses, or when a
// benchmark failed. The map's share of a discovery report is judged
// through the real device library in addressmapdiscovery.cpp; here, over
// the fake, it is printed only.
//
// Waits go to a recording sleeper; nothing opens a socket:
//   build-bench/bin/bench_addressmap

#include "addressing/addressmapimportreader.h"
#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"
#include "addressing/dmxmapwidget.h"
#include "addressing/fixturetable.h"
#include "addressing/sortfilterproxymodel.h"
#include "controllers/productresourcelibrary.h"
#include "mapcontrollerbed.h"
#include "medianreporter.h"
#include "memoryfolder.h"
#include "plainwrite.h"
#include "ratiotargets.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QGraphicsRectItem>
#include <QHeaderView>
#include <QHostAddress>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QFile>
#include <QTextStream>

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QSize ViewportSize(1400, 1000);
const int WideFixture = -512;

// A map scene in its view with n fixtures of three channels (or, for
// WideFixture, one fixture of 512), spread over the universe.
struct Map {
    explicit Map(int fixtures)
    {
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setScene(&scene);
        QObject::connect(&view, &DmxMapView::mapViewResized, &scene, &DmxMapScene::reflowAllItems);
        view.resize(ViewportSize);
        view.show();
        QCoreApplication::processEvents();
        view.resize(ViewportSize + (view.size() - view.viewport()->size()));
        QCoreApplication::processEvents();
        scene.buildBackground(1);
        if (fixtures == WideFixture) {
            list.push_back(new DmxMapFixture(&owner, QStringLiteral("Long strip"), 0x55, 512, 0));
        } else {
            for (int i = 0; i < fixtures; ++i) {
                list.push_back(new DmxMapFixture(&owner, QStringLiteral("Fixture %1").arg(i + 1),
                                                 quint64(0x80000000u + unsigned(i)), 3, (i * 3) % 510));
            }
        }
    }

    void putOn()
    {
        for (DmxMapFixture* fixture : list) {
            for (DmxMapChannel* cell : fixture->channels())
                scene.addChannel(cell);
            fixture->setDmxAddress(fixture->dmxAddress());
            fixture->setOnMap(true);
            fixture->setPlacedOnMap(true);
        }
        scene.updateSelectableBackground();
    }

    void takeOff()
    {
        for (DmxMapFixture* fixture : list) {
            for (DmxMapChannel* cell : fixture->channels())
                scene.removeItem(cell);
            fixture->setOnMap(false);
            fixture->resetToStoredAddress();
        }
    }

    void repaint()
    {
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }

    int count() const { return int(list.size()); }

    QObject owner;
    DmxMapScene scene{nullptr};
    DmxMapView view{nullptr};
    std::vector<DmxMapFixture*> list;
};

int fixturesOf(const benchmark::State& state)
{
    return int(state.range(0));
}

void perFixture(benchmark::State& state, const Map& map)
{
    state.counters["fixtures"] = map.count();
}

void BM_CellsOnAndOff(benchmark::State& state)
{
    Map map(fixturesOf(state));
    for (auto _ : state) {
        map.putOn();
        map.repaint();
        map.takeOff();
        map.repaint();
    }
    perFixture(state, map);
}

void BM_Zoom(benchmark::State& state)
{
    Map map(fixturesOf(state));
    map.putOn();
    map.repaint();
    for (auto _ : state) {
        map.scene.setScale(0.5);
        map.repaint();
        state.PauseTiming();
        map.scene.setScale(1.0);
        map.repaint();
        state.ResumeTiming();
    }
    perFixture(state, map);
}

void BM_SelectAll(benchmark::State& state)
{
    Map map(fixturesOf(state));
    map.putOn();
    map.repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(&map.view, &press);
        map.repaint();
        state.PauseTiming();
        map.scene.deselectAll();
        map.repaint();
        state.ResumeTiming();
    }
    perFixture(state, map);
}

void BM_FillAfterSelection(benchmark::State& state)
{
    Map map(fixturesOf(state));
    map.putOn();
    map.repaint();
    unsigned char buffer[DmxMapScene::Channels];
    int next = 0;
    for (auto _ : state) {
        map.scene.deselectAll();
        map.list.at(size_t(next))->setSelected(true);
        next = (next + 1) % map.count();
        map.scene.fillBuffer(buffer, 255);
        benchmark::DoNotOptimize(buffer);
        map.repaint();
    }
    perFixture(state, map);
}

// The map's full repaint, and the same with plain rectangles where its
// cells are.
void BM_RepaintMap(benchmark::State& state)
{
    Map map(fixturesOf(state));
    map.putOn();
    map.repaint();
    for (auto _ : state)
        map.view.viewport()->repaint();
    perFixture(state, map);
}

void BM_RepaintRects(benchmark::State& state)
{
    Map map(fixturesOf(state));
    map.putOn();
    map.repaint();
    QGraphicsScene plain;
    plain.setSceneRect(map.scene.sceneRect());
    for (QGraphicsItem* item : map.scene.items()) {
        auto* rect = new QGraphicsRectItem(item->boundingRect());
        rect->setPos(item->pos());
        rect->setZValue(item->zValue());
        plain.addItem(rect);
    }
    map.view.setScene(&plain);
    map.repaint();
    for (auto _ : state)
        map.view.viewport()->repaint();
    map.view.setScene(&map.scene);
    perFixture(state, map);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100)->Arg(1000)->Arg(10000)->Arg(WideFixture);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_CellsOnAndOff)->Apply(sizes);
BENCHMARK(BM_Zoom)->Apply(sizes);
BENCHMARK(BM_SelectAll)->Apply(sizes);
BENCHMARK(BM_FillAfterSelection)->Apply(sizes);
BENCHMARK(BM_RepaintMap)->Apply(sizes);
BENCHMARK(BM_RepaintRects)->Apply(sizes);

// The map window's fixture table over n fixtures, set up as the controller
// sets up the list, sorted by the DMX column.
struct Table {
    explicit Table(int rows)
    {
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(true);
        proxy.setFilterKeyColumn(0);
        proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
        proxy.sort(0, Qt::AscendingOrder);
        for (int i = 0; i < rows; ++i) {
            auto* fixture = new DmxMapFixture(&model, QStringLiteral("Beamora HXT %1").arg(i + 1),
                                              quint64(0x80000000u + unsigned(i)), 3, (i * 3) % 510);
            model.addFixture(fixture);
            list.push_back(fixture);
        }
        window.setTableModel(&proxy);
        table = window.findChild<FixtureTable*>(QStringLiteral("tableView"));
        window.resize(1000, 1000);
        window.show();
        QCoreApplication::processEvents();
        table->sortByColumn(DmxMapFixtureModel::DmxColumn, Qt::AscendingOrder);
        repaint();
    }

    ~Table() { model.clear(); }

    void repaint()
    {
        QCoreApplication::processEvents();
        table->viewport()->repaint();
    }

    int count() const { return int(list.size()); }

    DmxMapFixtureModel model{nullptr};
    SortFilterProxyModel proxy{nullptr};
    DmxMapWidget window{nullptr, nullptr};
    FixtureTable* table = nullptr;
    std::vector<DmxMapFixture*> list;
};

void perRow(benchmark::State& state, const Table& table)
{
    state.counters["rows"] = table.count();
}

// Spreading: every fixture gets a new address, one change each, and the
// table sorts once the event loop runs.
void BM_TableDataChanges(benchmark::State& state)
{
    Table table(fixturesOf(state));
    bool reversed = false;
    for (auto _ : state) {
        reversed = !reversed;
        const int n = table.count();
        for (int i = 0; i < n; ++i)
            table.list[size_t(i)]->setDmxAddress(((reversed ? n - 1 - i : i) * 3) % 510);
        table.repaint();
    }
    perRow(state, table);
}

void BM_TableHeaderSort(benchmark::State& state)
{
    Table table(fixturesOf(state));
    QHeaderView* header = table.table->horizontalHeader();
    for (auto _ : state) {
        const QRect section(header->sectionViewportPosition(DmxMapFixtureModel::DmxColumn), 0,
                            header->sectionSize(DmxMapFixtureModel::DmxColumn), header->height());
        QMouseEvent press(QEvent::MouseButtonPress, section.center(), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, section.center(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QApplication::sendEvent(header->viewport(), &release);
        table.repaint();
    }
    perRow(state, table);
}

void BM_TableImport(benchmark::State& state)
{
    const int rows = fixturesOf(state);
    QByteArray file("Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number\n");
    for (int i = 0; i < rows; ++i)
        file += QStringLiteral("%1,%2,Beamora HXT,Hall,10.0.0.5\n")
                    .arg(0x80000000u + unsigned(i), 0, 16)
                    .arg((i * 3) % 510 + 1)
                    .toLatin1();
    for (auto _ : state) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QTextStream stream(&buffer);
        AddressMapImport found;
        AddressMapImportReader::read(stream, found);
        if (found.added != rows)
            state.SkipWithError("import lost lines");
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = rows;
}

// The table's full repaint, and that of a plain table view over a standard
// item model holding the same texts.
void BM_RepaintTable(benchmark::State& state)
{
    Table table(fixturesOf(state));
    for (auto _ : state)
        table.table->viewport()->repaint();
    perRow(state, table);
}

void BM_RepaintPlainTable(benchmark::State& state)
{
    Table table(fixturesOf(state));
    QStandardItemModel plain(table.count(), DmxMapFixtureModel::ColumnCount);
    for (int row = 0; row < table.count(); ++row) {
        for (int column = 0; column < DmxMapFixtureModel::ColumnCount; ++column)
            plain.setItem(row, column, new QStandardItem(table.proxy.index(row, column).data().toString()));
    }
    QTableView view;
    view.setModel(&plain);
    view.verticalHeader()->hide();
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view.setGeometry(table.table->geometry());
    view.resize(table.table->size());
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    for (auto _ : state)
        view.viewport()->repaint();
    state.counters["rows"] = table.count();
}

void rowSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100)->Arg(1000)->Arg(10000);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_TableDataChanges)->Apply(rowSizes);
BENCHMARK(BM_TableHeaderSort)->Apply(rowSizes);
BENCHMARK(BM_TableImport)->Apply(rowSizes);
BENCHMARK(BM_RepaintTable)->Apply(rowSizes);
BENCHMARK(BM_RepaintPlainTable)->Apply(rowSizes);

// The controller with its window shown and n fixtures listed (none for
// discovery), the reads of the fake library answering at once.
struct Controller {
    explicit Controller(int listed)
    {
        bed.start();
        for (const char* read : {"fixtureReadDMXAddress", "fixtureReadMultiChMode", "fixtureRead16BitMode"})
            Verdalo::Testing::FakeRigcore::setResult(QString::fromLatin1(read), true);
        list(listed);
        bed.window()->resize(1200, 900);
        bed.show();
        repaint();
    }

    ~Controller() { bed.stop(); }

    static quint64 serial(int i) { return quint64(0x83000000u + unsigned(i)); }

    void list(int n)
    {
        QList<quint64> serials;
        QList<quint16> addresses;
        for (int i = 0; i < n; ++i) {
            serials << serial(i);
            addresses << quint16((i * 3) % 510);
        }
        if (n > 0)
            bed.enter(serials, addresses);
    }

    void repaint()
    {
        QCoreApplication::processEvents();
        bed.window()->repaint();
    }

    MapControllerBed bed;
};

void perListed(benchmark::State& state, int fixtures)
{
    state.counters["fixtures"] = fixtures;
}

// A discovery as the map meets it: the window opened with nothing listed,
// which shows the progress dialog and asks for a discovery, then n reports
// in one burst, each delivered as the device library delivers one (the
// fixture added to its output in the device model, then announced by the
// facade, through the bridge and the controller manager), then the repaint
// after them. With the map closed the same reports end at the controller,
// which ignores them: what is left is the library's side of a report.
void discoveryReports(benchmark::State& state, bool mapOpen)
{
    const int n = fixturesOf(state);
    Controller map(0);
    // The controller manager passes on the reports of the selected supply's
    // address only, which it reads from the library as a supply's.
    map.bed.device->setProperty("ip", QHostAddress(MapControllerBed::SupplyIp).toString());
    DeviceManagerTestAccess::passFixtureReports(*map.bed.manager);
    ZRRigcore::Rigcore& library = Verdalo::Testing::FakeRigcore::facade();
    // Every round reports fixtures the library has not seen yet.
    int firstSerial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Q_EMIT map.bed.window()->dmxMapFinished();
        map.bed.controller->handleNewControllerSelected(false);
        Verdalo::Testing::FakeRigcore::clearCalls();
        if (mapOpen)
            map.bed.show();
        map.repaint();
        state.ResumeTiming();
        for (int i = firstSerial; i < firstSerial + n; ++i) {
            const quint64 sn = Controller::serial(i);
            map.bed.libraryFixture(sn);
            Q_EMIT library.discoveredFixture(MapControllerBed::SupplyIp, sn);
        }
        map.repaint();
        state.PauseTiming();
        if (map.bed.model()->rowCount() != (mapOpen ? n : 0)) {
            state.SkipWithError("reports lost");
            break;
        }
        firstSerial += n;
        state.ResumeTiming();
    }
    perListed(state, n);
}

void BM_ControllerDiscoveryReports(benchmark::State& state)
{
    discoveryReports(state, true);
}

void BM_LibraryDiscoveryReports(benchmark::State& state)
{
    discoveryReports(state, false);
}

void BM_ControllerReplies(benchmark::State& state)
{
    const int n = fixturesOf(state);
    Controller map(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            map.bed.reply(Controller::serial(i), "dmx_address", (i * 3) % 510);
            map.bed.reply(Controller::serial(i), "multi_channel_mode", false);
            map.bed.reply(Controller::serial(i), "sixteen_bit_mode", false);
        }
        map.repaint();
        state.PauseTiming();
        if (!DmxMapControllerTestAccess::outstanding(*map.bed.controller).isEmpty())
            state.SkipWithError("replies left outstanding");
        // Opening again queues every fixture once more.
        Q_EMIT map.bed.window()->dmxMapFinished();
        Verdalo::Testing::FakeRigcore::clearCalls();
        map.bed.show();
        state.ResumeTiming();
    }
    perListed(state, n);
}

void BM_ControllerAddDistributeRemove(benchmark::State& state)
{
    const int n = fixturesOf(state);
    Controller map(n);
    for (auto _ : state) {
        Q_EMIT map.bed.window()->addAllFixtures();
        map.repaint();
        Q_EMIT map.bed.window()->doDistributeAllFixtures();
        map.repaint();
        Q_EMIT map.bed.window()->removeAllFixtures();
        map.repaint();
    }
    perListed(state, n);
}

// The library takes every programming command.
void acceptProgramming()
{
    for (const char* operation : {"fixtureEnterAdvancedMode", "fixtureProgramDMXAddress", "fixtureReset"})
        Verdalo::Testing::FakeRigcore::setResult(QString::fromLatin1(operation), true);
}

void BM_ControllerProgramming(benchmark::State& state)
{
    const int n = fixturesOf(state);
    Controller map(n);
    acceptProgramming();
    Q_EMIT map.bed.window()->addAllFixtures();
    int target = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every fixture moved, so every one is programmed.
        target = target == 20 ? 10 : 20;
        Q_EMIT map.bed.window()->moveAllFixturesTo(target);
        map.bed.prompts->clear();
        map.bed.prompts->answerButton(QMessageBox::Yes);
        Verdalo::Testing::FakeRigcore::clearCalls();
        map.repaint();
        state.ResumeTiming();
        Q_EMIT map.bed.window()->programAddresses();
        map.repaint();
        state.PauseTiming();
        if (Verdalo::Testing::FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")) != n)
            state.SkipWithError("fixtures left unprogrammed");
        state.ResumeTiming();
    }
    perListed(state, n);
}

// Exports the fixtures on the map of the controller to path, as the user
// does, and hands back the file.
QByteArray exportedBytes(Controller& map, const QString& path)
{
    map.bed.prompts->clear();
    // Hand-entered addresses were never read back: the export asks first.
    map.bed.prompts->answerButton(QMessageBox::Yes);
    map.bed.prompts->answerFile(path);
    Q_EMIT map.bed.window()->exportFixtures();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_ControllerExport(benchmark::State& state)
{
    const int n = fixturesOf(state);
    MemoryFolder folder;
    const QString path = folder.filePath(QStringLiteral("map.csv"));
    Controller map(n);
    Q_EMIT map.bed.window()->addAllFixtures();
    for (auto _ : state) {
        state.PauseTiming();
        map.bed.prompts->clear();
        map.bed.prompts->answerButton(QMessageBox::Yes);
        map.bed.prompts->answerFile(path);
        state.ResumeTiming();
        Q_EMIT map.bed.window()->exportFixtures();
    }
    perListed(state, n);
}

// The header of an exported file and the end its lines share (the
// supply's name and address).
struct ExportFrame {
    explicit ExportFrame(const QByteArray& file)
    {
        const int headerEnd = file.indexOf('\n');
        const int lineEnd = file.indexOf('\n', headerEnd + 1);
        if (headerEnd < 0 || lineEnd < 0)
            return;
        header = file.left(headerEnd + 1);
        const QList<QByteArray> fields = file.mid(headerEnd + 1, lineEnd - headerEnd - 1).split(',');
        if (fields.size() == 5)
            tail = ',' + fields.at(3) + ',' + fields.at(4) + '\n';
    }

    QByteArray header;
    QByteArray tail;
};

// The file put together plainly from the map's own fixtures: each one's
// serial as hexadecimal digits, its 1-based address, and its model's name
// from the product table. The fixtures are read in one pass first, where
// the misses of tens of thousands of scattered objects overlap. Every field
// here is plain text.
QByteArray plainExport(const DmxMapFixtureModel& model, const ExportFrame& frame)
{
    std::vector<std::pair<quint64, int>> onMap;
    onMap.reserve(size_t(model.fixtures().size()));
    for (const DmxMapFixture* fixture : model.fixtures()) {
        if (fixture->isOnMap())
            onMap.emplace_back(fixture->serialNumber(), fixture->dmxAddress());
    }
    QByteArray out = frame.header;
    out.reserve(frame.header.size() + int(onMap.size()) * 64);
    char digits[24];
    char* const end = digits + sizeof digits;
    for (const auto& [serialNumber, dmxAddress] : onMap) {
        quint64 serial = serialNumber;
        char* first = end;
        do {
            *--first = "0123456789ABCDEF"[serial & 0xf];
            serial >>= 4;
        } while (serial != 0);
        out.append(first, int(end - first));
        out += ',';
        const std::to_chars_result address = std::to_chars(digits, end, dmxAddress + 1);
        out.append(digits, int(address.ptr - digits));
        out += ',';
        const QString name = ProductResourceLibrary::instance().fixtureModelName(serialNumber);
        char latin1[256];
        const int length = std::min(int(name.size()), int(sizeof latin1));
        for (int i = 0; i < length; ++i)
            latin1[i] = name.at(i).toLatin1();
        out.append(latin1, length);
        out += frame.tail;
    }
    return out;
}

// A map of n fixtures exported once as the user does, and the place the
// floors write their plain copy of the same bytes.
struct ExportedMap
{
    explicit ExportedMap(int n)
        : map(n)
    {
        Q_EMIT map.bed.window()->addAllFixtures();
        bytes = exportedBytes(map, folder.filePath(QStringLiteral("map.csv")));
    }

    MemoryFolder folder;
    const QString plainPath = folder.filePath(QStringLiteral("plain.csv"));
    Controller map;
    QByteArray bytes;
};

// The floor of the export: the same bytes put together plainly from the
// same fixtures and written with the system's calls.
void BM_ExportFloor(benchmark::State& state)
{
    const int n = fixturesOf(state);
    ExportedMap exported(n);
    const ExportFrame frame(exported.bytes);
    const DmxMapFixtureModel& model = *exported.map.bed.model();
    if (exported.bytes.count('\n') != n + 1 || plainExport(model, frame) != exported.bytes)
        state.SkipWithError("the plain lines differ from the export's");
    for (auto _ : state) {
        if (!writePlainly(exported.plainPath, plainExport(model, frame)))
            state.SkipWithError("cannot write");
    }
    perListed(state, n);
}

// The write alone of the same bytes, ready made.
void BM_ExportPlainWrite(benchmark::State& state)
{
    const int n = fixturesOf(state);
    ExportedMap exported(n);
    if (exported.bytes.count('\n') != n + 1)
        state.SkipWithError("the export wrote no file");
    for (auto _ : state) {
        if (!writePlainly(exported.plainPath, exported.bytes))
            state.SkipWithError("cannot write");
    }
    perListed(state, n);
}

void controllerSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100)->Arg(1000)->Arg(10000);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ControllerDiscoveryReports)->Apply(controllerSizes);
BENCHMARK(BM_LibraryDiscoveryReports)->Apply(controllerSizes);
BENCHMARK(BM_ControllerReplies)->Apply(controllerSizes);
BENCHMARK(BM_ControllerAddDistributeRemove)->Apply(controllerSizes);
BENCHMARK(BM_ControllerProgramming)->Apply(controllerSizes);
// An export is about a millisecond, and at 100 and 1,000 lines mostly the
// fixed cost of a click, which a loaded machine spreads widely: the cost per
// line is the difference between two sizes, so it takes more rounds.
void exportSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100)->Arg(1000)->Arg(10000);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ControllerExport)->Apply(exportSizes);
BENCHMARK(BM_ExportFloor)->Apply(exportSizes);
BENCHMARK(BM_ExportPlainWrite)->Apply(exportSizes);

// Keeps the median real and CPU time of each benchmark and size, in
// nanoseconds.
class SizeMedianReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed = true;
            if (run.aggregate_name == "median") {
                // Milliseconds to nanoseconds.
                bySize[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime() * 1e6;
                cpuBySize[run.run_name.function_name][run.run_name.args] = run.GetAdjustedCPUTime() * 1e6;
            }
        }
        MedianReporter::ReportRuns(runs);
    }

    // The median CPU time of the benchmark at the size; negative when it
    // did not run.
    double cpu(const std::string& name, const std::string& size) const
    {
        const auto found = cpuBySize.find(name);
        if (found == cpuBySize.end())
            return -1;
        const auto time = found->second.find(size);
        return time == found->second.end() ? -1 : time->second;
    }

    std::map<std::string, std::map<std::string, double>> bySize;
    std::map<std::string, std::map<std::string, double>> cpuBySize;
    bool failed = false;
};

// The CPU cost per fixture at 10,000 ÷ at 100; negative when either is
// missing.
double perFixtureGrowth(const SizeMedianReporter& reporter, const std::string& name)
{
    const double small = reporter.cpu(name, "100");
    const double large = reporter.cpu(name, "10000");
    if (small <= 0 || large < 0)
        return -1;
    return (large / 10000) / (small / 100);
}

// A discovery report's time per fixture, the library's side of it and the
// map's share, CPU.
void printDiscoveryShares(const SizeMedianReporter& reporter)
{
    std::printf("\nA discovery report, CPU per fixture: the map open, the library's side alone (the map closed), "
                "the map's share:\n");
    for (const char* size : {"100", "1000", "10000"}) {
        const double open = reporter.cpu("BM_ControllerDiscoveryReports", size);
        const double closed = reporter.cpu("BM_LibraryDiscoveryReports", size);
        if (open <= 0 || closed <= 0)
            continue;
        const double fixtures = std::stod(size);
        std::printf("  %-6s %9.1f us  library %7.1f us  map %9.1f us (%.0f %% of the report, %.1f x the library's)\n",
                    size, open / fixtures / 1000, closed / fixtures / 1000, (open - closed) / fixtures / 1000,
                    100 * (open - closed) / open, (open - closed) / closed);
    }
}

// The export's cost per line beyond the first 100, beside its floor's,
// judged at 1,000 and 10,000 lines; and what is left at 100 lines once the
// lines are paid at the rate from 1,000 to 10,000, the fixed cost of a
// click (the settings read and written, the file replaced safely),
// reported.
// The CPU cost per line of the benchmark from one size to a larger one, in
// nanoseconds; none when either is missing.
std::optional<double> perLineBetween(const SizeMedianReporter& reporter, const std::string& name, const char* from,
                                     const char* to)
{
    const double small = reporter.cpu(name, from);
    const double large = reporter.cpu(name, to);
    if (small < 0 || large < 0)
        return std::nullopt;
    return (large - small) / (std::stod(to) - std::stod(from));
}

void judgeExportPerLine(const SizeMedianReporter& reporter, RatioTargets& judged)
{
    const double export100 = reporter.cpu("BM_ControllerExport", "100");
    const double floor100 = reporter.cpu("BM_ExportFloor", "100");
    for (const char* size : {"1000", "10000"}) {
        double ratio = -1;
        const std::optional<double> exportPerLine = perLineBetween(reporter, "BM_ControllerExport", "100", size);
        const std::optional<double> floorPerLine = perLineBetween(reporter, "BM_ExportFloor", "100", size);
        if (exportPerLine && floorPerLine) {
            // A line cheaper than nothing is noise, and judged a miss.
            if (*floorPerLine > 0 && *exportPerLine >= 0)
                ratio = *exportPerLine / *floorPerLine;
            std::printf("  export per line from 100 to %s lines: %.0f ns, its floor's %.0f ns\n", size, *exportPerLine,
                        *floorPerLine);
        }
        const std::string label = std::string("export / plain formatting and write, per line, 100 to ") + size;
        judged.judge(label.c_str(), ratio, 3);
    }
    const std::optional<double> exportPerLine = perLineBetween(reporter, "BM_ControllerExport", "1000", "10000");
    const std::optional<double> floorPerLine = perLineBetween(reporter, "BM_ExportFloor", "1000", "10000");
    if (export100 >= 0 && floor100 > 0 && exportPerLine && floorPerLine)
        std::printf("  fixed cost of an export at 100 lines (reported): %.0f us, its floor's %.0f us;"
                    " export / floor at 100 lines %.2f\n",
                    (export100 - 100 * *exportPerLine) / 1000, (floor100 - 100 * *floorPerLine) / 1000,
                    export100 / floor100);
}

} // namespace

int main(int argc, char* argv[])
{
    Verdalo::Testing::TestEnvironment environment;
    QApplication app(argc, argv);
    Verdalo::Testing::SleepRecorder sleeper;

    SizeMedianReporter reporter;
    runBenchmarksInTurns(argc, argv, reporter);

    std::printf("\nCost per fixture at 10,000 / at 100 (target <= 2):\n");
    for (const auto& [name, bySize] : reporter.bySize) {
        if (name.rfind("BM_Table", 0) == 0 || name.rfind("BM_RepaintTable", 0) == 0
            || name.rfind("BM_RepaintPlainTable", 0) == 0 || name.rfind("BM_Export", 0) == 0
            || name == "BM_LibraryDiscoveryReports")
            continue;
        const auto small = bySize.find("100");
        const auto large = bySize.find("10000");
        if (small == bySize.end() || large == bySize.end() || small->second <= 0)
            continue;
        std::printf("  %-24s %6.2f  (%.0f ns per fixture at 100, %.0f ns at 10,000)\n", name.c_str(),
                    (large->second / 10000) / (small->second / 100), small->second / 100, large->second / 10000);
    }
    const auto map = reporter.bySize.find("BM_RepaintMap");
    const auto rects = reporter.bySize.find("BM_RepaintRects");
    if (map != reporter.bySize.end() && rects != reporter.bySize.end()) {
        std::printf("\nFull repaint of the map / of plain rectangles at the same places (target <= 3):\n");
        for (const auto& [size, time] : map->second) {
            const auto plain = rects->second.find(size);
            if (plain != rects->second.end() && plain->second > 0)
                std::printf("  %-8s %6.2f\n", size == "-512" ? "one 512" : size.c_str(), time / plain->second);
        }
    }

    std::printf("\nFixture table, cost per row at 10,000 / at 100 (target <= 2, header sort <= 3):\n");
    for (const char* name : {"BM_TableDataChanges", "BM_TableHeaderSort", "BM_TableImport"}) {
        const auto found = reporter.bySize.find(name);
        if (found == reporter.bySize.end())
            continue;
        const auto small = found->second.find("100");
        const auto large = found->second.find("10000");
        if (small == found->second.end() || large == found->second.end() || small->second <= 0)
            continue;
        std::printf("  %-24s %6.2f  (%.0f ns per row at 100, %.0f ns at 10,000)\n", name,
                    (large->second / 10000) / (small->second / 100), small->second / 100, large->second / 10000);
    }
    const auto table = reporter.bySize.find("BM_RepaintTable");
    const auto plainTable = reporter.bySize.find("BM_RepaintPlainTable");
    if (table != reporter.bySize.end() && plainTable != reporter.bySize.end()) {
        std::printf("\nFull repaint of the fixture table / of a plain table of the same texts (target <= 2):\n");
        for (const auto& [size, time] : table->second) {
            const auto plain = plainTable->second.find(size);
            if (plain != plainTable->second.end() && plain->second > 0)
                std::printf("  %-8s %6.2f\n", size.c_str(), time / plain->second);
        }
    }

    printDiscoveryShares(reporter);
    if (reporter.cpuBySize.count("BM_ControllerExport") != 0) {
        std::printf("\nExport / the write alone of the same bytes, CPU (reported):\n");
        for (const char* size : {"100", "1000", "10000"}) {
            const double exported = reporter.cpu("BM_ControllerExport", size);
            const double write = reporter.cpu("BM_ExportPlainWrite", size);
            if (exported > 0 && write > 0)
                std::printf("  %-6s %6.2f\n", size, exported / write);
        }
    }

    // What the program is judged by, medians of three.
    RatioTargets judged;
    std::printf("\nJudged (medians of three, the export's of fifteen; CPU):\n");
    if (reporter.cpuBySize.count("BM_ControllerReplies") != 0)
        judged.judge("replies per fixture, 10,000 / 100", perFixtureGrowth(reporter, "BM_ControllerReplies"), 2);
    if (reporter.cpuBySize.count("BM_ControllerDiscoveryReports") != 0)
        judged.judge("discovery reports per fixture, 10,000 / 100",
                     perFixtureGrowth(reporter, "BM_ControllerDiscoveryReports"), 1.5);
    if (reporter.cpuBySize.count("BM_ControllerExport") != 0)
        judgeExportPerLine(reporter, judged);
    if (reporter.failed)
        std::printf("  a benchmark failed\n");
    return reporter.failed ? 1 : judged.exitCode();
}
