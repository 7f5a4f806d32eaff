// The manual sequence editor's rules without its window: layouts by screen, quantity
// limits, the resize of the heat table, the lane circuits, the elimination start list,
// the shift and the plan check's questions.
#include "manual_sequences/manual_files.h"
#include "manual_sequences/manual_layout.h"
#include "manual_sequences/manual_rules.h"
#include "files/text_items.h"
#include "platform/grid.h"
#include "sequences/sequence_model.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// ---- Layouts ----

struct LayoutCase {
    int widthPixels, heightPixels;
    ManualLayoutKind kind;
    int groups, rows, capacity, rowLimit, colLimit, noDriverSlot;
};

TEST(ManualLayout, ScreenSizesGiveLayoutCapacityAndLimits)
{
    const std::vector<LayoutCase> cases = {
        {800, 600, ManualLayoutKind::Normal, 4, 14, 55, 13, 8, 55},
        {1024, 768, ManualLayoutKind::L1024, 5, 20, 99, 17, 11, 99},
        {1024, 600, ManualLayoutKind::Normal, 4, 14, 55, 13, 8, 99},   // wide but low
        {1152, 900, ManualLayoutKind::L1152, 5, 20, 99, 17, 13, 99},
        {1280, 1024, ManualLayoutKind::L1280, 5, 20, 99, 17, 18, 99},
        {1280, 768, ManualLayoutKind::L1024, 5, 20, 99, 17, 11, 99},   // 1280 wide, not 13400 high
        {1440, 900, ManualLayoutKind::L1152, 5, 20, 99, 17, 13, 99},   // 1280 flag cleared by 1440
    };
    for (const LayoutCase& c : cases) {
        // The flags are set by hand the way ScreenFlagsFor sets them; the 1280 flag comes last
        // because it reads the 1440 one. ChooseManualLayout then takes the width from these
        // globals and only the height, in twips, as its argument.
        ScreenAtLeast1024 = c.widthPixels >= 1024 ? kTrue : kFalse;
        ScreenAtLeast1152 = c.widthPixels >= 1152 ? kTrue : kFalse;
        ScreenAtLeast1440 = c.widthPixels >= 1440 ? kTrue : kFalse;
        ScreenAtLeast1280 = c.widthPixels >= 1280 && !ScreenAtLeast1440 ? kTrue : kFalse;
        // The height decides as well: 1280x768 is 11520 twips high, below the 13400 the 1280
        // layout needs, and falls back to the 1024 one.
        const ManualLayoutKind kind = ChooseManualLayout(c.heightPixels * 15);
        EXPECT_EQ(kind, c.kind) << c.widthPixels << "x" << c.heightPixels;
        const ManualLayout l = ManualLayoutFor(kind);
        EXPECT_EQ(l.groups, c.groups);
        EXPECT_EQ(l.rowsPerGroup, c.rows);
        EXPECT_EQ(l.entryCapacity, c.capacity);
        EXPECT_EQ(l.rowLimit, c.rowLimit);
        EXPECT_EQ(l.colLimit, c.colLimit);
        // NoDriverSlot follows the 1024 width flag, not the layout chosen. At 1024x600 the layout
        // has 55 entries while the slot is already 99.
        EXPECT_EQ(NoDriverSlot(), c.noDriverSlot);
        // The groups cover the slots 0 to capacity without a gap.
        EXPECT_EQ(l.groupOffsets[l.groups - 1] + l.rowsPerGroup, l.entryCapacity);
    }
    ScreenAtLeast1024 = ScreenAtLeast1152 = ScreenAtLeast1280 = ScreenAtLeast1440 = kFalse;
}

// ---- Quantities ----

TEST(ManualQuantities, LimitsAreTestedAsNumbersBeforeNarrowing)
{
    EXPECT_EQ(ReadQuantity("2.5"), 2);
    EXPECT_EQ(ReadQuantity("3.5"), 4);
    EXPECT_EQ(ReadQuantity(""), 0);
    EXPECT_EQ(QuantityLimitMessage(9, 8, 5), "Maximum Tracks > 8");
    // The number must be tested before it is stored in 16 bits, where 99999 would wrap to -31073
    // and no longer look too large.
    EXPECT_EQ(QuantityLimitMessage(ReadQuantity("99999"), 8, 5), "Maximum Tracks > 8");
    EXPECT_EQ(QuantityLimitMessage(8, 100, 5), "Maximum Heats > Max_size");
    EXPECT_EQ(QuantityLimitMessage(8, 99, 92), "Maximum Tracks + Marshalls > Max_size");
    EXPECT_EQ(QuantityLimitMessage(8, 99, 91), "");
    EXPECT_EQ(QuantityLimitMessage(4, -1, 2), "Negative Quantity Specified");
    EXPECT_EQ(QuantityLimitMessage(0, 0, 0), "");
}

// ---- Heat grid and table ----

class HeatGridTest : public ::testing::Test {
protected:
    // The 1024 flag is off, so an unknown name gets slot 55 in these tests unless one switches it
    // on.
    void SetUp() override
    {
        ResetSequenceModel();
        ScreenAtLeast1024 = kFalse;
    }
    // A grid of the old layout: heats as columns of names ("" empty).
    void Show(const std::vector<QStringList>& heats)
    {
        grid.SetRows(static_cast<int>(heats[0].size()) + 1);
        grid.SetCols(static_cast<int>(heats.size()) + 1);
        for (size_t h = 0; h < heats.size(); ++h)
            for (qsizetype r = 0; r < heats[h].size(); ++r) {
                grid.SetTextMatrix(static_cast<int>(r) + 1, static_cast<int>(h) + 1, heats[h][r]);
                // A name not yet in the table gets the next free slot, so A becomes 0, B becomes 1
                // and so on in grid order. This has to happen before StoreGridInHeatTable, which
                // would otherwise store the name as the no-driver slot.
                const QString& n = heats[h][r];
                if (!n.isEmpty() && NameIndexOf(n) == NoDriverSlot())
                    SequenceDriverNames[next++] = n;
            }
    }
    QStringList Table(int heat, int positions)
    {
        QStringList out;
        // HeatTable is indexed by position first and by heat second, both from zero, while heat
        // here counts from 1. Empty cells come out as a dot.
        for (int p = 0; p < positions; ++p) {
            const int v = HeatTable[p][heat - 1];
            out << (v == kEmptyCell ? QString(".") : SequenceDriverNames[v]);
        }
        return out;
    }
    Grid grid;
    int next = 0;
};

TEST_F(HeatGridTest, NamesStoreTheirLastSlotAndUnknownNamesTheNoDriverSlot)
{
    SequenceDriverNames[3] = "Ann";
    // With the same name in two slots the later one wins, 7 over 3. The match is case sensitive,
    // so ann counts as unknown.
    SequenceDriverNames[7] = "Ann";
    EXPECT_EQ(NameIndexOf("Ann"), 7);
    EXPECT_EQ(NameIndexOf("ann"), 55);
    ScreenAtLeast1024 = kTrue;
    EXPECT_EQ(NameIndexOf("Zed"), 99);
}

TEST_F(HeatGridTest, AddedLanesMoveTheMarshalsDown)
{
    // 4 lanes, 3 marshals (one empty), 2 heats, to 6 lanes.
    Show({{"A", "B", "C", "D", "E", "", "G"}, {"B", "A", "D", "C", "G", "E", ""}});
    StoreGridInHeatTable(grid, 2, 7);
    // After the grid come the old tracks, heats, marshals and positions per heat, then the new
    // tracks, heats and marshals. Marshals stand below the lanes, so with two more lanes positions
    // 5 to 7 move to 7 to 9, the empty one included, and 5 and 6 are cleared.
    ResizeHeatTable(grid, 4, 2, 3, 7, 6, 2, 3);
    EXPECT_EQ(Table(1, 9), QStringList({"A", "B", "C", "D", ".", ".", "E", ".", "G"}));
    EXPECT_EQ(Table(2, 9), QStringList({"B", "A", "D", "C", ".", ".", "G", "E", "."}));
}

TEST_F(HeatGridTest, RemovedLanesBecomeMarshalsAndAddedMarshalsAreEmptied)
{
    Show({{"A", "B", "C", "D", "E", "F", "G", "H"}});
    StoreGridInHeatTable(grid, 1, 8);
    // 6 lanes + 2 marshals to 4 lanes + 4 marshals: positions 7 and 8 are cleared.
    ResizeHeatTable(grid, 6, 1, 2, 8, 4, 1, 4);
    // The total stays at 8. E and F keep positions 5 and 6 but now count as marshals, since only
    // four lanes are left; the former marshals G and H give way to empty places.
    EXPECT_EQ(Table(1, 8), QStringList({"A", "B", "C", "D", "E", "F", ".", "."}));
}

TEST_F(HeatGridTest, RemovedLanesWithTheSameMarshalsKeepTheOldMarshalsOutOfView)
{
    Show({{"A", "B", "C", "D", "E", "F", "G", "H"}});
    StoreGridInHeatTable(grid, 1, 8);
    // Four lanes and two marshals use positions 1 to 6. G and H at 7 and 8 are out of view but
    // stay in the table, unlike in the test above, where the added marshals keep those positions
    // in use.
    ResizeHeatTable(grid, 6, 1, 2, 8, 4, 1, 2);
    EXPECT_EQ(Table(1, 8), QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}));
}

TEST_F(HeatGridTest, AddedHeatsAreEmptyAndComeBackEmpty)
{
    Show({{"A", "B"}, {"B", "A"}});
    StoreGridInHeatTable(grid, 2, 2);
    // Slot 0 is A, so if the added heats were not cleared, this cell would show A in heat 3.
    HeatTable[0][2] = 0;  // a stale cell of heat 3 from an earlier plan
    ResizeHeatTable(grid, 2, 2, 0, 2, 2, 4, 0);
    EXPECT_EQ(Table(3, 2), QStringList({".", "."}));
    EXPECT_EQ(Table(4, 2), QStringList({".", "."}));
    EXPECT_EQ(Table(2, 2), QStringList({"B", "A"}));
}

TEST_F(HeatGridTest, AMarshalMovedPastTheLastPositionIsDropped)
{
    // 2 lanes and 97 marshals to 8 lanes: the last six marshals would pass 102.
    QStringList heat;
    for (int i = 1; i <= 99; ++i)
        heat << QStringLiteral("N%1").arg(i);
    Show({heat, heat});
    StoreGridInHeatTable(grid, 2, 99);
    HeatTable[0][2] = 0;  // the next heat stays as it was
    ResizeHeatTable(grid, 2, 2, 97, 99, 8, 2, 97);
    // A marshal at position p moves to p + 6: N96 reaches 102, which is index 101, and N3 reaches
    // 9, index 8. N97 to N99 would need 103 to 105.
    EXPECT_EQ(SequenceDriverNames[HeatTable[101][0]], "N96");
    EXPECT_EQ(SequenceDriverNames[HeatTable[8][0]], "N3");
    EXPECT_EQ(HeatTable[0][2], 0);
    EXPECT_EQ(HeatTable[2][0], kEmptyCell);  // a new lane
}

// ---- Generators and shift ----

TEST(ManualGenerators, LaneCircuitsAndFourByFour)
{
    // Follows the circuit from lane 1 and also checks that the last lane leads back to 1, so each
    // lane comes up once before the round repeats. The order is odd lanes upwards, then even lanes
    // downwards.
    const auto circuit = [](int lanes) {
        QList<int> out{1};
        for (int i = 1; i < lanes; ++i)
            out << LaneCircuitNext(lanes, out.back());
        EXPECT_EQ(LaneCircuitNext(lanes, out.back()), 1);
        return out;
    };
    EXPECT_EQ(circuit(2), QList<int>({1, 2}));
    EXPECT_EQ(circuit(4), QList<int>({1, 3, 4, 2}));
    EXPECT_EQ(circuit(6), QList<int>({1, 3, 5, 6, 4, 2}));
    EXPECT_EQ(circuit(8), QList<int>({1, 3, 5, 7, 8, 6, 4, 2}));
    EXPECT_EQ(FourByFourNext(1), 5);
    EXPECT_EQ(FourByFourNext(7), 3);
    EXPECT_EQ(FourByFourNext(8), 4);
    EXPECT_EQ(FourByFourNext(4), 2);
}

TEST(ManualGenerators, EliminationStartLists)
{
    QStringList four;
    for (int i = 1; i <= 4; ++i)
        four << QStringLiteral("S%1").arg(i);
    // The arguments are the starters, the lanes and the move-up places per heat. Four starters on
    // two lanes make three heats; all but the last keep their last lane for Moveup1.
    EXPECT_EQ(ArrangeEliminationList(four, 2, 1),
              QStringList({"S1", "Moveup1", "S2", "Moveup1", "S3", "S4"}));
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("S%1").arg(i);
    // Three heats take three starters and a Moveup1 each. The last heat gets no Moveup1, so its
    // fourth lane is filled up with No_Driver.
    EXPECT_EQ(ArrangeEliminationList(twelve, 4, 1),
              QStringList({"S1", "S2", "S3", "Moveup1", "S4", "S5", "S6", "Moveup1", "S7", "S8",
                           "S9", "Moveup1", "S10", "S11", "S12", "No_Driver"}));
}

TEST(ManualGenerators, ShiftStaysInsideTheGrid)
{
    // distance, positions, row -> row
    const int cases[][4] = {{1, 4, 4, 1}, {1, 4, 1, 2}, {-1, 4, 1, 4}, {4, 8, 5, 1},
                            {-4, 8, 1, 5}, {7, 3, 1, 2}, {-7, 3, 1, 3}, {9, 2, 2, 1}};
    // Rows count from 1 and wrap at both ends: distance 7 over 3 positions is two full turns and
    // one step, so row 1 goes to 2, while -7 takes it to 3. The call takes the row first, unlike
    // the table.
    for (const auto& c : cases)
        EXPECT_EQ(ShiftedRow(c[2], c[0], c[1]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

// ---- The plan check ----

struct CheckCase {
    const char* name;
    QString cls;
    std::vector<QString> heats;     // each heat's positions, blank separated, "." empty
    std::vector<MsgResult> answers;
    QStringList questions;
    bool failed;
};

class PlanCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSequenceModel();
        ScreenAtLeast1024 = kFalse;
        const char* names[] = {"Ann", "Bob", "Cat", "Dan"};
        for (int i = 0; i < 4; ++i)
            SequenceDriverNames[i] = names[i];
        SequenceDriverNames[55] = "No_Driver";
        SequenceDriverNames[110] = "Moveup1";
    }
    TempProgramFolder folder;
    RecordingWavePlayer sound;
};

TEST_F(PlanCheckTest, QuestionsInOrderAndTheResult)
{
    // Each heat has two lanes and one marshal, so its third name is the marshal. No ends the check
    // as failed, while Yes goes on to the next finding. Yes to a driver twice is different: it
    // ends the check as passed, so the empty marshal place in that heat is not asked about. Fred
    // stands in both heats but is asked about once.
    const std::vector<CheckCase> cases = {
        {"a good plan", "Open", {"Ann Bob Cat", "Bob Cat Ann"}, {}, {}, false},
        {"no class", "", {"Ann Bob Cat"}, {}, {"Class not Specified"}, true},
        {"two holes, Yes twice", "Open", {". Bob Cat", "Bob . Cat"}, {MsgResult::Yes, MsgResult::Yes},
         {"Holes in Driver's Definitions at Heat 1 Row 1", "Holes in Driver's Definitions at Heat 2 Row 2"},
         false},
        {"a hole, No", "Open", {". Bob Cat"}, {MsgResult::No},
         {"Holes in Driver's Definitions at Heat 1 Row 1"}, true},
        {"a name not in the table", "Open", {"Ann Fred Cat", "Fred Ann Cat"}, {MsgResult::Yes},
         {"Fred at row2 not found in Entry Table"}, false},
        {"a driver twice, Yes passes at once", "Open", {"Ann Bob Cat", "Ann Ann ."}, {MsgResult::Yes},
         {"Duplicates in Driver Definitions at Heat 2 at row 1"}, false},
        {"No_Driver twice is no duplicate", "Open", {"No_Driver No_Driver Cat", "No_Driver No_Driver Cat"},
         {}, {}, false},
        {"a placeholder twice on the lanes is", "Open", {"Moveup1 Moveup1 Cat"}, {MsgResult::No},
         {"Duplicates in Driver Definitions at Heat 1 at row 1"}, true},
        {"an empty marshal place", "Open", {"Ann Bob ."}, {MsgResult::No},
         {"Holes in Marshalls's Definitions at Heat 1 Row 3"}, true},
        {"a marshal who drives, Yes goes on", "Open", {"Ann Bob Ann", "Bob Dan Ann"},
         {MsgResult::Yes, MsgResult::No},
         {"Duplicates Driver & Marshall Definitions at Heat 1 at row 3",
          "Driver Dan in Heat 2 at row 2 not in first column"},
         true},
        {"a later name not in heat 1", "Open", {"Ann Bob Cat", "Dan Bob Cat"}, {MsgResult::No},
         {"Driver Dan in Heat 2 at row 1 not in first column"}, true},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        for (MsgResult a : c.answers)
            messages.Answer(a);
        Grid g;
        g.SetRows(4);
        g.SetCols(static_cast<int>(c.heats.size()) + 1);
        for (size_t h = 0; h < c.heats.size(); ++h) {
            const QStringList cells = c.heats[h].split(' ');
            for (qsizetype r = 0; r < cells.size(); ++r)
                g.SetTextMatrix(static_cast<int>(r) + 1, static_cast<int>(h) + 1,
                                cells[r] == "." ? QString() : cells[r]);
        }
        ManualTrackCount = 2;
        ManualMarshalCount = 1;
        ManualHeatCount = static_cast<int16_t>(c.heats.size());
        CheckManualSequence(g, c.cls, "", 3, kFalse);
        QStringList asked;
        for (const MessageRecord& m : messages.boxes) {
            asked << m.text;
            if (m.buttons == MsgButtons::YesNo) {
                EXPECT_EQ(m.title, "Do you want to continue");
                EXPECT_EQ(m.icon, MsgIcon::None);
            }
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(SequenceCheckFailed == kTrue, c.failed);
        if (!c.cls.isEmpty()) {  // the counts are set once class and holdoff pass
            EXPECT_EQ(PositionsPerHeat, 3);
            EXPECT_EQ(HeatCount, ManualHeatCount);
        }
    }
}

TEST_F(PlanCheckTest, LaneNotationStopsBeforeTheLaterHeats)
{
    MessageRecorder messages;
    Grid g;
    g.SetRows(4);
    g.SetCols(3);
    const QStringList h1 = {"Ann", "Bob", "Cat"}, h2 = {"Red", "Marshall 1", "White"};
    for (int r = 0; r < 3; ++r) {
        g.SetTextMatrix(r + 1, 1, h1[r]);
        g.SetTextMatrix(r + 1, 2, h2[r]);
    }
    ManualTrackCount = 2;
    ManualMarshalCount = 1;
    ManualHeatCount = 2;
    // The second heat holds lane colours and a marshal number, none of them in the name table.
    // With kTrue as the last argument no question comes up, because the check stops before it
    // looks at later heats.
    CheckManualSequence(g, "Open", "", 3, kTrue);
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(SequenceCheckFailed, kFalse);
    ManualHeatCount = 100;
    CheckManualSequence(g, "Open", "", 3, kTrue);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].text, "Maximum Heats > Max_size");
    EXPECT_EQ(SequenceCheckFailed, kTrue);
}

}  // namespace

namespace {

// ---- Merges ----

TEST(ManualMerges, PlaceholdersLeaveTheMergeList)
{
    TempProgramFolder folder;
    ResetSequenceModel();
    // Keys count from 1, so DRV56 belongs to slot 55 and DRV111 to slot 110, the places No_Driver
    // and Moveup1 have in the plan check tests.
    folder.write("elim.txt",
                 "TKC 2\r\nDRV1 Ann\r\nCAR1 Red\r\nDRV10 Bob Smith\r\nCAR10 Blue\r\n"
                 "DRV56 No_Driver\r\nCAR56 No_Car\r\nDRV111 Moveup1\r\nCAR111 \r\n"
                 "DRV112 Moveup2\r\nCAR112 \r\n");
    ItemReader file;
    ASSERT_TRUE(file.Open(folder.file("elim.txt")));
    MergeList merge;
    ReadMergeNames(file, merge);
    DropPlaceholderMergeNames(merge);
    FilterMergeNames(merge, 55);
    // Ann and Bob Smith are left, closed up to places 0 and 1 although their keys are 1 and 10,
    // and Bob Smith keeps his own car.
    ASSERT_EQ(merge.count, 2);
    EXPECT_EQ(merge.drivers[0], "Ann");
    EXPECT_EQ(merge.drivers[1], "Bob Smith");
    EXPECT_EQ(merge.cars[1], "Blue");
    EXPECT_TRUE(merge.drivers[2].isEmpty());
}

TEST(ManualMerges, ImportSkipsNamesAlreadyReadIgnoringCase)
{
    TempProgramFolder folder;
    ResetSequenceModel();
    folder.write("names.csv", "fred smith,FRED SMITH\r\nJoe\r\n");
    int16_t namesRead = 0;
    EXPECT_EQ(ReadImportNames(folder.file("names.csv"), 55, &namesRead), ImportResult::Read);
    EXPECT_EQ(namesRead, 2);
    EXPECT_EQ(SequenceDriverNames[0], "Fred Smith");
    EXPECT_EQ(SequenceDriverNames[1], "Joe");
    // Names already read are skipped; new ones past the capacity overflow.
    folder.write("more.csv", "joe,Zed,Amy,Kim\r\n");
    // Acts as if 54 slots were taken. joe is skipped, Zed goes to slot 54 and Amy to 55, which
    // makes the count 56 and passes the capacity of 55; Kim is not counted.
    namesRead = 54;
    EXPECT_EQ(ReadImportNames(folder.file("more.csv"), 55, &namesRead), ImportResult::Overflow);
    EXPECT_EQ(namesRead, 56);
    EXPECT_EQ(SequenceDriverNames[54], "Zed");
    EXPECT_EQ(SequenceDriverNames[55], "Amy");
    folder.write("empty.csv", "\r\n");
    namesRead = 0;
    EXPECT_EQ(ReadImportNames(folder.file("empty.csv"), 55, &namesRead), ImportResult::NoneFound);
    EXPECT_EQ(ReadImportNames(folder.path(), 55, &namesRead), ImportResult::Missing);  // a folder
}

}  // namespace
