// One session record stored onto a results file of 20,000 records, against one plain
// copy of that file in the same run: a safe append writes the old contents and the
// new record through a synced temporary file, so it costs about one copy (expected
// below 1.5 times). The ratio is printed at the end; no test asserts it.
#include "files/text_writer.h"
#include "race/session/results_record.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

RecordInput EightLaneRace()
{
    RecordInput in;
    in.recordStamp = " 14/12/2026 09:00";
    in.className = "Gt";
    in.trackLength = 303;
    in.raceLengthLaps = 20;
    in.fastestLap = 4.5;
    in.elapsedTimeText = "00:01:40";
    for (int i = 0; i < 8; ++i) {
        RecordLane lane;
        lane.driver = "Driver" + QString::number(i);
        lane.car = "Car" + QString::number(i);
        lane.position = static_cast<int16_t>(i + 1);
        lane.laps = 20 - i;
        in.lanes.push_back(lane);
    }
    return in;
}

struct Fixture {
    QTemporaryDir dir;
    QString results;
    QString copy;
    QByteArray original;
    QByteArray record;
    Fixture()
    {
        record = BuildResultsRecord(EightLaneRace()).bytes;
        for (int n = 0; n < 20000; ++n)
            original += record;
        results = dir.path() + "/results.txt";
        copy = dir.path() + "/copy.txt";
        QFile f(results);
        if (!f.open(QIODevice::WriteOnly) || f.write(original) != original.size())
            std::fprintf(stderr, "cannot write the results file\n");
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

double g_storeSeconds = 0;
double g_copySeconds = 0;

void BM_StoreRecord(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        ReplaceFile(f.results, f.original);  // the same size every round
        state.ResumeTiming();
        if (!AppendToFile(f.results, f.record))
            state.SkipWithError("store failed");
    }
}

void BM_PlainCopy(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        QFile::remove(f.copy);
        if (!QFile::copy(f.results, f.copy))
            state.SkipWithError("copy failed");
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e9;
            if (run.benchmark_name().find("Store") != std::string::npos)
                g_storeSeconds = seconds;
            else
                g_copySeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_StoreRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_copySeconds > 0)
        std::printf("store / copy: %.2f\n", g_storeSeconds / g_copySeconds);
    benchmark::Shutdown();
    return 0;
}
