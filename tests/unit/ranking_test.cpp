#include "core/race_shared.h"
#include "core/ranking.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
struct Entrant {
    QString name;
    double laps;
    double time;
    int16_t points = 0;
    double fractional = 0.0;
};

// Lays a sequence out as heat 1 place order = table order; the names are stored in
// reverse so the heat table, not the name index, gives the order.
void SetUpSequence(const std::vector<Entrant>& entrants)
{
    PositionsPerHeat = static_cast<int16_t>(entrants.size());
    FractionalTotalsShown = kFalse;
    FractionalLapScoring = kFalse;
    ShowTotalPoints = kFalse;
    for (size_t i = 0; i < entrants.size(); ++i) {
        const int nameIndex = 100 - int(i);
        SequenceDriverNames[nameIndex] = entrants[i].name;
        HeatTable[i][0] = static_cast<int16_t>(nameIndex);
        EntrantTotalLaps[i] = entrants[i].laps;
        EntrantTotalTimes[i] = entrants[i].time;
        EntrantTotalPoints[i] = entrants[i].points;
        FractionalLapTotals[i] = entrants[i].fractional;
    }
}

QStringList RankedNames()
{
    QStringList out;
    for (int i = 0; i < PositionsPerHeat; ++i)
        out << SortedResultNames[i];
    return out;
}
}  // namespace

TEST(Ranking, TiesAreOrderedByTotalTimeWhereverTheyStand)
{
    struct Case {
        const char* what;
        std::vector<Entrant> entrants;
        QStringList order;
    };
    const Case cases[] = {
        {"tie in the middle",
         {{"A", 10, 50}, {"B", 12, 61}, {"C", 12, 58}, {"D", 9, 40}},
         {"C", "B", "A", "D"}},
        {"ties for first and for last",
         {{"A", 3, 20}, {"B", 7, 31}, {"C", 3, 19}, {"D", 7, 30}, {"E", 5, 1}},
         {"D", "B", "E", "C", "A"}},
        // Equal keys and equal times: the selection sort's own order stands (the
        // largest key is swapped forward past the tie, which turns the tie round).
        {"full tie", {{"A", 5, 1}, {"B", 5, 1}, {"C", 7, 2}}, {"C", "B", "A"}},
        {"all equal", {{"A", 4, 9}, {"B", 4, 9}, {"C", 4, 9}}, {"A", "B", "C"}},
        {"single entrant", {{"A", 1, 1}}, {"A"}},
    };
    for (const Case& c : cases) {
        SetUpSequence(c.entrants);
        SortRaceResults();
        EXPECT_EQ(RankedNames(), c.order) << c.what;
    }

    SetUpSequence(cases[0].entrants);
    SortRaceResults();
    const double keys[] = {12, 12, 10, 9};
    const double times[] = {58, 61, 50, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SortedResultValues[i], keys[i]);
        EXPECT_EQ(RankKeys[i], keys[i]);
        EXPECT_EQ(RankSecondaryKeys[i], times[i]);
    }
    EXPECT_EQ(FractionalTotalsShown, kFalse);
}

TEST(Ranking, FractionalScoringRanksByWholePartAndFlagsFollowLapTotals)
{
    SetUpSequence({{"A", 25, 100, 0, 25.7}, {"B", 25.5, 90, 0, 25.2}, {"C", 24, 80, 0, 26.1}});
    FractionalLapScoring = kTrue;
    SortRaceResults();
    EXPECT_EQ(RankedNames(), QStringList({"C", "B", "A"}));  // 26, then 25 and 25 by time
    EXPECT_EQ(SortedResultValues[0], 26.0);
    EXPECT_EQ(SortedResultValues[1], 25.0);
    EXPECT_EQ(FractionalTotalsShown, kTrue);  // from B's 25.5 laps

    SetUpSequence({{"A", 25, 100, 0, 25.7}});
    FractionalLapScoring = kTrue;
    SortRaceResults();
    EXPECT_EQ(FractionalTotalsShown, kFalse);  // 25.7 is only the fractional total
}

TEST(Ranking, PointsModeFillsPointsAndKeysFromTheLaps)
{
    // An earlier filling leaves keys for other drivers.
    SetUpSequence({{"Old1", 50, 1}, {"Old2", 40, 1}, {"Old3", 30, 1}});
    SortRaceResults();

    SetUpSequence({{"A", 3, 10, 8}, {"B", 9, 10, 5}, {"C", 6, 10, 7}});
    ShowTotalPoints = kTrue;
    SortRaceResults();
    EXPECT_EQ(RankedNames(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(SortedResultValues[0], 9.0);
    EXPECT_EQ(SortedResultValues[2], 3.0);
    // The points stay in entrant order: they do not move with the keys.
    EXPECT_EQ(RankPoints[0], 8);
    EXPECT_EQ(RankPoints[1], 5);
    EXPECT_EQ(RankPoints[2], 7);
}

TEST(Ranking, FindTieRunEndStaysInsideTheEntries)
{
    PositionsPerHeat = 4;
    RankKeys[0] = 5;
    RankKeys[1] = 5;
    RankKeys[2] = 3;
    RankKeys[3] = 3;
    RankKeys[4] = 3;  // beyond the entries
    EXPECT_EQ(FindTieRunEnd(0), 1);
    EXPECT_EQ(FindTieRunEnd(1), 1);
    EXPECT_EQ(FindTieRunEnd(2), 3);
    EXPECT_EQ(FindTieRunEnd(3), 3);
}

TEST(ResultRows, TheShownRowsGetTheFastestOfAllFound)
{
    RowTimes = {9.5, 8.1, 7.7, 9.9, 6.2, 8.8, 7.7, 9.1, 6.9, 10.4};
    RowPositions = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    RowsFound = 10;
    RowCount = 3;
    SortTimesAscending(0);
    EXPECT_EQ(RowTimes[0], 6.2);
    EXPECT_EQ(RowTimes[1], 6.9);
    EXPECT_EQ(RowTimes[2], 7.7);
    EXPECT_EQ(RowPositions[0], 500);
    EXPECT_EQ(RowPositions[1], 900);
    EXPECT_EQ(RowPositions[2], 300);  // the first of the two equal times
    // Every entry is still there, each time with its position.
    std::vector<std::pair<double, int32_t>> all;
    for (int i = 0; i < 10; ++i)
        all.push_back({RowTimes[i], RowPositions[i]});
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all[3], std::make_pair(7.7, 700));
    EXPECT_EQ(all[9], std::make_pair(10.4, 1000));

    // Fewer rows found than the arrays hold, and RowCount past them: no read beyond.
    RowTimes = {3.0, 1.0};
    RowPositions = {1, 2};
    RowsFound = 5;
    RowCount = 5;
    SortTimesAscending(0);
    EXPECT_EQ(RowPositions, std::vector<int32_t>({2, 1}));
}

TEST(ResultRows, IndexSortOrdersOnlyThePositions)
{
    RowTimes = {1.0, 2.0, 3.0, 4.0};
    RowPositions = {40, 10, 30, 20};
    RowCount = 4;
    SortIndexAscending(1);
    EXPECT_EQ(RowPositions, std::vector<int32_t>({40, 10, 20, 30}));
    SortIndexAscending(0);
    EXPECT_EQ(RowPositions, std::vector<int32_t>({10, 20, 30, 40}));
    EXPECT_EQ(RowTimes, std::vector<double>({1.0, 2.0, 3.0, 4.0}));
}
