// The run loop on a simulated PCI card with the race window shown and drawing 8
// lanes, on the machine's clock, beside a bare loop that only reads the same clock for
// as long as the race's run loop ran (what the machine itself does to a busy loop).
//
// Two races:
//   BM_SpreadCrossings  each lane laps in 2.5 s plus a little, so crossings rarely
//                       coincide (40 crossings);
//   BM_PhotoFinish      all 8 lanes cross within 5 ms of each other on every lap,
//                       0.7 ms apart in an order that changes each lap (208 crossings).
//
// For each it reports the distribution (p50, p99, p99.9, max) of
//   race_gap   the gap between two reads of the sensor register in the run loop,
//   bare_gap   the gap between two readings of the clock in the bare loop,
//   stamp_err  a crossing's stamp minus the crossing's time on the session clock (ms),
// and late_stamps (stamps more than 1 ms after their crossing), late_own (those of
// them during which the machine never took the processor from the loop's thread, so
// the delay was the program's own), missed (crossings never stamped) and passes_per_s. Besides Google Benchmark's counters, each race
// prints one line starting with "row " on the standard error, which
// bench/run_loop_table.sh gathers into its table.
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another;
// bench/run_loop_table.sh runs it offscreen and under Xvfb + openbox with xcb.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/registers.h"

#include "platform/priority.h"

#include "window_bench_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

struct Crossing {
    int lane;
    double sessionMs;
};

struct RacePlan {
    const char* name;
    int laps;  // race length; each lane also makes its start crossing
    std::vector<Crossing> crossings;
    double onSensorMs;
};

// Gaps in whole microseconds up to 100 ms, and the longest exactly.
class GapDistribution {
public:
    void Add(int64_t nanos)
    {
        const std::size_t us = std::size_t(std::max<int64_t>(0, nanos) / 1000);
        ++counts_[std::min(us, counts_.size() - 1)];
        ++total_;
        totalNanos_ += nanos;
        if (nanos > 200'000)
            ++over200us_;
        longest_ = std::max(longest_, nanos);
    }
    // Milliseconds below which the fraction p of the gaps lie (upper edge of the bucket).
    double PercentileMs(double p) const
    {
        if (total_ == 0)
            return 0;
        const uint64_t wanted = uint64_t(std::ceil(p * double(total_)));
        uint64_t seen = 0;
        for (std::size_t us = 0; us < counts_.size(); ++us) {
            seen += counts_[us];
            if (seen >= wanted)
                return std::min(double(us + 1) / 1000.0, MaxMs());
        }
        return MaxMs();
    }
    // The same, weighted by each gap's length: the wait below which a crossing at a
    // random moment is read with probability p.
    double TimePercentileMs(double p) const
    {
        const double wanted = p * double(totalNanos_);
        double seen = 0;
        for (std::size_t us = 0; us < counts_.size(); ++us) {
            seen += double(counts_[us]) * (double(us) + 0.5) * 1000.0;
            if (seen >= wanted)
                return std::min(double(us + 1) / 1000.0, MaxMs());
        }
        return MaxMs();
    }
    double MaxMs() const { return double(longest_) / 1e6; }
    uint64_t Count() const { return total_; }
    // Gaps longer than 0.2 ms per second of loop time.
    double Over200usPerSecond() const
    {
        return totalNanos_ > 0 ? double(over200us_) / (double(totalNanos_) / 1e9) : 0;
    }

private:
    std::vector<uint64_t> counts_ = std::vector<uint64_t>(100'001, 0);
    uint64_t total_ = 0;
    int64_t totalNanos_ = 0;
    uint64_t over200us_ = 0;
    int64_t longest_ = 0;
};

// Stamp errors in whole milliseconds.
class ErrorDistribution {
public:
    void Add(double ms) { values_.push_back(ms); }
    double Percentile(double p) const
    {
        if (values_.empty())
            return 0;
        std::vector<double> v = values_;
        std::sort(v.begin(), v.end());
        const std::size_t i = std::size_t(std::ceil(p * double(v.size())));
        return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
    }
    double Max() const { return values_.empty() ? 0 : Percentile(1.0); }
    int Above(double ms) const
    {
        return int(std::count_if(values_.begin(), values_.end(), [ms](double v) { return v > ms; }));
    }
    std::size_t Count() const { return values_.size(); }

private:
    std::vector<double> values_;
};

RacePlan SpreadCrossings()
{
    RacePlan plan{"spread", 4, {}, 20};
    for (int lane = 0; lane < 8; ++lane)
        for (int lap = 0; lap <= plan.laps; ++lap)
            plan.crossings.push_back({lane, 700.0 + lane * 37.3 + lap * (2500.0 + lane * 11.1)});
    return plan;
}

RacePlan PhotoFinish()
{
    RacePlan plan{"photo", 25, {}, 10};
    for (int lap = 0; lap <= plan.laps; ++lap)
        for (int lane = 0; lane < 8; ++lane) {
            // 0.7 ms apart, the order turning by three places each lap: lane 1 is first
            // in one lap, fourth in the next and so on; the field spans 4.9 ms.
            const int place = (lane + 3 * lap) % 8;
            plan.crossings.push_back({lane, 700.0 + lap * 800.0 + place * 0.7});
        }
    return plan;
}

// Times the machine has taken the processor away from this thread so far.
long InvoluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// Session time on the machine's clock, to the nanosecond.
double SessionMsExact()
{
    return double(Clock().Counter() - ClockZeroCount) / 1e6 + ClockOffsetMs;
}

struct Figures {
    GapDistribution raceGaps;
    GapDistribution bareGaps;
    ErrorDistribution stampErrors;
    // Late stamps during which the machine never took the processor away: the delay
    // was the program's own (drawing, waiting for the window system, ...).
    int lateOwn = 0;
    int missed = 0;
    double passesPerSecond = 0;
    double loopSeconds = 0;
};

void RunRace(const RacePlan& plan, Figures& out)
{
    RaceHarnessOptions options;
    options.board = RaceBoard::Pci;
    options.lanes = 8;
    options.realClock = true;
    RaceHarness h(options);
    RaceLengthLaps = int16_t(plan.laps);
    // The program shows the window (exec) before a session starts: its texts are
    // painted, not only drawn into the panels' pictures.
    h.race().show();
    QCoreApplication::processEvents();

    std::vector<Crossing> crossings = plan.crossings;
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.sessionMs < b.sessionMs; });
    std::size_t next = 0;
    struct Pending {
        double at = -1;
        double leaves = 0;
        bool stamped = false;
        long switches = 0;
    };
    std::vector<Pending> pending(8);
    SimulatedPciCard& card = *h.pci();
    int readsSeen = card.ReadsAt(TriggerRegister);
    int64_t lastAccess = 0;
    int64_t lastRead = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    h.OnEveryAccess([&] {
        const int64_t nowNanos = Clock().Counter();
        if (loopStart == 0)
            loopStart = nowNanos;
        loopEnd = nowNanos;
        // The access before this one read the sensor register: it was a sensor read.
        const int reads = card.ReadsAt(TriggerRegister);
        if (reads != readsSeen && lastAccess != 0) {
            if (lastRead != 0)
                out.raceGaps.Add(lastAccess - lastRead);
            lastRead = lastAccess;
        }
        readsSeen = reads;
        lastAccess = nowNanos;

        const double now = SessionMsExact();
        while (next < crossings.size() && crossings[next].sessionMs <= now) {
            const Crossing& c = crossings[next++];
            Pending& p = pending[c.lane];
            if (p.at >= 0 && !p.stamped)
                ++out.missed;
            h.lanes().SetCarOnSensor(c.lane, true);
            p = {c.sessionMs, c.sessionMs + plan.onSensorMs, false, InvoluntarySwitches()};
        }
        for (int lane = 0; lane < 8; ++lane) {
            Pending& p = pending[lane];
            if (p.at < 0)
                continue;
            if (!p.stamped && h.st().CrossingStamped[lane]) {
                p.stamped = true;
                const double error = h.st().CrossingStampMs[lane] - std::round(p.at);
                out.stampErrors.Add(error);
                if (error > 1.0 && InvoluntarySwitches() == p.switches)
                    ++out.lateOwn;
            }
            if (now >= p.leaves) {
                h.lanes().SetCarOnSensor(lane, false);
                if (p.stamped)
                    p.at = -1;
            }
        }
    });
    h.SetSafetyLimitMs(120'000);
    const auto passesBefore = h.st().RunLoopPasses;
    h.Start(0);
    for (const Pending& p : pending)
        if (p.at >= 0 && !p.stamped)
            ++out.missed;
    out.missed += int(crossings.size() - next);
    out.loopSeconds = double(loopEnd - loopStart) / 1e9;
    out.passesPerSecond =
        out.loopSeconds > 0 ? double(h.st().RunLoopPasses - passesBefore) / out.loopSeconds : 0;
}

// A loop that only reads the clock, for as long as the race's run loop ran.
void BareLoop(int64_t runNanos, GapDistribution& gaps)
{
    int64_t last = Clock().Counter();
    const int64_t start = last;
    while (last - start < runNanos) {
        const int64_t now = Clock().Counter();
        if (now != last)
            gaps.Add(now - last);
        last = now;
    }
}

void Report(benchmark::State& state, const RacePlan& plan, const Figures& f)
{
    const struct {
        const char* name;
        double p50, p99, p999, max;
    } rows[] = {
        {"race_gap", f.raceGaps.PercentileMs(0.5), f.raceGaps.PercentileMs(0.99),
         f.raceGaps.PercentileMs(0.999), f.raceGaps.MaxMs()},
        {"bare_gap", f.bareGaps.PercentileMs(0.5), f.bareGaps.PercentileMs(0.99),
         f.bareGaps.PercentileMs(0.999), f.bareGaps.MaxMs()},
        {"stamp_err", f.stampErrors.Percentile(0.5), f.stampErrors.Percentile(0.99),
         f.stampErrors.Percentile(0.999), f.stampErrors.Max()},
    };
    std::string line = std::string("row ") + plan.name + " " +
                       QGuiApplication::platformName().toStdString();
    for (const auto& r : rows) {
        const std::string n = r.name;
        state.counters[n + "_p50"] = r.p50;
        state.counters[n + "_p99"] = r.p99;
        state.counters[n + "_p999"] = r.p999;
        state.counters[n + "_max"] = r.max;
        char part[128];
        std::snprintf(part, sizeof part, " %.3f %.3f %.3f %.3f", r.p50, r.p99, r.p999, r.max);
        line += part;
    }
    const int late = f.stampErrors.Above(1.0);
    state.counters["stamps"] = double(f.stampErrors.Count());
    state.counters["late_stamps"] = late;
    state.counters["late_own"] = f.lateOwn;
    state.counters["missed"] = f.missed;
    state.counters["passes_per_s"] = f.passesPerSecond;
    state.counters["race_gap_time_p999"] = f.raceGaps.TimePercentileMs(0.999);
    state.counters["bare_gap_time_p999"] = f.bareGaps.TimePercentileMs(0.999);
    state.counters["race_gaps_over_0.2ms_per_s"] = f.raceGaps.Over200usPerSecond();
    state.counters["bare_gaps_over_0.2ms_per_s"] = f.bareGaps.Over200usPerSecond();
    char tail[256];
    std::snprintf(tail, sizeof tail, " %zu %d %d %.0f %.3f %.3f %.1f %.1f %d", f.stampErrors.Count(),
                  late, f.missed, f.passesPerSecond, f.raceGaps.TimePercentileMs(0.999),
                  f.bareGaps.TimePercentileMs(0.999), f.raceGaps.Over200usPerSecond(),
                  f.bareGaps.Over200usPerSecond(), f.lateOwn);
    line += tail;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void RunBenchmark(benchmark::State& state, const RacePlan& plan)
{
    for (auto _ : state) {
        Figures figures;
        RunRace(plan, figures);
        // At the run loop's priority, as the race ran.
        SetProcessPriorityClass(kHighPriorityClass);
        BareLoop(int64_t(figures.loopSeconds * 1e9), figures.bareGaps);
        SetProcessPriorityClass(kNormalPriorityClass);
        Report(state, plan, figures);
    }
}

void BM_SpreadCrossings(benchmark::State& state)
{
    RunBenchmark(state, SpreadCrossings());
}
BENCHMARK(BM_SpreadCrossings)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PhotoFinish(benchmark::State& state)
{
    RunBenchmark(state, PhotoFinish());
}
BENCHMARK(BM_PhotoFinish)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
