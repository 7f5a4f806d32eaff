// The race rules that need no window, as tables: places and their tie rules, league
// points, sequence totals, gap and summary texts, light and lamp values of the three
// boards, the flasher's edges, the sampler's windows and the fuel burn.
#include "core/shared.h"
#include "race/engine/race_rules.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

namespace {

// Fills the lanes from index 0 in list order. Lanes beyond the end of the list keep the zero from
// the value-initialised table, so the list must not hold more values than the table has lanes.
LaneTable<double> Table(std::initializer_list<double> values)
{
    LaneTable<double> t{};
    int i = 0;
    for (double v : values)
        t[i++] = v;
    return t;
}

TEST(PlacesTest, RacePlaceByLapsThenStrictlyEarlierCrossing)
{
    // Each row gives one race standing for four lanes. Laps are compared first: the last lane of
    // row one has the smallest crossing, 0.0, yet stays fourth because it has no laps. Crossings
    // decide only between equal laps, so in row two the lane that crossed at 20.0 comes before the
    // one at 21.0.
    struct Case {
        std::initializer_list<double> laps;
        std::initializer_list<double> crossings;
        std::array<int, 4> places;
        // Switches the crossing times off. The last row has the same laps and crossings for the
        // first two lanes as row one, but both now take place 2 and place 1 stays empty.
        bool byKey;
    };
    const Case cases[] = {
        {{5, 5, 3, 0}, {20.0, 21.0, 15.0, 0.0}, {1, 2, 3, 4}, false},
        {{5, 5, 3, 0}, {21.0, 20.0, 15.0, 0.0}, {2, 1, 3, 4}, false},
        // Equal crossing: neither beats the other, both take the lower place.
        {{5, 5, 3, 1}, {20.0, 20.0, 15.0, 3.0}, {2, 2, 3, 4}, false},
        // A lap entered by key is placed by laps alone.
        {{5, 5, 3, 1}, {20.0, 21.0, 15.0, 3.0}, {2, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        const auto laps = Table(c.laps);
        const auto crossings = Table(c.crossings);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(RacePlace(lane, 4, laps, crossings, c.byKey), c.places[lane]) << lane;
    }
}

TEST(PlacesTest, RelativePlacesByDistanceTiesTakeTheHigherPlace)
{
    const auto zero = Table({0, 0, 0, 0});
    const auto distances = Table({10, 9, 8, 7});
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(RelativePlace(lane, 4, distances, zero), lane + 1);
    // Only lanes strictly ahead count against a lane here, so the two lanes at 9 both get place 1.
    // RacePlace treats the same kind of tie the other way and gives both place 2.
    const auto tied = Table({9, 9, 8, 7});
    EXPECT_EQ(RelativePlace(0, 4, tied, zero), 1);
    EXPECT_EQ(RelativePlace(1, 4, tied, zero), 1);
}

TEST(PlacesTest, LiveRelativePlaceCountsThePartLapOfALaneOnTheSameLap)
{
    // Lane 1 crosses at 12.0 laps; lane 2 has 12 laps, crossed 2 s earlier and laps in
    // 8 s: it stands at 12.25 laps, so lane 1 is behind.
    const auto distances = Table({12, 12});
    const auto crossings = Table({50.0, 48.0});
    const auto lastLaps = Table({8.0, 8.0});
    // The tables go in by address, so they must stay alive as long as this struct is used. The two
    // flags are changed between the calls below while the tables stay the same.
    LiveRelativeInputs in{&distances, &crossings, &lastLaps, true, false};
    EXPECT_EQ(LiveRelativePlace(0, 2, in), 2);
    // Without partial laps the earlier crossing wins; by key, equal distances tie.
    in.partialLaps = false;
    // Distances are equal at 12, so the crossing at 48.0 beats the one at 50.0.
    EXPECT_EQ(LiveRelativePlace(1, 2, in), 1);
    EXPECT_EQ(LiveRelativePlace(0, 2, in), 2);
    in.byKey = true;
    // With byKey set the crossing no longer counts, and the lane that was first a moment ago drops
    // to place 2: this tie takes the lower place, unlike the one in RelativePlace.
    EXPECT_EQ(LiveRelativePlace(1, 2, in), 2);
}

TEST(PlacesTest, CarriedLapsPlaceLeavesTiesUnplaced)
{
    const auto laps = Table({30, 25, 25, 10});
    EXPECT_EQ(CarriedLapsPlace(0, 4, laps), 1);
    // Index 1 shares 25 laps with index 2, so it gets no place at all. The last lane still gets 4,
    // because tied lanes count as ahead of it.
    EXPECT_EQ(CarriedLapsPlace(1, 4, laps), std::nullopt);
    EXPECT_EQ(CarriedLapsPlace(3, 4, laps), 4);
}

TEST(PlacesTest, PracticePlaceByBestLapEqualBestsBothTakeTheLowerPlace)
{
    EXPECT_EQ(PracticePlace(0, 2, Table({4.5, 4.5})), 2);
    EXPECT_EQ(PracticePlace(1, 2, Table({4.5, 4.5})), 2);
    // The smaller time is better: 4.2 is first, 4.5 second, and 1000.0 falls to the last place by
    // the same comparison.
    const auto best = Table({4.5, 4.2, 1000.0});
    EXPECT_EQ(PracticePlace(0, 3, best), 2);
    EXPECT_EQ(PracticePlace(1, 3, best), 1);
    EXPECT_EQ(PracticePlace(2, 3, best), 3);
}

TEST(PlacesTest, OverallPlaceTiesGoToTheSmallerTotalTime)
{
    // Slots not set below stay at zero. The last argument of each call repeats the total of the
    // entrant being placed; with 20 laps each, the time of 90 puts entrant 1 before entrant 0 with
    // 100.
    std::array<double, kEntrantSlots> totals{};
    std::array<double, kEntrantSlots> times{};
    totals[0] = 20; times[0] = 100;
    totals[1] = 20; times[1] = 90;
    totals[2] = 25; times[2] = 120;
    EXPECT_EQ(OverallPlace(2, 4, totals, times, 25), 1);
    EXPECT_EQ(OverallPlace(1, 4, totals, times, 20), 2);
    EXPECT_EQ(OverallPlace(0, 4, totals, times, 20), 3);
    EXPECT_EQ(OverallPlace(3, 4, totals, times, 0), 0);  // no laps: no place
}

class PointsTest : public ::testing::Test {
protected:
    // Sets the shared scoring values before each test, since GoogleTest builds a new fixture every
    // time. A test can therefore change LeadLapPoints without affecting the next one. folder_ is
    // constructed before this body runs, so these values are the ones that stand.
    PointsTest()
    {
        // The first entry belongs to position 1, so a winner gets 10.
        PositionPoints = {10, 8, 6, 4, 3, 2, 1, 0, 0};
        BestLapBonus = 2;
        BestReactionBonus = 0;
        LapPoints = 1;
        LapPointsDivisor = 5;
        LeadLapPoints = 1;
        MostLeadLapsBonus = 3;
    }
    TempProgramFolder folder_;
};

TEST_F(PointsTest, WinnerWithFastestLapAndMostLeadLaps)
{
    HeatPointInputs in;
    in.laps = 23.4;  // whole laps count: 23 div 5 = 4
    in.position = 1;
    in.fastestLap = true;
    in.leadLaps = 20;
    in.mostLeadLaps = true;
    // In order: 10 for the win, 2 for the fastest lap, 4 for laps (23 div 5, times 1), 20 lead
    // laps at 1 point each and 3 for most lead laps, 39 in all.
    EXPECT_EQ(HeatPointsFor(in), 10 + 2 + 4 + 20 + 3);
    // The other inputs keep their values, so this shows that zero laps cancels the position points
    // and every bonus as well.
    in.laps = 0;
    EXPECT_EQ(HeatPointsFor(in), 0);  // no laps, no points
}

TEST_F(PointsTest, SumsAreHeldAtTheSixteenBitLimit)
{
    // 100 lead laps at 30000 points come to 3,000,000, far outside 16 bits. The sum must be formed
    // in a wider type and then limited, or it would wrap round. The negative value below tests the
    // lower limit.
    LeadLapPoints = 30000;
    HeatPointInputs in;
    in.laps = 100;
    in.position = 1;
    in.leadLaps = 100;
    EXPECT_EQ(HeatPointsFor(in), 32767);
    LeadLapPoints = -30000;
    EXPECT_EQ(HeatPointsFor(in), -32768);
}

TEST(TotalsTest, AddingThenTakingOutAHeatLeavesTheTotals)
{
    TempProgramFolder folder;
    // The totals are shared state, and the check for exactly 12 below needs entrant 3 to start
    // from zero.
    ResetRaceRulesState();
    AddHeatToTotals(3, 12, 20, 4.0, false);
    const auto laps = EntrantTotalLaps[3];
    const auto fraction = FractionalLapTotals[3];
    const auto points = EntrantTotalPoints[3];
    const auto times = EntrantTotalTimes[3];
    EXPECT_EQ(fraction, 12);
    AddHeatToTotals(3, 10.37, 15, 4.1, false);
    EXPECT_DOUBLE_EQ(FractionalLapTotals[3], 22.37);
    // The last argument turns adding into taking out. The figures must be the same ones that were
    // added, or the totals would not return to the saved values.
    AddHeatToTotals(3, 10.37, 15, 4.1, true);
    EXPECT_DOUBLE_EQ(EntrantTotalLaps[3], laps);
    // Compared exactly, whereas laps and times are allowed a few units of rounding. 22.37 less
    // 10.37 must come back as 12 itself.
    EXPECT_EQ(FractionalLapTotals[3], fraction);  // no 0.001 left over
    EXPECT_EQ(EntrantTotalPoints[3], points);
    EXPECT_DOUBLE_EQ(EntrantTotalTimes[3], times);
    // Points sums are held at the limit.
    EntrantTotalPoints[4] = 32000;
    // 32000 + 1000 would be 33000, which does not fit in 16 bits.
    AddHeatToTotals(4, 1, 1000, 1, false);
    EXPECT_EQ(EntrantTotalPoints[4], 32767);
    AddHeatToTotals(200, 1, 1, 1, false);  // outside the table: nothing
}

TEST(TextsTest, LapGapTexts)
{
    // Each text is seven characters wide: short ones are filled with blanks, and a three-digit gap
    // loses the final s. LapGapWords gives the same words without the filling.
    const struct {
        double gap;
        const char* text;
    } cases[] = {{2, "2 Laps "}, {1, "1 Lap  "}, {12, "12 Laps"}, {105, "105 Lap"}};
    for (const auto& c : cases)
        EXPECT_EQ(LapGapText(c.gap), c.text) << c.gap;
    EXPECT_EQ(LapGapWords(2), "2 Laps");
}

TEST(TextsTest, SummaryCaptionsForTheFiveBases)
{
    // The blanks are part of the result. For bases 2 to 4 the value starts in the same column, so
    // the longer label of basis 4 is followed by one blank fewer after the equals sign. Bases 0
    // and 1 also add the unit.
    const struct {
        int basis;
        const char* text;
    } cases[] = {
        {0, "Fastest Driver in this Sequence =   Ann       Best Lap Time =   4.321 secs"},
        {1, "Fastest Driver in this Sequence =   Ann   Best Average Time =   4.321 secs"},
        {2, "Best Driver in this Sequence =   Ann   Most number of Laps =   4.321"},
        {3, "Best Driver in this Sequence =   Ann  Total number of Laps =   4.321"},
        {4, "Best Driver in this Sequence =   Ann Total number of Points =  4.321"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SummaryCaption(c.basis, "Ann", "4.321"), QString(c.text)) << c.basis;
    EXPECT_EQ(SummaryCaption(5, "Ann", "1"), std::nullopt);
}

TEST(LightsTest, StartStepValuesPerBoardAndLeaderBoardMode)
{
    using B = InterfaceBoard;
    // One bit per lane: 4 is the leader's and 1 the finished lane's. Together they make the 5 seen
    // in the mode 0 rows.
    const LampState lamps{4, 1};  // lane 3 leads, lane 1 finished
    const struct {
        B board;
        // In modes 1 and 2 each step lights one more lamp from the lowest bit: step 1 gives 1,
        // step 3 gives 1 + 2 + 4 = 7, step 5 gives 31. Step 6 has no lamp left and yields no
        // output.
        int step;
        int mode;
        // The ISA board takes colour and lamps in one value, as in 64 | 5, and its second field
        // stays 0. The other two boards take the colour first and the lamps separately.
        std::optional<LightOutput> out;
    } cases[] = {
        {B::PciCard, 1, 0, LightOutput{1, 5, true}},
        {B::PciCard, 1, 1, LightOutput{1, 1, true}},
        {B::PciCard, 3, 1, LightOutput{1, 7, true}},
        {B::PciCard, 3, 0, std::nullopt},
        {B::UsbModule, 5, 2, LightOutput{1, 31, true}},
        {B::IsaBoard, 1, 0, LightOutput{64 | 5, 0, false}},
        {B::IsaBoard, 2, 1, LightOutput{64 | 3, 0, false}},
        {B::IsaBoard, 6, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const int red = c.board == B::IsaBoard ? 64 : 1;
        EXPECT_EQ(StartStepOutput(c.board, c.step, c.mode, lamps, red), c.out)
            << int(c.board) << " step " << c.step << " mode " << c.mode;
    }
}

TEST(LightsTest, GoPlainStartLaneLightsTrafficLightAndAfterRun)
{
    using B = InterfaceBoard;
    const LampState lamps{4, 1};
    EXPECT_EQ(GoOutput(B::PciCard, 0, lamps, 2), (LightOutput{2, 5, true}));
    EXPECT_EQ(GoOutput(B::UsbModule, 1, lamps, 2), (LightOutput{2, 0, true}));
    EXPECT_EQ(GoOutput(B::PciCard, 2, lamps, 2), (LightOutput{2, 5, true}));
    EXPECT_EQ(GoOutput(B::IsaBoard, 0, lamps, 128), (LightOutput{128 | 5, 0, false}));
    // In mode 2 the ISA board sends the colour alone, while the PCI card above still shows the
    // lane lamps.
    EXPECT_EQ(GoOutput(B::IsaBoard, 2, lamps, 128), (LightOutput{128, 0, false}));
    EXPECT_EQ(PlainStartOutput(B::PciCard, 1, lamps, 2), (LightOutput{2, 0, false}));
    EXPECT_EQ(PlainStartOutput(B::IsaBoard, 0, lamps, 128), (LightOutput{133, 0, false}));

    EXPECT_EQ(LaneLightsOutput(B::PciCard, 1, lamps, 2), std::nullopt);
    EXPECT_EQ(LaneLightsOutput(B::UsbModule, 0, lamps, 2), (LightOutput{2, 5, true}));
    // The leader's bit is set and the finished lane's bit is toggled: 128 | 4 is 132, and flipping
    // bit 1 gives 133.
    EXPECT_EQ(LaneLightsOutput(B::IsaBoard, 2, lamps, 128), (LightOutput{(128 | 4) ^ 1, 0, false}));

    EXPECT_EQ(TrafficLightOutput(B::PciCard, 1), (LightOutput{1, 0, true}));
    EXPECT_EQ(TrafficLightOutput(B::IsaBoard, 64), (LightOutput{64, 0, false}));

    // After a run the traffic-light modes show all five lamps and red.
    EXPECT_EQ(AfterRunOutput(B::PciCard, 1, lamps, 1), (LightOutput{1, 31, true}));
    EXPECT_EQ(AfterRunOutput(B::IsaBoard, 2, lamps, 64), (LightOutput{64 | 31, 0, false}));
    EXPECT_EQ(AfterRunOutput(B::UsbModule, 0, lamps, 1), (LightOutput{1, 5, true}));
    EXPECT_EQ(AfterRunOutput(B::IsaBoard, 0, lamps, 64), (LightOutput{(64 | 4) ^ 1, 0, false}));
}

TEST(FlasherTest, EdgesForAPeriodOf200)
{
    // The position within the period decides. From 1 to 10 the edge is Invert (201, 210, 401),
    // from 100 to 110 it is Plain (100, 110, 300). 211 is too late, and 400 falls on 0, one step
    // early.
    const struct {
        int32_t clock;
        // Keeps an edge from being reported twice: 5 after 1 and 105 after 100 lie in a window
        // that already had its edge, so both give None.
        int32_t last;
        FlashEdge edge;
    } cases[] = {
        {1, 0, FlashEdge::Invert},    {5, 1, FlashEdge::None},   {100, 1, FlashEdge::Plain},
        {110, 1, FlashEdge::Plain},   {111, 1, FlashEdge::None}, {105, 100, FlashEdge::None},
        {201, 100, FlashEdge::Invert}, {210, 100, FlashEdge::Invert}, {211, 100, FlashEdge::None},
        {300, 201, FlashEdge::Plain}, {400, 201, FlashEdge::None}, {401, 100, FlashEdge::Invert},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashEdgeAt(c.clock, 200, c.last), c.edge) << c.clock << " after " << c.last;
    // A period below 1 ms counts as 1: no division by zero.
    EXPECT_EQ(FlashEdgeAt(5, 0, 0), FlashEdge::None);
}

TEST(SamplerTest, WindowsPerPeriod)
{
    EXPECT_EQ(SamplingPeriodMs(2), 10);
    EXPECT_EQ(SamplingPeriodMs(1), 50);
    EXPECT_EQ(SamplingPeriodMs(0), 100);
    // Any setting other than 1 or 2 tested here falls back to the slowest period, 100.
    EXPECT_EQ(SamplingPeriodMs(7), 100);
    const struct {
        int period;
        int phase;
        // Phase 0 belongs to window 0, and so does the remainder after three equal windows: with
        // period 50 they end at 3 x 16 = 48, with period 100 at 3 x 32 = 96.
        int window;
    } cases[] = {
        {10, 0, 0},  {10, 1, 1},  {10, 3, 1},  {10, 4, 2},  {10, 7, 3},  {10, 9, 3},
        {50, 0, 0},  {50, 16, 1}, {50, 17, 2}, {50, 48, 3}, {50, 49, 0},
        {100, 0, 0}, {100, 32, 1}, {100, 33, 2}, {100, 96, 3}, {100, 97, 0}, {100, 99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamplerWindow(c.phase, c.period), c.window) << c.period << "/" << c.phase;
}

TEST(FuelTest, BurnPerSample)
{
    // IV 0, reading 100, EX 1, BR 75, AM 0: 100 x 75 x 25 / 2550000 x 10.
    const double perSample = 75.0 * 25 / 2550000.0 * 10;
    // perSample is about 0.007353, and a reading of 100 makes it 0.7353. The false flag leaves the
    // tank level of 200 without effect.
    EXPECT_NEAR(FuelBurnPerReading(100, perSample, 1.0, false, 0, 200), 0.735, 0.0005);
    // AM 25 with a tank of 200: a full tank burns 25 % more than an empty one.
    const double factor = 25 / (200 * 100.0);
    // The factor is 0.00125, so a level of 200 adds 0.25 and a level of 0 adds nothing. Everything
    // else is equal in both calls and cancels in the ratio.
    const double full = FuelBurnPerReading(100, perSample, 1.1, true, factor, 200);
    const double empty = FuelBurnPerReading(100, perSample, 1.1, true, factor, 0);
    EXPECT_NEAR(full / empty, 1.25, 1e-12);
}

}  // namespace
