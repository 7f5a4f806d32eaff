/*
 * Checks the texts written for a finished session: the results record, the totals file, the
 * elimination backup, and the functions that pick records out of a file. Lane and SingleRace fill
 * a RecordInput for a plain race, and the record tests change only the fields that matter to them
 * before calling BuildResultsRecord. Expected records are line lists that Lines turns into bytes,
 * so blanks, line order and line ends must all match exactly. The cut test feeds built records to
 * WholeRecordsLength, which ties that reader to the layout the builder writes.
 */
#include "files/text_items.h"
#include "race/session/recovery_files.h"
#include "race/session/results_record.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// join puts line ends only between the items, so the last line gets its own here.
QByteArray Lines(const QStringList& lines)
{
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// The times and distance carry more decimals than the record shows, so rounding is tested too:
// 3.4567 is expected as BT 3.457 and 0.26 as TD 0.3. Position 1 gets 7 lead laps to agree with
// mostLeadLaps in SingleRace.
RecordLane Lane(const QString& driver, int16_t pos, double laps)
{
    RecordLane lane;
    lane.driver = driver;
    lane.position = pos;
    lane.car = "Red";
    lane.laps = laps;
    lane.leadLaps = pos == 1 ? 7 : 3;
    lane.reactionTime = 0.4567;
    lane.averageLap = 3.6;
    lane.bestLap = 3.4567;
    lane.distanceMiles = 0.26;
    // 10 x 3.7854 = 37.854 litres left and 2.5 x 3.7854 = 9.4635 used, which the fuel case expects
    // as whole litres, 38 and 9.
    lane.fuelLeftLitres = RecordFuelLitres(10, kTrue, 3.7854);  // 10 gallons
    lane.fuelUsedLitres = RecordFuelLitres(2.5, kTrue, 3.7854);
    lane.pitStops = 2;
    return lane;
}

// Both a lap count and a time are set, so raceByTime alone decides between RL 10 with LPS and RL 8
// with MIN. Fields not set here, such as the heat and fuel ones, keep their defaults.
RecordInput SingleRace()
{
    RecordInput in;
    // The leading blank is the one that separates REC from the date in the expected line.
    in.recordStamp = " 14/12/2026 09:05";
    in.className = "Gt";
    in.trackLength = 303;
    in.raceLengthLaps = 10;
    in.raceTimeMinutes = 8;
    in.mostLeadLaps = 7;
    in.fastestLap = 3.4567;
    in.bestReaction = 0.4567;
    in.elapsedTimeText = "00:02:35";
    in.lanes = {Lane("Ann", 1, 10), Lane("Bob", 2, 9.5)};
    return in;
}

// The lanes carry fuel and two pit stops, yet with fuel off a race still writes both lines, as
// FUEL 0.0 and PIT 0. The blanks around some numbers are part of the format and are compared.
const QStringList kRaceLaneLines = {
    "DRV Ann", "POS  1 ", "CAR Red", "LAPS 10", "LLAP 7", "AT 3.600", "BT 3.457",
    "TD 0.3", "FUEL 0.0", "PIT 0",
    "DRV Bob", "POS  2 ", "CAR Red", "LAPS 9.5", "LLAP 3", "AT 3.600", "BT 3.457",
    "TD 0.3", "FUEL 0.0", "PIT 0"};

struct RecordCase {
    const char* name;
    RecordInput input;
    QStringList lines;
    // The number that finals are counted from. It is reported for every session, final or not.
    int16_t offset;
    bool singleFinal;
};

}  // namespace

TEST(ResultsRecord, LinesInTheirOrderForEveryKindOfSession)
{
    std::vector<RecordCase> cases;
    {   // A single race by laps, no fuel, no handicaps, cars start after the sensors.
        RecordCase c{"single race", SingleRace(), {}, 50, false};
        c.lines = QStringList{"REC 14/12/2026 09:05", "SCH  0 ", "TYPE RACE", "CLAS Gt",
                              "TL  303 ", "RL  10 ", "LPS", "MAXL  7 ", "FT 3.457",
                              "ET 00:02:35", "QTY  2 "} + kRaceLaneLines;
        cases.push_back(c);
    }
    {   // A race by time with reaction times and fuel given in gallons.
        RecordCase c{"race by time with fuel", SingleRace(), {}, 50, false};
        c.input.raceByTime = kTrue;
        // Adds two lines: XT with the session's best reaction and RT in the lane. Without it
        // bestReaction is filled in but not written.
        c.input.reactionTimesUsed = true;
        c.input.fuelEnabled = kTrue;
        // Driver handicaps alone give CAP 1, lane handicaps alone CAP 2 and both together CAP 3;
        // with neither the line is left out.
        c.input.driverHandicaps = kTrue;
        c.input.lanes.resize(1);
        c.lines = QStringList{"REC 14/12/2026 09:05", "SCH  0 ", "CAP 1", "FL 1",
                              "TYPE RACE", "CLAS Gt", "TL  303 ", "RL  8 ", "MIN",
                              "MAXL  7 ", "FT 3.457", "XT 0.457", "ET 00:02:35", "QTY  1 ",
                              "DRV Ann", "POS  1 ", "CAR Red", "LAPS 10", "LLAP 7",
                              "RT 0.457", "AT 3.600", "BT 3.457", "TD 0.3", "FUEL 38",
                              "USED 9", "PIT  2 "};
        cases.push_back(c);
    }
    {   // Timed practice: positions, no lead laps, no race lines, no fuel lines, and no
        // fuel line even when fuel is on (fuel runs only in races).
        RecordCase c{"timed practice", SingleRace(), {}, 50, false};
        c.input.sessionType = 1;
        c.input.fuelEnabled = kTrue;
        c.input.laneHandicaps = kTrue;
        c.input.lanes.resize(1);
        c.lines = QStringList{"REC 14/12/2026 09:05", "SCH  0 ", "CAP 2", "TYPE TP",
                              "CLAS Gt", "TL  303 ", "FT 3.457", "ET 00:02:35", "QTY  1 ",
                              "DRV Ann", "POS  1 ", "CAR Red", "LAPS 10", "AT 3.600",
                              "BT 3.457", "TD 0.3"};
        cases.push_back(c);
    }
    {   // Free practice: no positions either.
        RecordCase c{"free practice", SingleRace(), {}, 50, false};
        c.input.sessionType = 2;
        c.input.driverHandicaps = kTrue;
        c.input.laneHandicaps = kTrue;
        c.input.lanes.resize(1);
        c.lines = QStringList{"REC 14/12/2026 09:05", "SCH  0 ", "CAP 3", "TYPE UP",
                              "CLAS Gt", "TL  303 ", "FT 3.457", "ET 00:02:35", "QTY  1 ",
                              "DRV Ann", "CAR Red", "LAPS 10", "AT 3.600", "BT 3.457",
                              "TD 0.3"};
        cases.push_back(c);
    }
    {   // Heat 3 of 12, stored while the pointer names heat 4.
        RecordCase c{"heat 3 of 12", SingleRace(), {}, 50, false};
        // The record takes the heat before the pointer, so 4 is written as HT 3.
        c.input.heatNumber = 4;
        c.input.heatCount = 12;
        c.input.sequenceScheme = 2;
        c.lines = QStringList{"REC 14/12/2026 09:05", "HT  3 ", "HQ  12 ", "SCH  2 ",
                              "TYPE RACE", "CLAS Gt", "TL  303 ", "RL  10 ", "LPS",
                              "MAXL  7 ", "FT 3.457", "ET 00:02:35", "QTY  2 "} +
                  kRaceLaneLines;
        cases.push_back(c);
    }
    {   // Heat 3 of a final.
        RecordCase c{"heat 3 of a final", SingleRace(), {}, 50, false};
        // A final adds its offset to the heat just run: 4 - 1 + 50 = 53. With no lanes the record
        // ends at QTY 0, while MAXL and FT remain because they come from the session's own fields.
        c.input.heatNumber = 4;
        c.input.heatCount = 4;
        c.input.finalSequence = kTrue;
        c.input.lanes.clear();
        c.lines = QStringList{"REC 14/12/2026 09:05", "HT  53 ", "HQ  4 ", "SCH  0 ",
                              "TYPE RACE", "CLAS Gt", "TL  303 ", "RL  10 ", "LPS",
                              "MAXL  7 ", "FT 3.457", "ET 00:02:35", "QTY  0 "};
        cases.push_back(c);
    }
    {   // A 60-heat sequence: SIZE 1 and finals counted from 100.
        RecordCase c{"final of a 60-heat sequence", SingleRace(), {}, 100, false};
        // 2 - 1 + 100 = 101. Counted from 50, the first final would be numbered 51, the same as
        // heat 51 of this long sequence.
        c.input.heatNumber = 2;
        c.input.heatCount = 60;
        c.input.finalSequence = kTrue;
        c.input.lanes.clear();
        c.lines = QStringList{"REC 14/12/2026 09:05", "SIZE 1", "HT  101 ", "HQ  60 ",
                              "SCH  0 ", "TYPE RACE", "CLAS Gt", "TL  303 ", "RL  10 ",
                              "LPS", "MAXL  7 ", "FT 3.457", "ET 00:02:35", "QTY  0 "};
        cases.push_back(c);
    }
    {   // Heat 1 of a 60-heat sequence that is no final.
        RecordCase c{"heat of a 60-heat sequence", SingleRace(), {}, 100, false};
        // The offset is 100 here too, as it follows the heat count and not the final flag; the
        // heat itself is still written as HT 1.
        c.input.heatNumber = 2;
        c.input.heatCount = 60;
        c.input.sessionType = 2;
        c.input.lanes.clear();
        c.lines = QStringList{"REC 14/12/2026 09:05", "SIZE 1", "HT  1 ", "HQ  60 ",
                              "SCH  0 ", "TYPE UP", "CLAS Gt", "TL  303 ", "FT 3.457",
                              "ET 00:02:35", "QTY  0 "};
        cases.push_back(c);
    }
    {   // A single-heat final run as a race.
        RecordCase c{"single final", SingleRace(), {}, 50, true};
        // With no heat number set, the offset itself becomes the heat, HT 50, and no HQ line is
        // written. Of these cases, only this one expects singleFinal to be true.
        c.input.finalSequence = kTrue;
        c.input.lanes.clear();
        c.lines = QStringList{"REC 14/12/2026 09:05", "HT  50 ", "SCH  0 ", "TYPE RACE",
                              "CLAS Gt", "TL  303 ", "RL  10 ", "LPS", "MAXL  7 ",
                              "FT 3.457", "ET 00:02:35", "QTY  0 "};
        cases.push_back(c);
    }
    // EXPECT lets the remaining cases run after a mismatch, and the streamed name tells which one
    // failed.
    for (const RecordCase& c : cases) {
        const BuiltRecord built = BuildResultsRecord(c.input);
        EXPECT_EQ(built.bytes, Lines(c.lines)) << c.name;
        EXPECT_EQ(built.finalHeatOffset, c.offset) << c.name;
        EXPECT_EQ(built.singleFinal, c.singleFinal) << c.name;
    }
}

TEST(ResultsRecord, OperatorTextsNeverSplitAnItem)
{
    RecordInput in = SingleRace();
    in.lanes.resize(1);
    // The comma is dropped, so HT 99 stays part of the driver's name and does not read back as a
    // heat number. Quotes and line breaks go the same way in the car name below.
    in.lanes[0].driver = "A,HT 99";
    in.lanes[0].car = "Car \"7\"\r\nX";
    in.className = "Gt, Open";
    const QByteArray bytes = BuildResultsRecord(in).bytes;
    EXPECT_TRUE(bytes.contains("\r\nDRV AHT 99\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCAR Car 7X\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCLAS Gt Open\r\n"));
    // Read back item by item, every line is one item.
    ItemReader reader(bytes);
    int items = 0;
    TextItem item;
    while (reader.Read(item))
        ++items;
    // A comma or quote that got through could split an item or join two, and the two counts would
    // then differ.
    EXPECT_EQ(items, bytes.count("\r\n"));
}

TEST(ResultsRecord, ReactionTimesOnlyInRacesStartedBeforeTheSensors)
{
    // The second argument is the session type, where 0 is a race; both kinds of practice are
    // refused even with the flag that allows a race.
    EXPECT_TRUE(ReactionTimesUsedFor(kFalse, 0));
    EXPECT_FALSE(ReactionTimesUsedFor(kTrue, 0));
    EXPECT_FALSE(ReactionTimesUsedFor(kFalse, 1));
    EXPECT_FALSE(ReactionTimesUsedFor(kFalse, 2));
}

TEST(ResultsRecord, DistancesInScaleMilesAndFuelInLitres)
{
    // The factor applies only to model-size distances: 1760 yards are one mile, times 32 gives 32,
    // while 2.5 scale miles ignore it. Metric values count 1.6087 km to the mile, and the tight
    // tolerance holds the code to that figure.
    struct Case { double shown; Flag scale; Flag metric; int16_t factor; double miles; };
    const Case cases[] = {
        {2.5, kTrue, kFalse, 32, 2.5},              // scale miles
        {1.6087, kTrue, kTrue, 32, 1.0},            // scale kilometres
        {1760, kFalse, kFalse, 32, 32.0},           // yards at model size
        {1608.7, kFalse, kTrue, 24, 24.0},          // metres at model size
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RecordDistanceMiles(c.shown, c.scale, c.metric, c.factor), c.miles, 1e-9);
    EXPECT_DOUBLE_EQ(RecordFuelLitres(10, kFalse, 3.7854), 10);
    EXPECT_DOUBLE_EQ(RecordFuelLitres(10, kTrue, 3.7854), 37.854);
}

TEST(ResultsRecord, TotalsFileOfAnEliminationSequence)
{
    // TotalsInput receives bare pointers without lengths, so each per-entrant table needs room for
    // the 111 entrants at which the count is held.
    std::array<double, 111> laps{}, slaps{}, times{};
    std::array<int16_t, 111> points{}, positions{};
    std::array<Flag, 102> flags{};
    for (int e = 0; e < 10; ++e) {
        laps[e] = 20 + e;
        slaps[e] = 20.25 + e;
        points[e] = static_cast<int16_t>(e);
        times[e] = 70.5 + e;
        positions[e] = static_cast<int16_t>(e + 1);
    }
    // Flags are written by index from 0, so these two appear as the fifth and ninth EFLG lines.
    flags[4] = kTrue;
    flags[8] = kTrue;
    TotalsInput in{10, laps.data(), slaps.data(), points.data(), times.data(),
                   positions.data(), true, 12, flags.data()};
    const QByteArray bytes = BuildTotalsFile(in);
    EXPECT_TRUE(bytes.startsWith("TLAPS 20\r\nSLAPS 20.25\r\nTPOTS  0 \r\nTTIMS 70.5\r\n"
                                 "TPOS  1 \r\nTLAPS 21\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Ten entrants at five lines each, then ELIM and twelve flags, make 63. The split leaves an
    // empty piece after the last line feed, hence the minus one, and each line keeps its carriage
    // return.
    EXPECT_EQ(lines.size() - 1, 50 + 1 + 12);
    EXPECT_EQ(lines[50], "ELIM 1\r");
    QByteArray flagLines;
    for (int q = 51; q < 63; ++q)
        flagLines += lines[q];
    EXPECT_EQ(flagLines, "EFLG 0\rEFLG 0\rEFLG 0\rEFLG 0\rEFLG 1\rEFLG 0\rEFLG 0\rEFLG 0\r"
                         "EFLG 1\rEFLG 0\rEFLG 0\rEFLG 0\r");
    in.elimination = false;
    EXPECT_EQ(BuildTotalsFile(in).count("\r\n"), 50);
    // 111 x 5 = 555 lines; without the limit the builder would read past the ends of the arrays.
    in.entrants = 5000;  // a count beyond the tables is held at 111 entrants
    EXPECT_EQ(BuildTotalsFile(in).count("\r\n"), 555);
}

TEST(ResultsRecord, EliminationBackup)
{
    // The count of 3 decides how many names are written, so Di is left out although the table
    // holds her.
    std::array<QString, 11> order{"Ann", "Bob", "Cy", "Di"};
    EXPECT_EQ(BuildEliminationBackup(" 01/02/2026 10:00", order, 3),
              QByteArray("REC 01/02/2026 10:00\r\nDRV Ann\r\nDRV Bob\r\nDRV Cy\r\n"));
}

TEST(ResultsRecord, StoreAllCopiesWholeLinesFromTheFirstRecord)
{
    // Everything before the first REC is dropped. Lines are copied whole, so the comma in A,B
    // survives, and a bare line feed or a missing last line end becomes a full one.
    const QByteArray file = "junk\r\n  \r\nREC 01/02/2026 10:00\r\nDRV A,B\r\nHT  1 \n"
                            "REC 01/02/2026 10:05\r\nQTY  0 ";
    EXPECT_EQ(SequenceRecordsFrom(file),
              QByteArray("REC 01/02/2026 10:00\r\nDRV A,B\r\nHT  1 \r\n"
                         "REC 01/02/2026 10:05\r\nQTY  0 \r\n"));
    EXPECT_EQ(SequenceRecordsFrom("no records\r\n"), QByteArray());
}

// A sequence results file cut anywhere inside its last record (mid-line, at a line's
// end, between a carriage return and its line feed) keeps the records before it only;
// whole records, however their session ends its lanes, stand whole.
TEST(ResultsRecord, ACutInsideTheLastRecordLeavesTheRecordsBeforeIt)
{
    RecordInput heat = SingleRace();
    heat.heatNumber = 3;
    heat.heatCount = 4;
    const QByteArray first = BuildResultsRecord(heat).bytes;
    RecordInput practice = heat;
    practice.sessionType = 1;  // timed practice: a lane ends at TD
    RecordInput free = heat;
    free.sessionType = 2;  // free practice: no places either
    // A two-lane record cut after its first lane looks much like this one, but its QTY still says
    // 2.
    RecordInput oneLane = heat;
    oneLane.lanes.resize(1);
    for (const RecordInput& last : {heat, practice, free, oneLane}) {
        const QByteArray record = BuildResultsRecord(last).bytes;
        const QByteArray file = first + record;
        SCOPED_TRACE(record.toStdString());
        EXPECT_EQ(WholeRecordsLength(file), file.size());
        EXPECT_EQ(WholeRecordsLength(first), first.size());
        // Starts one byte into the last record, since a cut exactly at its start is the whole-file
        // check above. ASSERT ends the test at the first wrong cut, which avoids a failure for
        // every later byte.
        for (qsizetype cut = first.size() + 1; cut < file.size(); ++cut)
            ASSERT_EQ(WholeRecordsLength(file.left(cut)), first.size()) << "cut at " << cut;
    }
    EXPECT_EQ(WholeRecordsLength(""), 0);
    // Text without any record is not treated as a cut one: all 12 bytes, line end included, are
    // kept.
    EXPECT_EQ(WholeRecordsLength("no records\r\n"), 12);
}
