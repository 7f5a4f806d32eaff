// The results scan against one fixture: two sequences (the second with SIZE 1), a set
// of finals, a single final run as a race (HT 50), single races, timed and free
// practice, CAP 1 to 3, two track lengths, records on both ends of the date range and
// outside it, and a lower-case "race". Each row of the table sets a filter and lists
// the (record, lane) pairs it accepts.
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "files/text_items.h"
#include "results/results_scan.h"
#include "sequences/sequence_model.h"
#include "support/results_records.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <QHash>
#include <functional>
#include <set>
#include <utility>

namespace {

using Accepted = std::set<std::pair<int, int>>;  // (record, lane)

// Builds one race record with Ann in lane 1 and Bob in lane 2. What a caller does not set keeps
// the default of ResultsSession, so each fixture row states only what makes it differ.
ResultsSession Session(int day, int month = 3)
{
    ResultsSession s;
    // Both numbers are padded to two digits, so day 1 in month 3 gives "01/03/2024 10:00". Other
    // tests read the day back from the first two characters.
    s.stamp = QStringLiteral("%1/%2/2024 10:00").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    ResultsLane a, b;
    a.driver = "Ann";
    a.car = "Red";
    b.driver = "Bob";
    b.car = "Blue";
    s.lanes = {a, b};
    return s;
}

// A record's position here is its number in the filter table, so a session added in the middle
// shifts the expected numbers. The order also decides which sequence is first, second and third.
// Each stamp must stay unique, because the scan results are traced back to their record by stamp
// alone.
std::vector<ResultsSession> Fixture()
{
    std::vector<ResultsSession> v;
    auto add = [&](ResultsSession s) { v.push_back(s); };
    ResultsSession s;
    s = Session(1); s.heat = 1; s.heats = 3; add(s);                    // 0 seq 1 heat 1
    s = Session(2); s.heat = 2; s.heats = 3; add(s);                    // 1 seq 1 heat 2
    s = Session(3); s.heat = 3; s.heats = 3; s.cap = 1; add(s);         // 2 seq 1 heat 3, CAP 1
    // Without SIZE 1 a heat above 50 is a final: 51 - 50 is final heat 1 of 2.
    s = Session(4); s.heat = 51; s.heats = 2; s.cls = "gt"; add(s);     // 3 final heat 1: seq 2
    s = Session(5); s.heat = 52; s.heats = 2; add(s);                   // 4 final heat 2
    // SIZE 1 with 60 heats makes numbers above 50 ordinary, so the next record is heat 53 of the
    // same sequence and not final heat 3.
    s = Session(6); s.size1 = true; s.heat = 1; s.heats = 60; s.cap = 3; add(s);  // 5 seq 3
    s = Session(7); s.size1 = true; s.heat = 53; s.heats = 60; add(s);  // 6 heat 53, no final
    // Heat 50 exactly counts as a final but belongs to no sequence, so "finals only" takes it and
    // "sequence 2" does not.
    s = Session(8); s.heat = 50; add(s);                                // 7 single final
    s = Session(9); s.cap = 2; s.trackLength = 404; add(s);             // 8 single race, other TL
    s = Session(10); s.type = "TP"; s.cap = 2; add(s);                  // 9 timed practice
    s = Session(11); s.type = "UP"; add(s);                             // 10 free practice
    s = Session(12); s.type = "race"; add(s);                           // 11 lower case
    // The next three records probe the date limits: 28/02 lies before the start, 31/03 at 10:00
    // still counts because the end day is included, and 01/04 is past it.
    s = Session(28, 2); add(s);                                         // 12 before the range
    s = Session(31); add(s);                                            // 13 last day of the range
    s = Session(1, 4); add(s);                                          // 14 after the range
    return v;
}

// Crosses every record with every lane: records {1, 4} with the default lanes give (1,1), (1,2),
// (4,1) and (4,2).
Accepted Pairs(std::initializer_list<int> records, std::initializer_list<int> lanes = {1, 2})
{
    Accepted out;
    for (int r : records)
        for (int l : lanes)
            out.insert({r, l});
    return out;
}

// The verdict is asked for these tests only. A new row in the filter table has an effect only if
// the test it relies on is part of this mask.
constexpr uint32_t kLeagueTests = kTestDate | kTestFinals | kTestHeat | kTestSequence
                                  | kTestHandicap | kTestTrackLength | kTestSessionType
                                  | kTestLane | kTestClass | kTestDriver | kTestCar | kTestLastHeats;

class ResultsScanTest : public ::testing::Test {
protected:
    // Runs before each test, and FilterTable calls it again for each row, so it must be
    // repeatable. It puts back the shared values that rows change here: the range start and the
    // heat number.
    void SetUp() override
    {
        DateOrder = 0;
        folder_.write("results.txt", ResultsFileBytes(Fixture()));
        ActiveResultsPath = folder_.file("results.txt");
        RangeStartDate = "01/03/2024";
        RangeEndDate = "31/03/2024";
        StartDateFilterSet = kTrue;
        EndDateFilterSet = kTrue;
        TrackLength = 303;
        HeatNumber = 0;
        const auto fixture = Fixture();
        // Inserting a stamp again replaces its entry, so repeated calls leave the same map.
        for (int i = 0; i < int(fixture.size()); ++i)
            index_.insert(fixture[i].stamp, i);
    }

    // Scans the fixture file with a filter built from the shared settings and returns the accepted
    // pairs. The adjustment runs last, so it can override anything taken from those settings.
    Accepted Scan(const std::function<void(ScanFilter&)>& adjust = {})
    {
        ScanFilter f = ScanFilterFromShared();
        // A driver filter of blanks only means no driver test, which is why the table resets it to
        // a single space.
        f.driverTest = !DriverFilter.trimmed().isEmpty();
        if (adjust)
            adjust(f);
        ItemReader reader;
        // The fatal ASSERT form returns without a value, so it cannot be used in a function that
        // returns a set.
        EXPECT_TRUE(OpenActiveResults(reader));
        Accepted out;
        ScanHooks hooks;
        // A stamp that is not in the fixture becomes record -1, which no expected set holds, so it
        // shows up as a mismatch.
        hooks.onEntry = [&](const ScanRecord& r, const ScanEntry& e) {
            if (e.Passes(kLeagueTests))
                out.insert({index_.value(r.stamp, -1), e.lane});
        };
        RunResultsScan(reader, f, ScanRules(), hooks);
        return out;
    }

    TempProgramFolder folder_;
    QHash<QString, int> index_;
};

// One row of the table. setShared is called unconditionally and must hold a function, even an
// empty lambda; adjust may be left empty, as Scan checks it.
struct FilterCase {
    const char* name;
    std::function<void()> setShared;
    std::function<void(ScanFilter&)> adjust;
    Accepted expected;
};

TEST_F(ResultsScanTest, FilterTable)
{
    // Two rows worked out: "last 8 heats" keeps record 6 because 60 - 53 = 7, and drops record 5
    // because 60 - 1 = 59. "Practice clears handicap" selects races without CAP, yet record 9 with
    // CAP 2 passes since its practice type lifts that test.
    const std::vector<FilterCase> cases = {
        {"defaults", [] {}, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13})},
        {"all track lengths", [] { AllTrackLengths = kTrue; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 8, 13})},
        {"finals only", [] { HeatSelect = 1; }, {}, Pairs({3, 4, 7})},
        {"no finals", [] { HeatSelect = 2; }, {}, Pairs({0, 1, 2, 5, 6, 13})},
        {"heat 2 (final heat 2 too)", [] { HeatNumber = 2; }, {}, Pairs({1, 4})},
        {"heat 53 with SIZE 1", [] { HeatNumber = 53; }, {}, Pairs({6})},
        {"heat 50 keeps its number", [] { HeatNumber = 50; }, {}, Pairs({7})},
        {"sequence 1", [] { SelectedSequenceNumber = 1; }, {}, Pairs({0, 1, 2})},
        {"sequence 2 is the finals", [] { SelectedSequenceNumber = 2; }, {}, Pairs({3, 4})},
        {"sequence 3 after SIZE 1", [] { SelectedSequenceNumber = 3; }, {}, Pairs({5, 6})},
        {"sequence without sequence heat", [] { SelectedSequenceNumber = 3; },
         [](ScanFilter& f) { f.sequenceNeedsSequenceHeat = false; }, Pairs({5, 6, 7})},
        {"no handicaps", [] { HandicapSelection = 1; }, {}, Pairs({0, 1, 3, 4, 6, 7, 13})},
        {"plus drivers", [] { HandicapSelection = 3; }, {}, Pairs({0, 1, 2, 3, 4, 6, 7, 13})},
        {"only track, any length", [] { HandicapSelection = 4; AllTrackLengths = kTrue; }, {}, Pairs({8})},
        {"only handicaps", [] { HandicapSelection = 6; }, {}, Pairs({2, 5})},
        {"lane 2", [] { LaneFilter = 2; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13}, {2})},
        {"odd lanes", [] { LaneFilter = 10; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13}, {1})},
        {"lanes 3 and 4", [] { LaneFilter = 12; }, {}, {}},
        {"class in any case", [] { ClassFilterSet = kTrue; CurrentClassName = "Gt"; }, {},
         Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13})},
        {"other class", [] { ClassFilterSet = kTrue; CurrentClassName = "Open"; }, {}, {}},
        {"driver typed in capitals", [] { DriverFilter = "ANN"; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13}, {1})},
        {"car filter", [] { CarFilterSet = kTrue; CarFilter = "blue"; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 13}, {2})},
        {"earlier start", [] { RangeStartDate = "28/02/2024"; }, {}, Pairs({0, 1, 2, 3, 4, 5, 6, 7, 12, 13})},
        {"last heat of each sequence", [] {}, [](ScanFilter& f) { f.lastHeats = 1; }, Pairs({2, 4})},
        {"last 8 heats", [] {}, [](ScanFilter& f) { f.lastHeats = 8; }, Pairs({0, 1, 2, 3, 4, 6})},
        {"practice types", [] {},
         [](ScanFilter& f) { f.races = false; f.timedPractice = true; f.freePractice = true; }, Pairs({9, 10})},
        {"practice clears handicap", [] { HandicapSelection = 1; },
         [](ScanFilter& f) { f.races = false; f.timedPractice = true; f.practiceClearsHandicap = true; },
         Pairs({9})},
    };
    for (const FilterCase& c : cases) {
        // The defaults and blank filters come first, then SetUp, then the row's own settings. With
        // SetUp last, a row's heat number would go back to 0 and its start date to 01/03/2024.
        SetResultRowDefaults();
        DriverFilter = " ";
        CarFilter = " ";
        CurrentClassName = " ";
        SetUp();
        c.setShared();
        EXPECT_EQ(Scan(c.adjust), c.expected) << c.name;
    }
}

// The pairs are ignored here; the shared state left behind is what counts. Records 0 to 2, 3 to 4
// and 5 to 6 make three sequences, and the last record belongs to none.
TEST_F(ResultsScanTest, SequenceCounterAndStateAfterScan)
{
    Scan();
    EXPECT_EQ(SequenceFound, 3);
    EXPECT_EQ(FinalHeatOffset, 50);
    EXPECT_EQ(RecordInSequence, kFalse);
}

// No value of one record carries into the next.
TEST(ResultsScanRecords, MissingLinesAreNotInherited)
{
    TempProgramFolder folder;
    DateOrder = 0;
    // The full record comes first, so that a value left over from it would show in the two poorer
    // records behind it.
    ResultsSession full = Session(1);
    full.heat = 3;
    full.heats = 4;
    full.maxLeadLaps = 2;
    full.fastest = "4.500";
    ResultsSession bare = Session(2);
    bare.cls.clear();
    bare.type.clear();
    bare.trackLength.reset();
    ResultsSession noTl = Session(3);
    noTl.trackLength.reset();
    folder.write("r.txt", ResultsFileBytes({full, bare, noTl}));
    ActiveResultsPath = folder.file("r.txt");
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    ClassFilterSet = kTrue;
    CurrentClassName = "GT";
    ScanFilter f = ScanFilterFromShared();
    // The full record passes with 4 - 3 = 1 below 2. A record without heat numbers has to fail
    // this test, which exposes an inherited heat.
    f.lastHeats = 2;
    std::vector<std::pair<int, uint32_t>> seen;
    ItemReader reader;
    ASSERT_TRUE(OpenActiveResults(reader));
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& r, const ScanEntry& e) {
        // Lane 1 alone gives one element per record, so the indexes below follow the order in the
        // file.
        if (e.lane == 1)
            seen.push_back({r.stamp.left(2).toInt(), e.failed});
        if (r.stamp.startsWith("02")) {
            EXPECT_FALSE(r.hasHeat);
            EXPECT_EQ(r.maxLeadLaps, -1);
            EXPECT_FALSE(r.hasFastestLap);
        }
    };
    RunResultsScan(reader, f, ScanRules(), hooks);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second & (kTestClass | kTestSessionType | kTestTrackLength | kTestLastHeats), 0u);
    EXPECT_EQ(seen[1].second & (kTestClass | kTestSessionType | kTestTrackLength | kTestLastHeats),
              kTestClass | kTestSessionType | kTestTrackLength | kTestLastHeats);
    // The last-heats bit is left out, because this record has no heat numbers either. Only the
    // track length may fail.
    EXPECT_EQ(seen[2].second & (kTestClass | kTestSessionType | kTestTrackLength), kTestTrackLength);
}

// A damaged file: huge and non-finite numbers skip their line, twelve lane blocks, a
// REC that is not a date, an unclosed quote; nothing crashes and every accepted entry
// is a sound one.
TEST(ResultsScanRecords, DamagedFile)
{
    TempProgramFolder folder;
    DateOrder = 0;
    QByteArray bytes;
    bytes += "REC 01/03/2024 10:00\r\nHT 99999999999999\r\nTYPE RACE\r\nCLAS GT\r\nTL 303\r\n";
    for (int lane = 1; lane <= 12; ++lane)
        bytes += QStringLiteral("DRV D%1\r\nPOS 1e300\r\nCAR C\r\nLAPS 1e999\r\nAT 5.0\r\nBT 4.0\r\n").arg(lane).toUtf8();
    bytes += "REC not a date\r\nTYPE RACE\r\nCLAS GT\r\nTL 303\r\nDRV X\r\nBT 4.0\r\n";
    bytes += "REC 02/03/2024 10:00\r\nTYPE RACE\r\nCLAS GT\r\nTL 303\r\nDRV \"open quote\r\nBT 4.0\r\nBT 3.0\r\n";
    folder.write("r.txt", bytes);
    ActiveResultsPath = folder.file("r.txt");
    HeatNumber = 0;
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    ScanFilter f = ScanFilterFromShared();
    // Code 11 keeps lanes 1 and 2, so ten of the twelve lane blocks are tested but not accepted.
    f.laneFilter = 11;
    int accepted = 0;
    int tested = 0;
    ItemReader reader;
    ASSERT_TRUE(OpenActiveResults(reader));
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& r, const ScanEntry& e) {
        ++tested;
        EXPECT_FALSE(r.hasHeat);
        EXPECT_FALSE(e.hasPlace);
        EXPECT_FALSE(e.hasLaps);
        // Driver names are left out of the verdict. The record without a date has the same type,
        // class and track length as the last one and still must not be accepted.
        if (e.Passes(kLeagueTests & ~kTestDriver))
            ++accepted;
    };
    RunResultsScan(reader, f, ScanRules(), hooks);
    EXPECT_EQ(tested, 14);    // twelve lanes, the non-date record's entry, one of two BTs
    EXPECT_EQ(accepted, 3);   // lanes 1 and 2 of the first record, the quoted driver
}

// The last-heats test on the extreme heat numbers a damaged file can hold: a record
// passes when HQ - HT is below the count, taken as the numbers stand, never wrapped.
TEST(ResultsScanRecords, LastHeatsOnExtremeHeatNumbers)
{
    constexpr int kMax = 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    constexpr int kMin = -kMax - 1;
    // In 32 bits, kMax - (-2) would wrap to -2147483647 and wrongly pass, while kMin - 30 would
    // wrap to 2147483618 and wrongly fail. The last two rows sit on the limit: a difference equal
    // to the count fails, one less passes.
    const struct { int hq, heat, lastHeats; bool passes; } table[] = {
        {3, 2, 2, true},
        {3, 1, 2, false},
        {kMax, kMin, 2, false},      // 2^32 - 1 apart
        {kMax, -2, 2, false},
        {kMin, 30, 2, true},         // far below the count
        {kMin, kMax, 2, true},       // HT beyond the final offset: heat kMax - 50
        {kMin, 1, kMax, true},
        {kMax, 0, kMax, false},
        {kMax, 1, kMax, true},
    };
    TempProgramFolder folder;
    DateOrder = 0;
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    for (const auto& row : table) {
        ResultsSession s = Session(1);
        s.heat = row.heat;
        s.heats = row.hq;
        // One lane gives one entry per file. The count after the scan proves that the hook ran and
        // the verdict was really checked.
        s.lanes.resize(1);
        folder.write("r.txt", ResultsFileBytes({s}));
        ActiveResultsPath = folder.file("r.txt");
        ScanFilter f = ScanFilterFromShared();
        f.lastHeats = row.lastHeats;
        int entries = 0;
        ItemReader reader;
        ASSERT_TRUE(OpenActiveResults(reader));
        ScanHooks hooks;
        hooks.onEntry = [&](const ScanRecord& r, const ScanEntry& e) {
            ++entries;
            EXPECT_TRUE(r.hasHq && r.hasHeat);
            EXPECT_EQ(e.Passes(kTestLastHeats), row.passes) << "HQ " << row.hq << " HT " << row.heat;
        };
        RunResultsScan(reader, f, ScanRules(), hooks);
        EXPECT_EQ(entries, 1);
    }
}

// Codes 1 to 8 would name a single lane, shown here by 3; 9 and 10 split even from odd; 11 to 14
// take pairs, so 13 keeps lanes 5 and 6.
TEST(ResultsScanRecords, LaneCodes)
{
    const int lanes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::pair<int16_t, std::set<int>>> table = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, {3}}, {9, {2, 4, 6, 8}}, {10, {1, 3, 5, 7}},
        {11, {1, 2}}, {12, {3, 4}}, {13, {5, 6}}, {14, {7, 8}},
    };
    for (const auto& [code, kept] : table) {
        std::set<int> got;
        for (int lane : lanes)
            if (!LaneExcluded(code, lane))
                got.insert(lane);
        EXPECT_EQ(got, kept) << code;
    }
}

// The table holds what passes while the function tells what is excluded, hence the negation.
// Selection 3 keeps records without CAP or with CAP 1, so in the fixture it keeps record 2 and
// drops record 5 with CAP 3.
TEST(ResultsScanRecords, HandicapTable)
{
    // Rows: selection 0..6; columns: no CAP, CAP 1, CAP 2, CAP 3; true = passes.
    const bool table[7][4] = {
        {true, true, true, true},     {true, false, false, false}, {true, false, true, false},
        {true, true, false, false},   {false, false, true, false}, {false, true, false, false},
        {false, true, true, true},
    };
    for (int16_t sel = 0; sel < 7; ++sel) {
        EXPECT_EQ(!HandicapExcluded(sel, false, 0), table[sel][0]) << sel;
        for (int cap = 1; cap <= 3; ++cap)
            EXPECT_EQ(!HandicapExcluded(sel, true, cap), table[sel][cap]) << sel << " " << cap;
    }
}

}  // namespace
