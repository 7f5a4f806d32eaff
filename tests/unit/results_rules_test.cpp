/*
 * Checks the rules that turn race figures into result texts and estimated laps: position words,
 * the lag column, gaps in part laps and the part lap of a lane still running when time ends. The
 * lag tests fill the tables of a LagLanes and pass them on through Inputs, reading back both the
 * returned column and the gaps table. Some checks run under a German locale, because the decimal
 * sign follows the region in some texts and not in others.
 */
#include "race/session/results_rules.h"
#include "support/regional_locale.h"

#include <gtest/gtest.h>

TEST(ResultsRules, PositionWords)
{
    // Indexed by position. The leading blank belongs to each word, 9 stands for a timeout, and 0
    // and 10 give no text.
    const char* const words[] = {"", " FIRST", " Second", " Third", " Fourth", " Fifth",
                                 " Sixth", " Seventh", " Eighth", " Timeout", ""};
    for (int p = 0; p <= 10; ++p)
        EXPECT_EQ(PositionWordText(0, p), words[p]) << p;
    EXPECT_EQ(PositionWordText(0, -1), "");
    EXPECT_EQ(PositionWordText(1, 1), "");  // only a race has position words
    EXPECT_EQ(PositionWordText(2, 1), "");
}

namespace {

struct LagLanes {
    LaneTable<int16_t> positions{};
    LaneTable<double> laps{};
    LaneTable<double> crossings{};
    LaneTable<double> best{};
    LaneTable<double> averages{};
    // Returns pointers into this object, so it must outlive the result; later changes to the
    // tables are seen through it.
    LagInputs Inputs(int16_t type, int lanes)
    {
        return {type, lanes, &positions, &laps, &crossings, &best, &averages};
    }
};

}  // namespace

TEST(ResultsRules, LagRowAtTheEndOfARace)
{
    for (const char* localeName : {"en_US", "de_DE"}) {
        RegionalLocaleScope locale{QLocale(localeName)};
        const bool comma = QString(localeName) == "de_DE";
        LagLanes l;
        // Leader on lane 2 with 12 laps; others with 10, 11, 12 laps; one lane no laps.
        l.positions = {2, 1, 4, 3, 0};
        // Lane 4 is on the leader's 12 laps, so its gap is a time, 60 - 58.75 = 1.250. Lanes 1 and
        // 3 are whole laps down and show 1 Lap and 2 Laps.
        l.laps = {11, 12, 10, 12, 0};
        l.crossings = {60, 58.75, 61, 60, 0};
        LaneTable<QString> gaps{};
        const LagColumn column = TotalsColumnTexts(l.Inputs(0, 5), gaps);
        EXPECT_EQ(column[0], QString(" 1 Lap"));
        EXPECT_EQ(column[1], QString(" "));  // the leader
        EXPECT_EQ(column[2], QString(" 2 Laps"));
        EXPECT_EQ(column[3], QString(comma ? "1,250" : "1.250"));
        EXPECT_FALSE(column[4].has_value());  // no laps: not written
        EXPECT_EQ(gaps[4], " ");
        EXPECT_EQ(gaps[2], " 2 Laps");
    }
    EXPECT_EQ(ResultLapGapText(1.5), " 1.5 Laps");  // a point whatever the region
}

TEST(ResultsRules, LagRowWithoutLeaderPracticeAndRefresh)
{
    LagLanes l;
    l.positions = {2, 3};
    l.laps = {5, 4};
    LaneTable<QString> gaps{};
    gaps[0] = "old";
    LagColumn column = TotalsColumnTexts(l.Inputs(0, 2), gaps);
    EXPECT_EQ(column[0], QString(" "));  // no leader: every lane blank
    EXPECT_EQ(column[1], QString(" "));
    // Free practice: nothing at all.
    gaps[0] = "old";
    // The old text put in beforehand shows that the call leaves the gaps table alone and does not
    // blank it.
    column = TotalsColumnTexts(l.Inputs(2, 2), gaps);
    EXPECT_FALSE(column[0].has_value());
    EXPECT_EQ(gaps[0], "old");
    // Timed practice: best laps against the leader's.
    l.positions = {1, 2, 0};
    l.laps = {5, 4, 0};
    // The gap is 3.75 - 3.5 = 0.250, and the leader shows 0.000 where a race leaves a blank. The
    // lane without laps is not written, whatever its best time.
    l.best = {3.5, 3.75, 1000};
    column = TotalsColumnTexts(l.Inputs(1, 3), gaps);
    EXPECT_EQ(column[0], QString("0.000"));
    EXPECT_EQ(column[1], QString("0.250"));
    EXPECT_FALSE(column[2].has_value());
    // A refresh compares total times on the leader's lap.
    l.positions = {1, 2};
    l.laps = {10, 10};
    // Total time is laps times average: 10 x 3.1 - 10 x 3.0 = 1.000. The crossings are still zero,
    // so the gap cannot come from them.
    l.averages = {3.0, 3.1};
    column = RefreshedLagTexts(l.Inputs(0, 2), gaps);
    EXPECT_EQ(column[1], QString("1.000"));
}

TEST(ResultsRules, PartialLapGaps)
{
    // 10.25 - 9.5 = 0.75. The lane with only half a lap gets an empty text, not a gap of 9.75. The
    // first argument is the leader's index from 0, or -1 for none.
    LaneTable<double> laps{10.25, 9.5, 0.5};
    const LagColumn column = PartialLapGapTexts(0, 3, laps);
    EXPECT_EQ(column[0], QString(""));
    EXPECT_EQ(column[1], QString("0.75 Laps"));
    EXPECT_EQ(column[2], QString(""));
    EXPECT_FALSE(PartialLapGapTexts(-1, 3, laps)[1].has_value());  // no leader
    EXPECT_EQ(PartialLapGapTexts(7, 8, LaneTable<double>{9, 9, 9, 9, 9, 9, 9, 10})[0],
              QString("1.00 Laps"));  // a leader on lane 8 gets the gaps too
}

TEST(ResultsRules, PartialLapEstimates)
{
    struct Case {
        const char* name;
        PartialLapLane lane;
        PartialLapRules rules;
        double laps;
        bool marked;
    };
    // The part lap is the time since the last crossing over the pace: 4.0 / 10.0 = 0.4, or 4.0 /
    // 9.8 = 0.408 when the average is quicker than the last lap.
    PartialLapRules precise;
    precise.timeLimit = 300;
    // Here the lap under way at the limit is measured back from its crossing: 302.5 is 2.5 s late
    // on a 10 s lap, so 7.5 / 10 = 0.75 was done.
    PartialLapRules formulaOne = precise;
    formulaOne.formulaOneFinish = true;
    // Over-run less skid, 3 - 1 = 2 s, comes off the running time: (4.0 - 2) / 10 = 0.2.
    PartialLapRules overrun = precise;
    overrun.overrun = 3;
    overrun.skid = 1;
    overrun.anyOverrunSet = true;
    // With only 1.0 s run, taking off 2 s goes below zero; the lane then keeps its 20 whole laps
    // and is marked.
    PartialLapRules flagged = overrun;
    flagged.flagSkidOverrun = true;
    const Case cases[] = {
        {"last lap as pace", {20, 10.0, 9.8, 290, 4.0, 0, false, false}, precise, 20.4, false},
        {"slow last lap: the average", {20, 11.0, 9.8, 290, 4.0, 0, false, false}, precise, 20.408, false},
        {"beyond a lap: half a lap", {20, 10.0, 10.0, 290, 12.0, 0, false, false}, precise, 20.5, true},
        {"stopped by the lag limit", {20, 10.0, 10.0, 290, 12.0, 2.5, false, false}, precise, 20.25, false},
        {"0.99 laps: untouched", {0.99, 10.0, 10.0, 9, 4.0, 0, false, false}, precise, 0.99, false},
        {"finished lane", {20, 10.0, 10.0, 300, 4.0, 0, true, false}, precise, 20, false},
        {"pace 0.5 s", {20, 0.5, 0.5, 10, 0.2, 0, false, false}, precise, 20, false},
        {"F1: crossing after the limit", {20, 10.0, 10.0, 302.5, 0, 0, false, false}, formulaOne, 20.75, false},
        {"F1: crossing before the limit", {20, 10.0, 10.0, 299, 0, 0, false, false}, formulaOne, 20.5, true},
        {"F1: lag limit", {20, 10.0, 10.0, 302.5, 0, 1.0, false, false}, formulaOne, 20.5, true},
        {"over-run and skid", {20, 10.0, 10.0, 290, 4.0, 0, false, false}, overrun, 20.2, false},
        {"flagged: back below whole laps", {20, 10.0, 10.0, 290, 1.0, 0, false, false}, flagged, 20, true},
        {"flagged: still on its lap", {20, 10.0, 10.0, 290, 4.0, 0, false, false}, flagged, 20.2, false},
    };
    for (const Case& c : cases) {
        // The estimate writes laps and the mark back into the lane, so it works on a copy of the
        // constant case.
        PartialLapLane lane = c.lane;
        EstimateLanePartialLap(lane, c.rules);
        EXPECT_NEAR(lane.laps, c.laps, 1e-9) << c.name;
        EXPECT_EQ(lane.marked, c.marked) << c.name;
    }
    EXPECT_DOUBLE_EQ(Round3(20.40816), 20.408);
    // In this region the text in between has a decimal comma, so writing and reading must agree on
    // the sign.
    RegionalLocaleScope comma{QLocale("de_DE")};
    EXPECT_DOUBLE_EQ(Round3(20.40816), 20.408);  // through the regional text and back
}
