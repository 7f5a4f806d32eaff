// The records viewer over a large generated results file (20,000 sessions): Next
// Record through every record that passes the filters (all of them, and one class
// of nine), and one Update of a record in the middle of the file (the whole file
// read afresh and replaced safely). Each
// reports its time as a ratio to one plain item-reader pass over the same file
// ("ratio_to_plain_pass"); the generator's checksum is printed first.
#include "bench/results_pass.h"
#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "support/results_generator.h"
#include "viewer/view_record.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

QTemporaryDir* g_dir = nullptr;
QByteArray g_bytes;
double g_plainSeconds = 0;

void WriteOriginal()
{
    QFile f(ActiveResultsPath);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(g_bytes);
}

void ViewEverything()
{
    SetResultRowDefaults();
    StartDateFilterSet = EndDateFilterSet = kFalse;
    ClassFilterSet = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kTrue;
    IncludeRaces = IncludeTimedPractice = IncludeFreePractice = kTrue;
}

void Setup()
{
    g_dir = new QTemporaryDir;
    BuildDataPaths(g_dir->path());
    SetBuiltInDefaults();
    DateOrder = 0;
    g_bytes = GenerateResultsFile();
    std::printf("results generator checksum: %016llx (%lld bytes)\n",
                static_cast<unsigned long long>(ResultsChecksum(g_bytes)), static_cast<long long>(g_bytes.size()));
    ActiveResultsPath = g_dir->path() + "/bench_results.txt";
    WriteOriginal();
    g_plainSeconds = 1e9;
    for (int i = 0; i < 5; ++i)
        g_plainSeconds = std::min(g_plainSeconds, Seconds(PlainPass));
}

void Measure(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& run)
{
    double best = 1e9;
    double plain = g_plainSeconds;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        plain = std::min(plain, Seconds(PlainPass));
        state.ResumeTiming();
        best = std::min(best, Seconds(run));
    }
    state.counters["ratio_to_plain_pass"] = best / plain;
}

void BM_PlainItemReaderPass(benchmark::State& state)
{
    Measure(state, [] {}, PlainPass);
}

// Opening the file and stepping through every record the filters pass, each one
// published as shown.
void StepThroughTheFile()
{
    ItemReader in;
    in.Open(ActiveResultsPath);
    ViewRecord r;
    int n = 0;
    while (ReadViewRecord(in, r)) {
        PublishViewRecord(r);
        ++n;
    }
    benchmark::DoNotOptimize(n);
}

void BM_NextRecordThroughTheFile(benchmark::State& state)
{
    Measure(state, ViewEverything, StepThroughTheFile);
}

// The same with a class filter that one record in nine passes: the rejected
// records are passed over without decoding their names.
void BM_NextRecordWithAClassFilter(benchmark::State& state)
{
    Measure(state, [] {
        ViewEverything();
        ClassFilterSet = kTrue;
        CurrentClassName = QStringLiteral("le mans");
    }, StepThroughTheFile);
}

// Update of the record in the middle: its lines written and the file replaced.
void BM_UpdateInTheMiddle(benchmark::State& state)
{
    static ViewRecord middle;
    Measure(state, [] {
        ViewEverything();
        WriteOriginal();
        ItemReader in;
        in.Open(ActiveResultsPath);
        in.Seek(g_bytes.size() / 2);
        ReadViewRecord(in, middle);
    }, [] {
        const QByteArray bytes = WriteViewRecord(middle, RecordRecItem(middle), ViewEditStamp());
        benchmark::DoNotOptimize(RewriteViewRecord(ActiveResultsPath, middle, &bytes));
    });
}

}  // namespace

BENCHMARK(BM_PlainItemReaderPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextRecordThroughTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextRecordWithAClassFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateInTheMiddle)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
