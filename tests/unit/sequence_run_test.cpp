// The sequence run of the race window on the race harness: heat set-up, move-ups and
// carried laps, the buttons from Run to Store All, the countdown and the remote watch.
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/file_access.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/popup_menu.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/screen/screen_rules.h"
#include "race/session/heat_setup_rules.h"
#include "race/session/recovery_files.h"
#include "sequences/auto_editor_logic.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "sorts/online_standings.h"
#include "track/registers.h"
#include "support/dies_with_test.h"
#include "support/file_size_limit.h"
#include "support/modal_script.h"
#include "support/popup_recorder.h"
#include "support/race_harness.h"
#include "support/sequence_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

class SequenceRunTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SequencePending = kFalse;
        TempRaceFileExists = kFalse;
        EliminationSequence = kFalse;
        FinalSequence = kFalse;
        IdleBetweenHeatsSeconds = 0;
        NextHeatWaitSeconds = 0;
        ResultsWaitSeconds = 0;
        StoreWarnings = kTrue;
        DisplayMarshals = kFalse;
        MarshalPositionsUsed = 0;
        RemoteContinueEnabled = kFalse;
        SetWriteFaultForTests(std::nullopt);
    }
    static RaceHarnessOptions Lanes(int n)
    {
        RaceHarnessOptions o;
        o.lanes = n;
        return o;
    }
    // An automatic sequence of `entrants` drivers accepted for the race window.
    static void AcceptScheme(int entrants, int lanes, int scheme)
    {
        SetUpEntrants(entrants, lanes);
        ASSERT_TRUE(CheckScheme(scheme));
        AcceptOptions o;
        o.scheme = scheme;
        ASSERT_TRUE(AcceptSequence(o));
    }
    // A three-heat race sequence of three entrants, accepted in the sequence
    // environment: heat 1 on the screen, Run enabled.
    static void ReadyThreeHeats(Race& r) { ASSERT_TRUE(ReadySequenceInRaceWindow(r, 3, 3)); }
    // Ready, then heat 1 run from Run and its display closed.
    static void FirstHeatRun(RaceHarness& h)
    {
        ReadyThreeHeats(h.race());
        ScriptHeat(h, 3);
        h.race().runbox_Click();
        h.race().frame_exit_Click();
    }
    // From between heats: the finished heat stored by Continue, the next one run and
    // its display closed.
    static void NextHeatRun(RaceHarness& h)
    {
        h.race().runbox_Click();
        ScriptHeat(h, 3);
        h.Continue();
        h.race().frame_exit_Click();
    }
    // Every lane of the heat does two laps: the race completes on its own.
    static void ScriptHeat(RaceHarness& h, int lanes)
    {
        RaceLengthLaps = 2;
        for (int lane = 0; lane < lanes; ++lane)
            for (int k = 0; k < 3; ++k)
                h.CarPasses(lane, 1000 + k * 4000 + lane * 300);
        h.SetSafetyLimitMs(60'000);
    }
    static QStringList Lanes(Race& r, int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << r.disp_box->TextMatrix(1, i);
        return names;
    }
};

// The texts drawn into row 9 of the information panel.
struct Row9Log {
    explicit Row9Log(PicturePanel* panel)
    {
        panel->SetTextRecorder([this](const PanelText& t) {
            if (t.y == InfoLineY(9))
                texts << t.text;
        });
    }
    QStringList texts;
};

}  // namespace

TEST(HeatSetupRules, HeatCaption)
{
    EXPECT_EQ(HeatCaptionText(3, 12, false), " 3 out of 12");
    EXPECT_EQ(HeatCaptionText(1, 2, true), " 1 out of 2 Final");
}

TEST_F(SequenceRunTest, SecondHeatOfFiveEntrantsPutsItsDriversOnLanesAndTheRestMarshal)
{
    RaceHarness h(Lanes(4));
    DisplayMarshals = kTrue;
    MarshalPositionsUsed = 2;
    AcceptScheme(5, 4, 2);
    Race& r = h.race();
    r.Seqbox_Click();
    SequencePending = kTrue;
    r.ResetAfterSequenceEdit();
    EXPECT_EQ(Lanes(r, 4), (QStringList{"Ann", "Bob", "Cat", "Dan"}));
    EXPECT_EQ(r.Racegrid->TextMatrix(7, 1), " 1 out of 5");
    HeatNumber = 2;
    r.LoadNextHeat();
    EXPECT_EQ(Lanes(r, 4), (QStringList{"Eve", "Ann", "Bob", "Cat"}));
    EXPECT_EQ(RowDrivers[0], "Eve");
    EXPECT_EQ(r.Marsh_box2->TextMatrix(1, 0), "Dan");
    EXPECT_EQ(r.Marsh_box2->TextMatrix(2, 0), "");
    EXPECT_FALSE(r.Marsh_box2->isHidden());
}

namespace {

// An eliminating manual sequence of four entrants on two lanes, as the manual editor
// hands it over: stage 1 is heats 1 and 2, stage 2 heats 3 and 4, whose lanes hold
// "Moveup" places; "manback.txt" written.
void AcceptEliminationSequence()
{
    ResetSequenceModel();
    const QStringList names{"Ann", "Bob", "Cat", "Dan"};
    for (int i = 0; i < names.size(); ++i) {
        SequenceDriverNames[i] = names[i];
        SequenceCarNames[i] = "Car" + QString::number(i + 1);
    }
    for (int m = 1; m <= 2; ++m) {
        SequenceDriverNames[kFirstMoveupEntry + m - 1] = MoveupName(m);
        SequenceCarNames[kFirstMoveupEntry + m - 1] = "Car";
    }
    const int heats[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {111, 110, 0, 1}, {110, 0, 1, 3}};
    for (int h = 0; h < 4; ++h)
        for (int p = 0; p < 4; ++p)
            HeatTable[p][h] = static_cast<int16_t>(heats[h][p]);
    SequenceScheme = 7;
    SequenceIsManual = kTrue;
    SequenceClass = "Open";
    SequenceType = 0;
    SequenceLanes = 2;
    ManualTrackCount = 2;
    ManualMarshalCount = 2;
    ManualHeatCount = 4;
    HeatCount = 4;
    PositionsPerHeat = 4;
    EliminationSequence = kTrue;
    EliminationHeats.fill(kFalse);
    EliminationHeats[2] = kTrue;
    ASSERT_TRUE(WriteSequenceWithHeats(LastManualSequencePath));
    SequencePending = kTrue;
    CurrentClassName = "Open";
    SessionType = 0;
    LanesInUse = 2;
    HeatNumber = 1;
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
    RowCars[0] = "Car1";
    RowCars[1] = "Car2";
}

}  // namespace

TEST_F(SequenceRunTest, MoveUpsFillPlaceholdersInLaneOrderAndStartTheStageAfresh)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    AcceptEliminationSequence();
    QFile::remove(LastManualSequencePath);
    r.st.EliminationOrder = {"Dan", "Ann"};
    EntrantTotalLaps[0] = 9;
    r.st.DriverOverallPositions[1] = 2;

    HeatNumber = 2;  // the first stage is set up as it stands
    r.LoadNextHeat();
    EXPECT_EQ((QStringList{RowDrivers[0], RowDrivers[1]}), (QStringList{"Cat", "Dan"}));
    EXPECT_FALSE(h.folder().exists("manback.txt"));
    EXPECT_EQ(EntrantTotalLaps[0], 9);

    // Heat 3 holds Moveup2 on lane 1 and Moveup1 on lane 2.
    HeatNumber = 3;
    r.LoadNextHeat();
    EXPECT_EQ((QStringList{RowDrivers[0], RowDrivers[1]}), (QStringList{"Dan", "Ann"}));
    EXPECT_EQ(HeatTable[0][2], 3);
    EXPECT_EQ(HeatTable[1][2], 0);
    EXPECT_TRUE(h.folder().exists("manback.txt"));
    EXPECT_TRUE(h.folder().read("manback.txt").contains("Dan"));
    EXPECT_EQ(EntrantTotalLaps[0], 0);
    EXPECT_EQ(r.st.DriverOverallPositions[1], 0);
}

// Filling the places again, as a recovery does with the saved heat table, changes
// nothing; a short order leaves a place; nobody gets two lanes.
TEST_F(SequenceRunTest, MoveUpsFilledAgainComeOutTheSameAndNeverDoubleADriver)
{
    RaceHarness h(Lanes(2));
    AcceptEliminationSequence();
    const auto heat3 = [] {
        return QStringList{SequenceDriverNames[HeatTable[0][2]], SequenceDriverNames[HeatTable[1][2]]};
    };
    const std::array<QString, 11> shortOrder{"Cat"};
    EXPECT_TRUE(ReplaceMoveUps(3, shortOrder));
    EXPECT_EQ(heat3(), (QStringList{"Cat", "Moveup1"}));
    EXPECT_TRUE(ReplaceMoveUps(3, shortOrder));
    EXPECT_EQ(heat3(), (QStringList{"Cat", "Moveup1"}));

    AcceptEliminationSequence();
    const std::array<QString, 11> doubled{"Dan", "Dan"};
    ReplaceMoveUps(3, doubled);
    EXPECT_EQ(heat3(), (QStringList{"Dan", "Moveup1"}));

    AcceptEliminationSequence();
    const std::array<QString, 11> full{"Dan", "Ann"};
    ReplaceMoveUps(3, full);
    ReplaceMoveUps(3, full);
    EXPECT_EQ(heat3(), (QStringList{"Dan", "Ann"}));
    EXPECT_FALSE(ReplaceMoveUps(3, full));  // no place left
}

TEST_F(SequenceRunTest, MarshalsLeaveOutWhoRacesAndPlaceholders)
{
    ResetSequenceModel();
    const QStringList names{"Ann", "Bob", "Cat", "Dan", "Eve"};
    for (int i = 0; i < names.size(); ++i)
        SequenceDriverNames[i] = names[i];
    SequenceDriverNames[110] = MoveupName(1);
    SequenceDriverNames[99] = kFillerDriverName;
    // Heat 1 order: Ann, Bob (lanes), Moveup1, No_Driver, Cat, Dan, Eve.
    const int order[] = {0, 1, 110, 99, 2, 3, 4};
    for (int p = 0; p < 7; ++p)
        HeatTable[p][0] = static_cast<int16_t>(order[p]);
    HeatTable[0][1] = 2;  // heat 2: Cat, Ann race
    HeatTable[1][1] = 0;
    ManualTrackCount = 2;
    PositionsPerHeat = 7;
    EXPECT_EQ(MarshalsOfHeat(2, 2), (QStringList{"Bob", "Dan"}));
    EXPECT_EQ(MarshalsOfHeat(2, 10), (QStringList{"Bob", "Dan", "Eve"}));
    EXPECT_TRUE(MarshalsOfHeat(2, 0).isEmpty());
}

TEST_F(SequenceRunTest, CarriedLapsComeFromTheStandings)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    SequencePending = kTrue;
    SessionType = 0;
    LanesInUse = 3;
    PositionsPerHeat = 3;
    SortedResultNames[0] = "Bob";
    SortedResultValues[0] = 7;
    SortedResultNames[1] = "Ann";
    SortedResultValues[1] = 5;
    SortedResultNames[2] = "Cat";
    SortedResultValues[2] = 2;
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
    RowDrivers[2] = "Zed";  // not in the standings: carries nothing
    BaseLaps.fill(0);
    r.LoadCarriedOverLaps();
    EXPECT_EQ(BaseLaps[0], 5);
    EXPECT_EQ(BaseLaps[1], 7);
    EXPECT_EQ(BaseLaps[2], 0);
    EXPECT_EQ(r.st.LaneDistances[1], 7);
    SequencePending = kFalse;
    BaseLaps.fill(0);
    r.LoadCarriedOverLaps();
    EXPECT_EQ(BaseLaps[0], 0);
}

// The letter after a single '&' of a caption, upper case; none: a null character.
QChar AccessKeyOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// A session button taken by its access key gives way at once to other controls (the
// race or sequence controls, the window's Edit, Print and Exit): none of them answers
// the same key, so that key pressed twice (a bounce, a repeat, a slow screen) never
// reaches the control that took the button's place.
TEST_F(SequenceRunTest, NoControlThatReplacesASessionButtonAnswersItsKey)
{
    const auto pauseAt = [](RaceHarness& h, int ms) {
        Race& r = h.race();
        h.At(ms, [&r] { r.RequestPause(); });
        h.SetSafetyLimitMs(60'000);
    };
    struct Case {
        const char* name;
        std::function<void(RaceHarness&)> reach;  // leaves the session frame showing
        QPushButton* Race::*button;
    };
    const Case cases[] = {
        {"single race completed, Exit",
         [](RaceHarness& h) { ScriptHeat(h, 3); SessionStored = kTrue; h.race().racebox_Click(); },
         &Race::frame_exit},
        {"single race paused, Abort",
         [&](RaceHarness& h) { pauseAt(h, 2000); SessionStored = kTrue; h.race().racebox_Click(); },
         &Race::Frame_Abort},
        {"heat 1 completed, Exit",
         [](RaceHarness& h) { ReadyThreeHeats(h.race()); ScriptHeat(h, 3); h.race().runbox_Click(); },
         &Race::frame_exit},
        {"heat 1 paused, Abort",
         [&](RaceHarness& h) { ReadyThreeHeats(h.race()); pauseAt(h, 2000); h.race().runbox_Click(); },
         &Race::Frame_Abort},
        {"next heat waiting, Abort", [](RaceHarness& h) { FirstHeatRun(h); h.race().runbox_Click(); },
         &Race::Frame_Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        c.reach(h);
        QPushButton* taken = r.*c.button;
        ASSERT_TRUE(taken->isVisibleTo(&r));
        const QChar key = AccessKeyOf(taken->text());
        ASSERT_FALSE(key.isNull()) << taken->text().toStdString();
        taken->click();
        ASSERT_FALSE(taken->isVisibleTo(&r));
        for (QAbstractButton* b : r.findChildren<QAbstractButton*>()) {
            if (b->isVisibleTo(&r)) {
                EXPECT_NE(AccessKeyOf(b->text()), key)
                    << "\"" << b->text().toStdString() << "\" (" << b->objectName().toStdString()
                    << ") after \"" << taken->text().toStdString() << "\"";
            }
        }
    }
}

TEST_F(SequenceRunTest, ThreeHeatsRunStoreOnceEachAndStoreAll)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    AcceptScheme(3, 3, 1);
    ASSERT_EQ(HeatCount, 3);
    r.Seqbox_Click();
    EXPECT_TRUE(r.racecontrol->isHidden());
    EXPECT_FALSE(r.runbox->isEnabled());
    SequencePending = kTrue;
    r.ResetAfterSequenceEdit();
    EXPECT_TRUE(r.runbox->isEnabled());
    EXPECT_EQ(r.runbox->text(), "Run");

    // Heat 1 runs at once from Run.
    ScriptHeat(h, 3);
    r.runbox_Click();
    ASSERT_FALSE(h.SafetyLimitHit());
    r.frame_exit_Click();
    EXPECT_EQ(HeatNumber, 2);
    EXPECT_EQ(r.runbox->text(), "Continue");
    EXPECT_TRUE(r.rerunbox->isEnabled());
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));

    // Continue stores heat 1 and shows the prompt for heat 2.
    r.runbox_Click();
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
    EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
    EXPECT_EQ(r.Continue->text(), "&Start");
    EXPECT_TRUE(r.seqcontrols->isHidden());
    const QByteArray afterHeat1 = h.folder().read("slot_tp.txt");

    // The prompt abandoned and Continue again: heat 1 is not stored twice.
    r.Frame_Abort_Click();
    r.runbox_Click();
    EXPECT_EQ(h.folder().read("slot_tp.txt"), afterHeat1);

    ScriptHeat(h, 3);
    h.Continue();
    r.frame_exit_Click();
    EXPECT_EQ(HeatNumber, 3);

    // Rerun of heat 2, which ran to its end: asked first; No keeps the heat as it is.
    const auto totalsBefore = EntrantTotalLaps;
    h.messages.Answer(MsgResult::No);
    r.rerunbox_Click();
    ASSERT_EQ(h.messages.boxes.size(), 1);
    EXPECT_EQ(h.messages.boxes[0].text, "Do you want to rerun the heat and discard its results ?");
    EXPECT_EQ(h.messages.boxes[0].title, "Rerun Heat");
    EXPECT_EQ(h.messages.boxes[0].buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(HeatNumber, 3);
    EXPECT_EQ(r.runbox->text(), "Continue");
    EXPECT_FALSE(r.seqcontrols->isHidden());
    EXPECT_EQ(EntrantTotalLaps, totalsBefore);
    // Yes: only the rerun is stored.
    ScriptHeat(h, 3);
    h.messages.Answer(MsgResult::Yes);
    r.rerunbox_Click();
    EXPECT_EQ(h.messages.boxes.size(), 2);
    r.frame_exit_Click();
    EXPECT_EQ(HeatNumber, 3);
    r.runbox_Click();
    EXPECT_EQ(h.folder().read("slot_tp.txt").count("REC"), 2);
    ScriptHeat(h, 3);
    h.Continue();
    r.frame_exit_Click();
    EXPECT_EQ(r.runbox->text(), "Complete");
    EXPECT_FALSE(r.runbox->isEnabled());
    EXPECT_TRUE(r.storeallbox->isEnabled());

    r.storeallbox_Click();
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
    EXPECT_FALSE(r.storeallbox->isEnabled());
    EXPECT_TRUE(r.Enhseq->isEnabled());

    r.leavebox_Click();
    EXPECT_FALSE(r.racecontrol->isHidden());
    EXPECT_EQ(HeatNumber, 100);
    EXPECT_EQ(TempRaceFileExists, kFalse);
}

TEST_F(SequenceRunTest, AFailedStoreKeepsTheHeatForARetry)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    FirstHeatRun(h);
    SetWriteFaultForTests(WriteStep::Sync);
    r.runbox_Click();
    SetWriteFaultForTests(std::nullopt);
    // Every write fails: the first failure is told once and stops the store.
    EXPECT_EQ(h.messages.Texts(), QStringList{"Unable to Create File\n" + h.folder().file("totals.txt")});
    EXPECT_FALSE(h.folder().exists("totals.txt"));
    EXPECT_EQ(r.st.HeatResultsStored, kFalse);
    EXPECT_NE(r.RaceFrame->title(), "Next Heat");
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
    r.runbox_Click();
    EXPECT_EQ(r.st.HeatResultsStored, kTrue);
    EXPECT_EQ(h.folder().read("slot_tp.txt").count("REC"), 1);
    EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
}

TEST_F(SequenceRunTest, LeavingAnUnfinishedSequenceKeepsItForRecovery)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    FirstHeatRun(h);
    h.messages.defaultAnswer = MsgResult::Yes;
    r.leavebox_Click();
    h.messages.defaultAnswer = MsgResult::Ok;
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
    EXPECT_EQ(TempRaceFileExists, kTrue);
    EXPECT_EQ(HeatNumber, 100);

    // Transfer again offers the recovery; Abort asks and deletes the results.
    r.Seqbox_Click();
    EXPECT_EQ(r.Label25->text(), "Recover Sequence");
    EXPECT_EQ(r.runbox->text(), "Continue");
    EXPECT_TRUE(r.runbox->isEnabled());
    h.messages.Answer(MsgResult::No);
    r.abortbox_Click();
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
    h.messages.Answer(MsgResult::Yes);
    r.abortbox_Click();
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
}

TEST_F(SequenceRunTest, DeclinedTransferStillClearsTheEliminationAndFinalFlags)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    EliminationSequence = kTrue;
    FinalSequence = kTrue;
    StoreWarnings = kTrue;
    SessionStored = kFalse;
    h.messages.Answer(MsgResult::No);
    r.Seqbox_Click();
    EXPECT_EQ(EliminationSequence, kFalse);
    EXPECT_EQ(FinalSequence, kFalse);
    EXPECT_EQ(HeatNumber, 100);
    EXPECT_EQ(h.messages.Texts(), QStringList{"Do you want to continue without save ?"});
}

TEST_F(SequenceRunTest, CountdownShowsTheSecondsAndStartsTheHeatOnTheSixthTick)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    FirstHeatRun(h);
    NextHeatWaitSeconds = 5;
    Row9Log row9(r.Picture2);
    r.runbox_Click();
    ASSERT_TRUE(r.Timer4->isActive());
    EXPECT_EQ(row9.texts.value(0), "5" + QString(13, ' '));
    EXPECT_EQ(r.Racegrid->TextMatrix(9, 0), "Time Interval");
    EXPECT_EQ(r.st.CountdownMode, 2);
    for (int tick = 1; tick <= 5; ++tick) {
        r.Timer4_Timer();
        EXPECT_EQ(r.st.CountdownSeconds, 5 - tick);
        EXPECT_EQ(r.RaceFrame->title(), "Next Heat") << tick;
    }
    // Scores while the countdown runs: "Paused", then the countdown goes on.
    SetPopupMenuResponder([](const PopupMenuRequest&) { return -1; });
    row9.texts.clear();
    r.Scores_Click();
    SetPopupMenuResponder({});
    EXPECT_EQ(row9.texts.value(0), "Paused");
    EXPECT_TRUE(r.Timer4->isActive());
    ScriptHeat(h, 3);
    r.Timer4_Timer();  // the sixth tick starts the heat
    EXPECT_FALSE(r.Timer4->isActive());
    EXPECT_EQ(r.RaceFrame->title(), "Session Completed");
    EXPECT_EQ(r.Racegrid->TextMatrix(9, 0), "Race Status");
}

TEST_F(SequenceRunTest, CountdownModesCloseTheHeatAndCallUpTheNext)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    ReadyThreeHeats(r);
    ResultsWaitSeconds = 1;
    IdleBetweenHeatsSeconds = 1;
    ScriptHeat(h, 3);
    r.runbox_Click();
    ASSERT_TRUE(r.Timer4->isActive());
    EXPECT_EQ(r.st.CountdownMode, 0);
    r.Timer4_Timer();
    r.Timer4_Timer();  // mode 0 closes the completed heat, which starts mode 1
    EXPECT_EQ(HeatNumber, 2);
    ASSERT_TRUE(r.Timer4->isActive());
    EXPECT_EQ(r.st.CountdownMode, 1);
    r.Timer4_Timer();
    r.Timer4_Timer();  // mode 1 presses Continue: heat 1 stored, heat 2 at the prompt
    EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
}

namespace {

// What the race window and the sequence show and hold: what nothing behind a box may
// change.
struct WindowState {
    explicit WindowState(RaceHarness& h)
    {
        Race& r = h.race();
        countdown = {r.Timer4->isActive(), r.st.CountdownMode, r.st.CountdownSeconds};
        remoteWatch = r.Timer3->isActive();
        frame = r.RaceFrame->isVisibleTo(&r) ? r.RaceFrame->title() : QString();
        sequenceControls = r.seqcontrols->isVisibleTo(&r);
        runCaption = r.runbox->text();
        continueCaption = r.Continue->isVisibleTo(&r) ? r.Continue->text() : QString();
        heat = HeatNumber;
        paused = r.st.SessionPaused;
        resuming = ResumingSession;
        freshStart = r.st.FreshStartPending;
        lightWrites = h.pci()->WritesTo(LightRegister).size();
        stored = h.folder().exists("slot_tp.txt") ? h.folder().read("slot_tp.txt") : QByteArray();
    }
    bool operator==(const WindowState&) const = default;
    std::tuple<bool, int, int> countdown;
    bool remoteWatch = false;
    QString frame;
    bool sequenceControls = false;
    QString runCaption;
    QString continueCaption;
    int heat = 0;
    int paused = 0;
    int resuming = 0;
    int freshStart = 0;
    std::size_t lightWrites = 0;
    QByteArray stored;
};

std::ostream& operator<<(std::ostream& os, const WindowState& s)
{
    return os << "countdown " << std::get<0>(s.countdown) << "/" << std::get<1>(s.countdown) << "/"
              << std::get<2>(s.countdown) << ", remote watch " << s.remoteWatch << ", frame \""
              << s.frame.toStdString() << "\", sequence controls " << s.sequenceControls
              << ", Run \"" << s.runCaption.toStdString() << "\", Continue \""
              << s.continueCaption.toStdString() << "\", heat " << s.heat << ", paused "
              << s.paused << ", resuming " << s.resuming << ", fresh start " << s.freshStart
              << ", light writes " << s.lightWrites << ", stored " << s.stored.size();
}

// Everything a director could send behind a box at the race window: every countdown
// and remote tick for a while, the remote button pressed and let go, the pause and
// power keys held, and a click on each session and sequence button the window shows.
void EverythingBehindTheBox(RaceHarness& h)
{
    Race& r = h.race();
    for (int tick = 0; tick < 12; ++tick) {
        h.pci()->SetRemotePressed(tick % 3 == 1);
        r.Timer4_Timer();
        r.Timer3_Timer();
    }
    h.pci()->SetRemotePressed(false);
    for (int key : {Qt::Key_P, Qt::Key_E, Qt::Key_I, Qt::Key_S, Qt::Key_1})
        SetKeyDownForTest(key, true);
    SetMouseButtonDownForTest(Qt::RightButton, true);
    for (QPushButton* b : {r.Continue, r.runbox, r.Frame_Abort, r.frame_exit, r.rerunbox,
                           r.storeallbox, r.abortbox, r.leavebox})
        if (b->isVisibleTo(&r) && b->isEnabled())
            b->click();
}

}  // namespace

// Each timer of the race window and the sequence fires while a box is open, the remote
// button and keys are pressed and the shown buttons clicked behind it: nothing changes.
// A countdown holds its seconds while the box is open and goes on from there after it.
TEST_F(SequenceRunTest, NothingActsBehindAnOpenBox)
{
    struct Case {
        const char* name;
        std::function<void(RaceHarness&)> setUp;
    };
    const std::vector<Case> cases = {
        {"countdown closing a finished heat",
         [](RaceHarness& h) {
             ReadyThreeHeats(h.race());
             ResultsWaitSeconds = 5;
             ScriptHeat(h, 3);
             h.race().runbox_Click();
         }},
        {"countdown calling up the next heat",
         [](RaceHarness& h) {
             IdleBetweenHeatsSeconds = 5;
             FirstHeatRun(h);
         }},
        {"countdown starting the waiting heat",
         [](RaceHarness& h) {
             FirstHeatRun(h);
             NextHeatWaitSeconds = 5;
             h.race().runbox_Click();
         }},
        {"remote button watch of a paused heat",
         [](RaceHarness& h) {
             ExternalControlGamePort = kFalse;
             RemoteContinueEnabled = kTrue;
             ReadyThreeHeats(h.race());
             ScriptHeat(h, 3);
             h.At(2000, [&h] { h.race().RequestPause(); });
             h.race().runbox_Click();
         }},
    };
    const Flag gamePort = ExternalControlGamePort;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        c.setUp(h);
        ASSERT_TRUE(r.Timer4->isActive() || r.Timer3->isActive());
        ClearKeyState();
        const WindowState before(h);
        h.messages.whileOpen = [&h](const MessageRecord&) {
            EXPECT_TRUE(MessageBoxOpen());
            EverythingBehindTheBox(h);
        };
        h.messages.Answer(MsgResult::No);
        ShowMessage("Do you want to continue ?", "Question", MsgButtons::YesNo, MsgIcon::None,
                    &r);
        h.messages.whileOpen = {};
        EXPECT_EQ(WindowState(h), before);
        EXPECT_FALSE(MessageBoxOpen());
        // No key or button pressed behind the box is held for the race afterwards.
        for (int key : {Qt::Key_P, Qt::Key_E, Qt::Key_I, Qt::Key_S, Qt::Key_1})
            EXPECT_FALSE(IsKeyDown(key)) << key;
        EXPECT_FALSE(IsMouseButtonDown(Qt::RightButton));
        if (r.Timer4->isActive()) {
            r.Timer4_Timer();
            EXPECT_EQ(r.st.CountdownSeconds, std::get<2>(before.countdown) - 1);
        } else {
            // A press of the remote button behind the box is not taken: it must be seen
            // up, pressed and let go again.
            EXPECT_EQ(r.st.ExternalButtonState, 0);
            r.Timer3_Timer();
            EXPECT_EQ(r.st.ExternalButtonState, 1);
            EXPECT_EQ(r.RaceFrame->title(), "Session Paused");
        }
        r.Timer4->stop();
        r.Timer3->stop();
    }
    ExternalControlGamePort = gamePort;
}

// A rerun is a fresh start however it is reached: the red light before the green, the
// clock from zero at the go and every crossing of the rerun counted; a question about
// the rerun answered No after clicks, keys and ticks behind it leaves the heat as it
// was, and the rerun after it is as fresh.
TEST_F(SequenceRunTest, ARerunIsAlwaysAFreshStart)
{
    struct Case {
        const char* name;
        std::function<void(RaceHarness&)> firstRun;     // heat 1 raced, its frame still up
        std::function<void(RaceHarness&)> beforeRerun;  // with the sequence controls up
    };
    const auto straight = [](RaceHarness& h) {
        ScriptHeat(h, 3);
        h.race().runbox_Click();
    };
    const auto pausedAndContinued = [](RaceHarness& h) {
        ScriptHeat(h, 3);
        h.At(3000, [&h] { h.race().RequestPause(); });
        h.race().runbox_Click();
        ASSERT_EQ(h.race().RaceFrame->title(), "Session Paused");
        h.Continue();
    };
    const std::vector<Case> cases = {
        {"heat raced straight through", straight, {}},
        {"heat paused and continued to its end", pausedAndContinued, {}},
        {"the resume of a paused heat still marked", pausedAndContinued,
         [](RaceHarness&) { ResumingSession = kTrue; }},
        {"the question held open with clicks, keys and ticks behind it, then No",
         pausedAndContinued,
         [](RaceHarness& h) {
             Race& r = h.race();
             const WindowState before(h);
             h.messages.whileOpen = [&h](const MessageRecord&) { EverythingBehindTheBox(h); };
             h.messages.Answer(MsgResult::No);
             r.rerunbox_Click();
             h.messages.whileOpen = {};
             EXPECT_EQ(h.messages.Texts(),
                       QStringList{"Do you want to rerun the heat and discard its results ?"});
             EXPECT_EQ(WindowState(h), before);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        ReadyThreeHeats(r);
        c.firstRun(h);
        ASSERT_EQ(r.RaceFrame->title(), "Session Completed");
        r.frame_exit_Click();
        ASSERT_TRUE(r.rerunbox->isEnabled());
        if (c.beforeRerun)
            c.beforeRerun(h);
        if (::testing::Test::HasFatalFailure())
            return;

        const std::size_t lightsBefore = h.pci()->WritesTo(LightRegister).size();
        ScriptHeat(h, 3);
        h.messages.Answer(MsgResult::Yes);
        r.rerunbox_Click();
        ASSERT_EQ(r.RaceFrame->title(), "Session Completed");
        // The red light of the start lights, then the green.
        const std::vector<BoardWrite> lights = h.pci()->WritesTo(LightRegister);
        std::optional<std::size_t> red, green;
        for (std::size_t i = lightsBefore; i < lights.size(); ++i) {
            if (!red && (lights[i].value & RedLightBit))
                red = i;
            if (!green && (lights[i].value & GreenLightBit))
                green = i;
        }
        ASSERT_TRUE(red.has_value());
        ASSERT_TRUE(green.has_value());
        EXPECT_LT(*red, *green);
        // The clock from zero at the go: each lane's last crossing at its scripted time;
        // every crossing counted (the first starts the lane, two laps after it).
        for (int lane = 0; lane < 3; ++lane) {
            EXPECT_NEAR(LastCrossingTimes[lane], 9.0 + 0.3 * lane, 0.05) << lane;
            EXPECT_EQ(LapCounts[lane], 2) << lane;
        }
        EXPECT_EQ(ResumingSession, kFalse);
    }
}

TEST_F(SequenceRunTest, RemoteButtonNeedsReleasePressAndRelease)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    ExternalControlGamePort = kFalse;  // the card's own remote input
    h.pci()->SetRemotePressed(true);  // held when the pause begins
    r.st.ExternalButtonState = 0;
    r.Timer3->start();
    r.Timer3_Timer();
    EXPECT_EQ(r.st.ExternalButtonState, 0);
    h.pci()->SetRemotePressed(false);
    r.Timer3_Timer();
    EXPECT_EQ(r.st.ExternalButtonState, 1);
    h.pci()->SetRemotePressed(true);
    r.Timer3_Timer();
    EXPECT_EQ(r.st.ExternalButtonState, 2);
    EXPECT_TRUE(r.Timer3->isActive());
    RemoteStopEnabled = kFalse;
    h.pci()->SetRemotePressed(false);
    ScriptHeat(h, 3);
    SessionType = 0;
    r.Timer3_Timer();  // released: the session continues
    EXPECT_FALSE(r.Timer3->isActive());
    EXPECT_EQ(r.Frame_start->text(), "Click Right Mouse  or P To Pause");
}

namespace {

// One stored heat as the results file keeps it: the keys a recovery reads, a line it
// skips, and one whole lane of a driver who is no entrant.
const QByteArray kNobodyLane = "QTY  1 \r\nDRV Nobody\r\nPOS  1 \r\nCAR Red\r\nLAPS 3\r\nAT 4.000\r\n"
                               "BT 4.000\r\nTD 0.1\r\nFUEL 0.0\r\nPIT 0\r\n";

QByteArray StoredHeat(int heat, int scheme, const QString& cls, bool size = false,
                      const QByteArray& lanes = kNobodyLane)
{
    QByteArray b = "REC 14/12/2026 09:00\r\n";
    if (size)
        b += "SIZE 1\r\n";
    b += "HT  " + QByteArray::number(heat) + " \r\nHQ  12 \r\nSCH  " + QByteArray::number(scheme) +
         " \r\nTYPE  RACE\r\nCLAS " + cls.toUtf8() + "\r\nDRV1 Ann\r\n" + lanes;
    return b;
}

QByteArray StoredHeatsText(int first, int last, int scheme = 1, const QString& cls = "Open",
                       bool size = false)
{
    QByteArray b;
    for (int h = first; h <= last; ++h)
        b += StoredHeat(h, scheme, cls, size);
    return b;
}

// The drivers the accepted sequence puts on the four lanes of heat `heat`.
QStringList HeatLaneNames(int heat)
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << SequenceDriverNames[std::clamp<int>(HeatTable[i][std::clamp(heat - 1, 0, kHeatTableHeats - 1)], 0,
                                                     kNameEntries - 1)];
    return names;
}

// The four lanes of heat `heat` as its record stores them: each lane's driver of the
// accepted sequence, with the given lines of its laps and times (none: no lap).
QByteArray StoredLanesOfHeat(int heat, const QByteArrayList& laps = {})
{
    const QStringList names = HeatLaneNames(heat);
    QByteArray b = "QTY  4 \r\n";
    for (int i = 0; i < 4; ++i) {
        b += "DRV " + names[i].toUtf8() + "\r\nPOS  0 \r\nCAR Red\r\n";
        b += i < laps.size() ? laps[i] : QByteArray("LAPS 0\r\nAT 1000.000\r\nBT 1000.000\r\n");
        b += "TD 0.0\r\nFUEL 0.0\r\nPIT 0\r\n";
    }
    return b;
}

// The stored heats with the lanes of the accepted sequence in place of the lane of a
// driver who is no entrant: a stored heat is believed only on its own lanes.
QByteArray OnSequenceLanes(const QByteArray& slot)
{
    QByteArray out;
    qsizetype from = 0;
    while (from < slot.size()) {
        qsizetype next = slot.indexOf("REC ", from + 1);
        if (next < 0)
            next = slot.size();
        QByteArray record = slot.mid(from, next - from);
        const qsizetype ht = record.indexOf("\nHT ");
        if (ht >= 0) {
            int heat = record.mid(ht + 4, record.indexOf("\r\n", ht) - ht - 4).trimmed().toInt();
            const int offset = record.contains("\nSIZE 1") ? 100 : 50;
            if (heat > offset)
                heat -= offset;
            record.replace(kNobodyLane, StoredLanesOfHeat(heat));
        }
        out += record;
        from = next;
    }
    return out;
}

// The totals of twelve entrants after `heats` stored heats of StoredHeat, in which no
// entrant does a lap: no laps, points or time, and the relative places of the last
// heat each ran, which no record holds.
QByteArray TotalsOfTwelve(int heats)
{
    QByteArray b = "HEATS  " + QByteArray::number(heats) + " \r\n";
    for (int e = 0; e < 12; ++e)
        b += "TLAPS 0\r\nSLAPS 0\r\nTPOTS  0 \r\nTTIMS 0\r\nTPOS  " + QByteArray::number(e % 4 + 1) +
             " \r\n";
    return b;
}

}  // namespace

// What the refused and the made recoveries say, each naming its file: "{slot}" and
// "{copy}" stand for the full paths of the stored heats and of their set-aside copy.
QStringList NamingFiles(QStringList texts, TempProgramFolder& folder)
{
    for (QString& t : texts)
        t.replace("{slot}", folder.file("slot_tp.txt")).replace("{copy}", folder.file(kSetAsideRecordsName));
    return texts;
}

// Why the set-aside copy cannot be written.
enum class CopyBlocked { No, Folder, DiskFull, LinkToTheStoredHeats };

TEST_F(SequenceRunTest, RecoveryContinuesAfterTheLastStoredHeatOrRefuses)
{
    struct Case {
        const char* name;
        QByteArray slot;
        bool totals;
        int nextHeat;        // 0: no recovery; 12: every heat stored, complete
        QStringList messages;
        CopyBlocked blocked = CopyBlocked::No;
    };
    const QString later = "\n{slot}\nWhen a new sequence is stored, these stored heats are kept in {copy}";
    const QString bigHeats = "Number of heats recovered greater than current sequence loaded";
    const QByteArray heat3Twice = StoredHeatsText(1, 3) + StoredHeat(3, 1, "Open");
    const Case cases[] = {
        {"heats 1-4 of 12", StoredHeatsText(1, 4), true, 5, {}},
        {"final offset 50", StoredHeatsText(51, 52), true, 3, {}},
        {"final offset 100", StoredHeatsText(101, 103, 1, "Open", true), true, 4, {}},
        {"all stored", StoredHeatsText(1, 12), true, 12, {}},
        {"beyond the heat count", StoredHeatsText(1, 13), true, 0, {bigHeats + later}},
        {"scheme mismatch", StoredHeatsText(1, 2, 2), true, 0,
         {"Scheme Number recovered does not much current sequence loaded" + later}},
        {"class mismatch", StoredHeatsText(1, 2, 1, "Juniors"), true, 0,
         {"Class name recovered does not much current sequence loaded" + later}},
        // The totals come from the stored heats' records (these hold no lanes).
        {"missing totals", StoredHeatsText(1, 4), false, 5, {}},
        {"no heat number", "REC 14/12/2026\r\nSCH  1 \r\nCLAS Open\r\n", true, 0,
         {"Stored File Not Found" + later}},
        // No stored record is heat 1: nothing to continue from, every record kept aside.
        {"heat 1's record missing", StoredHeatsText(2, 3), true, 0,
         {"Stored heats do not fit the sequence: the sequence is raced again from heat 1; the stored heats are "
          "kept in {copy}",
          "Stored File Not Found\n{slot}"}},
        // Records to set aside, but the copy cannot be written: nothing is cut back.
        {"heat 3 twice, a folder at the copy's name", heat3Twice, true, 0, {"Unable to Create File\n{copy}"},
         CopyBlocked::Folder},
        {"heat 3 twice, the disk full", heat3Twice, true, 0, {"Unable to Create File\n{copy}"},
         CopyBlocked::DiskFull},
        // A copy that is the stored heats themselves would lose the record set aside
        // when the file is cut back: refused, naming both files.
        {"heat 3 twice, the copy a link to the stored heats", heat3Twice, true, 0,
         {"Unable to Create File\n{copy}\nis the same file as\n{slot}"}, CopyBlocked::LinkToTheStoredHeats},
        {"heat 3 twice", heat3Twice, true, 4,
         {"Stored heats after heat 3 do not fit the sequence: the sequence goes on with heat 4; the stored heats "
          "are kept in {copy}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceHarness h(Lanes(4));
        Race& r = h.race();
        AcceptScheme(12, 4, 1);
        ASSERT_EQ(HeatCount, 12);
        SequencePending = kFalse;
        const QByteArray slot = OnSequenceLanes(c.slot);
        h.folder().write("slot_tp.txt", slot);
        if (c.totals)
            h.folder().write("totals.txt", TotalsOfTwelve(c.nextHeat == 12 ? 12 : std::max(c.nextHeat - 1, 0)));
        if (c.blocked == CopyBlocked::Folder) {
            ASSERT_TRUE(QDir(h.folder().path()).mkdir(kSetAsideRecordsName));
        }
        if (c.blocked == CopyBlocked::LinkToTheStoredHeats) {
            ASSERT_TRUE(QFile::link("slot_tp.txt", h.folder().file(kSetAsideRecordsName)));
        }
        EntrantTotalLaps[0] = 99;  // left from another sequence
        TempRaceFileExists = kTrue;
        r.Seqbox_Click();
        ASSERT_EQ(r.Label25->text(), "Recover Sequence");
        {
            std::optional<FileSizeLimit> full;
            if (c.blocked == CopyBlocked::DiskFull)
                full.emplace(64);
            r.runbox_Click();
        }
        EXPECT_EQ(h.messages.Texts(), NamingFiles(c.messages, h.folder()));
        if (c.nextHeat == 0) {
            EXPECT_EQ(r.st.RecoveryPossible, kFalse);
            EXPECT_EQ(r.runbox->text(), "Run");
            EXPECT_FALSE(r.runbox->isEnabled());
            EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
            if (c.messages.size() > 1) {
                EXPECT_EQ(h.folder().read(kSetAsideRecordsName), slot);
            } else if (c.blocked == CopyBlocked::No) {
                EXPECT_FALSE(h.folder().exists(kSetAsideRecordsName));
            }
            continue;
        }
        EXPECT_EQ(HeatNumber, c.nextHeat);
        EXPECT_EQ(r.Racegrid->TextMatrix(7, 1), " " + QString::number(c.nextHeat) + " out of 12");
        if (c.nextHeat == 12) {
            // Only Store All was left to do: no heat is called up, none can run again.
            EXPECT_EQ(SequenceComplete, kTrue);
            EXPECT_NE(r.RaceFrame->title(), "Next Heat");
            EXPECT_EQ(r.runbox->text(), "Complete");
            EXPECT_FALSE(r.runbox->isEnabled());
            EXPECT_FALSE(r.rerunbox->isEnabled());
            EXPECT_TRUE(r.storeallbox->isEnabled());
            EXPECT_TRUE(r.abortbox->isEnabled());
        } else {
            EXPECT_EQ(SequenceComplete, kFalse);
            EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
        }
        EXPECT_EQ(EntrantTotalLaps[0], 0);  // nothing left of another sequence
        EXPECT_EQ(EntrantPositions[3], c.totals ? 4 : 0);
        EXPECT_EQ(r.st.UnstoredResults, kTrue);
        if (c.slot == heat3Twice) {
            // Cut back to the heats believed; the record set aside is in the copy once.
            EXPECT_EQ(h.folder().read("slot_tp.txt"), OnSequenceLanes(StoredHeatsText(1, 3)));
            EXPECT_EQ(h.folder().read(kSetAsideRecordsName), OnSequenceLanes(StoredHeat(3, 1, "Open")));
        } else {
            // Nothing stored again: the stored heats stay as they were.
            EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
        }
    }
}

// After a refused recovery the director races on with a new run of the sequence:
// neither its Abort nor its first stored heat loses a stored heat. The first heat's
// store keeps every record of the file in the set-aside copy before it starts the
// file afresh; where the copy cannot be written it stores nothing, names the copy and
// keeps the heat for a retry, which stores it once the cause is gone.
TEST_F(SequenceRunTest, RacingOnAfterARefusedRecoveryLosesNoStoredHeat)
{
    struct Case {
        const char* name;
        QByteArray slot;
        CopyBlocked blocked = CopyBlocked::No;
    };
    const Case cases[] = {
        {"beyond the heat count", StoredHeatsText(1, 13)},
        {"scheme mismatch", StoredHeatsText(1, 2, 2)},
        {"class mismatch", StoredHeatsText(1, 2, 1, "Juniors")},
        {"no heat number", "REC 14/12/2026\r\nSCH  1 \r\nCLAS Open\r\n"},
        {"heat 1's record missing", StoredHeatsText(2, 3)},
        {"heat 3 twice, a folder at the copy's name", StoredHeatsText(1, 3) + StoredHeat(3, 1, "Open"), CopyBlocked::Folder},
        {"heat 3 twice, the disk full", StoredHeatsText(1, 3) + StoredHeat(3, 1, "Open"), CopyBlocked::DiskFull},
        {"declined", StoredHeatsText(1, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceHarness h(Lanes(4));
        Race& r = h.race();
        AcceptScheme(12, 4, 1);
        SequencePending = kFalse;
        const QByteArray slot = OnSequenceLanes(c.slot);
        h.folder().write("slot_tp.txt", slot);
        const QByteArray totals = TotalsOfTwelve(2);
        h.folder().write("totals.txt", totals);
        if (c.blocked == CopyBlocked::Folder) {
            ASSERT_TRUE(QDir(h.folder().path()).mkdir(kSetAsideRecordsName));
        }
        std::optional<FileSizeLimit> full;
        const auto diskFull = [&] {
            if (c.blocked == CopyBlocked::DiskFull)
                full.emplace(64);
        };
        TempRaceFileExists = kTrue;
        r.Seqbox_Click();
        if (QString(c.name) == "declined") {
            // An editor accepted the sequence; the recovery it offers is declined.
            h.messages.Answer(MsgResult::No);
            SequencePending = kTrue;
            r.ResetAfterSequenceEdit();
            ASSERT_EQ(r.runbox->text(), "Run");
        } else {
            diskFull();
            r.runbox_Click();
            full.reset();
            ASSERT_EQ(r.st.RecoveryPossible, kFalse);
            SequencePending = kTrue;  // an editor accepted the sequence again
            r.ResetAfterSequenceEdit();
        }
        ASSERT_EQ(TempRaceFileExists, kFalse);
        ASSERT_TRUE(r.runbox->isEnabled());
        qsizetype told = h.messages.boxes.size();
        // Heat 1 raced, then the run given up: its stored heats are none of the run's.
        ScriptHeat(h, 4);
        r.runbox_Click();
        r.frame_exit_Click();
        ASSERT_TRUE(r.abortbox->isEnabled());
        h.messages.Answer(MsgResult::Yes);
        r.abortbox_Click();
        // The raced heat goes only on the director's word; no stored heat goes with it.
        EXPECT_EQ(h.messages.Texts().mid(told), QStringList{"Do you want to continue without completion ?"});
        told = h.messages.boxes.size();
        EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
        EXPECT_EQ(h.folder().read("totals.txt"), totals);
        // Heat 1 raced again and stored by Continue.
        for (int lane = 0; lane < 4; ++lane)
            h.lanes().SetCarOnSensor(lane, false);
        ScriptHeat(h, 4);
        r.runbox_Click();
        r.frame_exit_Click();
        ASSERT_EQ(r.runbox->text(), "Continue");
        if (c.blocked != CopyBlocked::No) {
            diskFull();
            r.runbox_Click();
            EXPECT_EQ(h.messages.Texts().mid(told).value(0),
                      NamingFiles({"Unable to Create File\n{copy}"}, h.folder()).first());
            EXPECT_EQ(r.st.HeatResultsStored, kFalse);
            EXPECT_NE(r.RaceFrame->title(), "Next Heat");
            EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
            EXPECT_EQ(h.folder().read("totals.txt"), totals);
            // The cause removed, Continue stores the heat kept in the window.
            full.reset();
            QDir(h.folder().path()).rmdir(kSetAsideRecordsName);
        }
        full.reset();
        r.runbox_Click();
        EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
        EXPECT_EQ(r.st.HeatResultsStored, kTrue);
        const QByteArray now = h.folder().read("slot_tp.txt");
        const std::vector<StoredRecord> records = SplitStoredRecords(now);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].heat, 1);
        EXPECT_NE(now, slot);
        // Every stored heat of before in the copy, once.
        EXPECT_EQ(h.folder().read(kSetAsideRecordsName), slot);
        for (const QString& text : h.messages.Texts())
            EXPECT_FALSE(text.contains("Unable") && c.blocked == CopyBlocked::No) << text.toStdString();
    }
}

TEST_F(SequenceRunTest, DecliningTheRecoveryAfterAnEditorKeepsTheFiles)
{
    RaceHarness h(Lanes(4));
    Race& r = h.race();
    AcceptScheme(12, 4, 1);
    h.folder().write("slot_tp.txt", OnSequenceLanes(StoredHeatsText(1, 2)));
    h.folder().write("totals.txt", TotalsOfTwelve(2));
    TempRaceFileExists = kTrue;
    SequencePending = kTrue;
    h.messages.Answer(MsgResult::No);
    r.ResetAfterSequenceEdit();
    EXPECT_EQ(h.messages.Texts(),
              QStringList{"Do you want to continue from the point of interruption"});
    EXPECT_EQ(h.messages.boxes.value(0).title, "Uncompleted Sequence Results Found");
    EXPECT_EQ(TempRaceFileExists, kFalse);
    EXPECT_EQ(r.runbox->text(), "Run");
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
    EXPECT_TRUE(h.folder().exists("totals.txt"));

    h.messages.boxes.clear();
    TempRaceFileExists = kTrue;
    h.messages.Answer(MsgResult::Yes);
    r.ResetAfterSequenceEdit();
    EXPECT_EQ(r.runbox->text(), "Continue");
    EXPECT_EQ(HeatNumber, 3);
}

TEST_F(SequenceRunTest, EliminationBackupGivesTheFirstElevenDrivers)
{
    TempProgramFolder folder;
    QByteArray b = "REC x\r\n";
    for (int i = 0; i < 13; ++i)
        b += "DRV D" + QByteArray::number(i) + "\r\n";
    folder.write("elimback.txt", b);
    const std::optional<EliminationBackup> backup = ReadEliminationBackup(folder.file("elimback.txt"));
    ASSERT_TRUE(backup);
    const std::array<QString, 11>& order = backup->latest.step.order;
    EXPECT_EQ(order[0], "D0");
    EXPECT_EQ(order[10], "D10");
    EXPECT_FALSE(ReadEliminationBackup(folder.file("none.txt")));
}

TEST_F(SequenceRunTest, TotalsSkipNumbersOutsideSixteenBits)
{
    TempProgramFolder folder;
    folder.write("totals.txt", "TLAPS 5\r\nSLAPS 0\r\nTPOTS  99999 \r\nTTIMS 1\r\nTPOS  2 \r\n"
                               "ELIM 1\r\nEFLG 0\r\nEFLG 1\r\n");
    EntrantTotalPoints[0] = 7;
    EliminationHeats.fill(kFalse);
    ASSERT_TRUE(ReadSequenceTotalsFile(folder.file("totals.txt")));
    EXPECT_EQ(EntrantTotalLaps[0], 5);
    EXPECT_EQ(EntrantTotalPoints[0], 7);  // the bad item skipped
    EXPECT_EQ(EntrantPositions[0], 2);
    EXPECT_EQ(EliminationSequence, kTrue);
    EXPECT_EQ(EliminationHeats[0], kFalse);
    EXPECT_EQ(EliminationHeats[1], kTrue);
}

// ---- Kill and restart: the recovered run stores what the uninterrupted run stores ----

namespace {

constexpr const char* kChildReportVariable = "KESTRUN_SEQUENCE_CHILD_REPORT";

class SequenceKillTest : public SequenceRunTest {
protected:
    // A four-heat race sequence of four entrants, accepted and transferred.
    static void StartSequence(Race& r)
    {
        AcceptScheme(4, 4, 1);
        ASSERT_EQ(HeatCount, 4);
        r.Seqbox_Click();
        SequencePending = kTrue;
        r.ResetAfterSequenceEdit();
    }
    // Runs the heat at the "Next Heat" prompt (heat 1: from Run) and closes it.
    static void RunHeat(RaceHarness& h, bool first)
    {
        ScriptHeat(h, 4);
        if (first)
            h.race().runbox_Click();
        else
            h.Continue();
        ASSERT_FALSE(h.SafetyLimitHit());
        // The last crossing ends the heat before its car has left the sensor: it
        // leaves now, as it would on the track, so the next heat starts clear.
        for (int lane = 0; lane < 4; ++lane)
            h.lanes().SetCarOnSensor(lane, false);
        h.race().frame_exit_Click();
    }
    static QByteArray WithoutStamps(const QByteArray& results)
    {
        QByteArray kept;
        for (const QByteArray& line : results.split('\n'))
            if (!line.startsWith("REC"))
                kept += line + '\n';
        return kept;
    }
};

}  // namespace

// The child of the kill test: runs heats 1 and 2 and kills itself while heat 3 runs.
TEST_F(SequenceKillTest, ChildRunsUntilKilled)
{
    const QByteArray report = qgetenv(kChildReportVariable);
    if (report.isEmpty())
        GTEST_SKIP() << "run by KillWhileAHeatRunsAndRecoverInANewProcess";
    RaceHarness h(Lanes(4));
    {
        QFile f(QString::fromUtf8(report));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(h.folder().path().toUtf8());
    }
    Race& r = h.race();
    StartSequence(r);
    RunHeat(h, true);
    r.runbox_Click();
    RunHeat(h, false);
    r.runbox_Click();
    ASSERT_EQ(HeatNumber, 3);
    ScriptHeat(h, 4);
    h.At(5000, [] { ::raise(SIGKILL); });
    h.Continue();
    FAIL() << "still alive after heat 3 started";
}

TEST_F(SequenceKillTest, KillWhileAHeatRunsAndRecoverInANewProcess)
{
    // The same script without a kill.
    QByteArray uninterrupted;
    std::array<double, 4> totalsAfterTwo{};
    {
        RaceHarness h(Lanes(4));
        Race& r = h.race();
        StartSequence(r);
        RunHeat(h, true);
        for (int heat = 2; heat <= 4; ++heat) {
            if (heat == 3)
                for (int e = 0; e < 4; ++e)
                    totalsAfterTwo[e] = EntrantTotalLaps[e];
            r.runbox_Click();
            RunHeat(h, false);
        }
        ASSERT_EQ(r.runbox->text(), "Complete");
        r.storeallbox_Click();
        uninterrupted = h.folder().read(QFileInfo(TempResultsPath).fileName());
    }
    ASSERT_EQ(uninterrupted.count("REC"), 4);

    // The child process, killed while heat 3 runs.
    QTemporaryDir scratch;
    const QString reportPath = scratch.filePath("child.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildReportVariable, reportPath);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([test = getpid()] { DieWithTest(test); });
    child.start(QFileInfo("/proc/self/exe").canonicalFilePath(),
                {"--gtest_filter=SequenceKillTest.ChildRunsUntilKilled"});
    ASSERT_TRUE(child.waitForFinished(120'000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QFile report(reportPath);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString childFolder = QString::fromUtf8(report.readAll());
    ASSERT_FALSE(childFolder.isEmpty());
    ASSERT_TRUE(QFile::exists(childFolder + "/slot_tp.txt"));

    // A new start on the child's program folder: Transfer, Continue, heats 3 and 4.
    RaceHarness h(Lanes(4));
    for (const QFileInfo& file : QDir(childFolder).entryInfoList(QDir::Files)) {
        QFile::remove(h.folder().file(file.fileName()));
        QFile::copy(file.filePath(), h.folder().file(file.fileName()));
    }
    QDir(childFolder).removeRecursively();
    ResetSequenceModel();
    TempRaceFileExists = kTrue;
    Race& r = h.race();
    r.Seqbox_Click();
    r.runbox_Click();
    EXPECT_TRUE(h.messages.Texts().isEmpty());
    ASSERT_EQ(HeatNumber, 3);
    EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(EntrantTotalLaps[e], totalsAfterTwo[e]) << e;
    RunHeat(h, false);
    r.runbox_Click();
    RunHeat(h, false);
    ASSERT_EQ(r.runbox->text(), "Complete");
    r.storeallbox_Click();
    const QByteArray recovered = h.folder().read(QFileInfo(TempResultsPath).fileName());
    EXPECT_TRUE(WithoutStamps(recovered) == WithoutStamps(uninterrupted));
}

// ---- Standings after a kill at any moment: the stored heats are the truth ----

namespace {

// What the standings of a sequence show: both views of the Scores window, the
// entrants' totals and positions, and the drivers a final from them takes.
struct Standings {
    QStringList scores;
    std::vector<double> laps, fractional, times;
    std::vector<int> points, overall, positions;
    QStringList finalists;  // the lane and marshal lines of the final
};

// The standings as they stand now; the final is written to finalPath.
Standings ReadStandings(const QString& finalPath)
{
    Standings s;
    const Flag shown = ShowTotalPoints;
    for (const Flag byPoints : {kFalse, kTrue}) {
        ShowTotalPoints = byPoints;
        Sort scores;
        for (int row = 0; row < scores.disp_box->Rows(); ++row)
            for (int col = 0; col < scores.disp_box->Cols(); ++col)
                s.scores << scores.disp_box->TextMatrix(row, col);
    }
    ShowTotalPoints = shown;
    MatchFinalEntrants();  // the points ranking, read last
    if (WriteStandingsAutoFinal(finalPath)) {
        QFile f(finalPath);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("TRK") || line.startsWith("MAR"))
                    s.finalists << QString::fromUtf8(line.trimmed());
    }
    for (int e = 0; e < PositionsPerHeat; ++e) {
        s.laps.push_back(EntrantTotalLaps[e]);
        s.fractional.push_back(FractionalLapTotals[e]);
        s.times.push_back(EntrantTotalTimes[e]);
        s.points.push_back(EntrantTotalPoints[e]);
        s.overall.push_back(EntrantOverallPositions[e]);
        s.positions.push_back(EntrantPositions[e]);
    }
    return s;
}

// What differs between two standings ("" when nothing does). The heat positions of
// the entrants are compared only while a heat is still to come: after the last heat
// no Continue copies them.
QString StandingsDifferences(const Standings& got, const Standings& want, bool positions)
{
    QStringList d;
    const auto join = [](const auto& values) {
        QStringList t;
        for (const auto v : values)
            t << QString::number(v, 'g', 10);
        return t.join(' ');
    };
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-6)
                return false;
        return true;
    };
    if (got.scores != want.scores)
        d << "Scores [" + got.scores.join('|') + "] want [" + want.scores.join('|') + "]";
    if (!near(got.laps, want.laps))
        d << "laps " + join(got.laps) + " want " + join(want.laps);
    if (!near(got.fractional, want.fractional))
        d << "fractional laps " + join(got.fractional) + " want " + join(want.fractional);
    if (!near(got.times, want.times))
        d << "times " + join(got.times) + " want " + join(want.times);
    if (got.points != want.points)
        d << "points " + join(got.points) + " want " + join(want.points);
    if (got.overall != want.overall)
        d << "overall positions " + join(got.overall) + " want " + join(want.overall);
    if (positions && got.positions != want.positions)
        d << "positions " + join(got.positions) + " want " + join(want.positions);
    if (got.finalists != want.finalists)
        d << "finalists " + got.finalists.join(' ') + " want " + want.finalists.join(' ');
    return d.join("; ");
}

// The temporary program folders in memory while it lives, where the system has a
// memory file system: a synced write then costs no disk time.
class FoldersInMemory {
public:
    FoldersInMemory() : kept_(qgetenv("TMPDIR"))
    {
        if (QFileInfo("/dev/shm").isDir() && QFileInfo("/dev/shm").isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    ~FoldersInMemory()
    {
        if (kept_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", kept_);
    }

private:
    QByteArray kept_;
};

// A sequence of the kill loop: how it is accepted and what each heat's lanes do.
struct KillPlan {
    int lanes = 4;
    bool elimination = false;
    // Laps of lanes 1, 2, ... in heat h (from 1), the heat then ended by a pause;
    // empty: every lane completes the race.
    std::function<std::vector<int>(int heat)> laps;
};

// The four-heat automatic sequence of four entrants.
const KillPlan kAutomaticPlan{};
// The eliminating sequence of two lanes: stage 1 is heats 1 and 2, stage 2 heats 3
// and 4 with two "Moveup" places in heat 3 and one in heat 4. Ann and Bob do a lap
// each in heat 1, Cat and Dan the whole race in heat 2, so the stage order fills every
// place (a heat whose lanes do not all finish is ended by a pause).
const KillPlan kEliminationPlan{2, true, [](int heat) {
                                    return heat == 1 ? std::vector<int>{1, 1} : std::vector<int>{};
                                }};
// The same, but Cat does no lap in heat 2: the stage order names only Dan, and
// heat 3 keeps a "Moveup" place.
const KillPlan kShortEliminationPlan{2, true, [](int heat) {
                                         return heat == 1   ? std::vector<int>{1, 1}
                                                : heat == 2 ? std::vector<int>{0, 2}
                                                            : std::vector<int>{};
                                     }};

class SequenceRecoveryTest : public SequenceKillTest {
protected:
    FoldersInMemory inMemory_;
    static constexpr int kHeats = 4;
    static inline const KillPlan* plan_ = &kAutomaticPlan;
    // The race settings of the plan (a heat ended by a pause is continued without a
    // question).
    static void PlanSettings()
    {
        if (plan_->elimination)
            StoreWarnings = kFalse;
    }
    // The plan's sequence accepted and transferred.
    static void StartPlannedSequence(Race& r)
    {
        PlanSettings();
        if (!plan_->elimination) {
            StartSequence(r);
            return;
        }
        r.Seqbox_Click();
        AcceptEliminationSequence();
        r.ResetAfterSequenceEdit();
    }
    // Runs heat `heat` of the plan at the "Next Heat" prompt (heat 1: from Run) and
    // closes it.
    static void PlanHeat(RaceHarness& h, int heat, bool first)
    {
        Race& r = h.race();
        PlanHeatStartedBy(h, heat, [&] { first ? r.runbox_Click() : h.Continue(); });
    }
    // The same, the heat started by `start` (Run, Start at the prompt or Rerun).
    static void PlanHeatStartedBy(RaceHarness& h, int heat, const std::function<void()>& start)
    {
        Race& r = h.race();
        const std::vector<int> laps = plan_->laps ? plan_->laps(heat) : std::vector<int>{};
        if (laps.empty()) {
            ScriptHeat(h, plan_->lanes);
        } else {
            RaceLengthLaps = 2;
            for (int lane = 0; lane < int(laps.size()); ++lane)
                for (int k = 0; k <= laps[size_t(lane)]; ++k)
                    h.CarPasses(lane, 1000 + k * 4000 + lane * 300);
            h.At(20000, [&r] { r.RequestPause(); });
            h.SetSafetyLimitMs(60'000);
        }
        start();
        ASSERT_FALSE(h.SafetyLimitHit());
        // The last crossing ends the heat before its car has left the sensor: it
        // leaves now, as it would on the track, so the next heat starts clear.
        for (int lane = 0; lane < plan_->lanes; ++lane)
            h.lanes().SetCarOnSensor(lane, false);
        r.frame_exit_Click();
    }
    // The plan's lanes without power control: no lane power settles before the
    // lights, so a run takes no time but the program's own; the clock moves half a
    // millisecond at every reading.
    static RaceHarnessOptions Options()
    {
        RaceHarnessOptions o = Lanes(plan_->lanes);
        o.powerControl = false;
        o.clockStepNanos = 500'000;  // fewer passes of the run loop, the same crossings
        return o;
    }
    // A program folder as the run left it: every file's bytes by name.
    using FolderFiles = std::map<QString, QByteArray>;

    // The uninterrupted run: the standings once 0 to 4 heats are stored (the heat
    // after them called up; after heat 4, before Store All) and the results stored.
    struct Reference {
        std::array<Standings, kHeats + 1> at;
        std::array<FolderFiles, kHeats> folders;  // by the heats stored, 1 to 3
        QByteArray results;
    };

    static void CopyFolder(const QString& from, RaceHarness& h)
    {
        for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files)) {
            QFile::remove(h.folder().file(file.fileName()));
            QFile::copy(file.filePath(), h.folder().file(file.fileName()));
        }
    }
    static QString FinalPath(RaceHarness& h) { return h.folder().file("standings_final.txt"); }
    static QByteArray Results(RaceHarness& h)
    {
        return h.folder().read(QFileInfo(TempResultsPath).fileName());
    }

    // The sequence from its start to Store All. With a reference, the standings are
    // taken at every stored heat.
    static void RunWholeSequence(RaceHarness& h, Reference* ref)
    {
        StartPlannedSequence(h.race());
        if (ref)
            ref->at[0] = ReadStandings(FinalPath(h));
        RunSequenceFromRun(h, ref);
    }
    // The accepted sequence from Run to Store All. With a review pipe, the run tells
    // it once heat `reviewHeat` has ended, and waits there (between the heat's end
    // and its store) for its kill.
    static void RunSequenceFromRun(RaceHarness& h, Reference* ref, int reviewHeat = 0, int reviewPipe = -1)
    {
        Race& r = h.race();
        const auto ended = [&](int heat) {
            if (heat != reviewHeat || reviewPipe < 0)
                return;
            const char byte = 2;
            if (::write(reviewPipe, &byte, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(6);
        };
        PlanHeat(h, 1, true);
        ended(1);
        for (int heat = 2; heat <= kHeats; ++heat) {
            r.runbox_Click();
            if (ref) {
                ref->at[heat - 1] = ReadStandings(FinalPath(h));
                ref->folders[heat - 1] = Files(h);
            }
            PlanHeat(h, heat, false);
            ended(heat);
        }
        if (ref)
            ref->at[kHeats] = ReadStandings(FinalPath(h));
        r.storeallbox_Click();
    }

    static Reference RunReference()
    {
        Reference ref;
        RaceHarness h(Options());
        RunWholeSequence(h, &ref);
        ref.results = Results(h);
        return ref;
    }

    // Recovers the folder a run left in a harness as a new start finds it, checks the
    // standings against the uninterrupted run's with as many heats stored, finishes
    // the sequence and checks the results and the final standings. The state found
    // goes into state; the return is "" or what was wrong.
    static QString RecoverAndFinish(RaceHarness& h, const QString& left, const Reference& ref, QString& state,
                                    const QStringList& messages = {})
    {
        CopyFolder(left, h);
        Race& r = h.race();
        QStringList wrong;
        const bool slot = h.folder().exists("slot_tp.txt");
        if (!slot) {
            if (WithoutStamps(Results(h)) == WithoutStamps(ref.results)) {
                state = "sequence stored";
                return {};
            }
            // Nothing stored: nothing to recover; a new start runs the sequence afresh,
            // as the uninterrupted run did.
            state = "no heat stored";
            return Results(h).contains("REC") ? QString("a part of the results stored") : QString();
        } else {
            const std::optional<TotalsFileCover> cover = ReadTotalsFileCover(h.folder().file("totals.txt"));
            ResetSequenceModel();
            PlanSettings();
            TempRaceFileExists = kTrue;
            r.Seqbox_Click();
            r.runbox_Click();
            if (h.messages.Texts() != messages)
                wrong << "messages: " + h.messages.Texts().join(" / ");
            const int stored = SequenceComplete == kTrue ? kHeats : HeatNumber - 1;
            state = QString("%1 heats stored, totals %2").arg(stored).arg(
                !cover ? QString("missing") : cover->heats ? QString("of %1").arg(*cover->heats)
                                                            : QString("untagged"));
            if (stored < 1 || stored > kHeats)
                return state + ": recovered at heat " + QString::number(HeatNumber);
            const QString d = StandingsDifferences(ReadStandings(FinalPath(h)), ref.at[stored], stored < kHeats);
            if (!d.isEmpty())
                wrong << "after the recovery: " + d;
            if (stored < kHeats) {
                PlanHeat(h, stored + 1, false);
                for (int heat = stored + 2; heat <= kHeats; ++heat) {
                    r.runbox_Click();
                    PlanHeat(h, heat, false);
                }
            }
            const Standings end = ReadStandings(FinalPath(h));
            r.storeallbox_Click();
            const QString e = StandingsDifferences(end, ref.at[kHeats], false);
            if (!e.isEmpty())
                wrong << "after the last heat: " + e;
        }
        if (WithoutStamps(Results(h)) != WithoutStamps(ref.results))
            wrong << "the results file differs";
        return wrong.join("; ");
    }

    static FolderFiles Files(RaceHarness& h)
    {
        FolderFiles files;
        for (const QFileInfo& file : QDir(h.folder().path()).entryInfoList(QDir::Files))
            files[file.fileName()] = h.folder().read(file.fileName());
        return files;
    }

    // Starts the child of the kill loop on the worker's harness and waits until its
    // sequence is ready to run: the child's process id, or -1. The child runs the
    // sequence from Run to Store All and ends without its destructors. With a review
    // heat, the child stops after that heat's end, and this waits until it is there.
    static pid_t StartChild(RaceHarness& h, int reviewHeat = 0)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t child = ForkDyingWithTest();
        if (child == 0) {
            ::close(ready[0]);
            Reset();
            StartPlannedSequence(h.race());
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(3);
            RunSequenceFromRun(h, nullptr, reviewHeat, ready[1]);
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
        if (started && reviewHeat > 0)
            started = ::read(ready[0], &byte, 1) == 1 && byte == 2;
        ::close(ready[0]);
        if (!started && child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return started ? child : -1;
    }

    // The folder as the harness made it, every file the children left taken away.
    static void ClearFolder(RaceHarness& h, const FolderFiles& made)
    {
        QDir folder(h.folder().path());
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        for (const auto& [name, bytes] : made)
            h.folder().write(name, bytes);
    }

    static int64_t NowNanos()
    {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One worker of the kill loop: kills children at random moments of the whole
    // sequence and recovers each in a new child; one line per kill into its file.
    // Its children start from its harness, made once, as a new start of the program
    // would make it: no child sees another's run.
    // With `aimed`, one kill in four falls between a random heat's end and its store.
    [[noreturn]] static void RunKillWorker(const QString& dir, int worker, uint64_t seed,
                                            int kills, const Reference& ref, bool aimed = false)
    {
        ::alarm(900);  // a hung worker ends; the test reports its missing kills
        std::mt19937_64 random(seed);
        QFile out(dir + QString("/worker%1.txt").arg(worker));
        if (!out.open(QIODevice::WriteOnly))
            ::_exit(2);
        const QString left = dir + QString("/left%1").arg(worker);
        Reset();
        auto* h = new RaceHarness(Options());
        const FolderFiles made = Files(*h);
        const auto end = [&](int status) {
            QDir(h->folder().path()).removeRecursively();
            ::_exit(status);
        };
        // How long a child's sequence runs, from its start to its end: the kills fall
        // anywhere in it.
        // Measured again whenever a kill comes after the end: the machine's load can
        // change while the loop runs, and a span measured on a busier machine would
        // put most kills after the end.
        int64_t span = 0;
        const auto measure = [&] {
            const pid_t child = StartChild(*h);
            const int64_t from = NowNanos();
            int status = 0;
            if (child > 0)
                ::waitpid(child, &status, 0);
            span = NowNanos() - from;
            ClearFolder(*h, made);
            if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                end(4);
        };
        measure();
        int done = 0;
        for (int attempt = 0; done < kills && attempt < 5 * kills; ++attempt) {
            // Over half as long again as the measured run (a busy machine slows the
            // children down, and a kill after the end is tried again); one kill in four
            // about the run's end, where the last heat is stored and Store All runs.
            const int reviewHeat = aimed && random() % 4 == 0 ? 1 + int(random() % kHeats) : 0;
            const int64_t delay = reviewHeat > 0 ? 0
                                  : random() % 4 == 0
                                      ? span - span / 5 + int64_t(random() % uint64_t(span / 5 + 1))
                                      : int64_t(random() % uint64_t(span + span / 2 + 1));
            const pid_t child = StartChild(*h, reviewHeat);
            if (child <= 0)
                end(5);
            const timespec wait{time_t(delay / 1'000'000'000), long(delay % 1'000'000'000)};
            ::nanosleep(&wait, nullptr);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // What the killed run left, kept aside; the folder made afresh.
            QDir(left).removeRecursively();
            QDir().mkpath(left);
            for (const QFileInfo& file : QDir(h->folder().path()).entryInfoList(QDir::Files))
                QFile::copy(file.filePath(), left + "/" + file.fileName());
            ClearFolder(*h, made);
            if (!killed) {
                measure();  // the sequence ended before the kill
                continue;
            }
            ++done;
            const QString line =
                reviewHeat > 0
                    ? QString("kill %1-%2 after heat %3 ended: ").arg(worker).arg(attempt).arg(reviewHeat)
                    : QString("kill %1-%2 after %3 ms: ").arg(worker).arg(attempt).arg(delay / 1e6, 0, 'f', 3);
            // The recovery in a new process, as a new start of the program.
            const QString result = dir + QString("/result%1-%2.txt").arg(worker).arg(attempt);
            const pid_t recovery = ForkDyingWithTest();
            if (recovery == 0) {
                ::alarm(120);
                Reset();
                QString state;
                const QString wrong = RecoverAndFinish(*h, left, ref, state);
                QFile f(result);
                if (f.open(QIODevice::WriteOnly))
                    f.write((state + "\t" + wrong).toUtf8());
                f.close();
                ::_exit(0);
            }
            ::waitpid(recovery, &status, 0);
            ClearFolder(*h, made);
            QString outcome = QString::fromUtf8(ReadAll(result));
            if (outcome.isEmpty())
                outcome = QString("recovery ended without a word (status %1)\tcrashed").arg(status);
            out.write((line + outcome.replace('\n', ' ') + "\n").toUtf8());
            out.flush();
        }
        out.close();
        end(0);
        ::_exit(0);
    }

    // The kill loop: one worker per entry, each killing `kills` runs of its sequence
    // (one in four aimed between a heat's end and its store when `aimed`); every
    // recovery's outcome must be the uninterrupted run's.
    static void RunKillLoop(const std::vector<std::pair<const KillPlan*, const Reference*>>& workers,
                            int kills, bool aimed)
    {
        uint64_t seed = std::random_device{}();
        if (const QByteArray given = qgetenv("KESTRUN_KILL_SEED"); !given.isEmpty())
            seed = given.toULongLong();
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        std::vector<pid_t> pids;
        for (size_t w = 0; w < workers.size(); ++w) {
            const pid_t pid = ForkDyingWithTest();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                plan_ = workers[w].first;
                RunKillWorker(scratch.path(), int(w), seed + uint64_t(w), kills, *workers[w].second, aimed);
            }
            pids.push_back(pid);
        }
        for (const pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);

        // Every kill's outcome, counted by the state it left.
        std::map<QString, int> states;
        QStringList failures;
        int done = 0;
        int betweenEndAndStore = 0;
        for (size_t w = 0; w < workers.size(); ++w) {
            const QByteArray lines = ReadAll(scratch.filePath(QString("worker%1.txt").arg(w)));
            for (const QByteArray& line : lines.split('\n')) {
                if (line.isEmpty())
                    continue;
                ++done;
                const QString text = QString::fromUtf8(line);
                if (text.contains(" ended: "))
                    ++betweenEndAndStore;
                const QString what = text.section(": ", 1, -1);
                ++states[what.section('\t', 0, 0)];
                if (!what.section('\t', 1).isEmpty())
                    failures << text;
            }
        }
        QString summary;
        for (const auto& [state, count] : states)
            summary += QString("  %1: %2\n").arg(state).arg(count);
        std::cout << "kill loop, seed " << seed << ", " << done << " kills (" << betweenEndAndStore
                  << " between a heat's end and its store):\n"
                  << summary.toStdString();
        EXPECT_EQ(done, int(workers.size()) * kills) << "seed " << seed;
        EXPECT_EQ(betweenEndAndStore > 0, aimed) << "seed " << seed;
        EXPECT_TRUE(failures.isEmpty()) << "seed " << seed << " (KESTRUN_KILL_SEED repeats it):\n"
                                        << failures.mid(0, 10).join('\n').toStdString();
    }
    void TearDown() override
    {
        plan_ = &kAutomaticPlan;
        SequenceKillTest::TearDown();
    }
};

}  // namespace

TEST_F(SequenceRecoveryTest, KillsAtRandomMomentsRecoverTheStandingsOfTheStoredHeats)
{
    const Reference ref = RunReference();
    ASSERT_EQ(ref.results.count("REC"), kHeats);
    ASSERT_NE(ref.at[2].points, ref.at[3].points);
    RunKillLoop({{&kAutomaticPlan, &ref}, {&kAutomaticPlan, &ref}, {&kAutomaticPlan, &ref},
                 {&kAutomaticPlan, &ref}},
                100, false);
}

// Eliminating sequences, whether the stage order fills every move-up place or not:
// kills at random moments and kills between a heat's end and its store.
TEST_F(SequenceRecoveryTest, KillsInEliminationSequencesRecoverTheStandingsAndMoveUpsOfTheStoredHeats)
{
    plan_ = &kEliminationPlan;
    const Reference full = RunReference();
    plan_ = &kShortEliminationPlan;
    const Reference shortOrder = RunReference();
    plan_ = &kAutomaticPlan;
    ASSERT_EQ(full.results.count("REC"), kHeats);
    ASSERT_EQ(shortOrder.results.count("REC"), kHeats);
    // Heat 3 of the short order keeps one "Moveup" place.
    ASSERT_TRUE(shortOrder.results.contains("DRV Moveup1"));
    ASSERT_FALSE(full.results.contains("DRV Moveup"));
    RunKillLoop({{&kEliminationPlan, &full}, {&kShortEliminationPlan, &shortOrder},
                 {&kEliminationPlan, &full}, {&kShortEliminationPlan, &shortOrder}},
                40, true);
}

// The totals as a file written before it carried its heat count: the latest section
// alone.
QByteArray UntaggedTotals(const QByteArray& totals)
{
    QByteArray old;
    for (const QByteArray& line : totals.split('\n')) {
        if (line.startsWith("BEFORE"))
            break;
        if (!line.startsWith("HEATS") && !line.isEmpty())
            old += line + '\n';
    }
    return old;
}

TEST_F(SequenceRecoveryTest, StoredHeatsAndTotalsThatDisagreeRecoverTheStoredHeatsStandings)
{
    const Reference ref = RunReference();
    const auto untagged = UntaggedTotals;
    const QByteArray none = "none";
    const auto totalsOf = [&](int heats) { return ref.folders[heats].at("totals.txt"); };
    struct Case {
        const char* name;
        int stored;          // heats in "slot_tp.txt"
        QByteArray totals;   // none: no totals file
    };
    const Case cases[] = {
        {"3 heats beside the totals of 2", 3, untagged(totalsOf(2))},
        {"2 heats beside the totals of 1", 2, untagged(totalsOf(1))},
        {"4 heats beside the totals of 3, Store All cut short", 4, untagged(totalsOf(3))},
        {"1 heat and no totals file", 1, none},
        {"3 heats and no totals file", 3, none},
        {"2 heats beside their totals, overall positions as stored", 2, untagged(totalsOf(2))},
        {"2 heats beside the totals of 3 and the 2 before", 2, totalsOf(3)},
        {"3 heats beside the totals of 2 with their heat count", 3, totalsOf(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        QTemporaryDir dir;
        const FolderFiles& base = ref.folders[std::min(c.stored, kHeats - 1)];
        for (const auto& [name, bytes] : base) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name == "slot_tp.txt" && c.stored == kHeats ? ref.results
                    : name == "totals.txt"                      ? c.totals
                                                                : bytes);
        }
        if (c.totals == none)
            QFile::remove(dir.filePath("totals.txt"));
        QString state;
        RaceHarness h(Options());
        EXPECT_EQ(RecoverAndFinish(h, dir.path(), ref, state), QString()) << state.toStdString();
        EXPECT_TRUE(state.startsWith(QString::number(c.stored) + " heats stored")) << state.toStdString();
    }
}

// A rerun counts alone: the first run of the heat leaves nothing in the standings, the
// stage order or the move-ups of the next stage.
TEST_F(SequenceRecoveryTest, RerunOfEveryKindOfHeatEndsAsTheRerunRaceStraightThrough)
{
    plan_ = &kShortEliminationPlan;
    const Reference straight = RunReference();
    ASSERT_EQ(straight.results.count("REC"), kHeats);
    struct Case {
        const char* name;
        int heat;
        std::vector<int> firstRun;  // laps of lanes 1 and 2 in the run that is rerun
    };
    const Case cases[] = {
        {"last heat of stage 1, Cat first and Dan second, Cat no lap in the rerun", 2, {}},
        {"first heat of stage 2", 3, {1, 2}},
        {"the final heat", 4, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const KillPlan firstRun{2, true, [&c](int heat) {
                                    return heat == c.heat ? c.firstRun : kShortEliminationPlan.laps(heat);
                                }};
        RaceHarness h(Options());
        Race& r = h.race();
        StartPlannedSequence(r);
        for (int heat = 1; heat <= kHeats; ++heat) {
            if (heat > 1)
                r.runbox_Click();
            if (heat == 3) {
                EXPECT_EQ((QStringList{RowDrivers[0], RowDrivers[1]}), (QStringList{"Dan", "Moveup1"}));
            }
            if (heat == c.heat) {
                plan_ = &firstRun;
                PlanHeat(h, heat, heat == 1);
                plan_ = &kShortEliminationPlan;
                ASSERT_TRUE(r.rerunbox->isEnabled());
                h.messages.Answer(MsgResult::Yes);
                PlanHeatStartedBy(h, heat, [&r] { r.rerunbox_Click(); });
            } else {
                PlanHeat(h, heat, heat == 1);
            }
        }
        ASSERT_EQ(r.runbox->text(), "Complete");
        EXPECT_EQ(StandingsDifferences(ReadStandings(FinalPath(h)), straight.at[kHeats], false), QString());
        r.storeallbox_Click();
        EXPECT_TRUE(WithoutStamps(Results(h)) == WithoutStamps(straight.results));
        // Only the question of a rerun of a heat that ran to its end.
        QStringList others = h.messages.Texts();
        others.removeAll("Do you want to rerun the heat and discard its results ?");
        EXPECT_TRUE(others.isEmpty()) << others.join(" / ").toStdString();
    }
}

// Every file the recovery reads is checked against the stored heats: a damaged totals
// file or elimination back-up is rebuilt from the stored records, and a saved heat
// table whose move-up places were filled before is filled alike.
TEST_F(SequenceRecoveryTest, DamagedFilesBesideTheStoredHeatsAreRebuiltFromTheirRecords)
{
    const QByteArray none = "none";
    struct Case {
        const char* name;
        const KillPlan* plan;
        int stored;                               // the folder of the run with these heats stored
        std::map<QString, QByteArray> files;      // replaced (none: removed)
        int recovered = -1;                       // the heats the recovery finds stored (-1: stored)
        QByteArray aside = {};                    // the records the recovery sets aside
        const char* next = "";                    // what its line says comes next
    };
    std::map<const KillPlan*, Reference> refs;
    for (const KillPlan* plan : {&kAutomaticPlan, &kEliminationPlan, &kShortEliminationPlan}) {
        plan_ = plan;
        refs[plan] = RunReference();
    }
    const auto file = [&](const KillPlan* plan, int stored, const QString& name) {
        return refs.at(plan).folders[size_t(stored)].at(name);
    };
    const QByteArray totals2 = file(&kAutomaticPlan, 2, "totals.txt");
    const QByteArray totals3 = file(&kAutomaticPlan, 3, "totals.txt");
    const auto heatsLine = [&](const QByteArray& value) {
        QByteArray t = totals2;
        return t.replace(0, t.indexOf("\r\n"), "HEATS " + value);
    };
    // Cut after the SLAPS line of the second entrant of the section from `from`.
    const auto cutInSecondEntrant = [](const QByteArray& t, qsizetype from) {
        qsizetype at = t.indexOf("SLAPS", t.indexOf("TPOS", from));
        return t.left(t.indexOf("\r\n", at) + 2);
    };
    const QByteArray elimback2 = file(&kEliminationPlan, 2, "elimback.txt");
    QByteArray otherStamp = elimback2;
    otherStamp.replace(0, otherStamp.indexOf("\r\n"), "REC 01/01/2020 10:00");
    QByteArray otherHeat = elimback2;
    otherHeat.replace("HEAT  2 ", "HEAT  1 ");
    const QByteArray oneDriver = elimback2.left(elimback2.indexOf("DRV", elimback2.indexOf("DRV") + 1));
    // The value of the `entrant`th group's `key` line (counted from 0) replaced.
    const auto totalsValue = [](QByteArray t, const QByteArray& key, int entrant, const QByteArray& value) {
        qsizetype at = -1;
        for (int e = 0; e <= entrant; ++e)
            at = t.indexOf("\n" + key + " ", at + 1);
        const qsizetype from = at + 1 + key.size() + 1;
        return t.replace(from, t.indexOf("\r\n", from) - from, value);
    };
    // A value the file could hold for entrant 2 beside the two stored heats, each
    // readable or not, but none what the records of those heats give.
    const auto totals2Value = [&](const QByteArray& key, const QByteArray& value) {
        return std::map<QString, QByteArray>{{"totals.txt", totalsValue(totals2, key, 1, value)}};
    };
    // Points that round to the right ones, but no whole number as the race writes it.
    const auto entrant2Points = [&] {
        const qsizetype at = totals2.indexOf("TPOTS", totals2.indexOf("TPOTS") + 1);
        return totals2.mid(at + 6, totals2.indexOf("\r\n", at) - at - 6).trimmed().toDouble();
    };
    // The first driver of the back-up of the end of stage 1 replaced.
    const auto firstDriver = [&](const QByteArray& name) {
        QByteArray b = elimback2;
        const qsizetype at = b.indexOf("DRV ") + 4;
        return b.replace(at, b.indexOf("\r\n", at) - at, name);
    };
    const auto elimback2Drivers = [&] {
        QByteArrayList names;
        for (const QByteArray& line : elimback2.left(elimback2.indexOf("BEFORE")).split('\n'))
            if (line.startsWith("DRV "))
                names << line.mid(4).trimmed();
        return names;
    };
    const auto stage1Back = [&](const QByteArray& name) {
        return std::map<QString, QByteArray>{{"elimback.txt", firstDriver(name)},
                                             {"manback.txt", file(&kEliminationPlan, 1, "manback.txt")}};
    };
    // The sequence results of three stored heats cut inside the third record.
    const QByteArray slot3 = file(&kAutomaticPlan, 3, "slot_tp.txt");
    const auto slot3Cut = [&](qsizetype end) {
        return std::map<QString, QByteArray>{{"slot_tp.txt", slot3.left(end)}};
    };
    const qsizetype lastLine = slot3.lastIndexOf("\n", slot3.size() - 2) + 1;
    // A totals file of the first heat without its heat count, saying the sequence does
    // not eliminate: not believed beside three stored heats, flags and all.
    QByteArray notEliminating = UntaggedTotals(file(&kShortEliminationPlan, 1, "totals.txt"));
    notEliminating.replace("ELIM 1", "ELIM 0");
    // Stored records of the automatic plan's heats 1 to 3 and of the eliminating plan's
    // heats 1 to 3, each whole, and the same changed by hand.
    const auto recordsOf = [](const QByteArray& slot) {
        QByteArrayList records;
        for (const StoredRecord& r : SplitStoredRecords(slot))
            records << slot.mid(r.start, r.end - r.start);
        return records;
    };
    const QByteArrayList a = recordsOf(slot3);
    const QByteArrayList e = recordsOf(file(&kEliminationPlan, 3, "slot_tp.txt"));
    const auto numbered = [](QByteArray record, int heat) {
        const qsizetype at = record.indexOf("\nHT ") + 1;
        return record.replace(at, record.indexOf("\r\n", at) - at, "HT  " + QByteArray::number(heat) + " ");
    };
    const auto driversOf = [](const QByteArray& record) {
        QByteArrayList names;
        for (const QByteArray& line : record.split('\n'))
            if (line.startsWith("DRV "))
                names << line.mid(4).trimmed();
        return names;
    };
    const auto withDrivers = [](const QByteArray& record, const QByteArrayList& names) {
        QByteArray out;
        int k = 0;
        for (const QByteArray& line : record.split('\n')) {
            if (line.isEmpty())
                continue;
            out += (line.startsWith("DRV ") ? "DRV " + names[k++] + "\r" : line) + "\n";
        }
        return out;
    };
    const auto swapped = [&](const QByteArray& record) {
        QByteArrayList names = driversOf(record);
        names.swapItemsAt(0, 1);
        return withDrivers(record, names);
    };
    const auto slotOf = [](const QByteArrayList& records) {
        return std::map<QString, QByteArray>{{"slot_tp.txt", records.join()}};
    };
    const char* goesOn4 = "the sequence goes on with heat 4";
    const char* heats2To3 = "heats 2 to 3 will be raced again";
    const char* heat3 = "heat 3 will be raced again";
    // A record of another day kept by hand, its last line without its line end.
    const QByteArray unended = a[1].left(a[1].size() - 2).replace("HT  2 ", "HT  9 ");
    const Case cases[] = {
        // Stored records that contradict each other or the sequence: believed up to the
        // first such, the rest set aside and raced again.
        {"heat 3's record twice", &kAutomaticPlan, 3, slotOf({a[0], a[1], a[2], a[2]}), 3, a[2], goesOn4},
        {"heat 1's record repeated at the end", &kAutomaticPlan, 3, slotOf({a[0], a[1], a[2], a[0]}), 3, a[0],
         goesOn4},
        {"heat 2's record dropped", &kAutomaticPlan, 3, slotOf({a[0], a[2]}), 1, a[2], heats2To3},
        {"heats 3 and 2 out of order", &kAutomaticPlan, 3, slotOf({a[0], a[2], a[1]}), 1, a[2] + a[1], heats2To3},
        {"heat 3's record numbered 2", &kAutomaticPlan, 3, slotOf({a[0], a[1], numbered(a[2], 2)}), 2,
         numbered(a[2], 2), "the sequence goes on with heat 3"},
        {"heat 3's record numbered 4", &kAutomaticPlan, 3, slotOf({a[0], a[1], numbered(a[2], 4)}), 2,
         numbered(a[2], 4), "heats 3 to 4 will be raced again"},
        {"heat 3's record naming heat 2's drivers", &kAutomaticPlan, 3,
         slotOf({a[0], a[1], withDrivers(a[2], driversOf(a[1]))}), 2, withDrivers(a[2], driversOf(a[1])), heat3},
        {"heat 2's record numbered 3 after heat 3's numbered 2", &kAutomaticPlan, 3,
         slotOf({a[0], numbered(a[2], 2), numbered(a[1], 3)}), 1, numbered(a[2], 2) + numbered(a[1], 3), heats2To3},
        {"stage 1's last heat with its drivers swapped", &kEliminationPlan, 2, slotOf({e[0], swapped(e[1])}), 1,
         swapped(e[1]), "heat 2 will be raced again"},
        {"stage 1's last heat swapped, stage 2's first stored after it", &kEliminationPlan, 3,
         slotOf({e[0], swapped(e[1]), e[2]}), 1, swapped(e[1]) + e[2], heats2To3},
        {"stage 2's first heat with its drivers swapped", &kEliminationPlan, 3, slotOf({e[0], e[1], swapped(e[2])}),
         2, swapped(e[2]), heat3},
        {"heat 3's record twice, already set aside by a recovery cut short", &kAutomaticPlan, 3,
         {{"slot_tp.txt", a[0] + a[1] + a[2] + a[2]}, {kSetAsideRecordsName, a[2]}}, 3, a[2], goesOn4},
        // The same, the copy left by hand or by an older program with its last line
        // unended: the record starts a line of its own, and is found there again.
        {"heat 3's record twice, a copy whose last line has no line end", &kAutomaticPlan, 3,
         {{"slot_tp.txt", a[0] + a[1] + a[2] + a[2]}, {kSetAsideRecordsName, unended}}, 3,
         unended + "\r\n" + a[2], goesOn4},
        {"heat 3's record twice, set aside after a copy whose last line has no line end", &kAutomaticPlan, 3,
         {{"slot_tp.txt", a[0] + a[1] + a[2] + a[2]}, {kSetAsideRecordsName, unended + "\r\n" + a[2]}}, 3,
         unended + "\r\n" + a[2], goesOn4},
        {"HEATS 0", &kAutomaticPlan, 2, {{"totals.txt", heatsLine(" 0 ")}}},
        {"HEATS -1", &kAutomaticPlan, 2, {{"totals.txt", heatsLine("-1 ")}}},
        {"HEATS abc", &kAutomaticPlan, 2, {{"totals.txt", heatsLine("abc")}}},
        {"an empty totals file", &kAutomaticPlan, 2, {{"totals.txt", ""}}},
        {"the totals cut in an entrant", &kAutomaticPlan, 2, {{"totals.txt", cutInSecondEntrant(totals2, 0)}}},
        {"the BEFORE section cut in an entrant", &kAutomaticPlan, 2,
         {{"totals.txt", cutInSecondEntrant(totals3, totals3.indexOf("BEFORE"))}}},
        {"stage 1 unfinished, no back-up", &kEliminationPlan, 1, {{"elimback.txt", none}}},
        {"stage 1 unfinished, another sequence's back-up", &kEliminationPlan, 1,
         {{"elimback.txt", file(&kShortEliminationPlan, 3, "elimback.txt")}}},
        {"stage 1 ended, no back-up", &kEliminationPlan, 2,
         {{"elimback.txt", none}, {"manback.txt", file(&kEliminationPlan, 1, "manback.txt")}}},
        {"a back-up of another stamp", &kShortEliminationPlan, 2,
         {{"elimback.txt", otherStamp}, {"manback.txt", file(&kShortEliminationPlan, 1, "manback.txt")}}},
        {"a back-up of another heat", &kEliminationPlan, 2,
         {{"elimback.txt", otherHeat}, {"manback.txt", file(&kEliminationPlan, 1, "manback.txt")}}},
        {"a back-up cut after one driver", &kEliminationPlan, 3,
         {{"elimback.txt", oneDriver}, {"manback.txt", file(&kEliminationPlan, 2, "manback.txt")}}},
        {"move-ups filled before, the order short", &kShortEliminationPlan, 2, {}},
        {"an empty totals file of an eliminating sequence", &kShortEliminationPlan, 3, {{"totals.txt", ""}}},
        {"an old totals file of another heat saying no elimination", &kShortEliminationPlan, 3,
         {{"totals.txt", notEliminating}}},
        // Totals values no stored heat gives, readable as a number or not.
        {"TLAPS x", &kAutomaticPlan, 2, totals2Value("TLAPS", "x")},
        {"TLAPS abc", &kAutomaticPlan, 2, totals2Value("TLAPS", "abc")},
        {"TLAPS nan", &kAutomaticPlan, 2, totals2Value("TLAPS", "nan")},
        {"TLAPS inf", &kAutomaticPlan, 2, totals2Value("TLAPS", "inf")},
        {"TLAPS -inf", &kAutomaticPlan, 2, totals2Value("TLAPS", "-inf")},
        {"TLAPS ###", &kAutomaticPlan, 2, totals2Value("TLAPS", "###")},
        {"TLAPS empty", &kAutomaticPlan, 2, totals2Value("TLAPS", "")},
        {"TLAPS 99999999", &kAutomaticPlan, 2, totals2Value("TLAPS", "99999999")},
        {"SLAPS x", &kAutomaticPlan, 2, totals2Value("SLAPS", "x")},
        {"TTIMS abc", &kAutomaticPlan, 2, totals2Value("TTIMS", "abc")},
        {"TPOTS 999", &kAutomaticPlan, 2, totals2Value("TPOTS", " 999 ")},
        {"TPOTS with a fraction", &kAutomaticPlan, 2,
         totals2Value("TPOTS", QByteArray::number(entrant2Points() + 0.7))},
        {"TPOS x", &kAutomaticPlan, 2, totals2Value("TPOS", "x")},
        // A back-up of the right heat and stamp whose order is not the stored heats'.
        {"a back-up naming a driver not in the sequence", &kEliminationPlan, 2, stage1Back("Zed")},
        {"a back-up naming nobody first", &kEliminationPlan, 2, stage1Back("")},
        {"a back-up naming a move-up place first", &kEliminationPlan, 2, stage1Back("Moveup1")},
        {"a back-up naming another entrant first", &kEliminationPlan, 2, stage1Back("Ann")},
        {"a back-up with its first two drivers swapped", &kEliminationPlan, 2,
         {{"elimback.txt", [&] {
               QByteArray b = elimback2;
               const QByteArrayList names = elimback2Drivers();
               b.replace("DRV " + names[0] + "\r\nDRV " + names[1] + "\r\n",
                         "DRV " + names[1] + "\r\nDRV " + names[0] + "\r\n");
               return b;
           }()},
          {"manback.txt", file(&kEliminationPlan, 1, "manback.txt")}}},
        // The last record cut: that heat is raced again, what is left of its record
        // kept in the copy on lines of its own.
        {"slot_tp.txt cut in its last line", &kAutomaticPlan, 3, slot3Cut(slot3.size() - 4), 2,
         a[2].left(a[2].size() - 4) + "\r\n", heat3},
        {"slot_tp.txt without its last line", &kAutomaticPlan, 3, slot3Cut(lastLine), 2,
         a[2].left(a[2].size() - (slot3.size() - lastLine)), heat3},
        {"slot_tp.txt ending in a carriage return", &kAutomaticPlan, 3, slot3Cut(slot3.size() - 1), 2, a[2], heat3},
    };
    ASSERT_EQ(elimback2Drivers().size(), 2);
    ASSERT_FALSE(elimback2Drivers().contains("Ann"));
    ASSERT_TRUE(slot3.endsWith("\r\n"));
    ASSERT_TRUE(notEliminating.contains("ELIM 0"));
    ASSERT_NE(file(&kShortEliminationPlan, 2, "manback.txt"), file(&kShortEliminationPlan, 1, "manback.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        plan_ = c.plan;
        QTemporaryDir dir;
        FolderFiles files = refs.at(c.plan).folders[size_t(c.stored)];
        for (const auto& [name, bytes] : c.files) {
            if (bytes == none)
                files.erase(name);
            else
                files[name] = bytes;
        }
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QString state;
        RaceHarness h(Options());
        const int recovered = c.recovered >= 0 ? c.recovered : c.stored;
        const QStringList told =
            c.aside.isEmpty()
                ? QStringList()
                : QStringList{QString("Stored heats after heat %1 do not fit the sequence: %2; the stored heats are "
                                      "kept in %3")
                                  .arg(recovered)
                                  .arg(c.next)
                                  .arg(h.folder().file(kSetAsideRecordsName))};
        const QString wrong = RecoverAndFinish(h, dir.path(), refs.at(c.plan), state, told);
        EXPECT_TRUE(wrong.isEmpty()) << state.toStdString() << ": " << wrong.toStdString();
        EXPECT_TRUE(state.startsWith(QString::number(recovered) + " heats stored")) << state.toStdString();
        // Nothing raced is lost: every record set aside stands in the copy, once.
        if (c.aside.isEmpty())
            EXPECT_FALSE(h.folder().exists(kSetAsideRecordsName));
        else
            EXPECT_EQ(h.folder().read(kSetAsideRecordsName), c.aside);
    }
}

// ---- A kill at every step of the writes after a recovery set records aside or was refused ----

namespace {

int g_killAtStep = 0;
int g_stepsSeen = 0;
// Ends the process at the g_killAtStep-th step of the safe writes, as a kill then would.
void KillAtStep(WriteStep, const QString&)
{
    if (++g_stepsSeen == g_killAtStep)
        ::raise(SIGKILL);
}

class SequenceRecoveryKillTest : public SequenceRecoveryTest {
protected:
    static QString RaceOn(RaceHarness& h)
    {
        Race& r = h.race();
        if (!h.folder().exists("slot_tp.txt"))
            return {};
        ResetSequenceModel();
        PlanSettings();
        TempRaceFileExists = kTrue;
        r.Seqbox_Click();
        r.runbox_Click();
        if (r.st.RecoveryPossible == kFalse) {
            StartPlannedSequence(r);
            RunSequenceFromRun(h, nullptr);
            return {};
        }
        const int stored = SequenceComplete == kTrue ? kHeats : HeatNumber - 1;
        if (stored < 1 || stored > kHeats)
            return "recovered at heat " + QString::number(HeatNumber);
        if (stored < kHeats) {
            PlanHeat(h, stored + 1, false);
            for (int heat = stored + 2; heat <= kHeats; ++heat) {
                r.runbox_Click();
                PlanHeat(h, heat, false);
            }
        }
        r.storeallbox_Click();
        return {};
    }
};

}  // namespace

// The program killed at every step of every write of a start on a damaged folder, up
// to the first heat the run after the recovery stores, then started again and raced
// to Store All: every raced heat stands exactly once in the results, and every stored
// record that was not believed exactly once in the set-aside copy; nothing is left in
// "slot_tp.txt". A copy left with its last line unended gets the records on a line
// of their own, so a recovery repeated after a kill finds them there.
TEST_F(SequenceRecoveryKillTest, AKillAtAnyStepOfTheWritesAfterARecoveryKeepsEveryRecordOnce)
{
    const Reference ref = RunReference();
    ASSERT_EQ(ref.results.count("REC"), kHeats);
    const QByteArray slot3 = ref.folders[3].at("slot_tp.txt");
    QByteArrayList a;
    for (const StoredRecord& r : SplitStoredRecords(slot3))
        a << slot3.mid(r.start, r.end - r.start);
    ASSERT_EQ(a.size(), 3);
    const QByteArray unended = a[1].left(a[1].size() - 2).replace("HT  2 ", "HT  9 ");
    QByteArray beyond = a[2];
    beyond.replace("HT  3 ", "HT  5 ");
    QByteArray otherScheme = a[0] + a[1];
    otherScheme.replace("SCH  1 ", "SCH  2 ");
    ASSERT_NE(beyond, a[2]);
    ASSERT_NE(otherScheme, a[0] + a[1]);
    const auto folderWith = [&](int stored, const FolderFiles& files) {
        FolderFiles f = ref.folders[size_t(stored)];
        for (const auto& [name, bytes] : files)
            f[name] = bytes;
        return f;
    };
    struct Case {
        const char* name;
        FolderFiles files;
        int writes;       // the writes up to the first heat stored after the recovery
        QByteArray copy;  // the set-aside copy at the end
    };
    const Case cases[] = {
        // The recovery appends heat 3's second record to the copy and cuts the file
        // back; heat 4 is then stored by Store All (totals, record, results).
        {"heat 3 twice beside a copy whose last line has no line end",
         folderWith(3, {{"slot_tp.txt", a[0] + a[1] + a[2] + a[2]}, {kSetAsideRecordsName, unended}}), 5,
         unended + "\r\n" + a[2]},
        // Refused: the first heat of the run after it keeps the file in the copy, then
        // writes the totals and starts the file afresh.
        {"a record numbered beyond the heat count", folderWith(2, {{"slot_tp.txt", a[0] + a[1] + beyond}}), 3,
         a[0] + a[1] + beyond},
        {"records of another scheme", folderWith(2, {{"slot_tp.txt", otherScheme}}), 3, otherScheme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString left = scratch.filePath("left");
        RaceHarness h(Options());
        const FolderFiles made = Files(h);
        QStringList failures;
        int step = 1;
        for (; step <= 5 * c.writes + 1; ++step) {
            ClearFolder(h, made);
            for (const auto& [name, bytes] : c.files)
                h.folder().write(name, bytes);
            const pid_t child = ForkDyingWithTest();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(120);
                Reset();
                g_killAtStep = step;
                g_stepsSeen = 0;
                SetWriteStepHookForTests(KillAtStep);
                RaceOn(h);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            QDir(left).removeRecursively();
            QDir().mkpath(left);
            for (const QFileInfo& file : QDir(h.folder().path()).entryInfoList(QDir::Files))
                QFile::copy(file.filePath(), left + "/" + file.fileName());
            ClearFolder(h, made);
            // Started again on what the kill left, and raced on to the end.
            const QString result = scratch.filePath(QString("result%1.txt").arg(step));
            const pid_t restart = ForkDyingWithTest();
            ASSERT_GE(restart, 0);
            if (restart == 0) {
                ::alarm(120);
                Reset();
                CopyFolder(left, h);
                QStringList wrong;
                const QString raced = RaceOn(h);
                if (!raced.isEmpty())
                    wrong << raced;
                if (h.folder().exists("slot_tp.txt"))
                    wrong << "slot_tp.txt left";
                if (WithoutStamps(Results(h)) != WithoutStamps(ref.results))
                    wrong << "the results differ: " + QString::number(Results(h).count("REC")) + " records";
                if (h.folder().read(kSetAsideRecordsName) != c.copy)
                    wrong << "the copy differs: " + QString::number(h.folder().read(kSetAsideRecordsName).count("REC")) +
                                 " records";
                for (const QString& text : h.messages.Texts())
                    if (text.startsWith("Unable"))
                        wrong << text;
                QFile f(result);
                if (f.open(QIODevice::WriteOnly))
                    f.write(wrong.join("; ").toUtf8());
                f.close();
                ::_exit(0);
            }
            ::waitpid(restart, &status, 0);
            ClearFolder(h, made);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failures << QString("step %1: the restart ended with status %2").arg(step).arg(status);
            else if (const QString wrong = QString::fromUtf8(ReadAll(result)); !wrong.isEmpty())
                failures << QString("step %1%2: %3").arg(step).arg(killed ? "" : " (not killed)").arg(wrong);
            if (!killed)
                break;
        }
        std::cout << c.name << ": " << std::min(step, 5 * c.writes + 1) << " kill points, " << failures.size()
                  << " failed\n";
        EXPECT_GE(step, 5 * c.writes + 1) << "the writes ended before the last kill point";
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    }
}



// A saved sequence that names another driver on a stored heat's lane: the stored
// record holds, so the heat table (which the sequence views show and the move-ups of
// the next heats read) has who raced each stored heat.
TEST_F(SequenceRecoveryTest, TheStoredHeatsLanesHoldOverTheSavedSequence)
{
    plan_ = &kEliminationPlan;
    const Reference ref = RunReference();
    // The lanes of heats 1 to `stored` after a recovery of the folder.
    const auto recoveredLanes = [&](const FolderFiles& files, int stored) {
        Reset();
        RaceHarness h(Options());
        for (const auto& [name, bytes] : files)
            h.folder().write(name, bytes);
        ResetSequenceModel();
        PlanSettings();
        TempRaceFileExists = kTrue;
        Race& r = h.race();
        r.Seqbox_Click();
        r.runbox_Click();
        QStringList lanes;
        if (HeatNumber != stored + 1 || !h.messages.Texts().isEmpty())
            return QStringList{"recovered at heat " + QString::number(HeatNumber)} + h.messages.Texts();
        for (int heat = 1; heat <= stored; ++heat)
            for (int lane = 0; lane < 2; ++lane)
                lanes << SequenceDriverNames[HeatTable[lane][heat - 1]];
        return lanes;
    };
    struct Case {
        const char* name;
        int stored;
        int heat;
        int lane;
        int entry;  // the name-table entry put on the lane (0: Ann; 110: the first move-up)
    };
    const Case cases[] = {
        {"Ann on heat 2's first lane, 2 heats stored", 2, 2, 1, 0},
        {"Ann on heat 3's first lane, 3 heats stored", 3, 3, 1, 0},
        {"a move-up place on heat 3's second lane, 3 heats stored", 3, 3, 2, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderFiles files = ref.folders[size_t(c.stored)];
        const QStringList raced = recoveredLanes(files, c.stored);
        ASSERT_EQ(raced.size(), 2 * c.stored) << raced.join('|').toStdString();
        QByteArray& m = files["manback.txt"];
        const QByteArray mark = "\r\nHT  " + QByteArray::number(c.heat) + " \r\n";
        qsizetype at = m.indexOf(mark) + mark.size();
        for (int l = 1; l < c.lane; ++l)
            at = m.indexOf("\r\n", at) + 2;
        m.replace(at, m.indexOf("\r\n", at) - at, " " + QByteArray::number(c.entry) + " ");
        ASSERT_NE(m, ref.folders[size_t(c.stored)].at("manback.txt"));
        EXPECT_EQ(recoveredLanes(files, c.stored), raced);
    }
}

TEST_F(SequenceRunTest, EveryWaitSetRunsTheSequenceWithoutAButtonButRunAndStoreAll)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    ReadyThreeHeats(r);
    ResultsWaitSeconds = 2;
    IdleBetweenHeatsSeconds = 2;
    NextHeatWaitSeconds = 2;
    ScriptHeat(h, 3);
    r.runbox_Click();
    // The countdown's ticks, one second each, until nothing more waits; each heat's
    // cars are scripted as the countdown starts it.
    int ticks = 0;
    while (r.Timer4->isActive() && ticks < 100) {
        if (r.st.CountdownMode == 2 && r.st.CountdownSeconds == 0) {
            for (int lane = 0; lane < 3; ++lane)
                h.lanes().SetCarOnSensor(lane, false);
            ScriptHeat(h, 3);
        }
        r.Timer4_Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3 * 3 + 2 * 2 * 3);  // three closes, two call-ups and two starts
    EXPECT_EQ(r.runbox->text(), "Complete");
    EXPECT_TRUE(h.messages.Texts().isEmpty());
    r.storeallbox_Click();
    const QByteArray results = h.folder().read(QFileInfo(TempResultsPath).fileName());
    EXPECT_EQ(results.count("REC"), 3);
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
}

TEST_F(SequenceRunTest, ASilentUsbModuleEndsTheRemoteWatchWithOneMessage)
{
    RaceHarnessOptions o = Lanes(2);
    o.board = RaceBoard::Usb;
    RaceHarness h(o);
    Race& r = h.race();
    r.st.ExternalButtonState = 0;
    r.Timer3->start();
    h.usb()->Unplug();
    r.Timer3_Timer();
    r.Timer3_Timer();
    EXPECT_FALSE(r.Timer3->isActive());
    EXPECT_EQ(h.messages.Texts(), QStringList{"Power Cycle USB Module"});
    EXPECT_EQ(h.messages.boxes.value(0).title, "USB Communication Lost");
}


TEST_F(SequenceRunTest, EliminationMovesUpTheStageWinnersAndRecoversThemInStageTwo)
{
    std::array<QString, 11> order{};
    QString folderCopy;
    QTemporaryDir keep;
    {
        RaceHarness h(Lanes(2));
        Race& r = h.race();
        r.Seqbox_Click();
        AcceptEliminationSequence();
        r.ResetAfterSequenceEdit();
        StoreWarnings = kFalse;
        // Laps of lanes 1 and 2 in a heat ended by a pause; -1: both finish two laps.
        auto runHeat = [&h, &r](bool first, int laps1 = -1, int laps2 = -1) {
            if (laps1 >= 0) {
                RaceLengthLaps = 2;
                for (int k = 0; k <= laps1; ++k)
                    h.CarPasses(0, 1000 + k * 4000);
                for (int k = 0; k <= laps2; ++k)
                    h.CarPasses(1, 1300 + k * 4000);
                h.At(20000, [&r] { r.RequestPause(); });
                h.SetSafetyLimitMs(60'000);
            } else {
                ScriptHeat(h, 2);
            }
            if (first)
                r.runbox_Click();
            else
                h.Continue();
            for (int lane = 0; lane < 2; ++lane)
                h.lanes().SetCarOnSensor(lane, false);
            r.frame_exit_Click();
        };
        runHeat(true, 0, 0);  // no laps in heat 1: the stage is decided in heat 2
        r.runbox_Click();
        runHeat(false, 2, 1);  // heat 2 ends the stage: its order is kept
        order = r.st.EliminationOrder;
        ASSERT_EQ(order[0], "Cat");
        ASSERT_EQ(order[1], "Dan");
        EXPECT_TRUE(h.folder().exists("elimback.txt"));
        r.runbox_Click();  // heat 3: the placeholders in lane order
        EXPECT_EQ((QStringList{RowDrivers[0], RowDrivers[1]}), (QStringList{order[0], order[1]}));
        EXPECT_TRUE(h.folder().read("manback.txt").contains(order[1].toUtf8()));
        runHeat(false);
        r.runbox_Click();  // heat 3 stored; heat 4 set up
        const QStringList heat4{RowDrivers[0], RowDrivers[1]};
        EXPECT_EQ(heat4, (QStringList{order[0], "Ann"}));
        // The program stops here; its folder is what a new start finds.
        for (const QFileInfo& f : QDir(h.folder().path()).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), keep.filePath(f.fileName()));
    }
    RaceHarness h(Lanes(2));
    for (const QFileInfo& f : QDir(keep.path()).entryInfoList(QDir::Files)) {
        QFile::remove(h.folder().file(f.fileName()));
        QFile::copy(f.filePath(), h.folder().file(f.fileName()));
    }
    ResetSequenceModel();
    EliminationSequence = kFalse;
    TempRaceFileExists = kTrue;
    Race& r = h.race();
    r.Seqbox_Click();
    r.runbox_Click();
    EXPECT_TRUE(h.messages.Texts().isEmpty());
    EXPECT_EQ(HeatNumber, 4);
    EXPECT_EQ((QStringList{RowDrivers[0], RowDrivers[1]}), (QStringList{order[0], "Ann"}));
    EXPECT_EQ(r.st.EliminationOrder[0], order[0]);
}

TEST_F(SequenceRunTest, ContinueAfterAnAbandonedPauseAsksOnlyWithWarningsOn)
{
    for (const Flag warnings : {kTrue, kFalse}) {
        SCOPED_TRACE(warnings);
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        ReadyThreeHeats(r);
        StoreWarnings = warnings;
        ScriptHeat(h, 3);
        h.At(2000, [&r] { r.RequestPause(); });
        r.runbox_Click();
        r.Frame_Abort_Click();
        ASSERT_EQ(r.runbox->text(), "Continue");
        h.messages.boxes.clear();
        h.messages.Answer(MsgResult::No);
        r.runbox_Click();
        if (warnings == kTrue) {
            EXPECT_EQ(h.messages.Texts(),
                      QStringList{"Do you want to continue without completion ?"});
            EXPECT_EQ(h.messages.boxes.value(0).title, "Last Heat Not Completed");
            EXPECT_NE(r.RaceFrame->title(), "Next Heat");
        } else {
            EXPECT_TRUE(h.messages.Texts().isEmpty());
            EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
        }
    }
}

TEST_F(SequenceRunTest, LeavingACompletedSequenceAsksAndYesDiscardsIt)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    FirstHeatRun(h);
    for (int heat = 2; heat <= 3; ++heat) {
        r.runbox_Click();
        ScriptHeat(h, 3);
        h.Continue();
        r.frame_exit_Click();
    }
    ASSERT_EQ(r.runbox->text(), "Complete");
    const QByteArray stored = h.folder().read("slot_tp.txt");
    h.messages.Answer(MsgResult::No);
    r.leavebox_Click();
    EXPECT_EQ(h.messages.Texts(),
              QStringList{"2 stored heats will be taken out of the sequence and kept in\n" +
                          h.folder().file(kSetAsideRecordsName) + "\nDo you want still want to exit ?"});
    EXPECT_EQ(h.messages.boxes.value(0).title, "Sequence Completed but not Stored");
    EXPECT_EQ(r.runbox->text(), "Complete");
    EXPECT_EQ(h.folder().read("slot_tp.txt"), stored);  // the last heat is not written here
    h.messages.Answer(MsgResult::Yes);
    r.leavebox_Click();
    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
    EXPECT_FALSE(h.folder().exists("totals.txt"));
    EXPECT_EQ(h.folder().read(kSetAsideRecordsName), stored);
    EXPECT_EQ(TempRaceFileExists, kFalse);
    EXPECT_EQ(HeatNumber, 100);
}

// Where the set-aside copy stands when stored heats are given up.
enum class CopyPlace { Writable, Folder, LinkToTheStoredHeats };

// Every control that gives the stored heats of a sequence up asks first, whatever the
// warnings setting, saying how many and where they are kept; No changes nothing. Yes
// keeps them in the set-aside copy, once, before the sequence files go; where the
// copy cannot be written (a folder at its name, a link to the stored heats
// themselves) nothing is deleted and the message names the file.
TEST_F(SequenceRunTest, EveryControlThatGivesStoredHeatsUpAsksAndKeepsThemFirst)
{
    enum class Control { Abort, AbortOfTheRecovery, LeaveCompleted, CloseWindow };
    struct Case {
        const char* name;
        Control control;
        int stored;
        const char* question;
        const char* title;
    };
    const char* completion = "Do you want to continue without completion ?";
    const Case cases[] = {
        {"Abort after heat 2 raced", Control::Abort, 1, completion, "Sequence Not Completed"},
        {"Abort of the recovery offered", Control::AbortOfTheRecovery, 2, completion, "Sequence Not Completed"},
        {"Leave of the completed sequence", Control::LeaveCompleted, 2, "Do you want still want to exit ?",
         "Sequence Completed but not Stored"},
        {"the window closed after heat 2 raced", Control::CloseWindow, 1, completion, "Sequence Not Completed"},
    };
    for (const Case& c : cases) {
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            for (const CopyPlace place : {CopyPlace::Writable, CopyPlace::Folder, CopyPlace::LinkToTheStoredHeats}) {
                SCOPED_TRACE(testing::Message() << c.name << ", answer " << int(answer) << ", copy " << int(place));
                RaceHarness h(Lanes(3));
                Race& r = h.race();
                FirstHeatRun(h);
                StoreWarnings = kFalse;  // asked whatever the setting
                r.runbox_Click();        // heat 1 stored, heat 2 at its prompt
                ScriptHeat(h, 3);
                h.Continue();
                r.frame_exit_Click();
                if (c.control == Control::LeaveCompleted) {
                    r.runbox_Click();
                    ScriptHeat(h, 3);
                    h.Continue();
                    r.frame_exit_Click();
                    ASSERT_EQ(r.runbox->text(), "Complete");
                } else if (c.control == Control::AbortOfTheRecovery) {
                    r.leavebox_Click();  // heat 2 stored, both kept for a recovery
                    ASSERT_EQ(TempRaceFileExists, kTrue);
                    r.Seqbox_Click();
                    ASSERT_EQ(r.Label25->text(), "Recover Sequence");
                }
                const QByteArray slot = h.folder().read("slot_tp.txt");
                const QByteArray totals = h.folder().read("totals.txt");
                ASSERT_EQ(SplitStoredRecords(slot).size(), size_t(c.stored));
                ASSERT_FALSE(totals.isEmpty());
                const QString copy = h.folder().file(kSetAsideRecordsName);
                if (place == CopyPlace::Folder) {
                    ASSERT_TRUE(QDir(h.folder().path()).mkdir(kSetAsideRecordsName));
                } else if (place == CopyPlace::LinkToTheStoredHeats) {
                    ASSERT_TRUE(QFile::link("slot_tp.txt", copy));
                }
                h.messages.boxes.clear();
                h.messages.Answer(answer);
                bool closes = false;
                switch (c.control) {
                case Control::Abort:
                case Control::AbortOfTheRecovery:
                    r.abortbox_Click();
                    break;
                case Control::LeaveCompleted:
                    r.leavebox_Click();
                    break;
                case Control::CloseWindow:
                    closes = r.CloseRequested();
                    break;
                }
                ASSERT_FALSE(h.messages.boxes.isEmpty());
                const QString heats = c.stored == 1 ? "1 stored heat" : QString::number(c.stored) + " stored heats";
                EXPECT_EQ(h.messages.boxes[0].text,
                          heats + " will be taken out of the sequence and kept in\n" + copy + "\n" + c.question);
                EXPECT_EQ(h.messages.boxes[0].title, c.title);
                EXPECT_EQ(h.messages.boxes[0].buttons, MsgButtons::YesNoDefaultNo);
                const bool kept = answer == MsgResult::Yes && place == CopyPlace::Writable;
                if (answer == MsgResult::Yes && !kept) {
                    // The copy that cannot be written is named; nothing is deleted.
                    QString refused = "Unable to Create File\n" + copy;
                    if (place == CopyPlace::LinkToTheStoredHeats)
                        refused += "\nis the same file as\n" + h.folder().file("slot_tp.txt");
                    EXPECT_EQ(h.messages.Texts().mid(1), QStringList{refused});
                } else {
                    EXPECT_EQ(h.messages.boxes.size(), 1);
                }
                if (c.control == Control::CloseWindow) {
                    EXPECT_EQ(closes, kept);
                }
                if (kept) {
                    EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
                    EXPECT_FALSE(h.folder().exists("totals.txt"));
                    EXPECT_EQ(h.folder().read(kSetAsideRecordsName), slot);
                    continue;
                }
                EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
                EXPECT_EQ(h.folder().read("totals.txt"), totals);
                EXPECT_EQ(QFileInfo(copy).isDir(), place == CopyPlace::Folder);
                EXPECT_EQ(QFileInfo(copy).isSymLink(), place == CopyPlace::LinkToTheStoredHeats);
                if (place == CopyPlace::Writable) {
                    EXPECT_FALSE(h.folder().exists(kSetAsideRecordsName));
                }
                // The sequence stays where it was, to be given up again or carried on.
                EXPECT_TRUE(r.abortbox->isEnabled());
                EXPECT_EQ(r.st.UnstoredResults, kTrue);
            }
        }
    }
}

// A heat raced and not stored is given up by Abort only on the director's word,
// whatever the warnings setting, even when no heat is stored yet.
TEST_F(SequenceRunTest, AbortOfARacedHeatAsksWhateverTheWarnings)
{
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(int(answer));
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        FirstHeatRun(h);
        StoreWarnings = kFalse;
        h.messages.Answer(answer);
        r.abortbox_Click();
        EXPECT_EQ(h.messages.Texts(), QStringList{"Do you want to continue without completion ?"});
        EXPECT_EQ(h.messages.boxes.value(0).title, "Sequence Not Completed");
        EXPECT_EQ(r.runbox->text(), answer == MsgResult::Yes ? "Run" : "Continue");
        EXPECT_EQ(HeatNumber, answer == MsgResult::Yes ? 1 : 2);
        // Given up: leaving the window afterwards asks nothing more.
        if (answer == MsgResult::Yes) {
            EXPECT_TRUE(r.CloseRequested());
            EXPECT_EQ(h.messages.boxes.size(), 1);
        }
    }
}

// The track's Continue button, and the countdown that starts a waiting heat, act only
// where the window's Continue is shown and enabled: after the store of heat 1 was
// refused (the set-aside copy cannot be written) the heat stays unstored and no heat
// starts, whatever is pressed.
TEST_F(SequenceRunTest, RemoteContinueActsOnlyWhereTheWindowsContinueWould)
{
    enum class State { StoreRefused, StartDisabled, StartShown };
    enum class Path { RemoteButton, Countdown };
    for (const State state : {State::StoreRefused, State::StartDisabled, State::StartShown}) {
        for (const Path path : {Path::RemoteButton, Path::Countdown}) {
            SCOPED_TRACE(testing::Message() << "state " << int(state) << ", path " << int(path));
            RaceHarness h(Lanes(3));
            Race& r = h.race();
            // Stored heats of a run given up earlier, and no copy to keep them in.
            const QByteArray earlier = "REC 14/12/2026 09:00\r\nHT  1 \r\nSCH  1 \r\nQTY  0 \r\n";
            if (state == State::StoreRefused) {
                h.folder().write("slot_tp.txt", earlier);
                ASSERT_TRUE(QDir(h.folder().path()).mkdir(kSetAsideRecordsName));
            }
            FirstHeatRun(h);
            r.runbox_Click();
            if (state == State::StoreRefused) {
                ASSERT_EQ(h.messages.Texts(),
                          QStringList{"Unable to Create File\n" + h.folder().file(kSetAsideRecordsName)});
                ASSERT_EQ(r.st.HeatResultsStored, kFalse);
                ASSERT_FALSE(r.Continue->isVisibleTo(&r));
            } else {
                ASSERT_EQ(r.RaceFrame->title(), "Next Heat");
                ASSERT_TRUE(r.Continue->isVisibleTo(&r));
            }
            if (state == State::StartDisabled)
                r.Continue->setEnabled(false);
            bool ran = false;
            h.OnEveryAccess([&ran] { ran = true; });
            ScriptHeat(h, 3);
            if (path == Path::RemoteButton) {
                ExternalControlGamePort = kFalse;  // the card's own remote input
                r.st.ExternalButtonState = 1;      // released, as at the pause
                r.Timer3->start();
                h.pci()->SetRemotePressed(true);
                r.Timer3_Timer();
                h.pci()->SetRemotePressed(false);
                r.Timer3_Timer();
                EXPECT_FALSE(r.Timer3->isActive());
            } else {
                r.StartCountdown(2, 0);
                r.Timer4_Timer();
                EXPECT_FALSE(r.Timer4->isActive());
            }
            h.OnEveryAccess(nullptr);
            EXPECT_EQ(ran, state == State::StartShown);
            if (state == State::StoreRefused) {
                EXPECT_EQ(r.st.HeatResultsStored, kFalse);
                EXPECT_EQ(HeatNumber, 2);
                EXPECT_EQ(h.folder().read("slot_tp.txt"), earlier);
                EXPECT_FALSE(r.seqcontrols->isHidden());
            }
        }
    }
}

TEST_F(SequenceRunTest, RerunsCaptionNeverTurnsBold)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    r.HoverOver(r.runbox);
    EXPECT_TRUE(r.runbox->font().bold());
    r.HoverOver(r.rerunbox);
    EXPECT_FALSE(r.rerunbox->font().bold());
    EXPECT_FALSE(r.runbox->font().bold());
}

TEST_F(SequenceRunTest, ARecoveryRefusedAfterAnEditorLeavesTheSequenceReadyToRun)
{
    RaceHarness h(Lanes(4));
    Race& r = h.race();
    AcceptScheme(12, 4, 1);
    h.folder().write("slot_tp.txt", StoredHeatsText(1, 2, 1, "Juniors"));
    TempRaceFileExists = kTrue;
    SequencePending = kTrue;
    h.messages.Answer(MsgResult::Yes);
    r.ResetAfterSequenceEdit();
    EXPECT_EQ(h.messages.Texts().value(1),
              NamingFiles({"Class name recovered does not much current sequence loaded\n{slot}\nWhen a new sequence "
                           "is stored, these stored heats are kept in {copy}"},
                          h.folder())
                  .first());
    EXPECT_EQ(r.runbox->text(), "Run");
    EXPECT_TRUE(r.runbox->isEnabled());
    EXPECT_EQ(HeatNumber, 1);
}

// ---- The end of a sequence as the standings see it ----

TEST_F(SequenceRunTest, StandingsShowTheLastHeatRunAndOfferAFinalOnceTheSequenceIsComplete)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    PopupRecorder popups;
    // The heat and the final button of the standings, read while the window is open
    // from Scores, "Display Total Laps".
    const auto standings = [&r, &popups] {
        std::pair<QString, bool> shown{"not shown", false};
        ModalScript script;
        script.Then<Sort>([&shown](Sort* w) {
            shown = {w->HeatBox->text(), !w->Seq_Box->isHidden()};
            w->exitbox->click();
        });
        script.Start();
        popups.Answer(0);
        r.Scores_Click();
        return shown;
    };
    FirstHeatRun(h);
    EXPECT_EQ(standings(), std::make_pair(QString("1"), false));
    for (int heat = 2; heat <= 3; ++heat) {
        r.runbox_Click();
        ScriptHeat(h, 3);
        h.Continue();
        r.frame_exit_Click();
    }
    ASSERT_EQ(r.runbox->text(), "Complete");
    EXPECT_EQ(SequenceComplete, kTrue);
    EXPECT_EQ(standings(), std::make_pair(QString("3"), true));
    r.storeallbox_Click();
    EXPECT_EQ(standings(), std::make_pair(QString("3"), true));

    // A new sequence starts not complete, whatever ended it: an editor's, an Abort,
    // a Transfer or Leave.
    const std::pair<const char*, std::function<void()>> starts[] = {
        {"editor", [&r] {
             SequencePending = kTrue;
             r.ResetAfterSequenceEdit();
         }},
        {"abort", [&r, &h] {
             h.messages.Answer(MsgResult::Yes);
             r.abortbox_Click();
         }},
        {"transfer", [&r] { r.Seqbox_Click(); }},
        {"leave", [&r, &h] {
             h.messages.Answer(MsgResult::Yes);
             r.leavebox_Click();
         }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        SequenceComplete = kTrue;
        start();
        EXPECT_EQ(SequenceComplete, kFalse);
    }
}

// ---- The sequence's best driver over a recovery ----

TEST_F(SequenceRunTest, TheBestDriverAfterARecoveryCountsTheHeatsStoredBeforeIt)
{
    // Heats 3 and 4 hold lanes that the heat run after the recovery (laps of 4 s, two
    // laps each) does not beat; equal values keep the first lane that had them. The
    // caption names the driver of heat 3's first lane (%1), its second (%2) or heat 4's
    // first (%3); every entrant's name has three letters.
    const std::pair<int16_t, QString> cases[] = {
        {0, "Fastest Driver in this Sequence =   %1       Best Lap Time =   3.100 secs"},
        {1, "Fastest Driver in this Sequence =   %2   Best Average Time =   3.400 secs"},
        {2, "Best Driver in this Sequence =   %3   Most number of Laps =   9"},
    };
    for (const auto& [basis, shown] : cases) {
        SCOPED_TRACE(basis);
        RaceHarness h(Lanes(4));
        Race& r = h.race();
        AcceptScheme(12, 4, 1);
        const QByteArray slot =
            OnSequenceLanes(StoredHeatsText(1, 2)) +
            StoredHeat(3, 1, "Open", false,
                       StoredLanesOfHeat(3, {"LAPS 7\r\nAT 3.500\r\nBT 3.100\r\n", "LAPS 7\r\nAT 3.400\r\nBT 3.100\r\n"})) +
            StoredHeat(4, 1, "Open", false, StoredLanesOfHeat(4, {"LAPS 9\r\nAT 3.450\r\nBT 3.300\r\n"}));
        const QString caption =
            QString(shown).replace("%1", HeatLaneNames(3)[0]).replace("%2", HeatLaneNames(3)[1]).replace("%3", HeatLaneNames(4)[0]);
        SequencePending = kFalse;
        BestDriverBasis = basis;
        h.folder().write("slot_tp.txt", slot);
        h.folder().write("totals.txt", TotalsOfTwelve(4));
        TempRaceFileExists = kTrue;
        r.Seqbox_Click();
        r.runbox_Click();
        ASSERT_EQ(HeatNumber, 5);
        EXPECT_EQ(r.windowTitle().toStdString(), caption.toStdString());
        ScriptHeat(h, 4);
        h.Continue();
        ASSERT_FALSE(h.SafetyLimitHit());
        r.frame_exit_Click();
        EXPECT_EQ(r.windowTitle().toStdString(), caption.toStdString());
    }
}

// ---- A Store All cut short at any moment, then a restart and its recovery ----

namespace {

// Every regular file of a folder by name. The temporary file of a cut-short write is
// never read: only that it is there counts, so it is kept under one name, empty.
using FolderFiles = std::map<QString, QByteArray>;

FolderFiles FilesOf(const QString& folder)
{
    const QString random = "XXXXXX.kestrun-tmp";
    FolderFiles files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = info.fileName();
        if (IsWriteTemporaryName(name)) {
            files[name.left(name.size() - random.size()) + random] = QByteArray();
            continue;
        }
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            files[name] = f.readAll();
    }
    return files;
}

// The folder holds exactly these files.
void PutFiles(const QString& folder, const FolderFiles& files)
{
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::remove(info.filePath());
    for (const auto& [name, bytes] : files) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
}

// How many records of heats 1, 2 and 3 the text holds.
std::array<qsizetype, 3> HeatRecordCounts(const QByteArray& results)
{
    std::array<qsizetype, 3> counts{};
    for (int heat = 1; heat <= 3; ++heat)
        counts[heat - 1] = results.count("\r\nHT  " + QByteArray::number(heat) + " \r\n");
    return counts;
}

// Waits at most a minute for the child; one that is still there is killed.
bool Reap(pid_t child)
{
    for (int waited = 0; waited < 60'000; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

}  // namespace

TEST_F(SequenceRunTest, AStoreAllCutShortAnywhereStoresEveryHeatOnceAfterTheRecovery)
{
    const QByteArray earlier = "REC 01/01/2026 10:00\r\nQTY  0 \r\n";
    const std::array<qsizetype, 3> once{1, 1, 1};
    // The program folders a restart may find, and whether the master results file is
    // another file than the temporary one.
    std::set<std::pair<FolderFiles, bool>> found;
    {
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        FirstHeatRun(h);
        for (int heat = 2; heat <= 3; ++heat) {
            r.runbox_Click();
            ScriptHeat(h, 3);
            h.Continue();
            r.frame_exit_Click();
        }
        ASSERT_EQ(r.runbox->text(), "Complete");
        h.folder().write("results.txt", earlier);
        const QString folder = h.folder().path();
        const FolderFiles complete = FilesOf(folder);

        // Store All in a child process of this one, in the state above, killed the
        // given microseconds after it began (never when negative); then the folder as
        // the child left it. Returns how long the child took.
        const auto storeAllInChild = [&](int64_t killAfterUs) {
            PutFiles(folder, complete);
            int ready[2];
            EXPECT_EQ(::pipe(ready), 0);
            const pid_t child = ForkDyingWithTest();
            if (child == 0) {
                ::close(ready[0]);
                (void)!::write(ready[1], "r", 1);
                r.storeallbox_Click();
                ::_exit(0);
            }
            ::close(ready[1]);
            if (child < 0) {
                ::close(ready[0]);
                ADD_FAILURE() << "no child process";
                return int64_t{0};
            }
            char began = 0;
            EXPECT_EQ(::read(ready[0], &began, 1), 1);
            ::close(ready[0]);
            const auto start = std::chrono::steady_clock::now();
            if (killAfterUs >= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
                ::kill(child, SIGKILL);
            }
            EXPECT_TRUE(Reap(child));
            const auto took = std::chrono::steady_clock::now() - start;
            found.insert({FilesOf(folder), false});
            return std::chrono::duration_cast<std::chrono::microseconds>(took).count();
        };

        // Uninterrupted: what Store All appends, and how long it takes here.
        const int64_t storeAllUs = storeAllInChild(-1);
        const FolderFiles stored = FilesOf(folder);
        ASSERT_EQ(stored.count("slot_tp.txt"), 0u);
        ASSERT_TRUE(stored.at("results.txt").startsWith(earlier));
        const QByteArray appended = stored.at("results.txt").mid(earlier.size());
        ASSERT_EQ(HeatRecordCounts(appended), once);

        // Kills spread over the whole Store All and a little after it.
        QRandomGenerator random(28);
        for (int kill = 0; kill < 120; ++kill)
            storeAllInChild(random.bounded(qint64{storeAllUs * 5 / 4 + 1}));

        // Whatever the timing found: cut short after the last heat was stored and
        // before the append, or after the append and before the sequence files went;
        // and after the append, with a single race stored since the restart, or with
        // the temporary results file appended to the master file and deleted.
        FolderFiles lastHeatStored = complete;
        lastHeatStored["slot_tp.txt"] = appended;  // the sequence file holds the records as appended
        FolderFiles afterAppend = lastHeatStored;
        afterAppend["results.txt"] = earlier + appended;
        FolderFiles raceSince = afterAppend;
        raceSince["results.txt"] += "REC 14/12/2026 11:00\r\nQTY  0 \r\n";
        FolderFiles movedToMaster = afterAppend;
        movedToMaster.erase("results.txt");
        movedToMaster["master.txt"] = earlier + appended;
        found.insert({lastHeatStored, false});
        found.insert({afterAppend, false});
        found.insert({raceSince, false});
        found.insert({movedToMaster, true});
    }

    // A restart on each folder found, the recovery it offers, and Store All.
    for (const auto& [files, separateMaster] : found) {
        RaceHarness h(Lanes(3));
        ResetSequenceModel();
        PutFiles(h.folder().path(), files);
        if (separateMaster)
            MasterResultsPath = h.folder().file("master.txt");
        Race& r = h.race();
        const bool offered = files.count("slot_tp.txt") != 0;
        TempRaceFileExists = offered ? kTrue : kFalse;
        QStringList names;
        for (const auto& file : files)
            names << file.first;
        SCOPED_TRACE(names.join(' ').toStdString());
        if (offered) {
            r.Seqbox_Click();
            r.runbox_Click();
            if (SequenceComplete != kTrue) {
                // The last heat had not reached the sequence file: it is run again.
                ASSERT_EQ(HeatNumber, 3);
                ASSERT_EQ(r.RaceFrame->title(), "Next Heat");
                for (int lane = 0; lane < 3; ++lane)
                    h.lanes().SetCarOnSensor(lane, false);
                ScriptHeat(h, 3);
                h.Continue();
                r.frame_exit_Click();
            }
            ASSERT_EQ(r.runbox->text(), "Complete");
            r.storeallbox_Click();
        }
        EXPECT_TRUE(h.messages.Texts().isEmpty());
        EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
        const QByteArray results = h.folder().read("results.txt");
        const QByteArray master = h.folder().read("master.txt");
        EXPECT_TRUE((separateMaster ? master : results).startsWith(earlier));
        EXPECT_EQ(HeatRecordCounts(results + master), once);
    }
}

// The question counts the stored heats the set-aside copy keeps, whatever ends their
// lines: a line feed, a carriage return and a line feed, or a carriage return alone.
TEST_F(SequenceRunTest, TheQuestionCountsEveryStoredHeatTheCopyKeepsWhateverTheLineEnds)
{
    const struct {
        const char* name;
        QByteArray end;
    } lineEnds[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};
    for (const auto& c : lineEnds) {
        SCOPED_TRACE(c.name);
        RaceHarness h(Lanes(2));
        Race& r = h.race();
        r.show();
        QByteArray slot = StoredHeatsText(1, 3);
        slot.replace("\r\n", c.end);
        h.folder().write("slot_tp.txt", slot);
        SequencePending = kTrue;
        SessionType = 0;
        SessionStored = kFalse;
        r.st.UnstoredResults = kTrue;
        const QString question = "3 stored heats will be taken out of the sequence and kept in\n" +
                                 h.folder().file(kSetAsideRecordsName) +
                                 "\nDo you want to continue without completion ?";
        h.messages.Answer(MsgResult::No);
        EXPECT_FALSE(r.close());
        EXPECT_EQ(h.messages.Texts(), QStringList{question});
        h.messages.Answer(MsgResult::Yes);
        EXPECT_TRUE(r.close());
        EXPECT_EQ(h.messages.Texts(), (QStringList{question, question}));
        EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
        const QByteArray copy = h.folder().read(kSetAsideRecordsName);
        EXPECT_TRUE(copy.startsWith(slot));
        EXPECT_EQ(copy.count("REC "), 3);
    }
}

// A control that asks before the sequence goes holds the countdown between heats while
// it asks ("Paused"). No leaves the countdown going on from the seconds it stood at,
// as Scores does, to store the heat and call up the next one when it runs out; Yes
// ends it.
TEST_F(SequenceRunTest, TheCountdownGoesOnAfterNoToEveryControlThatAsks)
{
    enum class Control { Abort, Leave, Exit, CloseBox };
    const struct {
        const char* name;
        Control control;
    } controls[] = {
        {"A&bort", Control::Abort},
        {"Leave", Control::Leave},
        {"Exit", Control::Exit},
        {"the window's close box", Control::CloseBox},
    };
    for (const auto& c : controls) {
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            SCOPED_TRACE(testing::Message() << c.name << (answer == MsgResult::Yes ? ", Yes" : ", No"));
            RaceHarness h(Lanes(3));
            Race& r = h.race();
            r.show();
            StoreWarnings = kTrue;  // Leave asks only with the warnings on
            IdleBetweenHeatsSeconds = 5;
            FirstHeatRun(h);
            ASSERT_TRUE(r.Timer4->isActive());
            ASSERT_EQ(r.st.CountdownMode, 1);
            r.Timer4_Timer();
            r.Timer4_Timer();
            ASSERT_EQ(r.st.CountdownSeconds, 3);
            Row9Log row9(r.Picture2);
            // Ticks due while the question is open take no second off.
            h.messages.whileOpen = [&r](const MessageRecord&) {
                r.Timer4_Timer();
                r.Timer4_Timer();
            };
            h.messages.Answer(answer);
            switch (c.control) {
            case Control::Abort:
                r.abortbox_Click();
                break;
            case Control::Leave:
                r.leavebox_Click();
                break;
            case Control::Exit:
                r.Exitbox_Click();
                break;
            case Control::CloseBox:
                r.close();
                break;
            }
            h.messages.whileOpen = {};
            EXPECT_EQ(h.messages.Texts(), QStringList{"Do you want to continue without completion ?"});
            EXPECT_EQ(row9.texts.value(0), "Paused");
            if (answer == MsgResult::Yes) {
                EXPECT_FALSE(r.Timer4->isActive());
                const bool closes = c.control == Control::Exit || c.control == Control::CloseBox;
                EXPECT_EQ(r.isVisible(), !closes);
                if (!closes) {
                    EXPECT_EQ(r.Racegrid->TextMatrix(9, 0), "Race Status");
                }
                continue;
            }
            EXPECT_TRUE(r.isVisible());
            EXPECT_TRUE(r.Timer4->isActive());
            EXPECT_EQ(r.st.CountdownSeconds, 3);
            EXPECT_EQ(r.Racegrid->TextMatrix(9, 0), "Time Interval");
            EXPECT_EQ(row9.texts, (QStringList{"Paused", "3" + QString(13, ' ')}));
            for (int tick = 1; tick <= 3; ++tick) {
                r.Timer4_Timer();
                EXPECT_EQ(r.st.CountdownSeconds, 3 - tick);
            }
            EXPECT_NE(r.RaceFrame->title(), "Next Heat");
            r.Timer4_Timer();
            EXPECT_EQ(r.RaceFrame->title(), "Next Heat");
            EXPECT_EQ(h.folder().read("slot_tp.txt").count("REC"), 1);
            EXPECT_EQ(h.messages.boxes.size(), 1);
        }
    }
}

// Why the set-aside copy cannot be written when the stored heats are given up.
enum class CopyRefusal { FolderAtItsName, ReadOnlyFolder, FullDisk };

// Makes the set-aside copy beside the stored heats unwritable, as `refusal` says, while
// it lives.
class UnwritableCopy {
public:
    UnwritableCopy(TempProgramFolder& folder, CopyRefusal refusal) : folder_(folder), refusal_(refusal)
    {
        switch (refusal) {
        case CopyRefusal::FolderAtItsName:
            QDir(folder.path()).mkdir(kSetAsideRecordsName);
            break;
        case CopyRefusal::ReadOnlyFolder:
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            // Root writes into a read-only folder all the same: the file it would
            // create there is refused as for anyone else.
            if (::geteuid() == 0)
                SetWriteFaultForTests(WriteStep::Open);
            break;
        case CopyRefusal::FullDisk:
            full_.emplace(64);
            break;
        }
    }
    ~UnwritableCopy()
    {
        full_.reset();
        SetWriteFaultForTests(std::nullopt);
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (refusal_ == CopyRefusal::FolderAtItsName)
            QDir(folder_.path()).rmdir(kSetAsideRecordsName);
    }
    UnwritableCopy(const UnwritableCopy&) = delete;
    UnwritableCopy& operator=(const UnwritableCopy&) = delete;

private:
    TempProgramFolder& folder_;
    CopyRefusal refusal_;
    std::optional<FileSizeLimit> full_;
};

// Heats 1 and 2 stored and heat 3 raced: closing the window and answering Yes gives
// them up only once the set-aside copy holds the stored heats. Where it cannot be
// written, everything stays as before the question: the next close or Exit asks
// again, and No to it keeps the window and the files. Once the copy can be written,
// Yes gives them up.
TEST_F(SequenceRunTest, ARefusedGiveUpAsksAgainAtTheNextCloseOrExit)
{
    const struct {
        const char* name;
        CopyRefusal refusal;
    } refusals[] = {
        {"a folder at the copy's name", CopyRefusal::FolderAtItsName},
        {"a read-only folder", CopyRefusal::ReadOnlyFolder},
        {"a full disk", CopyRefusal::FullDisk},
    };
    for (const auto& refused : refusals) {
        for (const bool exit : {false, true}) {
            SCOPED_TRACE(testing::Message() << refused.name << (exit ? ", then Exit" : ", then the close box"));
            RaceHarness h(Lanes(3));
            Race& r = h.race();
            r.show();
            FirstHeatRun(h);
            NextHeatRun(h);
            NextHeatRun(h);
            ASSERT_EQ(r.runbox->text(), "Complete");
            const QByteArray slot = h.folder().read("slot_tp.txt");
            const QByteArray totals = h.folder().read("totals.txt");
            ASSERT_EQ(slot.count("REC "), 2);
            const QString copy = h.folder().file(kSetAsideRecordsName);
            const QString question = "2 stored heats will be taken out of the sequence and kept in\n" + copy +
                                     "\nDo you want to continue without completion ?";
            h.messages.Answer(MsgResult::Yes);
            {
                UnwritableCopy unwritable(h.folder(), refused.refusal);
                EXPECT_FALSE(r.close());
            }
            EXPECT_EQ(h.messages.Texts(), (QStringList{question, "Unable to Create File\n" + copy}));
            EXPECT_TRUE(r.isVisible());
            EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
            EXPECT_EQ(h.folder().read("totals.txt"), totals);
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(SessionStored, kFalse);
            EXPECT_EQ(r.st.UnstoredResults, kTrue);
            const auto leave = [&] {
                if (exit)
                    r.Exitbox_Click();
                else
                    r.close();
            };
            h.messages.boxes.clear();
            h.messages.Answer(MsgResult::No);
            leave();
            EXPECT_EQ(h.messages.Texts(), QStringList{question});
            EXPECT_TRUE(r.isVisible());
            EXPECT_EQ(h.folder().read("slot_tp.txt"), slot);
            h.messages.boxes.clear();
            h.messages.Answer(MsgResult::Yes);
            leave();
            EXPECT_EQ(h.messages.Texts(), QStringList{question});
            EXPECT_FALSE(r.isVisible());
            EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
            EXPECT_FALSE(h.folder().exists("totals.txt"));
            EXPECT_EQ(h.folder().read(kSetAsideRecordsName), slot);
        }
    }
}

// A&bort of the recovery offered, answered Yes, gives the interrupted heats up, kept in
// the set-aside copy: Run then starts their sequence afresh at heat 1 without a word,
// in the program that raced them as in one started since (no sequence in memory).
TEST_F(SequenceRunTest, RunAfterGivingUpARecoveryRacesHeatOne)
{
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "in the same program");
        RaceHarness h(Lanes(3));
        Race& r = h.race();
        FirstHeatRun(h);
        NextHeatRun(h);
        h.messages.Answer(MsgResult::Yes);
        r.leavebox_Click();  // heats 1 and 2 stored, kept for a recovery
        ASSERT_EQ(TempRaceFileExists, kTrue);
        const QStringList heatOne = {SequenceDriverNames[HeatTable[0][0]], SequenceDriverNames[HeatTable[1][0]],
                                     SequenceDriverNames[HeatTable[2][0]]};
        const QByteArray stored = h.folder().read("slot_tp.txt");
        if (restarted)
            ResetSequenceModel();
        r.Seqbox_Click();
        ASSERT_EQ(r.Label25->text(), "Recover Sequence");
        h.messages.boxes.clear();
        h.messages.Answer(MsgResult::Yes);
        r.abortbox_Click();
        EXPECT_EQ(h.messages.Texts(),
                  QStringList{"2 stored heats will be taken out of the sequence and kept in\n" +
                              h.folder().file(kSetAsideRecordsName) +
                              "\nDo you want to continue without completion ?"});
        EXPECT_EQ(h.folder().read(kSetAsideRecordsName), stored);
        EXPECT_FALSE(h.folder().exists("slot_tp.txt"));
        EXPECT_EQ(r.Label25->text(), "Run Sequence");
        EXPECT_EQ(r.runbox->text(), "Run");
        EXPECT_TRUE(r.runbox->isEnabled());
        EXPECT_EQ(Lanes(r, 3), heatOne);
        ScriptHeat(h, 3);
        r.runbox_Click();
        EXPECT_EQ(h.messages.boxes.size(), 1);
        EXPECT_EQ(r.Racegrid->TextMatrix(7, 1), " 1 out of 3");
        EXPECT_EQ(r.RaceFrame->title(), "Session Completed");
        r.frame_exit_Click();
        EXPECT_EQ(r.runbox->text(), "Continue");
        EXPECT_EQ(HeatNumber, 2);
        // Its heat 1 is the first record of the sequence's own stored heats.
        r.runbox_Click();
        const std::vector<StoredRecord> records = SplitStoredRecords(h.folder().read("slot_tp.txt"));
        ASSERT_EQ(records.size(), size_t(1));
        EXPECT_EQ(records[0].heat, 1);
        EXPECT_EQ(records[0].drivers, heatOne);
        EXPECT_EQ(h.messages.boxes.size(), 1);
    }
}

// Leave keeps an unfinished sequence for a recovery once its finished heat is stored;
// where that store fails, the sequence stays as it was before the question, and the
// next close asks again.
TEST_F(SequenceRunTest, ALeaveWhoseStoreFailsAsksAgainAtTheClose)
{
    RaceHarness h(Lanes(3));
    Race& r = h.race();
    r.show();
    StoreWarnings = kTrue;  // Leave asks only with the warnings on
    FirstHeatRun(h);
    const QString question = "Do you want to continue without completion ?";
    h.messages.Answer(MsgResult::Yes);
    SetWriteFaultForTests(WriteStep::Sync);
    r.leavebox_Click();
    SetWriteFaultForTests(std::nullopt);
    EXPECT_EQ(h.messages.Texts(), (QStringList{question, "Unable to Create File\n" + h.folder().file("totals.txt")}));
    EXPECT_FALSE(r.seqcontrols->isHidden());
    EXPECT_EQ(SessionStored, kFalse);
    EXPECT_EQ(TempRaceFileExists, kFalse);
    h.messages.boxes.clear();
    h.messages.Answer(MsgResult::No);
    EXPECT_FALSE(r.close());
    EXPECT_EQ(h.messages.Texts(), QStringList{question});
    EXPECT_TRUE(r.isVisible());
}
