// The sequence environment of the race window: Transfer into it, the editors, Run and
// Continue through the heats, Rerun, Abort, Leave and the running standings.
#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/ranking.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/heat_setup_rules.h"
#include "race/session/recovery_files.h"
#include "sequences/seqenhanced.h"
#include "sequences/sequence_model.h"
#include "sorts/online_standings.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr const char* kSixteenBlanks = "                ";
constexpr const char* kRerunQuestion = "Do you want to rerun the heat and discard its results ?";
constexpr const char* kRerunTitle = "Rerun Heat";

}  // namespace

void Race::ConnectSequenceHandlers()
{
    Scores_menu = new QMenu(this);
    Scores_menu->setObjectName("Scores_menu");
    Scores_menu->setTitle("Scores Menu");
    Disp_tlaps = Scores_menu->addAction("Display Total Laps");
    Disp_tlaps->setObjectName("Disp_tlaps");
    Disp_tpoints = Scores_menu->addAction("Display Total Points");
    Disp_tpoints->setObjectName("Disp_tpoints");

    ConnectClick(Seqbox, &Race::Seqbox_Click);
    ConnectClick(Enhseq, &Race::Enhseq_Click);
    ConnectClick(runbox, &Race::runbox_Click);
    ConnectClick(rerunbox, &Race::rerunbox_Click);
    ConnectClick(abortbox, &Race::abortbox_Click);
    ConnectClick(leavebox, &Race::leavebox_Click);
    ConnectClick(Scores, &Race::Scores_Click);
    connect(Disp_tlaps, &QAction::triggered, this, &Race::Disp_tlaps_Click);
    connect(Disp_tpoints, &QAction::triggered, this, &Race::Disp_tpoints_Click);
    ConnectClick(Continue, &Race::ContinueSession);
    connect(Timer4, &QTimer::timeout, this, &Race::Timer4_Timer);
    connect(Timer3, &QTimer::timeout, this, &Race::Timer3_Timer);
}

void Race::SetLabel25(const QString& text, bool red)
{
    Label25->setText(text);
    QPalette p = Label25->palette();
    p.setColor(QPalette::WindowText, red ? Qt::red : Qt::black);
    Label25->setPalette(p);
}

void Race::ShowHeatCaption()
{
    WriteGridCell(Racegrid, 7, 1, HeatCaptionText(HeatNumber, HeatCount, FinalSequence == kTrue));
}

bool Race::DeleteSequenceFiles(StoredHeatsHeld held)
{
    if (held == StoredHeatsHeld::Nowhere) {
        if (const QString refused = KeepSequenceResultsInSetAsideCopy(TempRacePath); !refused.isEmpty()) {
            PlayAlertSound();
            ShowMessage(refused, "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
            return false;
        }
    }
    QFile::remove(TempRacePath);
    if (SessionType == 0)
        QFile::remove(st.TotalsFilePath);
    return true;
}

void Race::ShowHeatLengthRows()
{
    DrawInfoLine("          ", 2);
    DrawInfoLine("          ", 3);
    if (SessionType == 0) {
        DrawInfoLine("0", 2);
        DrawInfoLine(QString::number(RaceByTime == kTrue ? RaceTimeMinutes : RaceLengthLaps), 3);
    } else if (SessionType == 1) {
        DrawInfoLine(QString::number(PracticeTimeMinutes), 3);
    }
}

void Race::RunningLightsOn()
{
    if (UsbInUse == kTrue) {
        UsbOutReport[3] = static_cast<uint8_t>(RunningLightValue);
        WriteUsbReport();
    } else {
        WriteRegister(LightRegister, RunningLightValue);
    }
}

void Race::Seqbox_Click()
{
    // 1-4: the elimination and final flags go even when the operator declines.
    EliminationSequence = kFalse;
    ConfirmDiscard();
    FinalSequence = kFalse;
    if (st.StartCancelled == kTrue)
        return;
    // 5
    WriteGridCell(Racegrid, 4, 0, "Fastest Lap ");
    WriteGridCell(Racegrid, 7, 0, QString());
    WriteGridCell(Racegrid, 4, 1, QString());
    WriteGridCell(Racegrid, 5, 1, QString());
    // 6
    st.ClassRecordKnown = 0;
    st.SequenceMode = kFalse;
    Exitbox->setEnabled(false);
    for (QLabel* l : {Label11, Label17}) {
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
    }
    Label11->setText("Race Position");
    Label17->setText("Best Time");
    DriverHandicapRace = kFalse;
    LaneHandicapsEnabled = kFalse;
    st.UnstoredResults = kFalse;
    // 7, 8
    ResetSessionHeadings();
    PrepareSessionScreen();
    HeatNumber = 1;
    SequenceComplete = kFalse;
    SessionStored = kTrue;
    st.HeatResultsStored = kTrue;
    // 9
    seqcontrols->show();
    Enhseq->setEnabled(true);
    Mseq->setEnabled(true);
    racecontrol->hide();
    for (QPushButton* b : {runbox, rerunbox, abortbox, storeallbox, Scores})
        b->setEnabled(false);
    runbox->setText("Run");
    SequencePending = kFalse;
    WriteGridCell(Racegrid, 7, 0, "Heat Number");
    // 10, 11
    if (TempRaceFileExists == 0) {
        SetLabel25("Run Sequence", false);
        return;
    }
    SetLabel25("Recover Sequence", true);
    runbox->setText("Continue");
    runbox->setEnabled(true);
    st.UnstoredResults = kTrue;
    st.SequenceMode = kTrue;
    abortbox->setEnabled(true);
    ShowLapRecord();
    if (SequenceBestTime > 0.1)
        ShowSequenceSummary(1);
    else if (BestDriverBasis < 2)
        SequenceBestTime = kNoTimeSeconds;
    st.SequenceBestLap = SequenceBestTime;
}

void Race::Enhseq_Click()
{
    st.RecoveredSequence = kFalse;
    st.SequenceMode = kFalse;
    SetLabel25(Label25->text(), false);
    SequencePending = kFalse;
    {
        Seqenhanced editor(this);
        editor.exec();
    }
    ResetAfterSequenceEdit();
}

void Race::ResetAfterSequenceEdit()
{
    // 1, 2
    LayoutLaneGrid(SessionType);
    if (SequencePending == kTrue) {
        runbox->setEnabled(true);
        ShowHeatSetup();
    } else {
        runbox->setEnabled(false);
    }
    // 3, 4: a new sequence, none of whose heats has run (a recovery below may find
    // every heat already stored).
    SetLabel25("Run Sequence", false);
    runbox->setText("Run");
    SequenceComplete = kFalse;
    ClearSequenceTotals();
    ShowLapRecord();
    // 5
    if (TempRaceFileExists == 0)
        SequenceBestTime = BestDriverBasis == 0 || BestDriverBasis == 1 ? kNoTimeSeconds : 0.0;
    else if (SequencePending == kTrue)
        RecoverSequence(0);
    // 6
    setWindowTitle("Online Control");
}

void Race::runbox_Click()
{
    Timer4->stop();
    // 1
    if (StoreWarnings == kTrue && runbox->text() == "Continue" && st.SessionPaused == kTrue) {
        PlayAlertSound();
        if (ShowMessage("Do you want to continue without completion ?", "Last Heat Not Completed",
                        MsgButtons::YesNo, MsgIcon::None, this) != MsgResult::Yes)
            return;
    }
    // 2
    if (runbox->text() == "Continue")
        StoreRelativePositions();
    // 3
    Homebox->hide();
    st.SequenceMode = kTrue;
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    // 4
    if (TempRaceFileExists == kTrue && SequencePending == 0) {
        SetLabel25("Run Sequence", false);
        ReloadSequenceForRecovery();
        if (st.RecoveryPossible == kTrue)
            RecoverSequence(1);
        if (st.RecoveryPossible == 0) {
            SetLabel25("Run Sequence", false);
            runbox->setText("Run");
            runbox->setEnabled(false);
            return;
        }
        // Every heat was stored: the sequence waits for Store All, no heat to call up.
        if (SequenceComplete == kTrue)
            return;
    }
    // 5
    Exitbox->hide();
    Printbox->hide();
    Editcom->hide();
    st.FreshStartPending = kFalse;
    ResumingSession = kFalse;
    Enhseq->setEnabled(false);
    Mseq->setEnabled(false);
    st.HeatStartedFromSequence = kFalse;
    // 6
    if (HeatNumber == 1) {
        Marsh_box1->hide();
        ShowRunningState();
    }
    // 7, 8
    ShowHeatCaption();
    Racegrid->SetRow(0);
    Racegrid->SetCol(0);
    ShowHeatLengthRows();
    // 9: heat 1 runs at once, the sequence from its start: no entrant has a place
    // and no elimination step is made yet.
    if (HeatNumber <= 1) {
        EntrantOverallPositions.fill(0);
        EntrantPositions.fill(0);
        st.EliminationOrder.fill(QString());
        st.EliminationOrderHeat = 0;
        st.EliminationOrderStamp.clear();
        st.EliminationBefore = {};
        repaint();
        if (SessionType == 0)
            DrawInfoLine("Start Lights    ", 9);
        else
            RunningLightsOn();
        if (BigScreen == kTrue)
            LayoutLanePanel();
        else if (BigElapsedTimeEnabled == kTrue)
            PrepareClockPanel();
        RunSession();
        st.FreshStartPending = kFalse;
        return;
    }
    // 10: a later heat.
    SequenceBestTime = st.SequenceBestLap;
    st.ClassRecordTime = st.SavedRecordTime;
    st.ClassRecordDriver = st.SavedRecordDriver;
    if (st.HeatResultsStored == 0) {
        // A failed store keeps the heat unstored: Continue tries again, nothing is
        // stored twice and the next heat waits.
        if (!StoreSessionResults()) {
            seqcontrols->show();
            Enhseq->setEnabled(false);
            Mseq->setEnabled(false);
            return;
        }
        st.HeatResultsStored = kTrue;
        st.UnstoredResults = kTrue;
    }
    LoadNextHeat();
    dummy->hide();
    st.HeatStartedFromSequence = kTrue;
    ResetSessionHeadings();
    if (SessionType == 0 && SequencePending == kTrue)
        SortRaceResults();
    RaceFrame->setTitle("Next Heat");
    RaceFrame->show();
    Frame_start->hide();
    frame_exit->hide();
    Frame_Abort->show();
    Continue->show();
    Continue->setText("&Start");
    st.FreshStartPending = kTrue;
    seqcontrols->hide();
    Homebox->show();
    if (NextHeatWaitSeconds > 0 && SequencePending == kTrue)
        StartCountdown(2, NextHeatWaitSeconds);
}

void Race::rerunbox_Click()
{
    // A heat that ran to its end is thrown away by a rerun: the director says so
    // first, whatever the warnings setting (one press meant for another control must
    // never lose it). A heat paused and then ended, or aborted at its start, is rerun
    // at once.
    if (st.SessionPaused == 0 && st.SessionAborted == 0) {
        const bool counting = Timer4->isActive();
        Timer4->stop();
        PlayAlertSound();
        if (ShowMessage(kRerunQuestion, kRerunTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None, this) !=
            MsgResult::Yes) {
            if (counting)
                Timer4->start();
            return;
        }
    }
    // 1, 2
    Timer4->stop();
    Homebox->hide();
    st.FreshStartPending = kFalse;
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    if (SequenceComplete == 0)
        HeatNumber = static_cast<int16_t>(HeatNumber - 1);
    // 3, 4, 5
    if (BigScreen == kTrue)
        LayoutLanePanel();
    else if (BigElapsedTimeEnabled == kTrue)
        PrepareClockPanel();
    ShowRunningState();
    ShowHeatCaption();
    repaint();
    ShowHeatLengthRows();
    // 6
    if (SessionType == 0) {
        DrawInfoLine("Start Lights    ", 9);
    } else {
        RunningLightsOn();
        DrawInfoLine(SessionType == 1 ? "Timed Practice  " : "Free Practice  ", 9);
    }
    // 7, 8: the earlier run was never stored; only the rerun counts. It is always a
    // fresh start (the lights, the clock from zero, every lane's counting afresh),
    // whatever run of the heat went before it: nothing of a paused or resumed run
    // carries over into it.
    AccumulateSequenceTotals(1);
    ResumingSession = kFalse;
    RunSession();
    st.FreshStartPending = kFalse;
}

void Race::abortbox_Click()
{
    // 1: the countdown waits for the answer; where the sequence stays as it was (No, a
    // copy that cannot be written) it goes on from where it stood.
    CountdownHold countdown(*this);
    // 2: stored heats (of this run, or of the interrupted one a recovery offers) and a
    // heat raced but not stored go only on the director's word, whatever the warnings
    // setting: one press meant for another control must never lose them.
    const bool storedHeatsGo = st.UnstoredResults == kTrue;
    const bool recovery = Label25->text() == "Recover Sequence";
    if (recovery || (storedHeatsGo && StoredRecordCount(TempRacePath) > 0) || SessionStored == 0) {
        if (!AskGivingUpHeats("Do you want to continue without completion ?", "Sequence Not Completed",
                              storedHeatsGo))
            return;
    }
    // The sequence the interrupted heats were raced in, named by their first record.
    const std::optional<int16_t> recoveredScheme =
        recovery ? FirstStoredScheme(TempRacePath) : std::optional<int16_t>();
    // 3, 4: the stored heats kept in the set-aside copy before the files go; where it
    // cannot be written nothing changes.
    if (storedHeatsGo) {
        if (!DeleteSequenceFiles())
            return;
        st.UnstoredResults = kFalse;
    }
    countdown.Release();
    // The sequence's lights and lamps go with it.
    AllLightsOff();
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    SessionStored = kTrue;  // given up: not asked again
    // An interrupted sequence given up leaves no heat to recover: its sequence is
    // loaded afresh, for Run to start at heat 1. One that cannot be loaded leaves none
    // pending, and Run disabled.
    if (recovery) {
        TempRaceFileExists = kFalse;
        if (recoveredScheme)
            ReloadSequence(*recoveredScheme, QString());
    }
    SequenceComplete = kFalse;
    setWindowTitle("Online Control");
    st.SequenceMode = kFalse;
    // 5
    ClearSequenceTotals();
    QFont f = Label11->font();
    f.setBold(false);
    Label11->setFont(f);
    Label11->setText("Race Position");
    ShowGridPositions();
    Label17->setFont(f);
    Label17->setText("Best Time");
    Enhseq->setEnabled(true);
    Mseq->setEnabled(true);
    runbox->setText("Run");
    runbox->setEnabled(SequencePending == kTrue);
    rerunbox->setEnabled(false);
    abortbox->setEnabled(false);
    st.FreshStartPending = kFalse;
    SetLabel25("Run Sequence", false);
    // 6
    const int places = std::clamp<int>(ManualTrackCount, 0, 8);
    for (int i = 0; i < places; ++i) {
        const int e = std::clamp<int>(HeatTable[i][0], 0, kNameEntries - 1);
        RowDrivers[i] = SequenceDriverNames[e];
        RowCars[i] = SequenceCarNames[e];
        if (DriverHandicapRace == kTrue) {
            const int32_t h = RowDrivers[i] != kFillerDriverName && e < kHandicapEntries
                                  ? static_cast<int32_t>(RoundToInt(ParseNumber(SequenceDriverHandicaps[e])))
                                  : 0;
            LaneDriverHandicaps[i] = h;
            LaneTotalHandicaps[i] = h;
        }
        if (LaneHandicapsEnabled == kTrue)
            LaneTotalHandicaps[i] = LaneHandicaps[i] + LaneDriverHandicaps[i];
    }
    // 7, 8
    HeatNumber = 1;
    ShowHeatSetup();
    WriteGridCell(Racegrid, 7, 1, " " + QString::number(HeatNumber));
    repaint();
    st.HeatResultsStored = kTrue;
    SequenceBestTime = BestDriverBasis == 0 || BestDriverBasis == 1 ? kNoTimeSeconds : 0.0;
}

void Race::leavebox_Click()
{
    // 1: the countdown waits for the answer; where the sequence stays (No, a write
    // that fails) it goes on from where it stood.
    CountdownHold countdown(*this);
    Marsh_box1->hide();
    Marsh_box2->hide();
    const bool complete = runbox->text() == "Complete";
    const Flag storedBefore = SessionStored;
    // 2
    if (!complete) {
        ConfirmDiscard();
        if (st.StartCancelled == kTrue)
            return;
    } else if (st.UnstoredResults == kTrue || st.HeatResultsStored == 0) {
        // 3: a completed sequence is stored by Store All only; leaving discards it, its
        // stored heats kept in the set-aside copy. Stored heats of another run (a
        // refused recovery's) are none of this sequence's: they stay.
        const bool storedHeatsGo = st.UnstoredResults == kTrue;
        if (!AskGivingUpHeats("Do you want still want to exit ?", "Sequence Completed but not Stored",
                              storedHeatsGo))
            return;
        if (storedHeatsGo && !DeleteSequenceFiles())
            return;
        st.UnstoredResults = kFalse;
        st.HeatResultsStored = kTrue;
        SessionStored = kTrue;
    }
    // 5 before 4: a finished heat that cannot be stored keeps the environment open.
    const bool keptForRecovery = !complete && (st.UnstoredResults == kTrue || st.HeatResultsStored == 0);
    if (keptForRecovery && st.HeatResultsStored == 0) {
        if (!StoreSessionResults()) {
            // The sequence stays as it was before the question: the next control asks again.
            SessionStored = storedBefore;
            return;
        }
        st.HeatResultsStored = kTrue;
    }
    TempRaceFileExists = keptForRecovery ? kTrue : kFalse;
    st.UnstoredResults = kFalse;
    if (countdown.Release())
        DrawInfoLine(kSixteenBlanks, 9);
    // The sequence's lights and lamps go with it.
    AllLightsOff();
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    // 4
    seqcontrols->hide();
    racecontrol->show();
    SequencePending = kFalse;
    st.FreshStartPending = kFalse;
    WriteGridCell(Racegrid, 7, 0, " ");
    WriteGridCell(Racegrid, 7, 1, " ");
    // 6
    HeatNumber = 100;
    SequenceComplete = kFalse;
    Exitbox->setEnabled(true);
    storebox->setEnabled(false);
    DriverHandicapRace = kFalse;
    LaneHandicapsEnabled = kFalse;
    WriteGridCell(Racegrid, 4, 1, QString());
    WriteGridCell(Racegrid, 5, 1, QString());
    st.ClassRecordKnown = 0;
    setWindowTitle("Online Control");
    PrepareSessionScreen();
    ResetSessionHeadings();
    FinalSequence = kFalse;
    SequencePending = kFalse;
    SequenceBestTime = st.SequenceBestLap;
    SessionRecordTime = st.SavedRecordTime;
    SessionRecordDriver = st.SavedRecordDriver;
    Label13->setText("Laps Completed");
    Label11->setText("Race Position");
    ClearSequenceTotals();
}

void Race::Scores_Click()
{
    SuspendCountdown();
    PopupMenuRequest request;
    request.menuName = "Scores_menu";
    const QList<QAction*> entries = Scores_menu->actions();
    for (QAction* entry : entries)
        request.entries.append({entry->text(), entry->isEnabled(), false, entry->isVisible()});
    const int chosen = ShowPopupMenu(request, this);
    if (chosen >= 0 && chosen < entries.size())
        entries[chosen]->trigger();
    RestartSuspendedCountdown();
}

void Race::Disp_tlaps_Click()
{
    ShowTotalPoints = kFalse;
    Sort standings(this);
    standings.exec();
}

void Race::Disp_tpoints_Click()
{
    ShowTotalPoints = kTrue;
    Sort standings(this);
    standings.exec();
}
