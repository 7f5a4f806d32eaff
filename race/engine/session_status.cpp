// The session status pass: the delayed-pause deadline on every pass and, once per
// second of session clock, the elapsed time, the time limits, lane timeouts, fuel
// out, start delays and the timed refresh of the lane fields; the finish rules.
#include "core/rounding.h"
#include "core/session_clock.h"
#include "core/setup_shared.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>

// Keeps the session's rules by the clock and decides when a lane or the whole session ends.
// PollOnce calls the status pass on loop passes that saw no crossing; the pause deadline is tested
// each time, the rest only when the next one-second mark has been passed. Steps share state and
// rely on their order: the false-start window is closed before the start delays are worked out,
// and the elapsed seconds are set before the time limits are tested. Nothing here leaves the run
// loop directly: the finish rules clear ClockRunning, and RunSession then falls out of its loop
// and picks the end state from the pause and abort flags.
void Race::UpdateSessionStatus()
{
    // 1. Delayed pause.
    if (SessionType == 0 && st.PausePending && RaceClockMs >= st.PauseDeadlineMs) {
        ClockRunning = kFalse;
        // RunSession reads this flag after the loop to choose the paused end state; with the clock
        // stopped but neither this nor the abort flag set, the session would be shown as
        // completed.
        st.SessionPaused = kTrue;
    }
    // 2. Second gate.
    if (RaceClockMs <= st.NextStatusMs)
        return;
    // The mark moves by a fixed second rather than from the present clock, so a late pass does not
    // shift the later ones. After a long delay the following calls catch up, one second's mark
    // each.
    st.NextStatusMs += 1000;
    // One moment for the whole status pass: a drawing held by the window system moves
    // neither the clock the rules read nor the crossings queued meanwhile.
    StandingClock at(*this, RaceClockMs);

    // 3. Elapsed time.
    st.StopClockMs = RaceClockMs;
    st.StatusSeconds = StatusSecondsFor(RaceClockMs);
    ElapsedSeconds = st.StatusSeconds;
    ElapsedHours = st.StatusSeconds / 3600;
    // For 3725 seconds this gives 1 hour, then 62 - 60 = 2 minutes, then 3725 - 120 - 3600 = 5
    // seconds.
    ElapsedMinutesPart = st.StatusSeconds / 60 - ElapsedHours * 60;
    ElapsedSecondsPart = st.StatusSeconds - ElapsedMinutesPart * 60 - ElapsedHours * 3600;
    st.ElapsedTimeText = ElapsedTimeTextFor(st.StatusSeconds);
    DrawInfoLine(st.ElapsedTimeText, 6);
    if (BigElapsedTimeEnabled)
        DrawClockLarge(st.ElapsedTimeText);

    // 4. Last-lap sound, prepared at the second status pass of a run.
    if (st.LastLapSoundPending) {
        if (st.LastLapSoundDelay == 1)
            PrepareLastLapSound();
        st.LastLapSoundDelay += 1;
    }

    // 5. Timed stop-go.
    if (StopGoSeconds != 0) {
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
            // A finished lane drops its stop-go here, so the restore below is never reached for
            // it.
            if (LaneFinished[lane])
                st.StopGoActive[lane] = kFalse;
            else if (st.StopGoActive[lane] && RaceClockMs > st.StopGoRestoreMs[lane])
                RestoreStopGoLane(lane);
        }
    }

    // 6. End of the false-start penalty window.
    int32_t penaltyEnd = 0;
    if (FalseStartPenaltyActive == kTrue && FalseStartAvailable == kTrue) {
        // The penalty counts from the second in which the run started: a penalty of 5 with a run
        // start at second 2 ends at second 7.
        const int32_t e = FalseStartPenalty + st.RunStartSecond;
        // A held lane that jumped the start serves its delay from the end of the penalty.
        penaltyEnd = e;
        // Without power control the window's length comes from PenaltyWarningWindow, and it closes
        // only after that second has passed; with power control it closes on reaching the
        // penalty's end.
        if (PowerControlAvailable != kTrue) {
            if (st.StatusSeconds > st.RunStartSecond + st.PenaltyWarningWindow) {
                FalseStartPenaltyActive = kFalse;
                for (int lane = 0; lane < 9; ++lane)
                    FalseStartPending[lane] = kFalse;
                if (PenaltyFlashEnabled == kTrue) {
                    // The flash ends with the window (it ran on for ever otherwise).
                    FlashingLightsMask = static_cast<int16_t>(FlashingLightsMask & ~PenaltyFlashMask);
                    if (!UsbInUse && !PciRegisterMap)
                        WriteIsaPlainLamps((st.FinishLightsPattern ^ LeaderLampMask) & 255);
                }
            }
        } else if (st.StatusSeconds >= e) {
            FalseStartPenaltyActive = kFalse;
            if (PenaltyFlashEnabled == kTrue) {
                // The exclusive-or inverts the leader's lamp against the finish pattern: pattern
                // 15 with leader mask 2 gives 13.
                const int lamps = (st.FinishLightsPattern ^ LeaderLampMask) & 255;
                if (UsbInUse)
                    UsbOutReport[2] = static_cast<uint8_t>(lamps);
                else if (PciRegisterMap)
                    WriteRegister(LeaderRegister, lamps);
                else
                    WriteIsaPlainLamps(lamps);
                FlashingLightsMask = static_cast<int16_t>(FlashingLightsMask & ~PenaltyFlashMask);
                // The flash period goes back from the penalty's to the fuel rate: 4 flashes a
                // second give 250 ms. The lower bound of 1 prevents a division by zero.
                st.FlashPeriodMs =
                    static_cast<int32_t>(RoundToInt(1000.0 / std::max<int>(FuelFlashRate, 1)));
            }
            for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
                // A lane with a start delay gets no power here; step 7 releases it when its own
                // second comes. If it also jumped the start, its delay is added to the penalty's
                // end: a handicap of 10 and an end at 7 give second 17.
                if (st.LaneStartSeconds[lane] != 0 && HandicapAsStartDelay) {
                    if (FalseStartPending[lane] == kTrue && HandicapAsStartDelay == kTrue)
                        st.LaneStartSeconds[lane] = LaneTotalHandicaps[lane] + e;
                    continue;
                }
                TickPowerBox(lane, true);
                if (PowerControlAvailable)
                    WriteLanePower();
                FalseStartPending[lane] = kFalse;
                if (st.PenaltyTextShown[lane] == kTrue) {
                    if (BigScreen)
                        DrawLaneText("       ", lane % 3, lane / 3);
                    else
                        DrawLaneText("        ", lane, 2);
                    st.PenaltyTextShown[lane] = kFalse;
                }
            }
        }
    }

    // 7. Race lanes: timeouts, fuel out, start delays.
    if (SessionType == 0) {
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
            // Skipping finished lanes makes the finishing steps below run once per lane.
            if (LaneFinished[lane])
                continue;
            bool finishedNow = false;
            // The lane times out when its last crossing is older than the limit: at second 200
            // with a limit of 2 minutes, a stamp before second 80 ends it, one at exactly 80 does
            // not. A limit of 0 turns the rule off.
            if (LaneTimeoutMinutes > 0 &&
                st.CrossingStampMs[lane] / 1000.0 <
                    double(st.StatusSeconds) - double(LaneTimeoutMinutes) * 60.0) {
                LaneFinished[lane] = kTrue;
                finishedNow = true;
                if (CrashAndBurnLagLaps == 0) {
                    LaneStateCodes[lane] = 3;
                    LanePositionCodes[lane] = 9;
                    RacePositions[lane] = 9;
                    UpdateLaneDisplay(lane, 5);
                } else if (BigScreen) {
                    DrawLaneText("Timeout", lane % 3, lane / 3);
                } else {
                    DrawLaneText("Timeout", lane, 2);
                }
            }
            // A lane that has just timed out is left alone, so it is not finished twice in one
            // pass. An empty lane without a lap is not finished; its time is stamped again on each
            // status pass until it has one.
            if (!finishedNow && LaneFuelLevels[lane] == 0.0 && st.FuelEnabled == kTrue) {
                LastCrossingTimes[lane] = RaceClockMs / 1000.0;
                st.ElapsedFigures[lane] = StampedTime::Stamp(LastCrossingTimes[lane]);
                if (LapCounts[lane] > 0) {
                    LaneFinished[lane] = kTrue;
                    finishedNow = true;
                    UpdateLaneDisplay(lane, 4);
                    ShowFuelOut(lane);
                }
            }
            if (finishedNow) {
                if (RemovePowerAtFinish)
                    CutLanePower(lane);
                ReleaseFinishedLane(lane);
                CheckAllLanesFinished();
            }
        }
        if (st.StartDelaysPending == kTrue) {
            // Counted afresh on each pass, including lanes without a delay and those released
            // earlier, so the delays are over once the count reaches the lanes in use.
            int released = 0;
            for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
                // Only once the penalty window has ended: a pass before it would
                // start the delay from 0 and release the lane before its penalty ends.
                if (FalseStartPending[lane] == kTrue && !FalseStartPenaltyActive) {
                    // The penalty's end is known only in the pass where step 6 closes the window;
                    // in later passes it is 0. The pending flag is therefore cleared at once, or
                    // the next pass would work out the start again without the penalty.
                    st.LaneStartSeconds[lane] = LaneTotalHandicaps[lane] + penaltyEnd;
                    FalseStartPending[lane] = kFalse;
                }
                if (st.StatusSeconds < st.LaneStartSeconds[lane])
                    continue;
                ++released;
                // The released flag keeps the relay write and the text clearing to a single pass,
                // though the start second stays reached from then on.
                if (st.LaneStartSeconds[lane] != 0 && !st.LaneStartReleased[lane]) {
                    st.LaneStartReleased[lane] = kTrue;
                    // Clearing the lane's bit releases it and leaves the others as they were: for
                    // lane 2, an output of 12 becomes 8.
                    PowerOutputByte = static_cast<int16_t>(PowerOutputByte & ~(1 << lane));
                    if (UsbInUse) {
                        UsbOutReport[7] = static_cast<uint8_t>(PowerOutputByte & 255);
                        WriteUsbReport();
                    } else {
                        WriteRegister(RelayRegister, PowerOutputByte & 255);
                    }
                    if (BigScreen)
                        DrawLaneText("       ", lane % 3, lane / 3);
                    else
                        DrawLaneText("        ", lane, 2);
                    TickPowerBox(lane, true);
                    if (PowerControlAvailable)
                        WriteLanePower();
                }
            }
            if (released == LanesInUse)
                st.StartDelaysPending = kFalse;
        }
    }

    // 8. Timed practice; ends once, at no minutes left.
    if (SessionType == 1) {
        // Whole minutes are taken off, so with a limit of 5 minutes the value is 1 from second 240
        // to 299 and reaches 0 at 300.
        MinutesLeft = PracticeTimeMinutes - ElapsedSeconds / 60;
        ShowMinutesLeft(2);
        AnnounceFinalMinute();
        // The clock test keeps a session that a pause or a finish has already stopped from being
        // completed as well; the phase test keeps the final lap from starting twice.
        if (MinutesLeft <= 0 && !st.FinalLapPhase && ClockRunning == kTrue) {
            if (FormulaOneFinish) {
                StartFinalLap();
            } else {
                CompleteOnTime();
                SessionStateText = "Completed";
                ShowPoleMark();
            }
        }
    }

    // 9. Race by time.
    if (SessionType == 0 && RaceByTime == kTrue && !st.FinalLapPhase) {
        MinutesLeft = RaceTimeMinutes - ElapsedSeconds / 60;
        ShowMinutesLeft(ShowRemainingRowCell());
        AnnounceFinalMinute();
        // The end is judged in seconds, not by the minutes shown. When RunFinishOverrun returns
        // true the race is not completed in this pass, and the test is made again at the next.
        if (st.RaceTimeLimitSeconds - ElapsedSeconds <= 0) {
            if (FormulaOneFinish) {
                StartFinalLap();
            } else if (!RunFinishOverrun()) {
                CompleteOnTime();
                for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
                    ShowFinishPosition(lane);
            }
        }
    }

    // 10 and 11. Timed refresh of the lane fields after a crossing.
    RefreshLaneFieldsAfterCrossing();
}

void Race::StartFinalLap()
{
    // Once set, this keeps the time limits in steps 8 and 9 from acting again, so the session now
    // ends through its lanes finishing.
    st.FinalLapPhase = kTrue;
    DrawInfoLine("Final Lap      ", 9);
    // Lanes without a lap would never cross to finish: they end now.
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        if (!LaneFinished[lane] && LapCounts[lane] == 0)
            FinishLaneByLaps(lane);
    // Needed here because, if no lane has a lap, all have just been finished and no later crossing
    // would end the session.
    CheckAllLanesFinished();
}

// Ends the session for everyone at once without marking lanes as finished. The chequered flag set
// here makes RunSession fill the results and play the finish sound. Power is removed from all
// eight lanes, not just those in use.
void Race::CompleteOnTime()
{
    ClockRunning = kFalse;
    st.FinishLightsPattern = 0;
    WriteLaneLights();
    DrawInfoLine("Completed      ", 9);
    ChequeredFlagShown = kTrue;
    if (RemovePowerAtFinish == kTrue) {
        for (int lane = 0; lane < 8; ++lane)
            TickPowerBox(lane, false);
        AllLanesPowerOff();
    }
}

// Joins the six low lamp bits with the top two bits of the running light, so neither overwrites
// the other: lamps 5 with running light 128 write 133.
void Race::WriteIsaPlainLamps(int lamps)
{
    // The ISA board holds the lamps in the low bits beside the running light.
    WriteRegister(LightRegister, (lamps & 63) | (RunningLightValue & 192));
    st.FlashOn = kFalse;
}

void Race::AnnounceFinalMinute()
{
    // The value stays at 1 for a whole minute of status passes; the flag limits the sound and text
    // to the first of them.
    if (MinutesLeft != 1 || st.FinalMinuteShown)
        return;
    st.FinalMinuteShown = kTrue;
    if (InvertLeaderOnLastLap == kTrue) {
        st.FinishLightsPattern = MaskForLaneCount(LanesInUse);
        WriteLaneLights();
    }
    PlayEventSound(2);
    DrawInfoLine("Final Minute   ", 9);
}

int Race::ShowRemainingRowCell() const
{
    return st.ShowRemainingRow ? 1 : -1;
}

// Stops the clock only when every lane in use has finished; it counts the flags anew, so callers
// can ask after any change to a lane.
void Race::CheckAllLanesFinished()
{
    int finished = 0;
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        if (LaneFinished[lane] == kTrue)
            ++finished;
    if (finished != LanesInUse)
        return;
    ClockRunning = kFalse;
    DrawInfoLine("Completed       ", 9);
    SessionStateText = "Completed";
}

void Race::FinishLane(int lane)
{
    st.LaneFinishedMarks[lane] = kTrue;
    FinishLaneByLaps(lane);
    ShowFinishPosition(lane);
}

// Ends a lane that has fallen too far behind: with a limit of 3, a lane 3 laps down goes on and
// one 4 down is out. A limit below 1 turns the rule off.
void Race::FinishLaneOnLapLimit(int lapsBehind, int lane)
{
    if (CrashAndBurnLagLaps < 1 || lapsBehind <= CrashAndBurnLagLaps)
        return;
    // In this mode the lane is only marked and stays in the race for now; neither its time nor its
    // position is settled here.
    if (CrashStopAtSensor) {
        st.CrashStopPending[lane] = kTrue;
        return;
    }
    // The time spent on the unfinished lap: a clock of 95500 ms and a last crossing at 90.0 s give
    // 5.5 s.
    st.LapTimeAtFinish[lane] = RaceClockMs / 1000.0 - LastCrossingTimes[lane];
    FinishLaneByLaps(lane);
    ShowFinishPosition(lane);
}
