// How far off a crossing's stamp may be: the lanes' latches as the board's owner keeps
// them, read by read on a clock the test moves, the lanes a stop could have cost a
// crossing, and the race's record of where the timing stopped (which lanes it names,
// what the director is told, and how often).
#include "race/engine/timing_stops.h"
#include "support/manual_clock.h"
#include "track/board_owner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kMicros = 1000;
constexpr int64_t kMs = 1'000'000;

// One read of the sensors: the clock moved on by gap (and the machine suspended for
// suspend) since the read before; a car on lane 1, none, or a failed read.
struct Read {
    int64_t gapMicros;
    bool car = false;
    bool failed = false;
    int64_t suspendMicros = 0;
};

struct CertaintyCase {
    const char* name;
    std::vector<Read> reads;  // the last one shows the car
    int64_t blindMicros;  // the crossing's span, its doubt
    std::vector<int64_t> stopsMicros;  // the stops queued, their lengths as told
};

void PrintTo(const CertaintyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every event the latches queued since the last call, in order (of one kind only,
// where given).
std::vector<LaneEvent> TakeEvents(LaneLatches& latches, std::optional<LaneEvent::Kind> kind = std::nullopt)
{
    std::vector<LaneEvent> events;
    LaneEvent e;
    while (latches.TakeEvent(e))
        if (!kind || e.kind == *kind)
            events.push_back(e);
    return events;
}

class LatchesOnAClock {
protected:
    LatchesOnAClock()
    {
        LapWatch watch;
        watch.lanes = 1;
        watch.zeroCount = clock.Counter();
        watch.frequency = 1'000'000'000;
        watch.lockoutTenths = 5000;  // half a second
        latches.Ask(watch);
    }
    void ReadNow(std::optional<uint8_t> byte) { latches.Stamp(byte, clock.Counter()); }
    // Re-arms lane 1 where its lock-out has passed, the car still on the sensor or not.
    void Rearm(bool carThere)
    {
        latches.Rearm([&](int) {
            return std::pair{std::optional<uint8_t>(carThere ? 1 : 0), clock.Counter()};
        });
    }
    std::vector<LaneEvent> Events() { return TakeEvents(latches); }
    ManualClock clock;
    LaneLatches latches;
};

class StampCertaintyTest : public LatchesOnAClock, public ::testing::TestWithParam<CertaintyCase> {};

TEST_P(StampCertaintyTest, TheCrossingCarriesTheSpanFromTheReadBefore)
{
    const CertaintyCase& c = GetParam();
    // Steady reads before the case's own.
    for (int k = 0; k < 4; ++k) {
        clock.AdvanceMicros(250);
        ReadNow(uint8_t(0));
    }
    for (const Read& r : c.reads) {
        clock.AdvanceMicros(r.gapMicros);
        clock.SuspendNanos(r.suspendMicros * kMicros);
        ReadNow(r.failed ? std::nullopt : std::optional<uint8_t>(r.car ? 1 : 0));
    }
    std::vector<LaneEvent> crossings;
    std::vector<LaneEvent> stopEvents;
    std::vector<int64_t> stops;
    for (const LaneEvent& e : Events()) {
        if (e.kind == LaneEvent::Kind::Crossing)
            crossings.push_back(e);
        if (e.kind == LaneEvent::Kind::Stopped) {
            stopEvents.push_back(e);
            stops.push_back(e.blind / kMicros);
            EXPECT_EQ(e.doubtMicros, e.blind / kMicros);
        }
    }
    ASSERT_EQ(crossings.size(), 1u);
    const LaneEvent& crossing = crossings[0];
    EXPECT_EQ(crossing.doubtMicros, c.blindMicros);
    EXPECT_EQ(crossing.blind / kMicros, c.blindMicros);
    EXPECT_EQ(crossing.count - crossing.after + clock.SuspendedCount(), crossing.blind);
    EXPECT_EQ(stops, c.stopsMicros);
    // Each case holds one stop at most, found again where a read after it saw more of
    // it. The crossing's doubt belongs to that stop where its span reaches into the
    // crossing's, and the stop is told as long as that doubt (give or take a read
    // period); else to a stop from the span's start.
    for (const LaneEvent& stop : stopEvents)
        EXPECT_EQ(stop.after, stopEvents.front().after);
    if (!stopEvents.empty() && stopEvents.back().after >= crossing.after) {
        EXPECT_EQ(crossing.stopFrom, stopEvents.back().after);
        EXPECT_GE(stopEvents.back().doubtMicros, crossing.doubtMicros);
        EXPECT_LE(stopEvents.back().doubtMicros, crossing.doubtMicros + 250);
    } else {
        EXPECT_EQ(crossing.stopFrom, crossing.after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, StampCertaintyTest,
    ::testing::Values(
        // Reads at the owner's period: the span is the two periods back to the end of
        // the read before the read before (the read before looked at some moment after).
        CertaintyCase{"SteadyReads", {{250, true}}, 500, {}},
        // A gap at the hold bound is no stop; just beyond it, it is one. Either way the
        // crossing carries the span as its doubt. A stop is told as long as the span
        // its reads left unseen, as a crossing's doubt is measured.
        CertaintyCase{"GapAtTheHoldBound", {{5000, true}}, 5250, {}},
        CertaintyCase{"GapJustBeyondTheHoldBound", {{5001, true}}, 5251, {5251}},
        // A long span over two gaps none of which is beyond the bound: no stop.
        CertaintyCase{"LongSpanOverShortGaps", {{4751}, {250, true}}, 5001, {}},
        // The owner stopped (the program stopped or starved) for 3 s between two reads.
        CertaintyCase{"OwnerStopped", {{3'000'000, true}}, 3'000'250, {3'000'250}},
        // A read that stalled 3 s saw no car: it may have looked at the start of the
        // stall, so the car the read after it sees may have come at any moment of it.
        CertaintyCase{"ReadAfterAStalledRead", {{3'000'000}, {250, true}}, 3'000'250, {3'000'250}},
        // Two reads after the stall the span is short again.
        CertaintyCase{"TwoReadsAfterAStall", {{3'000'000}, {250}, {250, true}}, 500, {3'000'250}},
        // A read that stalled 0.2 s, then the owner stopped 0.1 s: the car may have come
        // at any moment of the 0.3 s. The gap after the stalled read is the stall found
        // again, told as the 0.3 s, not as a stop of its own of the 0.1 s gap.
        CertaintyCase{"StalledReadThenAStop", {{200'000}, {100'000, true}}, 300'000, {200'250, 300'000}},
        // The machine suspended 3 s: the counter stood still, the span counts it whole.
        CertaintyCase{"Suspended", {{250, true, false, 3'000'000}}, 3'000'500, {3'000'500}},
        // Failed reads see nothing: the span runs on from the last read that did.
        CertaintyCase{"FailedReadsShort", {{2000, false, true}, {2000, false, true}, {250, true}}, 4500, {}},
        CertaintyCase{"FailedReadsLong",
                      {{2000, false, true}, {2000, false, true}, {2000, false, true}, {250, true}}, 6500, {6500}}),
    [](const ::testing::TestParamInfo<CertaintyCase>& info) { return std::string(info.param.name); });

// The lock-out after a crossing: counted from a sure stamp it holds a second crossing
// of the car within it to the first; after a stop it counts from the earliest moment
// the crossing can have happened, so the car's next real crossing, within the lock-out
// of the late stamp, is a crossing, in the same doubt (it may be the same car still),
// though its own stamp, which begins the next lap, is sure.
// A car the owner finds on a lane it has just reset, where it stopped between the
// reset and the read, is a crossing made meanwhile.
class LockoutAfterAStopTest : public LatchesOnAClock, public ::testing::Test {
protected:
    // Reads every 250 us up to session ms `toMs`, the car on the sensor over [on, off).
    void ReadUntil(int64_t toMs, int64_t onMs = -1, int64_t offMs = -1)
    {
        const int64_t zero = latchesZero;
        while (clock.Counter() < zero + toMs * kMs) {
            clock.AdvanceMicros(250);
            const int64_t ms = (clock.Counter() - zero) / kMs;
            const bool car = ms >= onMs && ms < offMs;
            ReadNow(uint8_t(car ? 1 : 0));
            Rearm(car);
        }
    }
    // Reads up to 1.0 s; then the owner stops for 3 s, the car crossing meanwhile (at
    // 2.0 s), its latch holding it: the read after the stop sees it, and the lane is
    // re-armed as the car has left.
    void StopThreeSecondsOverACrossing()
    {
        ReadUntil(1000);
        clock.AdvanceMicros(3'000'000);
        ReadNow(uint8_t(1));
        Rearm(false);
    }
    std::vector<LaneEvent> Crossings() { return TakeEvents(latches, LaneEvent::Kind::Crossing); }
    int64_t SessionMs(const LaneEvent& e) const { return (e.count - latchesZero) / kMs; }
    const int64_t latchesZero = clock.Counter();
};

TEST_F(LockoutAfterAStopTest, ASureStampHoldsTheCarWithinTheLockout)
{
    ReadUntil(100);
    ReadUntil(103, 100, 103);  // a crossing at 100 ms
    ReadUntil(303);
    ReadUntil(306, 303, 306);  // the car again within the lock-out: the same crossing
    ReadUntil(1000);
    const std::vector<LaneEvent> crossings = Crossings();
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_EQ(crossings[0].doubtMicros, 500);
    EXPECT_EQ(SessionMs(crossings[0]), 100);
}

TEST_F(LockoutAfterAStopTest, AfterAStopTheCarsNextRealCrossingCountsInTheSameDoubt)
{
    StopThreeSecondsOverACrossing();
    // The car's next crossing 250 ms after that late stamp, then one well after.
    ReadUntil(4250);
    ReadUntil(4253, 4250, 4253);
    ReadUntil(6250);
    ReadUntil(6253, 6250, 6253);
    ReadUntil(7000);
    const std::vector<LaneEvent> crossings = Crossings();
    ASSERT_EQ(crossings.size(), 3u);
    EXPECT_EQ(crossings[0].doubtMicros, 3'000'250);
    EXPECT_EQ(SessionMs(crossings[0]), 4000);
    // The earliest it can have been: the end of the read before the last read before the stop.
    EXPECT_EQ((crossings[0].after - latchesZero) / kMicros, 999'750);
    EXPECT_EQ(crossings[1].doubtMicros, 3'000'250) << "within the lock-out of the late stamp";
    EXPECT_EQ(SessionMs(crossings[1]), 4250);
    // Its own reads saw it at once: the lap it begins is timed from a sure stamp.
    EXPECT_EQ(crossings[0].ownDoubtMicros, 3'000'250);
    EXPECT_EQ(crossings[1].ownDoubtMicros, 500);
    EXPECT_EQ(crossings[2].doubtMicros, 500);
    EXPECT_EQ(crossings[2].ownDoubtMicros, 500);
    EXPECT_EQ(SessionMs(crossings[2]), 6250);
}

// The car's next crossing within the lock-out of a late stamp, seen after a busy
// machine's hold of 8 ms: its doubt is the late stamp's, and so is its stop (not the
// hold, which lies in its own span and is later).
TEST_F(LockoutAfterAStopTest, ACrossingInALateStampsDoubtBelongsToThatStampsStop)
{
    StopThreeSecondsOverACrossing();
    ReadUntil(4242);
    clock.AdvanceMicros(8'000);
    ReadNow(uint8_t(1));
    Rearm(true);
    ReadUntil(4253, 4250, 4253);
    ReadUntil(5000);
    std::vector<LaneEvent> stops;
    std::vector<LaneEvent> crossings;
    for (const LaneEvent& e : Events()) {
        if (e.kind == LaneEvent::Kind::Stopped)
            stops.push_back(e);
        else if (e.kind == LaneEvent::Kind::Crossing)
            crossings.push_back(e);
    }
    ASSERT_EQ(stops.size(), 2u);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(crossings[0].stopFrom, stops[0].after);
    EXPECT_EQ(crossings[1].doubtMicros, 3'000'250);
    EXPECT_EQ(crossings[1].stopFrom, stops[0].after) << "the 3 s stop, not the 8 ms hold";
    EXPECT_NE(stops[1].after, stops[0].after);
}

TEST_F(LockoutAfterAStopTest, ACrossingBetweenAResetAndAStoppedReadCounts)
{
    ReadUntil(100);
    ReadUntil(103, 100, 103);  // a crossing at 100 ms, its lock-out to 600 ms
    ReadUntil(600);
    // The next read finds the lock-out passed: the owner resets the channel, then
    // stops 3 s before the read after the reset; the car crossed meanwhile, and the
    // latch holds it.
    clock.AdvanceMicros(1000);
    ReadNow(uint8_t(0));
    latches.Rearm([&](int) {
        clock.AdvanceMicros(3'000'000);
        return std::pair{std::optional<uint8_t>(1), clock.Counter()};
    });
    ReadUntil(5000);
    const std::vector<LaneEvent> crossings = Crossings();
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(crossings[0].doubtMicros, 500);
    EXPECT_GT(crossings[1].doubtMicros, 3'000'000);
    EXPECT_EQ(SessionMs(crossings[1]), 3601);
}

// ---- The race's record of its stops ----

// Which lanes a stop could have cost a crossing, as the owner judges it from its
// latches: a lock-out of 0.5 s; lane 1 armed since its crossing at 9.0 s (it takes one
// crossing, and loses one only where its car can cross twice: in a stop as long as the
// lock-out); lane 2 latched by its crossing at 9.7 s, its lock-out to 10.2 s; lane 3
// latched by its crossing at 9.95 s, to 10.45 s; lane 4 not in the race (a finished
// lane released). The stop begins at 10.0 s.
struct LostCase {
    const char* name;
    int64_t stopMicros;
    uint8_t mayHaveLost;
};

void PrintTo(const LostCase& c, std::ostream* os)
{
    *os << c.name;
}

// A watch from now on the nanosecond clock, with a lock-out of half a second.
LapWatch HalfSecondLockoutWatch(const ManualClock& clock, int lanes, int32_t offsetMs)
{
    LapWatch watch;
    watch.lanes = lanes;
    watch.zeroCount = clock.Counter();
    watch.frequency = 1'000'000'000;
    watch.offsetMs = offsetMs;
    watch.lockoutTenths = 5000;
    return watch;
}

class StopLanesTest : public ::testing::TestWithParam<LostCase> {};

TEST_P(StopLanesTest, OnlyALaneThatCouldHaveCrossedUnseenIsNamed)
{
    const LostCase& c = GetParam();
    ManualClock clock;
    LaneLatches latches;
    // Taken up mid-session: no car's first crossing is timed from the zero.
    latches.Ask(HalfSecondLockoutWatch(clock, 4, 100));
    latches.SetLanesSeen(0x0F);
    const int64_t zero = clock.Counter();
    // Lanes 1 to 3 cross once, late in the 10 s before the stop; lane 4's car laps in
    // 2.0 s and then 2.5 s, and crossed half a second before the stop.
    const std::vector<int64_t> crossingMs[4] = {{9000}, {9700}, {9950}, {5000, 7000, 9500}};
    while (clock.Counter() < zero + 10'000 * kMs) {
        clock.AdvanceMicros(250);
        const int64_t ms = (clock.Counter() - zero) / kMs;
        uint8_t byte = 0;
        for (int lane = 0; lane < 4; ++lane)
            for (int64_t at : crossingMs[lane])
                if (ms >= at && ms < at + 3)
                    byte = uint8_t(byte | (1u << lane));
        latches.Stamp(byte, clock.Counter());
        latches.Rearm([&](int) { return std::pair{std::optional<uint8_t>(byte), clock.Counter()}; });
    }
    clock.AdvanceMicros(c.stopMicros);
    latches.Stamp(uint8_t(0), clock.Counter());
    std::vector<LaneEvent> stops;
    LaneEvent e;
    while (latches.TakeEvent(e))
        if (e.kind == LaneEvent::Kind::Stopped)
            stops.push_back(e);
    ASSERT_EQ(stops.size(), 1u);
    // Told as the span from the end of the read before the last read before it.
    EXPECT_EQ(stops[0].doubtMicros, c.stopMicros + 250);
    EXPECT_EQ(stops[0].mayHaveLost, c.mayHaveLost);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopLanesTest,
    ::testing::Values(
        // A busy machine's hold: no lane's car can cross unseen, not even lane 4's, whose
        // lock-out ends within it: its car laps in 2 s.
        LostCase{"BusyHold", 12'000, 0},
        // Past lane 2's deadline only, then past lane 3's too.
        LostCase{"PastOneDeadline", 300'000, 0x02},
        LostCase{"PastBothDeadlines", 460'000, 0x06},
        // As long as the lock-out: the armed lane's car can cross twice.
        LostCase{"AsLongAsTheLockout", 500'000, 0x07},
        // Lane 4 only once the stop reaches three quarters of its fastest lap (1.5 s)
        // from its last crossing.
        LostCase{"ShortOfTheLappingCar", 990'000, 0x07},
        LostCase{"PastTheLappingCarsShortestLap", 1'010'000, 0x0F}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// A busy machine's hold over a latched lane's lock-out deadline, before the car's
// second crossing: its first crossing, timed from the green light (the watch's zero),
// gives its pace. Taken up mid-session there is none, and the lock-out is all there is.
TEST(StopLanes, ACarsFirstCrossingFromTheGreenLightGivesItsPace)
{
    for (const int32_t offsetMs : {0, 100}) {
        ManualClock clock;
        LaneLatches latches;
        latches.Ask(HalfSecondLockoutWatch(clock, 1, offsetMs));
        const int64_t zero = clock.Counter();
        // The car crosses 1.0 s after the zero; the owner is held over its deadline.
        while (clock.Counter() < zero + 1'495 * kMs) {
            clock.AdvanceMicros(250);
            const int64_t ms = (clock.Counter() - zero) / kMs;
            const uint8_t byte = ms >= 1'000 && ms < 1'003 ? 1 : 0;
            latches.Stamp(byte, clock.Counter());
            latches.Rearm([&](int) { return std::pair{std::optional<uint8_t>(byte), clock.Counter()}; });
        }
        clock.AdvanceMicros(20'000);
        latches.Stamp(uint8_t(0), clock.Counter());
        LaneEvent e;
        std::vector<LaneEvent> stops;
        while (latches.TakeEvent(e))
            if (e.kind == LaneEvent::Kind::Stopped)
                stops.push_back(e);
        ASSERT_EQ(stops.size(), 1u) << offsetMs;
        EXPECT_EQ(stops[0].mayHaveLost, offsetMs == 0 ? 0 : 1) << offsetMs;
    }
}

// ---- Stops that follow a stop ----

// A card's lane latches, looked at by an owner's reads on the test's clock: each car's
// crossing (an instant) sets its lane's latch, and one that comes while the latch is
// set is lost; a channel reset clears the latch. Times are microseconds from the zero.
class LatchedCard {
public:
    LatchedCard(int lanes, std::vector<std::vector<int64_t>> crossings)
        : lanes_(lanes), plan_(std::move(crossings)), next_(std::size_t(lanes), 0), latch_(std::size_t(lanes)),
          taken_(std::size_t(lanes)), lost_(std::size_t(lanes))
    {
    }
    // The sensor byte as a look at `at` sees it.
    uint8_t Look(int64_t at)
    {
        uint8_t byte = 0;
        for (int lane = 0; lane < lanes_; ++lane) {
            std::size_t& k = next_[std::size_t(lane)];
            for (; k < plan_[std::size_t(lane)].size() && plan_[std::size_t(lane)][k] <= at; ++k) {
                const int64_t t = plan_[std::size_t(lane)][k];
                (latch_[std::size_t(lane)] ? lost_ : taken_)[std::size_t(lane)].push_back(t);
                latch_[std::size_t(lane)] = true;
            }
            if (latch_[std::size_t(lane)])
                byte = uint8_t(byte | (1u << lane));
        }
        return byte;
    }
    void Reset(int lane, int64_t at)
    {
        Look(at);
        latch_[std::size_t(lane)] = false;
    }
    // Per lane: the crossings that set its latch, and those lost on a set latch.
    const std::vector<int64_t>& Taken(int lane) const { return taken_[std::size_t(lane)]; }
    const std::vector<int64_t>& Lost(int lane) const { return lost_[std::size_t(lane)]; }

private:
    int lanes_;
    std::vector<std::vector<int64_t>> plan_;
    std::vector<std::size_t> next_;
    std::vector<bool> latch_;
    std::vector<std::vector<int64_t>> taken_;
    std::vector<std::vector<int64_t>> lost_;
};

// Which lanes' latches the owner re-arms at a read, of those whose lock-out has passed:
// all, the first only (its run has lasted long), or none (held back).
enum class Rearms { All, One, None };

// The owner's reads of such a card on the nanosecond clock, with a lock-out of half a
// second, taken up mid-session (no car's first crossing is timed from the zero). A
// channel reset and the read after it are made at one moment.
class OwnerOfACard {
public:
    OwnerOfACard(int lanes, std::vector<std::vector<int64_t>> crossings) : card(lanes, std::move(crossings))
    {
        latches.Ask(HalfSecondLockoutWatch(clock, lanes, 100));
        latches.SetLanesSeen(uint8_t((1u << lanes) - 1));
    }
    int64_t Now() const { return (clock.Counter() - zero_) / kMicros; }
    // One read, which looks at the sensors `stallMicros` before it ends (a read that
    // stalled), then the re-arms.
    void Read(Rearms rearms = Rearms::All, int64_t stallMicros = 0)
    {
        const uint8_t byte = card.Look(Now());
        clock.AdvanceMicros(stallMicros);
        latches.Stamp(byte, clock.Counter());
        if (rearms == Rearms::None)
            return;
        latches.Rearm(
            [&](int lane) {
                card.Reset(lane, Now());
                return std::pair{std::optional<uint8_t>(card.Look(Now())), clock.Counter()};
            },
            [&] { return rearms == Rearms::All; });
    }
    // Reads every `periodMicros` up to the moment `toMicros`.
    void ReadUntil(int64_t toMicros, Rearms rearms = Rearms::All, int64_t periodMicros = 250)
    {
        while (Now() + periodMicros <= toMicros) {
            clock.AdvanceMicros(periodMicros);
            Read(rearms);
        }
    }
    // The owner stopped for `micros`, then reads.
    void StopFor(int64_t micros, Rearms rearms = Rearms::All)
    {
        clock.AdvanceMicros(micros);
        Read(rearms);
    }
    std::vector<LaneEvent> Events() { return TakeEvents(latches); }
    std::vector<LaneEvent> Stops() { return TakeEvents(latches, LaneEvent::Kind::Stopped); }
    ManualClock clock;
    LaneLatches latches;
    LatchedCard card;

private:
    const int64_t zero_ = clock.Counter();
};

// Every crossing of a lane at `first`, then every `lap`, up to `last`; then `more`.
std::vector<int64_t> Laps(int64_t first, int64_t lap, int64_t last, std::vector<int64_t> more = {})
{
    std::vector<int64_t> crossings;
    for (int64_t t = first; t <= last; t += lap)
        crossings.push_back(t);
    crossings.insert(crossings.end(), more.begin(), more.end());
    return crossings;
}

// Two stops close together, and which lanes the second names. Cars 1 to 3 lap in
// 2.0 s (their shortest lap 1.5 s), car 4 in 4.2 s (3.15 s). The first stop, a 3 s one
// from 10.0 s, names lane 1, whose latch is still set by its crossing at 9.9 s (its
// next, at 11.9 s, comes on the set latch and is lost), lane 2, armed, whose car it
// holds in the latch (at 11.0 s, seen late at 13.0 s), and lane 3, armed, whose car
// crosses only after it. Lane 4's latch is set by its crossing at 9.99 s, but its car
// cannot cross again before 13.14 s: not named. The second stop begins `after` the
// first one's end; the owner re-arms the lanes due meanwhile, or (held back) none.
struct SecondStopCase {
    const char* name;
    int64_t afterMicros;
    int64_t lengthMicros;
    bool stalledRead;  // the first stop is a read that stalled, not a stopped owner
    Rearms between;
    uint8_t mayHaveLost;
};

void PrintTo(const SecondStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondStopTest : public ::testing::TestWithParam<SecondStopCase> {};

TEST_P(SecondStopTest, NamesOnlyWhatTheFirstStopLeftUnnamed)
{
    const SecondStopCase& c = GetParam();
    OwnerOfACard owner(4, {Laps(1'900'000, 2'000'000, 9'900'000, {11'900'000, 13'900'000}),
                           Laps(1'000'000, 2'000'000, 11'000'000, {13'500'000}),
                           Laps(1'600'000, 2'000'000, 7'600'000, {13'500'000}),
                           Laps(1'590'000, 4'200'000, 14'190'000)});
    owner.ReadUntil(10'000'000);
    if (c.stalledRead)
        owner.Read(c.between, 3'000'000);
    else
        owner.StopFor(3'000'000, c.between);
    owner.ReadUntil(13'000'000 + c.afterMicros, c.between);
    owner.StopFor(c.lengthMicros);
    const std::vector<LaneEvent> stops = owner.Stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].mayHaveLost, 0x07);
    EXPECT_EQ(stops[1].mayHaveLost, c.mayHaveLost);
    EXPECT_EQ(stops[1].after == stops[0].after, c.stalledRead) << "the stall found again";
    ASSERT_FALSE(owner.card.Lost(0).empty());
    EXPECT_EQ(owner.card.Lost(0).front(), 11'900'000) << "lost on lane 1's set latch in the first stop";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SecondStopTest,
    ::testing::Values(
        // A busy machine's hold just after the stop: what lanes 1 and 2 could lose in
        // it lies in the laps the first stop named (lane 1's across it; lane 2's from
        // its late crossing, which could come that early only as that crossing came
        // early in the stop). Not named again.
        SecondStopCase{"HoldJustAfter", 2'000, 8'000, false, Rearms::None, 0},
        // The same after a read that stalled: the span of the read after the hold runs
        // back into the stall, in which lanes 2 and 3 were armed. The stall found
        // again.
        SecondStopCase{"HoldJustAfterAStalledRead", 0, 8'000, true, Rearms::None, 0},
        // Long enough for lane 2's car to cross twice from its late stamp on, and for
        // lane 4's to cross again; not as long as the shortest lap of lanes 1 and 3.
        SecondStopCase{"PastTheShortestLapAfterTheLateStamp", 20'000, 1'490'000, false, Rearms::None, 0x0A},
        // As long as the shortest lap: it could cost lanes 1 and 3 a crossing on its own.
        SecondStopCase{"AsLongAsTheShortestLap", 20'000, 1'500'000, false, Rearms::None, 0x0F},
        // The lanes re-armed between the two: armed, each can lose a crossing only in
        // a stop as long as its shortest lap.
        SecondStopCase{"ReArmedBetween", 20'000, 1'000'000, false, Rearms::All, 0},
        SecondStopCase{"ReArmedBetweenAsLongAsTheShortestLap", 20'000, 1'500'000, false, Rearms::All, 0x07}),
    [](const ::testing::TestParamInfo<SecondStopCase>& info) { return std::string(info.param.name); });

// A first stop that names no lane (shorter than any car's shortest lap), over lane 2's
// crossing: a stop right after it, its latch still set, names it where its car could
// cross again from the earliest moment of that crossing on.
TEST(SecondStop, ALaneTheFirstStopDidNotNameIsNamedWhereItCouldLoseOne)
{
    for (const int64_t length : {8'000, 600'000}) {
        OwnerOfACard owner(2, {Laps(1'000'000, 2'000'000, 9'000'000), Laps(1'500'000, 2'000'000, 7'500'000, {10'100'000})});
        owner.ReadUntil(10'000'000);
        owner.StopFor(1'000'000, Rearms::None);
        owner.ReadUntil(11'002'000, Rearms::None);
        owner.StopFor(length);
        std::vector<uint8_t> lost;
        for (const LaneEvent& stop : owner.Stops())
            lost.push_back(stop.mayHaveLost);
        EXPECT_EQ(lost, (std::vector<uint8_t>{0, uint8_t(length > 500'000 ? 0x02 : 0)})) << length;
    }
}

// Random races of four cars (each lapping in 1.5 to 3 s, its laps up to a quarter
// longer) on the card, with stops of the owner and reads that stall (8 ms to 3.5 s),
// some in quick succession, and the owner re-arming one lane a read for a while after
// some. Every crossing lost on a set latch is named, by a stop that named its lane
// for the lap that holds it: while latched in that lap, or while armed before the
// crossing that began it. And every lap that holds one is marked, as the race marks
// laps: in doubt over the figure bound at either of its stamps, or across a stop that
// named the lane (the lap up to its first crossing after that stop).
TEST(SecondStop, EveryLostCrossingIsNamedAndItsLapMarked)
{
    int losses = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        std::vector<std::vector<int64_t>> plan(4);
        for (auto& crossings : plan) {
            const double lap = uniform(1.2e6, 2.4e6);
            for (double t = uniform(0.1e6, 0.6e6); t < 40e6; t += lap * uniform(1.0, 1.25))
                crossings.push_back(int64_t(t));
        }
        OwnerOfACard owner(4, plan);
        owner.ReadUntil(8'000'000, Rearms::All, 1000);
        while (owner.Now() < 36'000'000) {
            const int64_t length = int64_t(std::exp(uniform(std::log(8e3), std::log(2.5e6))));
            const double r = uniform(0, 1);
            const Rearms rearms = r < 0.4 ? Rearms::All : r < 0.8 ? Rearms::One : Rearms::None;
            if (uniform(0, 1) < 0.3)
                owner.Read(rearms, length);
            else
                owner.StopFor(length, rearms);
            const bool soon = uniform(0, 1) < 0.5;
            owner.ReadUntil(owner.Now() + (soon ? 0 : int64_t(uniform(1e3, 30e3))), Rearms::One, 1000);
            if (uniform(0, 1) < 0.5)
                continue;  // another stop soon after
            owner.ReadUntil(owner.Now() + int64_t(uniform(0.2e6, 3e6)), Rearms::All, 1000);
        }
        // The race's marks, event by event; per lane, where its crossings and the stops
        // that named it came in the queue.
        std::vector<std::vector<bool>> marked(4);
        std::vector<std::vector<int>> crossingAt(4);
        std::vector<std::vector<std::pair<int, bool>>> namedAt(4);  // and whether latched
        std::array<int64_t, 4> lastDoubt{};
        std::array<bool, 4> open{};
        std::array<bool, 4> latched{};
        int at = 0;
        for (const LaneEvent& e : owner.Events()) {
            ++at;
            if (e.kind == LaneEvent::Kind::Stopped) {
                for (std::size_t lane = 0; lane < 4; ++lane) {
                    if (!(e.mayHaveLost & (1u << lane)))
                        continue;
                    open[lane] = true;
                    namedAt[lane].push_back({at, latched[lane]});
                }
            } else if (e.kind == LaneEvent::Kind::Rearmed) {
                latched[std::size_t(e.lane)] = false;
            } else if (e.kind == LaneEvent::Kind::Crossing) {
                latched[std::size_t(e.lane)] = true;
                const std::size_t lane = std::size_t(e.lane);
                if (!crossingAt[lane].empty())
                    marked[lane].push_back(open[lane] || std::max(lastDoubt[lane], e.doubtMicros) > kFigureDoubtMicros);
                crossingAt[lane].push_back(at);
                open[lane] = false;
                lastDoubt[lane] = e.doubtMicros;
            }
        }
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const std::vector<int64_t>& taken = owner.card.Taken(int(lane));
            ASSERT_EQ(crossingAt[lane].size(), taken.size()) << "seed " << seed << " lane " << lane + 1;
            for (int64_t t : owner.card.Lost(int(lane))) {
                ++losses;
                const std::size_t next = std::size_t(std::upper_bound(taken.begin(), taken.end(), t) - taken.begin());
                ASSERT_GE(next, 1u);
                // The lap from the crossing at `next` - 1 (queued at `began`) to `next`.
                const int before = next >= 2 ? crossingAt[lane][next - 2] : 0;
                const int began = crossingAt[lane][next - 1];
                const int ended = next < taken.size() ? crossingAt[lane][next] : at + 1;
                EXPECT_TRUE(std::any_of(namedAt[lane].begin(), namedAt[lane].end(), [&](const auto& n) {
                    return n.second ? n.first > began && n.first < ended : n.first > before && n.first < began;
                }))
                    << "seed " << seed << " lane " << lane + 1 << ": the crossing at " << t / 1000
                    << " ms, lost, is not named";
                if (next < taken.size()) {
                    EXPECT_TRUE(marked[lane][next - 1])
                        << "seed " << seed << " lane " << lane + 1 << ": the lap to " << taken[next] / 1000
                        << " ms holds the crossing at " << t / 1000 << " ms, lost";
                }
            }
        }
    }
    EXPECT_GT(losses, 100) << "the races lost too few crossings to judge by";
}

TEST(TimingStops, TellsEachStopThatTouchedALaneOnce)
{
    TimingStops stops;
    EXPECT_TRUE(stops.Message().isEmpty());
    stops.Note(100, 5'230, 2'960'000);
    // Found again from the same read (a module's queued reports), longer: one stop.
    stops.Note(100, 5'230, 3'010'000);
    EXPECT_FALSE(stops.Told()) << "a stop that touched no lane changed nothing";
    EXPECT_TRUE(stops.AddLost(100, 0x08));
    EXPECT_FALSE(stops.AddLost(100, 0x08));
    for (int lane : {0, 1, 3})
        EXPECT_TRUE(stops.AddMarked(100, lane, 3'010'250));
    EXPECT_FALSE(stops.AddMarked(100, 0, 3'010'250));
    ASSERT_EQ(stops.Stops().size(), 1u);
    EXPECT_EQ(stops.Message(),
              "The lap timing stopped for 3.0 s at race time 5.2 s: lane 4 may have lost a crossing; laps of "
              "lanes 1, 2 and 4 across it may be off by up to 3.0 s (marked ?).\n"
              "Laps marked ? are no best, worst or fastest lap and no record. Laps may be missing; positions "
              "follow the laps as counted.");
    // Standard error: the stop once, again only where it changed; the rest at the end.
    EXPECT_EQ(stops.TakeUnwritten(), QStringList{stops.Notice().front()});
    EXPECT_TRUE(stops.TakeUnwritten().isEmpty());
    stops.Note(900, 61'000, 1'040'000);
    stops.AddMarked(900, 2, 1'040'500);
    EXPECT_EQ(stops.TakeUnwritten(), QStringList{"The lap timing stopped for 1.0 s at race time 61.0 s: laps of "
                                                 "lane 3 across it may be off by up to 1.0 s (marked ?)."});
    EXPECT_EQ(stops.Summary(), QStringList{stops.Notice().back()});
    EXPECT_EQ(stops.Within(101, 2000), &stops.Stops()[1]);
    EXPECT_EQ(stops.Within(50, 800), &stops.Stops()[0]);
    EXPECT_EQ(stops.Within(901, 2000), nullptr);
}

// A lane a stop may have cost a crossing: its lap across the stop, up to its next
// crossing that ends a lap, may hold two and is marked, whatever its stamps; the
// notice says so, and what a marked lap means. A start crossing ends no lap: nothing
// marked. The stop's line changes once the marks are there.
TEST(TimingStops, ALapThatMayHoldALostCrossingIsMarked)
{
    TimingStops stops;
    stops.Note(100, 7'600, 3'000'250);
    stops.AddLost(100, 0x0A);
    EXPECT_FALSE(stops.EndLostLap(0, true)) << "lane 1 lost nothing";
    EXPECT_EQ(stops.Message(), "The lap timing stopped for 3.0 s at race time 7.6 s: lanes 2 and 4 may have lost a "
                               "crossing.\nLaps may be missing; positions follow the laps as counted.");
    EXPECT_TRUE(stops.EndLostLap(3, true));
    EXPECT_FALSE(stops.EndLostLap(3, true)) << "only the lap across the stop";
    EXPECT_EQ(stops.Message(), "The lap timing stopped for 3.0 s at race time 7.6 s: lanes 2 and 4 may have lost a "
                               "crossing (lane 4 marked ?).\nLaps marked ? are no best, worst or fastest lap and no "
                               "record. Laps may be missing; positions follow the laps as counted.");
    // Lane 2's next crossing was its start crossing: no lap of it is marked.
    EXPECT_FALSE(stops.EndLostLap(1, false));
    EXPECT_FALSE(stops.EndLostLap(1, true));
    EXPECT_EQ(stops.Stops()[0].lostMarked, 0x08);
    // A second stop that names lane 2 again, and its lap across both.
    stops.Note(900, 20'000, 1'200'000);
    stops.AddLost(900, 0x02);
    EXPECT_TRUE(stops.EndLostLap(1, true));
    EXPECT_EQ(stops.Stops()[1].lostMarked, 0x02);
    EXPECT_TRUE(stops.Notice()[1].startsWith("The lap timing stopped for 1.2 s at race time 20.0 s: lane 2 may have "
                                             "lost a crossing (marked ?)."))
        << stops.Notice()[1].toStdString();
    stops.Clear();
    stops.Note(100, 7'600, 3'000'250);
    EXPECT_FALSE(stops.EndLostLap(3, true)) << "cleared with the session";
}

TEST(TimingStops, LapsMarkedOnlyWhereTheirDoubtIsOverTheFigureBound)
{
    // The bound keeps a busy machine's holds (laps a few ms to some 30 ms off) and
    // leaves out a lap across a stop of a tenth of a second.
    EXPECT_GE(kFigureDoubtMicros, 30'000);
    EXPECT_LT(kFigureDoubtMicros, 100'000);
    TimingStops stops;
    stops.NoteFigureDoubt(6'200);
    stops.NoteFigureDoubt(11'900);
    EXPECT_EQ(stops.LargestFigureDoubtMicros(), 11'900);
    EXPECT_TRUE(stops.Notice().isEmpty()) << "nothing told at real-time priority";
    stops.TellPrecision(true);
    EXPECT_EQ(stops.Message(), "The laps of this race are timed to within 12 ms: the lap timing ran without "
                               "real-time priority.");
}

// However many stops and holds a race had, its notice is a few lines: the stop that
// may have lost a crossing and the longest others each, then how many more; the holds
// under a tenth in one line with their count and the longest.
TEST(TimingStops, ManyStopsMakeAFewLines)
{
    TimingStops stops;
    int64_t from = 1;
    // 40 holds of a busy machine that touched nothing, 12 that left a lap marked.
    for (int k = 0; k < 52; ++k, ++from) {
        stops.Note(from, 1000 + 200 * k, 6'000 + 1'000 * (k % 60));
        if (k >= 40)
            stops.AddMarked(from, k % 4, 6'250 + 1'000 * (k % 60) + 50'000);
    }
    // Six long stops, lane 2 losing a crossing in the last.
    for (int k = 0; k < 6; ++k, ++from) {
        stops.Note(from, 20'000 + 1000 * k, 200'000 + 100'000 * k);
        stops.AddMarked(from, 0, 200'250 + 100'000 * k);
    }
    stops.AddLost(from - 1, 0x02);
    const QStringList lines = stops.Notice();
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("The lap timing stopped for 0.7 s at race time 25.0 s: lane 2 may have lost"));
    EXPECT_TRUE(lines[1].startsWith("The lap timing stopped for 0.6 s at race time 24.0 s: laps of lane 1"));
    EXPECT_EQ(lines[2], "And 4 more stops of 0.1 s or more, the longest 0.5 s.");
    EXPECT_EQ(lines[3], "The lap timing was held 12 times for under 0.1 s, the longest 57 ms: laps of lanes 1, "
                        "2, 3 and 4 may be off by up to 0.1 s (marked ?).");
    EXPECT_EQ(lines[4], "Laps marked ? are no best, worst or fastest lap and no record. Laps may be missing; "
                        "positions follow the laps as counted.");
    EXPECT_FALSE(lines.mid(1).join(' ').contains("lane 2 may have lost")) << "lane 2 lost one in the sixth stop only";
}

}  // namespace
