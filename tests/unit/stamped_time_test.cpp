// A time built from stamps and its doubt: a figure only within kFigureDoubtMicros and
// with no crossing lost in it, through every formula built on it; the least of several
// only where none set aside could be less; and the notice's words for what a stop set
// aside, on that stop's own line.
#include "core/stamped_time.h"
#include "race/engine/timing_stops.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

struct FormulaCase {
    const char* name;
    StampedTime time;
    bool figure;
    double seconds;       // the figure's, where it is one
    int64_t doubtMicros;
};

void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.name;
}

class StampedTimeFormulaTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(StampedTimeFormulaTest, CarriesItsStampsDoubtThroughItsFormula)
{
    const FormulaCase& c = GetParam();
    EXPECT_EQ(c.time.IsFigure(), c.figure);
    EXPECT_EQ(c.time.IsSetAside(), !c.figure);
    EXPECT_EQ(c.time.DoubtMicros(), c.doubtMicros);
    if (c.figure) {
        ASSERT_TRUE(c.time.ToMaybeTime().IsTime());
        EXPECT_NEAR(*c.time.ToMaybeTime().Seconds(), c.seconds, 1e-9);
        EXPECT_EQ(StampedTimeText(c.time, u"0.000", "-"), QString::number(c.seconds, 'f', 3));
    } else {
        // None as stored, "?" as shown.
        EXPECT_TRUE(c.time.ToMaybeTime().IsNone());
        EXPECT_EQ(c.time.Stored(), kNoTimeSeconds);
        EXPECT_EQ(StampedTimeText(c.time, u"0.000", "-"), "?");
        EXPECT_EQ(StoredTimeText(c.time.Stored(), c.time, u"0.000", "-"), "?");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, StampedTimeFormulaTest,
    ::testing::Values(
        FormulaCase{"SureStamp", StampedTime::Stamp(1.0), true, 1.0, 0},
        FormulaCase{"BusyHoldWithinTheBound", StampedTime::Stamp(1.02, kFigureDoubtMicros), true, 1.02, 50'000},
        FormulaCase{"StampOverTheBound", StampedTime::Stamp(1.11, kFigureDoubtMicros + 1), false, 0, 50'001},
        // A span is as far off as the later of its two ends may be.
        FormulaCase{"SpanTakesTheLargerDoubt", StampedTime::Stamp(5.471, 40'000) - StampedTime::Stamp(5.0, 30'000),
                    true, 0.471, 40'000},
        FormulaCase{"SpanFromAStopsStamp", StampedTime::Stamp(5.471, 20'000) - StampedTime::Stamp(5.471, 471'000),
                    false, 0, 471'000},
        // An average over n laps from a late last crossing: its doubt over n, up.
        FormulaCase{"AverageOverSixLaps", StampedTime::Stamp(13.08, 80'000).Over(6), true, 2.18, 13'334},
        FormulaCase{"AverageOverTwoLaps", StampedTime::Stamp(5.471, 471'000).Over(2), false, 0, 235'500},
        // A count that may be a lap short: a whole lap off, whatever the stamps.
        FormulaCase{"AverageWithALostCrossing", StampedTime::Stamp(19.5).Over(6).WithLostCrossing(), false, 0, 0},
        FormulaCase{"SpanWithALostCrossing", StampedTime::Stamp(13.0) - StampedTime::Stamp(12.8).WithLostCrossing(),
                    false, 0, 0}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

TEST(StampedTime, NoneIsNeitherAFigureNorSetAside)
{
    const StampedTime none;
    EXPECT_FALSE(none.IsTime());
    EXPECT_FALSE(none.IsSetAside());
    EXPECT_EQ(none.Stored(), kNoTimeSeconds);
    EXPECT_EQ(StampedTimeText(none, u"0.000", "-"), "-");
    EXPECT_FALSE((none - StampedTime::Stamp(1.0)).IsTime());
    EXPECT_FALSE(StampedTime::Stamp(1.0).Over(0).IsTime());
    EXPECT_EQ(StoredTimeText(1.234, none, u"0.000", "-"), "1.234");
    EXPECT_EQ(StoredTimeText(kNoTimeSeconds, none, u"0.000", "-"), "-");
}

// The least figure: none where a time set aside may be less (it was seen late, so it
// may have been as early as its stamp less its doubt, or anything with a lost crossing).
TEST(StampedTime, TheLeastFigureOnlyWhereNoTimeSetAsideMayBeLess)
{
    const StampedTime lane4 = StampedTime::Stamp(1.5);
    EXPECT_EQ(LeastFigure(std::array{StampedTime::Stamp(1.2), lane4, StampedTime()}), MaybeTime::FromStored(1.2));
    // Seen at 1.110 after a 150 ms hold: it was at least 0.960, surely less than 1.5.
    EXPECT_TRUE(LeastFigure(std::array{StampedTime::Stamp(1.11, 150'000), lane4}).IsNone());
    // Seen at 1.8 after a 200 ms hold: at least 1.6, never less than 1.5.
    EXPECT_EQ(LeastFigure(std::array{StampedTime::Stamp(1.8, 200'000), lane4}), MaybeTime::FromStored(1.5));
    EXPECT_TRUE(LeastFigure(std::array{StampedTime::Stamp(3.8).WithLostCrossing(), lane4}).IsNone());
    EXPECT_TRUE(LeastFigure(std::array{StampedTime::Stamp(1.11, 150'000)}).IsNone());
}

// What a stop set aside is told on its own line, in a few words after its lanes; the
// holds under a tenth tell theirs together, the long stops not listed theirs on their
// line; and what a figure set aside means, once.
TEST(TimingStops, TellsTheFiguresAStopSetAsideOnItsLine)
{
    TimingStops stops;
    // The start crossings of lanes 1 to 3 seen after a hold: the reaction times of lanes
    // 1 and 2 set aside there.
    stops.Note(100, 960, 150'000);
    for (int lane : {0, 1, 2})
        stops.AddMarked(100, lane, 150'000);
    EXPECT_TRUE(stops.SetAside(FigureKind::Reaction, 0, true, false));
    EXPECT_FALSE(stops.SetAside(FigureKind::Reaction, 0, true, false)) << "told once";
    EXPECT_TRUE(stops.SetAside(FigureKind::Reaction, 1, true, false));
    // Lane 1's last crossing seen after a stop that may have cost lane 4 a crossing.
    stops.Note(200, 7'600, 3'000'000);
    stops.AddLost(200, 0x08);
    stops.AddMarked(200, 0, 3'000'000);
    EXPECT_TRUE(stops.SetAside(FigureKind::Elapsed, 0, true, false));
    EXPECT_TRUE(stops.SetAside(FigureKind::Average, 3, false, true));
    EXPECT_TRUE(stops.SetAside(FigureKind::Average, 0, true, false));
    EXPECT_FALSE(stops.SetAside(FigureKind::Average, 2, false, true)) << "lane 3 lost nothing";
    EXPECT_EQ(stops.Stops()[0].elapsedAside | stops.Stops()[0].averageAside, 0);
    const QStringList lines = stops.Notice();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "The lap timing stopped for 3.0 s at race time 7.6 s: lane 4 may have lost a crossing; laps "
                        "of lane 1 across it may be off by up to 3.0 s (marked ?); the elapsed time and lag of lane 1 "
                        "and the averages of lanes 1 and 4 set aside.");
    EXPECT_EQ(lines[1], "The lap timing stopped for 0.2 s at race time 1.0 s: laps of lanes 1, 2 and 3 across it may "
                        "be off by up to 0.2 s (marked ?); the reaction times of lanes 1 and 2 set aside.");
    EXPECT_EQ(lines[2], "Laps marked ? are no best, worst or fastest lap and no record. Laps may be missing; positions "
                        "follow the laps as counted. Times set aside show ? and give no best reaction, bonus, ranking "
                        "or total.");
}

TEST(TimingStops, HoldsAndUnlistedStopsTellWhatTheySetAside)
{
    TimingStops stops;
    int64_t from = 1;
    // Three long stops: the two longest listed, the third told among "more".
    for (int64_t length : {400'000, 300'000, 150'000}) {
        stops.Note(from, int32_t(from * 1000), length);
        stops.AddMarked(from, 2, length);
        ++from;
    }
    stops.SetAside(FigureKind::Reaction, 2, true, false);
    stops.Note(from, 9'000, 80'000);
    stops.AddMarked(from, 1, 80'000);
    stops.SetAside(FigureKind::Reaction, 1, true, false);
    const QStringList lines = stops.Notice();
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[2], "And 1 more stop of 0.1 s or more, the longest 0.2 s: the reaction time of lane 3 set aside.");
    EXPECT_EQ(lines[3], "The lap timing was held 1 time for under 0.1 s, the longest 80 ms: laps of lane 2 may be off "
                        "by up to 80 ms (marked ?); the reaction time of lane 2 set aside.");
}

}  // namespace
