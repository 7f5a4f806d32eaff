// The race position, total race time, driver laps and summary displays' logic: their
// orderings, cell texts, grid places, the rows read from a results file, the export
// files and the list printout.
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/csv_line.h"
#include "displays/display_common.h"
#include "displays/display_rows.h"
#include "displays/export_window.h"
#include "displays/laps_display.h"
#include "displays/list_printout.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/total_time_display.h"
#include "files/text_items.h"
#include "results/results_scan.h"
#include "sequences/sequence_model.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/results_records.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <random>

namespace {

// Checks the logic behind the result displays by filling the shared row columns (names, cars,
// laps, times), running an ordering, cell, grid, export or printout function on them, and
// comparing what comes out. The row columns, filters and layout flags are globals, so a test sets
// what it needs before the call, and SetUp puts back the ones that a previous test may have left
// changed. Two derived fixtures build results-file bytes instead and let the program's own readers
// fill the rows. Exports get their dialog's reply from a responder, and printouts go to a recorder
// whose texts and lines are looked up afterwards.
class Displays2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 0 prints the day first and 1 the month first. The printout test that ends with 1 would
        // otherwise change the dates of tests run after it in the same process.
        DateOrder = 0;
        ClearResultRows();
        LaneNames = {"Red", "White", "Blue", "Yellow", "Green", "Black", "Orange", "Purple", ""};
        SetExportResponder({});
        // The grid test leaves the full-screen flag set, so both layout flags start from the small
        // window layout here.
        FullScreenLayout = kFalse;
        ScreenAtLeast1024 = kFalse;
    }
    // The responder is a global too; it is cleared here so that a reply set by one test does not
    // answer an export made elsewhere.
    void TearDown() override { SetExportResponder({}); }

    // Rows of names, laps and total times (cars "Car " + name).
    void TotalsRows(const std::vector<std::tuple<QString, double, double>>& rows)
    {
        RowCount = int32_t(rows.size());
        GrowRows(RowDrivers, rows.size());
        GrowRows(RowCars, rows.size());
        RowLaps.assign(rows.size(), 0);
        RowTotalTimes.assign(rows.size(), 0);
        for (size_t i = 0; i < rows.size(); ++i) {
            RowDrivers[i] = std::get<0>(rows[i]);
            // The car is derived from the driver, so a check after an ordering can tell whether
            // the columns of a row moved together.
            RowCars[i] = "Car " + std::get<0>(rows[i]);
            RowLaps[i] = std::get<1>(rows[i]);
            RowTotalTimes[i] = std::get<2>(rows[i]);
        }
    }
    // Place-group rows of names, laps and time texts.
    void GroupRows(const std::vector<std::tuple<QString, double, QString>>& rows)
    {
        const size_t n = rows.size();
        RowCount = int32_t(n);
        // Sizes the text columns to n, so that indexes 0 to n - 1 exist in each of them when the
        // rows are ordered, even for columns the caller gives no value.
        for (auto* v : {&RowDates, &RowClasses, &RowPlaceWords, &RowTimeTexts})
            v->assign(n, QString());
        GrowRows(RowDrivers, n);
        GrowRows(RowCars, n);
        RowLaps.assign(n, 0);
        PositionAverageTimes.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            RowDrivers[i] = std::get<0>(rows[i]);
            RowCars[i] = "Car " + std::get<0>(rows[i]);
            RowLaps[i] = std::get<1>(rows[i]);
            RowTimeTexts[i] = std::get<2>(rows[i]);
            // The number is parsed from the row's own time text ("9.5" gives 9.5), so text and
            // number agree whichever of the two an ordering compares.
            PositionAverageTimes[i] = ParseNumber(std::get<2>(rows[i]));
        }
    }
    // Reads the current row order back as driver names. n must not exceed the size of the driver
    // column.
    QStringList Drivers(int n) const
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << RowDrivers[i];
        return out;
    }

    // These members are built before SetUp and destroyed after TearDown, so the folder, the
    // message recorder and the clock cover the whole of a test.
    TempProgramFolder folder_;
    MessageRecorder messages_;
    // Day 31 cannot be a month, so day-first and month-first dates come out visibly different:
    // 31/12/2026 against 12/31/2026.
    FixedWallClock clock_{2026, 12, 31, 18, 5};
};

// The plain selection sort of the Parts over keys, the first best kept on ties.
template <typename Better>
std::vector<int> PlainSelection(std::vector<double> keys, Better better)
{
    // Each tag is the original index of the row now at that place, and is swapped along with its
    // key. The keys are a copy, so the caller's list stays in its original order and can still be
    // looked up by tag.
    std::vector<int> tags(keys.size());
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i] = int(i);
    for (size_t i = 0; i < keys.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < keys.size(); ++j)
            if (better(keys[j], keys[best]))
                best = j;
        // The best row is swapped into place, not shifted in, so equal rows can change their
        // order. Keys 5, 5, 7 with the larger better: 7 swaps with the first 5, and the tags
        // become 2, 1, 0, where a stable sort would give 2, 0, 1. The orderings are held to
        // exactly this result.
        std::swap(keys[i], keys[best]);
        std::swap(tags[i], tags[best]);
    }
    return tags;
}

// ---- Orderings ----

TEST_F(Displays2, OrderingsGiveThePlainSelectionSortsPermutation)
{
    // A fixed seed makes a failing round repeatable. The engine's numbers are set by the C++
    // standard and are reduced with %, so they do not depend on a library's own distributions.
    std::mt19937 random(1214);
    for (int round = 0; round < 200; ++round) {
        const int n = int(random() % 30) + 1;
        std::vector<double> laps(n), times(n);
        std::vector<std::tuple<QString, double, QString>> group;
        std::vector<std::tuple<QString, double, double>> totals;
        for (int i = 0; i < n; ++i) {
            // Only four lap values (0 to 3) and three times (9.0, 9.5, 10.0) for up to 30 rows, so
            // ties are frequent; the order of ties is what tells a selection sort from other
            // sorts.
            laps[i] = double(random() % 4);
            times[i] = 9.0 + double(random() % 3) / 2;
            group.emplace_back(QString::number(i), laps[i], FormatDecimal(times[i], 3));
            totals.emplace_back(QString::number(i), laps[i], times[i]);
        }
        // The drivers are named by their original index, so tags turned into text can be compared
        // directly with the names read from the rows.
        auto names = [&](const std::vector<int>& tags) {
            QStringList out;
            for (int t : tags)
                out << QString::number(t);
            return out;
        };
        const auto more = [](double a, double b) { return a > b; };
        const auto less = [](double a, double b) { return a < b; };

        GroupRows(group);
        OrderGroupByLaps(0, n);
        ASSERT_EQ(Drivers(n), names(PlainSelection(laps, more))) << round;
        // The rows are filled afresh before each ordering: it works in place, and where ties land
        // depends on the order it started from.
        GroupRows(group);
        OrderGroupByTime(0, n);
        ASSERT_EQ(Drivers(n), names(PlainSelection(times, less))) << round;
        TotalsRows(totals);
        OrderLapRows();
        ASSERT_EQ(Drivers(n), names(PlainSelection(laps, more))) << round;

        // Total race time: laps first, then every run of equal laps by its times.
        TotalsRows(totals);
        // The lap ordering has to come first, since the tie step works on neighbouring rows with
        // equal laps.
        reorder_laps();
        SortLapTies();
        std::vector<int> tags = PlainSelection(laps, more);
        for (size_t i = 0; i < tags.size();) {
            // last is the final index of the run, inclusive. With laps in the order 3, 3, 1 the
            // first run is 0 to 1, and the next one starts at 2.
            size_t last = i;
            while (last + 1 < tags.size() && laps[tags[last + 1]] == laps[tags[i]])
                ++last;
            std::vector<double> run;
            for (size_t k = i; k <= last; ++k)
                run.push_back(times[tags[k]]);
            const std::vector<int> order = PlainSelection(run, less);
            // order holds indexes within the run, so i is added to reach the tags. The result is
            // collected apart first, because writing into tags at once would overwrite entries
            // still to be read.
            std::vector<int> sorted;
            for (int o : order)
                sorted.push_back(tags[i + o]);
            std::copy(sorted.begin(), sorted.end(), tags.begin() + i);
            i = last + 1;
        }
        ASSERT_EQ(Drivers(n), names(tags)) << round;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(RowCars[i], "Car " + RowDrivers[i]);
    }
}

TEST_F(Displays2, TheOrderingsOfThePartsExamples)
{
    // C with 7 laps swaps with A, which lands last: C, B, A. Without a better row to swap in, as
    // in the next pair, the tied rows stay as they were.
    GroupRows({{"A", 5, "9.5"}, {"B", 5, "9.5"}, {"C", 7, "9.5"}});
    OrderGroupByLaps(0, 3);
    EXPECT_EQ(Drivers(3), QStringList({"C", "B", "A"}));
    GroupRows({{"A", 5, "9.5"}, {"B", 5, "9.5"}});
    OrderGroupByLaps(0, 2);
    EXPECT_EQ(Drivers(2), QStringList({"A", "B"}));
    // The same swap by time: 9.0 is the smallest and trades places with the first 9.5. The time
    // text has to travel with its driver.
    GroupRows({{"A", 0, "9.5"}, {"B", 0, "9.5"}, {"C", 0, "9.0"}});
    OrderGroupByTime(0, 3);
    EXPECT_EQ(Drivers(3), QStringList({"C", "B", "A"}));
    EXPECT_EQ(RowTimeTexts[0], "9.0");
    TotalsRows({{"A", 5, 0}, {"C", 5, 0}, {"B", 7, 0}});
    OrderLapRows();
    EXPECT_EQ(Drivers(3), QStringList({"B", "C", "A"}));
    // No ties here, so the times play no part: 52 swaps with 40, then 47 with 40, which gives B,
    // C, A although B has the longest time.
    TotalsRows({{"A", 40, 1}, {"B", 52, 9}, {"C", 47, 5}});
    reorder_laps();
    SortLapTies();
    EXPECT_EQ(Drivers(3), QStringList({"B", "C", "A"}));

    // The 52-lap pair at the top, in the middle and at the bottom.
    const std::vector<std::vector<std::tuple<QString, double, double>>> lists = {
        {{"Slow", 52, 1250.40}, {"Fast", 52, 1249.87}, {"X", 40, 1}},
        {{"Y", 60, 1}, {"Slow", 52, 1250.40}, {"Fast", 52, 1249.87}, {"Z", 40, 1}},
        {{"Y", 60, 1}, {"Slow", 52, 1250.40}, {"Fast", 52, 1249.87}},
    };
    for (const auto& rows : lists) {
        TotalsRows(rows);
        reorder_laps();
        SortLapTies();
        // Y with 60 laps stays above the pair where it is in the list, so the pair then starts at
        // row 1 instead of row 0.
        const int first = RowDrivers[0] == "Y" ? 1 : 0;
        EXPECT_EQ(RowDrivers[first], "Fast");
        EXPECT_EQ(RowDrivers[first + 1], "Slow");
        EXPECT_EQ(RowTotalTimes[first], 1249.87);
        // The tie's end is the index of its last row, not the one after it. The first two lists
        // have a row with fewer laps below the pair; in the third the pair ends the list, so the
        // search must also stop at the last row.
        EXPECT_EQ(FindLapTieEnd(first), first + 1);
    }
}

// ---- Cell texts and layout ----

TEST_F(Displays2, CellTextsKeepTheirLeadingBlanks)
{
    struct Case {
        QString got;
        const char* want;
    };
    // The number of leading blanks differs between the cell kinds and does not fall by one for
    // each added figure, so whole strings are compared. A race time is laps times the average,
    // such as 25 x 9.876 = 246.900. Position and total laps show decimals only when they are not
    // whole, while the driver laps cell has two decimals even for 7.
    const Case cases[] = {
        {PositionTimeCell("9.876"), "    9.876"},
        {PositionTimeCell("10.25"), "  10.25"},
        {PositionTimeCell("100.5"), " 100.5"},
        {PositionLapsCell(25.5), "  25.50"},
        {PositionLapsCell(25), "  25"},
        {PositionLapsCell(7), "   7"},
        {PositionLapsCell(120), " 120"},
        {PositionRaceTimeCell(25, 9.876), " 246.900"},
        {PositionRaceTimeCell(2, 9.5), "   19.000"},
        {PositionRaceTimeCell(1, 9.5), "     9.500"},
        // The no-time value: no time, never 1000 or laps times it.
        {PositionTimeCell("1000.000"), "    -"},
        {PositionTimeCell("999.5"), "    -"},
        {PositionRaceTimeCell(8, 1000), "     -"},
        {PositionRaceTimeCell(0, 1000), "     0.000"},
        {TotalsLapsCell(7), "    7"},
        {TotalsLapsCell(42), "  42"},
        {TotalsLapsCell(120), " 120"},
        {TotalsLapsCell(25.5), "  25.50"},
        {TotalsTimeCell(9.5), "      9.50"},
        {TotalsTimeCell(59.12), "    59.12"},
        {TotalsTimeCell(754.3), "  754.30"},
        {TotalsTimeCell(1234.56), " 1234.56"},
        {LapsCell(1003), "1003.00"},
        {LapsCell(142), "  142.00"},
        {LapsCell(42.5), "    42.50"},
        {LapsCell(7), "      7.00"},
        {PlaceWord(1), "First"},
        {PlaceWord(8), "Eighth"},
        {PlaceWord(9), "Timeout"},
        {PlaceWord(0), " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.want));
}

TEST_F(Displays2, GridPlacesOfTheParts)
{
    struct Case {
        Flag full;
        Flag wide;
        int rows;
        int top;
        int height;
    };
    // Total race time: view counts.
    for (const Case& c : {Case{kTrue, kTrue, 5, 4225, 2010}, Case{kTrue, kTrue, 40, 100, 10260},
                          Case{kFalse, kFalse, 3, 2415, 1110}, Case{kFalse, kFalse, 25, 120, 5700}}) {
        // A grid shorter than its area is centred in it. Full screen, 5 rows: 100 + (10260 - 2010)
        // / 2 = 4225. In the window, 3 rows: 120 + (5700 - 1110) / 2 = 2415. The long lists fill
        // the area and sit at its top.
        FullScreenLayout = c.full;
        ScreenAtLeast1024 = c.wide;
        const GridPlace g = TotalsGridPlaceFor(c.rows);
        EXPECT_EQ(g.top, c.top) << c.rows;
        EXPECT_EQ(g.height, c.height) << c.rows;
    }
    // Driver laps: row counts.
    for (const Case& c : {Case{kTrue, kFalse, 6, 3070, 2340}, Case{kTrue, kFalse, 30, 100, 8280},
                          Case{kTrue, kTrue, 30, 100, 10260}}) {
        // Centred the same way, within 8280 below 1024 pixels: 100 + (8280 - 2340) / 2 = 3070 for
        // 6 rows.
        FullScreenLayout = c.full;
        ScreenAtLeast1024 = c.wide;
        const GridPlace g = LapsGridPlaceFor(c.rows);
        EXPECT_EQ(g.top, c.top) << c.rows;
        EXPECT_EQ(g.height, c.height) << c.rows;
    }
    // Race positions: rows shown with the heading row, 16 at most on a 640-pixel screen.
    FullScreenLayout = kFalse;
    // Five of the 16 possible rows are free, and half of their height goes above the grid: 5 x 270
    // / 2 = 675. At 16 rows or more nothing is free, and the top is the one passed in.
    const GridPlace eleven = PositionGridPlace(11, 240);
    EXPECT_EQ(eleven.height, 11 * 270 + 35);
    EXPECT_EQ(eleven.top, 240 + 675);
    EXPECT_EQ(PositionGridPlace(30, 240).height, 16 * 270 + 35);
    EXPECT_EQ(PositionGridPlace(30, 240).top, 240);
    // Full screen: 25 rows of 330 at most from 1024 pixels, 19 below.
    FullScreenLayout = kTrue;
    ScreenAtLeast1024 = kTrue;
    // Full screen starts from 100 and not from the 240 passed in. 19 of the 25 rows are free: 19 x
    // 330 / 2 = 3135.
    EXPECT_EQ(PositionGridPlace(6, 240).top, 100 + 3135);
    EXPECT_EQ(PositionGridPlace(6, 240).height, 6 * 330 + 35);
    EXPECT_EQ(PositionGridPlace(40, 240).height, 25 * 330 + 35);
    ScreenAtLeast1024 = kFalse;
    EXPECT_EQ(PositionGridPlace(40, 240).height, 19 * 330 + 35);
    // Below 1024 pixels the centring counts from 19 rows, so 18 rows leave one free: 330 / 2 =
    // 165.
    EXPECT_EQ(PositionGridPlace(18, 240).top, 100 + 165);
    // Summary: 22 rows 6240, from 23 the designed height.
    EXPECT_EQ(SummaryGridHeight(22), 6240);
    EXPECT_EQ(SummaryGridHeight(23), 6210);
}

// ---- Race positions read from a results file ----

// Entry positions of the DRV items of bytes, in file order.
std::vector<int32_t> DriverPositions(const QByteArray& bytes)
{
    // Walks the items with the same reader type the program uses, so the positions are in the
    // program's own terms and need no offsets worked out by hand. The position is asked right
    // after the Read that returned the DRV item, before the reader moves on.
    ItemReader reader(bytes);
    std::vector<int32_t> out;
    while (!reader.AtEnd()) {
        if (reader.Read().startsWith("DRV"))
            out.push_back(int32_t(EntryFilePosition(reader)));
    }
    return out;
}

// Writes a results file of two sessions and sets up the globals as they stand once places 1 and 3
// are chosen, ready for BuildPositionRows. The entries are grouped by place, and the counts per
// place tell where one group ends and the next begins.
class PositionFile : public Displays2 {
protected:
    void SetUp() override
    {
        Displays2::SetUp();
        ResultsSession a;
        a.stamp = "17/12/2023 10:30";
        a.cls = "GT";
        // The names and cars are in mixed case because reading is expected to tidy them: "ann
        // smith" becomes "Ann Smith". Cid came second, a place that is not chosen, so he must not
        // appear in the rows.
        a.lanes = {{"ann smith", "corvexa", 1, "10", {}, "", "9.500", "9.100"},
                   {"BJORN", "mako", 3, "25.5", {}, "", "9.876", "9.200"},
                   {"Cid", "Zed", 2, "10", {}, "", "9.000", "8.800"}};
        ResultsSession b;
        b.stamp = "18/12/2023 11:00";
        b.cls = "F1";
        b.lanes = {{"Dee", "Vix", 1, "12", {}, "", "9.000", "8.900"},
                   {"Eve", "Ora", 3, "7", {}, "", "9.900", "9.300"}};
        QByteArray bytes = ResultsFileBytes({a, b});
        // Replaced in the finished bytes, so that the file holds one byte for the accented letter.
        // The replacement is as long as the original, five bytes, and nothing after it moves.
        bytes.replace("BJORN", "Bj\xf6rn");  // a name stored in Windows-1252
        folder_.write("results.txt", bytes);
        ActiveResultsPath = folder_.file("results.txt");
        // In file order: 0 Ann, 1 Bjorn, 2 Cid, 3 Dee, 4 Eve. The positions must be taken from the
        // final bytes, as an entry is found again by its position.
        const std::vector<int32_t> drv = DriverPositions(bytes);
        // Places 1 and 3 ticked: the firsts Ann and Dee, the thirds Bjorn and Eve.
        RowPositions = {drv[0], drv[3], drv[1], drv[4], 0};
        // Index 0 is place 1 and index 2 is place 3. Two entries each split the position list into
        // rows 0 to 1 and rows 2 to 3.
        PlaceEntryCounts.fill(0);
        PlaceEntryCounts[0] = 2;
        PlaceEntryCounts[2] = 2;
        // One more than the four entries, for the closing 0 in the position list. A build lowers
        // the count to the rows it read.
        RowCount = 5;
        ViewCount = 30;
        PositionSortOrder = 0;
    }
};

TEST_F(PositionFile, ReadsThePlacesGroupedAndOrdered)
{
    ASSERT_TRUE(BuildPositionRows());
    ASSERT_EQ(RowCount, 4);
    EXPECT_EQ(RowsFound, 4);
    // The order is within each place only: Dee with 12 laps comes before Ann with 10, but Bjorn's
    // 25.5 laps do not lift him above the firsts.
    EXPECT_EQ(Drivers(4), QStringList({"Dee", "Ann Smith", QString::fromUtf8("Bj\xc3\xb6rn"), "Eve"}));
    EXPECT_EQ(RowPlaceWords[0], "First");
    EXPECT_EQ(RowPlaceWords[2], "Third");
    EXPECT_EQ(RowCars[1], "Corvexa");
    EXPECT_EQ(RowClasses[0], "F1");
    EXPECT_EQ(RowDates[1], "17/12/2023 10:30");
    EXPECT_EQ(RowLaps[2], 25.5);
    EXPECT_EQ(RowTimeTexts[2], "9.876");
    // The race time is laps times the average time: 12 x 9.000 = 108.000 and 25.5 x 9.876 =
    // 251.838. Laps are bare numbers, the other fields are quoted with their leading blanks kept,
    // and the name read from one-byte text is written as UTF-8.
    EXPECT_EQ(PositionsCsv(),
              QByteArray("\"Dates\",\"Drivers\",\"Cars\",\"Positions\",\"Average Times\",\"Lap Qty\",\"Race Time\"\r\n"
                         "\"18/12/2023 11:00\",\"Dee\",\"Vix\",\"First\",\"    9.000\",12,\" 108.000\"\r\n"
                         "\"17/12/2023 10:30\",\"Ann Smith\",\"Corvexa\",\"First\",\"    9.500\",10,\"   95.000\"\r\n"
                         "\"17/12/2023 10:30\",\"Bj\xc3\xb6rn\",\"Mako\",\"Third\",\"    9.876\",25.5,\" 251.838\"\r\n"
                         "\"18/12/2023 11:00\",\"Eve\",\"Ora\",\"Third\",\"    9.900\",7,\"   69.300\"\r\n"));
}

TEST_F(PositionFile, BestTimesAndLapsAsSecondaryOrder)
{
    PositionSortOrder = 1;
    ASSERT_TRUE(BuildPositionRows());
    EXPECT_EQ(Drivers(4), QStringList({"Dee", "Ann Smith", QString::fromUtf8("Bj\xc3\xb6rn"), "Eve"}));
    // With best times chosen, the time text holds the best time (8.900) while the average column
    // keeps the average (9.0). Code that reads one of them must not take it for the other.
    EXPECT_EQ(RowTimeTexts[0], "8.900");
    EXPECT_EQ(PositionAverageTimes[0], 9.0);
    PositionSortOrder = 2;
    // The first build left the count at the rows it read, so it is set back to the five slots,
    // closing 0 included, before building again.
    RowCount = 5;
    ASSERT_TRUE(BuildPositionRows());
    EXPECT_EQ(Drivers(4), QStringList({"Dee", "Ann Smith", QString::fromUtf8("Bj\xc3\xb6rn"), "Eve"}));
}

TEST_F(PositionFile, AnEntryNoLongerInTheFileEndsTheReadingWithFewerRows)
{
    RowPositions[1] = 999999;  // Dee's entry moved: not met again
    ASSERT_TRUE(BuildPositionRows());
    ASSERT_EQ(RowCount, 3);
    // The group's count falls along with the rows, so the counts still add up to the row count (1
    // + 2 = 3) and the thirds are not taken for firsts.
    EXPECT_EQ(PlaceEntryCounts[0], 1);
    EXPECT_EQ(Drivers(3), QStringList({"Ann Smith", QString::fromUtf8("Bj\xc3\xb6rn"), "Eve"}));
}

TEST_F(PositionFile, AMissingFileGivesNoRows)
{
    ActiveResultsPath = folder_.file("gone.txt");
    EXPECT_FALSE(BuildPositionRows());
    // The count was 5 before the call; it has to drop to 0 on failure too, or a display would go
    // on showing rows that were not read.
    EXPECT_EQ(RowCount, 0);
}

// ---- Exports ----

TEST_F(Displays2, TotalsAndLapsExportFiles)
{
    TotalsRows({{"Ann", 25.5, 251.838}, {"Bob", 7, 69.3}});
    ShowTeams = kFalse;
    // Here laps and times are plain numbers without padding or rounding, so 25.5 stays 25.5. The
    // laps export below writes laps as quoted text with two decimals instead.
    EXPECT_EQ(TotalsCsv(), QByteArray("\"Drivers\",\"Laps\",\"TotalTimes\"\r\n"
                                      "\"Ann\",25.5,251.838\r\n\"Bob\",7,69.3\r\n"));
    // With teams shown, both the heading and the values of the first column change from drivers to
    // cars.
    ShowTeams = kTrue;
    EXPECT_EQ(TotalsCsv(), QByteArray("\"Cars\",\"Laps\",\"TotalTimes\"\r\n"
                                      "\"Car Ann\",25.5,251.838\r\n\"Car Bob\",7,69.3\r\n"));

    LapSortBestPerRace = kFalse;
    SelectedRecordStamp = " 17/12/2023 10:30 ";
    RowClasses = {"Gt"};
    // The stamp is trimmed and split after the date; the time keeps the blank before it. The date
    // and class lines belong to a single record, so the best-per-race export below leaves them
    // out.
    EXPECT_EQ(LapsCsv(), QByteArray("\"Record Date\",\"17/12/2023\",\" 10:30\"\r\n"
                                    "\"Class Found\",\"Gt\"\r\n"
                                    "\"Drivers\",\"Laps\"\r\n"
                                    "\"Ann\",\"25.50\"\r\n\"Bob\",\"7.00\"\r\n"));
    LapSortBestPerRace = kTrue;
    EXPECT_EQ(LapsCsv(), QByteArray("\"Drivers\",\"Laps\"\r\n\"Ann\",\"25.50\"\r\n\"Bob\",\"7.00\"\r\n"));
}

TEST_F(Displays2, ExportsThroughTheDialog)
{
    TotalsRows({{"Ann", 10, 100}});
    ShowTeams = kFalse;
    // OK unchanged: the proposal in the program folder.
    SetExportResponder([](const QString&) { return ExportReply{ExportReply::Action::Ok, {}}; });
    EXPECT_TRUE(RunExport("totals.csv", TotalsCsv, nullptr));
    // The expected bytes are made again from the same rows. That works because exporting does not
    // change them.
    EXPECT_EQ(folder_.read("totals.csv"), TotalsCsv());
    // A name typed without a folder goes into the program folder, its case kept.
    SetExportResponder([](const QString&) { return ExportReply{ExportReply::Action::Ok, "Mine.CSV"}; });
    EXPECT_TRUE(RunExport("totals.csv", TotalsCsv, nullptr));
    EXPECT_TRUE(folder_.exists("Mine.CSV"));
    // Cancel and the close box write nothing.
    for (auto action : {ExportReply::Action::Cancel, ExportReply::Action::Close}) {
        SetExportResponder([action](const QString&) { return ExportReply{action, {}}; });
        EXPECT_FALSE(RunExport("other.csv", TotalsCsv, nullptr));
        EXPECT_FALSE(folder_.exists("other.csv"));
    }
    // A failed write keeps the old file.
    SetExportResponder([](const QString&) { return ExportReply{ExportReply::Action::Ok, {}}; });
    // Three rows instead of one make the new content differ from the file already written, so a
    // partial or complete overwrite would show in the comparison.
    TotalsRows({{"Ann", 10, 100}, {"Bob", 10, 100}, {"Cid", 10, 100}});
    const QByteArray old = folder_.read("totals.csv");
    {
        // 16 bytes is less than the heading line alone, so the write must fail. The limit ends
        // with this block, before the old file is read back.
        FileSizeLimit limit(16);
        EXPECT_FALSE(RunExport("totals.csv", TotalsCsv, nullptr));
    }
    EXPECT_EQ(folder_.read("totals.csv"), old);
    // Exactly one box for the whole test: the successful exports, Cancel and the close box must
    // not have raised any.
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Unable to Create File");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

// ---- Summary ----

class SummaryFile : public Displays2 {
protected:
    // Builds six sessions: one single race, a sequence of three heats and a sequence of two
    // finals, each group on a day of its own so that date filters can pick it out. The filters are
    // then opened, as they are globals that another test may have narrowed.
    void SetUp() override
    {
        Displays2::SetUp();
        ResultsSession single;
        single.stamp = "01/03/2024 10:00";
        single.cls = "gt";
        single.raceLength = 10;
        single.raceKind = "LPS";
        single.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.500"}, {"Bob", "B", 2, "10", {}, "", "5.000", "4.500"}, {"Cid", "C", 3, "10", {}, "", "5.000", "4.500"}, {"Dee", "D", 4, "10", {}, "", "5.000", "4.500"}};
        std::vector<ResultsSession> all{single};
        for (int h = 1; h <= 3; ++h) {
            ResultsSession s = single;
            s.stamp = QStringLiteral("02/03/2024 1%1:00").arg(h);
            s.heat = h;
            s.heats = 3;
            s.raceLength = 5;
            s.raceKind = "MIN";
            // Only the second heat has a cap, which makes it the one row listed as "Trk H/C Race
            // ".
            s.cap = h == 2 ? 2 : std::optional<int>();
            all.push_back(s);
        }
        for (int h = 1; h <= 2; ++h) {
            ResultsSession s = single;
            s.stamp = QStringLiteral("03/03/2024 1%1:00").arg(h);
            // Heats above 50 are finals: 51 and 52 list as final 1 and final 2. A heat of exactly
            // 50 is a final on its own, without a number.
            s.heat = 50 + h;
            s.heats = 2;
            s.cls = "GT";
            all.push_back(s);
        }
        bytes_ = ResultsFileBytes(all);
        IncludeRaces = kTrue;
        IncludeTimedPractice = kFalse;
        IncludeFreePractice = kFalse;
        HeatSelect = 0;
        SequencesOnly = kFalse;
        AllTrackLengths = kFalse;
        TrackLength = 303;
        ClassFilterSet = kFalse;
        CurrentClassName = " ";
        StartDateFilterSet = kFalse;
        EndDateFilterSet = kFalse;
    }
    // Starts a new reader at the beginning of bytes_, so a test can change filters or bytes and
    // scan again. Part of the result comes back in the list and part in the global row columns,
    // which describe the latest scan.
    SummaryList Scan()
    {
        ItemReader reader(bytes_);
        return ReadSummaryRecords(reader);
    }
    QStringList Column(const SummaryList& s, const std::vector<QString>& v) const
    {
        // Summary rows count from 1 and index 0 is not a row, so a column needs at least
        // SummaryRowCount + 1 entries.
        QStringList out;
        for (int i = 1; i <= s.SummaryRowCount; ++i)
            out << v[i];
        return out;
    }
    QByteArray bytes_;
};

TEST_F(SummaryFile, EverySessionOnce)
{
    // Arbitrary values that a scan would be unlikely to leave by chance; they are checked at the
    // end. The scan numbers sequences by its own count: the three heats are 1, the finals 2, and
    // the single race gets blanks.
    SequenceFound = 7;
    HeatCount = 9;
    const SummaryList s = Scan();
    ASSERT_EQ(s.SummaryRowCount, 6);
    EXPECT_EQ(s.SummaryTrackMismatch, kFalse);
    EXPECT_EQ(Column(s, s.SummarySeqNumbers),
              QStringList({"     ", "     1", "     1", "     1", "     2", "     2"}));
    EXPECT_EQ(Column(s, s.SummaryHeatTexts),
              QStringList({"", "     1", "     2", "     3", " 1  Final", " 2  Final"}));
    EXPECT_EQ(Column(s, s.SummaryRaceLengths),
              QStringList({" 10  Laps", " 5  Mins", " 5  Mins", " 5  Mins", " 10  Laps", " 10  Laps"}));
    EXPECT_EQ(Column(s, RowSessionTypes), QStringList({"    Race", "    Race", "Trk H/C Race ", "    Race",
                                                        "    Race", "    Race"}));
    EXPECT_EQ(Column(s, RowClasses), QStringList({"gt", "gt", "gt", "gt", "GT", "GT"}));
    // Positions of the REC items, from 1.
    EXPECT_EQ(RowPositions[1], 1);
    // The stored position counts from 1 and a QByteArray from 0, hence the - 1. The 20 bytes are
    // "REC " and the 16 characters of the stamp.
    EXPECT_EQ(bytes_.mid(RowPositions[2] - 1, 20), QByteArray("REC 02/03/2024 11:00"));
    // The shared sequence state is left alone.
    EXPECT_EQ(SequenceFound, 7);
    EXPECT_EQ(HeatCount, 9);
}

TEST_F(SummaryFile, SequencesOnlyListsEachSequenceWithItsHeats)
{
    SequencesOnly = kTrue;
    const SummaryList s = Scan();
    ASSERT_EQ(s.SummaryRowCount, 2);
    // One row stands for a whole sequence and shows how many heats it has, 3 and 2. The single
    // race belongs to no sequence and drops out.
    EXPECT_EQ(Column(s, s.SummaryHeatTexts), QStringList({"     3", " 2  Final"}));
    EXPECT_EQ(Column(s, s.SummarySeqNumbers), QStringList({"     1", "     2"}));
}

TEST_F(SummaryFile, FiltersOfFinalsDatesAndClass)
{
    HeatSelect = 1;
    // 1 keeps just the two finals; 2 keeps the rest, the single race and the three heats.
    EXPECT_EQ(Scan().SummaryRowCount, 2);
    HeatSelect = 2;
    EXPECT_EQ(Scan().SummaryRowCount, 4);
    HeatSelect = 0;
    StartDateFilterSet = kTrue;
    RangeStartDate = "02/03/2024";
    EndDateFilterSet = kTrue;
    RangeEndDate = "02/03/2024";
    SummaryList s = Scan();
    // Start and end are the same day and both count as inside, so the three heats of that day
    // remain whatever their hour.
    ASSERT_EQ(s.SummaryRowCount, 3);
    // The first sequence started out of range still counts: the final is number 2.
    StartDateFilterSet = kFalse;
    RangeEndDate = "03/03/2024";
    RangeStartDate = "03/03/2024";
    StartDateFilterSet = kTrue;
    s = Scan();
    ASSERT_EQ(s.SummaryRowCount, 2);
    EXPECT_EQ(s.SummarySeqNumbers[1], "     2");
    // A date that is no date excludes while a date filter is set.
    RangeStartDate = "not a date";
    EXPECT_EQ(Scan().SummaryRecordsFound, kFalse);
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    // Class in capitals after ProperName, the filter left as typed.
    ClassFilterSet = kTrue;
    CurrentClassName = "GT";
    // "gt" and "GT" both match, so the six sessions are found again. The comparison must work on a
    // copy, as the filter text is checked afterwards to be unchanged.
    EXPECT_EQ(Scan().SummaryRowCount, 6);
    EXPECT_EQ(CurrentClassName, "GT");
    CurrentClassName = "F1";
    EXPECT_EQ(Scan().SummaryRecordsFound, kFalse);
}

TEST_F(SummaryFile, SingleFinalsAndTrackLengths)
{
    ResultsSession single;
    single.stamp = "04/03/2024 10:00";
    single.heat = 50;
    single.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.500"}};
    ResultsSession big = single;
    // With size1 set, 100 marks the lone final, where 50 does so otherwise. Both list as "Final"
    // without a sequence number.
    big.size1 = true;
    big.heat = 100;
    ResultsSession other = single;
    other.heat.reset();
    other.trackLength = 400;
    bytes_ = ResultsFileBytes({single, big, other});
    SummaryList s = Scan();
    ASSERT_EQ(s.SummaryRowCount, 3);
    EXPECT_EQ(Column(s, s.SummaryHeatTexts), QStringList({"   Final", "   Final", ""}));
    EXPECT_EQ(Column(s, s.SummarySeqNumbers), QStringList({"     ", "     ", "     "}));
    // A file whose last record has another track length is still listed.
    EXPECT_EQ(s.SummaryTrackMismatch, kFalse);
    bytes_ = ResultsFileBytes({other});
    // With the 400 record alone, nothing in the file fits the chosen length of 303, and that is
    // what the mismatch flag reports. Accepting any track length clears it again.
    EXPECT_EQ(Scan().SummaryTrackMismatch, kTrue);
    AllTrackLengths = kTrue;
    EXPECT_EQ(Scan().SummaryTrackMismatch, kFalse);
}

TEST_F(SummaryFile, ExportAndPrintout)
{
    const SummaryList s = Scan();
    const QByteArray csv = SummaryCsv(s);
    EXPECT_TRUE(csv.startsWith("\"Date\",\"Class\",\"Seq No.\",\"Type\",\"Heat(s)\",\"Race Length\"\r\n"
                               "\"01/03/2024 10:00\",\"gt\",\"     \",\"    Race\",\"\",\" 10  Laps\"\r\n"))
        << csv.toStdString();
    // One line end for the heading and one for each of the six sessions.
    EXPECT_EQ(csv.count("\r\n"), 7);

    PrintRecorder printer;
    // After a landscape printout the summary still prints on the portrait page its
    // rows are counted for.
    ASSERT_TRUE(PrintListJob(PositionsPrintout({}), nullptr));
    ASSERT_EQ(printer.Last().Orientations(), QList<PageOrientation>({PageOrientation::Landscape}));
    ASSERT_TRUE(PrintListJob(SummaryPrintout(s), nullptr));
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(job.pages, 1);
    EXPECT_EQ(job.Orientations(), QList<PageOrientation>({PageOrientation::Portrait}));
    const PrintCall* info = job.FindText("Sort Information");
    // FindText gives a null pointer when the text was not printed, so the test has to stop here
    // before reading its place.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->x, 4000);
    EXPECT_EQ(info->y, 4550 + 200);
    EXPECT_TRUE(job.FindText(" Heat No"));
}

// ---- Printouts ----

std::vector<std::vector<QString>> GridOf(int n, const QString& laps = "  10")
{
    // The seven cells follow the column order of the positions export: date, driver, car, place,
    // average time, laps, race time. The drivers are D0, D1 and so on, so that the rows on a page
    // can be counted.
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"17/12/2023 10:30", QString("D%1").arg(i), "Car", "First", "    9.500", laps, "   95.000"});
    return rows;
}

int RowsOnPage(const RecordedPrintJob& job, int page)
{
    int n = 0;
    for (const QString& t : job.Texts(page))
        n += QRegularExpression("^D\\d+$").match(t).hasMatch() ? 1 : 0;
    return n;
}

TEST_F(Displays2, PositionPrintoutPages)
{
    struct Case {
        int rows;
        int viewCount;
        int pages;
        int lastPageRows;
    };
    // The first page holds 16 rows and the next one 30, so 47 rows need a third page for the last:
    // 16 + 30 + 1. Exactly 16 rows still open a second page with no rows on it. The view count
    // includes the heading row, so a view of 11 prints only 10 of 25 rows.
    for (const Case& c : {Case{0, 30, 1, 0}, Case{16, 30, 2, 0}, Case{17, 30, 2, 1}, Case{47, 60, 3, 1},
                          Case{25, 11, 1, 10}}) {
        PrintRecorder printer;
        ViewCount = int16_t(c.viewCount);
        ASSERT_TRUE(PrintListJob(PositionsPrintout(GridOf(c.rows)), nullptr));
        const RecordedPrintJob& job = printer.Last();
        ASSERT_EQ(job.pages, c.pages) << c.rows;
        EXPECT_EQ(RowsOnPage(job, c.pages), c.lastPageRows) << c.rows;
        EXPECT_EQ(job.Orientations().first(), PageOrientation::Landscape);
        if (c.pages > 1) {
            EXPECT_EQ(RowsOnPage(job, 1), 16);
            // Later pages print the column headings again along with the page number, so each can
            // be read on its own.
            const QStringList last = job.Texts(c.pages);
            EXPECT_TRUE(last.contains("Page Number = "));
            EXPECT_TRUE(last.contains(QString(" %1").arg(c.pages)));
            EXPECT_TRUE(last.contains("Race Laps"));
        }
    }
}

TEST_F(Displays2, PositionPrintoutBoxAndColumns)
{
    ViewCount = 30;
    SelectedSequenceNumber = 3;
    // Lane filter 9 prints an extra "Even Lanes" line; the box grows by 150 for it, and the sort
    // information below moves down by as much.
    for (int lane : {0, 9}) {
        LaneFilter = int16_t(lane);
        PrintRecorder printer;
        std::vector<std::vector<QString>> rows = GridOf(1, "   7");
        rows.push_back(GridOf(1, "  42")[0]);
        rows.push_back(GridOf(1, " 120")[0]);
        ASSERT_TRUE(PrintListJob(PositionsPrintout(rows), nullptr));
        const RecordedPrintJob& job = printer.Last();
        const int bottom = lane == 0 ? 4700 : 4850;
        EXPECT_EQ(job.FindText("Sort Information")->y, bottom + 200);
        EXPECT_EQ(job.FindText("3")->x, 9000);
        EXPECT_EQ(job.FindText("Seq Number")->y, 3850);
        // Laps line up on the right: each further figure starts the text 100 further left, 10650,
        // 10550 and 10450.
        EXPECT_EQ(job.FindText("   7")->x, 10650);
        EXPECT_EQ(job.FindText("  42")->x, 10550);
        EXPECT_EQ(job.FindText(" 120")->x, 10450);
        EXPECT_EQ(job.FindText("Average Time")->x, 8700);
        EXPECT_EQ(job.FindText("View Printed on 31/12/2026 18:05")->x, 5500);
        // The box is drawn as separate lines in no assumed order, so its bottom edge is searched
        // for among the recorded lines.
        bool boxBottom = false;
        for (const PrintCall& l : job.Calls(PrintCallKind::Line))
            boxBottom = boxBottom || (l.x == 6000 && l.y == bottom && l.x2 == 10500 && l.y2 == bottom);
        EXPECT_TRUE(boxBottom);
        if (lane == 9) {
            EXPECT_TRUE(job.FindText("Even Lanes"));
        }
    }
    DateOrder = 1;
    PrintRecorder printer;
    ASSERT_TRUE(PrintListJob(PositionsPrintout({}), nullptr));
    EXPECT_TRUE(printer.Last().FindText("View Printed on 12/31/2026 18:05"));
}

TEST_F(Displays2, LapsAndTotalsPrintouts)
{
    struct Case {
        int rows;
        int pages;
    };
    ShowTeams = kFalse;
    LapSortBestPerRace = kFalse;
    SelectedSequenceNumber = 2;
    RowClasses = {"Gt"};
    SelectedRecordStamp = "17/12/2023 10:30";
    // A page takes 27 rows. As with the positions, a page that is exactly full opens another one,
    // so 27 rows print on two pages and 26 on one.
    for (const Case& c : {Case{27, 2}, Case{28, 2}, Case{26, 1}}) {
        std::vector<std::tuple<QString, double, double>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.emplace_back(QString("D%1").arg(i), 5, 50);
        TotalsRows(rows);
        PrintRecorder printer;
        ASSERT_TRUE(PrintListJob(LapsPrintout(), nullptr));
        const RecordedPrintJob& job = printer.Last();
        EXPECT_EQ(job.pages, c.pages) << c.rows;
        EXPECT_EQ(RowsOnPage(job, 1), std::min(c.rows, 27));
        EXPECT_EQ(job.Orientations().first(), PageOrientation::Portrait);
        EXPECT_EQ(job.FindText("Sort Information")->y, 4750 + 300);
        EXPECT_EQ(job.FindText("Date Record = 17/12/2023")->x, 5500);
        EXPECT_EQ(job.FindText("Class Name Found = Gt")->x, 1500);
        EXPECT_EQ(job.FindText("5.00")->x, 6100);
    }
    // Laps and total times line up at their decimal points (a whole number ends there),
    // however many figures they have.
    TotalsRows({{"Ann", 878.7, 1251.838}, {"Bob", 830.91, 251.8}, {"Cat", 232, 51}, {"Dan", 7, 5.126},
                {"Eve", 25.5, 0}});
    PrintRecorder printer;
    ASSERT_TRUE(PrintListJob(TotalsPrintout(), nullptr));
    const RecordedPrintJob& job = printer.Last();
    // Measures on a job of its own, so that nothing is added to the one under test. The font must
    // be the one the columns are printed in, or the computed places of the points would be off.
    RecordingPrintSurface measure(std::make_shared<RecordedPrintJob>());
    measure.SetFont({"Times New Roman", 11});
    const auto pointX = [&](const QString& text) {
        const PrintCall* c = job.FindText(text);
        EXPECT_TRUE(c) << text.toStdString();
        // The point lies at the start of the text plus the width of what stands before it. Without
        // a point, section returns the whole text, so "232" counts to its end. A missing text has
        // already failed the check and gives 0, so the others are still compared.
        return c ? c->x + measure.TextWidth(text.section(QLatin1Char('.'), 0, 0)) : 0;
    };
    const int lapsPoint = pointX("878.7");
    EXPECT_GT(lapsPoint, 7000);  // within the laps column
    EXPECT_LT(lapsPoint, 9000);
    for (const char* laps : {"830.91", "232", "7", "25.5"})
        EXPECT_NEAR(pointX(laps), lapsPoint, 1) << laps;
    // Times are rounded to two decimals when printed, so 1251.838 is looked up as "1251.84" and
    // 5.126 as "5.13". Laps are printed as they are.
    const int timePoint = pointX("1251.84");
    EXPECT_GT(timePoint, 9000);  // within the time column
    EXPECT_LT(timePoint, 11000);
    for (const char* time : {"251.80", "51.00", "5.13", "0.00"})
        EXPECT_NEAR(pointX(time), timePoint, 1) << time;
    EXPECT_EQ(job.FindText("Ann")->x, 5500);
    EXPECT_LT(job.FindText("Heats")->y, job.FindText("Seq Number")->y);
    EXPECT_EQ(job.FindText("Lapvane Total Race Time Sort")->x, 4500);
}

TEST_F(Displays2, SummaryPrintoutPages)
{
    // A page takes 29 rows, and a full one opens a second page, so 28 is the largest list that
    // prints on one.
    for (const auto& [rows, pages] : {std::pair{29, 2}, std::pair{30, 2}, std::pair{28, 1}}) {
        SummaryList list;
        // Drops the rows of the previous round and leaves one blank entry for index 0, since the
        // summary counts its rows from 1.
        RowDates.assign(1, QString());
        RowClasses.assign(1, QString());
        RowSessionTypes.assign(1, QString());
        for (int i = 1; i <= rows; ++i) {
            // Here the date column carries the D names that RowsOnPage counts, as the summary has
            // no driver column.
            RowDates.push_back(QString("D%1").arg(i));
            RowClasses.push_back("Gt");
            RowSessionTypes.push_back("    Race");
            list.SummarySeqNumbers.push_back("     ");
            list.SummaryHeatTexts.push_back("");
            list.SummaryRaceLengths.push_back("");
        }
        list.SummaryRowCount = rows;
        PrintRecorder printer;
        ASSERT_TRUE(PrintListJob(SummaryPrintout(list), nullptr));
        const RecordedPrintJob& job = printer.Last();
        EXPECT_EQ(job.pages, pages) << rows;
        EXPECT_EQ(RowsOnPage(job, 1), std::min(rows, 29));
        EXPECT_EQ(job.Orientations().first(), PageOrientation::Portrait);
    }
}

TEST_F(Displays2, ALostPrinterLeavesAMessage)
{
    PrintRecorder printer;
    printer.failBegin = true;
    // The printer fails as the job begins. The caller learns it from the false result, and the
    // user from the single message box.
    EXPECT_FALSE(PrintListJob(TotalsPrintout(), nullptr));
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Printer Not Available");
}

TEST_F(Displays2, CertificateTexts)
{
    struct Case {
        int16_t sequence;  // the sequence number, or the minutes per race
        Flag bestPerRace;
        const char* achievement;
    };
    const Case cases[] = {
        {3, kFalse, "has recorded the most laps in Seq  3"},
        {10, kTrue, "has recorded the most laps in  10 Mins"},
        // Every sequence ("All" in the sort): no sequence number to print.
        {0, kFalse, "has recorded the most laps"},
    };
    // Both settings must be made before the call: the same number is worded as a sequence or as
    // minutes depending on the best-per-race flag.
    for (const Case& c : cases) {
        SelectedSequenceNumber = c.sequence;
        LapSortBestPerRace = c.bestPerRace;
        EXPECT_EQ(LapsAchievement(), c.achievement) << c.sequence;
    }
}

}  // namespace
