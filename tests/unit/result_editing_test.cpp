// Result editing on the race window: the edit box's start text as a change, lap and
// best-time edits, Cancel and Update with the sequence totals, refused clicks.
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "sequences/sequence_model.h"
#include "support/race_harness.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ResultEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaceHarnessOptions o;
        o.lanes = 2;
        h = std::make_unique<RaceHarness>(o);
        SequencePending = kFalse;
        SessionType = 0;
        LanesInUse = 2;
        HeatNumber = 100;
        RowDrivers[0] = "Ann";
        RowDrivers[1] = "Bob";
        LapCounts = {20, 18};
        RowAverageTimes = {5.0, 5.5};
        LastCrossingTimes = {100.0, 99.0};
        BestLapTimes = {4.5, 4.8};
        RacePositions = {1, 2};
        h->st().LapLengthFactor = 100;  // 0.1 of a unit a lap
        RowDistances = {2.0, 1.8};
        // Heat 1 of a sequence with these two entrants, totals already holding it.
        PositionsPerHeat = 2;
        SequenceDriverNames[0] = "Ann";
        SequenceDriverNames[1] = "Bob";
        HeatTable[0][0] = 0;
        HeatTable[1][0] = 1;
        ClearTotals();
        r().AccumulateSequenceTotals(0);
        r().FillPositionsColumn(2, 0);
    }
    void TearDown() override { PositionsPerHeat = 0; }
    static void ClearTotals()
    {
        EntrantTotalLaps.fill(0);
        FractionalLapTotals.fill(0);
        EntrantTotalPoints.fill(0);
        EntrantTotalTimes.fill(0);
    }
    Race& r() { return h->race(); }
    void Click(int row, int col)
    {
        r().disp_box->SetRow(row);
        r().disp_box->SetCol(col);
        r().disp_box_Click();
    }
    std::unique_ptr<RaceHarness> h;
};

}  // namespace

TEST_F(ResultEditingTest, StartTextIsAChangeAndTheEditFormIsShown)
{
    r().EnterEditMode();
    EXPECT_EQ(r().st.EditMode, -1);
    EXPECT_FALSE(r().Editcontrol->isHidden());
    EXPECT_EQ(r().editbox->text(), "Ann");
    r().st.EditChanged = kFalse;
    EXPECT_EQ(r().disp_box->TextMatrix(2, 0), " FIRST");
    Click(2, 0);
    EXPECT_EQ(r().editbox->text(), " 1");
    EXPECT_EQ(r().disp_box->TextMatrix(2, 0), "First");
    EXPECT_EQ(r().st.EditChanged, kTrue);
}

TEST_F(ResultEditingTest, LapsAndBestTimeEdits)
{
    r().EnterEditMode();
    Click(4, 0);
    r().editbox->setText("19");
    EXPECT_EQ(r().st.EditLaps[0], 19);
    EXPECT_EQ(r().disp_box->TextMatrix(9, 0), FormatPattern(1.9, u"0.0"));  // one lap less
    EXPECT_EQ(r().disp_box->TextMatrix(10, 0), FormatPattern(95.0, u"0.000"));  // 19 x 5
    Click(7, 1);
    r().editbox->setText("");
    EXPECT_DOUBLE_EQ(r().st.EditBestTimes[1], 0.1);  // cleared: 0.1 s
    r().editbox->setText("0");
    EXPECT_EQ(r().disp_box->TextMatrix(8, 1), FormatPattern(1000.0, u"0.0"));
    // A position beyond 16 bits is refused and the buffer keeps its value.
    Click(2, 1);
    r().editbox->setText("70000");
    EXPECT_EQ(r().st.EditPositions[1], 2);
    // A refused click: the lag-time row.
    Click(11, 0);
    EXPECT_EQ(r().disp_box->Row(), 11);
}

TEST_F(ResultEditingTest, CancelAnsweredNoKeepsEverythingAndUpdateAddsTheHeatBackOnce)
{
    const double before = EntrantTotalLaps[0];
    ASSERT_EQ(before, 20);
    r().EnterEditMode();
    EXPECT_EQ(EntrantTotalLaps[0], 0);  // taken out while editing
    Click(4, 0);
    r().editbox->setText("19");
    h->messages.Answer(MsgResult::No);
    r().Cancelbox_Click();
    EXPECT_EQ(r().st.EditMode, -1);
    EXPECT_EQ(EntrantTotalLaps[0], 0);
    h->messages.Answer(MsgResult::Yes);
    r().Updatebox_Click();
    EXPECT_EQ(r().st.EditMode, 0);
    EXPECT_EQ(LapCounts[0], 19);
    EXPECT_EQ(EntrantTotalLaps[0], 19);  // added back once, with the new laps
    EXPECT_DOUBLE_EQ(LastCrossingTimes[0], 95.0);
    EXPECT_EQ(r().disp_box->TextMatrix(4, 0), "19");
}

TEST_F(ResultEditingTest, CancelWithoutChangesRestoresTheTotals)
{
    r().EnterEditMode();
    r().st.EditChanged = kFalse;
    r().Cancelbox_Click();
    EXPECT_EQ(h->messages.boxes.size(), 0);
    EXPECT_EQ(EntrantTotalLaps[0], 20);
    EXPECT_EQ(r().st.EditMode, 0);
    EXPECT_TRUE(r().Editcontrol->isHidden());
}

TEST_F(ResultEditingTest, NamesAreKeptSafeAndFixedInASequenceHeat)
{
    r().EnterEditMode();
    Click(3, 0);
    r().editbox->setText("red, \"fast\"");
    EXPECT_EQ(r().st.EditCars[0], "Red fast");  // proper case, no comma or quote
    r().editbox->setText("blue car");
    EXPECT_EQ(r().st.EditCars[0], "Blue Car");
    HeatNumber = 3;
    r().editbox->setText("x");
    Click(1, 1);  // a driver of a sequence heat is refused
    EXPECT_EQ(r().st.EditDrivers[1], "Bob");
}

// A reaction time or average set aside (its crossing in doubt) stays so through an
// edit of other results: shown "?", no best reaction where it may have been less, and
// no elapsed time made of laps x the no-time value.
TEST_F(ResultEditingTest, TimesSetAsideStaySoThroughAnEdit)
{
    r().st.ReactionRowShown = kTrue;
    r().st.ReactionFigures[0] = StampedTime::Stamp(1.11, 150'000);
    r().st.ReactionFigures[1] = StampedTime::Stamp(1.5);
    r().st.SessionReactionTimes[0] = r().st.ReactionFigures[0].Stored();
    r().st.SessionReactionTimes[1] = r().st.ReactionFigures[1].Stored();
    r().st.AverageFigures[0] = StampedTime::Stamp(100.0).Over(20);
    r().st.AverageFigures[1] = StampedTime::Stamp(99.0).Over(18).WithLostCrossing();
    RowAverageTimes[1] = r().st.AverageFigures[1].Stored();
    r().FillPositionsColumn(2, 0);
    EXPECT_EQ(r().disp_box->TextMatrix(13, 0), "?");
    EXPECT_EQ(r().disp_box->TextMatrix(13, 1), "1.500");
    EXPECT_EQ(r().disp_box->TextMatrix(5, 1), "?");
    r().EnterEditMode();
    Click(4, 0);
    r().editbox->setText("19");
    h->messages.Answer(MsgResult::Yes);
    r().Updatebox_Click();
    ASSERT_EQ(LapCounts[0], 19);
    EXPECT_EQ(r().st.SessionBestReaction, kNoTimeSeconds) << "lane 1's reaction may have been less than 1.5 s";
    EXPECT_EQ(r().st.SessionReactionTimes[0], kNoTimeSeconds);
    EXPECT_DOUBLE_EQ(LastCrossingTimes[1], 99.0);
    EXPECT_EQ(RowAverageTimes[1], kNoTimeSeconds);
    r().FillPositionsColumn(2, 0);
    EXPECT_EQ(r().disp_box->TextMatrix(13, 0), "?");
    EXPECT_EQ(r().disp_box->TextMatrix(5, 1), "?");
    EXPECT_EQ(r().disp_box->TextMatrix(10, 1), "99.000");
}
