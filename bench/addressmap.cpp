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
// Waits go to a recording sleeper; nothing opens a socket:
//   build-bench/bin/bench_addressmap

#include "dmxmapchannel.h"
#include "dmxmapfixture.h"
#include "dmxmapscene.h"
#include "dmxmapview.h"
#include "sleeprecorder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QScrollBar>

#include <cstdio>
#include <map>
#include <memory>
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

// Keeps the median real time of each benchmark and size, in nanoseconds.
class SizeMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name][run.run_name.args] =
                    run.GetAdjustedRealTime() * 1e6; // milliseconds to nanoseconds
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<std::string, double>> medians;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Verdalo::Testing::SleepRecorder sleeper;

    benchmark::Initialize(&argc, argv);
    SizeMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nCost per fixture at 10,000 / at 100 (target <= 2):\n");
    for (const auto& [name, bySize] : reporter.medians) {
        const auto small = bySize.find("100");
        const auto large = bySize.find("10000");
        if (small == bySize.end() || large == bySize.end() || small->second <= 0)
            continue;
        std::printf("  %-24s %6.2f  (%.0f ns per fixture at 100, %.0f ns at 10,000)\n", name.c_str(),
                    (large->second / 10000) / (small->second / 100), small->second / 100, large->second / 10000);
    }
    const auto map = reporter.medians.find("BM_RepaintMap");
    const auto rects = reporter.medians.find("BM_RepaintRects");
    if (map != reporter.medians.end() && rects != reporter.medians.end()) {
        std::printf("\nFull repaint of the map / of plain rectangles at the same places (target <= 3):\n");
        for (const auto& [size, time] : map->second) {
            const auto plain = rects->second.find(size);
            if (plain != rects->second.end() && plain->second > 0)
                std::printf("  %-8s %6.2f\n", size == "-512" ? "one 512" : size.c_str(), time / plain->second);
        }
    }
    return 0;
}
