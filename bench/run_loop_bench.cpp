// The run loop on a simulated PCI card with the race window shown and drawing 8
// lanes, on the machine's clock. From one run of a scripted race it reports:
//   gap_ratio       the longest gap between two sensor reads divided by the clock's
//                   1 ms resolution (goal: at most 1),
//   cpu_gap_ratio   the same gap counting only the time the loop's thread was on a
//                   processor (its thread clock, read at most every 50 us): what the
//                   program spends between two reads, without the time a busy machine
//                   takes the processor away,
//   stamp_error_ms  the largest stamp minus the crossing's time on the session clock
//                   (goal: 0),
//   passes_per_s    passes of the run loop per second.
// BM_MachineGaps is the floor under gap_ratio: a bare loop that only reads the same
// clock for as long as the race runs, reporting its own longest gap (machine_gap_ratio).
// A shared or virtual machine that takes the processor away shows it here as well.
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another, e.g.
//   QT_QPA_PLATFORM=xcb xvfb-run -a bench/run_loop_bench
// to paint through an X server as the program does.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

struct Crossing {
    int lane;
    double sessionMs;
};

// Session time on the machine's clock, to the nanosecond.
double SessionMsExact()
{
    return double(Clock().Counter() - ClockZeroCount) / 1e6 + ClockOffsetMs;
}

int64_t ThreadCpuNanos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The longest gap between two reads, whole and counting only the time the thread ran.
// The thread clock is a system call: it is read when 50 us have passed since its last
// reading, so a gap's start is known to within 50 us of running time.
class GapMeter {
public:
    void Read(int64_t now)
    {
        if (last_ != 0 && now != last_) {
            const int64_t gap = now - last_;
            longest_ = std::max(longest_, gap);
            if (now - cpuWallAt_ >= kCpuEveryNanos) {
                const int64_t cpu = ThreadCpuNanos();
                const int64_t away = std::max<int64_t>(0, (now - cpuWallAt_) - (cpu - cpuAt_));
                longestRunning_ = std::max(longestRunning_, gap - std::min(gap, away));
                cpuAt_ = cpu;
                cpuWallAt_ = now;
            } else {
                longestRunning_ = std::max(longestRunning_, gap);
            }
        } else if (last_ == 0) {
            cpuAt_ = ThreadCpuNanos();
            cpuWallAt_ = now;
        }
        last_ = now;
    }
    int64_t Longest() const { return longest_; }
    int64_t LongestRunning() const { return longestRunning_; }

private:
    static constexpr int64_t kCpuEveryNanos = 50'000;
    int64_t last_ = 0;
    int64_t longest_ = 0;
    int64_t longestRunning_ = 0;
    int64_t cpuAt_ = 0;
    int64_t cpuWallAt_ = 0;
};

void BM_RunLoopEightLanes(benchmark::State& state)
{
    for (auto _ : state) {
        RaceHarnessOptions options;
        options.board = RaceBoard::Pci;
        options.lanes = 8;
        options.realClock = true;
        RaceHarness h(options);
        RaceLengthLaps = 4;
        // The program shows the window (exec) before a session starts: its texts are
        // painted, not only drawn into the panels' pictures.
        h.race().show();
        QCoreApplication::processEvents();

        // Each lane laps in 2.5 s plus a little, so crossings rarely coincide.
        std::vector<Crossing> crossings;
        for (int lane = 0; lane < 8; ++lane)
            for (int lap = 0; lap <= 4; ++lap)
                crossings.push_back({lane, 700.0 + lane * 37.3 + lap * (2500.0 + lane * 11.1)});
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.sessionMs < b.sessionMs; });

        std::size_t next = 0;
        std::vector<std::pair<double, double>> pending(8, {-1, 0});  // crossing ms, leaves at
        GapMeter gaps;
        double worstError = 0;
        LaneTable<Flag> stampedBefore{};
        h.OnEveryAccess([&] {
            // Sensor reads: every read of the loop and of the drawing refreshes the clock first.
            gaps.Read(ClockNowCount);
            const double now = SessionMsExact();
            while (next < crossings.size() && crossings[next].sessionMs <= now) {
                const Crossing& c = crossings[next++];
                h.lanes().SetCarOnSensor(c.lane, true);
                pending[c.lane] = {c.sessionMs, c.sessionMs + 20};
            }
            for (int lane = 0; lane < 8; ++lane) {
                auto& [at, leaves] = pending[lane];
                const bool stamped = h.st().CrossingStamped[lane] != 0;
                if (at >= 0 && stamped && !stampedBefore[lane]) {
                    worstError = std::max(worstError, h.st().CrossingStampMs[lane] - std::round(at));
                }
                if (at >= 0 && now >= leaves) {
                    h.lanes().SetCarOnSensor(lane, false);
                    at = -1;
                }
                stampedBefore[lane] = stamped ? kTrue : kFalse;
            }
        });
        h.SetSafetyLimitMs(30'000);
        const auto passesBefore = h.st().RunLoopPasses;
        h.Start(0);
        const double seconds = RaceClockMs / 1000.0;
        state.counters["gap_ratio"] = double(gaps.Longest()) / 1e6;  // gap in ms / 1 ms
        state.counters["cpu_gap_ratio"] = double(gaps.LongestRunning()) / 1e6;
        state.counters["stamp_error_ms"] = worstError;
        state.counters["passes_per_s"] =
            seconds > 0 ? double(h.st().RunLoopPasses - passesBefore) / seconds : 0;
        state.counters["laps"] = LapCounts[0] + LapCounts[7];
    }
}
BENCHMARK(BM_RunLoopEightLanes)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MachineGaps(benchmark::State& state)
{
    constexpr int64_t kRunNanos = 15'000'000'000;  // about as long as the race above
    for (auto _ : state) {
        GapMeter gaps;
        const int64_t start = Clock().Counter();
        for (int64_t now = start; now - start < kRunNanos;) {
            now = Clock().Counter();
            gaps.Read(now);
        }
        state.counters["machine_gap_ratio"] = double(gaps.Longest()) / 1e6;
        state.counters["machine_cpu_gap_ratio"] = double(gaps.LongestRunning()) / 1e6;
    }
}
BENCHMARK(BM_MachineGaps)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
