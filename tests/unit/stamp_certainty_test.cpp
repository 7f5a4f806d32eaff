// How far off a crossing's stamp may be: the lanes' latches as the board's owner keeps
// them, read by read on a clock the test moves, the lanes a stop could have cost a
// crossing, and the race's record of where the timing stopped (which lanes it names,
// what the director is told, and how often).
#include "race/engine/timing_stops.h"
#include "support/manual_clock.h"
#include "track/board_owner.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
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
    std::vector<int64_t> stopsMicros;  // the stops queued, their lengths
};

void PrintTo(const CertaintyCase& c, std::ostream* os)
{
    *os << c.name;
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
    std::vector<LaneEvent> Events()
    {
        std::vector<LaneEvent> events;
        LaneEvent e;
        while (latches.TakeEvent(e))
            events.push_back(e);
        return events;
    }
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
    std::vector<int64_t> stops;
    for (const LaneEvent& e : Events()) {
        if (e.kind == LaneEvent::Kind::Crossing)
            crossings.push_back(e);
        if (e.kind == LaneEvent::Kind::Stopped)
            stops.push_back(e.blind / kMicros);
    }
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_EQ(crossings[0].doubtMicros, c.blindMicros);
    EXPECT_EQ(crossings[0].blind / kMicros, c.blindMicros);
    EXPECT_EQ(crossings[0].count - crossings[0].after + clock.SuspendedCount(), crossings[0].blind);
    EXPECT_EQ(stops, c.stopsMicros);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, StampCertaintyTest,
    ::testing::Values(
        // Reads at the owner's period: the span is the two periods back to the end of
        // the read before the read before (the read before looked at some moment after).
        CertaintyCase{"SteadyReads", {{250, true}}, 500, {}},
        // A gap at the hold bound is no stop; just beyond it, it is one. Either way the
        // crossing carries the span as its doubt.
        CertaintyCase{"GapAtTheHoldBound", {{5000, true}}, 5250, {}},
        CertaintyCase{"GapJustBeyondTheHoldBound", {{5001, true}}, 5251, {5001}},
        // A long span over two gaps none of which is beyond the bound: no stop.
        CertaintyCase{"LongSpanOverShortGaps", {{4751}, {250, true}}, 5001, {}},
        // The owner stopped (the program stopped or starved) for 3 s between two reads.
        CertaintyCase{"OwnerStopped", {{3'000'000, true}}, 3'000'250, {3'000'000}},
        // A read that stalled 3 s saw no car: it may have looked at the start of the
        // stall, so the car the read after it sees may have come at any moment of it.
        CertaintyCase{"ReadAfterAStalledRead", {{3'000'000}, {250, true}}, 3'000'250, {3'000'000}},
        // Two reads after the stall the span is short again.
        CertaintyCase{"TwoReadsAfterAStall", {{3'000'000}, {250}, {250, true}}, 500, {3'000'000}},
        // The machine suspended 3 s: the counter stood still, the span counts it whole.
        CertaintyCase{"Suspended", {{250, true, false, 3'000'000}}, 3'000'500, {3'000'250}},
        // Failed reads see nothing: the span runs on from the last read that did.
        CertaintyCase{"FailedReadsShort", {{2000, false, true}, {2000, false, true}, {250, true}}, 4500, {}},
        CertaintyCase{"FailedReadsLong",
                      {{2000, false, true}, {2000, false, true}, {2000, false, true}, {250, true}}, 6500, {6250}}),
    [](const ::testing::TestParamInfo<CertaintyCase>& info) { return std::string(info.param.name); });

// The lock-out after a crossing: counted from a sure stamp it holds a second crossing
// of the car within it to the first; after a stop it counts from the earliest moment
// the crossing can have happened, so the car's next real crossing, within the lock-out
// of the late stamp, is a crossing, in the same doubt (it may be the same car still).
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
    std::vector<LaneEvent> Crossings()
    {
        std::vector<LaneEvent> crossings;
        for (const LaneEvent& e : Events())
            if (e.kind == LaneEvent::Kind::Crossing)
                crossings.push_back(e);
        return crossings;
    }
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
    ReadUntil(1000);
    // The owner stops for 3 s; the car crosses at 2000 ms meanwhile, and its latch
    // holds it: the read after the stop sees it.
    clock.AdvanceMicros(3'000'000);
    ReadNow(uint8_t(1));
    Rearm(false);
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
    EXPECT_EQ(crossings[2].doubtMicros, 500);
    EXPECT_EQ(SessionMs(crossings[2]), 6250);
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
    EXPECT_EQ(stops[0].doubtMicros, c.stopMicros);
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
