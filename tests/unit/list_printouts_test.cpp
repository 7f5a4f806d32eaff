// Every result-list printout on the pages printers really offer, right after a
// landscape printout: every row is printed once, no text lies below the printable
// height, no rule or text lies right of the printable width, and long names are cut at
// their column's right edge instead of running over the next column or off the page.
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/display_rows.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/list_printout.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// The full-size lists are built with this many rows, and the row test expects exactly as many
// different row marks back from the print.
constexpr int kRows = 140;

// Row i's name: "R<i>" and a name far wider than any column.
QString LongName(int i)
{
    // The number stands first so that a name cut at its column's edge still tells which row it
    // belongs to.
    return QStringLiteral("R%1 Maximilian Alexander Wolfeschlegelsteinhausen-Bergerdorff").arg(i);
}

// Also wider than a column, but without a row mark, so texts made from it are not counted as rows.
const QString kLongText = QStringLiteral("Championship Open Wheel Extra Long Class Name");

// Fills the shared row arrays with n rows of oversized texts and large figures. With fromOne the
// rows take slots 1 to n and slot 0 stays blank; otherwise they take slots 0 to n - 1. The flag
// must match the slot from which the list under test reads.
void FillRowArrays(int n, bool fromOne)
{
    // Slot n is used when the rows start at 1, so n + 1 places are the least that will do; this
    // leaves one more.
    const size_t places = size_t(n) + 2;
    ClearResultRows();
    RowCount = n;
    // The casts give every element of the braced list one pointer type, which the loop needs to
    // deduce the list's type.
    for (std::vector<QString>* v : {&RowDates, static_cast<std::vector<QString>*>(&RowDrivers), &RowSessionTypes,
                                    static_cast<std::vector<QString>*>(&RowCars), &RowLaneNames, &RowClasses,
                                    &ClassRecordTimes, &RowPlaceWords, &RowTimeTexts})
        v->assign(std::max(places, size_t(kRowSlots)), QString());
    RowTimeValues.assign(places, 0);
    RowLaps.assign(places, 0);
    RowTotalTimes.assign(places, 0);
    RowPoints.assign(places, 0);
    PositionAverageTimes.assign(places, 0);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i + (fromOne ? 1 : 0));
        RowDates[k] = QStringLiteral("17/12/2023 10:30");
        // The mark is i + 1 for either start slot, so the rows run from R1 to Rn in every list.
        RowDrivers[k] = LongName(i + 1);
        RowCars[k] = LongName(i + 1);
        RowClasses[k] = LongName(i + 1);
        RowSessionTypes[k] = kLongText;
        RowLaneNames[k] = kLongText;
        RowTimeValues[k] = 12345.678;
        ClassRecordTimes[k] = QStringLiteral("12345.678");
        RowLaps[k] = 12345.67;
        RowTotalTimes[k] = 123456.78;
        RowPoints[k] = 123456;
    }
}

// Rows whose drivers, cars, classes and lanes take their whole length in wide letters.
void FillWideRows(int n, bool fromOne)
{
    // This call sizes the arrays and sets the dates and figures, which stay as they are; only the
    // names below are replaced, so it has to come first.
    FillRowArrays(n, fromOne);
    UseWideLaneNames();
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i + (fromOne ? 1 : 0));
        // The remainder repeats a short list of names over any number of rows.
        RowDrivers[k] = kWideDrivers[i % kWideDrivers.size()];
        RowCars[k] = kWideCars[i % kWideCars.size()];
        RowClasses[k] = kWideClass;
        // Read from LaneNames after the wide names are put there above; the remainder keeps to the
        // eight lanes.
        RowLaneNames[k] = LaneNames[size_t(i % 8)];
        RowSessionTypes[k] = QStringLiteral("Timed Practice");
    }
}

// One list to print. It holds a function and not a finished printout because the lists share the
// same global arrays: each must fill them for itself just before its layout is built.
struct Member {
    const char* name;
    std::function<ListPrintout()> printout;
};

// Time Sort and Summary View fill their rows from slot 1, the other array lists from slot 0.
// Position Table takes its rows from a grid passed in.
const Member kMembers[] = {
    {"Time Sort", [] { FillRowArrays(kRows, true); return TimePrintout(); }},
    {"Time Sort of reaction times", [] {
         FillRowArrays(kRows, true);
         TimeSortKind = 2;
         return TimePrintout();
     }},
    {"League Table", [] { FillRowArrays(kRows, false); return PointsPrintout(); }},
    {"Drivers League", [] {
         FillRowArrays(kRows, false);
         // This list has a row count of its own beside RowCount, so both are set to the same
         // number.
         ClassRowCount = kRows;
         return ClassesPrintout();
     }},
    {"Constructors", [] {
         FillRowArrays(kRows, false);
         TeamRowCount = kRows;
         return TeamsPrintout();
     }},
    {"Position Table", [] {
         std::vector<std::vector<QString>> grid;
         for (int i = 1; i <= kRows; ++i)
             grid.push_back({"17/12/2023 10:30", LongName(i), LongName(i), kLongText, "12345.678", "12345.67",
                             "123456.789"});
         // ViewCount is set one above the number of grid rows here and in the later tests: 141 for
         // 140 rows, 1 for an empty grid.
         ViewCount = kRows + 1;
         return PositionsPrintout(grid);
     }},
    {"Total Race Time", [] { FillRowArrays(kRows, false); return TotalsPrintout(); }},
    {"Lap Count Table", [] { FillRowArrays(kRows, false); return LapsPrintout(); }},
    {"Summary View", [] {
         FillRowArrays(kRows, true);
         // The sequence, heat and race length texts come in through this object and are filled
         // from index 0, while the shared arrays beside them start at slot 1.
         SummaryList list;
         for (int i = 1; i <= kRows; ++i) {
             list.SummarySeqNumbers.push_back(kLongText);
             list.SummaryHeatTexts.push_back(kLongText);
             list.SummaryRaceLengths.push_back(kLongText);
         }
         list.SummaryRowCount = kRows;
         return SummaryPrintout(list);
     }},
};

// A page as the recorder offers it. Sizes are in twips, 1440 to the inch: Letter is 12240 wide,
// and a quarter inch off each side leaves 12240 - 720 = 11520.
struct Page {
    const char* name;
    QSize portrait;  // printable twips
    bool wideEnough;  // wide enough for the title and the parameter box of every layout
};

const Page kPages[] = {
    {"A4 less a quarter inch", {11180, 16120}, true},
    {"A4 less half an inch", {10466, 15398}, true},
    {"Letter less a quarter inch", {11520, 15120}, true},
    {"Letter less half an inch", {10800, 14400}, true},
    {"a small page", {8000, 11000}, false},
};

// Puts the globals that the printouts read into a known state before each test. The tests change
// many of them and do not put them back, so a global that a new printout depends on belongs in
// SetUp too.
class ListPrintouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateOrder = 0;
        TimeSortKind = 0;
        LaneNames = {"Red", "White", "Blue", "Yellow", "Green", "Black", "Orange", "Purple", ""};
        ShowTeams = kFalse;
        LapSortBestPerRace = kFalse;
        SelectedSequenceNumber = 0;
        HeatNumber = 0;
        LaneFilter = 3;
        RangeStartDate = "01/01/2024";
        RangeEndDate = "31/12/2024";
        // The filters get texts as long as those in the rows, so the parameter box is put under
        // strain as well as the table.
        DriverFilter = kLongText;
        CurrentClassName = kLongText;
        CarFilter = kLongText;
    }

    TempProgramFolder folder_;
    MessageRecorder messages_;
    FixedWallClock clock_{2024, 3, 5, 14, 30};
};

}  // namespace

// Prints each list on each page through a recorder, then checks the recorded calls: first the
// position of texts and rules, then that each row mark turned up on exactly one page.
TEST_F(ListPrintouts, EveryRowOnceAndWithinItsPageAndColumn)
{
    // Finds the row number in a printed text, whole or cut. Headings and the long filler text do
    // not match.
    static const QRegularExpression kRowMark(QStringLiteral("^R(\\d+)\\b"));
    for (const Page& page : kPages) {
        for (const Member& member : kMembers) {
            SCOPED_TRACE(testing::Message() << member.name << " on " << page.name);
            PrintRecorder printer;
            printer.portraitPage = page.portrait;
            // An empty position table is enough to leave a landscape job behind. Last() below then
            // returns the list printed after it, which must not have taken over the landscape
            // page.
            ASSERT_TRUE(PrintListJob(PositionsPrintout({}), nullptr));  // a landscape printout first
            ASSERT_TRUE(PrintListJob(member.printout(), nullptr));
            const RecordedPrintJob& job = printer.Last();

            QStringList faults;
            // Faults are collected and not reported one by one, so a broken layout gives a count
            // and its first five faults instead of hundreds of failures.
            const auto fault = [&](const char* what, const PrintCall& c) {
                faults.append(QStringLiteral("%1: \"%2\" at %3, %4 on page %5")
                                  .arg(QLatin1String(what), c.text).arg(c.x).arg(c.y).arg(c.page));
            };
            // The long name can stand in several columns of one row. The set folds those into a
            // single page number, so only a row that reaches a second page has two entries.
            std::map<int, std::set<int>> pagesOfRow;
            for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
                // Checked on the small page too, since the height must hold on any paper. On a
                // page 11000 high, a text 240 high at 10800 ends at 11040 and is a fault.
                if (c.y + c.height > c.pageSize.height())
                    fault("below the page", c);
                const auto m = kRowMark.match(c.text);
                if (m.hasMatch())
                    pagesOfRow[m.captured(1).toInt()].insert(c.page);
            }
            // The small page is too narrow for the title and the box, so the width checks would
            // fail there for every layout; only height and row count are judged on it.
            if (page.wideEnough) {
                for (const PrintCall& c : job.TextsOffThePage())
                    fault("off the page", c);
                for (const PrintCall& c : job.LinesOffThePage())
                    faults.append(QStringLiteral("a rule off the page: from %1, %2 to %3, %4 on page %5")
                                      .arg(c.x).arg(c.y).arg(c.x2).arg(c.y2).arg(c.page));
                for (const PrintCall& c : job.TextsOverRules())
                    fault("over a rule", c);
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                          << faults.mid(0, 5).join(u'\n').toStdString();
            // A dropped row leaves fewer marks than rows.
            EXPECT_EQ(pagesOfRow.size(), size_t(kRows));
            int split = 0;
            // The comparison adds 1 for each row whose mark stands on more than one page.
            for (const auto& [row, pages] : pagesOfRow)
                split += pages.size() != 1;
            EXPECT_EQ(split, 0) << "rows over two pages";
        }
    }
}

// Every name of 10 characters in wide letters prints whole on every page a printer
// offers, in every list that shows it: no cut start of a name, every name printed.
TEST_F(ListPrintouts, WideNamesPrintWhole)
{
    // The same lists with 40 rows of names at their full length. Unlike the oversized names above,
    // these must not be cut.
    const Member wide[] = {
        {"Time Sort", [] { FillWideRows(40, true); return TimePrintout(); }},
        {"League Table", [] { FillWideRows(40, false); return PointsPrintout(); }},
        {"Drivers League", [] {
             FillWideRows(40, false);
             ClassRowCount = 40;
             return ClassesPrintout();
         }},
        {"Constructors", [] {
             FillWideRows(40, false);
             TeamRowCount = 40;
             return TeamsPrintout();
         }},
        {"Position Table", [] {
             // The arrays serve only as a source of names here; the grid copies them row by row.
             FillWideRows(40, false);
             std::vector<std::vector<QString>> grid;
             for (int i = 0; i < 40; ++i)
                 grid.push_back({"17/12/2023 10:30", RowDrivers[size_t(i)], RowCars[size_t(i)], "Second",
                                 "12345.678", "12345.67", "123456.789"});
             ViewCount = 41;
             return PositionsPrintout(grid);
         }},
        {"Total Race Time", [] { FillWideRows(40, false); return TotalsPrintout(); }},
        {"Lap Count Table", [] { FillWideRows(40, false); return LapsPrintout(); }},
    };
    // All names that count as names in a list. Cells with other texts, such as dates and figures,
    // are left out of the comparison.
    QStringList names = kWideDrivers + kWideCars;
    names << kWideClass;
    for (int i = 0; i < 8; ++i)
        names << QString(kWideLaneNames[i]);
    for (const Page& page : kPages) {
        if (!page.wideEnough)
            continue;
        for (const Member& member : wide) {
            SCOPED_TRACE(testing::Message() << member.name << " on " << page.name);
            PrintRecorder printer;
            printer.portraitPage = page.portrait;
            // The layout is kept after building because its cells say what should be on paper,
            // while the recorded job says what was put there.
            const ListPrintout layout = member.printout();
            ASSERT_TRUE(PrintListJob(layout, nullptr));
            const RecordedPrintJob& job = printer.Last();
            QStringList listed;
            for (const auto& row : layout.rows)
                for (const ListCell& cell : row)
                    if (names.contains(cell.text.trimmed()))
                        listed << cell.text.trimmed();
            const QStringList faults = NameFaults(job, names, listed);
            // Guards against an empty check: if no cell held one of the names, there would be
            // nothing to compare and the test would pass without testing.
            EXPECT_FALSE(listed.isEmpty());
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                          << faults.mid(0, 8).join(u'\n').toStdString();
        }
    }
}

// The texts of a list's parameter box, labels and values, after printing the list.
QStringList PrintedBox(const ListPrintout& layout)
{
    // A nonfatal check, because a fatal one cannot be used in a function that returns a value. The
    // texts returned come from the layout and not from the print, so the caller can compare the
    // two. The caller must have a recorder in place.
    EXPECT_TRUE(PrintListJob(layout, nullptr));
    QStringList texts;
    for (const ParameterLine& line : layout.parameters)
        texts << line.label << line.value;
    return texts;
}

// Filters of wide names at their full length, a lane name of 11 capitals and the
// "Select Best" or "Exclude Worst" line: every list prints each label and value of its
// parameter box whole, the box growing into the page's free width, with nothing over
// the box's rules, into another text or off the page.
TEST_F(ListPrintouts, WideFilterValuesPrintWholeInTheirBox)
{
    struct Filters {
        const char* name;
        QString driver, car, cls, lane;
        // Chooses which of the two lines, best or worst, the parameter box shows.
        Flag selectBest;
    };
    const Filters filters[] = {
        {"wide names", kWideDrivers[0], kWideCars[0], kWideDrivers[1], "WEMBLEYWMWM", kTrue},
        {"wide names, worst excluded", kWideDrivers[5], kWideCars[1], kWideDrivers[4], "MAXIMILIANW", kFalse},
        {"the widest letters", "MWMWMWMWMW", "MWMWMWMWMW", "Mwmwmwmwmw", "WMWMWMWMWMW", kTrue},
    };
    // Prints one list and returns the texts its box should hold. The rows are filled by the test
    // and not by the case, which is why the start slot is given here.
    struct Case {
        const char* name;
        bool fromOne;  // the rows' arrays start at 1
        std::function<QStringList()> print;
    };
    const Case cases[] = {
        {"Time Sort", true, [] { return PrintedBox(TimePrintout()); }},
        {"League Table", false, [] { return PrintedBox(PointsPrintout()); }},
        {"Drivers League", false, [] {
             ClassRowCount = 8;
             return PrintedBox(ClassesPrintout());
         }},
        {"Constructors", false, [] {
             TeamRowCount = 8;
             return PrintedBox(TeamsPrintout());
         }},
        {"Position Table", false, [] {
             ViewCount = 1;
             return PrintedBox(PositionsPrintout({}));
         }},
        {"Total Race Time", false, [] { return PrintedBox(TotalsPrintout()); }},
        {"Lap Count Table", false, [] { return PrintedBox(LapsPrintout()); }},
        {"Lap Count Table, best per race", false, [] {
             // Setting this changes a global for the cases that follow, so the test clears it
             // again before each case.
             LapSortBestPerRace = kTrue;
             return PrintedBox(LapsPrintout());
         }},
        {"Summary View", true, [] { return PrintedBox(SummaryPrintout(SummaryList{})); }},
        {"Driver Statistics", true, [] {
             // The statistics page is not built as a ListPrintout, so the texts of its box are put
             // together by hand from the same globals it is printed with.
             EXPECT_TRUE(PrintStatistics(DriverStatsFigures{}, nullptr));
             return QStringList{"Driver", DriverFilter, "Race Class", CurrentClassName, SelectExcludeLine().label,
                                QString::number(SelectExcludeCount)};
         }},
    };
    for (const Filters& f : filters) {
        for (const Page& page : kPages) {
            if (!page.wideEnough)
                continue;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << " with " << f.name << " on " << page.name);
                // Set again for every case, since a case may have changed the globals and the
                // filling below changes the lane names.
                DriverFilter = f.driver;
                CarFilter = f.car;
                CurrentClassName = f.cls;
                LaneFilter = 3;
                SelectBestMode = f.selectBest;
                SelectExcludeCount = 3;
                LapSortBestPerRace = kFalse;
                FillWideRows(8, c.fromOne);
                // Must come after FillWideRows, which puts in its own lane names. LaneFilter
                // counts lanes from 1, so filter 3 is the name at index 2.
                LaneNames[2] = f.lane;
                PrintRecorder printer;
                printer.portraitPage = page.portrait;
                QStringList box = c.print();
                // The layouts are built and printed in one call, so a single job shows that the
                // print went to this recorder and that Last() is the list in question.
                ASSERT_EQ(printer.jobs.size(), 1u);
                // Numbers and dates are no names: "3" is no cut "31/12/2024".
                box.removeIf([](const QString& t) { return !t.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))); });
                // At least one filter has to be in the box, otherwise the check after it would
                // prove nothing about wide values. Not every list shows all three.
                EXPECT_TRUE(box.contains(f.driver) || box.contains(f.car) || box.contains(f.cls));
                // The box texts are both the names to look for and the ones that must be printed.
                const QStringList faults = NameFaults(printer.Last(), box, box);
                EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                              << faults.mid(0, 8).join(u'\n').toStdString();
            }
        }
    }
}

// The parts of a name that fit are kept: a cut text is the longest start of the name
// that ends before its column's rule.
TEST_F(ListPrintouts, ACutNameKeepsAllThatFits)
{
    // One row in slot 1. Driver and lane are then made short, which leaves the long name in the
    // car and class columns only.
    FillRowArrays(1, true);
    RowDrivers[1] = QStringLiteral("Al");
    RowLaneNames[1] = QStringLiteral("Red");
    PrintRecorder printer;
    printer.portraitPage = {11520, 15120};  // Letter: the table prints at its own positions
    ASSERT_TRUE(PrintListJob(TimePrintout(), nullptr));
    const RecordedPrintJob& job = printer.Last();
    // Short texts must come through whole, so cutting is limited to what does not fit.
    ASSERT_TRUE(job.FindText("Al"));
    ASSERT_TRUE(job.FindText("Red"));
    const QString longName = LongName(1);
    int cut = 0;
    for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
        // An empty text counts as the start of any string, so the length limit keeps blanks from
        // being taken for cut names.
        if (!longName.startsWith(c.text) || c.text.size() < 3)
            continue;  // the car and the class column
        ++cut;
        // If the whole name fitted, there would be no cut to judge.
        ASSERT_LT(c.text.size(), longName.size());
        // The column's rule: the first vertical rule beside the text on its right.
        int rule = c.pageSize.width();
        for (const PrintCall& line : job.Calls(PrintCallKind::Line))
            if (line.x == line.x2 && line.x > c.x && line.page == c.page
                && std::min(line.y, line.y2) <= c.y && c.y <= std::max(line.y, line.y2))
                rule = std::min(rule, line.x);
        EXPECT_LE(c.x + c.width, rule - kColumnTextGap);
        // A separate surface with a job of its own does the measuring, so the job under test gains
        // no calls. It takes the font of the printed text, or the widths would not compare.
        RecordingPrintSurface measure(std::make_shared<RecordedPrintJob>());
        measure.SetFont(c.font);
        // One character more would have crossed the gap before the rule, so the printed start is
        // the longest that fits.
        EXPECT_GT(c.x + measure.TextWidth(longName.left(c.text.size() + 1)), rule - kColumnTextGap);
    }
    // One cut in the car column and one in the class column. Fewer would mean that the loop had
    // passed over a text it should have checked.
    EXPECT_EQ(cut, 2);
}

// The statistics page: its table, and the driver's name after "Statistics For ", stay
// within the printable width; the name keeps its start.
TEST_F(ListPrintouts, StatisticsWithinThePrintableWidth)
{
    FillRowArrays(3, true);
    // Far wider than the room after the heading, so the name has to be cut to stay on the page.
    DriverFilter = LongName(1);
    for (const Page& page : kPages) {
        if (!page.wideEnough)
            continue;
        SCOPED_TRACE(page.name);
        PrintRecorder printer;
        printer.portraitPage = page.portrait;
        ASSERT_TRUE(PrintStatistics(DriverStatsFigures{}, nullptr));
        const RecordedPrintJob& job = printer.Last();
        // These loops report every misplaced text or rule and carry on, so one run shows all
        // faults of a page.
        for (const PrintCall& c : job.TextsOffThePage())
            ADD_FAILURE() << "off the page: \"" << c.text.toStdString() << "\" at " << c.x;
        for (const PrintCall& c : job.LinesOffThePage())
            ADD_FAILURE() << "a rule off the page at " << c.x << " to " << c.x2;
        for (const PrintCall& c : job.TextsOverRules())
            ADD_FAILURE() << "over a rule: \"" << c.text.toStdString() << "\" at " << c.x;
        int names = 0;
        for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
            // The name after the heading is recognised by its left position, because the filter
            // may be printed elsewhere on the page too. If the layout moves it from 5500, this
            // number must move with it.
            if (c.x == 5500 && c.text.startsWith(QStringLiteral("R1 "))) {
                ++names;
                // What is printed must be an unchanged start of the name, whole or cut.
                EXPECT_TRUE(DriverFilter.startsWith(c.text)) << c.text.toStdString();
            }
        }
        // Without this count the test would pass when the name was missing or had lost its start.
        EXPECT_EQ(names, 1);
    }
}
