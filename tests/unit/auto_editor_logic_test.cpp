/*
 * Exercises the logic behind the sequence editor without its window: screen layouts, names, lane
 * and marshal slots, mixing, merging, importing and the final acceptance. The functions work on
 * shared globals, so a test fills the names and slots, calls one step and reads the globals back
 * along with any message boxes recorded. Entries are counted from 0 in the name arrays, but slots
 * hold them counted from 1, with 0 for an empty place. Tests that mix or transfer run CheckScheme
 * first, and those that accept run ValidateSequenceDefinition first.
 */
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "sequences/auto_editor_logic.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_model.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// The folder, message recorder and clock are members, so each test gets fresh ones; the globals
// outlive a test and are reset in SetUp instead.
class AutoEditorLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSequenceModel();
        ResetHandicapList();
        // The lane names turn up in messages, such as "L2 Lane" for index 1.
        for (int i = 0; i < 8; ++i)
            LaneNames[i] = QStringLiteral("L%1").arg(i + 1);
    }
    // Three entrants on two lanes, checked as the race window's editor checks them.
    static void CheckedFromTheRaceWindow()
    {
        SetUpEntrants(3, 2);
        // Cleared here so that the tests of a refused acceptance can show that it stays kFalse.
        SequencePending = kFalse;
        LanesFound = 2;
        LanesAvailable = 2;
        StartDriverCount = 0;
        ValidateSequenceDefinition("Open", "2", "");
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(SequenceCheckFailed, 0);
    }
    // "Empty" marks a place with nobody in it, which PreStoreCheck passes over instead of looking
    // it up as a name.
    static QStringList Empties(int n) { return QStringList(n, QStringLiteral("Empty")); }
    TempProgramFolder folder_;
    MessageRecorder messages_;
    // 4 March 2026, 10:30, which the recovery copy carries as 04/03/2026 10:30.
    FixedWallClock clock_{2026, 3, 4, 10, 30};
};

// Checks the layout chosen for each screen and how grid cells map to entries. Rows count from 1
// and entries from 0, so row 1 of the second group is entry 28 in the small layout and entry 33 in
// the large ones.
TEST_F(AutoEditorLogic, LayoutsOverScreenSizes)
{
    struct Case {
        int width, height;
        int capacity, rows, group2Entry, group3Entry;
        EditorLayoutKind kind;
    };
    const Case cases[] = {
        {800, 600, 55, 28, 28, -1, EditorLayoutKind::Normal},
        {1024, 766, 55, 28, 28, -1, EditorLayoutKind::Normal},
        {1024, 768, 98, 33, 33, 66, EditorLayoutKind::Large1024},
        {1152, 864, 98, 33, 33, 66, EditorLayoutKind::Large1024},
        {1280, 1024, 98, 33, 33, 66, EditorLayoutKind::Large1280},
    };
    for (const Case& c : cases) {
        // The width flags are globals that the choice depends on beside the size passed in, so
        // both are set to agree for each case.
        ScreenAtLeast1024 = c.width >= 1024 ? kTrue : kFalse;
        ScreenAtLeast1152 = c.width >= 1152 ? kTrue : kFalse;
        ScreenAtLeast1280 = c.width >= 1280 ? kTrue : kFalse;
        const EditorLayout l = ChooseEditorLayout(QSize(c.width * 15, c.height * 15));
        EXPECT_EQ(l.kind, c.kind) << c.width;
        EXPECT_EQ(l.EntrantCapacity, c.capacity) << c.width;
        EXPECT_EQ(l.GroupRows, c.rows) << c.width;
        EXPECT_EQ(EntryForCell(l, 1, 4).entry, c.group2Entry) << c.width;
        EXPECT_EQ(EntryForCell(l, 1, 7).entry, c.group3Entry) << c.width;
        EXPECT_TRUE(EntryForCell(l, 1, 5).car);
        // The heading row and the number columns hold no entry, which is reported as -1.
        EXPECT_EQ(EntryForCell(l, 0, 1).entry, -1);
        EXPECT_EQ(EntryForCell(l, 3, 3).entry, -1);
        // Number columns: the last number of each group follows on from the one before.
        EXPECT_EQ(FirstPositionNumber(l, 1), c.rows + 1);
        // With 33 rows, the last cell of group 2 is entry 33 + 32 = 65, shown as number 66, and 34
        // + 33 - 1 gives 66 as well.
        EXPECT_EQ(EntryForCell(l, l.GroupRows, 4).entry + 1,
                  FirstPositionNumber(l, 1) + l.GroupRows - 1);
        if (l.Large()) {
            // Group 3 starts at entry 66, so its row 33 is 66 + 32 = 98.
            EXPECT_EQ(EntryForCell(l, l.GroupRows, 7).entry, 98);
        }
    }
    // A 1440-tall screen of 1152 width takes the 1152 sub-layout.
    ScreenAtLeast1280 = kFalse;
    ScreenAtLeast1152 = kTrue;
    EXPECT_EQ(ChooseEditorLayout(QSize(17280, 13500)).kind, EditorLayoutKind::Large1152);
    // The width flags still say 1152 here, yet 11500 / 15 is below 767 and the height alone brings
    // back the normal layout.
    EXPECT_EQ(ChooseEditorLayout(QSize(17280, 11500)).kind, EditorLayoutKind::Normal);
}

// Text is cut to ten characters, given capitals and stripped of commas and quotes. "JOHNATHAN
// SMITHERS" is cut just after its space, which is then trimmed off. The b stays small because a
// quote, not a space, stands before it when the capitals are set.
TEST_F(AutoEditorLogic, EntrantTextIsTheProperNameOrOneBlank)
{
    EXPECT_EQ(EntrantText("JOHNATHAN SMITHERS"), "Johnathan");
    EXPECT_EQ(EntrantText("abcdefghijklmn"), "Abcdefghij");
    EXPECT_EQ(EntrantText(""), " ");
    EXPECT_EQ(EntrantText("an,n \"b\""), "Ann b");
}

TEST_F(AutoEditorLogic, FillStopsAtTheFirstBlankDriver)
{
    // Entry 3 is left blank, so the fill ends after three entries and the drivers in 4 to 6 get no
    // car.
    for (int i : {0, 1, 2, 4, 5, 6})
        SequenceDriverNames[i] = TestEntrantName(i);
    // The first entry's car is the source: it is put into proper case and copied to each entry
    // before the gap, itself included.
    SequenceCarNames[0] = "RED TEAM";
    ASSERT_TRUE(FillCarNames());
    EXPECT_EQ(NamesRead, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SequenceCarNames[i], "Red Team");
    EXPECT_EQ(SequenceCarNames[4], "");

    // A single space counts as blank, for the car here and for the driver below.
    SequenceCarNames[0] = " ";
    EXPECT_FALSE(FillCarNames());
    SequenceCarNames[0] = "X";
    SequenceDriverNames[0] = " ";
    EXPECT_FALSE(FillCarNames());
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[0].text, "No Car Name Found");
    EXPECT_EQ(messages_.boxes[1].text, "No Driver's Found");
    EXPECT_EQ(messages_.boxes[1].title, "Sort Error");
}

// Each lane and marshal name is looked up among the drivers and its number, counted from 1, is
// stored as the slot. Lookup stops with a message at the first name that is not there.
TEST_F(AutoEditorLogic, PreStoreCheckNamesTheFirstSlotNotFound)
{
    SetUpEntrants(4, 0);
    // Ann is now in entries 0 and 5; the search keeps the last match, so lane 1 gets slot 6 and
    // not 1.
    SequenceDriverNames[5] = "Ann";  // a later equal entry wins
    QStringList lanes = Empties(8);
    QStringList marshals = Empties(44);
    lanes[0] = "Ann";
    lanes[1] = "Bob";
    marshals[0] = "Cat";
    ASSERT_TRUE(PreStoreCheck(lanes, marshals));
    EXPECT_EQ(LaneStartSlots[0], 6);
    EXPECT_EQ(LaneStartSlots[1], 2);
    EXPECT_EQ(MarshalStartSlots[0], 3);

    lanes[1] = "Zed";
    EXPECT_FALSE(PreStoreCheck(lanes, marshals));
    lanes[1] = "Bob";
    // Case matters here: "BOB" does not match "Bob", and the message counts places from 1, so
    // index 2 is M3.
    marshals[2] = "BOB";
    EXPECT_FALSE(PreStoreCheck(lanes, marshals));
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[0].text, "Driver's Name Not Found for L2 Lane");
    EXPECT_EQ(messages_.boxes[0].title, "Name Error Detected");
    EXPECT_EQ(messages_.boxes[1].text, "Marshall's Name Not Found at Position M3");
    EXPECT_EQ(messages_.boxes[1].title, "Name Error Detected");
}

// Lanes are tidied ahead of marshals. Lanes 1, 0, 2, 1 become 1, 2 as the gap and the second 1 go.
// Marshals 1, 3, 3, 4 become 3, 4, because entrant 1 already has a lane and the second 3 is a
// repeat.
TEST_F(AutoEditorLogic, TidyClosesGapsAndRemovesRepeats)
{
    LaneStartSlots = {1, 0, 2, 1, 0, 0, 0, 0, 0};
    MarshalStartSlots[0] = 1;
    MarshalStartSlots[1] = 3;
    MarshalStartSlots[2] = 3;
    MarshalStartSlots[3] = 4;
    EXPECT_TRUE(TidySlots());
    EXPECT_EQ(LaneStartSlots[0], 1);
    EXPECT_EQ(LaneStartSlots[1], 2);
    EXPECT_TRUE(std::all_of(LaneStartSlots.begin() + 2, LaneStartSlots.end(),
                            [](int16_t v) { return v == 0; }));
    EXPECT_EQ(MarshalStartSlots[0], 3);
    EXPECT_EQ(MarshalStartSlots[1], 4);
    EXPECT_EQ(MarshalStartSlots[2], 0);
    // The result tells whether anything changed, so a second run over tidy slots returns false.
    EXPECT_FALSE(TidySlots());
}

// Lanes and marshal places form one ring. A shift of +1 gives each place the entrant of the next
// one, and the first entrant moves to the last place; a shift equal to the number of places
// changes nothing.
TEST_F(AutoEditorLogic, ShiftsMoveEveryEntrantAlongThePlaces)
{
    struct Case {
        int lanes, count, shift;
        std::vector<int> expected;  // 1-based entrants in lane then marshal order
    };
    const Case cases[] = {
        {4, 6, +1, {2, 3, 4, 5, 6, 1}},
        {4, 6, -1, {6, 1, 2, 3, 4, 5}},
        {4, 4, +4, {1, 2, 3, 4}},
        {4, 4, -4, {1, 2, 3, 4}},
        {4, 4, +2, {3, 4, 1, 2}},
        {4, 6, -2, {5, 6, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SetUpEntrants(c.count, c.lanes);
        ASSERT_TRUE(CheckScheme(2));
        // Only the +1 case passes 1 as the first argument; the others pass 2 and rely on the
        // shift, whose sign gives the direction.
        ASSERT_TRUE(MixPositions(c.shift == 1 ? 1 : 2, c.shift, "Open"));
        std::vector<int> got;
        for (int i = 0; i < c.lanes; ++i)
            got.push_back(LaneStartSlots[i]);
        for (int i = 0; i < c.count - c.lanes; ++i)
            got.push_back(MarshalStartSlots[i]);
        EXPECT_EQ(got, c.expected) << c.shift << " " << c.count;
    }
}

// Three places are refused with a message and the slots keep their order; four is the shortest
// sequence mixed in these tests.
TEST_F(AutoEditorLogic, ThreePositionsAreTooShortToMix)
{
    SetUpEntrants(3, 3);
    ASSERT_TRUE(CheckScheme(2));
    EXPECT_FALSE(MixPositions(0, 0, "Open"));
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Sequence to Short");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
    EXPECT_EQ(LaneStartSlots[0], 1);
}

TEST_F(AutoEditorLogic, RandomMixIsAlwaysAPermutation)
{
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        SeedMixGenerator(seed);
        // Lengths run from 4 to 53. Once sorted, an order must read 0 to n - 1, so a lost or
        // repeated index shows up at once.
        const int n = 4 + static_cast<int>(seed % 50);
        std::vector<int> order = RandomOrder(n);
        std::sort(order.begin(), order.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(order[i], i) << "seed " << seed;
    }
    SetUpEntrants(10, 4);
    ASSERT_TRUE(CheckScheme(2));
    SeedMixGenerator(7);
    ASSERT_TRUE(MixPositions(0, 0, "Open"));
    // Ten places go into the set, so it can equal 1 to 10 only if no entrant is repeated and no
    // place is left at 0.
    std::set<int> held;
    for (int i = 0; i < 4; ++i)
        held.insert(LaneStartSlots[i]);
    for (int i = 0; i < 6; ++i)
        held.insert(MarshalStartSlots[i]);
    EXPECT_EQ(held, std::set<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Follows a merge in its working order: read the file, filter, find the first free entry, copy.
// Six drivers are in the file; the blank one is dropped while reading, which leaves five, and the
// filter then removes Ann, who is already entered, and the No_Driver filler.
TEST_F(AutoEditorLogic, MergeFromASequenceFileSkipsKnownNamesAndTheFiller)
{
    folder_.write("m.txt",
                  "DRV1 Ann\r\nCAR1 A\r\nDRV2 Zed\r\nCAR2 Z\r\nDRV5 Yan\r\nCAR5 Y\r\n"
                  "DRV6 \r\nCAR6 \r\nDRV7 No_Driver\r\nCAR7 No_Car\r\nDRV8 Xia\r\nCAR8 X\r\n");
    SequenceDriverNames[0] = "Ann";
    ItemReader in;
    ASSERT_TRUE(in.Open(folder_.file("m.txt")));
    MergeList merge;
    ReadMergeNames(in, merge);
    ASSERT_EQ(merge.count, 5);
    EXPECT_EQ(merge.drivers[2], "Yan");  // taken after its own number, not "0 Yan"
    FilterMergeNames(merge, 55);
    ASSERT_EQ(merge.count, 3);
    EXPECT_EQ(merge.drivers[0], "Zed");
    EXPECT_EQ(merge.cars[1], "Y");
    EXPECT_EQ(merge.drivers[2], "Xia");  // the last name of the file is merged too
    EXPECT_EQ(FirstFreeEntry(55), 1);
    // Copying from entry 1 with a limit of 4 fills entries 1 to 3, just enough for three names.
    // Starting at entry 2 leaves room for two, so one is reported as left over.
    EXPECT_EQ(CopyMergeNames(merge, 1, 4), 0);
    EXPECT_EQ(SequenceDriverNames[3], "Xia");
    EXPECT_EQ(CopyMergeNames(merge, 2, 4), 1);
}

// Names past the 101st are counted, not kept: 105 in the file give 101 held and 4 discarded.
TEST_F(AutoEditorLogic, MergeListHoldsOneHundredAndOneNames)
{
    QByteArray bytes;
    for (int i = 1; i <= 105; ++i)
        bytes += QStringLiteral("DRV%1 N%1\r\nCAR%1 C\r\n").arg(i).toUtf8();
    folder_.write("m.txt", bytes);
    ItemReader in;
    ASSERT_TRUE(in.Open(folder_.file("m.txt")));
    MergeList merge;
    ReadMergeNames(in, merge);
    EXPECT_EQ(merge.count, 101);
    EXPECT_EQ(merge.discarded, 4);
    // The result counts every name that found no entry, those lost while reading included: 46 that
    // do not fit into 55 entries plus 4 makes 50.
    EXPECT_EQ(CopyMergeNames(merge, 0, 55), 101 - 55 + 4);
}

// Runs the import over files that overflow, repeat names, meet a full list or hold nothing. A
// comma inside quotes does not split a name, and repeats are found regardless of case, so the
// CaseRepeat file gives two names: Smith and Jones A.
TEST_F(AutoEditorLogic, TextImportTable)
{
    struct Case {
        const char* name;
        QByteArray file;
        int before;            // names already in entries 0..before-1
        ImportResult result;
        int namesRead;
        const char* message;   // nullptr: none
    };
    QByteArray sixty;
    for (int i = 0; i < 60; ++i)
        sixty += QStringLiteral("Name%1\r\n").arg(60 - i, 2, 10, QLatin1Char('0')).toUtf8();
    const Case cases[] = {
        {"SixtyNames", sixty, 0, ImportResult::Overflow, 49, "Overflow Detected"},
        {"CaseRepeat", "SMITH,Smith,\"Jones, A\"\r\n", 0, ImportResult::Read, 2, nullptr},
        {"FullList", "New\r\n", 49, ImportResult::Overflow, 48, "Overflow Detected"},
        {"Empty", "", 0, ImportResult::NoneFound, 0, "No Driver's Found"},
    };
    for (const Case& c : cases) {
        // Boxes and names are cleared for each case, so the count of one message below belongs to
        // this case alone.
        messages_.boxes.clear();
        ResetSequenceModel();
        for (int i = 0; i < c.before; ++i)
            SequenceDriverNames[i] = TestEntrantName(i);
        // Set by hand to go with the entries filled above; the refused import in the FullList case
        // must leave it at 48.
        NamesRead = static_cast<int16_t>(std::min(c.before, 48));
        folder_.write("names.csv", c.file);
        EXPECT_EQ(ReadImportNames(folder_.file("names.csv")), c.result) << c.name;
        EXPECT_EQ(NamesRead, c.namesRead) << c.name;
        if (QString(c.name) == "CaseRepeat") {
            EXPECT_EQ(SequenceDriverNames[0], "Smith");
            EXPECT_EQ(SequenceDriverNames[1], "Jones A");
        }
        if (c.message) {
            ASSERT_EQ(messages_.boxes.size(), 1) << c.name;
            EXPECT_EQ(messages_.boxes[0].text, c.message) << c.name;
        } else {
            EXPECT_TRUE(messages_.boxes.isEmpty()) << c.name;
        }
    }
    messages_.boxes.clear();
    // A file that is not there has a result of its own, apart from a file without names, and its
    // own message.
    EXPECT_EQ(ReadImportNames(folder_.file("missing.csv")), ImportResult::Missing);
    EXPECT_EQ(messages_.boxes[0].text, "Import File not found");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

TEST_F(AutoEditorLogic, TransferPassesUsedDriversInFirstHeatOrderOrAllEntries)
{
    // Entrants 3 and 1 hold the two lanes, so the first heat order starts Cat, Ann, and the
    // remaining drivers follow.
    SetUpEntrants(5, 2, {3, 1});
    ASSERT_TRUE(CheckScheme(2));
    // Entry 70 has no place in the sequence: it is left out when only used drivers pass, and comes
    // sixth when all entries do, as the blank entries between are skipped.
    SequenceDriverNames[70] = "Late";
    TransferDriversToHandicapList(true, "open wheel");
    EXPECT_EQ(HandicapListCount, 5);
    EXPECT_EQ(HandicapNames[0], "Cat");
    EXPECT_EQ(HandicapNames[1], "Ann");
    EXPECT_EQ(HandicapNames[2], "Bob");
    EXPECT_EQ(CurrentClassName, "Open Wheel");
    TransferDriversToHandicapList(false, "Gt");
    EXPECT_EQ(HandicapListCount, 6);
    EXPECT_EQ(HandicapNames[5], "Late");
    EXPECT_EQ(HandicapNames[6], "");
}

// One pair of handicap switches with the total expected for each of the eight lanes; index 0 is
// lane 1.
struct AcceptCase {
    bool driver, lane;
    std::array<int32_t, 8> totals;
};

// A lane's total is the sum of the parts switched on. Cat is on lane 1 with 30 and Ann on lane 2
// with 10, while lanes have 1 to 8, so with both on lane 1 gets 31, lane 2 gets 12 and lane 3,
// which has no driver, just its own 3.
TEST_F(AutoEditorLogic, AcceptHandicapSwitches)
{
    const AcceptCase cases[] = {
        {false, false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {false, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {true, false, {30, 10, 0, 0, 0, 0, 0, 0}},
        {true, true, {31, 12, 3, 4, 5, 6, 7, 8}},
    };
    for (const AcceptCase& c : cases) {
        SetUpEntrants(3, 2, {3, 1});
        // The accepted case before this one left the sequence pending, so the flag is cleared
        // before the definition is checked again.
        SequencePending = kFalse;
        LanesFound = 4;
        LanesAvailable = 4;
        // Any value other than 1 would do: accepting must set the heat number back to 1.
        HeatNumber = 100;
        StartDriverCount = 0;
        ValidateSequenceDefinition("Open", "2", "");
        ASSERT_EQ(SequenceCheckFailed, 0);
        for (int i = 0; i < 8; ++i)
            LaneHandicaps[i] = i + 1;
        // The case differs from the entrants' names on purpose, as the handicap list is matched
        // without regard to case.
        HandicapNames[0] = "ann";
        HandicapValues[0] = 10;
        HandicapNames[1] = "CAT";
        HandicapValues[1] = 30;
        // Bob gets no value here, yet the sequence is accepted: being in the list is enough.
        HandicapNames[2] = "Bob";
        SequenceType = 1;
        ASSERT_TRUE(AcceptSequence({c.driver, c.lane, 2, " 0.5 "}));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(LaneTotalHandicaps[i], c.totals[i]) << c.driver << c.lane << i;
        EXPECT_EQ(LaneDriverHandicaps[0], c.driver ? 30 : 0);
        EXPECT_EQ(SequencePending, kTrue);
        EXPECT_EQ(HeatNumber, 1);
        EXPECT_EQ(LanesInUse, 2);
        EXPECT_EQ(SessionType, 1);
        EXPECT_EQ(RowDrivers[0], "Cat");
        EXPECT_EQ(RowCars[1], "Car1");
        EXPECT_EQ(DriverHandicapRace, c.driver ? kTrue : kFalse);
        EXPECT_EQ(LaneHandicapsEnabled, c.lane ? kTrue : kFalse);
        EXPECT_EQ(SequenceHoldoff, "0.5");
        EXPECT_TRUE(folder_.exists("seqback.txt"));
    }
    // GenerateHeats has filled the heat table: heat 2 exists.
    EXPECT_NE(HeatTable[0][1], kEmptyCell);
}

// Compares the whole recovery file, line ends and trailing spaces included, so a change to its
// format shows up here.
TEST_F(AutoEditorLogic, AcceptWritesTheRecoveryCopyByteExact)
{
    // The layouts test leaves this global at kTrue, so it is set here to keep the result
    // independent of which tests ran before.
    ScreenAtLeast1024 = kFalse;
    CheckedFromTheRaceWindow();
    ASSERT_TRUE(AcceptSequence({false, false, 2, ""}));
    QByteArray expected = "REC 04/03/2026 10:30\r\nTYPE  0 \r\nCLAS Open\r\nSCH  2 \r\nTKC  2 \r\n"
                          "SIZE 0\r\nFIN 0\r\nHLD  \r\nNAM \r\nTRK1 1 \r\nTRK2 2 \r\nMAR1 3 \r\n";
    // All 44 marshal places are written, the unused ones as 0.
    for (int n = 2; n <= 44; ++n)
        expected += "MAR" + QByteArray::number(n) + " 0 \r\n";
    // All 99 entries are written as well; an unused one keeps the space after its number with
    // nothing behind it.
    for (int n = 1; n <= 99; ++n) {
        const QByteArray d = n <= 3 ? TestEntrantName(n - 1).toUtf8() : QByteArray();
        const QByteArray car = n <= 3 ? "Car" + QByteArray::number(n) : QByteArray();
        expected += "DRV" + QByteArray::number(n) + " " + d + "\r\n";
        expected += "CAR" + QByteArray::number(n) + " " + car + "\r\n";
    }
    const QByteArray written = folder_.read("seqback.txt");
    // The head is compared first as plain text, so a mismatch there prints something short enough
    // to read.
    EXPECT_EQ(written.left(300).toStdString(), expected.left(300).toStdString());
    EXPECT_EQ(written, expected);
}

// The copy has to be written before any race global changes. The values set here differ from what
// an acceptance would leave: heat 7 instead of 1, "Before" instead of Ann, and a total of 9
// instead of lane 1's handicap of 4.
TEST_F(AutoEditorLogic, AcceptThatCannotWriteTheCopyHandsNothingOver)
{
    CheckedFromTheRaceWindow();
    HeatNumber = 7;
    RowDrivers[0] = "Before";
    LaneTotalHandicaps[0] = 9;
    LaneHandicaps[0] = 4;
    {
        // The limit ends with this block, so it covers nothing but the write made by
        // AcceptSequence.
        FileSizeLimit limit(10);
        EXPECT_FALSE(AcceptSequence({false, true, 2, ""}));
    }
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Unable to Create File");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
    EXPECT_EQ(SequencePending, kFalse);
    EXPECT_EQ(HeatNumber, 7);
    EXPECT_EQ(RowDrivers[0], "Before");
    EXPECT_EQ(LaneTotalHandicaps[0], 9);
    // What was written before the failure must not stay behind as a recovery file.
    EXPECT_FALSE(folder_.exists("seqback.txt"));
}

// Handicaps are looked up before the copy is written. Ann is listed and Bob is the first driver
// who is not, so he is named in the message, nothing becomes pending and no file appears.
TEST_F(AutoEditorLogic, AcceptStopsWhenADriverHasNoHandicap)
{
    CheckedFromTheRaceWindow();
    HandicapNames[0] = "Ann";
    EXPECT_FALSE(AcceptSequence({true, false, 2, ""}));
    EXPECT_EQ(messages_.boxes[0].text, "Bob not found in Handicap List");
    EXPECT_EQ(SequencePending, kFalse);
    EXPECT_FALSE(folder_.exists("seqback.txt"));
}

}  // namespace
