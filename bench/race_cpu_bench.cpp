// The program's processor use during a race: a race on a simulated PCI card with the
// board's owner thread, as the program's own boards have, the race window shown and
// drawing 8 lanes, each lane lapping in 1 to 3 s (a random lap time each lap), on the
// machine's clock. While the run loop runs, the processor time of the whole process
// (every thread: the window's, the owner's, Qt's) is taken over the wall time: 1.0 is
// one core kept busy for the whole race.
//
// It prints one line starting with "row " on the standard error:
//   row <platform> <wall s> <process cpu s> <cpu/wall> <board reads/s> <passes/s> <laps>
// and one saying what the owner thread was granted ("owner-rt <fifo|rr|nice> <by>")
// for bench/race_cpu_table.sh, besides Google Benchmark's counters.
//
// RACE_CPU_SECONDS sets the race's length (60 s by default); RACE_CPU_SEED the random
// seed. It runs on the offscreen platform unless QT_QPA_PLATFORM names another;
// bench/race_cpu_table.sh runs it under Xvfb + openbox with xcb.
#include "core/menu_state.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/board_owner.h"

#include "window_bench_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr int kLanes = 8;

int RaceSeconds()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("RACE_CPU_SECONDS", &ok);
    return ok && given > 0 ? given : 60;
}

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_RaceProcessorUse(benchmark::State& state)
{
    for (auto _ : state) {
        RaceHarnessOptions options;
        options.board = RaceBoard::Pci;
        options.lanes = kLanes;
        options.realClock = true;
        RaceHarness h(options);
        SetBoardOwnerForSimulatedBoards(true);
        RaceLengthLaps = 5000;
        LapTimeStorage = kTrue;
        SequencePending = kFalse;
        h.race().show();
        QCoreApplication::processEvents();
        // The card's write log has its room before the race: the owner thread that
        // writes the channel resets allocates nothing for it.
        h.pci()->ReserveWriteLog(1 << 16);

        bool ok = false;
        const qulonglong seed = qgetenv("RACE_CPU_SEED").toULongLong(&ok);
        std::mt19937_64 random(ok ? seed : std::random_device{}());
        std::uniform_int_distribution<int> lap(1000, 3000);
        const int64_t endMs = int64_t(RaceSeconds()) * 1000 + 500;
        for (int lane = 0; lane < kLanes; ++lane)
            for (int64_t at = 300 + 37 * lane; at < endMs; at += lap(random))
                h.CarPasses(lane, at, 3);

        // The figures are taken from the first moment the run loop runs to the moment
        // the race is stopped, on the window's thread.
        double wall0 = 0, cpu0 = 0, wall1 = 0, cpu1 = 0;
        uint64_t passes0 = 0;
        bool running = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!h.st().RunLoopActive)
                return;
            if (!running) {
                running = true;
                wall0 = Seconds(CLOCK_MONOTONIC);
                cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                passes0 = h.st().RunLoopPasses;
            }
            if (h.SessionMsNow() >= endMs && ClockRunning == kTrue) {
                wall1 = Seconds(CLOCK_MONOTONIC);
                cpu1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                state.counters["passes_per_s"] = double(h.st().RunLoopPasses - passes0) / (wall1 - wall0);
                ClockRunning = kFalse;
            }
        });
        watcher.start(5);
        const double started = Seconds(CLOCK_MONOTONIC);
        h.Start(0);
        // The board's reads over the whole session (lights included), the owner
        // thread gone.
        state.counters["reads_per_s"] = double(h.pci()->Reads()) / (Seconds(CLOCK_MONOTONIC) - started);
        SetBoardOwnerForSimulatedBoards(false);

        double laps = 0;
        for (int lane = 0; lane < kLanes; ++lane)
            laps += LapCounts[lane];
        const double wall = wall1 - wall0;
        const double cpu = cpu1 - cpu0;
        state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
        state.counters["laps"] = laps;
        std::fprintf(stderr, "row %s %.2f %.3f %.4f %.0f %.0f %.0f\n",
                     QGuiApplication::platformName().toStdString().c_str(), wall, cpu,
                     wall > 0 ? cpu / wall : 0.0, double(state.counters["reads_per_s"]),
                     double(state.counters["passes_per_s"]), laps);
        // What the race's owner thread was granted, and by whom.
        const std::optional<PriorityGrant> grant = LastOwnerPriority();
        const bool realTime = grant && *grant != PriorityGrant::None;
        std::fprintf(stderr, "owner-rt %s %s\n", realTime ? PolicyName(LastOwnerPolicy()) : "nice",
                     !realTime ? "none" : *grant == PriorityGrant::Limits ? "limits" : "realtimekit");
    }
}
BENCHMARK(BM_RaceProcessorUse)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
