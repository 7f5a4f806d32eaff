/*
 * Checks generated heat sequences against written-out tables and against rules that hold over many
 * field sizes. The sequence lives in shared globals, so the order of calls matters: SetUpEntrants,
 * then CheckScheme, which must accept the scheme, and only then the generation. GenerateHeats
 * fills the whole HeatTable, while BuildSequencePositions, RotateHeat, AssignHeatLanes and the
 * fill functions take the same sequence step by step. Places count from zero, lanes first and
 * marshals after them, and a HeatTable cell holds an entrant's index or a marker for no driver.
 */
#include "sequences/heat_generation.h"
#include "sequences/sequence_model.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>
#include <vector>

namespace {

// One row of the table: the setup and the heats expected from it. The heats list may stop early,
// as nine on four in scheme 3 gives 3 of 9 heats, so heatCount is stated separately.
struct HeatTableCase {
    const char* name;
    int scheme;
    int entrants;
    int lanes;
    std::vector<int> laneOrder;          // empty: entrants 1 to lanes in name order
    std::vector<QStringList> heats;      // the first heats of the sequence, place by place
    int heatCount;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of the bytes
// of the struct.
void PrintTo(const HeatTableCase& c, std::ostream* os) { *os << c.name; }

QStringList Row(std::initializer_list<const char*> names)
{
    QStringList row;
    for (const char* n : names)
        row << QString::fromLatin1(n);
    return row;
}

// Scheme 5 empty places are held as empty cells; the heat names show "No Driver".
QStringList AsShown(QStringList row)
{
    for (QString& s : row)
        if (s == "(empty)")
            s = "No Driver";
    return row;
}

const std::vector<HeatTableCase>& Cases()
{
    // With lane order 2, 1, 3, 4, scheme 1 gives each place the entrant one earlier in name order,
    // Ann wrapping to Eve: Bob, Ann, Cat, Dan, Eve becomes Ann, Eve, Bob, Cat, Dan. Scheme 6 moves
    // on by a lane-count block: ten on four needs three heats, the last with Ivy, Jon and two
    // empty lanes. Scheme 5 rotates two groups apart: with six on four, Ann, Bob and Eve share
    // lanes 1 and 2 and the first marshal place, and Cat, Dan and Fay share the rest.
    static const std::vector<HeatTableCase> cases = {
        {"FiveOnFourScheme1", 1, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}), Row({"Eve", "Ann", "Bob", "Cat", "Dan"}),
          Row({"Dan", "Eve", "Ann", "Bob", "Cat"}), Row({"Cat", "Dan", "Eve", "Ann", "Bob"}),
          Row({"Bob", "Cat", "Dan", "Eve", "Ann"})}, 5},
        {"FiveOnFourScheme2", 2, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}), Row({"Eve", "Ann", "Bob", "Cat", "Dan"}),
          Row({"Dan", "Eve", "Ann", "Bob", "Cat"}), Row({"Cat", "Dan", "Eve", "Ann", "Bob"}),
          Row({"Bob", "Cat", "Dan", "Eve", "Ann"})}, 5},
        {"SchemeBelowOneRotatesAsScheme2", 0, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}), Row({"Eve", "Ann", "Bob", "Cat", "Dan"}),
          Row({"Dan", "Eve", "Ann", "Bob", "Cat"})}, 5},
        {"Scheme1FollowsNameOrder", 1, 5, 4, {2, 1, 3, 4},
         {Row({"Bob", "Ann", "Cat", "Dan", "Eve"}), Row({"Ann", "Eve", "Bob", "Cat", "Dan"}),
          Row({"Eve", "Dan", "Ann", "Bob", "Cat"}), Row({"Dan", "Cat", "Eve", "Ann", "Bob"}),
          Row({"Cat", "Bob", "Dan", "Eve", "Ann"})}, 5},
        {"FiveOnFourScheme3", 3, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}), Row({"Dan", "Eve", "Bob", "Cat", "Ann"}),
          Row({"Cat", "Ann", "Eve", "Bob", "Dan"}), Row({"Bob", "Dan", "Ann", "Eve", "Cat"}),
          Row({"Eve", "Cat", "Dan", "Ann", "Bob"})}, 5},
        {"FiveOnFourScheme4", 4, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}), Row({"Bob", "Cat", "Dan", "Eve", "Ann"}),
          Row({"Cat", "Dan", "Eve", "Ann", "Bob"}), Row({"Dan", "Eve", "Ann", "Bob", "Cat"}),
          Row({"Eve", "Ann", "Bob", "Cat", "Dan"})}, 5},
        {"NineOnFourScheme3", 3, 9, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy"}),
          Row({"Gus", "Fay", "Ivy", "Hal", "Ann", "Eve", "Dan", "Cat", "Bob"}),
          Row({"Dan", "Eve", "Bob", "Cat", "Gus", "Ann", "Hal", "Ivy", "Fay"})}, 9},
        {"TenOnFourScheme6", 6, 10, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon"}),
          Row({"Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Ann", "Bob", "Cat", "Dan"}),
          Row({"Ivy", "Jon", "No Driver", "No Driver", "Ann", "Bob", "Cat", "Dan", "Eve",
               "Fay"})}, 3},
        {"FourOnFourScheme6", 6, 4, 4, {}, {Row({"Ann", "Bob", "Cat", "Dan"})}, 1},
        {"SixOnFourScheme5", 5, 6, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve", "Fay"}),
          Row({"Eve", "Ann", "Fay", "Cat", "Bob", "Dan"}),
          Row({"Bob", "Eve", "Dan", "Fay", "Ann", "Cat"})}, 3},
        {"FiveOnFourScheme5", 5, 5, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve"}),
          Row({"Eve", "Ann", "No Driver", "Cat", "Bob"}),
          Row({"Bob", "Eve", "Dan", "No Driver", "Ann"})}, 3},
        {"FourOnFourScheme5", 5, 4, 4, {},
         {Row({"Ann", "Bob", "Cat", "Dan"}), Row({"Cat", "Dan", "Ann", "Bob"})}, 2},
        {"NineOnSixScheme5", 5, 9, 6, {},
         {Row({"Ann", "Bob", "Cat", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy"}),
          Row({"Hal", "Ann", "Bob", "No Driver", "Dan", "Eve", "Cat", "Gus", "Fay"}),
          Row({"Gus", "Hal", "Ann", "Ivy", "No Driver", "Dan", "Bob", "Cat", "Eve"}),
          Row({"Cat", "Gus", "Hal", "Fay", "Ivy", "No Driver", "Ann", "Bob", "Dan"}),
          Row({"Bob", "Cat", "Gus", "Eve", "Fay", "Ivy", "Hal", "Ann", "Dan"})}, 5},
    };
    return cases;
}

// GoogleTest builds a new fixture for each case, so the folder and the recorder exist before the
// body runs and last until it ends.
class HeatTables : public ::testing::TestWithParam<HeatTableCase> {
protected:
    TempProgramFolder folder;
    MessageRecorder messages;
};

TEST_P(HeatTables, GenerateTheWorkedHeats)
{
    const HeatTableCase& c = GetParam();
    SetUpEntrants(c.entrants, c.lanes, c.laneOrder);
    ASSERT_TRUE(CheckScheme(c.scheme));
    GenerateHeats();
    EXPECT_EQ(HeatCount, c.heatCount);
    EXPECT_EQ(PositionsPerHeat, c.entrants);
    // Runs over the listed heats, not HeatCount, because a case may list only the first few.
    for (size_t h = 0; h < c.heats.size(); ++h)
    {
        // Scheme 6 shows its "No Driver" entrant (cell 104); scheme 5 leaves the place
        // empty (105) and its heat names show "No Driver".
        const QStringList row = HeatRow(static_cast<int>(h));
        EXPECT_EQ(c.scheme == 5 ? AsShown(row) : row, c.heats[h]) << "heat " << h + 1;
    }
    EXPECT_EQ(ManualTrackCount, SequenceLanes);
    // Whoever has no lane is a marshal: nine entrants on four lanes leave five.
    EXPECT_EQ(ManualMarshalCount, c.entrants - SequenceLanes);
    // Nothing is written past the sequence's heats.
    for (int p = 0; p < kHeatTablePlaces; ++p)
        EXPECT_EQ(HeatTable[p][HeatCount], kEmptyCell);
}

using SplitHeatNames = HeatTables;

// The split scheme's heat names, as the race window takes them heat by heat.
TEST_P(SplitHeatNames, MatchTheWorkedHeats)
{
    const HeatTableCase& c = GetParam();
    SetUpEntrants(c.entrants, c.lanes, c.laneOrder);
    ASSERT_TRUE(CheckScheme(c.scheme));
    BuildSequencePositions();
    FillGroupNames();
    QStringList first;
    for (int q = 0; q < c.entrants; ++q)
        first << HeatDriverNames[q];
    EXPECT_EQ(first, c.heats[0]);
    // Pass h turns heat h + 1 into heat h + 2, so the first pass rotates from index 0, assigns
    // lanes for index 1 and compares with heats[1]. Writing the bound as h + 1 < size avoids
    // subtracting from an unsigned size.
    for (size_t h = 0; h + 1 < c.heats.size(); ++h) {
        RotateHeat(static_cast<int>(h));
        AssignHeatLanes(static_cast<int>(h + 1));
        FillSplitHeatNames();
        QStringList names;
        for (int q = 0; q < c.entrants; ++q)
            names << HeatDriverNames[q];
        EXPECT_EQ(names, c.heats[h + 1]) << "heat " << h + 2;
    }
}

// Keeps the scheme 5 rows only, since the step-by-step test fills names with the split scheme's
// own functions.
std::vector<HeatTableCase> SplitCases()
{
    std::vector<HeatTableCase> split;
    for (const auto& c : Cases())
        if (c.scheme == 5)
            split.push_back(c);
    return split;
}

// GoogleTest accepts only letters, digits and underscores here and wants no duplicates, so a new
// row needs a unique name without spaces.
std::string CaseName(const ::testing::TestParamInfo<HeatTableCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Schemes, HeatTables, ::testing::ValuesIn(Cases()), CaseName);
// SplitHeatNames is an alias of the HeatTables class, but the macros register suites by the
// written name, so this suite needs its own cases.
INSTANTIATE_TEST_SUITE_P(Schemes, SplitHeatNames, ::testing::ValuesIn(SplitCases()), CaseName);

// Over a sequence of schemes 1 to 4 every entrant holds every place exactly once.
TEST(HeatGeneration, EveryEntrantHoldsEveryPlaceOnce)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    for (int scheme = 1; scheme <= 4; ++scheme) {
        // 53 is the largest field that fits: eight lanes plus 45 marshals. With 50 entrants the
        // lane loop starts at 5, and with 54 it would not run at all.
        for (int n = 2; n <= 53; ++n) {
            // The check counts 45 marshal slots.
            for (int lanes = std::max(2, n - 45); lanes <= 8 && lanes <= n; ++lanes) {
                // Reverse the lanes so that slot order and name order differ.
                std::vector<int> order;
                for (int i = lanes; i >= 1; --i)
                    order.push_back(i);
                SetUpEntrants(n, lanes, order);
                ASSERT_TRUE(CheckScheme(scheme)) << n << " on " << lanes;
                GenerateHeats();
                ASSERT_EQ(HeatCount, n);
                // Counts how often an entrant, the first index, holds a place, the second index.
                std::vector<std::vector<int>> seen(n, std::vector<int>(n, 0));
                for (int h = 0; h < n; ++h) {
                    for (int p = 0; p < n; ++p) {
                        const int cell = HeatTable[p][h];
                        // Must stop the test before the count below, because a marker for no
                        // driver would index outside seen.
                        ASSERT_TRUE(cell >= 0 && cell < n)
                            << "scheme " << scheme << ", " << n << " on " << lanes;
                        ++seen[cell][p];
                    }
                }
                for (int e = 0; e < n; ++e) {
                    for (int p = 0; p < n; ++p) {
                        // The n heats of n places fill exactly as many cells as there are entrant
                        // and place pairs, so a pair held twice means that another is missed.
                        ASSERT_EQ(seen[e][p], 1) << "scheme " << scheme << ", " << n
                                                 << " on " << lanes << ", entrant " << e
                                                 << ", place " << p;
                    }
                }
            }
        }
    }
}

TEST(HeatGeneration, Scheme3StrideAboveFifteenEntrants)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    SetUpEntrants(16, 4);
    ASSERT_TRUE(CheckScheme(3));
    BuildSequencePositions();
    // The ranks go up in steps of four and start again one higher once they would pass 16: 1, 5,
    // 9, 13, then 2, 6 and so on.
    const std::vector<int> expected = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(RotationRanks[c], expected[c]) << c;
}

TEST(HeatGeneration, RotateHeatWithTheLastHeatIndexChangesNothing)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    SetUpEntrants(5, 4);
    ASSERT_TRUE(CheckScheme(2));
    BuildSequencePositions();
    // Five entrants have heats 0 to 4, so column 5 is the one a rotation from heat 4 would write.
    // The value 77 is a marker that shows such a write.
    for (int c = 0; c < 5; ++c)
        HeatPlaceCodes[c][5] = 77;
    RotateHeat(4);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(HeatPlaceCodes[c][5], 77);
}

// A smaller sequence generated after a larger one leaves no cell of the larger.
TEST(HeatGeneration, StartsFromEmptyCells)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    SetUpEntrants(10, 4);
    ASSERT_TRUE(CheckScheme(2));
    GenerateHeats();
    SetUpEntrants(5, 4);
    ASSERT_TRUE(CheckScheme(2));
    GenerateHeats();
    for (int p = 0; p < kHeatTablePlaces; ++p) {
        for (int h = 0; h < kHeatTableHeats; ++h) {
            // The first sequence filled ten places in ten heats; after the second only the five by
            // five corner may hold entrants.
            if (p >= 5 || h >= 5) {
                ASSERT_EQ(HeatTable[p][h], kEmptyCell) << p << "," << h;
            }
        }
    }
}

// Seven entrants on seven lanes: group 1 has three lanes and a fourth member that
// is nobody; the lane that member takes shows "No Driver" and its cell stays empty.
TEST(HeatGeneration, SplitSchemeSevenOnSevenLanes)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    SetUpEntrants(7, 7);
    ASSERT_TRUE(CheckScheme(5));
    EXPECT_EQ(StartDriverCount, 3);
    EXPECT_EQ(SecondGroupLanes, 4);
    EXPECT_EQ(HeatCount, 4);
    GenerateHeats();
    EXPECT_EQ(AsShown(HeatRow(0)), Row({"Ann", "Bob", "Cat", "Dan", "Eve", "Fay", "Gus"}));
    // Starts at the second heat, because in the first all seven entrants are on the lanes, as the
    // row above shows.
    for (int h = 1; h < 4; ++h) {
        int empty = 0;
        for (int p = 0; p < 7; ++p) {
            const int cell = HeatTable[p][h];
            ASSERT_TRUE(cell == kEmptyCell || (cell >= 0 && cell < 7));
            empty += cell == kEmptyCell;
        }
        // The member that is nobody has left group 1's marshal place for a lane.
        EXPECT_EQ(empty, 1) << "heat " << h + 1;
    }
}

TEST(HeatGeneration, SplitHeatHandicapsInAHandicapRace)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    SetUpEntrants(5, 4);
    for (int i = 0; i < 5; ++i)
        SequenceDriverHandicaps[i] = QString::number(10 * (i + 1));
    // Replaces Eve's 50 with a fraction to check the conversion to a whole number: 2.5 must arrive
    // as 2.
    SequenceDriverHandicaps[4] = QStringLiteral("2.5");
    ASSERT_TRUE(CheckScheme(5));
    DriverHandicapRace = kTrue;
    BuildSequencePositions();
    FillGroupNames();
    RotateHeat(0);
    AssignHeatLanes(1);
    // The marker 99 tells places that are written from those left alone: the empty lane must
    // become 0, while Bob's marshal place must still hold 99.
    HeatDriverHandicaps.fill(99);
    FillSplitHeatNames();
    // Eve Ann | No Driver Cat | Bob (marshals get no handicap)
    EXPECT_EQ(HeatDriverHandicaps[0], 2);
    EXPECT_EQ(HeatDriverHandicaps[1], 10);
    EXPECT_EQ(HeatDriverHandicaps[2], 0);
    EXPECT_EQ(HeatDriverHandicaps[3], 30);
    EXPECT_EQ(HeatDriverHandicaps[4], 99);
    EXPECT_EQ(HeatCarNames[2], QString());
    // The flag is a global that later tests in the same process would see. The checks after it is
    // set are EXPECTs, which do not leave the test early, so a failed one still reaches this
    // reset.
    DriverHandicapRace = kFalse;
}

}  // namespace
