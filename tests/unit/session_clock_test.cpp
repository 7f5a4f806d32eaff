/*
 * Moves a manual counter forward by hand and checks the milliseconds the session clock reports for
 * it. The fixture reads the counter's frequency, clears the run segments and zeroes the clock, in
 * that order, before its tests. Running time is bracketed by BeginRunSegment with MarkClockZero at
 * the start and EndRunSegment at the stop, and the counter is moved in between. Results are also
 * read from globals such as RaceClockMs and PerfFrequency, which the tests share with the clock
 * code.
 */
#include "core/session_clock.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace {
struct ClockFixture : ::testing::Test {
    ManualClock clock;
    void SetUp() override
    {
        ASSERT_TRUE(ReadPerfFrequency());
        ResetRunSegments();
        ZeroClockForStart();
    }
};
}  // namespace

TEST_F(ClockFixture, RoundsHalfMillisecondsToEven)
{
    struct Case {
        int64_t micros;
        int32_t expected;
    };
    // A half goes to the even neighbour: 2500 us is 2.5 ms and gives 2, while 3500 us gives 4.
    // 2499 and 2501 lie just beside the tie and round normally.
    const Case cases[] = {{2500, 2}, {3500, 4}, {2499, 2}, {2501, 3}, {0, 0}, {999'500, 1000}};
    for (const Case& c : cases) {
        ZeroClockForStart();
        clock.AdvanceMicros(c.micros);
        const int32_t result = ElapsedMilliseconds();
        EXPECT_EQ(result, c.expected) << c.micros << " us";
        EXPECT_EQ(result, RaceClockMs);
        EXPECT_EQ(ClockNowCount, clock.Counter());
    }
}

TEST_F(ClockFixture, OffsetIsAddedToCounterTime)
{
    ClockOffsetMs = 1234;
    clock.AdvanceMs(10);
    EXPECT_EQ(ElapsedMilliseconds(), 1244);
}

TEST_F(ClockFixture, PausedTimeIsLeftOut)
{
    // First run: 10 s of running, then a pause of a minute, then a continue.
    clock.AdvanceMs(4000);  // start lights
    BeginRunSegment();
    MarkClockZero();
    EXPECT_EQ(ElapsedMilliseconds(), 0);
    clock.AdvanceMs(10'000);
    EXPECT_EQ(ElapsedMilliseconds(), 10'000);
    EndRunSegment();

    clock.AdvanceMs(60'000);
    BeginRunSegment();
    MarkClockZero();
    EXPECT_EQ(ElapsedMilliseconds(), 10'000);
    clock.AdvanceMs(2'500);
    EXPECT_EQ(ElapsedMilliseconds(), 12'500);
    EndRunSegment();

    // A second pause carries both segments over.
    clock.AdvanceMs(5'000);
    BeginRunSegment();
    MarkClockZero();
    clock.AdvanceMs(1);
    EXPECT_EQ(ElapsedMilliseconds(), 12'501);
}

TEST_F(ClockFixture, FreshSessionStartsAtZeroAgain)
{
    BeginRunSegment();
    MarkClockZero();
    clock.AdvanceMs(7'000);
    EndRunSegment();
    ResetRunSegments();
    ZeroClockForStart();
    BeginRunSegment();
    MarkClockZero();
    clock.AdvanceMs(3);
    EXPECT_EQ(ElapsedMilliseconds(), 3);
}

TEST(SessionClock, NoCounterMeansNoFrequency)
{
    ManualClock clock;
    clock.SetHasCounter(false);
    EXPECT_FALSE(ReadPerfFrequency());
    EXPECT_EQ(PerfFrequency, 0);
    clock.SetHasCounter(true);
    EXPECT_TRUE(ReadPerfFrequency());
    EXPECT_EQ(PerfFrequency, 1'000'000'000);
}
