// Lane sensing and lap recognition: the sensor byte of the three boards turned into
// stamped crossings, counted laps, lap times and the lock-out of each lane.
#include "core/rounding.h"
#include "core/session_clock.h"
#include "platform/keystate.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/board_owner.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <algorithm>

namespace {
int16_t LaneBit(int lane)
{
    return static_cast<int16_t>(1 << lane);
}

// The analogue value the module reports for the lane named in the status byte.
void TakeUsbAnalogue()
{
    if (UsbInReport.size() < 4 || !(UsbInReport[2] & 0x80))
        return;
    const int lane = UsbInReport[2] & 0x0F;
    if (lane >= 1 && lane <= 8)
        LaneSensorValues[lane - 1] = UsbInReport[3];
}
}  // namespace

bool Race::ReadUsbReportAlive()
{
    UsbTimedOut = kFalse;
    ReadUsbReport();
    if (USB_Exit()) {
        CloseAfterLinkLoss();
        return false;
    }
    return true;
}

int16_t Race::ReadLaneSensors()
{
    // After a lost link nothing is read again (one message, one close).
    if (UsbInUse && !InterfaceBusy)
        return st.SensorByte;
    // While the loop judges at a standing clock, the owner queues every crossing: a
    // read from a drawing has nothing to stamp and must not move the clock.
    if (st.ClockStanding && OwnerKeepsLatches()) {
        LapOwnerOfSession()->SetLanesSeen(uint8_t(LanesInUseMask & 255));
        return st.SensorByte;
    }
    ElapsedMilliseconds();
    uint8_t value = 255;
    // With an owner thread on the board, the reading it took last, with when each
    // sensor bit took its value.
    std::optional<SensorReading> owned;
    if (UsbInUse) {
        if (!ReadUsbReportAlive())
            return st.SensorByte;
        TakeUsbAnalogue();
        std::optional<uint8_t> first = UsbValidSensorBits(UsbInReport);
        std::optional<uint8_t> second;
        if (!first) {
            if (!ReadUsbReportAlive())
                return st.SensorByte;
            TakeUsbAnalogue();
            second = UsbValidSensorBits(UsbInReport);
        }
        // A read waits until the module's report comes: what it shows is stamped
        // when it came.
        ElapsedMilliseconds();
        value = UsbSensorValue(first, second, SensorReadPurpose::Stamp);
        // Once the module's owner keeps the latches, it queues the crossings with the
        // stamps of the reports that showed them: this report only shows the present
        // state of the sensors.
        if (usbOwner_ && usbOwner_->WatchingLaps()) {
            usbOwner_->SetLanesSeen(uint8_t(LanesInUseMask & 255));
            st.SensorByte = MaskedSensorByte(value, LanesInUseMask);
            return st.SensorByte;
        }
    } else if (boardOwner_) {
        owned = boardOwner_->Latest();
        ElapsedMilliseconds();
        value = CardSensorValue(owned->byte ? RegisterValue(*owned->byte) : RegisterValue(),
                                PciRegisterMap != kFalse, SensorReadPurpose::Stamp);
        // Once the owner keeps the latches, it queues the crossings with their
        // stamps itself: the byte is only the present state of the sensors.
        if (boardOwner_->WatchingLaps()) {
            boardOwner_->SetLanesSeen(uint8_t(LanesInUseMask & 255));
            st.SensorByte = MaskedSensorByte(value, LanesInUseMask);
            return st.SensorByte;
        }
    } else {
        value = CardSensorValue(ReadRegister(TriggerRegister), PciRegisterMap != kFalse,
                                SensorReadPurpose::Stamp);
    }
    st.SensorByte = MaskedSensorByte(value, LanesInUseMask);
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        if (st.SensorByte & LaneBit(i))
            continue;
        if (st.ManualLapFlag[i] || !st.CrossingStamped[i]) {
            const bool newCar = !st.CrossingStamped[i];
            if (newCar)
                st.LastStampMs = RaceClockMs;
            st.CrossingStamped[i] = kTrue;
            // The owner's stamp of a new car is its first read that saw it.
            st.CrossingStampMs[i] =
                owned ? SessionMsAt(newCar ? owned->since[i] : owned->readCount) : RaceClockMs;
        }
    }
    return st.SensorByte;
}

std::optional<int16_t> Race::ReadRearmSensorByte()
{
    uint8_t value = 0;
    if (UsbInUse) {
        if (!InterfaceBusy || !ReadUsbReportAlive())
            return std::nullopt;
        std::optional<uint8_t> first = UsbValidSensorBits(UsbInReport);
        std::optional<uint8_t> second;
        if (!first) {
            if (!ReadUsbReportAlive())
                return std::nullopt;
            second = UsbValidSensorBits(UsbInReport);
        }
        value = UsbSensorValue(first, second, SensorReadPurpose::Rearm);
    } else {
        value = CardSensorValue(ReadRegister(TriggerRegister), PciRegisterMap != kFalse,
                                SensorReadPurpose::Rearm);
    }
    return MaskedSensorByte(value, LanesInUseMask);
}

void Race::ResetLaneChannel(int lane)
{
    if (UsbInUse) {
        UsbOutReport[1] = static_cast<uint8_t>(LaneBit(lane));
        WriteUsbReport();
        UsbOutReport[1] = 0;
        WriteUsbReport();
    } else {
        ClearRegister(lane);
    }
}

void Race::FinishLaneByLaps(int lane)
{
    LaneCompleted[lane] = kTrue;
    LaneFinished[lane] = kTrue;
    if (RemovePowerAtFinish)
        CutLanePower(lane);
    ReleaseFinishedLane(lane);
}

void Race::ShowLaneFinish(int lane, bool mark)
{
    if (mark)
        ShowFinishMark(lane);
    else
        ShowFinishPosition(lane);
}

void Race::UpdatePositionsAfterLap(int lane)
{
    if (SessionType == 0) {
        LiveRacePosition(lane);
        if (st.TotalLapsView)
            LiveRelativePosition(lane);
    } else if (SessionType == 1) {
        RankPracticeByBestLap(lane);
    }
    if (RacePositions[lane] == 1) {
        st.LeadLaps[lane] += 1;
        if (st.LeadLaps[lane] > st.MostLeadLaps)
            st.MostLeadLaps = st.LeadLaps[lane];
    }
    UpdateLaneDisplay(lane, 2);
    if (SessionType != 2)
        UpdateLaneDisplay(lane, 6);
    UpdateLaneDisplay(lane, 7);
    UpdateLaneDisplay(lane, 8);
}

bool Race::ApplyRaceFinishRules(int lane)
{
    if (LapCounts[lane] == RaceLengthLaps && !RaceByTime) {
        FinishLaneByLaps(lane);
        // The first finisher takes the chequered flag.
        ShowLaneFinish(lane, !ChequeredFlagShown);
    } else if (FormulaOneFinish && ChequeredFlagShown) {
        FinishLaneByLaps(lane);
        ShowFinishPosition(lane);
    } else if (st.FinalLapPhase) {
        FinishLaneByLaps(lane);
        ShowLaneFinish(lane, RacePositions[lane] == 1);
    } else {
        return false;
    }
    return true;
}

void Race::ApplyPendingLaneRules(int lane)
{
    if (st.LanePowerCutPending[lane]) {
        st.CutAtCrossing[lane] = kTrue;
        StopGoCutLane(lane);
    }
    if (st.CrashStopPending[lane])
        FinishLane(lane);
}

void Race::TakeCrossing(int i)
{
    SensorLatched[i] = kTrue;
    CrossingSeen = kTrue;
    if (LaneFinished[i])
        return;
    if (UncountedCrossings[i] != 0) {
        if (UncountedCrossings[i] > 0)
            --UncountedCrossings[i];
        HandleFirstCrossing(i);
        // A crossing that ends no lap ends none that a stop may have cost a crossing.
        st.TimingStopsSeen.EndLostLap(i, false);
        if (st.LanePowerCutPending[i]) {
            st.CutAtCrossing[i] = kTrue;
            StopGoCutLane(i);
        }
        st.PreviousCrossingDoubtMicros[i] = st.CrossingOwnDoubtMicros[i];
        LapDeadlines[i] = DeadlineAfter(CrossingLate(i) ? st.CrossingEarliestMs[i] : st.CrossingStampMs[i],
                                        MinLapTenthsMs);
        return;
    }
    st.ManualLapFlag[i] = kFalse;
    LapCounts[i] += 1;
    st.LaneDistances[i] = BaseLaps[i] + LapCounts[i];
    CaptureLapTime(i);
    UpdateLaneDisplay(i, 3);
    UpdateLaneDisplay(i, 4);
    UpdatePositionsAfterLap(i);
    if (SessionType == 1) {
        if (st.FinalLapPhase) {
            FinishLaneByLaps(i);
            ShowLaneFinish(i, RacePositions[i] == 1);
        }
    } else if (SessionType == 0) {
        ApplyRaceFinishRules(i);
    }
    ApplyPendingLaneRules(i);
}

bool Race::OwnerKeepsLatches() const
{
    const LapOwner* owner = LapOwnerOfSession();
    return owner && owner->WatchingLaps();
}

Race::StandingClock::StandingClock(Race& race, int32_t clockMs)
    : race_(race), wasStanding_(race.st.ClockStanding)
{
    RaceClockMs = clockMs;
    if (race.OwnerKeepsLatches())
        race.st.ClockStanding = true;
}

Race::StandingClock::~StandingClock()
{
    race_.st.ClockStanding = wasStanding_;
}

void Race::ApplyTimeRulesBefore(int32_t stampMs)
{
    // The end of the pass after the previous crossing taken here, at its stamp (the
    // clock still stands there).
    if (CrossingSeen && ChequeredFlagShown) {
        StandingClock at(*this, RaceClockMs);
        CheckAllLanesFinished();
    }
    // Every time rule due before the stamp, at the moment a loop that was never held
    // would have applied it: the delayed pause at its deadline, each status pass at
    // the first millisecond past its second.
    while (ClockRunning == kTrue && InterfaceBusy) {
        int32_t dueMs = st.NextStatusMs + 1;
        if (SessionType == 0 && st.PausePending)
            dueMs = std::min(dueMs, st.PauseDeadlineMs);
        if (dueMs >= stampMs)
            return;
        StandingClock at(*this, dueMs);
        UpdateSessionStatus();
    }
}

void Race::TakeOwnerEvents()
{
    // Every crossing and re-arm the owner saw, in the order it saw them, each as the
    // loop would have taken it at once: the time rules due before a crossing are
    // applied first, and the crossing is judged with the clock at its stamp, so a loop
    // held for seconds ends the session as one never held. A crossing after the end
    // of the session (time up, a pause, every lane finished) is not taken.
    LapOwner* owner = LapOwnerOfSession();
    const int32_t passClockMs = RaceClockMs;
    LaneEvent e;
    while (InterfaceBusy && ClockRunning == kTrue && owner->TakeEvent(e)) {
        if (e.kind == LaneEvent::Kind::Stopped) {
            NoteTimingStop(e);
            continue;
        }
        const int i = e.lane;
        if (i < 0 || i >= LanesInUse || i >= 8)
            continue;
        if (e.kind == LaneEvent::Kind::Rearmed) {
            SensorLatched[i] = kFalse;
            st.CrossingStamped[i] = kFalse;
            continue;
        }
        // A lane released from the race at its finish is not seen.
        if (!(LanesInUseMask & LaneBit(i)))
            continue;
        const int32_t stampMs = SessionMsAt(e.count);
        ApplyTimeRulesBefore(stampMs);
        if (ClockRunning != kTrue || !InterfaceBusy)
            break;
        st.CrossingStamped[i] = kTrue;
        st.CrossingStampMs[i] = stampMs;
        st.LastStampMs = passClockMs;
        if (st.ManualLapFlag[i] || !SensorLatched[i]) {
            StandingClock at(*this, stampMs);
            st.CrossingDoubtMicros[i] = e.doubtMicros;
            st.CrossingOwnDoubtMicros[i] = std::min(e.ownDoubtMicros, e.doubtMicros);
            st.CrossingEarliestMs[i] = CrossingLate(i) ? SessionMsAt(e.after) : stampMs;
            // A crossing in too much doubt leaves both laps it bounds marked.
            if (!StampedTime::Stamp(stampMs / 1000.0, e.doubtMicros).IsFigure())
                NoteUnsureCrossing(i, e);
            TakeCrossing(i);
            st.CrossingDoubtMicros[i] = 0;
            st.CrossingOwnDoubtMicros[i] = 0;
        }
    }
    // A session that ended here ended at the moment judged last; otherwise the rest of
    // the pass goes on at the clock it read.
    if (ClockRunning == kTrue && CrossingSeen && ChequeredFlagShown) {
        StandingClock at(*this, RaceClockMs);
        CheckAllLanesFinished();
    }
    if (ClockRunning == kTrue)
        RaceClockMs = passClockMs;
    else
        st.RunEndedInQueue = true;
    ShowDueTimingStopNotice();
}

void Race::ProcessLatchedLanes()
{
    if (OwnerKeepsLatches()) {
        TakeOwnerEvents();
        return;
    }
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        if (!st.CrossingStamped[i])
            continue;
        const int16_t bit = LaneBit(i);
        if (st.ManualLapFlag[i] || !SensorLatched[i]) {
            TakeCrossing(i);
            continue;
        }
        // Latched: re-arm once the deadline has passed and the sensor reads clear.
        if (LapDeadlineAhead(i))
            continue;
        ResetLaneChannel(i);
        const std::optional<int16_t> byte = ReadRearmSensorByte();
        if (!byte)
            return;
        if (*byte & bit) {
            SensorLatched[i] = kFalse;
            st.CrossingStamped[i] = kFalse;
        } else {
            LapDeadlines[i] += LockoutExtension;
        }
    }
}

bool Race::CrossingLate(int lane) const
{
    return st.CrossingDoubtMicros[lane] > kHoldMicros;
}

void Race::CaptureLapTime(int lane)
{
    LastCrossingTimes[lane] = st.CrossingStampMs[lane] / 1000.0;
    // The go to this crossing: as late as its stamp may be.
    st.ElapsedFigures[lane] = StampedTime::Stamp(LastCrossingTimes[lane], st.CrossingDoubtMicros[lane]);
    LastLapTimes[lane] = (st.CrossingStampMs[lane] - st.PreviousCrossingMs[lane]) / 1000.0;
    // A lap is as far off as the later of its two stamps may be; one across a stop that
    // may have cost the lane a crossing may hold two laps, whatever its stamps: counted
    // as one, but no figure.
    const bool mayHoldTwo = st.TimingStopsSeen.EndLostLap(lane, true);
    const StampedTime lap = (StampedTime::Stamp(st.CrossingStampMs[lane] / 1000.0, st.CrossingDoubtMicros[lane]) -
                             StampedTime::Stamp(st.PreviousCrossingMs[lane] / 1000.0,
                                                st.PreviousCrossingDoubtMicros[lane]))
                                .WithLostCrossing(mayHoldTwo);
    st.PreviousCrossingMs[lane] = st.CrossingStampMs[lane];
    st.LastLapDoubtMicros[lane] = lap.DoubtMicros();
    st.LastLapUnsure[lane] = !lap.IsFigure();
    if (mayHoldTwo)
        st.TimingStopNoticeDue = true;
    if (!st.LastLapUnsure[lane])
        st.TimingStopsSeen.NoteFigureDoubt(st.LastLapDoubtMicros[lane]);
    // The next lap begins at this crossing's own stamp: a late stamp's doubt that this
    // crossing holds only as it came within that stamp's lock-out ends with this lap.
    st.PreviousCrossingDoubtMicros[lane] = st.CrossingOwnDoubtMicros[lane];
    // The lock-out counts from the earliest moment the crossing can have happened.
    LapDeadlines[lane] = DeadlineAfter(CrossingLate(lane) ? st.CrossingEarliestMs[lane] : st.CrossingStampMs[lane],
                                       MinLapTenthsMs);
}

void Race::NoteTimingStop(const LaneEvent& stop)
{
    // The owner judged which lanes' latches could have lost a crossing in it, from how
    // each stood as it stopped reading. The lap of each such lane across it, up to the
    // lane's next crossing taken, may hold two: it is marked (CaptureLapTime).
    st.TimingStopsSeen.Note(stop.after, SessionMsAt(stop.after), stop.doubtMicros);
    if (st.TimingStopsSeen.AddLost(stop.after, uint8_t(stop.mayHaveLost & LanesInUseMask & 255)))
        st.TimingStopNoticeDue = true;
}

void Race::NoteUnsureCrossing(int lane, const LaneEvent& crossing)
{
    // The stop the crossing's doubt comes from, as the owner names it: the latest stop
    // within its span, or, for a crossing in doubt only as it came within the lock-out
    // of a late stamp, that stamp's stop. Where the span is long over two reads with no
    // long gap between any two, it is a stop of its own. The stop is as long as the
    // doubt of the laps across it.
    st.TimingStopsSeen.Note(crossing.stopFrom, SessionMsAt(crossing.stopFrom), crossing.doubtMicros);
    if (st.TimingStopsSeen.AddMarked(crossing.stopFrom, lane, crossing.doubtMicros))
        st.TimingStopNoticeDue = true;
}

void Race::SetLapDeadline(int lane)
{
    LapDeadlines[lane] = static_cast<int32_t>(int64_t(RaceClockMs) * 10 + MinLapTenthsMs);
}

void Race::SetShortLapDeadline(int lane)
{
    LapDeadlines[lane] = static_cast<int32_t>(int64_t(RaceClockMs) * 10 + 5000);
}

int16_t Race::LapDeadlineAhead(int lane)
{
    return DeadlineAhead(RaceClockMs, LapDeadlines[lane]) ? 1 : 0;
}

void Race::ClearUsbSensors()
{
    for (int attempt = 0; attempt <= 10; ++attempt) {
        PumpPendingEvents();
        if (UsbSensorsClear())
            return;
        for (int i = 0; i < LanesInUse && i < 8; ++i) {
            ResetLaneChannel(i);
            SensorLatched[i] = kFalse;
            st.CrossingStamped[i] = kFalse;
        }
    }
}

bool Race::UsbSensorsClear()
{
    ReadUsbReport();
    std::optional<uint8_t> bits = UsbValidSensorBits(UsbInReport);
    if (!bits) {
        ReadUsbReport();
        bits = UsbValidSensorBits(UsbInReport);
    }
    // An unreadable module shows a car on lane 1, so it never counts as clear.
    const uint8_t raw = bits ? *bits : 1;
    return ((raw ^ 255) | ((LanesInUseMask ^ 255) & 255)) == 255;
}
