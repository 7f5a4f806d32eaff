// The records viewer's reader, display values, editing rules and rewrite.
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"
#include "race/session/results_record.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"
#include "viewer/view_display.h"
#include "viewer/view_edit.h"
#include "viewer/view_record.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>

namespace {

// Test texts are written with plain newlines and turned into the CR LF line ends of the stored
// files here. The text stops at its first NUL byte, and a text that already held CR LF would come
// out with a second CR on each such line.
QByteArray Crlf(const char* text)
{
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

// Puts the shared viewer settings into a state where no filter hides a record. The settings are
// globals that outlive a test, so a test that depends on them calls this first and then changes
// what it needs. RangeStartDate, RangeEndDate and CurrentClassName keep whatever an earlier case
// stored, which has no effect while their filter flags are off.
void ViewEverything()
{
    StartDateFilterSet = EndDateFilterSet = kFalse;
    ClassFilterSet = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kTrue;
    IncludeRaces = IncludeTimedPractice = IncludeFreePractice = kTrue;
    FuelInGallons = kFalse;
    DateOrder = 0;
    // Counts only once AllTrackLengths is switched off: it then keeps the 303 records of the
    // fixture and drops the fuel race, whose TL is 250.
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

// Reads the bytes to their end and collects the date of each record that passes the current
// filters. The settings are consulted during the read, so they must be set before the call. One
// ViewRecord serves all the reads, so a value wrongly carried from one record into the next can
// show up in the list.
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

// Walks one fixture from its first record to its end with a single reader and a single record, so
// it checks both what is read and where the reader stands after skipping. The stray PIT and TD
// lines before the first REC belong to no record and must not disturb the first read.
TEST(ViewReader, ReadsTheStoredFormsAndSkipsDamagedRecords)
{
    TempProgramFolder folder;
    ViewEverything();
    // Must be set before reading, because the reader itself turns the stored litres into the
    // chosen unit: at 3.7854 litres to the gallon, 37.854 becomes 10 and 7.5708 becomes 2.
    FuelInGallons = kTrue;
    ItemReader in(kReaderFixture);
    ViewRecord r;
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordDateText, "01/03/2024 10:00");
    // SIZE 1 moves the offset to 100. With that offset the HT of 50 is an ordinary heat; with an
    // offset of 50 the same line would mean a single final, as the heat line and damaged record
    // tests show.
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
    // The span runs from the first byte of the record's REC line up to, but not including, the
    // next REC. The rewrite replaces or removes exactly these bytes, so an error of one byte here
    // would damage a neighbouring record.
    EXPECT_EQ(r.SpanStart, kReaderFixture.indexOf("REC 01/03"));
    EXPECT_EQ(r.SpanEnd, kReaderFixture.indexOf("REC 02/03"));

    // TYPE XX, QTY 0 and QTY 9 are never shown; the fuel race is next.
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordDateText, "05/03/2024 11:00");
    // The name is stored with the single bytes E9 and F4 of Windows-1252, while the expected text
    // is spelled in UTF-8. They agree only if the reader decodes the bytes that are not valid
    // UTF-8 as Windows-1252.
    EXPECT_EQ(r.RowDrivers[0], QString::fromUtf8("J\xc3\xa9r\xc3\xb4me"));
    EXPECT_EQ(r.RecordHasFuel, kTrue);
    EXPECT_NEAR(r.LaneFuelLevels[0], 10.0, 1e-9);  // litres into gallons
    EXPECT_NEAR(r.RecordFuelUsed[0], 2.0, 1e-9);
    EXPECT_EQ(r.LanePitStops[0], 2);
    // The MIN line stands where a race by laps has LPS, so the RL of 5 counts minutes.
    EXPECT_EQ(r.RecordRaceByLaps, kFalse);
    // The record ends at the next REC line even though the record that starts there is cut off and
    // will be refused.
    EXPECT_EQ(r.SpanEnd, kReaderFixture.indexOf("REC 06/03"));

    // The cut-off last record is not accepted, and the record held stays.
    EXPECT_FALSE(ReadViewRecord(in, r));
    // A refused read must leave the caller's record whole: the viewer goes on showing it, and its
    // span is still needed for a later update or delete.
    EXPECT_EQ(r.RecordDateText, "05/03/2024 11:00");
}

// Runs the whole fixture once for each filter setting and compares the dates shown. Only two of
// its records can ever appear, the races of 01/03 and 05/03; the others are damaged and must stay
// hidden whichever filter is set.
TEST(ViewReader, FiltersChooseTheRecordsShown)
{
    TempProgramFolder folder;
    // One filter setting and the dates it should let through. The function changes the globals in
    // place, so it has to run after the reset and before the read.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<QString> dates;
    };
    // Some expectations rest on the damaged records. The record of class "sports 1" has a QTY of
    // 9, so choosing that class shows nothing, and choosing "sports" matches "Sports" and "SPORTS"
    // without also taking a longer name. An end date without a time covers its whole day, so
    // 01/03/2024 keeps a record of 10:00. A start date that can't be read as a date hides
    // everything.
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
    // The reset belongs inside the loop: without it the filters of one case would still be on in
    // the next one.
    for (const Case& c : cases) {
        ViewEverything();
        c.set();
        EXPECT_EQ(DatesShown(kReaderFixture), c.dates) << c.name;
    }
}

// A record is judged by its own lines alone. The first passes, and if its verdict or type were
// kept, the second, which has no TYPE line, would pass too.
TEST(ViewReader, ARecordLackingItsTypeNeverInheritsThePreviousVerdict)
{
    TempProgramFolder folder;
    ViewEverything();
    // The third record has a type but a position of 99999999999, more than 32 bits can hold, and
    // is refused as a whole. A position of 70000 is beyond 16 bits yet still read, as the damaged
    // record cases show.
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
    // The literal after the byte order mark in the first driver's name is split on purpose. A hex
    // escape in C++ takes every hex digit that follows, so an "A" directly after \xBF would become
    // part of the escape.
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
    // The bytes go in undivided, so the quoted item, the two-byte character and the lone
    // Windows-1252 byte all pass through the same reading as plain lines.
    ItemReader in(bytes);
    ViewRecord r;
    ASSERT_TRUE(ReadViewRecord(in, r));
    EXPECT_EQ(r.RecordSessionName, "Race");
    // FT is written as 4.5e0: an exponent is a valid number form here, as in LAPS 7.5e1, which
    // reads 75, and LAPS 1E2, which reads 100.
    EXPECT_EQ(r.RecordFastestLap, 4.5);
    // A mark before a key is passed over, but one after the key is part of the text and has to
    // survive, since an update writes the name back.
    EXPECT_EQ(r.StoredDrivers[0], QString(QChar(0xFEFF)) + "Ann");
    // The text of an item starts at its fifth character, not its fifth byte. The accented letter
    // fills the fourth character with two bytes, so counting bytes would cut it in half. What
    // remains is " Blue" with its blank; the row shown beside it is trimmed to "Blue".
    EXPECT_EQ(r.StoredCars[0], " Blue");
    EXPECT_EQ(r.RowCars[0], "Blue");
    EXPECT_EQ(r.RowLaps[0], 75.0);
    EXPECT_EQ(r.RowBestTimes[0], 1234567890123456.5);
    // The leading zeros make this number about seventy characters long, so a reader that copied
    // numbers into a short fixed buffer would lose the 1.5 at the end.
    EXPECT_EQ(r.RowDistances[0], 1.5);
    EXPECT_EQ(r.RowLaps[1], -0.5);
    EXPECT_EQ(r.RowAverageTimes[1], 5.0);
    EXPECT_EQ(r.RowBestTimes[1], 0.25);
    EXPECT_EQ(r.StoredDrivers[2], "Cy, Jr");
    // Here the fourth character is the single byte E9, so the text begins right behind it and has
    // no blank in front.
    EXPECT_EQ(r.StoredCars[2], "Old");
    EXPECT_EQ(r.RowLaps[2], 100.0);
    EXPECT_FALSE(ReadViewRecord(in, r));  // the last record's type is no type
    EXPECT_EQ(r.RecordDateText, "07/03/2024 10:00");

    // Where the regional separator is a comma, a quoted "LAPS 12,5" reads 12.5.
    RegionalLocaleScope comma(CommaLocale());
    // The LAPS item is quoted because a comma outside quotes ends an item; unquoted, the reader
    // would see "LAPS 12" and a separate "5". Only the regional setting makes the comma inside the
    // quotes a decimal one.
    ItemReader local(Crlf("REC 09/03/2024 10:00\nTYPE UP\nCLAS A\nTL 303\nQTY 1 \nDRV a\n"
                          "\"LAPS 12,5\"\nAT 5\nBT 5\nTD 1\n"));
    ASSERT_TRUE(ReadViewRecord(local, r));
    EXPECT_EQ(r.RowLaps[0], 12.5);
}

// ---- Display ----

namespace {

// Builds a race by laps with three filled lanes, in finishing order, that the display and edit
// tests then adjust. Tests that want two lanes lower RecordLaneCount afterwards; the third lane's
// values then stay in the arrays but lie outside the record. The third best time is 999, the
// lowest value that counts as no time, so that lane starts out with laps but no best time.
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

// The stored length counts thousandths of a mile. Scaled, 303 is 0.303 miles. Unscaled, it is the
// real track at 1 to 32: 0.303 x 1760 / 32 = 16.67, shown as 16.7 yards.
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
    // Figures are formatted with the regional decimal sign, so the test fixes the C locale.
    // Otherwise the expected "0.303" would depend on the machine it runs on.
    SetRegionalLocale(QLocale::c());
    for (const Case& c : cases) {
        ScaleDistances = c.scaled;
        MetricUnits = c.metric;
        const ViewDisplay d = ComputeViewDisplay(TwoLaneRace(), {});
        EXPECT_EQ(d.trackLengthText, c.length);
        EXPECT_EQ(d.lengths.unitLabel, c.unit);
    }
    // The loop leaves the settings of its last case behind, unscaled metres. The speed below is
    // expected in scale miles, so both are put back first.
    ScaleDistances = kTrue;
    MetricUnits = kFalse;
    // 0.303 miles in 4 seconds is 0.303 x 3600 / 4 = 272.7 miles an hour.
    EXPECT_EQ(FigureText(ViewSpeed(ViewLengthsOf(303).SpeedLengthOfRecord, MaybeTime::FromStored(4)), u"0.0"), "272.7");
    // A stored time of 0 is a real value and not "no time", so it can't be left blank; the result
    // is fixed at 1000 instead of dividing by zero. A stored 1000 is no time and gives no speed at
    // all.
    EXPECT_EQ(ViewSpeed(303, MaybeTime::FromStored(0)), 1000);
    EXPECT_FALSE(ViewSpeed(303, MaybeTime::FromStored(1000)).has_value());
}

// Takes one record through a race by laps, a race by minutes and a timed practice, because the lag
// row is worked out differently in each: by time on the same lap, by laps otherwise, and by best
// times in practice. Cells are addressed as row, then lane, both from 0 with row 0 as the heading.
TEST(ViewDisplay, LagsPositionsAndWinner)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    // The first two lanes have the same laps, which makes their lag a time; the third is 20 - 18 =
    // 2 laps behind and gets a lap count.
    r.RowLaps = {20, 20, 18};
    r.RecordLaneCount = 3;
    ViewDisplay d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[2][0], "   First");
    EXPECT_EQ(d.cells[2][1], " Second");
    EXPECT_EQ(d.cells[11][0], " ");
    EXPECT_EQ(d.cells[11][1], "4.000");  // same lap: 20 x 4.2 - 20 x 4
    EXPECT_EQ(d.cells[11][2], "2 Laps");
    EXPECT_EQ(d.cells[7][2], " ");       // laps driven, no best time fit to be a figure
    EXPECT_EQ(d.untimedNote, "No best time for " + LaneNames[2] + ": no sure lap");
    // The column counts lanes from 0, so 0 is the first lane, the one whose position is 1.
    EXPECT_EQ(d.WinnerColumn, 0);
    EXPECT_EQ(d.WinnerDriverName, "Ann");
    r.RowLaps = {20, 19, 18};
    d = ComputeViewDisplay(r, {});
    // A difference of exactly one lap takes the singular word, unlike "2 Laps" above.
    EXPECT_EQ(d.cells[11][1], "1 Lap");

    // Fractional laps of a race by minutes.
    r.RecordRaceByLaps = kFalse;
    // With two lanes left, the 0 in the third place is outside the record and must not count as a
    // lane that drove nothing.
    r.RecordLaneCount = 2;
    r.RowLaps = {12, 11.5, 0};
    d = ComputeViewDisplay(r, {});
    // The record counts as fractional because it is a race by minutes and one lane has a part lap,
    // 11.5.
    EXPECT_TRUE(d.FractionalTimedRace);
    // Once any lane has a part lap, whole counts are written with two decimals as well, so that
    // the row reads evenly.
    EXPECT_EQ(d.cells[4][0], "12.00");
    EXPECT_EQ(d.cells[4][1], "11.50");
    // The leader's lag cell is an empty text here but a single blank in the race by laps above.
    // The two are different strings, so a change that unifies them will show up here.
    EXPECT_EQ(d.cells[11][0], "");
    EXPECT_EQ(d.cells[11][1], "0.50 Laps");

    // Timed practice: pole and best-time lags.
    r = TwoLaneRace();
    r.RecordSessionType = 1;
    r.RecordSessionName = "Timed Practice";
    d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[2][0], "   Pole");
    // Practice lags compare best times with the pole: 4.1 - 3.9 = 0.200. Laps driven play no part.
    EXPECT_EQ(d.cells[11][1], "0.200");
    // Position 9 stands for a lane that timed out and 0 for one without a position, so neither
    // gets an ordinal word.
    EXPECT_EQ(PositionWord(9, false), " Timeout");
    EXPECT_EQ(PositionWord(0, false), " ");
}

// Uses 999 and 1000 side by side, since both must count as no time: a test for equality with 1000
// alone would let 999 through as a figure.
TEST(ViewDisplay, TimesOf999SecondsOrMoreAreBlank)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    r.RecordHasReactionTimes = kTrue;
    r.RowReactionTimes = {0.512, 1000, 999};  // lanes 2 and 3 never finished a lap
    r.RowBestTimes = {3.9, 1000, 999};
    r.RowAverageTimes = {4, 1000, 999};
    r.RowLaps = {20, 0, 0};
    const ViewDisplay d = ComputeViewDisplay(r, {});
    EXPECT_EQ(d.cells[13][0], "0.512");
    // These are lane indices, so they mean the second and third lanes, and the rows are average,
    // best and reaction time. The cells are trimmed because a blank cell may be an empty text or a
    // single space.
    for (int lane : {1, 2}) {
        for (int row : {5, 7, 13})
            EXPECT_EQ(d.cells[size_t(row)][size_t(lane)].trimmed(), "") << "row " << row << " lane " << lane;
    }
}

// The note under the grid names as "no time" only the lanes that drove laps with no
// time at all; a lane with an average lap and no best is named for its best time alone,
// and a lane that drove no lap not at all.
TEST(ViewDisplay, NoteNamesOnlyLanesWithNoTimeAtAllAsNoTime)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    // The arrays hold one value for each of the three lanes, and the two lists name the lanes,
    // from 0, that should appear in each half of the note. A lane belongs in at most one list.
    const struct {
        const char* name;
        std::array<double, 3> laps, best, average;
        std::vector<int> noTime, noBest;
    } cases[] = {
        {"an average, no best", {6, 6, 6}, {2.5, 2.6, 1000}, {2.6, 2.7, 2.9}, {}, {2}},
        {"no time beside an average only", {6, 5, 6}, {2.5, 1000, 1000}, {2.6, 1000, 2.9}, {1}, {2}},
        {"two lanes with no time", {6, 5, 4}, {1000, 1000, 2.5}, {1000, 1000, 2.6}, {0, 1}, {}},
        {"no lap driven", {6, 0, 6}, {2.5, 1000, 2.6}, {2.6, 1000, 2.7}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRecord r = TwoLaneRace();
        for (size_t i = 0; i < 3; ++i) {
            r.RowLaps[i] = c.laps[i];
            r.RowBestTimes[i] = c.best[i];
            r.RowAverageTimes[i] = c.average[i];
        }
        const ViewDisplay d = ComputeViewDisplay(r, {});
        // Turns lane indices into the names the note uses, in lane order and parted by commas.
        const auto names = [](const std::vector<int>& lanes) {
            QStringList named;
            for (int i : lanes)
                named.append(LaneNames[size_t(i)]);
            return named.join(", ");
        };
        // The expected note is put together from the two lists rather than written out, because
        // LaneNames supplies the lane names. With lanes 1 and 2 in the lists it reads "No time
        // for", the second lane's name, "; no best time for", the third lane's name, and ": no
        // sure lap".
        QStringList parts;
        if (!c.noTime.empty())
            parts.append("no time for " + names(c.noTime));
        if (!c.noBest.empty())
            parts.append("no best time for " + names(c.noBest));
        QString note = parts.join("; ");
        // Both halves are written in lower case because either may come first; only the first
        // letter of the finished note is raised. With no lane to name the note stays wholly empty,
        // without the closing words.
        if (!note.isEmpty()) {
            note = note.left(1).toUpper() + note.mid(1) + ": no sure lap";
        }
        EXPECT_EQ(d.untimedNote, note);
        // A lane with an average is never said to have no time.
        for (size_t i = 0; i < 3; ++i) {
            // The pattern stops at the semicolon, so a lane named in the "no best time" half is
            // not mistaken for one in the "no time" half. The word boundaries keep a lane name
            // from matching inside a longer one, and the escape keeps any special character in a
            // name literal.
            if (c.average[i] < 999) {
                EXPECT_FALSE(d.untimedNote.contains(QRegularExpression("No time for [^;]*\\b" + QRegularExpression::escape(LaneNames[i]) + "\\b")))
                    << d.untimedNote.toStdString();
            }
        }
    }
}

// Where a lane or the whole record has no time fit to be a figure, the no-time value
// (1000 s, or anything from 999 s) is shown as no time: a blank cell, the lanes that
// drove laps with them named under the grid, and the fastest lap says why; never "1000
// Secs", a speed worked out from it, a lag against it, or a bonus for sharing it.
TEST(ViewDisplay, NoTimeIsNeverShownAsATime)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    // Each case gives the stored values and every text that depends on them. In the first, 8 laps
    // against 7 still give a lag of "1 Lap", since laps can be compared without times. In the last
    // two the laps are equal, so the lag would need the second lane's missing time and stays
    // blank.
    const struct {
        const char* name;
        int16_t sessionType;
        std::array<double, 3> laps, best, average;
        double storedFastest;
        const char* fastestLap;
        const char* fastestSpeed;  // nullptr: the speed of the stored fastest lap
        std::array<const char*, 3> bestCells;
        const char* lane2Lag;
        std::vector<int> untimedLanes;  // named in the note under the grid
    } cases[] = {
        {"race, laps driven, none sure", 0, {8, 7, 0}, {1000, 1000, 1000}, {1000, 1000, 1000}, 1000,
         "-  no sure lap", "-", {" ", " ", " "}, "1 Lap", {0, 1}},
        {"race, no lap driven", 0, {0, 0, 0}, {1000, 1000, 1000}, {1000, 1000, 1000}, 1000,
         "-  no lap timed", "-", {" ", " ", " "}, " ", {}},
        {"race, one lane sure", 0, {8, 8, 0}, {2.5, 1000, 1000}, {2.6, 1000, 1000}, 2.5,
         "2.5", nullptr, {"2.5", " ", " "}, " ", {1}},
        {"timed practice, one lane sure", 1, {8, 8, 0}, {2.5, 1000, 1000}, {2.6, 1000, 1000}, 2.5,
         "2.5", nullptr, {"2.5", " ", " "}, " ", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRecord r = TwoLaneRace();
        r.RecordSessionType = c.sessionType;
        r.RecordTypeText = c.sessionType == 0 ? "RACE" : "TP";
        r.RecordSessionName = c.sessionType == 0 ? "Race" : "Timed Practice";
        // Reaction times are switched on and then stored as 1000 for every lane, so their row is
        // filled with no-time values as well and is covered by the search through all the cells
        // below.
        r.RecordHasReactionTimes = kTrue;
        r.RecordFastestLap = c.storedFastest;
        for (int i = 0; i < 3; ++i) {
            r.RowLaps[size_t(i)] = c.laps[size_t(i)];
            r.RowBestTimes[size_t(i)] = c.best[size_t(i)];
            r.RowAverageTimes[size_t(i)] = c.average[size_t(i)];
            r.RowReactionTimes[size_t(i)] = 1000;
        }
        const ViewDisplay d = ComputeViewDisplay(r, {});
        // The two fallback texts differ by cause: "no sure lap" where laps were driven but none
        // could be timed, and "no lap timed" where nothing was driven.
        EXPECT_EQ(d.fastestLapText, c.fastestLap);
        // A speed from the fastest lap where there is one.
        EXPECT_EQ(d.fastestSpeedText, c.fastestSpeed ? QString(c.fastestSpeed) : FormatPattern(d.fastestSpeed, u"0.0"));
        // A blank best time goes together with blanks in the average, its speed and the best lap's
        // speed in these cases. A lane with a figure is left out of the inner check, because its
        // other cells hold figures too.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.cells[7][size_t(i)], c.bestCells[size_t(i)]) << "lane " << i + 1;
            // The speed, the average and its speed blank with the time.
            for (int row : {5, 6, 8}) {
                if (QString(c.bestCells[size_t(i)]) == " ") {
                    EXPECT_EQ(d.cells[size_t(row)][size_t(i)], " ") << "row " << row << " lane " << i + 1;
                }
            }
        }
        EXPECT_EQ(d.cells[11][1], c.lane2Lag);
        QStringList named;
        for (int i : c.untimedLanes)
            named.append(LaneNames[size_t(i)]);
        EXPECT_EQ(d.untimedNote, named.isEmpty() ? QString() : "No time for " + named.join(", ") + ": no sure lap");
        // A last sweep over the whole grid, for a no-time value that slipped into a cell the
        // checks above don't name. "1.1" is the speed such a value would give: 0.303 x 3600 / 1000
        // = 1.09.
        for (const auto& row : d.cells)
            for (const QString& cell : row)
                EXPECT_FALSE(cell.contains("1000") || cell.contains("999") || cell == "1.1" || cell == "0.3")
                    << cell.toStdString();
        // No lane shares a fastest lap or a best reaction that is none.
        if (c.sessionType == 0) {
            // The points are worked out twice, first without and then with the two bonuses, so
            // that their difference holds nothing but the bonuses. The amounts 7 and 11 differ, so
            // a wrong result tells which one was paid: 11 or 18 would mean a reaction bonus for a
            // stored 1000.
            const auto points = LeagueLanePoints(r, MarkFastestLap(r).time);
            BestLapBonus = 7;
            BestReactionBonus = 11;
            const auto bonused = LeagueLanePoints(r, MarkFastestLap(r).time);
            // Both go back to 0, since the next case takes its first set of points as the one
            // without bonuses.
            BestLapBonus = 0;
            BestReactionBonus = 0;
            // The third lane is left out because it drove no lap in any of these cases, and such a
            // lane has no points to compare. Of the other two, only the first ever has a best
            // time.
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(bonused[size_t(i)] - points[size_t(i)],
                          i == 0 && c.best[0] < 999 ? 7 : 0) << "lane " << i + 1;
        }
    }
}

// The box depends on the heat number, the offset of the finals, the final flag and the count.
// Heats 0 and 100 belong to no sequence and show nothing. A heat equal to the offset is a single
// final, shown as "Final" even though its final flag is off.
TEST(ViewDisplay, HeatLines)
{
    ViewRecord r;
    // The two flags are given as numbers, 0 for off and -1 for on. A count is shown only if its
    // flag is on, so the last row has a count of 12 and still reads just "4", and a final without
    // a count keeps the gap where the count would stand.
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

// Checks the league points for each part of the sum: position, best lap, best reaction, laps
// driven, laps led and the bonus for leading most. The rules are globals and are all set here, so
// the totals can be worked out by hand from the lines below.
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
    // Lap points count whole steps of the divisor: 57.6 / 10 gives 5, not 5.76, and 50 / 10 gives
    // 5 as well. The third lane has no laps but holds the best lap and the best reaction, to show
    // what such a lane does to the others.
    r.RowLaps = {57.6, 50, 0};
    r.RowBestTimes = {4.0, 4.0, 3.0};
    r.RowReactionTimes = {0.4, 0.5, 0.1};
    r.RecordLeadLaps = {20, 5, 0};
    const double fastest = MarkFastestLap(r).time;
    // The fastest lap is a parameter and is given as 4.0, although MarkFastestLap finds the 3.0 of
    // the lane without laps. With 3.0 neither of the first two lanes would get the best lap bonus.
    const auto points = LeagueLanePoints(r, 4.0);
    EXPECT_EQ(fastest, 3.0);
    EXPECT_EQ(points[0], 8 + 2 + 0 + 5 + 20 + 3);  // the lane without laps held the best reaction
    EXPECT_EQ(points[1], 6 + 2 + 5 + 5);           // equal best times both get the bonus
    EXPECT_EQ(points[2], -1);                      // no laps: no cell
    r.RowReactionTimes = {0.4, 0.5, 0.9};
    // Only the third lane's reaction time has changed, from 0.1 to 0.9. The first lane's 0.4 is
    // now the best, which adds its bonus of 1 to the earlier 38.
    EXPECT_EQ(LeagueLanePoints(r, 4.0)[0], 39);
    // A divisor of 0 switches lap points off and must not be divided by. The first lane loses just
    // its 5.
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
    // The context keeps a pointer to the record, so the record must outlive it. The values after
    // it are the length for speeds, the length shown, whether the race is timed with part laps,
    // and whether the record has fuel.
    ViewEditContext ctx{&r, 303, 303, false, false};
    // Worked-out cells beep and open the cell they come from: the speeds in rows 6 and 8 open the
    // times in 5 and 7, and the distance in row 9 opens the laps in 4. Column 2 is refused because
    // this record has two lanes, counted from 0.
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
        // The open row is compared only where a cell should open; the 0 in the other entries is a
        // filler and not an expectation.
        if (c.open) {
            EXPECT_EQ(o.openRow, c.openRow) << c.row << "," << c.col;
        }
    }
    ctx.FractionalTimedRace = true;
    EXPECT_FALSE(ClickViewCell(ctx, 6, 0).open);  // the average time itself is refused
    ctx.FractionalTimedRace = false;

    // Changes go into these copies and leave the record as it was, so an edit can be given up.
    // They reach the record only through ApplyEdit.
    ViewEditCopies e = StartEdit(r);
    auto cell = [](const ChangeOutcome& o, int row) {
        for (const auto& [at, text] : o.cells)
            if (at == row)
                return text;
        return QStringLiteral("<none>");
    };
    // One typed value redraws what depends on it: 12 laps of 0.303 miles make 3.6, and 12 laps at
    // the lane's average of 4 seconds make 48.000. The average itself doesn't depend on laps in
    // this kind of race, so it is not reported.
    ChangeOutcome o = ChangeViewCell(ctx, e, 4, 0, "12");
    EXPECT_EQ(cell(o, 9), "3.6");
    EXPECT_EQ(cell(o, 10), "48.000");
    EXPECT_EQ(cell(o, 5), "<none>");
    // An emptied average is stored as 0.1 rather than 0. A typed 0 is accepted, though, and its
    // speed is then the fixed 1000 that ViewSpeed gives for a time of 0.
    o = ChangeViewCell(ctx, e, 5, 0, "");
    EXPECT_EQ(e.EditAverageTimes[0], 0.1);
    o = ChangeViewCell(ctx, e, 5, 0, "0");
    EXPECT_EQ(cell(o, 6), "1000.0");
    o = ChangeViewCell(ctx, e, 2, 1, "3");
    EXPECT_EQ(cell(o, 2), "Third");
    // A position with no word of its own is still stored; only its cell goes blank. So the cell
    // text can't be used to tell whether a position is there.
    o = ChangeViewCell(ctx, e, 2, 1, "10");
    EXPECT_EQ(cell(o, 2), " ");
    EXPECT_EQ(e.EditPositions[1], 10);
    // Clearing the cell brings back the position the record holds, 2 for this lane, in place of
    // the 10 typed before.
    o = ChangeViewCell(ctx, e, 2, 1, "");
    EXPECT_EQ(e.EditPositions[1], 2);
    // Typed positions must fit 16 bits, and a refused one leaves the last accepted value standing.
    o = ChangeViewCell(ctx, e, 2, 1, "70000");
    EXPECT_TRUE(o.refused);
    EXPECT_EQ(e.EditPositions[1], 2);
    // A typed driver name is brought into name case and shortened, and only this lane is marked as
    // changed. The mark matters when the edit is applied: a name nobody typed over has to go back
    // to the file as it was stored.
    o = ChangeViewCell(ctx, e, 1, 0, "JOHN SMITH JUNIOR");
    EXPECT_EQ(e.EditDrivers[0], "John Smith");
    EXPECT_TRUE(e.driverChanged[0]);
    EXPECT_FALSE(e.driverChanged[1]);
    EXPECT_EQ(FillViewBox(ctx, e, 7, 0).text, "3.900");

    // A race by minutes with fractions: the average follows the laps.
    ctx.FractionalTimedRace = true;
    e = StartEdit(r);
    // 0.4 laps is too little to work an average from, so no average is reported. With 20 laps the
    // lane's 20 x 4 = 80 seconds are kept and shared out over the typed laps.
    o = ChangeViewCell(ctx, e, 4, 0, "0.4");
    EXPECT_EQ(cell(o, 5), "<none>");
    o = ChangeViewCell(ctx, e, 4, 0, "20");
    EXPECT_EQ(e.EditAverageTimes[0], 80.0 / 20);
}

// Tries each numeric row with texts that are no number and then checks that nothing in the copies
// moved. "12abc" is among them because a reader that stops at the first letter would quietly
// accept it as 12.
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
        // The first two texts hold letters and get a message. "1,2.5" and "-" are refused just as
        // firmly but without one, since the operator may still be in the middle of typing.
        for (const char* text : {"abc", "12abc", "1,2.5", "-"}) {
            const ChangeOutcome o = ChangeViewCell(ctx, e, row, 0, text);
            EXPECT_TRUE(o.refused) << row << " " << text;
            EXPECT_TRUE(o.cells.empty()) << row << " " << text;
            // Letters are named; a text that may still become a number waits silently.
            const bool letters = QString::fromLatin1(text).contains('a');
            EXPECT_EQ(o.message, letters ? QString::fromLatin1(ViewRowCaption(row)) + " is not a number"
                                         : QString())
                << row << " " << text;
        }
    }
    // Compared after all the refused texts, so a value slipped in by any one of them is found
    // here.
    EXPECT_EQ(e.EditLaps[0], before.EditLaps[0]);
    EXPECT_EQ(e.EditPositions[0], before.EditPositions[0]);
    EXPECT_EQ(e.EditAverageTimes[0], before.EditAverageTimes[0]);
    EXPECT_EQ(e.EditDistances[0], before.EditDistances[0]);
    EXPECT_EQ(e.EditLeadLaps[0], before.EditLeadLaps[0]);
    // A number with blanks around it is still a number.
    EXPECT_FALSE(ChangeViewCell(ctx, e, 4, 0, " 12 ").refused);
    EXPECT_EQ(e.EditLaps[0], 12);
    // A decimal comma reads as a point, as in every number box.
    EXPECT_FALSE(ChangeViewCell(ctx, e, 4, 0, "12,5").refused);
    EXPECT_EQ(e.EditLaps[0], 12.5);
}

// ---- Rewrite ----

namespace {

// Builds a race with a single lane as it might stand in the results file. Stamp and driver are
// parameters, so two records can share a REC text and still differ. The class and "mcLaren" are
// spelled so that tidying them during an update would change the bytes and be noticed.
QByteArray RecordBytes(const char* stamp, const char* driver)
{
    return Crlf(QByteArray("REC ") .append(stamp).append(
        "\nSCH 0 \nTYPE RACE\nCLAS Production Saloons\nTL 303 \nRL 10 \nLPS\nMAXL 4 \nFT 4.100\nET 00:01:00\n"
        "QTY 1 \nDRV ").append(driver).append("\nPOS 1 \nCAR mcLaren\nLAPS 10\nLLAP 4 \nAT 4.500\nBT 4.100\nTD 3.0\n"
        "FUEL 0.0\nPIT 0\n").constData());
}

// A results file of four records together with the same records in memory. Tests change the list
// as they expect the file to change and then compare the file with All(), so bytes outside the
// edited record are checked as well.
struct RewriteFixture {
    TempProgramFolder folder;
    std::vector<QByteArray> records = {RecordBytes("01/03/2024 10:00", "Ann"), RecordBytes("02/03/2024 10:00", "Bob"),
                                       RecordBytes("03/03/2024 10:00", "Cy"), RecordBytes("04/03/2024 10:00", "Di")};
    QString path;
    // The edit stamp comes from the clock. Fixed at 2 April 2024, 10:30, it is written as
    // 02/04/2024 10:30, day first.
    FixedWallClock clock{QDateTime(QDate(2024, 4, 2), QTime(10, 30))};

    // Resets the filters before anything is read; Read counts the records that pass, so an active
    // filter would make an index point at a different record.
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
    // Reads from the start of the file up to the wanted record, so the one returned carries the
    // span and bytes the rewrite looks for. The checks are EXPECT and not ASSERT because ASSERT
    // returns without a value, which does not compile in a function that returns one.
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

// Lists temporary files left behind by a rewrite. Hidden files are asked for explicitly, since the
// directory listing leaves them out otherwise.
QStringList TempFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.kestrun-tmp"}, QDir::Files | QDir::Hidden);
}

}  // namespace

// Runs an update, a second update and a delete on one record, with the first, an inner and the
// last record of the file in turn, because the bytes kept before or after it are empty at the
// ends.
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
        // The edit line goes directly after REC and before SCH. The number is written with a blank
        // on each side even though it was read from "SCH 0 ".
        EXPECT_TRUE(bytes.contains("\r\nEDT 02/04/2024 10:30\r\nSCH  0 \r\nTYPE RACE"));
        EXPECT_TRUE(bytes.contains("\r\nCLAS Production Saloons\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nCAR mcLaren\r\n"));  // as stored: not changed by the operator
        EXPECT_TRUE(bytes.contains("\r\nLAPS 12.5\r\n"));
        // Times are written with three decimals, so 9.8766 becomes 9.877. The record in memory
        // still holds the longer value.
        EXPECT_TRUE(bytes.contains("\r\nBT 9.877\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nFUEL 0.0\r\nPIT 0\r\n"));
        // A successful rewrite also moves the record's span and bytes on to what was just written.
        // Without that, the second update and the delete below would look for bytes the file no
        // longer holds.
        ASSERT_EQ(RewriteViewRecord(f.path, r, &bytes), RewriteResult::Done);
        std::vector<QByteArray> expected = f.records;
        expected[size_t(index)] = bytes;
        QByteArray all;
        for (const QByteArray& b : expected)
            all += b;
        EXPECT_EQ(f.folder.read("results.txt"), all) << index;
        // A second update finds the rewritten record.
        const QByteArray again = WriteViewRecord(r, RecordRecItem(r), "x");
        // The new version differs from the first in its stamp and has a different length, so it
        // also checks that the records behind it move correctly.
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

// A rewrite looks for the record's bytes at the place where they were read and, if they are not
// there, elsewhere in the file. It goes ahead only when that leaves a single candidate, since a
// wrong guess would delete somebody else's result.
TEST(ViewRewrite, FindsTheRecordByItsBytesWhenTheFileChanged)
{
    RewriteFixture f;
    ViewRecord r = f.Read(2);
    // Another record was deleted before it: its bytes stand elsewhere, once.
    f.records.erase(f.records.begin());
    // Writing the shorter file behind the record's back leaves the record with its old span, as if
    // another program had changed the file while it was on show.
    f.folder.write("results.txt", f.All());
    ASSERT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::Done);
    // The record stood third; with the first one gone it is now second, at index 1.
    f.records.erase(f.records.begin() + 1);
    EXPECT_EQ(f.folder.read("results.txt"), f.All());

    // Two records with the same bytes: the one shown can't be told apart once moved.
    RewriteFixture g;
    g.records[3] = g.records[2];
    g.folder.write("results.txt", g.All());
    ViewRecord twin = g.Read(2);
    // The names matter here. The removed record, with "Ann", is one byte longer than the twins
    // with "Cy", so the old position falls one byte inside the second twin and matches neither.
    // With names of equal length it would land exactly on the second twin and the record would be
    // found there.
    g.records.erase(g.records.begin());
    g.folder.write("results.txt", g.All());
    EXPECT_EQ(RewriteViewRecord(g.path, twin, nullptr), RewriteResult::NotFound);
    EXPECT_EQ(g.folder.read("results.txt"), g.All());

    // Two records with one REC text but different contents are two records.
    RewriteFixture h;
    // The stamp is that of the first record. A search by REC text alone would find "Ann" first and
    // delete her record instead of the one shown.
    h.records[1] = RecordBytes("01/03/2024 10:00", "Zed");
    h.folder.write("results.txt", h.All());
    ViewRecord second = h.Read(1);
    EXPECT_EQ(second.RowDrivers[0], "Zed");
    ASSERT_EQ(RewriteViewRecord(h.path, second, nullptr), RewriteResult::Done);
    h.records.erase(h.records.begin() + 1);
    EXPECT_EQ(h.folder.read("results.txt"), h.All());
}

// Makes the write fail at each of its steps, for an update and for a delete. Whichever step fails,
// the file keeps its old bytes, the record keeps its span, so the operator can try again, and no
// temporary file stays behind.
TEST(ViewRewrite, AFailedWriteLeavesTheFileAndTheRecordAsTheyWere)
{
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Sync, WriteStep::Rename}) {
        RewriteFixture f;
        ViewRecord r = f.Read(1);
        const ViewRecord before = r;
        const QByteArray bytes = WriteViewRecord(r, RecordRecItem(r), "x");
        // The fault stays set until it is cleared, so it covers both calls below. It has to be
        // cleared again before the next round writes its own file.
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
        // A genuine failure instead of an injected one: the three records that would remain need
        // far more than 100 bytes. The inner block lifts the limit before the file is read and
        // compared.
        FileSizeLimit limit(100);
        EXPECT_EQ(RewriteViewRecord(f.path, r, nullptr), RewriteResult::WriteFailed);
    }
    EXPECT_EQ(f.folder.read("results.txt"), f.All());
    EXPECT_TRUE(TempFiles(f.folder.path()).isEmpty());
}

// Which lines are written depends on the session type and the record's flags, not on whether a
// value happens to be there. The same record is written first as a free practice and then as a
// race with fuel, lead laps and reaction times.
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
    // A free practice has no positions, and without its fuel flag it gets no fuel lines either.
    EXPECT_FALSE(b.contains("POS"));
    EXPECT_FALSE(b.contains("FUEL"));
    EXPECT_TRUE(b.contains("\r\nTL  303 \r\n"));

    r.RecordTypeText = "RACE";
    r.RecordSessionName = "Race";
    r.RecordSessionType = 0;
    r.RecordHasFuel = kTrue;
    // The level is held in gallons because of the setting above, while the file always holds
    // litres: 2 x 3.7854 = 7.5708.
    r.LaneFuelLevels[0] = 2;
    r.RecordLaneCount = 3;
    r.RecordHasLeadLaps = kTrue;
    r.RecordLeadLaps = {4, 0, 7};
    r.RecordHasReactionTimes = kTrue;
    r.RowReactionTimes = {0.512, 0.498, 1000};
    b = WriteViewRecord(r, "REC 01/03/2024 10:00", "s");
    EXPECT_TRUE(b.contains("\r\nFUEL 7.5708\r\n"));
    // The most laps led is worked out from the lanes, here 7 from the third, and XT below is the
    // smallest reaction time, 0.498. Neither is kept from an earlier reading.
    EXPECT_TRUE(b.contains("\r\nMAXL  7 \r\n"));
    EXPECT_TRUE(b.contains("\r\nXT 0.498\r\n"));
    // With no reaction time in any lane the best is written as the plain no-time value, 1000.000,
    // even though one lane holds 1001.
    r.RowReactionTimes = {1000, 1001, 1000};
    EXPECT_TRUE(WriteViewRecord(r, "REC x", "s").contains("\r\nXT 1000.000\r\n"));
}

// ---- Whole numbers, refused edits, and what an update writes back ----

TEST(ViewReader, WholeNumberFieldsTakeOnlyWhatFits)
{
    const double twoTo63 = 9223372036854775808.0;
    const struct {
        double value;
        bool fits64, fits32, fits16;
    } cases[] = {
        {twoTo63, false, false, false},               // 2^63 - 1 rounds up to this as a double
        {std::nextafter(twoTo63, 0.0), true, false, false},
        {-twoTo63, true, false, false},
        {std::nextafter(-twoTo63, -1e300), false, false, false},
        {2147483647.0, true, true, false},           {2147483648.0, true, false, false},
        {-2147483648.0, true, true, false},          {32767.0, true, true, true},
        {32767.5, true, true, false},                // half to even: 32768
        {32768.0, true, true, false},                {-32768.0, true, true, true},
        {-32769.0, true, true, false},               {1e300, false, false, false},
        {std::numeric_limits<double>::infinity(), false, false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, false, false},
    };
    for (const auto& c : cases) {
        // The 7 is a marker. A value that doesn't fit must leave the target untouched, and a
        // target starting at 0 could not be told from one that had been cleared.
        int64_t v64 = 7;
        int32_t v32 = 7;
        int16_t v16 = 7;
        EXPECT_EQ(FitWhole(c.value, v64), c.fits64) << c.value;
        EXPECT_EQ(FitWhole(c.value, v32), c.fits32) << c.value;
        EXPECT_EQ(FitWhole(c.value, v16), c.fits16) << c.value;
        if (!c.fits64) {
            EXPECT_EQ(v64, 7);  // left alone
        }
    }
    // Just below 2^63 doubles lie 1024 apart, so the largest one that fits is 2^63 - 1024, and it
    // has to convert without losing a digit.
    int64_t largest = 0;
    ASSERT_TRUE(FitWhole(std::nextafter(twoTo63, 0.0), largest));
    EXPECT_EQ(largest, int64_t(9223372036854774784));

    // A scheme of 2^63 is no scheme: an update writes none back.
    TempProgramFolder folder;
    ViewEverything();
    ItemReader in(Crlf("REC 01/03/2024 10:00\nSCH 9223372036854775808\nTYPE UP\nCLAS A\nTL 303\nQTY 1 \n"
                       "DRV a\nLAPS 1\nAT 5\nBT 5\nTD 1\n"));
    ViewRecord r;
    ASSERT_TRUE(ReadViewRecord(in, r));
    // The scheme doesn't fit and counts as absent, but the record around it is still shown, unlike
    // one whose position doesn't fit.
    EXPECT_EQ(r.RecordHasScheme, kFalse);
    EXPECT_FALSE(WriteViewRecord(r, RecordRecItem(r), "s").contains("SCH"));
}

// A typed number can be fine in itself and still lead to one that can't be stored. Such a change
// is refused as a whole: no copy moves and no cell is redrawn, so an infinite value can't reach
// the file.
TEST(ViewEdit, ATypedValueThatWouldStoreNoNumberIsRefused)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    ViewRecord r = TwoLaneRace();
    r.RecordLaneCount = 2;
    r.RecordHasFuel = kTrue;
    r.RowLaps = {20, 19.5};
    // The second average of 1e308 is a finite number but far above 999, so it stands for no time.
    // It serves the check of the fractional race further down.
    r.RowAverageTimes = {4, 1e308};
    ViewEditContext ctx{&r, 303, 303, false, true};
    const ViewEditCopies before = StartEdit(r);
    struct Case {
        const char* name;
        bool fractional;
        bool gallons;
        int row, col;
        const char* typed;
    } cases[] = {
        {"laps whose distance overflows", false, false, 4, 0, "1e308"},
        {"fuel left beyond litres", false, true, 16, 0, "1e308"},
        {"fuel used beyond litres", false, true, 15, 1, "1e308"},
        {"no number at all", false, false, 5, 0, "1e999"},
        {"a position beyond 16 bits", false, false, 2, 0, "70000"},
    };
    for (const Case& c : cases) {
        ctx.FractionalTimedRace = c.fractional;
        FuelInGallons = c.gallons ? kTrue : kFalse;
        // Each case starts from fresh copies, so a change wrongly accepted in one can't hide a
        // fault in the next. Whole arrays are compared below, which covers the lanes that were not
        // typed in too.
        ViewEditCopies e = before;
        const ChangeOutcome o = ChangeViewCell(ctx, e, c.row, c.col, c.typed);
        EXPECT_TRUE(o.refused) << c.name;
        EXPECT_TRUE(o.cells.empty()) << c.name;
        EXPECT_EQ(e.EditLaps, before.EditLaps) << c.name;
        EXPECT_EQ(e.EditDistances, before.EditDistances) << c.name;
        EXPECT_EQ(e.EditAverageTimes, before.EditAverageTimes) << c.name;
        EXPECT_EQ(e.EditFuelLeft, before.EditFuelLeft) << c.name;
        EXPECT_EQ(e.EditFuelUsed, before.EditFuelUsed) << c.name;
        EXPECT_EQ(e.EditPositions, before.EditPositions) << c.name;
    }
    FuelInGallons = kFalse;
    // An average of 1e308 is none: the laps of a fractional timed race keep it none (a
    // blank cell), never an average worked out from it.
    ctx.FractionalTimedRace = true;
    // The laps themselves are accepted here: a lane without a time may still have its lap count
    // corrected.
    ViewEditCopies laps = before;
    const ChangeOutcome o = ChangeViewCell(ctx, laps, 4, 1, "20");
    EXPECT_FALSE(o.refused);
    EXPECT_EQ(laps.EditLaps[1], 20);
    EXPECT_TRUE(MaybeTime::FromStored(laps.EditAverageTimes[1]).IsNone());
    // Rows 5 and 6 are the average and its speed. If the change reports them, they must be blank;
    // other rows may hold any text.
    for (const auto& [row, text] : o.cells)
        EXPECT_TRUE(row != 5 && row != 6 ? true : text == " ") << row << " " << text.toStdString();
    // What was refused never reaches the file.
    ctx.FractionalTimedRace = false;
    ViewEditCopies e = StartEdit(r);
    // The refusal is deliberately ignored, as by a caller that doesn't look at the outcome. What
    // ApplyEdit then copies is still the last good value.
    ChangeViewCell(ctx, e, 4, 0, "1e308");
    ApplyEdit(r, e);
    EXPECT_FALSE(WriteViewRecord(r, "REC x", "s").contains("inf"));
}

namespace {

// A number to the last bit (a zero of either sign shows as 0).
QString Exact(double value)
{
    return QString::asprintf("%.17g", value == 0 ? 0.0 : value);
}

// Everything a record shows and an update writes back, by name; the edit date and the
// stored fastest lap are left out (an update writes its own, and the display shows the
// best of the lanes' best times either way).
QStringList Fields(const ViewRecord& r)
{
    QStringList f;
    f << "date=" + r.RecordDateText << "type=" + r.RecordTypeText << "session=" + r.RecordSessionName
      << "class=" + r.RecordClassStored << "className=" + r.RecordClassName << "elapsed=" + r.RecordElapsedText
      << QString("offset=%1 heat=%2 final=%3").arg(r.FinalHeatOffset).arg(r.HeatNumber).arg(r.FinalSequence)
      << QString("lanes=%1 sessionType=%2").arg(r.RecordLaneCount).arg(r.RecordSessionType)
      << "tl=" + Exact(r.TrackLengthOfRecord) << QString("fuel=%1").arg(r.RecordHasFuel);
    if (r.RecordHasHeatCount != kFalse)
        f << QString("heatCount=%1").arg(r.HeatCount);
    if (r.RecordHasScheme != kFalse)
        f << QString("scheme=%1").arg(r.RecordScheme);
    if (r.RecordIsHandicap != kFalse)
        f << QString("handicap=%1").arg(r.RecordHandicapKind);
    if (r.RecordTypeText == "RACE")
        f << QString("length=%1 byLaps=%2").arg(r.RecordRaceLength).arg(r.RecordRaceByLaps);
    const bool free = r.RecordSessionName == "Free Practice";
    // Limits the count to the eight lanes the arrays hold, so that a wrong lane count shows up as
    // a difference and not as a read beyond the end.
    for (int i = 0; i < std::clamp<int>(r.RecordLaneCount, 0, 8); ++i) {
        const QString lane = QString("lane%1 ").arg(i);
        f << lane + "driver=" + r.StoredDrivers[i] << lane + "shown=" + r.RowDrivers[i]
          << lane + "car=" + r.StoredCars[i] << lane + "shownCar=" + r.RowCars[i]
          << lane + "laps=" + Exact(r.RowLaps[i]) << lane + "at=" + Exact(r.RowAverageTimes[i])
          << lane + "bt=" + Exact(r.RowBestTimes[i]) << lane + "td=" + Exact(r.RowDistances[i]);
        // A free practice is written without POS lines, so its positions can't come back and are
        // left out.
        if (!free)
            f << lane + QString("pos=%1").arg(r.RowPositions[i]);
        if (r.RecordHasLeadLaps != kFalse)
            f << lane + QString("lead=%1").arg(r.RecordLeadLaps[i]);
        if (r.RecordHasReactionTimes != kFalse)
            f << lane + "rt=" + Exact(r.RowReactionTimes[i]);
        if (r.RecordHasFuel != kFalse)
            f << lane + "left=" + Exact(r.LaneFuelLevels[i]) << lane + "used=" + Exact(r.RecordFuelUsed[i])
              << lane + QString("pits=%1").arg(r.LanePitStops[i]);
    }
    return f;
}

// Update with nothing typed: the copies go back unchanged and the record is written.
QByteArray WriteBack(const ViewRecord& shown)
{
    ViewRecord r = shown;
    ApplyEdit(r, StartEdit(r));
    return WriteViewRecord(r, RecordRecItem(shown), "02/04/2024 10:30");
}

// The record the bytes hold, read as the viewer reads the first one that passes.
std::optional<ViewRecord> ReadBack(const QByteArray& bytes, const ViewRecord& before = ViewRecord())
{
    ItemReader in(bytes);
    ViewRecord r = before;
    if (!ReadViewRecord(in, r))
        return std::nullopt;
    return r;
}

// A written record read back shows what was written, and writing it again changes
// nothing: returns an empty text or what went wrong.
std::string WritesBackAsShown(const ViewRecord& shown, const QByteArray& written)
{
    const std::optional<ViewRecord> back = ReadBack(written);
    if (!back)
        return "the written record is refused:\n" + written.toStdString();
    if (Fields(*back) != Fields(shown))
        return "read back as\n" + Fields(*back).join("\n").toStdString() + "\nnot as shown\n" +
               Fields(shown).join("\n").toStdString() + "\nfrom\n" + written.toStdString();
    const QByteArray again = WriteBack(*back);
    if (again != written)
        return "written again as\n" + again.toStdString() + "\nnot\n" + written.toStdString();
    return {};
}

// Whether the finals-only and the no-finals views show the first record of the bytes.
QString FinalsViews(const QByteArray& bytes)
{
    const int16_t kept = HeatSelect;
    QString views;
    for (const int16_t select : {1, 2}) {
        HeatSelect = select;
        views += ReadBack(bytes) ? "shown " : "hidden ";
    }
    HeatSelect = kept;
    return views;
}

}  // namespace

// Records damaged by power loss or changed by hand: each reads as the record its own
// lines hold, and an update writes back what was shown.
TEST(ViewRewrite, DamagedRecordsWriteBackAsShown)
{
    TempProgramFolder folder;
    // One whole lane in the form the viewer writes, with no fuel. Together with the header lines
    // below it completes a race of one driver.
    const QByteArray lane = Crlf("DRV Ann\nPOS  1 \nCAR Red\nLAPS 10\nAT 4.500\nBT 4.100\nTD 3.0\nFUEL 0.0\nPIT 0\n");
    const QByteArray head = Crlf("TYPE RACE\nCLAS GT\nTL  303 \nRL  10 \nLPS\nFT 4.100\nET 00:01:00\nQTY  1 \n");
    // An earlier record whose texts and lanes a damaged one must not take over.
    const QByteArray earlier = Crlf(
        "REC 28/02/2024 10:00\nTYPE UP\nCLAS Earlier Class\nTL  303 \nET 00:09:00\nQTY  2 \n"
        "DRV Old\nCAR Old Car\nLAPS 3\nAT 5\nBT 5\nTD 1\nDRV Old2\nCAR Old Car2\nLAPS 3\nAT 5\nBT 5\nTD 1\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool afterEarlier;  // read after the earlier record, as Next Record does
        std::function<void(const ViewRecord&, const QByteArray&)> check;
    };
    const std::vector<Case> cases = {
        {"quoted texts holding commas",
         Crlf("\"REC 01/03/2024, 10:00\"\n\"TYPE RACE\"\n\"CLAS Sports, GT\"\nTL  303 \nRL  10 \nLPS\nFT 4.100\n"
              "\"ET 00:01:00, restarted\"\nQTY  1 \n\"DRV Smith, J\"\nPOS  1 \n\"CAR Red, 2\"\nLAPS 10\nAT 4.500\n"
              "BT 4.100\nTD 3.0\nFUEL 0.0\nPIT 0\n"),
         false,
         [](const ViewRecord& r, const QByteArray& written) {
             // Quotes make the comma part of the text. When the line is written it needs its
             // quotes again, or the next reader would end the item at the comma and lose the rest.
             EXPECT_EQ(r.RecordDateText, "01/03/2024, 10:00");
             EXPECT_EQ(r.RecordClassStored, "Sports, GT");
             EXPECT_EQ(r.RecordElapsedText, "00:01:00, restarted");
             for (const char* line : {"\"REC 01/03/2024, 10:00\"\r\n", "\"CLAS Sports, GT\"\r\n",
                                      "\"ET 00:01:00, restarted\"\r\n", "\"DRV Smith, J\"\r\n", "\"CAR Red, 2\"\r\n"})
                 EXPECT_TRUE(written.contains(line)) << line;
         }},
        {"quoted texts ending in blanks",
         Crlf("REC 01/03/2024 10:00\nTYPE RACE\n\"CLAS GT  \"\nTL  303 \nRL  10 \nLPS\nFT 4.100\nET 00:01:00\n"
              "QTY  1 \n\"DRV Ann \"\nPOS  1 \n\"CAR \tRed\t\"\nLAPS 10\nAT 4.500\nBT 4.100\nTD 3.0\nFUEL 0.0\nPIT 0\n"),
         false,
         [](const ViewRecord& r, const QByteArray&) {
             // Blanks at the end survive only inside quotes, so a text that ends in one must be
             // written quoted. Trimming it would change a record that nobody edited.
             EXPECT_EQ(r.RecordClassStored, "GT  ");
             EXPECT_EQ(r.StoredCars[0], "\tRed\t");
         }},
        {"a practice with a fuel line",
         Crlf("REC 01/03/2024 10:00\nFL 1\nTYPE TP\nCLAS GT\nTL  303 \nFT 4.100\nET 00:01:00\nQTY  1 \n"
              "DRV Ann\nPOS  1 \nCAR Red\nLAPS 10\nAT 4.500\nBT 4.100\nTD 3.0\nFUEL 12\nUSED 3\nPIT  1 \n"),
         false,
         [](const ViewRecord& r, const QByteArray& written) {
             // The FL line decides that a record has fuel, not its session type. The written end
             // must give the same litres whichever unit the loop has chosen for the display.
             EXPECT_EQ(r.RecordHasFuel, kTrue);
             EXPECT_TRUE(written.endsWith("\r\nTD 3.0\r\nFUEL 12\r\nUSED 3\r\nPIT  1 \r\n"));
         }},
        {"a position beyond 16 bits",
         Crlf("REC 01/03/2024 10:00\n") + head + Crlf("DRV Ann\nPOS 70000\nCAR Red\nLAPS 10\nAT 4.500\n"
                                                      "BT 4.100\nTD 3.0\nFUEL 0.0\nPIT 0\n"),
         false,
         [](const ViewRecord& r, const QByteArray& written) {
             // The file may hold a position that the edit box would refuse. It has to be carried
             // through an update unchanged and not be cut down to 16 bits.
             EXPECT_EQ(r.RowPositions[0], 70000);
             EXPECT_TRUE(written.contains("\r\nPOS  70000 \r\n"));
         }},
        {"a record without a class, an elapsed time or a car",
         Crlf("REC 01/03/2024 10:00\nTYPE RACE\nTL  303 \nRL  10 \nLPS\nFT 4.100\nQTY  2 \n") + lane +
             Crlf("DRV Bob\nPOS  2 \nLAPS 9\nAT 4.600\nBT 4.300\nTD 2.7\nFUEL 0.0\nPIT 0\n"),
         true,
         [](const ViewRecord& r, const QByteArray& written) {
             // The earlier record has a class, an elapsed time and two cars, and the same
             // ViewRecord is used for both reads. Lines missing here must therefore read as empty
             // and not as the values left from before.
             EXPECT_EQ(r.RecordClassStored, "");
             EXPECT_EQ(r.RecordElapsedText, "");
             EXPECT_EQ(r.StoredCars[1], "");
             EXPECT_FALSE(written.contains("Earlier"));
             EXPECT_FALSE(written.contains("Old"));
         }},
        {"a lane without its numbers", Crlf("REC 01/03/2024 10:00\n") + head + Crlf("DRV Ann\nCAR Red\nTD 3.0\n"),
         true,
         [](const ViewRecord& r, const QByteArray&) {
             EXPECT_EQ(r.RowLaps[0], 0);       // not the earlier record's 3
             EXPECT_EQ(r.RowBestTimes[0], 0);
         }},
        {"a handicap line after the type, of a kind not known",
         Crlf("REC 01/03/2024 10:00\nTYPE RACE\nCAP 7\nCLAS GT\nTL  303 \nRL  10 \nLPS\nFT 4.100\nET 00:01:00\n"
              "QTY  1 \n") + lane,
         true,
         [](const ViewRecord& r, const QByteArray& written) {
             // An unknown handicap kind leaves the session name as the type gave it, but its CAP
             // line is still written back. POS is written because this is a race; the earlier
             // record's "Free Practice" would have dropped it.
             EXPECT_EQ(r.RecordSessionName, "Race");  // not the earlier record's "Free Practice"
             EXPECT_TRUE(written.contains("\r\nCAP 7\r\n"));
             EXPECT_TRUE(written.contains("\r\nPOS  1 \r\n"));
         }},
        {"a handicap line after the type", Crlf("REC 01/03/2024 10:00\nTYPE RACE\nCAP 2\n") + head.mid(11) + lane,
         false, [](const ViewRecord& r, const QByteArray&) { EXPECT_EQ(r.RecordSessionName, "Lane H/C Race "); }},
        {"a heat count with heat 0", Crlf("REC 01/03/2024 10:00\nHT  0 \nHQ  5 \n") + head + lane, false,
         [](const ViewRecord&, const QByteArray& written) { EXPECT_TRUE(written.contains("\r\nHQ  5 \r\n")); }},
        {"a race longer than 16 bits", Crlf("REC 01/03/2024 10:00\n") + QByteArray(head).replace("RL  10 ", "RL  40000 ") + lane,
         false,
         [](const ViewRecord& r, const QByteArray&) { EXPECT_EQ(r.RecordRaceLength, 40000); }},
        {"the largest lap count", Crlf("REC 01/03/2024 10:00\n") + head + QByteArray(lane).replace("LAPS 10", "LAPS 1.7976931348623157e308"),
         false,
         [](const ViewRecord& r, const QByteArray&) { EXPECT_EQ(r.RowLaps[0], std::numeric_limits<double>::max()); }},
        {"a final counted before its size line",
         Crlf("REC 01/03/2024 10:00\nHT 103\nSIZE 1\nHQ 60\n") + head + lane, false,
         [](const ViewRecord& r, const QByteArray& written) {
             // HT is judged by the offset in force when its line is read. SIZE 1 has not come yet,
             // so the offset is 50 and 103 means final 53. The update must write HT before SIZE
             // again: after it the offset would be 100 and the same number would mean final 3.
             EXPECT_EQ(r.HeatNumber, 53);
             EXPECT_TRUE(written.contains("\r\nHT  103 \r\nSIZE 1\r\nHQ  60 \r\n"));
         }},
        {"a single final before its size line",
         Crlf("REC 01/03/2024 10:00\nHT 50\nSIZE 1\nHQ 60\n") + head + lane, false,
         [](const ViewRecord& r, const QByteArray& written) {
             // At the offset of 50 this is a single final. Written after SIZE 1, the same 50 would
             // lie below an offset of 100 and read as an ordinary heat, so here too the order of
             // the lines carries meaning.
             EXPECT_EQ(r.HeatNumber, 50);
             EXPECT_EQ(r.FinalSequence, kFalse);
             EXPECT_TRUE(written.contains("\r\nHT  50 \r\nSIZE 1\r\nHQ  60 \r\n"));
         }},
        {"a final's heat line, then one without a number",
         Crlf("REC 01/03/2024 10:00\nHT 51\nHT A1\nHQ 12\n") + head + lane, false,
         [](const ViewRecord& r, const QByteArray& written) {
             // The second HT holds no number and changes nothing, so the first still counts: 51 -
             // 50 = 1, a final in a sequence. The update writes that one line and leaves the
             // unreadable one out.
             EXPECT_EQ(r.HeatNumber, 1);
             EXPECT_EQ(r.FinalSequence, kTrue);
             EXPECT_TRUE(written.contains("\r\nHT  51 \r\nHQ  12 \r\n"));
         }},
        {"a final's heat line, then a heat's",
         Crlf("REC 01/03/2024 10:00\nHT 51\nHT 3\nHQ 12\n") + head + lane, false,
         [](const ViewRecord& r, const QByteArray& written) {
             // Here the second line does hold a number and replaces the first. The 3 lies below
             // the offset, so the final flag set by the 51 has to be cleared with it.
             EXPECT_EQ(r.HeatNumber, 3);
             EXPECT_EQ(r.FinalSequence, kFalse);
             EXPECT_TRUE(written.contains("\r\nHT  3 \r\nHQ  12 \r\n"));
         }},
    };
    for (const Case& c : cases) {
        // Both units are tried because fuel is changed on reading and changed back on writing, and
        // the litres in the file must come out the same either way.
        for (Flag gallons : {kFalse, kTrue}) {
            ViewEverything();
            FuelInGallons = gallons;
            ItemReader in(c.afterEarlier ? earlier + c.bytes : c.bytes);
            ViewRecord r;
            // The first half runs only for cases that begin with the earlier record and steps over
            // it; the second reads the damaged one into the same object. A failure is noted and
            // the loop goes on, so one refused record doesn't hide the results of the others.
            if ((c.afterEarlier && !ReadViewRecord(in, r)) || !ReadViewRecord(in, r)) {
                ADD_FAILURE() << c.name << ": not read";
                continue;
            }
            EXPECT_EQ(r.RecordDateText.left(10), "01/03/2024") << c.name;
            const QByteArray written = WriteBack(r);
            c.check(r, written);
            EXPECT_EQ(WritesBackAsShown(r, written), "") << c.name;
            EXPECT_EQ(FinalsViews(written), FinalsViews(c.bytes)) << c.name;
        }
    }
}

// ---- Round trips over generated records ----

namespace {

// A seeded source of record values: names with blanks, commas, quotes and accents,
// and times and counts at the ends of their ranges.
class RecordValues {
public:
    explicit RecordValues(uint32_t seed) : rng_(seed) {}

    // Both ends are included, so Int(1, 100) <= percent is true for exactly that share of the
    // numbers and Pick must subtract one from the size. Pick needs a list that is not empty.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    template <typename T>
    T Pick(const std::vector<T>& from) { return from[size_t(Int(0, int(from.size()) - 1))]; }

    // Joins none to three parts, so an empty text is a normal outcome. Several parts look like
    // keys or numbers of the file itself, to show that they stay text after DRV or CAR. Without
    // quotes, the double quotes are taken out but the rest stays.
    QString Text(bool quotes = true)
    {
        static const std::vector<QString> parts = {
            "Ann", "McDonald", "JOHN SMITH JUNIOR", "o'neil-smythe", QString::fromUtf8("Zo\u00eb"),
            QString::fromUtf8("J\u00e9r\u00f4me"), QString::fromUtf8("\u0141ukasz"), QString::fromUtf8("\u5f20\u4f1f"),
            " ", "  lead", "trail  ", "a,b", ",", "tab\there", "\t", "x.y_z", QString::fromUtf8("\u00ff\u00e9"),
            "REC", "DRV 1", "12,5", "\"quoted\"", "\""};
        QString t;
        for (int n = Int(0, 3); n > 0; --n) {
            QString part = Pick(parts);
            if (!quotes)
                part.remove('"');
            t += part;
        }
        return t;
    }
    // Half the draws come from the list of awkward values: both zeros, halves at the third
    // decimal, values around 999 and 1000, the smallest and largest doubles and negative ones. The
    // rest are ordinary lap times below a minute.
    double Time()
    {
        static const std::vector<double> ends = {0, -0.0, 0.0004, 0.0005, 3.4567, 9.87654, 999, 999.9995, 1000,
                                                 1e-300, 5e-324, 123456789.123456, 1e15, 1e300,
                                                 std::numeric_limits<double>::max(), -1, -0.0004,
                                                 -std::numeric_limits<double>::max()};
        return Chance(50) ? Pick(ends) : std::uniform_real_distribution<double>(0, 60)(rng_);
    }
    double Laps()
    {
        static const std::vector<double> ends = {0, 12.5, 11.555, 1.0 / 3, 100000, -0.5, 1e300,
                                                 std::numeric_limits<double>::max()};
        return Chance(50) ? Pick(ends) : Int(0, 500);
    }
    int16_t Int16() { return int16_t(Chance(30) ? Pick<int>({-32768, 0, 1, 9, 32767}) : Int(-40, 40)); }
    int32_t Int32()
    {
        return Chance(30) ? Pick<int32_t>({std::numeric_limits<int32_t>::min(), 0, 7, std::numeric_limits<int32_t>::max()})
                          : Int(0, 100000);
    }
    double Fuel() { return Chance(20) ? 0.0 : std::uniform_real_distribution<double>(0, 1000)(rng_); }

private:
    std::mt19937 rng_;
};

// A session as the race hands it to the store.
RecordInput RaceSession(RecordValues& v)
{
    RecordInput in;
    in.recordStamp = v.Chance(70) ? QString(" 14/12/2026 09:05 ") : v.Text();
    in.sessionType = int16_t(v.Int(0, 2));
    in.heatCount = int16_t(v.Int(1, 102));
    // Either 100, which the heat line shows as no heat at all, or a number from 2 up to one more
    // than the count.
    in.heatNumber = int16_t(v.Chance(40) ? 100 : v.Int(2, in.heatCount + 1));
    in.finalSequence = v.Chance(30) ? kTrue : kFalse;
    in.sequenceScheme = v.Int16();
    in.driverHandicaps = v.Chance(30) ? kTrue : kFalse;
    in.laneHandicaps = v.Chance(30) ? kTrue : kFalse;
    in.fuelEnabled = v.Chance(40) ? kTrue : kFalse;
    in.className = v.Text();
    in.trackLength = v.Int16();
    in.raceByTime = v.Chance(50) ? kTrue : kFalse;
    in.raceTimeMinutes = v.Int32();
    in.raceLengthLaps = v.Int32();
    in.mostLeadLaps = v.Int32();
    in.fastestLap = v.Time();
    in.reactionTimesUsed = ReactionTimesUsedFor(v.Chance(50) ? kTrue : kFalse, in.sessionType);
    in.bestReaction = v.Time();
    in.elapsedTimeText = v.Chance(70) ? QString("00:02:35") : v.Text();
    for (int n = v.Int(1, 8); n > 0; --n) {
        RecordLane lane;
        lane.driver = v.Text();
        lane.position = v.Int16();
        lane.car = v.Text();
        lane.laps = v.Laps();
        lane.leadLaps = v.Int32();
        lane.reactionTime = v.Time();
        lane.averageLap = v.Time();
        lane.bestLap = v.Time();
        lane.distanceMiles = v.Laps();
        lane.fuelLeftLitres = v.Fuel();
        lane.fuelUsedLitres = v.Fuel();
        lane.pitStops = v.Int16();
        in.lanes.push_back(lane);
    }
    return in;
}

// A text as an unquoted item of the race's record reads back: no comma or double
// quote, no blank at its end.
QString AsWrittenByTheRace(const QString& text)
{
    QString t = SafeFileText(text);
    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\t'))
        t.chop(1);
    return t;
}

// Changes a record as a hand in a text editor would: a text line of it becomes a
// quoted item holding commas or blanks at its end.
QByteArray QuoteTextsByHand(const QByteArray& bytes, RecordValues& v)
{
    QByteArray out;
    for (QByteArray line : bytes.split('\n')) {
        // The split leaves an empty piece behind the last line end; chopping and writing it would
        // add a line to the record.
        if (line.isEmpty())
            continue;
        line.chop(1);  // the CR
        for (const char* key : {"REC ", "CLAS ", "ET ", "DRV ", "CAR "}) {
            if (line.startsWith(key) && v.Chance(30)) {
                // The added text is drawn without double quotes, because one inside the item would
                // end it early and the pair put around the line would no longer match.
                line = "\"" + line + v.Pick<QString>({",", ", x", "  ", " ,\t"}).toUtf8() +
                       v.Text(false).toUtf8() + "\"";
                break;
            }
        }
        out += line + "\r\n";
    }
    return out;
}

}  // namespace

// Every record the race stores reads whole in the viewer, and the viewer's update
// without an edit writes a record that reads back as shown and writes again unchanged.
TEST(ViewRoundTrip, RaceRecordsReadWholeAndWriteBackUnchanged)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    RecordValues v(20241214);
    for (int n = 0; n < 400; ++n) {
        ViewEverything();
        FuelInGallons = v.Chance(50) ? kTrue : kFalse;
        const RecordInput in = RaceSession(v);
        const QByteArray bytes = BuildResultsRecord(in).bytes;
        const std::optional<ViewRecord> shown = ReadBack(bytes);
        // A refused record ends the test at once, since all the checks below would read from an
        // empty optional. The bytes are printed so the record can be studied without running the
        // generator again.
        ASSERT_TRUE(shown) << "record " << n << " refused:\n" << bytes.toStdString();
        const ViewRecord& r = *shown;
        ASSERT_EQ(r.RecordLaneCount, int(in.lanes.size())) << n;
        EXPECT_EQ(r.RecordSessionType, in.sessionType) << n;
        EXPECT_EQ(r.RecordClassStored, AsWrittenByTheRace(in.className)) << n;
        EXPECT_EQ(r.RecordElapsedText, AsWrittenByTheRace(in.elapsedTimeText)) << n;
        if (in.sessionType == 0) {
            EXPECT_EQ(r.RecordRaceLength, in.raceByTime != 0 ? in.raceTimeMinutes : in.raceLengthLaps) << n;
        }
        for (size_t i = 0; i < in.lanes.size(); ++i) {
            const RecordLane& lane = in.lanes[i];
            EXPECT_EQ(r.StoredDrivers[i], AsWrittenByTheRace(lane.driver)) << n;
            EXPECT_EQ(r.StoredCars[i], AsWrittenByTheRace(lane.car)) << n;
            // The expected number goes through the same formatting as the file, so it is the value
            // a reader can get back and not the one drawn. A best time of 9.87654, for example, is
            // stored as 9.877.
            EXPECT_EQ(r.RowLaps[i], ReadNumber(FormatDecimal(lane.laps, 0))) << n;
            EXPECT_EQ(r.RowBestTimes[i], ReadNumber(FormatDecimal(lane.bestLap, 3))) << n;
            // Session type 2 is free practice, whose records hold no position.
            if (in.sessionType != 2) {
                EXPECT_EQ(r.RowPositions[i], lane.position) << n;
            }
        }
        const QByteArray written = WriteBack(r);
        ASSERT_EQ(WritesBackAsShown(r, written), "") << "record " << n;
        // Damaged by hand: texts become quoted items with commas and blanks.
        const std::optional<ViewRecord> edited = ReadBack(QuoteTextsByHand(bytes, v));
        ASSERT_TRUE(edited) << n;
        ASSERT_EQ(WritesBackAsShown(*edited, WriteBack(*edited)), "") << "hand-edited record " << n;
    }
}

// Edit, then Update with nothing typed: the viewer writes every line of a race's
// record as the race wrote it, the stamps aside.
TEST(ViewRoundTrip, AnUpdateWithNothingTypedWritesTheLinesTheRaceWrote)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    for (const bool fuel : {false, true}) {
        ViewEverything();
        RecordInput in;
        in.recordStamp = "01/03/2024 10:00";
        in.heatNumber = 3;
        in.heatCount = 4;
        in.sequenceScheme = 1;
        in.fuelEnabled = fuel ? kTrue : kFalse;
        in.className = "GT";
        in.trackLength = 303;
        in.raceLengthLaps = 10;
        // The three totals agree with the lanes set below: 7 laps led by the first lane, its best
        // lap of 4.1 and its reaction of 0.25. They have to, because the viewer works out the most
        // laps led and the best reaction from the lanes, and other values here would make the
        // lines differ.
        in.mostLeadLaps = 7;
        in.fastestLap = 4.1;
        in.reactionTimesUsed = true;
        in.bestReaction = 0.25;
        in.elapsedTimeText = "00:01:00";
        for (int i = 0; i < 3; ++i) {
            RecordLane lane;
            lane.driver = QString("Driver %1").arg(i);
            lane.position = int16_t(i + 1);
            lane.car = "Red";
            lane.laps = 10 - i;
            lane.leadLaps = i == 0 ? 7 : 0;
            lane.reactionTime = 0.25 + i;
            lane.averageLap = 4.5 + i;
            lane.bestLap = 4.1 + i;
            lane.distanceMiles = 3 - i;
            lane.fuelLeftLitres = 12 - i;
            lane.fuelUsedLitres = 3 + i;
            lane.pitStops = int16_t(i);
            in.lanes.push_back(lane);
        }
        const QByteArray bytes = BuildResultsRecord(in).bytes;
        const std::optional<ViewRecord> shown = ReadBack(bytes);
        ASSERT_TRUE(shown);
        const QByteArray written = WriteBack(*shown);
        // Splits a record into lines without REC and EDT. The race writes no edit line, so keeping
        // it would make the two lists unequal in length.
        const auto lines = [](const QByteArray& record) {
            QList<QByteArray> kept;
            for (const QByteArray& line : record.split('\n'))
                if (!line.startsWith("REC") && !line.startsWith("EDT"))
                    kept << line;
            return kept;
        };
        // Compares the lines in order, so a line moved, added or dropped fails as well as a
        // changed one.
        EXPECT_EQ(lines(written), lines(bytes)) << "fuel " << fuel << ":\n" << written.toStdString();
    }
}

// Whatever the operator types, the viewer writes a record that reads back as the
// record it then shows, and writing that again changes nothing.
TEST(ViewRoundTrip, EditedRecordsReadBackAsShown)
{
    TempProgramFolder folder;
    SetRegionalLocale(QLocale::c());
    RecordValues v(1403);
    const std::vector<QString> typedNumbers = {"", "0", "12", "12.5", "-3", "1e308", "1e999", "abc", "70000",
                                               "9.87654", "999.9996", "0.0004", "3,5", "99999999999"};
    // These are rows that hold a stored value. The worked-out rows are left out, since a click on
    // them either opens one of these or nothing.
    const std::vector<int> rows = {1, 2, 3, 4, 5, 7, 9, 12, 13, 15, 16, 17};
    for (int n = 0; n < 300; ++n) {
        ViewEverything();
        FuelInGallons = v.Chance(50) ? kTrue : kFalse;
        const std::optional<ViewRecord> read = ReadBack(QuoteTextsByHand(BuildResultsRecord(RaceSession(v)).bytes, v));
        ASSERT_TRUE(read) << n;
        const ViewRecord& shown = *read;
        const ViewDisplay d = ComputeViewDisplay(shown, {});
        // The context is built from the display of the same record, so the lengths and the
        // fractional flag match what the operator would see while typing.
        const ViewEditContext ctx{&shown, d.lengths.SpeedLengthOfRecord, d.lengths.ShownLengthOfRecord,
                                  d.FractionalTimedRace, shown.RecordHasFuel != kFalse};
        ViewEditCopies e = StartEdit(shown);
        for (int k = v.Int(0, 6); k > 0; --k) {
            const int row = v.Pick(rows);
            const int col = v.Int(0, shown.RecordLaneCount - 1);
            const ClickOutcome click = ClickViewCell(ctx, row, col);
            // Whether a cell opens depends on the record: it may lack the values that belong to
            // the row. Skipping it keeps the test to changes the operator could really make.
            if (!click.open)
                continue;
            // Texts are cut to 11 characters before they are entered. A name in row 1 or 3 can be
            // any generated text; the number rows get good, odd and impossible numbers alike.
            const QString typed = (row == 1 || row == 3 ? v.Text() : v.Pick(typedNumbers)).left(11);
            // The outcome is not looked at, because both results are fine here: an accepted value
            // is now in the copies, and a refused one has left them as they were.
            ChangeViewCell(ctx, e, click.openRow, col, typed);
        }
        // The edit goes into a second record, so the original remains for the REC line and for the
        // class and date, which no edit may change.
        ViewRecord updated = shown;
        ApplyEdit(updated, e);
        const QByteArray written = WriteViewRecord(updated, RecordRecItem(shown), "02/04/2024 10:30");
        const std::optional<ViewRecord> back = ReadBack(written);
        ASSERT_TRUE(back) << "record " << n << " refused:\n" << written.toStdString();
        // The texts and whole numbers as shown after the update; the times as the
        // format writes them.
        for (int i = 0; i < shown.RecordLaneCount; ++i) {
            EXPECT_EQ(back->StoredDrivers[i], updated.StoredDrivers[i]) << n;
            EXPECT_EQ(back->RowDrivers[i], updated.RowDrivers[i]) << n;
            EXPECT_EQ(back->StoredCars[i], updated.StoredCars[i]) << n;
            EXPECT_EQ(back->RowCars[i], updated.RowCars[i]) << n;
            EXPECT_EQ(back->RowLaps[i], updated.RowLaps[i]) << n;
            // Times come back with three decimals and distances with one, so they are compared
            // after the same rounding. Laps are compared exactly, since they must come back to the
            // last bit.
            EXPECT_EQ(back->RowBestTimes[i], ReadNumber(FormatDecimal(updated.RowBestTimes[i], 3))) << n;
            EXPECT_EQ(back->RowAverageTimes[i], ReadNumber(FormatDecimal(updated.RowAverageTimes[i], 3))) << n;
            EXPECT_EQ(back->RowDistances[i], ReadNumber(FormatDecimal(updated.RowDistances[i], 1))) << n;
            if (shown.RecordSessionName != "Free Practice") {
                EXPECT_EQ(back->RowPositions[i], updated.RowPositions[i]) << n;
            }
            if (shown.RecordHasFuel != kFalse) {
                EXPECT_EQ(back->LanePitStops[i], updated.LanePitStops[i]) << n;
            }
        }
        EXPECT_EQ(back->RecordClassStored, shown.RecordClassStored) << n;
        EXPECT_EQ(back->RecordDateText, shown.RecordDateText) << n;
        // Once the values have been rounded by the first write, further updates must change
        // nothing, so the record read back is the one that has to write the same bytes again.
        ASSERT_EQ(WritesBackAsShown(*back, written), "") << "record " << n;
    }
}
