// Run preparation: the race engine and the race window put into the state of a
// session that has not started; every per-lane table reset.
#include "core/menu_state.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/session_clock.h"
#include "core/setup_shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "sequences/sequence_model.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// Resets settings, tables, window and outputs for a new session. The order matters in places:
// DeadStartThisRun is set before the power steps read it, MinLapTenthsMs before the colour switch
// delay and the lane deadlines, and the handicap flags before the start seconds.
void Race::PrepareSessionScreen()
{
    // 1 and 2.
    HideForcePartial();
    SessionStateText = "Running";
    st.ConvertPartialLaps = kFalse;
    FractionalLapScoring = kFalse;
    st.PartialLapDisplay = kFalse;
    // Partial laps matter only in a race by time, and then in one of two ways: scored when the
    // race is segmented, otherwise just displayed. The two flags are never both on.
    if (PartialLapEstimate && RaceByTime) {
        if (SegmentedScoring)
            FractionalLapScoring = kTrue;
        else
            st.PartialLapDisplay = kTrue;
    }
    // 3.
    st.DeadStartThisRun = RemovePowerAtStart;
    st.RandomDelayThisRun = RandomRedDelay;
    ResetRunSegments();
    st.PausePending = kFalse;
    st.SessionPaused = kFalse;
    st.SamplerPhaseMs = 0;
    st.LastTickClockMs = 0;
    st.FlashPhaseMs = 0;
    st.EditRowLock = kFalse;
    st.FinishOverrunRunning = kFalse;
    st.StartPending = kTrue;
    // 4 and 5.
    Frame_start->setText(RemoteStopEnabled
                             ? "Click Right Mouse  or P To Pause or Press External Button"
                             : "Click Right Mouse  or P To Pause");
    // The low eight bits with the PCI register map, the low six without it.
    st.FlashEnableMask = PciRegisterMap ? 255 : 63;
    Label13->setText("Laps Completed");
    st.GridEditStarted = kFalse;
    // A rate below 1 counts as 1 (the period would divide by zero).
    const int flashRate = FuelFlashRate < 1 ? 1 : FuelFlashRate;
    st.FlashPeriodMs = static_cast<int32_t>(RoundToInt(1000.0 / flashRate));
    // 6. Fuel rates.
    FuelBurnPerSample = FuelBurnRate * 25.0 / 2550000.0;
    // ThrottleScanRate 2, 1 and anything else mean 100, 20 and 10 samples a second. Fill and burn
    // per sample are scaled to match, so that the fuel per second does not depend on the scan
    // rate: a fill rate of 50 gives 0.5, 2.5 or 5 per sample, which is 50 a second each time.
    if (ThrottleScanRate == 2) {
        st.RefuelPerSample = FuelFillRate / 100.0;
    } else if (ThrottleScanRate == 1) {
        st.RefuelPerSample = FuelFillRate / 20.0;
        FuelBurnPerSample *= 5;
    } else {
        st.RefuelPerSample = FuelFillRate / 10.0;
        FuelBurnPerSample *= 10;
    }
    // 7. Throttle capture.
    if (ThrottleCaptureEnabled) {
        // These rates must agree with the fuel scaling above. A longest lap of 20 seconds at 100
        // samples needs 2000; the cap of 32000 keeps the count within int16_t.
        const int perSecond = ThrottleScanRate == 2 ? 100 : ThrottleScanRate == 1 ? 20 : 10;
        const int count = std::clamp(int(CaptureMaxLapSeconds) * perSecond, 0, 32000);
        CaptureSampleCount = static_cast<int16_t>(count);
        CaptureSamplesA.assign(9, std::vector<int16_t>(std::size_t(count) + 2, 0));
        CaptureSamplesB.assign(9, std::vector<int16_t>(std::size_t(count) + 2, 0));
        SetEditCaption(true);
        ShowPerformanceExport(true);
    } else {
        SetEditCaption(false);
        ShowPerformanceExport(false);
    }
    // 8.
    const int tank = FuelTankSize < 1 ? 1 : FuelTankSize;
    st.FuelWarningLevel = FuelTankSize * YellowFuelLevel;
    st.FuelReserveLevel = FuelTankSize * RedFuelLevel;
    if (BurnRateAddition > 0) {
        // Divides by the tank size held at 1 or more, so an empty tank setting cannot divide by
        // zero. The two warning levels above use the setting as it is.
        st.BurnLoadFactor = BurnRateAddition / (tank * 100.0);
        st.BurnLoadOn = kTrue;
    } else {
        st.BurnLoadOn = kFalse;
    }
    // 9 and 10.
    MinLapTenthsMs = (SequencePending ? SequenceHoldoffTenths : HoldoffTenths) * 1000;
    // Outside a sequence, the result ShowFastestLap left behind becomes the record to beat. While
    // a sequence is pending the class record stays as it is. This has to come before the record
    // cells are written.
    if (!SequencePending) {
        st.ClassRecordTime = st.SavedRecordTime;
        st.ClassRecordDriver = st.SavedRecordDriver;
    }
    ShowClassRecordCells();
    // 11.
    st.RaceTimeLimitSeconds = RaceTimeMinutes * 60;
    // The hold-off is in tenths of a millisecond, so 10000 make a second: a hold-off of 15000 and
    // a switch time of 2 seconds give 3.5, rounded to 4.
    ColourSwitchDelaySeconds =
        static_cast<int32_t>(RoundToInt(MinLapTenthsMs / 10000.0 + ColourSwitchSeconds));
    FastestLapSeconds = kNoTimeSeconds;
    st.SessionBestReaction = kNoTimeSeconds;
    dummy->hide();
    ElapsedSeconds = 0;
    st.StopClockMs = 0;
    LeaderLapCount = 0;
    st.MostLeadLaps = 0;
    st.FirstCrossingCount = 0;
    st.RunStartSecond = 0;
    st.KeyScanLane = 0;
    // ElapsedTimeTextFor cannot produce this text, so the first real one always differs from it.
    st.ShownElapsedText = "AA:00:00";
    st.NextStatusMs = 999;
    FalseStartPenaltyActive = kFalse;
    st.FinalLapPhase = kFalse;
    st.FlashOn = kFalse;
    st.FinalMinuteShown = kFalse;
    st.SoundCueQueued = kFalse;
    st.PartialLapsApplied = kFalse;
    FlashingLightsMask = 0;
    PenaltyFlashMask = 0;
    st.FinishLightsPattern = 0;
    LeaderLampMask = 0;
    // Outside the lane indices 0 to 7, so no lane counts as the leader yet.
    st.LeaderLane = 10;
    // 12.
    st.PenaltyWarningWindow = static_cast<int16_t>(
        (PenaltyFlashEnabled && !PowerControlAvailable) ? PenaltyWarningSeconds : 2);
    st.FewLanesLayout = LanesInUse < 4 ? kTrue : kFalse;
    st.ShowRemainingRow = (LanesInUse < 8 && BigScreen) ? kTrue : kFalse;
    st.ShowFastestRow = (LanesInUse < 7 && BigScreen) ? kTrue : kFalse;
    Printbox->setEnabled(false);
    storebox->setEnabled(false);
    Editcom->setEnabled(false);
    PassEndRequested = kFalse;
    // 13. Power, unless a race holds it off until the start.
    const bool holdPower = SessionType == 0 && st.DeadStartThisRun;
    // Practice gets its power now. A race with a dead start keeps it off, and the output step
    // further down is skipped under the same condition.
    if (!holdPower) {
        for (int lane = 0; lane < 8; ++lane)
            TickPowerBox(lane, true);
        if (PowerControlAvailable)
            AllLanesPowerOn();
    }
    // 14. Per lane.
    if (LapTimeStorage)
        for (auto& row : st.LapTimeTable)
            row.fill(0.0);
    // A new session: no stop of the timing, no lap that is not sure.
    for (auto& row : st.LapUnsureTable)
        row.fill(false);
    st.TimingStopsSeen.Clear();
    st.TimingStopNoticeDue = false;
    st.CrossingDoubtMicros.fill(0);
    st.CrossingOwnDoubtMicros.fill(0);
    st.PreviousCrossingDoubtMicros.fill(0);
    st.LastLapDoubtMicros.fill(0);
    st.LastLapUnsure.fill(false);
    st.ReactionFigures.fill(StampedTime());
    st.ElapsedFigures.fill(StampedTime());
    st.AverageFigures.fill(StampedTime());
    HideTimingStopNotice();
    st.StartDelaysPending = kFalse;
    st.HandicapLapsRace = kFalse;
    st.ReactionTimingOn = StartAfterSensors;
    st.FirstCrossingRule = kTrue;
    const bool handicapRace = SessionType == 0 && (DriverHandicapRace || LaneHandicapsEnabled);
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        LanePowerOn[i] = kTrue;
        if (ThrottleCaptureEnabled) {
            CaptureBufferSelect[i] = kFalse;
            // Samples start at index 1; slot 0 of both buffers is just cleared.
            CaptureSampleIndexes[i] = 1;
            CaptureSamplesA[i][0] = 0;
            CaptureSamplesB[i][0] = 0;
        }
        st.AwaitingFirstCrossing[i] = kTrue;
        for (auto* flags : {&st.LaneFinishedMarks, &st.CrashStopPending, &st.LaneInPit,
                            &st.PitStopCounted, &st.PitStopArmed, &st.FirstCrossingSeen,
                            &st.LaneStartReleased, &st.LaneRedrawPending,
                            &st.ColourSwitchPending, &st.PenaltyTextShown, &st.ManualLapFlag,
                            &st.LaneResultMarked, &st.LanePowerCut, &st.LanePowerCutPending,
                            &st.CutAtCrossing, &st.StopGoActive})
            (*flags)[i] = kFalse;
        LaneFinished[i] = kFalse;
        LaneCompleted[i] = kFalse;
        st.LeadLaps[i] = 0;
        for (auto* values : {&st.LapTimeAtFinish, &st.FuelUsed, &st.LaneDistances,
                             &st.LanePowerChangeMs, &st.CrossingStampMs, &st.PreviousCrossingMs,
                             &st.WorstLapTimes, &st.LapsBehindLeader, &st.ShownLapsBehind,
                             &st.LapTimeAtStop})
            (*values)[i] = 0.0;
        for (auto* values : {&LapCounts, &BaseLaps, &RowDistances, &LastCrossingTimes,
                             &BestLapNumbers, &LastLapTimes})
            (*values)[i] = 0.0;
        for (auto* values : {&LanePitStops, &RacePositions, &RelativePositions,
                             &LanePositionCodes, &LaneStateCodes})
            (*values)[i] = 0;
        // Best times start at the no-time value, not at zero, which ShowFastestLap would take for
        // the fastest lap. Because the ranked and the actual best are equal, RankPracticeByBestLap
        // does nothing until a lane has set a time.
        for (auto* values : {&BestLapTimes, &RankedBestLapTimes, &RowAverageTimes,
                             &st.SessionReactionTimes})
            (*values)[i] = kNoTimeSeconds;
        // 9 lies behind every possible place and means "not ranked yet" to RankPracticeByBestLap.
        st.PreviousPositions[i] = 9;
        st.ShownPositions[i] = 9;
        st.LaneGapTexts[i] = " ";
        // Reset the lane's sensor channel.
        ResetLaneChannel(i);
        FalseStartPending[i] = kFalse;
        st.CrossingStamped[i] = kFalse;
        SensorLatched[i] = kFalse;
        // By default the first crossing only starts the lap timing and adds no lap.
        UncountedCrossings[i] = 1;
        LapDeadlines[i] = MinLapTenthsMs;
        // When the cars start beyond the sensors, the first crossing already completes a lap, so
        // none is left uncounted. The lane begins latched and has to be re-armed before it can
        // count; without the first lap hold-off its deadline is 10 tenths, or 1 ms.
        if (SessionType == 0 && StartAfterSensors) {
            if (!FirstLapHoldoff)
                LapDeadlines[i] = 10;
            UncountedCrossings[i] = 0;
            st.CrossingStamped[i] = kTrue;
            SensorLatched[i] = kTrue;
            st.FirstCrossingRule = kFalse;
        }
        if (handicapRace) {
            if (HandicapAsStartDelay) {
                st.StartDelaysPending = kTrue;
            } else {
                // A negative handicap counts no laps; a large one is held at 32767.
                const int64_t laps = std::clamp<int64_t>(LaneTotalHandicaps[i], 0, 32766);
                // A handicap of 3 laps makes 3 crossings go uncounted, or 4 when the cars start
                // ahead of the sensors, as the first then only starts the timing. The upper limit
                // of 32766 leaves room for that extra one in int16_t.
                UncountedCrossings[i] =
                    static_cast<int16_t>(StartAfterSensors ? laps : laps + 1);
                st.HandicapLapsRace = kTrue;
            }
        }
    }
    // A separate loop, because the two flags are settled only once the lane loop above has
    // finished. Delay and lap handicaps both put the lane's total here.
    for (int i = 0; i < LanesInUse && i < 8; ++i)
        st.LaneStartSeconds[i] =
            (st.StartDelaysPending || st.HandicapLapsRace) ? LaneTotalHandicaps[i] : 0;
    // 15 and 16.
    for (int i = 0; i < LanesInUse && i < 8; ++i)
        LaneFuelLevels[i] = StartFuelLoad;
    // Fuel is managed in races only; in practice the setting is ignored.
    const bool fuel = SessionType == 0 && FuelManagementEnabled;
    FuelRowsShown = fuel ? kTrue : kFalse;
    st.FuelEnabled = fuel ? kTrue : kFalse;
    SetUnitCaptions();
    ChequeredFlagShown = kFalse;
    CrossingSeen = kFalse;
    // 17.
    if (!holdPower) {
        // The stored output byte is cleared along with the board, so that the two agree.
        PowerOutputByte = 0;
        if (UsbInUse) {
            UsbOutReport[7] = 0;
            WriteUsbReport();
        } else {
            WriteRegister(RelayRegister, 0);
        }
    }
    // 18 and 19.
    st.ReactionRowShown = (SessionType == 0 && !StartAfterSensors) ? kTrue : kFalse;
    // Lanes not in use have no car that could finish, so they are marked as finished: with five
    // lanes the mask is 31 and lanes 6 to 8 are marked. A lane count outside 1 to 8 leaves the
    // mask as it was.
    if (LanesInUse >= 1 && LanesInUse <= 8) {
        LanesInUseMask = LanesMaskFor(LanesInUse);
        for (int i = LanesInUse; i < 8; ++i)
            LaneFinished[i] = kTrue;
    }
}

void Race::ShowClassRecordCells()
{
    WriteGridCell(Racegrid, 4, 0, "Fastest Lap");
    // With no known record both cells are emptied, so that the previous class's record does not
    // stay on view.
    const bool known = st.ClassRecordKnown != 0;
    WriteGridCell(Racegrid, 4, 1, known ? st.ClassRecordTime + QString(10, u' ') : QString());
    WriteGridCell(Racegrid, 5, 1, known ? st.ClassRecordDriver + QString(9, u' ') : QString());
}
