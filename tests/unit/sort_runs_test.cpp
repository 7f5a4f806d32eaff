// The sorts' scans and totals on small fixtures, with the worked examples and the
// messages of each sort.
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "sorts/league_totals.h"
#include "setup/handicap_files.h"
#include "sorts/sort_runs.h"
#include "support/results_records.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The figures are text, as they stand in the results file, so a test can write stored values such
// as "1000.000" or an odd lap count such as "7.5" directly. A lane given only driver, car and
// place has 10 laps, a 5.000 average and a 4.500 best lap.
ResultsLane Lane(const QString& driver, const QString& car, int place, const QString& laps = "10",
                 const QString& average = "5.000", const QString& best = "4.500")
{
    ResultsLane l;
    l.driver = driver;
    l.car = car;
    l.place = place;
    l.laps = laps;
    l.average = average;
    l.best = best;
    return l;
}

// Makes a five-minute race in March 2024, inside the date range SetUp opens. The day is padded to
// two digits, so day 1 gives "01/03/2024 10:00". Type, class, heat and track length keep the
// defaults of ResultsSession unless the test changes them.
ResultsSession Race(int day, std::vector<ResultsLane> lanes)
{
    ResultsSession s;
    s.stamp = QStringLiteral("%1/03/2024 10:00").arg(day, 2, 10, QLatin1Char('0'));
    s.raceLength = 5;
    s.raceKind = "MIN";
    s.lanes = std::move(lanes);
    return s;
}

// The sorts take their input from globals and a file on disk, and leave their rows in globals too.
// A test therefore sets filters and options, calls Write, runs a sort and then reads the Row
// tables, which the next run fills anew. folder_ is constructed before SetUp runs, so the values
// SetUp assigns are the ones in force when a test begins.
class SortRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateOrder = 0;
        HeatNumber = 0;
        RangeStartDate = "01/01/2024";
        RangeEndDate = "31/12/2024";
        StartDateFilterSet = kTrue;
        EndDateFilterSet = kTrue;
        // A single blank means no filter. The class league and the driver statistics need a name
        // and refuse a blank one.
        DriverFilter = " ";
        CarFilter = " ";
        CurrentClassName = " ";
        for (int i = 0; i < 8; ++i)
            PositionPoints[i] = int16_t(8 - i);
    }
    // Replaces the whole file at each call, so a test can go on to a new set of sessions without
    // traces of the last one.
    void Write(const std::vector<ResultsSession>& sessions)
    {
        folder_.write("results.txt", ResultsFileBytes(sessions));
        ActiveResultsPath = folder_.file("results.txt");
    }
    TempProgramFolder folder_;
};

TEST_F(SortRunsTest, CommonMessages)
{
    ActiveResultsPath = folder_.file("missing.txt");
    // Without a driver, the class league and the statistics would answer "Driver not defined"
    // instead of the messages in the table.
    DriverFilter = "Ann";
    const std::vector<std::pair<std::function<SortOutcome()>, QString>> runs = {
        {RunLeagueSort, "No Driver's Found"},
        {RunTimeSort, "No Driver's Found"},
        {RunClassLeagueSort, "No Classes Found"},
        {RunConstructorsSort, "No car's Found"},
        {RunDriverStatistics, "Driver Not Found"},
        {RunPositionSort, "No Driver's Found"},
        {[] { return RunLapSort(false); }, "No Driver's Found"},
        {[] { return RunTotalTimeSort(true, false, {}); }, "No Race for Laps Found"},
    };
    for (const auto& [run, emptyMessage] : runs) {
        // Set again on each pass, because the pass before left the path on empty.txt.
        ActiveResultsPath = folder_.file("missing.txt");
        SortOutcome o = run();
        EXPECT_FALSE(o.rows);
        EXPECT_EQ(o.message, "Results File not found");
        EXPECT_EQ(o.title, "Error Detected");
        folder_.write("empty.txt", {});
        ActiveResultsPath = folder_.file("empty.txt");
        o = run();
        EXPECT_EQ(o.message, emptyMessage);
        EXPECT_EQ(o.title, "Sort Error");
    }
    // A folder is no results file.
    ActiveResultsPath = folder_.path();
    EXPECT_EQ(RunLeagueSort().message, "Results File not found");
}

TEST_F(SortRunsTest, LeaguePointsPerEntry)
{
    // Every kind of points gets its own value, so a part that is missing or counted twice shows in
    // the total.
    BestLapBonus = 3;
    BestReactionBonus = 2;
    LapPoints = 2;
    LapPointsDivisor = 5;
    LeadLapPoints = 1;
    MostLeadLapsBonus = 4;
    ResultsSession s = Race(1, {Lane("Ann", "Red", 1, "23"), Lane("Bob", "Blue", 9, "7.5"),
                                Lane("Cy", "Blue", 2, "3")});
    s.maxLeadLaps = 2;
    s.fastest = "4.500";
    s.bestReaction = "0.250";
    s.lanes[0].leadLaps = 2;
    s.lanes[0].reaction = "0.250";
    // Bob equals the race's most lead laps just as Ann does: a tie gives the bonus to both.
    s.lanes[1].leadLaps = 2;
    // Cy's best lap misses the race's fastest of 4.500, and 3 laps do not fill one block of 5.
    // That leaves him the 7 points for second place.
    s.lanes[2].best = "4.600";
    // The small "ann" joins the row of "Ann", which keeps the spelling met first; hence three rows
    // for four entries. With 0 laps this race adds no lap points.
    ResultsSession noMaxl = Race(2, {Lane("ann", "Red", 1, "0")});
    noMaxl.lanes[0].leadLaps = -1;
    Write({s, noMaxl});
    ASSERT_TRUE(RunLeagueSort().rows);
    ASSERT_EQ(RowCount, 3);
    // Ann: 8 place + 8 laps (23 / 5 x 2) + 2 lead + 4 most-lead + 2 reaction + 3 best lap;
    // then 8 place - 1 lead (no MAXL line: no bonus) in the second race.
    EXPECT_EQ(RowDrivers[0], "Ann");
    EXPECT_EQ(RowPoints[0], 27 + 7);
    // Bob: place 9 scores no place points: 2 laps + 2 lead + 4 bonus + 3 best lap.
    EXPECT_EQ(RowPoints[1], 11);
    EXPECT_EQ(RowPoints[2], 7);
    EXPECT_EQ(RowCars[2], "Blue");
}

// Ann's four races score 5, 0, 7 and 7. In best mode the count says how many of the highest scores
// are kept: 3 gives 7 + 7 + 5 = 19. In the other mode it says how many of the lowest are taken
// off: 3 removes 0, 5 and 7 and leaves 7. A negative count keeps nothing in best mode and removes
// nothing in the other, and a best count above the number of races keeps them all.
TEST_F(SortRunsTest, LeagueBestAndWorst)
{
    std::vector<ResultsSession> sessions;
    const int points[] = {5, 0, 7, 7};
    for (int i = 0; i < 4; ++i) {
        ResultsSession s = Race(i + 1, {Lane("Ann", "Red", 1)});
        // First place is made worthless so that the lead laps alone decide each race's score.
        PositionPoints[0] = 0;
        s.lanes[0].leadLaps = points[i];
        sessions.push_back(s);
    }
    LeadLapPoints = 1;
    MostLeadLapsBonus = 0;
    Write(sessions);
    struct Case { int16_t mode; int16_t n; int32_t total; };
    const Case cases[] = {{kTrue, 3, 19}, {kTrue, -1, 0}, {kFalse, 1, 19}, {kFalse, 3, 7},
                          {kFalse, 4, 0}, {kFalse, -2, 19}, {kTrue, 9, 19}};
    for (const Case& c : cases) {
        SelectBestMode = c.mode;
        SelectExcludeCount = c.n;
        ASSERT_TRUE(RunLeagueSort().rows);
        EXPECT_EQ(RowPoints[0], c.total) << c.mode << " " << c.n;
    }
}

// For 8, 2, 5, 9 (sum 24), removing the worst three takes off 2, 5 and 8 and leaves 9, while the
// best two give 9 + 8 = 17. Equal entries are separate: removing one worst from 5, 3, 3 takes a
// single 3 and leaves 8. The last case shows the limit of 1000 in the search for the lowest: from
// 1200 and 3 the first pass takes 3, the second finds nothing under 1000 and takes 1000 itself, so
// 1203 - 3 - 1000 = 200.
TEST(LeagueTotals, WorkedExamples)
{
    struct Case { std::vector<int64_t> entries; bool best; int n; int64_t total; };
    const Case cases[] = {
        {{8, 2, 5, 9}, false, 3, 9},  {{8, 2, 5, 9}, false, 5, 0}, {{8, 2, 5, 9}, true, 2, 17},
        {{8, 2, 5, 9}, true, 6, 24},  {{5, 3, 3}, true, 2, 8},      {{5, 3, 3}, false, 1, 8},
        {{5, 3, 3}, false, 3, 0},     {{5, 3, 3}, false, 5, 0},     {{0, 0}, true, 4, 0},
        {{5, 0, 7}, false, 1, 12},    {{5, 0, 7}, false, 3, 0},     {{5, 0, 7, 7}, true, 3, 19},
        {{1200, 3}, false, 2, 200},
    };
    for (const Case& c : cases) {
        const int64_t total = c.best ? SelectBestTotal(c.entries, c.n) : RemoveWorstTotal(c.entries, c.n);
        EXPECT_EQ(total, c.total) << c.best << " " << c.n;
    }
    // The same functions also work on fractional entries, which lap totals need.
    const std::vector<double> laps = {30, 28, 28};
    EXPECT_EQ(SelectBestTotal(laps, 2), 58);
    EXPECT_EQ(RemoveWorstTotal(laps, 1), 58);
    EXPECT_EQ(RemoveWorstTotal(laps, 3), 0);
    EXPECT_EQ(SelectBestTotal(laps, 1), 30);
}

// The totals equal the passes done one at a time over each row's entries.
TEST(LeagueTotals, MatchThePassesDoneNaively)
{
    // Each pass adds the highest entry above zero and then sets it to zero so the next pass finds
    // another. Zero and negative entries never add anything, and passes beyond the last positive
    // entry add 0.
    auto naiveBest = [](std::vector<double> v, int n) {
        double total = 0;
        for (int p = 0; p < n; ++p) {
            double best = 0;
            int at = 0;
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i] > best) {
                    best = v[i];
                    at = int(i);
                }
            if (!v.empty())
                v[at] = 0;
            total += best;
        }
        return total;
    };
    // Starts from the full sum, and each pass subtracts the lowest entry under 1000 and marks it
    // as used by setting it to 1000. When nothing lies under 1000, the pass subtracts 1000 all the
    // same.
    auto naiveWorst = [](std::vector<double> v, int n) {
        double total = 0;
        for (double x : v)
            total += x;
        for (int p = 0; p < n; ++p) {
            double low = 1000;
            int at = 0;
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i] < low) {
                    low = v[i];
                    at = int(i);
                }
            if (!v.empty())
                v[at] = 1000;
            total -= low;
            // The floor applies after each pass, not once at the end. With no passes it does not
            // apply at all, so a negative sum stays negative.
            if (total < 0)
                total = 0;
        }
        return total;
    };
    // The fixed seed gives the same trials on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    // Holds zero, negatives, a repeated value, and values just under, at and above the limit of
    // 1000. All are multiples of a quarter, which a double holds exactly, so the order of adding
    // cannot disturb the exact comparisons.
    const double pool[] = {0, -3, 5, 5, 7.25, 1000, 1500, 12.5, 999.5, -0.5, 3};
    for (int trial = 0; trial < 2000; ++trial) {
        // Between 0 and 6 entries, so the empty row is tried too. The counts below run from -1 to
        // two more than there are entries.
        std::vector<double> v(rng() % 7);
        for (double& x : v)
            x = pool[rng() % std::size(pool)];
        for (int n = -1; n <= int(v.size()) + 2; ++n) {
            EXPECT_EQ(SelectBestTotal(v, n), n > 0 ? naiveBest(v, n) : 0.0);
            EXPECT_EQ(RemoveWorstTotal(v, n), n > 0 ? naiveWorst(v, n) : naiveWorst(v, 0));
            // The integer version is tested on the same entries cut toward zero: 7.25 becomes 7
            // and -0.5 becomes 0. The naive pass must see the cut values, hence the copy back to
            // doubles.
            std::vector<int64_t> whole(v.size());
            for (size_t i = 0; i < v.size(); ++i)
                whole[i] = int64_t(v[i]);
            std::vector<double> back(whole.begin(), whole.end());
            EXPECT_EQ(double(RemoveWorstTotal(whole, n)), n > 0 ? naiveWorst(back, n) : naiveWorst(back, 0));
        }
    }
}

TEST_F(SortRunsTest, TimeSortModes)
{
    ResultsSession r1 = Race(1, {Lane("Ann", "Red", 1, "10", "5.2", "4.9"), Lane("Bob", "Blue", 2, "9", "5.5", "4.7")});
    ResultsSession r2 = Race(2, {Lane("ANN", "Red", 1, "10", "5.1", "4.7"), Lane("Cy", "Blue", 2, "9", "5.4", "999.000")});
    ResultsSession tp = Race(3, {Lane("Dee", "Red", 1, "10", "5.0", "4.1")});
    tp.type = "TP";
    tp.cap = 1;
    // Eve's 3.0 would be the fastest lap of all, but her race was on a track of another length, so
    // it appears in none of the expected lists.
    ResultsSession other = Race(4, {Lane("Eve", "Red", 1, "10", "5.0", "3.0")});
    other.trackLength = 404;
    Write({r1, r2, tp, other});
    // High enough that no row is cut off in the table of cases; the cut has its own check further
    // down.
    ViewCount = 24;
    // Cy drove 9 laps with no best lap fit to rank: never listed, but counted as left
    // out where nothing else of his key (his driver-heat, himself) is listed.
    struct Case { int16_t mode; Flag tp; std::vector<double> times; int leftOut; };
    const Case cases[] = {
        {0, kFalse, {4.9, 4.7, 4.7}, 1},
        {1, kFalse, {4.7, 4.7}, 1},         // one per driver, capitals joined, first of equal times stays
        {2, kFalse, {4.7, 4.7}, 0},         // lane 1: 4.9 then 4.7; lane 2: 4.7
        {3, kFalse, {4.7, 4.7}, 0},
        {4, kFalse, {4.7}, 0},
        {0, kTrue, {4.9, 4.7, 4.7, 4.1}, 1},  // practice passes "No Handicaps" below
    };
    for (const Case& c : cases) {
        TimeSortMode = c.mode;
        IncludeTimedPractice = c.tp;
        HandicapSelection = 1;
        ASSERT_TRUE(RunTimeSort().rows) << c.mode;
        // Only the first RowCount entries belong to this run, so the rest of the table is not
        // compared.
        EXPECT_EQ(std::vector<double>(RowTimes.begin(), RowTimes.begin() + RowCount), c.times) << c.mode;
        EXPECT_EQ(TimesLeftOut, c.leftOut) << c.mode;
    }
    // By average lap Cy has a time: nothing is left out.
    TimeSortMode = 0;
    TimeSortKind = 1;
    ASSERT_TRUE(RunTimeSort().rows);
    EXPECT_EQ(TimesLeftOut, 0);
    TimeSortKind = 0;
    TimeSortMode = 1;
    IncludeTimedPractice = kFalse;
    ASSERT_TRUE(RunTimeSort().rows);
    EXPECT_EQ(RowDrivers[0], "Ann");
    EXPECT_EQ(RowDrivers[1], "Bob");
    // View count caps the rows listed, not the rows found.
    TimeSortMode = 0;
    ViewCount = 2;
    ASSERT_TRUE(RunTimeSort().rows);
    EXPECT_EQ(RowsFound, 3);
    EXPECT_EQ(RowCount, 2);
    // Reaction times: races only, and no RT line means no entry.
    TimeSortKind = 2;
    EXPECT_EQ(RunTimeSort().message, "No Driver's Found");
}

// Entries that drove laps with no best lap fit to rank are counted and said also when
// no entry has one: the display then opens on an empty list that says how many and why,
// never "No Driver's Found". Entries without laps and without a time stay unfound.
TEST_F(SortRunsTest, BestLapSortCountsEntriesWithNoSureLapWhenNoneHasOne)
{
    // A best lap of 999.500 is as unfit to rank as 1000.000, so Cy counts as left out in the first
    // case. In the second, "Ann" and "ann" are one driver, so two entries make one left out. In
    // the last, no laps were driven, so nothing is left out and the sort reports that it found no
    // one.
    const struct {
        const char* name;
        std::vector<ResultsLane> lanes;
        int16_t mode;
        bool rows;
        int listed;
        int leftOut;
    } cases[] = {
        {"every entry drove laps, none sure",
         {Lane("Ann", "Red", 1, "8", "1000.000", "1000.000"), Lane("Bob", "Blue", 2, "7", "1000.000", "1000.000"),
          Lane("Cy", "Gold", 3, "7", "1000.000", "999.500")},
         0, true, 0, 3},
        {"the same per driver", {Lane("Ann", "Red", 1, "8", "5.0", "1000.000"), Lane("ann", "Red", 2, "7", "5.0", "1000.000")},
         1, true, 0, 1},
        {"one sure beside them",
         {Lane("Ann", "Red", 1, "8", "5.0", "4.5"), Lane("Bob", "Blue", 2, "7", "5.0", "1000.000")}, 0, true, 1, 1},
        {"no laps and no time", {Lane("Ann", "Red", 1, "0", "1000.000", "1000.000")}, 0, false, 0, 0},
    };
    ViewCount = 24;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write({Race(1, c.lanes)});
        TimeSortKind = 0;
        TimeSortMode = c.mode;
        const SortOutcome outcome = RunTimeSort();
        EXPECT_EQ(outcome.rows, c.rows);
        EXPECT_EQ(outcome.message, c.rows ? QString() : QString("No Driver's Found"));
        EXPECT_EQ(RowCount, c.listed);
        if (c.rows) {
            EXPECT_EQ(RowsFound, c.listed);
        }
        EXPECT_EQ(TimesLeftOut, c.leftOut);
    }
    // Reaction times: an entry without one is not "left out for want of a sure lap".
    Write({Race(1, {Lane("Ann", "Red", 1, "8", "1000.000", "1000.000")})});
    TimeSortKind = 2;
    EXPECT_EQ(RunTimeSort().message, "No Driver's Found");
    // TimeSortKind is a global shared with the other tests; 0 puts the best-lap sort back.
    TimeSortKind = 0;
}

// A results file whose every figure is none: the statistics hold none for every time
// (read back as the no-time value), count the entries that drove laps, and the field
// has no average time; the total race time sort gives no total for laps without an
// average time, never laps x 1000.
TEST_F(SortRunsTest, EveryFigureNone)
{
    // 1000.000 is the stored form of no time. Ann drove 8 laps and Bob none, which is why the
    // statistics count one entry, and why the two drivers differ in the total time sort.
    ResultsSession r = Race(1, {Lane("Ann", "Red", 1, "8", "1000.000", "1000.000"),
                                Lane("Bob", "Blue", 2, "0", "1000.000", "1000.000")});
    r.lanes[0].reaction = "1000.000";
    r.fastest = "1000.000";
    r.bestReaction = "1000.000";
    ResultsSession timed = Race(2, {Lane("Ann", "Red", 1, "9", "5.000", "4.500")});
    Write({r});
    DriverFilter = "Ann";
    StatsPeriodMinutes = 5;
    ASSERT_TRUE(RunDriverStatistics().rows);
    EXPECT_TRUE(MaybeTime::FromStored(BestTime).IsNone());
    EXPECT_TRUE(MaybeTime::FromStored(BestAverageTime).IsNone());
    EXPECT_TRUE(MaybeTime::FromStored(BestReactionTime).IsNone());
    EXPECT_TRUE(MaybeTime::FromStored(MinimumFound).IsNone());
    EXPECT_EQ(StatsLapEntries, 1);

    // The blank filter lets Bob in again; with "Ann" the sort would not show his row.
    DriverFilter = " ";
    ASSERT_TRUE(RunTotalTimeSort(true, false, {}).rows);
    ASSERT_EQ(RowCount, 2);
    EXPECT_DOUBLE_EQ(RowLaps[0], 8);
    // A total that is not known is held as NaN, which equals nothing, not even itself, so it needs
    // isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(RowTotalTimes[0]));  // no total: laps with no average time
    EXPECT_EQ(RowTotalTimes[1], 0);             // no laps: nothing to add
    // Another race with an average keeps the total none: part of it is not known.
    Write({r, timed});
    ASSERT_TRUE(RunTotalTimeSort(true, false, {}).rows);
    EXPECT_DOUBLE_EQ(RowLaps[0], 17);
    EXPECT_TRUE(std::isnan(RowTotalTimes[0]));
}

TEST_F(SortRunsTest, ClassLeague)
{
    // DriverFilter is still the blank from SetUp, so the sort has no driver to look for.
    EXPECT_EQ(RunClassLeagueSort().message, "Driver not defined");
    ResultsSession a = Race(1, {Lane("Ann", "Red", 1), Lane("Bob", "Red", 2)});
    ResultsSession b = Race(2, {Lane("Bob", "Red", 1), Lane("ann", "Red", 3)});
    // Small letters on purpose: this race must fall into the same GT row as the first, giving Ann
    // 8 for first place and 6 for third.
    b.cls = "gt";
    ResultsSession c = Race(3, {Lane("Ann", "Red", 3)});
    // Class names are cut to ten characters, so this one is listed as "Open Wheel".
    c.cls = "Open Wheel Racing";
    ResultsSession d = Race(4, {Lane("Ann", "Red", 1)});
    // A timed practice scores no points; otherwise Ann's first place here would add another 8.
    d.type = "TP";
    Write({a, b, c, d});
    DriverFilter = "ann";
    ASSERT_TRUE(RunClassLeagueSort().rows);
    ASSERT_EQ(ClassRowCount, 2);
    EXPECT_EQ(RowClasses[0], "GT");
    EXPECT_EQ(RowPoints[0], 8 + 6);
    EXPECT_EQ(RowClasses[1], "Open Wheel");
    EXPECT_EQ(RowPoints[1], 6);
    SelectExcludeCount = 1;
    SelectBestMode = kTrue;
    ASSERT_TRUE(RunClassLeagueSort().rows);
    EXPECT_EQ(RowPoints[0], 8);
    DriverFilter = "Zed";
    EXPECT_EQ(RunClassLeagueSort().message, "No Classes Found");
}

TEST_F(SortRunsTest, Constructors)
{
    ResultsSession a = Race(1, {Lane("Ann", "Red", 1), Lane("Bob", "red", 2), Lane("Cy", "Blue", 3)});
    Write({a});
    ASSERT_TRUE(RunConstructorsSort().rows);
    ASSERT_EQ(TeamRowCount, 2);
    EXPECT_EQ(RowCars[0], "Red");
    // Cars are joined whatever their capitals: 8 for Ann in Red and 7 for Bob in red.
    EXPECT_EQ(RowPoints[0], 15);
    // Two lanes of one race are two entries of the car, so keeping the best one leaves 8 of the 15
    // points.
    SelectExcludeCount = 1;
    SelectBestMode = kTrue;
    ASSERT_TRUE(RunConstructorsSort().rows);
    EXPECT_EQ(RowPoints[0], 8);
    // Lanes 3 and 4 count the third and fourth CAR lines.
    SelectExcludeCount = 0;
    // The filter has one bit per lane, lane 1 being the lowest: 4 for lane 3 and 8 for lane 4 make
    // 12. Only Cy's Blue remains, and 0 lets all lanes in again.
    LaneFilter = 12;
    ASSERT_TRUE(RunConstructorsSort().rows);
    EXPECT_EQ(RowCars[0], "Blue");
    LaneFilter = 0;
    ResultsSession empty = Race(1, {Lane("Ann", "", 1)});
    Write({empty});
    // Entries without a car name get this message with a capital C, while an empty results file
    // gives "No car's Found".
    EXPECT_EQ(RunConstructorsSort().message, "No Car's Found");
}

// Ann has a won final, a ninth place and a practice run. The practice counts for her best lap and
// best average, with its class, car and lane, but not for wins or points. Ninth place scores
// nothing and counts as not finished, so her points are the 8 of the final.
TEST_F(SortRunsTest, DriverStatistics)
{
    ResultsSession r1 = Race(1, {Lane("Ann", "Red", 1, "20.5", "5.2", "4.9"), Lane("Bob", "Blue", 2, "19", "5.0", "4.7")});
    // Heat 51 marks this race as a final, so Ann's win counts in both TotalWins and FinalWins.
    r1.heat = 51;
    r1.heats = 2;
    r1.lanes[0].leadLaps = 3;
    ResultsSession r2 = Race(2, {Lane("Bob", "Blue", 1, "20", "5.1", "4.8"), Lane("Ann", "Red", 9, "2", "6.0", "5.5")});
    r2.raceLength = 8;
    ResultsSession tp = Race(3, {Lane("ann", "Gold", 1, "30", "4.4", "4.2")});
    tp.type = "TP";
    tp.cls = "Open";
    tp.trackLength = 303;
    Write({r1, r2, tp});
    DriverFilter = "Ann";
    StatsPeriodMinutes = 5;
    ASSERT_TRUE(RunDriverStatistics().rows);
    EXPECT_EQ(TotalWins, 1);
    EXPECT_EQ(FinalWins, 1);
    EXPECT_EQ(NonFinishes, 1);
    EXPECT_EQ(RowPoints[0], 8);
    EXPECT_DOUBLE_EQ(BestTime, 4.2);
    EXPECT_EQ(BestTimeClass, "Open");
    EXPECT_EQ(BestTimeCar, "Gold");
    EXPECT_EQ(BestTimeLane, "1");
    EXPECT_DOUBLE_EQ(BestAverageTime, 4.4);
    // Only races of StatsPeriodMinutes are looked at here, which leaves the 20.5 laps of the
    // five-minute race.
    EXPECT_DOUBLE_EQ(StatsMaxPeriodLaps, 20.5);
    EXPECT_EQ(StatsMaxLeadLaps, 3);
    // The range of averages is the whole field's, not just Ann's: 5.0 is Bob's and 5.2 hers.
    // Neither the 6.0 of the eight-minute race nor the 4.4 of the practice widens it.
    EXPECT_DOUBLE_EQ(MinimumFound, 5.0);
    EXPECT_DOUBLE_EQ(MaximumFound, 5.2);
    DriverFilter = "Zed";
    EXPECT_EQ(RunDriverStatistics().message, "Driver Not Found");
    DriverFilter = "";
    EXPECT_EQ(RunDriverStatistics().message, "Driver not defined");
}

TEST_F(SortRunsTest, PositionsPlaceByPlace)
{
    ResultsSession r1 = Race(1, {Lane("Ann", "Red", 3, "9"), Lane("Bob", "Blue", 1, "10")});
    ResultsSession r2 = Race(2, {Lane("Cy", "Red", 1, "11.5"), Lane("Dee", "Blue", 9)});
    Write({r1, r2});
    // The fill must come before the two choices below, since it clears those as well; the last run
    // of this test relies on that.
    PlacesSelected.fill(kFalse);
    Place1Selected = kTrue;
    Place3Selected = kTrue;
    ASSERT_TRUE(RunPositionSort().rows);
    EXPECT_EQ(RowCount, 4);
    EXPECT_EQ(PlaceEntryCounts[0], 2);
    EXPECT_EQ(PlaceEntryCounts[1], 0);
    EXPECT_EQ(PlaceEntryCounts[2], 1);
    // Rows go place by place: both first places, Bob and Cy, and then Ann's third. Dee's ninth
    // place was not asked for.
    EXPECT_DOUBLE_EQ(RowLaps[0], 10);
    EXPECT_DOUBLE_EQ(RowLaps[1], 11.5);
    EXPECT_DOUBLE_EQ(RowLaps[2], 9);
    // The position is just after the DRV line of the entry.
    const QByteArray bytes = folder_.read("results.txt");
    // RowPositions counts bytes from 1, so taking 1 off gives the offset in the array. The nine
    // bytes before it are "DRV Ann" and its line end, and a reader starting at the position goes
    // on with the rest of the entry.
    EXPECT_EQ(bytes.mid(RowPositions[2] - 1 - 9, 9), QByteArray("DRV Ann\r\n"));
    PlacesSelected.fill(kFalse);
    EXPECT_EQ(RunPositionSort().message, "No Driver's Found");
}

TEST_F(SortRunsTest, LapSortModes)
{
    std::vector<ResultsSession> seq;
    const char* laps[] = {"25.6", "24.3", "25.9", "24.8"};
    for (int h = 1; h <= 4; ++h) {
        ResultsSession s = Race(h, {Lane("Ann", "Red", 1, laps[h - 1])});
        s.heat = h;
        s.heats = 4;
        seq.push_back(s);
    }
    // A single eight-minute race, not part of a sequence. Its 30 laps beat any one heat of Ann's,
    // yet it must stay out of the sequence totals.
    ResultsSession single = Race(9, {Lane("Bob", "Blue", 1, "30")});
    single.raceLength = 8;
    seq.push_back(single);
    Write(seq);
    ASSERT_TRUE(RunLapSort(true).rows);
    EXPECT_DOUBLE_EQ(RowLaps[0], 25.6 + 24.3 + 25.9 + 24.8);
    SegmentedScores = kTrue;
    ASSERT_TRUE(RunLapSort(true).rows);
    EXPECT_EQ(RowCount, 1);
    // Segmented scoring drops the part laps of every heat but the last: 25 + 24 + 25 + 24.8 = 98.8
    // instead of 100.6.
    EXPECT_DOUBLE_EQ(RowLaps[0], 25 + 24 + 25 + 24.8);
    SegmentedScores = kFalse;
    LapSortBestPerRace = kTrue;
    // In this mode the box holds the race length in minutes: 8 finds Bob's race, and 9 finds none
    // and is named in the message.
    SequenceBoxText = "8";
    ASSERT_TRUE(RunLapSort(true).rows);
    EXPECT_EQ(RowDrivers[0], "Bob");
    EXPECT_DOUBLE_EQ(RowLaps[0], 30);
    SequenceBoxText = "9";
    EXPECT_EQ(RunLapSort(true).message, "No 9 Minute Race's Found");
    LapSortBestPerRace = kFalse;
    // With Ann's heats gone, the single race alone does not make a sequence.
    Write({single});
    EXPECT_EQ(RunLapSort(true).message, "No Timed Sequence Race Found");
}

TEST_F(SortRunsTest, TotalRaceTime)
{
    std::vector<ResultsSession> seq;
    const char* laps[] = {"25.6", "24.3", "25.9", "24.8"};
    for (int h = 1; h <= 4; ++h) {
        ResultsSession s = Race(h, {Lane("Ann", "Red", 1, laps[h - 1], "2.000")});
        s.heat = h;
        s.heats = 4;
        seq.push_back(s);
    }
    Write(seq);
    SegmentedScores = kTrue;
    ASSERT_TRUE(RunTotalTimeSort(true, false, {}).rows);
    EXPECT_DOUBLE_EQ(RowLaps[0], 25 + 24 + 25 + 24.8);
    // The time is worked out from the full lap counts even when the scores are segmented: 100.6
    // laps x 2.000 s = 201.2 s beside a score of 98.8 laps.
    EXPECT_DOUBLE_EQ(RowTotalTimes[0], 2 * (25.6 + 24.3 + 25.9 + 24.8));
    EXPECT_EQ(ViewCount, 1);
    SegmentedScores = kFalse;
    EXPECT_EQ(RunTotalTimeSort(false, false, {}).message, "No Driver's Found");
    // All four heats are five-minute races, so a filter of 10 leaves nothing to total.
    RaceLengthFilter = 10;
    EXPECT_EQ(RunTotalTimeSort(true, false, {}).message, "No Driver's Found");
}

TEST_F(SortRunsTest, AutomaticHandicaps)
{
    // The names are shared with other tests, and the first check needs every one of them empty.
    for (auto& n : HandicapNames)
        n.clear();
    EXPECT_EQ(RunAutoHandicapSort(20, false).message, "No Driver's Specified");
    EXPECT_EQ(HandicapCheckFailed, kTrue);
    // "a" and the "A" in the fifth slot are one driver: both slots count, and both get the same
    // handicap.
    HandicapNames[0] = "a";
    HandicapNames[1] = "B";
    HandicapNames[2] = "C";
    HandicapNames[3] = "D";
    HandicapNames[4] = "A";
    EXPECT_EQ(RunAutoHandicapSort(0, false).message, "Laps / Time Not Defined");
    ResultsSession r = Race(1, {Lane("A", "x", 1, "10", "5.00"), Lane("B", "x", 2, "10", "5.40"),
                                Lane("C", "x", 3, "10", "6.00"), Lane("D", "x", 4, "10", "999.000")});
    // B's 0.000 is no time and must not pass for the fastest average. A's slower 5.60 changes
    // nothing, because each driver's best average is the one used.
    ResultsSession r2 = Race(2, {Lane("A", "x", 1, "10", "5.60"), Lane("B", "x", 2, "10", "0.000")});
    Write({r, r2});
    RaceByTime = kFalse;
    HandicapAsStartDelay = kTrue;
    ASSERT_TRUE(RunAutoHandicapSort(20, false).rows);
    EXPECT_EQ(HandicapCount, 5);
    // A start delay is the gap per lap to the slowest driver, times the laps. Over 20 laps against
    // C's 6.00, A gets (6.00 - 5.00) x 20 = 20 s and B gets (6.00 - 5.40) x 20 = 12 s.
    EXPECT_EQ(HandicapValues[0], 20);
    EXPECT_EQ(HandicapValues[1], 12);
    EXPECT_EQ(HandicapValues[2], 0);
    EXPECT_EQ(HandicapValues[3], 0);
    EXPECT_EQ(HandicapValues[4], 20);
    // C's 0 is the slowest driver's, D's is for want of a time: only D is named, once
    // the best laps are taken as well.
    EXPECT_EQ(HandicapsWithoutTime, QSet<QString>{"D"});
    EXPECT_EQ(HandicapsWithoutTimeNote(), "H/Cap 0 for D: no sure average lap");
    // D's lane has a best lap of 4.500 by default, so once best laps count he has a time and the
    // note is empty.
    UseBestTimes = kTrue;
    ASSERT_TRUE(RunAutoHandicapSort(20, false).rows);
    EXPECT_EQ(HandicapsWithoutTime, QSet<QString>{});
    EXPECT_EQ(HandicapsWithoutTimeNote(), QString());
    UseBestTimes = kFalse;
    HandicapAsStartDelay = kFalse;
    ASSERT_TRUE(RunAutoHandicapSort(20, false).rows);
    // The delays are turned into laps at 5.5 s a lap and rounded to the nearest: 20 / 5.5 = 3.6
    // gives 4, and 12 / 5.5 = 2.2 gives 2.
    EXPECT_EQ(HandicapValues[0], 4);
    EXPECT_EQ(HandicapValues[1], 2);
    // The length is now in minutes, so 5 means 300 s. A gains 1.00 s a lap on C, which over 55
    // laps makes the 55 s used below.
    RaceByTime = kTrue;
    ASSERT_TRUE(RunAutoHandicapSort(5, false).rows);
    EXPECT_EQ(HandicapValues[0], 10);  // 300 / 5.5 = 54.5 -> 55 laps; 55 s / 5.5
}

}  // namespace
