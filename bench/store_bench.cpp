// One session record stored onto a results file of 20,000 records, against one plain
// copy of that file in the same run: a safe append copies the old contents and adds
// the new record in a temporary file, so it costs about one copy (expected below 1.5
// times). The store also syncs the temporary file and the folder to the disk, which
// a plain copy does not do; the synced copy does, so the store is compared with both.
// The ratios (of the medians when the runs are repeated) are printed at the end; no
// test asserts them.
#include "files/text_writer.h"
#include "race/session/results_record.h"
#include "ratio_reporter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

bool SyncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The plain copy made as durable as the store makes its file: the copy and its folder
// synced to the disk.
void BM_PlainCopySynced(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        QFile::remove(f.copy);
        if (!QFile::copy(f.results, f.copy) || !SyncPath(f.copy, 0)
            || !SyncPath(QFileInfo(f.copy).absolutePath(), O_DIRECTORY))
            state.SkipWithError("copy failed");
    }
}

// The time of one benchmark: the median of repeated runs, else the single run's.
double TimeOf(const RatioReporter& reporter, const std::string& name)
{
    for (const std::string& key : {name + "_median", name}) {
        const auto found = reporter.times.find(key);
        if (found != reporter.times.end())
            return found->second;
    }
    return 0;
}

}  // namespace

BENCHMARK(BM_StoreRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double store = TimeOf(reporter, "BM_StoreRecord");
    const double copy = TimeOf(reporter, "BM_PlainCopy");
    const double synced = TimeOf(reporter, "BM_PlainCopySynced");
    if (store > 0 && copy > 0)
        std::printf("store / copy: %.2f\n", store / copy);
    if (store > 0 && synced > 0)
        std::printf("store / synced copy: %.2f\n", store / synced);
    benchmark::Shutdown();
    return 0;
}
