// Stamps of crossings at random moments while the race window draws, on the machine's
// clock: a race on a simulated PCI card with the window shown, 8 lanes, each lane's
// crossings spaced by gaps drawn from 5 to 200 ms (about 10,000 crossings, some two
// minutes), every crossing's texts drawn as in any race. Beside it, for as long as the
// race runs, a bare loop on its own thread at the run loop's priority only reads the
// clock: the longest gaps the machine itself puts in a busy thread at that time
// (CROSSING_STAMP_BARE=off leaves it out).
//
// Two runs of the same race:
//   BM_OwnedBoard   the board has its owner thread, as the program's own boards do;
//   BM_LoopReads    no owner: the run loop reads the sensor register itself (what a
//                   simulated board in a test gets, and what the program did before).
// and, run on its own (bench/crossing_stamp_table.sh runs it after each race):
//   BM_SleeperBesideWindow  the owned race, its owner thread moved to the processors
//                   the bench was not pinned to (where there are any), and in its
//                   place a thread at the owner's priority that only sleeps to the
//                   owner's read period (bench/sleep_floor.h), from the run loop's
//                   start to the race's end: the floor of a thread that shares its
//                   processors with the race window drawing 8 lanes. It prints one
//                   line, "beside " and the floor's figures (sleep_floor.h), then the
//                   processors the owner ran on ("shared" when it stayed).
//
// Each prints one line starting with "row " on the standard error (the figures below,
// for bench/crossing_stamp_table.sh):
//   stamp_err  a crossing's stamp minus the crossing's time, rounded to the session
//              clock's milliseconds (ms): p50, p99, p99.9, max;
//   bare_gap   the bare loop's gaps between two clock readings: p99.9, max;
//   read_gap   the gaps between two accesses to the board: p99.9, max;
// then the crossings stamped, those never stamped (missed), and those that came while
// their lane's sensor still held the crossing before (a lap shorter than the loop took
// to re-arm the lane: not counted as missed, they are no lap on any track).
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another;
// bench/crossing_stamp_table.sh runs it offscreen and under Xvfb + openbox with xcb.
// CROSSING_STAMP_SEED sets the random seed (else one from the machine).
#include "core/menu_state.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "platform/priority.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/board_owner.h"

#include "sleep_floor.h"
#include "window_bench_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/sysinfo.h>

namespace {

constexpr int kLanes = 8;
// CROSSING_STAMP_PER_LANE makes a shorter (or longer) race.
int CrossingsPerLane()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("CROSSING_STAMP_PER_LANE", &ok);
    return ok && given > 0 ? given : 1260;
}
// The car stays on the sensor this long: the lane's next crossing comes 5 ms later at
// the soonest, so the loop has time to re-arm it.
constexpr double kOnSensorMs = 0.3;

struct Crossing {
    int lane;
    double sessionMs;
    bool early = false;  // came while the lane's sensor still held the crossing before
};

// Values kept whole, for percentiles.
class Distribution {
public:
    void Add(double v) { values_.push_back(v); }
    double Percentile(double p)
    {
        if (values_.empty())
            return 0;
        if (!sorted_) {
            std::sort(values_.begin(), values_.end());
            sorted_ = true;
        }
        const std::size_t i = std::size_t(std::ceil(p * double(values_.size())));
        return values_[std::min(values_.size() - 1, i == 0 ? 0 : i - 1)];
    }
    double Max() { return Percentile(1.0); }
    std::size_t Count() const { return values_.size(); }

private:
    std::vector<double> values_;
    bool sorted_ = false;
};

// Gaps over 0.1 ms only (a busy loop makes millions of shorter ones), with how many
// gaps there were in all, so the percentiles count every gap.
class GapRecord {
public:
    // Room for this many long gaps, its memory touched now: Add then allocates
    // nothing (on the board's owner thread it must not) until that many are kept.
    void Reserve(std::size_t gaps)
    {
        long_.resize(gaps);
        long_.clear();
    }
    void Add(int64_t nanos, double atMs = 0)
    {
        ++all_;
        if (nanos > 100'000)
            long_.push_back(double(nanos) / 1e6);
        // The longest few, with the session time each ended at: where in the race the
        // thread was held (a fixed table, so Add allocates nothing).
        auto shortest = std::min_element(longest_.begin(), longest_.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (double(nanos) / 1e6 > shortest->first)
            *shortest = {double(nanos) / 1e6, atMs};
    }
    // "<ms> at <session ms>" of the longest gaps, longest first.
    std::string Longest()
    {
        std::sort(longest_.begin(), longest_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::string text;
        for (const auto& [ms, at] : longest_) {
            char part[48];
            std::snprintf(part, sizeof part, " %.2f@%.0f", ms, at);
            text += part;
        }
        return text;
    }
    double Percentile(double p)
    {
        std::sort(long_.begin(), long_.end());
        const uint64_t shortOnes = all_ - long_.size();
        const uint64_t wanted = uint64_t(std::ceil(p * double(all_)));
        if (wanted <= shortOnes || long_.empty())
            return 0.1;
        return long_[std::min<std::size_t>(long_.size() - 1, std::size_t(wanted - shortOnes - 1))];
    }
    double Max() const { return long_.empty() ? 0 : *std::max_element(long_.begin(), long_.end()); }
    // How many gaps were longer than ms.
    std::size_t Over(double ms) const
    {
        return std::size_t(std::count_if(long_.begin(), long_.end(), [ms](double g) { return g > ms; }));
    }

private:
    uint64_t all_ = 0;
    std::vector<double> long_;
    std::array<std::pair<double, double>, 6> longest_{};
};

std::vector<Crossing> RandomCrossings(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> gap(5.0, 200.0);
    std::uniform_real_distribution<double> first(700.0, 900.0);
    std::vector<Crossing> plan;
    const int perLane = CrossingsPerLane();
    for (int lane = 0; lane < kLanes; ++lane) {
        double at = first(random);
        for (int k = 0; k < perLane; ++k) {
            plan.push_back({lane, at});
            at += gap(random);
        }
    }
    std::sort(plan.begin(), plan.end(),
              [](const Crossing& a, const Crossing& b) { return a.sessionMs < b.sessionMs; });
    return plan;
}

double SessionMsExact()
{
    return double(Clock().Counter() - ClockZeroCount) / 1e6 + ClockOffsetMs;
}

struct Figures {
    Distribution stampErrors;
    GapRecord bareGaps;
    GapRecord readGaps;
    int missed = 0;
    int early = 0;
    double lastCrossingMs = 0;
};

// The lane's stamps, oldest first, from its last crossing and the table of its laps.
std::vector<double> LaneStamps(RaceHarness& h, int lane)
{
    const int laps = int(std::lround(LapCounts[lane]));
    std::vector<double> stamps(std::size_t(laps) + 1);
    double at = h.st().PreviousCrossingMs[lane];
    for (int k = laps; k >= 1; --k) {
        stamps[std::size_t(k)] = at;
        at -= std::round(h.st().LapTimeTable[std::size_t(k)][lane] * 1000.0);
    }
    stamps[0] = at;
    return stamps;
}

// The processors the calling thread may not run on now (those the bench was not
// pinned to), and their list ("1,2,3"; empty when there are none).
cpu_set_t OtherProcessors(std::string& list)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    cpu_set_t others;
    CPU_ZERO(&others);
    list.clear();
    for (int cpu = 0; cpu < get_nprocs() && cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mine))
            continue;
        CPU_SET(cpu, &others);
        list += (list.empty() ? "" : ",") + std::to_string(cpu);
    }
    return others;
}

// The sleeper beside the window: its figures, the priority it had and where the owner
// thread ran meanwhile.
struct Beside {
    explicit Beside(double seconds) : floor(seconds) {}
    SleepFloor floor;
    const char* rt = "nice";
    std::string ownerCpus = "shared";
};

// The race; with beside, the owned race with its owner moved off the bench's
// processors and the sleeper on them.
void RunRace(bool owned, uint64_t seed, Figures& out, Beside* beside = nullptr)
{
    std::mt19937_64 random(seed);
    std::vector<Crossing> plan = RandomCrossings(random);

    RaceHarnessOptions options;
    options.board = RaceBoard::Pci;
    options.lanes = kLanes;
    options.realClock = true;
    RaceHarness h(options);
    SetBoardOwnerForSimulatedBoards(owned);
    // No lane finishes: the race ends when the last car has passed.
    RaceLengthLaps = 5000;
    LapTimeStorage = kTrue;
    // The shortest lock-out, so that a lane 5 ms after its last crossing counts.
    HoldoffTenths = 0;
    SequencePending = kFalse;
    h.race().show();
    QCoreApplication::processEvents();

    SimulatedPciCard& card = *h.pci();
    // What the board's accesses record is in memory before the race: the owner
    // thread that makes them allocates nothing and touches no page for the first
    // time, as with a real board. Room for twice the reads at the owner's period
    // over the whole session, and for a reset and more at every crossing.
    const double sessionMs = plan.back().sessionMs + 3000;
    out.readGaps.Reserve(std::size_t(2 * sessionMs * 1e6 / double(BoardOwner::kReadPeriodNanos)));
    card.ReserveWriteLog(4 * plan.size() + 4096);
    std::size_t next = 0;
    std::array<double, kLanes> leaves{};
    std::array<bool, kLanes> onSensor{};
    int64_t lastAccess = 0;
    std::atomic<bool> allPassed{false};
    // The window's thread says so once the run loop runs: the session clock's zero is
    // set by then, and the owner thread reads it only after this flag.
    std::atomic<bool> loopRuns{false};
    // Beside the window, the owner thread moves itself to the other processors at its
    // first access.
    std::string otherList;
    const cpu_set_t others = OtherProcessors(otherList);
    const std::thread::id windowThread = std::this_thread::get_id();
    bool ownerMoved = false;
    // Runs at every access to the board, on whichever thread makes it: it touches the
    // board and its own figures only. The crossings (the first some 700 ms after the
    // go) come once the run loop runs (the board's owner reads it from the lights on).
    card.OnEveryAccess([&] {
        if (beside && !ownerMoved && std::this_thread::get_id() != windowThread) {
            ownerMoved = true;
            if (!otherList.empty() &&
                pthread_setaffinity_np(pthread_self(), sizeof others, &others) == 0)
                beside->ownerCpus = otherList;
        }
        if (!loopRuns.load(std::memory_order_acquire))
            return;
        const int64_t nowNanos = Clock().Counter();
        const double now = SessionMsExact();
        if (lastAccess != 0)
            out.readGaps.Add(nowNanos - lastAccess, now);
        lastAccess = nowNanos;
        while (next < plan.size() && plan[next].sessionMs <= now) {
            Crossing& c = plan[next++];
            if (card.Latched(c.lane)) {
                c.early = true;
                continue;
            }
            card.SetCarOnSensor(c.lane, true);
            onSensor[c.lane] = true;
            leaves[c.lane] = c.sessionMs + kOnSensorMs;
        }
        bool anyOn = false;
        for (int lane = 0; lane < kLanes; ++lane) {
            if (onSensor[lane] && now >= leaves[lane]) {
                card.SetCarOnSensor(lane, false);
                onSensor[lane] = false;
            }
            anyOn = anyOn || onSensor[lane];
        }
        if (next == plan.size() && !anyOn && now > plan.back().sessionMs + 300)
            allPassed.store(true);
    });
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!h.st().RunLoopActive)
            return;
        loopRuns.store(true, std::memory_order_release);
        if (allPassed.load())
            ClockRunning = kFalse;
    });
    stopper.start(5);

    std::atomic<bool> raceRunning{true};
    // CROSSING_STAMP_BARE=off leaves the bare loop out, so only the program's own
    // threads compete for the processors (its gaps then read 0).
    const bool withBare = qgetenv("CROSSING_STAMP_BARE") != "off";
    std::thread bare([&] {
        if (!withBare)
            return;
        // At the priority the run loop takes (set per thread).
        SetProcessPriorityClass(kHighPriorityClass);
        int64_t last = Clock().Counter();
        while (raceRunning.load(std::memory_order_relaxed)) {
            const int64_t now = Clock().Counter();
            if (now != last)
                out.bareGaps.Add(now - last);
            last = now;
        }
    });
    // The sleeper at the owner's priority, on the bench's processors, from the run
    // loop's start to the race's end.
    std::thread sleeper([&] {
        if (!beside)
            return;
        // As the owner asks, then waiting for the service's answer (nothing waits on
        // this thread).
        if (const RealtimeKitTicket ask = TakeOwnerPriority())
            ask->WaitForAnswer();
        beside->rt = ThreadRealTime() ? PolicyName(ThreadPolicy(0)) : "nice";
        while (!loopRuns.load() && raceRunning.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        beside->floor.Run([&] { return raceRunning.load(std::memory_order_relaxed); });
    });
    h.Start(0);
    raceRunning.store(false);
    sleeper.join();
    bare.join();
    card.OnEveryAccess(nullptr);
    SetBoardOwnerForSimulatedBoards(false);

    // Each stamp against the latest crossing of its lane at or before it.
    for (int lane = 0; lane < kLanes; ++lane) {
        std::vector<double> crossings;
        for (const Crossing& c : plan)
            if (c.lane == lane && !c.early)
                crossings.push_back(c.sessionMs);
        std::vector<bool> matched(crossings.size(), false);
        for (double stamp : LaneStamps(h, lane)) {
            auto it = std::upper_bound(crossings.begin(), crossings.end(), stamp + 0.5);
            if (it == crossings.begin())
                continue;
            const std::size_t i = std::size_t(it - crossings.begin()) - 1;
            matched[i] = true;
            out.stampErrors.Add(stamp - std::round(crossings[i]));
        }
        out.missed += int(std::count(matched.begin(), matched.end(), false));
    }
    out.lastCrossingMs = plan.back().sessionMs;
    out.early = int(std::count_if(plan.begin(), plan.end(), [](const Crossing& c) { return c.early; }));
}

uint64_t Seed()
{
    const QByteArray given = qgetenv("CROSSING_STAMP_SEED");
    bool ok = false;
    const qulonglong value = given.toULongLong(&ok);
    return ok ? value : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
}

void RunBenchmark(benchmark::State& state, bool owned)
{
    for (auto _ : state) {
        Figures f;
        const uint64_t seed = Seed();
        RunRace(owned, seed, f);
        const double values[] = {f.stampErrors.Percentile(0.5), f.stampErrors.Percentile(0.99),
                                 f.stampErrors.Percentile(0.999), f.stampErrors.Max(),
                                 f.bareGaps.Percentile(0.999), f.bareGaps.Max(),
                                 f.readGaps.Percentile(0.999), f.readGaps.Max()};
        const char* names[] = {"stamp_err_p50", "stamp_err_p99", "stamp_err_p999", "stamp_err_max",
                               "bare_gap_p999", "bare_gap_max", "read_gap_p999", "read_gap_max"};
        std::string line = std::string("row ") + (owned ? "owned" : "loop") + " " +
                           QGuiApplication::platformName().toStdString();
        for (std::size_t i = 0; i < std::size(values); ++i) {
            state.counters[names[i]] = values[i];
            char part[32];
            std::snprintf(part, sizeof part, " %.3f", values[i]);
            line += part;
        }
        state.counters["stamps"] = double(f.stampErrors.Count());
        state.counters["missed"] = f.missed;
        state.counters["early"] = f.early;
        char tail[96];
        std::snprintf(tail, sizeof tail, " %zu %d %d %llu", f.stampErrors.Count(), f.missed, f.early,
                      static_cast<unsigned long long>(seed));
        std::fprintf(stderr, "%s%s\n", line.c_str(), tail);
        std::fprintf(stderr, "longest read gaps (ms@session ms):%s; last crossing at %.0f; over 2 ms %zu; over 5 ms %zu\n",
                     f.readGaps.Longest().c_str(), f.lastCrossingMs, f.readGaps.Over(2.0), f.readGaps.Over(5.0));
        // What the race's owner thread was granted, and by whom.
        if (owned) {
            const std::optional<PriorityGrant> grant = LastOwnerPriority();
            const bool realTime = grant && *grant != PriorityGrant::None;
            const char* by = !realTime ? "none" : *grant == PriorityGrant::Limits ? "limits" : "realtimekit";
            std::fprintf(stderr, "owner-rt %s %s\n", realTime ? PolicyName(LastOwnerPolicy()) : "nice", by);
        }
    }
}

void BM_OwnedBoard(benchmark::State& state)
{
    RunBenchmark(state, true);
}
BENCHMARK(BM_OwnedBoard)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LoopReads(benchmark::State& state)
{
    RunBenchmark(state, false);
}
BENCHMARK(BM_LoopReads)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SleeperBesideWindow(benchmark::State& state)
{
    for (auto _ : state) {
        Figures f;
        const uint64_t seed = Seed();
        // Room for the race's time and its lights.
        std::mt19937_64 random(seed);
        Beside beside(RandomCrossings(random).back().sessionMs / 1000 + 30);
        RunRace(true, seed, f, &beside);
        std::fprintf(stderr, "%s %s\n", beside.floor.Line("beside", beside.rt).c_str(),
                     beside.ownerCpus.c_str());
    }
}
BENCHMARK(BM_SleeperBesideWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
