// The race position display and the results summary over a large generated results
// file (20,000 sessions). The summary's scan reports its time as a ratio to one plain
// item-reader pass over the same file; the race position display reads and orders a
// place group of 10,000 and of 20,000 entries in the same run and reports the ratio of
// the two times (an n log n reading stays near 2).
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "files/text_items.h"
#include "results/results_scan.h"
#include "support/results_generator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>

namespace {

QTemporaryDir* g_dir = nullptr;
std::vector<int32_t> g_entries;   // every entry position of the file, in file order

// Wall-clock seconds of one call.
template <typename Work>
double TimeOf(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The yardstick: every item of the results file read once.
int64_t ReadEveryItem()
{
    ItemReader reader;
    reader.Open(ActiveResultsPath);
    int64_t items = 0;
    for (TextItem item; reader.Read(item);)
        ++items;
    return items;
}

// The generated file in a temporary program folder, and its entry positions.
void WriteGeneratedFile()
{
    g_dir = new QTemporaryDir;
    BuildDataPaths(g_dir->path());
    SetBuiltInDefaults();
    DateOrder = 0;
    const QByteArray bytes = GenerateResultsFile();
    std::printf("results generator checksum: %016llx\n", static_cast<unsigned long long>(ResultsChecksum(bytes)));
    ActiveResultsPath = g_dir->path() + "/bench_results.txt";
    QFile out(ActiveResultsPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        std::printf("cannot write %s\n", qPrintable(ActiveResultsPath));
    for (ItemReader reader(bytes); !reader.AtEnd();)
        if (reader.Read().startsWith(QLatin1String("DRV")))
            g_entries.push_back(int32_t(EntryFilePosition(reader)));
    std::printf("entries: %zu\n", g_entries.size());
}

void SummaryFilter()
{
    IncludeRaces = kTrue;
    IncludeTimedPractice = kTrue;
    IncludeFreePractice = kTrue;
    SequencesOnly = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kTrue;
    ClassFilterSet = kFalse;
    StartDateFilterSet = kTrue;
    EndDateFilterSet = kTrue;
    RangeStartDate = "01/01/2019";
    RangeEndDate = "31/12/2030";
}

void BM_SummaryScan(benchmark::State& state)
{
    SummaryFilter();
    SequencesOnly = state.range(0) != 0 ? kTrue : kFalse;
    double best = 1e9, plain = 1e9;
    int32_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plain = std::min(plain, TimeOf([] { benchmark::DoNotOptimize(ReadEveryItem()); }));
        state.ResumeTiming();
        best = std::min(best, TimeOf([&] {
            ItemReader reader;
            reader.Open(ActiveResultsPath);
            rows = ReadSummaryRecords(reader).SummaryRowCount;
        }));
    }
    state.counters["rows"] = rows;
    state.counters["ratio_to_plain_pass"] = best / plain;
}

// One place group of n entries (the file's first n, a best time order of the group).
void HandOver(int n)
{
    PlaceEntryCounts.fill(0);
    PlaceEntryCounts[0] = n;
    RowPositions.assign(g_entries.begin(), g_entries.begin() + n);
    // The hand-over lists a place in file order; the display sorts it again.
    std::reverse(RowPositions.begin(), RowPositions.end());
    RowCount = n + 1;
    PositionSortOrder = 0;
}

void BM_PositionRows(benchmark::State& state)
{
    const int small = 10000;
    const int large = std::min<int>(20000, int(g_entries.size()));
    double bestSmall = 1e9, bestLarge = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        HandOver(small);
        state.ResumeTiming();
        bestSmall = std::min(bestSmall, TimeOf([] { benchmark::DoNotOptimize(BuildPositionRows()); }));
        state.PauseTiming();
        HandOver(large);
        state.ResumeTiming();
        bestLarge = std::min(bestLarge, TimeOf([] { benchmark::DoNotOptimize(BuildPositionRows()); }));
    }
    state.counters["rows_large"] = large;
    state.counters["ms_10000"] = bestSmall * 1000;
    state.counters["ratio_large_to_10000"] = bestLarge / bestSmall;
}

}  // namespace

BENCHMARK(BM_SummaryScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    WriteGeneratedFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
