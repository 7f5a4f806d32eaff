// The records viewer's reader, display values, editing rules and rewrite.
#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"
#include "viewer/view_display.h"
#include "viewer/view_edit.h"
#include "viewer/view_record.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QByteArray Crlf(const char* text)
{
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

void ViewEverything()
{
    StartDateFilterSet = EndDateFilterSet = kFalse;
    ClassFilterSet = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kTrue;
    IncludeRaces = IncludeTimedPractice = IncludeFreePractice = kTrue;
    FuelInGallons = kFalse;
    DateOrder = 0;
    TrackLength = 303;
}

// A file in the stored forms: tail items of an earlier record, a final of a big
// sequence, odd and empty records, a fuel race, a Windows-1252 name and a cut-off end.
const QByteArray kReaderFixture = Crlf(
    "PIT 0\n"
    "TD 1.0\n"
    "REC 01/03/2024 10:00\n"
    "SIZE 1\n"
    "HT 50\n"
    "HQ 60\n"
    "SCH 3 \n"
    "TYPE RACE\n"
    "CLAS Sports\n"
    "TL 303.0\n"
    "RL 10 \n"
    "LPS\n"
    "FT 4.100\n"
    "ET 00:01:00\n"
    "QTY 2 \n"
    "DRV ann\n"
    "POS 1 \n"
    "CAR Blue\n"
    "LAPS 10\n"
    "AT 4.500\n"
    "BT 4.100\n"
    "TD 3.0\n"
    "FUEL 0.0\n"
    "PIT 0\n"
    "DRV Bob\n"
    "POS 2 \n"
    "CAR Red\n"
    "LAPS 9\n"
    "AT 5.000\n"
    "BT 4.600\n"
    "TD 2.7\n"
    "FUEL 0.0\n"
    "PIT 0\n"
    "REC 02/03/2024 10:00\n"
    "TYPE XX\n"
    "CLAS Sports\n"
    "TL 303\n"
    "QTY 1 \n"
    "DRV Odd\n"
    "LAPS 1\n"
    "AT 5.0\n"
    "BT 5.0\n"
    "TD 0.3\n"
    "REC 03/03/2024 10:00\n"
    "TYPE UP\n"
    "CLAS Sports\n"
    "TL 303\n"
    "QTY 0 \n"
    "REC 04/03/2024 10:00\n"
    "TYPE UP\n"
    "CLAS sports 1\n"
    "TL 303\n"
    "QTY 9 \n"
    "DRV A\nLAPS 1\nAT 5\nBT 5\nTD 1\n"
    "REC 05/03/2024 11:00\n"
    "FL 1\n"
    "TYPE RACE\n"
    "CLAS SPORTS\n"
    "TL 250\n"
    "RL 5 \n"
    "MIN\n"
    "FT 4.000\n"
    "ET 00:05:00\n"
    "QTY 1 \n"
    "DRV J\xe9r\xf4me\n"
    "POS 1 \n"
    "CAR Green\n"
    "LAPS 12.5\n"
    "AT 4.200\n"
    "BT 4.000\n"
    "TD 3.8\n"
    "FUEL 37.854\n"
    "USED 7.5708\n"
    "PIT 2 \n"
    "REC 06/03/2024 10:00\n"
    "TYPE TP\n"
    "CLAS Sports\n"
    "TL 303\n"
    "QTY 2 \n"
    "DRV Cut\n"
    "POS 1 \n"
    "CAR X\n"
    "LAPS 3\n"
    "AT 5\n"
    "BT 5\n"
    "TD 1\n");

std::vector<QString> DatesShown(const QByteArray& bytes)
{
    ItemReader in(bytes);
    ViewRecord r;
    std::vector<QString> dates;
    while (ReadViewRecord(in, r))
        dates.push_back(r.RecordDateText);
    return dates;
}

}  // namespace

TEST(ViewReader, ReadsTheStoredFormsAndSkipsDamagedRecords)
{
    TempProgramFolder folder;
    ViewEverything();
    FuelInGallons = kTrue;
    ItemReader in(kReaderFixture);
    ViewRecord r;
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordDateText, "01/03/2024 10:00");
    EXPECT_EQ(r.FinalHeatOffset, 100);
    EXPECT_EQ(r.HeatNumber, 50);          // HT 50 below the offset of a SIZE 1 record
    EXPECT_EQ(r.FinalSequence, kFalse);
    EXPECT_EQ(r.HeatCount, 60);
    EXPECT_EQ(r.RecordScheme, 3);
    EXPECT_EQ(r.TrackLengthOfRecord, 303.0);
    EXPECT_EQ(r.RecordLaneCount, 2);
    EXPECT_EQ(r.RowDrivers[0], "ann");
    EXPECT_EQ(r.RowPositions[1], 2);
    EXPECT_EQ(r.RecordSessionName, "Race");
    EXPECT_EQ(r.SpanStart, kReaderFixture.indexOf("REC 01/03"));
    EXPECT_EQ(r.SpanEnd, kReaderFixture.indexOf("REC 02/03"));

    // TYPE XX, QTY 0 and QTY 9 are never shown; the fuel race is next.
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordDateText, "05/03/2024 11:00");
    EXPECT_EQ(r.RowDrivers[0], QString::fromUtf8("J\xc3\xa9r\xc3\xb4me"));
    EXPECT_EQ(r.RecordHasFuel, kTrue);
    EXPECT_NEAR(r.LaneFuelLevels[0], 10.0, 1e-9);  // litres into gallons
    EXPECT_NEAR(r.RecordFuelUsed[0], 2.0, 1e-9);
    EXPECT_EQ(r.LanePitStops[0], 2);
    EXPECT_EQ(r.RecordRaceByLaps, kFalse);
    EXPECT_EQ(r.SpanEnd, kReaderFixture.indexOf("REC 06/03"));

    // The cut-off last record is not accepted, and the record held stays.
    EXPECT_FALSE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordDateText, "05/03/2024 11:00");
}

TEST(ViewReader, FiltersChooseTheRecordsShown)
{
    TempProgramFolder folder;
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<QString> dates;
    };
    const std::vector<Case> cases = {
        {"everything", [] {}, {"01/03/2024 10:00", "05/03/2024 11:00"}},
        {"races only", [] { IncludeFreePractice = IncludeTimedPractice = kFalse; },
         {"01/03/2024 10:00", "05/03/2024 11:00"}},
        {"finals only", [] { HeatSelect = 1; }, {}},  // HT 50 of a SIZE 1 record is a heat
        {"no finals", [] { HeatSelect = 2; }, {"01/03/2024 10:00", "05/03/2024 11:00"}},
        {"class sports, case ignored", [] { ClassFilterSet = kTrue; CurrentClassName = "sports"; },
         {"01/03/2024 10:00", "05/03/2024 11:00"}},
        {"class sports 1", [] { ClassFilterSet = kTrue; CurrentClassName = "Sports 1"; }, {}},
        {"track length 303", [] { AllTrackLengths = kFalse; }, {"01/03/2024 10:00"}},
        {"date range to its end day", [] { EndDateFilterSet = kTrue; RangeEndDate = "01/03/2024"; },
         {"01/03/2024 10:00"}},
        {"date range from its start day", [] { StartDateFilterSet = kTrue; RangeStartDate = "05/03/2024"; },
         {"05/03/2024 11:00"}},
        {"start date not a date", [] { StartDateFilterSet = kTrue; RangeStartDate = "x"; }, {}},
    };
    for (const Case& c : cases) {
        ViewEverything();
        c.set();
        EXPECT_EQ(DatesShown(kReaderFixture), c.dates) << c.name;
    }
}

TEST(ViewReader, ARecordLackingItsTypeNeverInheritsThePreviousVerdict)
{
    TempProgramFolder folder;
    ViewEverything();
    const QByteArray bytes = Crlf(
        "REC 01/03/2024 10:00\nTYPE UP\nCLAS A\nTL 303\nQTY 1 \nDRV a\nLAPS 1\nAT 5\nBT 5\nTD 1\n"
        "REC 02/03/2024 10:00\nCLAS A\nTL 303\nQTY 1 \nDRV b\nLAPS 1\nAT 5\nBT 5\nTD 1\n"
        "REC 03/03/2024 10:00\nTYPE UP\nCLAS A\nTL 303\nQTY 1 \nDRV c\nPOS 99999999999\nLAPS 1\nAT 5\nBT 5\nTD 1\n");
    EXPECT_EQ(DatesShown(bytes), std::vector<QString>{"01/03/2024 10:00"});
}

// The reader looks at keys and numbers in the raw bytes; texts whose bytes and
// characters do not line up, numbers beyond the common forms and regional commas
// must read as their decoded items read.
TEST(ViewReader, ReadsOddBytesAsTheDecodedItems)
{
    TempProgramFolder folder;
    ViewEverything();
    const QByteArray bytes = Crlf(
        "REC 07/03/2024 10:00\n"
        "\xEF\xBB\xBFTYPE RACE\n"                  // a byte order mark before the key
        "CLAS Sports\n"
        "TL 303\n"
        "FT 4.5e0\n"
        "ET 00:01:00\n"
        "QTY 3 \n"
        "DRV \xEF\xBB\xBF" "Ann\n"                 // a byte order mark inside the name stays
        "POS 1 \n"
        "CAR\xC3\xA9 Blue\n"                       // a two-byte character before the column
        "LAPS 7.5e1\n"
        "AT 4.500\n"
        "BT 1234567890123456.5\n"
        "TD 000000000000000000000000000000000000000000000000000000000000000000001.5\n"
        "DRV Bob\n"
        "POS 2 \n"
        "CAR Red\n"
        "LAPS -.5\n"
        "AT 5.\n"
        "BT +.25\n"
        "TD 2.7\n"
        "\"DRV Cy, Jr\"\n"
        "CAR\xE9Old\n"                             // a Windows-1252 byte before the column
        "LAPS 1E2\n"
        "AT 5\n"
        "BT 5\n"
        "TD 1\n"
        "REC 08/03/2024 10:00\n"
        "TYPE \xEF\xBB\xBFUP\n"                    // not "UP": the record is never shown
        "CLAS Sports\nTL 303\nQTY 1 \nDRV x\nLAPS 1\nAT 5\nBT 5\nTD 1\n");
    ItemReader in(bytes);
    ViewRecord r;
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordSessionName, "Race");
    EXPECT_EQ(r.RecordFastestLap, 4.5);
    EXPECT_EQ(r.StoredDrivers[0], QString(QChar(0xFEFF)) + "Ann");
    EXPECT_EQ(r.StoredCars[0], " Blue");
    EXPECT_EQ(r.RowCars[0], "Blue");
    EXPECT_EQ(r.RowLaps[0], 75.0);
    EXPECT_EQ(r.RowBestTimes[0], 1234567890123456.5);
    EXPECT_EQ(r.RowDistances[0], 1.5);
    EXPECT_EQ(r.RowLaps[1], -0.5);
    EXPECT_EQ(r.RowAverageTimes[1], 5.0);
    EXPECT_EQ(r.RowBestTimes[1], 0.25);
    EXPECT_EQ(r.StoredDrivers[2], "Cy, Jr");
    EXPECT_EQ(r.StoredCars[2], "Old");
    EXPECT_EQ(r.RowLaps[2], 100.0);
    EXPECT_FALSE(ReadViewRecord(in, r));  // the last record's type is no type
    EXPECT_EQ(r.RecordDateText, "07/03/2024 10:00");

    // Where the regional separator is a comma, a quoted "LAPS 12,5" reads 12.5.
    RegionalLocaleScope comma(CommaLocale());
    ItemReader local(Crlf("REC 09/03/2024 10:00\nTYPE UP\nCLAS A\nTL 303\nQTY 1 \nDRV a\n"
                          "\"LAPS 12,5\"\nAT 5\nBT 5\nTD 1\n"));
    ASSERT_TRUE(ReadViewRecord(local, r));
    EXPECT_EQ(r.RowLaps[0], 12.5);
}

// ---- Display ----

namespace {

ViewRecord TwoLaneRace()
{
    ViewRecord r;
    r.RecordTypeText = "RACE";
    r.RecordSessionName = "Race";
    r.RecordSessionType = 0;
    r.TrackLengthOfRecord = 303;
    r.RecordLaneCount = 3;
    r.RecordRaceByLaps = kTrue;
    r.RowPositions = {1, 2, 3};
    r.RowLaps = {20, 19, 18};
    r.RowAverageTimes = {4, 4.2, 4.4};
    r.RowBestTimes = {3.9, 4.1, 999};
    r.RowDrivers = {"Ann", "Bob", "Cy"};
    return r;
}

}  // namespace

TEST(ViewDisplay, LengthsFollowTheFourUnitSettings)
{
    TempProgramFolder folder;
    ScaleFactor = 32;
    struct Case {
        Flag scaled, metric;
        const char* length;
        const char* unit;
    } cases[] = {{kTrue, kFalse, "0.303", "Miles"},
                 {kTrue, kTrue, "0.487", "KMetres"},
                 {kFalse, kFalse, "16.7", "Yards"},
                 {kFalse, kTrue, "15.2", "Metres"}};
    SetRegionalLocale(QLocale::c());
    for (const Case& c : cases) {
        ScaleDistances = c.scaled;
        MetricUnits = c.metric;
        const ViewDisplay d = ComputeViewDisplay(TwoLaneRace(), {});
        EXPECT_EQ(d.trackLengthText, c.length);
        EXPECT_EQ(d.lengths.unitLabel, c.unit);
    }
    ScaleDistances = kTrue;
    MetricUnits = kFalse;
    EXPECT_EQ(FormatPattern(ViewSpeed(ViewLengthsOf(303).SpeedLengthOfRecord, 4), u"0.0"), "272.7");
    EXPECT_EQ(ViewSpeed(303, 0), 1000);
}

TEST(ViewDisplay, LagsPositionsAndWinner)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    r.RowLaps = {20, 20, 18};
    r.RecordLaneCount = 3;
    ViewDisplay d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[2][0], "   First");
    EXPECT_EQ(d.cells[2][1], " Second");
    EXPECT_EQ(d.cells[11][0], " ");
    EXPECT_EQ(d.cells[11][1], "4.000");  // same lap: 20 x 4.2 - 20 x 4
    EXPECT_EQ(d.cells[11][2], "2 Laps");
    EXPECT_EQ(d.cells[7][2], " ");       // no best time
    EXPECT_EQ(d.WinnerColumn, 0);
    EXPECT_EQ(d.WinnerDriverName, "Ann");
    r.RowLaps = {20, 19, 18};
    d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[11][1], "1 Lap");

    // Fractional laps of a race by minutes.
    r.RecordRaceByLaps = kFalse;
    r.RecordLaneCount = 2;
    r.RowLaps = {12, 11.5, 0};
    d = ComputeViewDisplay(r, {});
    EXPECT_TRUE(d.FractionalTimedRace);
    EXPECT_EQ(d.cells[4][0], "12.00");
    EXPECT_EQ(d.cells[4][1], "11.50");
    EXPECT_EQ(d.cells[11][0], "");
    EXPECT_EQ(d.cells[11][1], "0.50 Laps");

    // Timed practice: pole and best-time lags.
    r = TwoLaneRace();
    r.RecordSessionType = 1;
    r.RecordSessionName = "Timed Practice";
    d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[2][0], "   Pole");
    EXPECT_EQ(d.cells[11][1], "0.200");
    EXPECT_EQ(PositionWord(9, false), " Timeout");
    EXPECT_EQ(PositionWord(0, false), " ");
}

TEST(ViewDisplay, HeatLines)
{
    ViewRecord r;
    struct Case {
        int16_t heat, offset;
        Flag final, hasCount;
        int16_t count;
        const char* box;
        bool shown;
    } cases[] = {{0, 50, 0, 0, 0, "", false},         {100, 50, 0, 0, 0, "", false},
                 {50, 50, 0, 0, 0, "Final", true},    {2, 50, -1, -1, 3, "2 out of 3 Final", true},
                 {2, 50, -1, 0, 3, "2   Final", true}, {4, 50, 0, -1, 12, "4 out of 12", true},
                 {4, 50, 0, 0, 12, "4", true}};
    for (const Case& c : cases) {
        r.HeatNumber = c.heat;
        r.FinalHeatOffset = c.offset;
        r.FinalSequence = c.final;
        r.RecordHasHeatCount = c.hasCount;
        r.HeatCount = c.count;
        const HeatLine h = HeatLineOf(r);
        EXPECT_EQ(h.box, c.box);
        EXPECT_EQ(h.shown, c.shown);
    }
}

TEST(ViewPoints, TheWorkedExampleAndItsTies)
{
    TempProgramFolder folder;
    PositionPoints[0] = 8;
    PositionPoints[1] = 6;
    BestLapBonus = 2;
    BestReactionBonus = 1;
    LapPoints = 1;
    LapPointsDivisor = 10;
    LeadLapPoints = 1;
    MostLeadLapsBonus = 3;
    ViewRecord r;
    r.RecordLaneCount = 3;
    r.RecordHasReactionTimes = kTrue;
    r.RecordHasLeadLaps = kTrue;
    r.RowPositions = {1, 2, 9};
    r.RowLaps = {57.6, 50, 0};
    r.RowBestTimes = {4.0, 4.0, 3.0};
    r.RowReactionTimes = {0.4, 0.5, 0.1};
    r.RecordLeadLaps = {20, 5, 0};
    const double fastest = MarkFastestLap(r).time;
    const auto points = LeagueLanePoints(r, 4.0);
    EXPECT_EQ(fastest, 3.0);
    EXPECT_EQ(points[0], 8 + 2 + 0 + 5 + 20 + 3);  // the lane without laps held the best reaction
    EXPECT_EQ(points[1], 6 + 2 + 5 + 5);           // equal best times both get the bonus
    EXPECT_EQ(points[2], -1);                      // no laps: no cell
    r.RowReactionTimes = {0.4, 0.5, 0.9};
    EXPECT_EQ(LeagueLanePoints(r, 4.0)[0], 39);
    LapPointsDivisor = 0;
    EXPECT_EQ(LeagueLanePoints(r, 4.0)[0], 39 - 5);
}

// ---- Editing ----

TEST(ViewEdit, ClicksAndChanges)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    r.RecordLaneCount = 2;
    ViewEditContext ctx{&r, 303, 303, false, false};
    struct Click {
        int row, col;
        bool beep, open;
        int openRow;
    } clicks[] = {{0, 0, true, false, 0},  {14, 0, true, false, 0}, {6, 0, true, true, 5},
                  {8, 1, true, true, 7},   {9, 0, true, true, 4},   {13, 0, true, false, 0},
                  {1, 2, true, false, 0},  {1, 1, false, true, 1},  {12, 0, false, true, 12},
                  {8, 2, true, false, 0}};
    for (const Click& c : clicks) {
        const ClickOutcome o = ClickViewCell(ctx, c.row, c.col);
        EXPECT_EQ(o.beep, c.beep) << c.row << "," << c.col;
        EXPECT_EQ(o.open, c.open) << c.row << "," << c.col;
        if (c.open) {
            EXPECT_EQ(o.openRow, c.openRow) << c.row << "," << c.col;
        }
    }
    ctx.FractionalTimedRace = true;
    EXPECT_FALSE(ClickViewCell(ctx, 6, 0).open);  // the average time itself is refused
    ctx.FractionalTimedRace = false;

    ViewEditCopies e = StartEdit(r);
    auto cell = [](const ChangeOutcome& o, int row) {
        for (const auto& [at, text] : o.cells)
            if (at == row)
                return text;
        return QStringLiteral("<none>");
    };
    ChangeOutcome o = ChangeViewCell(ctx, e, 4, 0, "12");
    EXPECT_EQ(cell(o, 9), "3.6");
    EXPECT_EQ(cell(o, 10), "48.000");
    EXPECT_EQ(cell(o, 5), "<none>");
    o = ChangeViewCell(ctx, e, 5, 0, "");
    EXPECT_EQ(e.EditAverageTimes[0], 0.1);
    o = ChangeViewCell(ctx, e, 5, 0, "0");
    EXPECT_EQ(cell(o, 6), "1000.0");
    o = ChangeViewCell(ctx, e, 2, 1, "3");
    EXPECT_EQ(cell(o, 2), "Third");
    o = ChangeViewCell(ctx, e, 2, 1, "10");
    EXPECT_EQ(cell(o, 2), " ");
    EXPECT_EQ(e.EditPositions[1], 10);
    o = ChangeViewCell(ctx, e, 2, 1, "");
    EXPECT_EQ(e.EditPositions[1], 2);
    o = ChangeViewCell(ctx, e, 2, 1, "70000");
    EXPECT_TRUE(o.refused);
    EXPECT_EQ(e.EditPositions[1], 2);
    o = ChangeViewCell(ctx, e, 1, 0, "JOHN SMITH JUNIOR");
    EXPECT_EQ(e.EditDrivers[0], "John Smith");
    EXPECT_TRUE(e.driverChanged[0]);
    EXPECT_FALSE(e.driverChanged[1]);
    EXPECT_EQ(FillViewBox(ctx, e, 7, 0).text, "3.900");

    // A race by minutes with fractions: the average follows the laps.
    ctx.FractionalTimedRace = true;
    e = StartEdit(r);
    o = ChangeViewCell(ctx, e, 4, 0, "0.4");
    EXPECT_EQ(cell(o, 5), "<none>");
    o = ChangeViewCell(ctx, e, 4, 0, "20");
    EXPECT_EQ(e.EditAverageTimes[0], 80.0 / 20);
}

TEST(ViewEdit, LettersInANumberCellAreRefused)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    r.RecordLaneCount = 2;
    r.RecordHasLeadLaps = kTrue;
    ViewEditContext ctx{&r, 303, 303, false, false};
    ViewEditCopies e = StartEdit(r);
    const ViewEditCopies before = e;
    // Laps, position, average and best times, distance and lead laps: letters store
    // nothing and recompute nothing (no distance or elapsed time from a 0).
    for (int row : {2, 4, 5, 7, 9, 12}) {
        for (const char* text : {"abc", "12abc", "1,5"}) {
            const ChangeOutcome o = ChangeViewCell(ctx, e, row, 0, text);
            EXPECT_TRUE(o.refused) << row << " " << text;
            EXPECT_TRUE(o.cells.empty()) << row << " " << text;
        }
    }
    EXPECT_EQ(e.EditLaps[0], before.EditLaps[0]);
    EXPECT_EQ(e.EditPositions[0], before.EditPositions[0]);
    EXPECT_EQ(e.EditAverageTimes[0], before.EditAverageTimes[0]);
    EXPECT_EQ(e.EditDistances[0], before.EditDistances[0]);
    EXPECT_EQ(e.EditLeadLaps[0], before.EditLeadLaps[0]);
    // A number with blanks around it is still a number.
    EXPECT_FALSE(ChangeViewCell(ctx, e, 4, 0, " 12 ").refused);
    EXPECT_EQ(e.EditLaps[0], 12);
}

// ---- Rewrite ----

namespace {

QByteArray RecordBytes(const char* stamp, const char* driver)
{
    return Crlf(QByteArray("REC ") .append(stamp).append(
        "\nSCH 0 \nTYPE RACE\nCLAS Production Saloons\nTL 303 \nRL 10 \nLPS\nMAXL 4 \nFT 4.100\nET 00:01:00\n"
        "QTY 1 \nDRV ").append(driver).append("\nPOS 1 \nCAR mcLaren\nLAPS 10\nLLAP 4 \nAT 4.500\nBT 4.100\nTD 3.0\n"
        "FUEL 0.0\nPIT 0\n").constData());
}

struct RewriteFixture {
    TempProgramFolder folder;
    std::vector<QByteArray> records = {RecordBytes("01/03/2024 10:00", "Ann"), RecordBytes("02/03/2024 10:00", "Bob"),
                                       RecordBytes("03/03/2024 10:00", "Cy"), RecordBytes("04/03/2024 10:00", "Di")};
    QString path;
    FixedWallClock clock{QDateTime(QDate(2024, 4, 2), QTime(10, 30))};

    RewriteFixture()
    {
        ViewEverything();
        path = folder.file("results.txt");
        folder.write("results.txt", All());
    }
    QByteArray All() const
    {
        QByteArray b;
        for (const QByteArray& r : records)
            b += r;
        return b;
    }
    ViewRecord Read(int index) const
    {
        ItemReader in;
        EXPECT_TRUE(in.Open(path));
        ViewRecord r;
        for (int i = 0; i <= index; ++i)
            EXPECT_TRUE(ReadViewRecord(in, r));
        return r;
    }
};

QStringList TempFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.kestrun-tmp"}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(ViewRewrite, UpdateAndDeleteKeepEveryOtherRecordByteForByte)
{
    for (int index : {0, 1, 3}) {
        RewriteFixture f;
        ViewRecord r = f.Read(index);
        ViewEditCopies e = StartEdit(r);
        e.EditLaps[0] = 12.5;
        e.EditBestTimes[0] = 9.8766;
        ApplyEdit(r, e);
        const QByteArray bytes = WriteViewRecord(r, RecordRecItem(r), ViewEditStamp());
        EXPECT_TRUE(bytes.contains("\r\nEDT 02/04/2024 10:30\r\nSCH  0 \r\nTYPE RACE"));
        EXPECT_TRUE(bytes.contains("\r\nCLAS Production Saloons\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nCAR mcLaren\r\n"));  // as stored: not changed by the operator
        EXPECT_TRUE(bytes.contains("\r\nLAPS 12.5\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nBT 9.877\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nFUEL 0.0\r\nPIT 0\r\n"));
        ASSERT_EQ(RewriteViewRecord(f.path, r, &bytes), RewriteResult::Done);
        std::vector<QByteArray> expected = f.records;
        expected[size_t(index)] = bytes;
        QByteArray all;
        for (const QByteArray& b : expected)
            all += b;
        EXPECT_EQ(f.folder.read("results.txt"), all) << index;
        // A second update finds the rewritten record.
        const QByteArray again = WriteViewRecord(r, RecordRecItem(r), "x");
        ASSERT_EQ(RewriteViewRecord(f.path, r, &again), RewriteResult::Done);
        expected[size_t(index)] = again;
        all.clear();
        for (const QByteArray& b : expected)
            all += b;
        EXPECT_EQ(f.folder.read("results.txt"), all);
        // Then a delete removes exactly it.
        ASSERT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::Done);
        expected.erase(expected.begin() + index);
        all.clear();
        for (const QByteArray& b : expected)
            all += b;
        EXPECT_EQ(f.folder.read("results.txt"), all);
        EXPECT_TRUE(TempFiles(f.folder.path()).isEmpty());
        EXPECT_FALSE(f.folder.exists("view.txt"));
        // The deleted record is never found again.
        EXPECT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::NotFound);
    }
}

TEST(ViewRewrite, FindsTheRecordByItsBytesWhenTheFileChanged)
{
    RewriteFixture f;
    ViewRecord r = f.Read(2);
    // Another record was deleted before it: its bytes stand elsewhere, once.
    f.records.erase(f.records.begin());
    f.folder.write("results.txt", f.All());
    ASSERT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::Done);
    f.records.erase(f.records.begin() + 1);
    EXPECT_EQ(f.folder.read("results.txt"), f.All());

    // Two records with the same bytes: the one shown can't be told apart once moved.
    RewriteFixture g;
    g.records[3] = g.records[2];
    g.folder.write("results.txt", g.All());
    ViewRecord twin = g.Read(2);
    g.records.erase(g.records.begin());
    g.folder.write("results.txt", g.All());
    EXPECT_EQ(RewriteViewRecord(g.path, twin, nullptr), RewriteResult::NotFound);
    EXPECT_EQ(g.folder.read("results.txt"), g.All());

    // Two records with one REC text but different contents are two records.
    RewriteFixture h;
    h.records[1] = RecordBytes("01/03/2024 10:00", "Zed");
    h.folder.write("results.txt", h.All());
    ViewRecord second = h.Read(1);
    EXPECT_EQ(second.RowDrivers[0], "Zed");
    ASSERT_EQ(RewriteViewRecord(h.path, second, nullptr), RewriteResult::Done);
    h.records.erase(h.records.begin() + 1);
    EXPECT_EQ(h.folder.read("results.txt"), h.All());
}

TEST(ViewRewrite, AFailedWriteLeavesTheFileAndTheRecordAsTheyWere)
{
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Sync, WriteStep::Rename}) {
        RewriteFixture f;
        ViewRecord r = f.Read(1);
        const ViewRecord before = r;
        const QByteArray bytes = WriteViewRecord(r, RecordRecItem(r), "x");
        SetWriteFaultForTests(step);
        EXPECT_EQ(RewriteViewRecord(f.path, r, &bytes), RewriteResult::WriteFailed);
        EXPECT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::WriteFailed);
        SetWriteFaultForTests(std::nullopt);
        EXPECT_EQ(f.folder.read("results.txt"), f.All());
        EXPECT_EQ(r.SpanStart, before.SpanStart);
        EXPECT_EQ(r.SpanBytes, before.SpanBytes);
        EXPECT_TRUE(TempFiles(f.folder.path()).isEmpty());
    }
    RewriteFixture f;
    ViewRecord r = f.Read(1);
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::WriteFailed);
    }
    EXPECT_EQ(f.folder.read("results.txt"), f.All());
    EXPECT_TRUE(TempFiles(f.folder.path()).isEmpty());
}

TEST(ViewRewrite, WrittenLinesFollowTheRecord)
{
    TempProgramFolder folder;
    ViewEverything();
    FuelInGallons = kTrue;
    ViewRecord r;
    r.RecordTypeText = "UP";
    r.RecordSessionName = "Free Practice";
    r.RecordSessionType = 2;
    r.RecordLaneCount = 1;
    r.RecordClassStored = "GT";
    r.TrackLengthOfRecord = 303;
    r.StoredDrivers[0] = "Ann";
    r.StoredCars[0] = "Car";
    QByteArray b = WriteViewRecord(r, "REC 01/03/2024 10:00", "s");
    EXPECT_FALSE(b.contains("POS"));
    EXPECT_FALSE(b.contains("FUEL"));
    EXPECT_TRUE(b.contains("\r\nTL  303 \r\n"));

    r.RecordTypeText = "RACE";
    r.RecordSessionName = "Race";
    r.RecordSessionType = 0;
    r.RecordHasFuel = kTrue;
    r.LaneFuelLevels[0] = 2;
    r.RecordLaneCount = 3;
    r.RecordHasLeadLaps = kTrue;
    r.RecordLeadLaps = {4, 0, 7};
    r.RecordHasReactionTimes = kTrue;
    r.RowReactionTimes = {0.512, 0.498, 1000};
    b = WriteViewRecord(r, "REC 01/03/2024 10:00", "s");
    EXPECT_TRUE(b.contains("\r\nFUEL  7.5708 \r\n"));
    EXPECT_TRUE(b.contains("\r\nMAXL  7 \r\n"));
    EXPECT_TRUE(b.contains("\r\nXT 0.498\r\n"));
    r.RowReactionTimes = {1000, 1001, 1000};
    EXPECT_TRUE(WriteViewRecord(r, "REC x", "s").contains("\r\nXT 1000.000\r\n"));
}
