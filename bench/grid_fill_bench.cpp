// Filling the grid control, and opening the lap display over many rows.
// The grid is filled as the displays fill it (every row's height, then two texts a
// row) at 10,000 and 100,000 rows; a fill that costs the same for every row keeps the
// ratio of the two near 10 (printed at the end). The lap display opens over the lap
// sort's hand-over from a generated results file with 100,000 distinct drivers (one
// timed race for every four of them); the sort's own time is reported beside it.
#include "bench/results_pass.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/laps_display.h"
#include "platform/grid.h"
#include "sorts/sort_runs.h"
#include "support/results_records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kDrivers = 100000;
constexpr int kLanes = 4;

QTemporaryDir* g_dir = nullptr;

// The grid's texts, made before the timing starts so only the grid is measured.
struct FillTexts {
    std::vector<QString> names, laps;
};

FillTexts MakeTexts(int rows)
{
    FillTexts t;
    for (int i = 0; i < rows; ++i) {
        t.names.push_back(QStringLiteral("  Drv %1").arg(i, 6, 10, QLatin1Char('0')));
        t.laps.push_back(QStringLiteral("    %1.00").arg(i % 90 + 10));
    }
    return t;
}

void BM_GridFill(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const FillTexts texts = MakeTexts(rows);
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<Grid>();
        grid->resize(300, 400);
        grid->SetCols(2);
        grid->SetRows(1);
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        grid->SetTextMatrix(0, 0, QStringLiteral("   Driver"));
        grid->SetTextMatrix(0, 1, QStringLiteral("  Laps"));
        state.ResumeTiming();
        grid->SetRows(rows + 1);
        for (int r = 0; r <= rows; ++r)
            grid->SetRowHeight(r, 330);
        for (int i = 0; i < rows; ++i) {
            grid->SetTextMatrix(i + 1, 0, texts.names[size_t(i)]);
            grid->SetTextMatrix(i + 1, 1, texts.laps[size_t(i)]);
        }
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// One 8-minute race for each four drivers, every driver in one race only.
void WriteResultsFile()
{
    std::vector<ResultsSession> sessions;
    for (int s = 0; s < kDrivers / kLanes; ++s) {
        ResultsSession session;
        session.stamp = QStringLiteral("%1/%2/2023 10:30").arg(1 + s % 28, 2, 10, QLatin1Char('0')).arg(1 + s % 12, 2, 10, QLatin1Char('0'));
        session.raceKind = QStringLiteral("MIN");
        session.raceLength = 8;
        for (int lane = 0; lane < kLanes; ++lane) {
            ResultsLane l;
            // Names keep 10 characters: each one a driver of its own.
            l.driver = QStringLiteral("Drv %1").arg(s * kLanes + lane, 6, 10, QLatin1Char('0'));
            l.car = QStringLiteral("Car%1").arg(lane);
            l.place = lane + 1;
            l.laps = QString::number(20 + (s * 7 + lane * 13) % 80);
            session.lanes.push_back(l);
        }
        sessions.push_back(session);
    }
    ActiveResultsPath = g_dir->path() + QStringLiteral("/results.txt");
    QFile f(ActiveResultsPath);
    const QByteArray bytes = ResultsFileBytes(sessions);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write the results file\n");
}

struct HandOver {
    RowTextTable drivers, cars;
    std::vector<double> laps;
    int32_t count = 0;
};

// The lap sort over the file; its rows are what the display gets.
bool RunTheLapSort(HandOver& into)
{
    DefaultFilter();
    const SortOutcome outcome = RunLapSort(false);
    if (!outcome.rows) {
        std::fprintf(stderr, "the lap sort: %s\n", qPrintable(outcome.message));
        return false;
    }
    into = {RowDrivers, RowCars, RowLaps, RowCount};
    return true;
}

const HandOver& Sorted()
{
    static HandOver h;
    if (h.count == 0)
        RunTheLapSort(h);
    return h;
}

void BM_LapSort(benchmark::State& state)
{
    HandOver h;
    for (auto _ : state)
        if (!RunTheLapSort(h)) {
            state.SkipWithError("the lap sort found nothing");
            return;
        }
    state.counters["drivers"] = h.count;
}

// From the hand-over to a display drawn on the screen.
void BM_LapDisplayOpen(benchmark::State& state)
{
    if (Sorted().count < kDrivers) {
        state.SkipWithError("no hand-over of 100,000 drivers");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RowDrivers = Sorted().drivers;
        RowCars = Sorted().cars;
        RowLaps = Sorted().laps;
        RowCount = Sorted().count;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<disp_laps>();
        window->show();
        QApplication::processEvents();
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = Sorted().count;
    state.counters["slowest_ms"] = slowest;
}

BENCHMARK(BM_GridFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LapSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LapDisplayOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_dir = new QTemporaryDir;
    BuildDataPaths(g_dir->path());
    SetBuiltInDefaults();
    DateOrder = 0;
    WriteResultsFile();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto small = reporter.times.find("BM_GridFill/10000");
    const auto large = reporter.times.find("BM_GridFill/100000");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
        std::printf("grid fill 100,000 rows / 10,000 rows: %.2f\n", large->second / small->second);
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
