// The result displays' list building over a large generated results file, against
// the plain parse of the same file (every item read once) and against the time sort's
// scan that comes before the list: the time display's list
// (the fastest View Count entries, their details read back and ordered) at View Count
// 30 and 32767 over every entry, and the league display's ordering of 32767 driver
// rows. Each should cost at most about twice the plain parse; the ratios are printed
// at the end.
#include "core/result_rows.h"
#include "core/race_shared.h"
#include "core/shared.h"
#include "displays/league_displays.h"
#include "displays/time_display.h"
#include "files/text_items.h"
#include "sorts/sort_runs.h"
#include "support/results_records.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

constexpr int kSessions = 12000;  // 4 lanes each: 48000 entries

QString& ResultsPath()
{
    static QString path;
    return path;
}

void WriteResultsFile(const QTemporaryDir& dir)
{
    std::mt19937 random(7);
    std::vector<ResultsSession> sessions;
    sessions.reserve(kSessions);
    for (int s = 0; s < kSessions; ++s) {
        ResultsSession session;
        session.stamp = QStringLiteral("%1/%2/2023 10:30").arg(1 + s % 28, 2, 10, QLatin1Char('0')).arg(1 + s % 12, 2, 10, QLatin1Char('0'));
        for (int lane = 0; lane < 4; ++lane) {
            ResultsLane l;
            l.driver = QStringLiteral("Driver%1").arg(random() % 500);
            l.car = QStringLiteral("Car%1").arg(random() % 50);
            l.place = lane + 1;
            l.best = QString::number(4 + double(random() % 3000) / 1000, 'f', 3);
            session.lanes.push_back(l);
        }
        sessions.push_back(session);
    }
    ResultsPath() = dir.path() + QStringLiteral("/results.txt");
    QFile f(ResultsPath());
    const QByteArray bytes = ResultsFileBytes(sessions);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write the results file\n");
}

void BM_PlainParse(benchmark::State& state)
{
    for (auto _ : state) {
        ItemReader in;
        if (!in.Open(ResultsPath())) {
            state.SkipWithError("cannot open the results file");
            return;
        }
        TextItem item;
        int64_t items = 0;
        while (in.Read(item))
            ++items;
        benchmark::DoNotOptimize(items);
    }
}

void SetUpTimeSort(int16_t viewCount)
{
    ActiveResultsPath = ResultsPath();
    TrackLength = 303;
    IncludeRaces = kTrue;
    TimeSortKind = 0;
    TimeSortMode = 0;
    ViewCount = viewCount;
    HeatNumber = 0;
}

// The time sort's own scan of the file, which the display's list follows.
void BM_TimeSortScan(benchmark::State& state)
{
    SetUpTimeSort(30);
    for (auto _ : state)
        if (!RunTimeSort().rows)
            state.SkipWithError("the time sort found nothing");
}

void BM_TimeList(benchmark::State& state)
{
    SetUpTimeSort(int16_t(state.range(0)));
    if (!RunTimeSort().rows) {
        state.SkipWithError("the time sort found nothing");
        return;
    }
    const std::vector<double> times = RowTimes;
    const std::vector<int32_t> positions = RowPositions;
    const int32_t count = RowCount;
    for (auto _ : state) {
        state.PauseTiming();
        RowTimes = times;
        RowPositions = positions;
        RowCount = count;
        state.ResumeTiming();
        if (!BuildTimeList())
            state.SkipWithError("the list could not be built");
    }
    state.counters["rows"] = double(RowCount);
}

void BM_LeagueOrder(benchmark::State& state)
{
    std::mt19937 random(11);
    const int n = 32767;
    std::vector<int32_t> points(n);
    RowTextTable names(n);
    for (int i = 0; i < n; ++i) {
        points[i] = int32_t(random() % 400);
        names[i] = QStringLiteral("Driver%1").arg(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        RowPoints = points;
        RowDrivers = names;
        RowCars = names;
        RowCount = n;
        state.ResumeTiming();
        OrderRowsByPoints();
    }
}

BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeSortScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeList)->Arg(30)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeagueOrder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    WriteResultsFile(dir);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* base : {"BM_PlainParse", "BM_TimeSortScan"}) {
        const auto parse = reporter.times.find(base);
        if (parse == reporter.times.end() || parse->second <= 0)
            continue;
        for (const auto& [name, time] : reporter.times)
            if (name != "BM_PlainParse" && name != "BM_TimeSortScan")
                std::printf("%s / %s: %.2f\n", name.c_str(), base, time / parse->second);
    }
    benchmark::Shutdown();
    return 0;
}
