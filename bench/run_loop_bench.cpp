// The run loop on a simulated PCI card with the race window drawing 8 lanes, on the
// machine's clock. From one run of a scripted race it reports:
//   gap_ratio       the longest gap between two sensor reads divided by the clock's
//                   1 ms resolution (goal: at most 1),
//   stamp_error_ms  the largest stamp minus the crossing's time on the session clock
//                   (goal: 0),
//   passes_per_s    passes of the run loop per second.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

void BM_RunLoopEightLanes(benchmark::State& state)
{
    for (auto _ : state) {
        RaceHarnessOptions options;
        options.board = RaceBoard::Pci;
        options.lanes = 8;
        options.realClock = true;
        RaceHarness h(options);
        RaceLengthLaps = 4;

        // Each lane laps in 2.5 s plus a little, so crossings rarely coincide.
        std::vector<Crossing> crossings;
        for (int lane = 0; lane < 8; ++lane)
            for (int lap = 0; lap <= 4; ++lap)
                crossings.push_back({lane, 700.0 + lane * 37.3 + lap * (2500.0 + lane * 11.1)});
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.sessionMs < b.sessionMs; });

        std::size_t next = 0;
        std::vector<std::pair<double, double>> pending(8, {-1, 0});  // crossing ms, leaves at
        int64_t lastRead = 0;
        int64_t longestGap = 0;
        double worstError = 0;
        LaneTable<Flag> stampedBefore{};
        h.OnEveryAccess([&] {
            // Sensor reads: every read of the loop and of the drawing refreshes the clock first.
            if (lastRead != 0 && ClockNowCount != lastRead)
                longestGap = std::max(longestGap, ClockNowCount - lastRead);
            lastRead = ClockNowCount;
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
        state.counters["gap_ratio"] = double(longestGap) / 1e6;  // gap in ms / 1 ms
        state.counters["stamp_error_ms"] = worstError;
        state.counters["passes_per_s"] =
            seconds > 0 ? double(h.st().RunLoopPasses - passesBefore) / seconds : 0;
        state.counters["laps"] = LapCounts[0] + LapCounts[7];
    }
}
BENCHMARK(BM_RunLoopEightLanes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
