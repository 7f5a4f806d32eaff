// Storing a session: the record into the temporary or the sequence results file, the
// totals and the elimination back-up of a running sequence, and Store All.
#include "core/alert.h"
#include "core/menu_state.h"
#include "core/no_time.h"
#include "core/shared.h"
#include "files/file_access.h"
#include "files/text_writer.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/recovery_files.h"
#include "race/session/results_record.h"
#include "sequences/sequence_model.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// The message names the file, so the director can see which place is gone or full.
void ReportStoreFailure(const QString& text)
{
    PlayAlertSound();
    ShowMessage(text, "Error Detected", MsgButtons::Ok, MsgIcon::Information);
}

QString UnableToCreate(const QString& path)
{
    return "Unable to Create File\n" + path;
}

void ReportUnableToCreate(const QString& path)
{
    ReportStoreFailure(UnableToCreate(path));
}

// A heat's record after the sequence's stored heats; the message of what could not be
// written, or an empty text. A last record cut inside (a damaged file) is no stored
// heat: it is kept in the set-aside copy and the file goes back to its whole records
// first, so the new record starts on a line of its own and no torn record reaches
// Store All.
QString AppendHeatRecord(const QByteArray& record)
{
    QByteArray stored;
    if (ReadRegularFile(TempRacePath, stored) == FileRead::Read) {
        const qsizetype whole = WholeRecordsLength(stored);
        if (whole < stored.size()) {
            if (const QString refused = KeepInSetAsideCopy(TempRacePath, stored.mid(whole)); !refused.isEmpty())
                return refused;
            return ReplaceFile(TempRacePath, stored.left(whole) + record) ? QString() : UnableToCreate(TempRacePath);
        }
    }
    return AppendToFile(TempRacePath, record) ? QString() : UnableToCreate(TempRacePath);
}

}  // namespace

RecordInput Race::CollectRecordInput() const
{
    RecordInput in;
    in.recordStamp = RecordStamp;
    in.heatNumber = HeatNumber;
    in.heatCount = HeatCount;
    in.finalSequence = FinalSequence;
    in.sequenceScheme = SequenceScheme;
    in.driverHandicaps = DriverHandicapRace;
    in.laneHandicaps = LaneHandicapsEnabled;
    in.fuelEnabled = st.FuelEnabled;
    in.sessionType = SessionType;
    in.className = CurrentClassName;
    in.trackLength = TrackLength;
    in.raceByTime = RaceByTime;
    in.raceTimeMinutes = RaceTimeMinutes;
    in.raceLengthLaps = RaceLengthLaps;
    in.mostLeadLaps = st.MostLeadLaps;
    in.fastestLap = FastestLapSeconds;
    in.reactionTimesUsed = ReactionTimesUsedFor(StartAfterSensors, SessionType);
    in.bestReaction = st.SessionBestReaction;
    in.elapsedTimeText = st.ElapsedTimeText;
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    for (int i = 0; i < lanes; ++i) {
        RecordLane lane;
        lane.driver = RowDrivers[i];
        lane.position = RacePositions[i];
        lane.car = RowCars[i];
        lane.laps = LapCounts[i];
        lane.leadLaps = st.LeadLaps[i];
        lane.reactionTime = st.SessionReactionTimes[i];
        lane.averageLap = RowAverageTimes[i];
        lane.bestLap = BestLapTimes[i];
        lane.distanceMiles =
            RecordDistanceMiles(RowDistances[i], ScaleDistances, MetricUnits, ScaleFactor);
        // Gallons are converted for the record only: the lanes keep their values.
        lane.fuelLeftLitres = RecordFuelLitres(LaneFuelLevels[i], FuelInGallons, LitresPerGallon);
        lane.fuelUsedLitres = RecordFuelLitres(st.FuelUsed[i], FuelInGallons, LitresPerGallon);
        lane.pitStops = LanePitStops[i];
        in.lanes.push_back(lane);
    }
    return in;
}

QByteArray Race::SequenceTotalsSection() const
{
    TotalsInput totals;
    totals.entrants = PositionsPerHeat;
    totals.totalLaps = EntrantTotalLaps.data();
    totals.fractionalLaps = FractionalLapTotals.data();
    totals.totalPoints = EntrantTotalPoints.data();
    totals.totalTimes = EntrantTotalTimes.data();
    totals.overallPositions = EntrantOverallPositions.data();
    totals.elimination = EliminationSequence == kTrue;
    // One flag per heat, so a recovery has every heat's flag.
    totals.flagCount = std::max<int>(PositionsPerHeat, HeatCount);
    totals.eliminationHeats = EliminationHeats.data();
    return BuildTotalsFile(totals);
}

bool Race::StoreSessionResults()
{
    st.ReactionTimesUsed = ReactionTimesUsedFor(StartAfterSensors, SessionType) ? kTrue : kFalse;
    const BuiltRecord record = BuildResultsRecord(CollectRecordInput());

    // A race heat of a sequence writes the totals first, with the heats they cover and
    // the totals before this heat: a kill before the record reaches "slot_tp.txt"
    // leaves a file whose earlier totals match the stored heats. A failed totals write
    // is reported once and stops the store: the heat stays unstored for a retry.
    const bool totalsFollow = HeatNumber != 100 && SessionType == 0;
    const int heats = HeatNumber - 1;

    // The first heat starts the sequence results file afresh. Whatever it still holds
    // (the heats of a sequence whose recovery was refused or declined) goes into the
    // set-aside copy first; where the copy cannot be written nothing is replaced, and
    // the heat stays unstored for a retry.
    if (HeatNumber == 2) {
        if (const QString refused = KeepSequenceResultsInSetAsideCopy(TempRacePath); !refused.isEmpty()) {
            ReportStoreFailure(refused);
            return false;
        }
    }
    QByteArray totals;
    if (totalsFollow) {
        totals = SequenceTotalsSection();
        std::optional<QByteArray> before;
        if (heats == 1)
            before = QByteArray();
        else if (st.StoredTotalsHeats == heats - 1)
            before = st.StoredTotals;
        if (!ReplaceFile(st.TotalsFilePath, BuildSequenceTotalsFile(heats, totals, before))) {
            ReportUnableToCreate(st.TotalsFilePath);
            return false;
        }
    }

    // The whole record goes into its file in one safe write, or nothing changes.
    QString failed;
    if (HeatNumber == 100)
        failed = AppendToFile(TempResultsPath, record.bytes) ? QString() : UnableToCreate(TempResultsPath);
    else if (HeatNumber == 2)  // the first heat starts the file
        failed = ReplaceFile(TempRacePath, record.bytes) ? QString() : UnableToCreate(TempRacePath);
    else
        failed = AppendHeatRecord(record.bytes);
    if (!failed.isEmpty()) {
        ReportStoreFailure(failed);
        return false;
    }
    if (totalsFollow) {
        st.StoredTotalsHeats = static_cast<int16_t>(heats);
        st.StoredTotals = totals;
    }

    SessionStored = kTrue;
    // The stored heat's lap times, where they could not be written at its end.
    RetryUnwrittenLapTimes();
    FinalHeatOffset = record.finalHeatOffset;
    if (record.singleFinal) {
        FinalSequence = kFalse;
        if (Racegrid != nullptr)
            WriteGridCell(Racegrid, 7, 0, "");
    }
    return true;
}

void Race::WriteEliminationBackup()
{
    const int heatIndex = HeatNumber - 1;
    if (EliminationSequence == 0 || heatIndex < 0 ||
        heatIndex >= static_cast<int>(EliminationHeats.size()) ||
        EliminationHeats[heatIndex] == 0)
        return;
    // The heat that ended: HeatNumber has moved on to the next heat, except after the
    // last heat. Its first end keeps the order it started from; a rerun, or its
    // results edited, starts again from that order, so only its latest run counts.
    const int ended = SequenceComplete == kTrue ? HeatNumber : HeatNumber - 1;
    if (st.EliminationOrderHeat == ended) {
        st.EliminationOrder = st.EliminationBefore.order;
    } else {
        st.EliminationBefore = {st.EliminationOrderHeat, st.EliminationOrderStamp, st.EliminationOrder};
        st.EliminationOrderHeat = static_cast<int16_t>(ended);
    }
    st.EliminationOrderStamp = RecordStamp.trimmed();
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    for (int k = 1; k <= lanes; ++k) {
        for (int j = 0; j < lanes; ++j) {
            if (LaneOverallPositions[j] == k)
                st.EliminationOrder[k - 1] = RowDrivers[j];  // the later lane wins a tie
        }
    }
    const EliminationStep latest{ended, st.EliminationOrderStamp, st.EliminationOrder};
    if (!ReplaceFile(EliminationStatePath, BuildEliminationBackupFile(latest, st.EliminationBefore, lanes)))
        ReportUnableToCreate(EliminationStatePath);
}

void Race::storeallbox_Click()
{
    Timer4->stop();
    WriteGridCell(Racegrid, 9, 0, "Race Status");

    // The last heat, which no Run press has stored; never twice after a failed retry.
    const bool storesLastHeat = st.HeatResultsStored == 0;
    if (storesLastHeat) {
        HeatNumber = static_cast<int16_t>(HeatNumber + 1);
        const bool stored = StoreSessionResults();
        HeatNumber = static_cast<int16_t>(HeatNumber - 1);
        if (!stored)
            return;  // Store All stays enabled for a retry
        st.HeatResultsStored = kTrue;
        st.UnstoredResults = kTrue;
    }

    // The whole sequence results file, line by line from its first record, onto the
    // temporary results file; the sequence files go only once that append succeeded.
    // A Store All cut short between its append and the deletion of the sequence files
    // leaves them for a recovery, whose Store All then finds the records already
    // stored and appends nothing: in the temporary results file, or in the master file
    // when the temporary file has been appended to it (and deleted) since.
    QByteArray sequence;
    if (ReadRegularFile(TempRacePath, sequence) != FileRead::Read) {
        ReportUnableToCreate(TempRacePath);
        return;
    }
    const QByteArray records = SequenceRecordsFrom(sequence);
    const bool alreadyStored =
        ResultsFileHoldsRecords(TempResultsPath, records) ||
        (!MasterResultsPath.isEmpty() && MasterResultsPath != TempResultsPath &&
         ResultsFileHoldsRecords(MasterResultsPath, records));
    if (!alreadyStored && !AppendToFile(TempResultsPath, records)) {
        ReportUnableToCreate(TempResultsPath);
        return;
    }
    if (st.UnstoredResults == kTrue) {
        DeleteSequenceFiles(StoredHeatsHeld::InResultsFile);
        st.UnstoredResults = kFalse;
    }

    Label25->setText("Run Sequence");
    storeallbox->setEnabled(false);
    abortbox->setEnabled(false);
    rerunbox->setEnabled(false);
    runbox->setEnabled(false);
    Editcom->setEnabled(false);
    runbox->setText("Run");
    Enhseq->setEnabled(true);
    Mseq->setEnabled(true);

    SessionStored = kTrue;
    st.UnstoredResults = kFalse;
    st.HeatResultsStored = kTrue;
    if (!storesLastHeat)
        RetryUnwrittenLapTimes();  // the last heat's store tried them already
    SequenceBestTime = BestDriverBasis == 0 || BestDriverBasis == 1 ? kNoTimeSeconds : 0.0;
}
