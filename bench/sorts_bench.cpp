// The sorts over a large generated results file (20,000 sessions). Each sort path
// reports its time as a ratio to one plain item-reader pass over the same file,
// measured in the same run ("ratio_to_plain_pass"); the generator's checksum is
// printed first, so a run on another machine can be checked to read the same file.
#include "bench/results_pass.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "sorts/sort_runs.h"
#include "support/results_generator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Made in Setup and deleted at the end of main; deleting it removes the folder together with the
// results file inside.
QTemporaryDir* g_dir = nullptr;
double g_plainSeconds = 0;

// Must run before the first benchmark: it writes the results file, points ActiveResultsPath at it
// and sets the yardstick that Measure starts from.
void Setup()
{
    g_dir = new QTemporaryDir;
    BuildDataPaths(g_dir->path());
    SetBuiltInDefaults();
    DateOrder = 0;
    const QByteArray bytes = GenerateResultsFile();
    std::printf("results generator checksum: %016llx (%lld bytes)\n",
                static_cast<unsigned long long>(ResultsChecksum(bytes)), static_cast<long long>(bytes.size()));
    QFile f(g_dir->path() + "/bench_results.txt");
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes QFile's buffer, so the passes below read the whole file.
    f.close();
    ActiveResultsPath = f.fileName();
    // The fastest of five plain passes is the yardstick.
    g_plainSeconds = 1e9;
    for (int i = 0; i < 5; ++i)
        g_plainSeconds = std::min(g_plainSeconds, Seconds(PlainPass));
}

// Each iteration times one plain pass and then the sort, so both see the same load on
// a shared machine; the ratio is of the fastest of each.
void Measure(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& run)
{
    // Starts far above a real time, so the first iteration always replaces it.
    double best = 1e9;
    // A local copy: a faster plain pass found here lowers the yardstick for this benchmark only
    // and does not carry over to the next.
    double plain = g_plainSeconds;
    for (auto _ : state) {
        // Preparing and the plain pass stay out of the time the library reports; the ratio rests
        // on Seconds instead, which clocks the run by itself.
        state.PauseTiming();
        prepare();
        plain = std::min(plain, Seconds(PlainPass));
        state.ResumeTiming();
        const double s = Seconds(run);
        best = std::min(best, s);
    }
    // A sort whose fastest run took 0.30 s beside a fastest plain pass of 0.10 s reports 3.0.
    state.counters["ratio_to_plain_pass"] = best / plain;
}

void BM_PlainItemReaderPass(benchmark::State& state)
{
    // The yardstick measured against itself, so a ratio far from 1 shows how noisy the machine is.
    Measure(state, [] {}, PlainPass);
}

void BM_League(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool best = state.range(1) != 0;
    // DefaultFilter comes first, here and in the other sorts, so that the settings made after it
    // hold; all are set again before each iteration, as the benchmarks share these globals.
    Measure(state, [=] { DefaultFilter(); SelectExcludeCount = int16_t(n); SelectBestMode = best ? kTrue : kFalse; },
            [] { benchmark::DoNotOptimize(RunLeagueSort()); });
}

void BM_TimeSort(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int kind = int(state.range(1));
    Measure(state, [=] {
        DefaultFilter();
        TimeSortMode = int16_t(mode);
        TimeSortKind = int16_t(kind);
        IncludeTimedPractice = kTrue;
        IncludeFreePractice = kTrue;
    }, [] { benchmark::DoNotOptimize(RunTimeSort()); });
}

void BM_ClassLeague(benchmark::State& state)
{
    const int n = int(state.range(0));
    Measure(state, [=] { DefaultFilter(); DriverFilter = "Driver 0042"; SelectExcludeCount = int16_t(n); },
            [] { benchmark::DoNotOptimize(RunClassLeagueSort()); });
}

void BM_Constructors(benchmark::State& state)
{
    const int n = int(state.range(0));
    Measure(state, [=] { DefaultFilter(); SelectExcludeCount = int16_t(n); SelectBestMode = kFalse; },
            [] { benchmark::DoNotOptimize(RunConstructorsSort()); });
}

void BM_DriverStatistics(benchmark::State& state)
{
    Measure(state, [] { DefaultFilter(); DriverFilter = "Driver 0042"; StatsPeriodMinutes = 8; SelectExcludeCount = 3; },
            [] { benchmark::DoNotOptimize(RunDriverStatistics()); });
}

void BM_PositionSort(benchmark::State& state)
{
    const int places = int(state.range(0));
    Measure(state, [=] {
        DefaultFilter();
        // Writes all eight flags, so a run with fewer places keeps none from an earlier one:
        // places = 3 sets indexes 0 to 2 and clears 3 to 7.
        for (int i = 0; i < 8; ++i)
            PlacesSelected[i] = i < places ? kTrue : kFalse;
    }, [] { benchmark::DoNotOptimize(RunPositionSort()); });
}

void BM_LapSort(benchmark::State& state)
{
    const bool bestPerRace = state.range(0) != 0;
    Measure(state, [=] {
        DefaultFilter();
        LapSortBestPerRace = bestPerRace ? kTrue : kFalse;
        SequenceBoxText = "8";
        SelectExcludeCount = bestPerRace ? 0 : 3;
    }, [] { benchmark::DoNotOptimize(RunLapSort(true)); });
}

void BM_TotalRaceTime(benchmark::State& state)
{
    Measure(state, [] { DefaultFilter(); }, [] { benchmark::DoNotOptimize(RunTotalTimeSort(true, false, {})); });
}

void BM_AutoHandicap(benchmark::State& state)
{
    Measure(state, [] {
        DefaultFilter();
        // Steps by 17 and pads to four digits: "driver 0000", "driver 0017", up to "driver 1479"
        // for i = 87.
        for (int i = 0; i < 88; ++i)
            HandicapNames[i] = QStringLiteral("driver %1").arg(i * 17, 4, 10, QLatin1Char('0'));
    }, [] { benchmark::DoNotOptimize(RunAutoHandicapSort(20, true)); });
}

}  // namespace

BENCHMARK(BM_PlainItemReaderPass)->Unit(benchmark::kMillisecond);
// Each pair is the exclude count, then best mode: {3, 0} runs with a count of 3 and best mode off.
BENCHMARK(BM_League)->Args({0, 1})->Args({3, 1})->Args({3, 0})->Unit(benchmark::kMillisecond);
// Every mode with every kind, 5 x 3 = 15 runs.
BENCHMARK(BM_TimeSort)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassLeague)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Constructors)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverStatistics)->Unit(benchmark::kMillisecond);
// Both ends are included, so this makes eight runs, from one place to all eight.
BENCHMARK(BM_PositionSort)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LapSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalRaceTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoHandicap)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the library reads its flags, so the file is generated and the checksum printed
    // even when a filter then picks few benchmarks.
    Setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
