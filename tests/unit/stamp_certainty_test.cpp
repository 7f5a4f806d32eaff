// How sure a crossing's stamp is: the lanes' latches as the board's owner keeps them,
// read by read on a clock the test moves, and the race's record of where the timing
// stopped (which lanes it names, what the director is told).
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
    bool sure;
    int64_t blindMicros;  // the crossing's span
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
    EXPECT_EQ(crossings[0].sure, c.sure);
    EXPECT_EQ(crossings[0].blind / kMicros, c.blindMicros);
    EXPECT_EQ(crossings[0].count - crossings[0].after + clock.SuspendedCount(), crossings[0].blind);
    EXPECT_EQ(stops, c.stopsMicros);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, StampCertaintyTest,
    ::testing::Values(
        // Reads at the owner's period: the span is the two periods back to the end of
        // the read before the read before (the read before looked at some moment after).
        CertaintyCase{"SteadyReads", {{250, true}}, true, 500, {}},
        // At the bound and just beyond it, over two gaps none of which is long.
        CertaintyCase{"AtTheBound", {{4750}, {250, true}}, true, 5000, {}},
        CertaintyCase{"JustBeyondTheBound", {{4751}, {250, true}}, false, 5001, {}},
        // The owner stopped (the program stopped or starved) for 3 s between two reads.
        CertaintyCase{"OwnerStopped", {{3'000'000, true}}, false, 3'000'250, {3'000'000}},
        // A read that stalled 3 s saw no car: it may have looked at the start of the
        // stall, so the car the read after it sees may have come at any moment of it.
        CertaintyCase{"ReadAfterAStalledRead", {{3'000'000}, {250, true}}, false, 3'000'250, {3'000'000}},
        // Two reads after the stall the span is short again.
        CertaintyCase{"TwoReadsAfterAStall", {{3'000'000}, {250}, {250, true}}, true, 500, {3'000'000}},
        // The machine suspended 3 s: the counter stood still, the span counts it whole.
        CertaintyCase{"Suspended", {{250, true, false, 3'000'000}}, false, 3'000'500, {3'000'250}},
        // Failed reads see nothing: the span runs on from the last read that did.
        CertaintyCase{"FailedReadsShort", {{2000, false, true}, {2000, false, true}, {250, true}}, true, 4500, {}},
        CertaintyCase{"FailedReadsLong",
                      {{2000, false, true}, {2000, false, true}, {2000, false, true}, {250, true}},
                      false, 6500, {6250}}),
    [](const ::testing::TestParamInfo<CertaintyCase>& info) { return std::string(info.param.name); });

// The lock-out after a crossing: counted from a sure stamp it holds a second crossing
// of the car within it to the first; after a stop it counts from the earliest moment
// the crossing can have happened, so the car's next real crossing, within the lock-out
// of the late stamp, is a crossing, not sure either (it may be the same car still).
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
    EXPECT_TRUE(crossings[0].sure);
    EXPECT_EQ(SessionMs(crossings[0]), 100);
}

TEST_F(LockoutAfterAStopTest, AfterAStopTheCarsNextRealCrossingCountsAndIsNotSure)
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
    EXPECT_FALSE(crossings[0].sure);
    EXPECT_EQ(SessionMs(crossings[0]), 4000);
    // The earliest it can have been: the end of the read before the last read before the stop.
    EXPECT_EQ((crossings[0].after - latchesZero) / kMicros, 999'750);
    EXPECT_FALSE(crossings[1].sure) << "within the lock-out of the late stamp";
    EXPECT_EQ(SessionMs(crossings[1]), 4250);
    EXPECT_TRUE(crossings[2].sure);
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
    EXPECT_TRUE(crossings[0].sure);
    EXPECT_FALSE(crossings[1].sure);
    EXPECT_EQ(SessionMs(crossings[1]), 3601);
}

// ---- The race's record of its stops ----

TEST(TimingStops, NamesTheLanesAStopMayHaveCostACrossing)
{
    // A stop of 0.3 s from race time 10 s, lock-out 0.5 s: lane 1 armed (it takes one
    // crossing, and cannot cross twice), lane 2 latched with its deadline inside the
    // stop (a crossing after it found the latch still set), lane 3 latched with its
    // deadline at 10.55 s, lane 4 not in the race.
    TimingStops stops;
    TimingStop& stop = stops.Note(7, 10'000, 300'000);
    const bool latched[4] = {false, true, true, true};
    const int32_t deadlines[4] = {0, 101'000, 105'500, 0};
    EXPECT_EQ(TimingStops::LanesThatMayHaveLost(stop, 5000, 0x07, latched, deadlines, 4), 0x02);
    // As long as the lock-out, the armed lane may have crossed twice.
    stop.lengthMicros = 500'000;
    EXPECT_EQ(TimingStops::LanesThatMayHaveLost(stop, 5000, 0x07, latched, deadlines, 4), 0x03);
    stop.lengthMicros = 600'000;
    EXPECT_EQ(TimingStops::LanesThatMayHaveLost(stop, 5000, 0x07, latched, deadlines, 4), 0x07);
}

TEST(TimingStops, TellsEachStopThatTouchedALaneOnce)
{
    TimingStops stops;
    EXPECT_TRUE(stops.Message().isEmpty());
    stops.Note(100, 5'230, 2'960'000);
    // Found again from the same read (a module's queued reports), longer: one stop.
    stops.Note(100, 5'230, 3'010'000);
    EXPECT_FALSE(stops.Told()) << "a stop that touched no lane changed nothing";
    EXPECT_TRUE(stops.AddLanes(100, 0x0B));
    EXPECT_FALSE(stops.AddLanes(100, 0x01));
    ASSERT_EQ(stops.Stops().size(), 1u);
    EXPECT_EQ(stops.Message(),
              "The lap timing stopped for 3.0 s at race time 5.2 s: lanes 1, 2 and 4 may have lost a "
              "crossing or have a lap that is not sure (marked ?). Laps may be missing; positions "
              "follow the laps as counted.");
    stops.Note(900, 61'000, 1'040'000);
    stops.AddLanes(900, 0x04);
    EXPECT_TRUE(stops.Message().contains("stopped for 1.0 s at race time 61.0 s: lane 3 may have"));
    EXPECT_EQ(stops.Within(101, 2000), &stops.Stops()[1]);
    EXPECT_EQ(stops.Within(50, 800), &stops.Stops()[0]);
    EXPECT_EQ(stops.Within(901, 2000), nullptr);
    // A few milliseconds (a busy machine held the owner) are told as such.
    stops.Note(1200, 70'000, 7'000);
    stops.AddLanes(1200, 0x01);
    EXPECT_TRUE(stops.Message().contains("stopped for under 0.1 s at race time 70.0 s: lane 1 may have"));
}

}  // namespace
