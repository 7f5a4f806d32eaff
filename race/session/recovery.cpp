// Recovery of an interrupted sequence: the definition reloaded from the copy of the
// last sequence of its kind, the stored heats checked against it, the heat rotation
// replayed up to the heat after the last stored one, and the totals, the elimination
// order and the sequence's best driver read back. A sequence whose every heat is
// stored (a Store All cut short) comes back complete, for Store All to finish.
#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/session/heat_setup_rules.h"
#include "race/session/recovery_files.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

void ReportRecoveryError(QWidget* parent, const QString& text)
{
    PlayAlertSound();
    ShowMessage(text, "Error Detected", MsgButtons::Ok, MsgIcon::Information, parent);
}

// A recovery that cannot be made. After the operator accepted it, the accepted
// sequence stays ready to run from heat 1.
void RefuseRecovery(Race& race, int silent, const QString& text)
{
    race.st.RecoveryPossible = kFalse;
    if (silent == 0)
        race.runbox->setText("Run");
    ReportRecoveryError(&race, text);
}

}  // namespace

void Race::ReloadSequenceForRecovery()
{
    // 1, 2, 3
    LanesAvailable = LanesFound;
    st.RecoveryPossible = kTrue;
    const std::optional<int16_t> scheme = FirstStoredScheme(TempRacePath);
    if (!scheme) {
        RefuseRecovery(*this, 1, "Stored File Not Found");
        return;
    }
    st.RecoveredScheme = *scheme;
    // 4, 5, 6
    const QString path = st.RecoveredScheme > 6 ? LastManualSequencePath : LastAutoSequencePath;
    CurrentSequencePath = path;
    if (ReadSequenceFile(path) != SequenceReadResult::Read) {
        RefuseRecovery(*this, 1, "Sequence Not Found");
        return;
    }
    PositionsPerHeat = static_cast<int16_t>(ManualTrackCount + ManualMarshalCount);
    SequenceCheckFailed = kFalse;
    StartDriverCount = 0;
    // 7: a definition that fails its check is not replayed; its files stay for a
    // later attempt.
    if (SequenceScheme == 7)
        CheckClassAndHandicap(SequenceClass, SequenceHoldoff);
    else
        ValidateSequenceDefinition(SequenceClass, QString::number(SequenceScheme), SequenceHoldoff);
    if (SequenceCheckFailed == kTrue) {
        TempRaceFileExists = kTrue;
        st.RecoveryPossible = kFalse;
        return;
    }
    // An automatic sequence's copy holds its definition only: its heats are made
    // now, so heat 1 can be shown.
    if (SequenceScheme < 7) {
        BuildSequencePositions();
        GenerateHeats();
    }
    // 8, 9
    TempRaceFileExists = kFalse;
    SequencePending = kTrue;
    CurrentClassName = SequenceClass;
    SessionType = SequenceType;
    LanesInUse = SequenceLanes;
    ManualTrackCount = SequenceLanes;
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    for (int i = 0; i < lanes; ++i) {
        const int e = std::clamp<int>(HeatTable[i][0], 0, kNameEntries - 1);
        RowDrivers[i] = SequenceDriverNames[e];
        RowCars[i] = SequenceCarNames[e];
    }
    // 10
    HeatNumber = 1;
    SequenceComplete = kFalse;
    DriverHandicapRace = kFalse;
    LaneHandicapsEnabled = kFalse;
    runbox->setEnabled(true);
    ShowHeatSetup();
    Label25->setText("Run Sequence");
}

void Race::RecoverSequence(int silent)
{
    // 1, 2
    const std::optional<StoredHeats> stored = ReadStoredHeats(TempRacePath);
    if (!stored) {
        TempRaceFileExists = kFalse;
        st.RecoveryPossible = kFalse;
        return;
    }
    st.RecoveredScheme = stored->scheme;
    st.RecoveredClass = stored->className;
    st.RecoveredHeat = SequenceHeatOf(*stored);
    // 3
    if (silent == 0) {
        PlayAlertSound();
        if (ShowMessage("Do you want to continue from the point of interruption",
                        "Uncompleted Sequence Results Found", MsgButtons::YesNo,
                        MsgIcon::Information, this) != MsgResult::Yes) {
            TempRaceFileExists = kFalse;
            return;
        }
        runbox->setText("Continue");
    }
    // 4, 5: the class is compared as the records store it.
    if (SequenceScheme != st.RecoveredScheme) {
        RefuseRecovery(*this, silent, "Scheme Number recovered does not much current sequence loaded");
        return;
    }
    if (st.RecoveredClass != ComparableClassName(CurrentClassName)) {
        RefuseRecovery(*this, silent, "Class name recovered does not much current sequence loaded");
        return;
    }
    // 6, 7: a record without a heat number leaves nothing to continue from.
    if (!stored->heatFound || st.RecoveredHeat < 1) {
        RefuseRecovery(*this, silent, "Stored File Not Found");
        return;
    }
    // Every heat stored: only Store All writes the last heat's record, so it was cut
    // short after that. The sequence comes back complete, for Store All to finish.
    const bool complete = st.RecoveredHeat == HeatCount;
    if (st.RecoveredHeat > HeatCount - 1 && !complete) {
        RefuseRecovery(*this, silent, "Number of heats recovered greater than current sequence loaded");
        return;
    }
    // 8, 9: the heats already run, move-ups applied again in order.
    HeatNumber = 2;
    if (SequenceScheme < 7) {
        BuildSequencePositions();
        GenerateHeats();
    }
    for (int h = 1; h < st.RecoveredHeat; ++h) {
        LoadNextHeat();
        HeatNumber = static_cast<int16_t>(HeatNumber + 1);
    }
    if (complete)
        HeatNumber = HeatCount;  // the last heat, on the lanes
    // 10, 11
    WriteGridCell(Racegrid, 7, 1, HeatCaptionText(HeatNumber, HeatCount, FinalSequence == kTrue));
    st.RecoveredSequence = kTrue;
    st.SequenceMode = kTrue;
    st.UnstoredResults = kTrue;
    if (complete)
        ShowRecoveredCompletion();
    // The best driver of the sequence so far, from every stored heat: the values kept
    // in memory died with the interrupted run.
    if (const std::optional<StoredBest> best = ReadStoredBest(TempRacePath, BestDriverBasis)) {
        SequenceBestTime = best->value;
        st.SequenceBestLap = best->value;
        if (!best->driver.isEmpty())
            SequenceBestDriver = best->driver;
    }
    // 12: the totals start cleared, so no totals of another sequence remain; a
    // missing file is reported and the sequence goes on from nothing.
    if (SessionType == 0) {
        ClearSequenceTotals();
        if (!ReadSequenceTotalsFile(st.TotalsFilePath))
            ReportRecoveryError(this, "Stored File Not Found");
    }
    ShowSequenceSummary(1);
    // 13, 14
    if (EliminationSequence != kTrue)
        return;
    st.EliminationOrder.fill(QString());
    if (!ReadEliminationBackupFile(EliminationStatePath, st.EliminationOrder))
        ReportRecoveryError(this, "Stored File Not Found");
    // 15
    const int next = HeatNumber - 1;
    if (!complete && next >= 0 && next < kHeatTableHeats && EliminationHeats[next] == kTrue) {
        ClearSequenceTotals();
        const int positions = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
        for (int e = 0; e < positions; ++e)
            st.DriverOverallPositions[e] = 0;
    }
}

void Race::ShowRecoveredCompletion()
{
    // The Complete state after the last heat, except that the last heat's record is
    // already stored: Store All stores nothing more of it, and Rerun, which would
    // store the heat a second time, is not offered.
    SequenceComplete = kTrue;
    st.HeatResultsStored = kTrue;
    SessionStored = kFalse;  // Abort and Leave ask before the sequence is given up
    seqcontrols->show();
    runbox->setText("Complete");
    runbox->setEnabled(false);
    storeallbox->setEnabled(true);
    abortbox->setEnabled(true);
    rerunbox->setEnabled(false);
    Scores->setEnabled(SessionType == 0);
    Enhseq->setEnabled(false);
    Mseq->setEnabled(false);
}
