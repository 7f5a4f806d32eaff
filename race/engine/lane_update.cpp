// The per-lane update after a counted lap: the lap bookkeeping (all-laps table, best
// and worst laps, fastest lap, leader laps, distances, gaps, capture buffers) and the
// lane's fields on the normal and the big screen, by field code.
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/rounding.h"
#include "core/session_clock.h"
#include "platform/picture_panel.h"
#include "platform/win_colour.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/screen_rules.h"

#include <cmath>

namespace {
// Turns a lane's new lap into table entries, best and worst laps, leader laps and gaps, and draws
// each result for the chosen screen. UpdateLaneDisplay is the entry and does one field per call,
// so the caller's order of codes matters. Code 3 must run before code 2 if a best lap's sample
// count is to be kept, since code 2 restarts the capture index. It must also run before code 6,
// which clears AwaitingFirstCrossing. Drawing shares the colour and style of one picture, so
// methods put these back after using them.
constexpr int kLapTableRows = 5002;
const QString kSevenBlanks(7, u' ');

// To be asked before the leader is used as an index: the value 10 for no leader lies beyond the
// nine slots of the lane tables.
bool HasLeader(int leader)
{
    return leader >= 0 && leader <= 7;
}
}  // namespace

void Race::UpdateLaneDisplay(int lane, int code)
{
    if (lane < 0 || lane > 7)
        return;
    switch (code) {
    case 2: UpdateLaneCount(lane); break;
    case 3: UpdateLaneLastLap(lane); break;
    case 4:
        if (!BigScreen)
            DrawLaneNumber(LastCrossingTimes[lane], lane, 10, 7, 3);
        break;
    case 5: UpdateLanePosition(lane); break;
    case 6: UpdateLaneGaps(lane); break;
    case 7:
        if (!BigScreen && SessionType == 0)
            DrawLaneNumber(st.LeadLaps[lane], lane, 12, 7, 0);
        break;
    case 8:
        if (!BigScreen && SessionType == 0) {
            ComputeHeatPoints();
            for (int i = 0; i < LanesInUse && i < 8; ++i)
                DrawLaneInteger(HeatPoints[i], i, 14);
        }
        break;
    default: break;
    }
}

// Code 2: lap count, distance and the leader's laps.
void Race::UpdateLaneCount(int lane)
{
    const int column = lane % 3;
    const int row = lane / 3;
    // The seen flag lets each lane add to the count once, and only while reaction times are taken.
    if (!st.FirstCrossingSeen[lane] && st.ReactionTimingOn == kTrue) {
        st.FirstCrossingCount += 1;
        st.FirstCrossingSeen[lane] = kTrue;
    }
    // The next lap's samples start at slot 1, since slot 0 is kept for the number of samples.
    if (ThrottleCaptureEnabled)
        CaptureSampleIndexes[lane] = 1;
    // The factor is divided by 1000 before multiplying: a factor of 12500 and 8 laps give 100.
    RowDistances[lane] = st.LapLengthFactor / 1000.0 * LapCounts[lane];
    st.LaneRedrawPending[lane] = kTrue;
    if (st.FuelEnabled) {
        if (BigScreen)
            RedrawLaneColumn(lane, column, row);
        else
            RedrawLaneColumn(lane, 0, 0);
    }
    const int distanceDecimals = st.PartialLapDisplay ? 2 : 0;
    if (BigScreen) {
        DrawLaneSequenceDistance(lane);
        if (SessionType == 0)
            DrawLaneLapCount(lane);
        StyleLaneByAlert(lane);
        // A manually counted lap shows the override mark in place of whichever primary field is
        // selected.
        if (st.ManualLapFlag[lane])
            DrawOveride(column, row);
        else if (PrimaryViewField == 2)
            DrawLaneNumber(LapCounts[lane], column, row, 7, 0);
        else if (PrimaryViewField == 6)
            DrawLaneNumber(st.LaneDistances[lane], column, row, 7, distanceDecimals);
        // The leader may have been given the alert style above; it is taken off before anything
        // else is drawn.
        if (RacePositions[lane] == 1)
            SetNormalStyle(lane);
        if (st.FewLanesLayout && SecondaryViewField == 2)
            DrawLaneNumber(LapCounts[lane], lane, 1, 7, 0);
    } else {
        DrawLaneNumber(LapCounts[lane], lane, 4, 7, 0);
        if (st.ManualLapFlag[lane]) {
            DrawLaneText("Manual", lane, 5);
            DrawLaneText("Overide", lane, 6);
        }
        if (st.TotalLapsView)
            DrawLaneNumber(st.LaneDistances[lane], lane, 9, 7, distanceDecimals);
        else
            DrawLaneNumber(RowDistances[lane], lane, 9, 7, 1);
    }

    // The leader's laps, in a race.
    if (SessionType != 0 || RacePositions[lane] != 1 || !(LapCounts[lane] > LeaderLapCount))
        return;
    // Reached only when the leading lane has passed the highest count so far. A repeated update,
    // or a new leader on the same lap, therefore neither lowers the count nor repeats the final
    // lap sound.
    LeaderLapCount = static_cast<int32_t>(RoundToInt(LapCounts[lane]));
    LapsToFinish = RaceLengthLaps - LeaderLapCount;
    // With a race length of 50, the leader's 49th lap leaves 1 and starts the final lap signals. A
    // race by time skips them here, as its end does not depend on this number.
    if (LapsToFinish == 1 && !RaceByTime) {
        if (InvertLeaderOnLastLap == kTrue) {
            // Sets the bits of all lanes in use; combined with the leader's mask by exclusive or,
            // as in LightFlasher, this leaves the leader's lamp dark among lit ones.
            st.FinishLightsPattern = MaskForLaneCount(LanesInUse);
            WriteLaneLights();
        }
        PlayEventSound(1);
        DrawInfoLine("Final Lap      ", 9);
    }
    DrawInfoInteger(LeaderLapCount, 2);
    if (BigScreen) {
        Picture1->SetForeColor(Qt::black);
        DrawLaneNumber(LeaderLapCount, 2, 2, 7, 0);
    }
    if (!RaceByTime) {
        DrawInfoInteger(LapsToFinish, 3);
        if (BigScreen && st.ShowRemainingRow)
            DrawLaneNumber(LapsToFinish, 1, 2, 7, 0);
    }
}

void Race::StyleLaneByAlert(int lane)
{
    // The alert style marks the leader on the big screen while it runs.
    if (LaneStateCodes[lane] == 0 && RacePositions[lane] == 1)
        SetAlertStyle(lane);
    else
        SetNormalStyle(lane);
}

void Race::DrawFastestLapRows(int lane)
{
    // Overwrites the value that the caller's test for a new fastest lap compares with, so that
    // test must be done first. The last lap is the best lap at this point, which is why its speed
    // fits the row.
    FastestLapSeconds = BestLapTimes[lane];
    Picture2->SetForeColor(WinColourToQColor(LaneColour(lane, 1)));
    DrawInfoNumber(FastestLapSeconds, 4, 8, 3);
    DrawInfoNumber(SpeedFromLapTime(LastLapTimes[lane]), 5, 8, 1);
    Picture2->SetForeColor(Qt::black);
}

// Code 3: the last lap, the all-laps table, best, worst and fastest laps.
void Race::UpdateLaneLastLap(int lane)
{
    // The first lap after a resume needs no part added for the time before the pause:
    // it is timed from the lane's last crossing on the clock that leaves the pause out
    // (ContinueSession), so that part is in it already.
    const double last = LastLapTimes[lane];
    // Without the first crossing rule, the time up to a lane's first crossing is not a full lap,
    // and must not become a best or worst time.
    const bool firstNotLap = st.AwaitingFirstCrossing[lane] && st.FirstCrossingRule != kTrue;
    // A lap the timing could not see whole is kept in the table as counted, but is
    // never a figure: no best, worst or fastest lap, no record, no captured lap.
    const bool unsure = st.LastLapUnsure[lane];
    // The mark is written for sure laps too, and even when lap times are not stored, so a reused
    // row does not keep an old mark.
    if (LapCounts[lane] < 5000) {
        const int64_t row = RoundToInt(LapCounts[lane]);
        if (row >= 0 && row < kLapTableRows)
            st.LapUnsureTable[row][lane] = unsure;
    }
    if (LapTimeStorage && LapCounts[lane] < 5000) {
        const int64_t row = RoundToInt(LapCounts[lane]);
        // Rounding can lift a count of 4999.7 to row 5000, which still fits in the 5002 rows; the
        // test also stops a negative row.
        if (row >= 0 && row < kLapTableRows) {
            if (firstNotLap) {
                // The added 6000 sets this row apart from real laps: 4.2 seconds is stored as
                // 6004.2. It is kept out of the worst lap as well.
                st.LapTimeTable[row][lane] = last + 6000;
            } else {
                st.LapTimeTable[row][lane] = last;
                if (last > st.WorstLapTimes[lane] && !unsure)
                    st.WorstLapTimes[lane] = last;
            }
        }
    }
    // An equal time is no new best, so the number of the earlier lap stands.
    const bool newBest = last < BestLapTimes[lane] && !firstNotLap && !unsure;
    if (newBest) {
        BestLapTimes[lane] = last;
        BestLapNumbers[lane] = LapCounts[lane];
        if (ThrottleCaptureEnabled == kTrue && lane < int(CaptureSamplesA.size()) &&
            lane < int(CaptureSamplesB.size())) {
            // The buffer just filled holds the best lap's samples. It is frozen by switching the
            // sampler to the other one, with its sample count put in slot 0; the 0 in the other's
            // slot 0 marks it as having no finished lap. A lap that is no best does not switch, so
            // its samples are overwritten by the next lap.
            const int16_t taken = static_cast<int16_t>(CaptureSampleIndexes[lane]);
            if (CaptureBufferSelect[lane]) {
                CaptureBufferSelect[lane] = kFalse;
                CaptureSamplesB[lane][0] = taken;
                CaptureSamplesA[lane][0] = 0;
            } else {
                CaptureBufferSelect[lane] = kTrue;
                CaptureSamplesA[lane][0] = taken;
                CaptureSamplesB[lane][0] = 0;
            }
        }
    }
    // Decided before any drawing, because DrawFastestLapRows replaces the time compared here.
    const bool newFastest = newBest && BestLapTimes[lane] < FastestLapSeconds;

    if (!BigScreen) {
        DrawLaneText(LastLapFieldText(lane, last, 3), lane, 5);
        DrawLaneFigure(LastLapSpeed(lane, last), lane, 6, 1);
        if (newBest) {
            DrawLaneNumber(BestLapTimes[lane], lane, 7, 7, 3);
            if (!st.TotalLapsView)
                DrawLaneNumber(SpeedFromLapTime(last), lane, 8, 7, 1);
            if (newFastest)
                DrawFastestLapRows(lane);
        }
        // The normal screen is done with the flag now. On the big screen it stays set, as the
        // position update still reads it, and the gap update clears it.
        st.AwaitingFirstCrossing[lane] = kFalse;
        return;
    }

    const int column = lane % 3;
    const int row = lane / 3;
    DrawLaneLastLapLarge(lane);
    StyleLaneByAlert(lane);
    if (!LaneFinished[lane]) {
        if (PrimaryViewField == 0)
            DrawLaneText(LastLapFieldText(lane, last, 3), column, row);
        if (st.FewLanesLayout && SecondaryViewField == 0) {
            // The secondary field is drawn in the normal style, then the lane's own style is set
            // again for the primary field.
            SetNormalStyle(lane);
            DrawLaneText(LastLapFieldText(lane, last, 3), lane, 1);
            StyleLaneByAlert(lane);
        }
        // Laps of half a second or less show no speed, as dividing by so short a time gives a
        // meaningless figure.
        if (last > 0.5) {
            if (PrimaryViewField == 5 && !st.FuelEnabled)
                DrawLaneFigure(LastLapSpeed(lane, last), column, row, 1);
            if (st.FewLanesLayout && SecondaryViewField == 4 && !st.FuelEnabled) {
                SetNormalStyle(lane);
                DrawLaneFigure(LastLapSpeed(lane, last), lane, 1, 1);
                StyleLaneByAlert(lane);
            }
        }
    }
    if (newBest) {
        if (SessionType == 1)
            DrawLaneBestLap(lane);
        if (PrimaryViewField == 1)
            DrawLaneNumber(BestLapTimes[lane], column, row, 7, 3);
        if (newFastest) {
            DrawFastestLapRows(lane);
            if (SessionType == 1) {
                if (st.ShowRemainingRow)
                    DrawLaneNumber(BestLapTimes[lane], 1, 2, 7, 3);
                if (st.ShowFastestRow)
                    DrawLaneNumber(SpeedFromLapTime(last) * 10, 0, 2, 7, 1);
            } else if (SessionType == 0) {
                SetNormalStyle(lane);
                if (st.ShowFastestRow)
                    DrawLaneNumber(BestLapTimes[lane], 0, 2, 7, 3);
            }
        }
    }
    // Ends the leader's alert style, so it does not carry over to the next drawing.
    if (RacePositions[lane] == 1)
        SetNormalStyle(lane);
    if (st.FewLanesLayout && SecondaryViewField == 1 && BestLapTimes[lane] < 500)
        DrawLaneNumber(BestLapTimes[lane], lane, 1, 7, 3);
}

// Code 5: the lane's race position (or "Timeout").
void Race::UpdateLanePosition(int lane)
{
    if (!BigScreen) {
        // A lane with a state code shows "Timeout" instead of its position, even if that position
        // is first.
        if (LaneStateCodes[lane] != 0) {
            DrawLaneText("Timeout", lane, 2);
            return;
        }
        Picture1->SetForeColor(RacePositions[lane] == 1 ? QColor(255, 0, 0) : QColor(Qt::black));
        DrawLaneInteger(RacePositions[lane], lane, 2);
        Picture1->SetForeColor(Qt::black);
        return;
    }
    const int column = lane % 3;
    const int row = lane / 3;
    ShowLaneField(lane);
    if (LaneStateCodes[lane] != 0) {
        DrawLaneText("Timeout", column, row);
        return;
    }
    StyleLaneByAlert(lane);
    if (st.ManualLapFlag[lane]) {
        DrawOveride(column, row);
        return;
    }
    const double last = LastLapTimes[lane];
    switch (PrimaryViewField) {
    case 0: DrawLaneText(LastLapFieldText(lane, last, 3), column, row); break;
    case 1:
        // The best lap is left out while the lane still waits for a first crossing that is no lap,
        // and also when no best time is stored.
        if (!st.AwaitingFirstCrossing[lane] || st.FirstCrossingRule == kTrue)
            if (const std::optional<double> best = MaybeTime::FromStored(BestLapTimes[lane]).Seconds())
                DrawLaneNumber(*best, column, row, 7, 3);
        break;
    case 2: DrawLaneNumber(LapCounts[lane], column, row, 7, 0); break;
    case 4: DrawLaneInteger(RacePositions[lane], column, row); break;
    case 5:
        if (!st.FuelEnabled)
            DrawLaneFigure(LastLapSpeed(lane, last), column, row, 1);
        break;
    default: break;
    }
    if (st.FewLanesLayout && SecondaryViewField == 3) {
        StyleLaneByAlert(lane);
        DrawLaneInteger(RacePositions[lane], lane, 1);
    }
    if (RacePositions[lane] == 1)
        SetNormalStyle(lane);
}

// Code 6: the gaps to the leader. With no leader nothing is drawn or finished.
void Race::UpdateLaneGaps(int lane)
{
    st.AwaitingFirstCrossing[lane] = kFalse;
    const int leader = st.LeaderLane;
    const bool race = SessionType == 0;
    if (BigScreen) {
        if (PrimaryViewField == 3) {
            DrawLaneGapsToLeader(lane);
            return;
        }
        // On the big screen without the gap field, this pass only serves the lap limit. It runs on
        // the leader's own update, as that is when the others fall a lap further behind.
        if (CrashAndBurnLagLaps < 1 || !race || leader != lane)
            return;
        st.LaneGapTexts[leader] = "0";
        for (int i = 0; i < LanesInUse && i < 8; ++i) {
            // Positions 0 and 9 take no part in the gaps, here as on the normal screen.
            if (i == leader || RacePositions[i] == 0 || RacePositions[i] == 9)
                continue;
            if (LapCounts[leader] == LapCounts[i])
                continue;
            const double behind = LapCounts[leader] - LapCounts[i];
            st.LapsBehindLeader[i] = behind;
            st.LaneGapTexts[i] = ShortestNumber(behind);
            // With the leader on 20 laps and this lane on 17, the limit check gets 3. A lag of one
            // lap or less is never passed on.
            if (behind > 1)
                FinishLaneOnLapLimit(static_cast<int>(RoundToInt(behind)), i);
        }
        return;
    }
    if (!HasLeader(leader))
        return;
    const bool practice = SessionType == 1;
    // The leader's crossing changes the gap of every other lane, so all are gone through; any
    // other lane's crossing changes just its own.
    if (leader == lane) {
        for (int i = 0; i < LanesInUse && i < 8; ++i) {
            if (RacePositions[i] == 0 || i == leader || RacePositions[i] == 9) {
                DrawLaneText(kSevenBlanks, i, 11);
            } else if (practice) {
                const std::optional<double> gap = BestLapGap(i, leader);
                // A missing gap is stored as a fixed value, so the comparison below also works for
                // it and redraws the field only on a change.
                st.LapsBehindLeader[i] = gap.value_or(kNoGapShown);
                if (st.LapsBehindLeader[i] != st.ShownLapsBehind[i]) {
                    DrawLaneFigure(gap, i, 11, 3);
                    st.ShownLapsBehind[i] = st.LapsBehindLeader[i];
                }
            } else if (LapCounts[leader] != LapCounts[i]) {
                const double behind = LapCounts[leader] - LapCounts[i];
                // LapsBehindLeader changes its unit: laps here, but seconds when the lap counts
                // are equal, and best lap difference in practice. Readers must know which case
                // applied.
                st.LapsBehindLeader[i] = behind;
                st.LaneGapTexts[i] = LapGapWords(behind);
                if (behind > 1)
                    FinishLaneOnLapLimit(static_cast<int>(RoundToInt(behind)), i);
                DrawLaneText(LapGapText(behind), i, 11);
            } else {
                // Taken without sign, since on the leader's own update either crossing may be the
                // later one.
                const double gap = std::fabs(LastCrossingTimes[leader] - LastCrossingTimes[i]);
                st.LapsBehindLeader[i] = gap;
                DrawLaneLag(i, leader, gap);
            }
        }
        return;
    }
    if (practice) {
        // Same rule as in the leader's pass, for this lane alone.
        const std::optional<double> gap = BestLapGap(lane, leader);
        st.LapsBehindLeader[lane] = gap.value_or(kNoGapShown);
        if (st.LapsBehindLeader[lane] != st.ShownLapsBehind[lane]) {
            DrawLaneFigure(gap, lane, 11, 3);
            st.ShownLapsBehind[lane] = st.LapsBehindLeader[lane];
        }
    } else if (LapCounts[leader] != LapCounts[lane]) {
        const double behind = LapCounts[leader] - LapCounts[lane];
        st.LapsBehindLeader[lane] = behind;
        st.LaneGapTexts[lane] = LapGapWords(behind);
        DrawLaneText(LapGapText(behind), lane, 11);
    } else if (st.ManualLapFlag[lane]) {
        // With a manual lap on the leader's lap count, the gap is set to 0 and left blank rather
        // than worked out from crossing times.
        st.LapsBehindLeader[lane] = 0;
        DrawLaneText(kSevenBlanks, lane, 11);
    } else {
        const double gap = LastCrossingTimes[lane] - LastCrossingTimes[leader];
        st.LapsBehindLeader[lane] = gap;
        DrawLaneLag(lane, leader, gap);
    }
}

void Race::DrawLaneLag(int lane, int leader, double gap)
{
    // The gap between two crossings is as far off as the later of the two stamps may
    // be, and a lap off where a stop may have cost either lane a crossing: marked then.
    const uint8_t lost = st.TimingStopsSeen.LostLanes();
    // This difference is used for its doubt only; the number drawn is the gap passed in. For lane
    // 2 behind leader 0 the two bits make 5, so a crossing lost in either lane marks the gap.
    const StampedTime lag = (st.ElapsedFigures[lane] - st.ElapsedFigures[leader])
                                .WithLostCrossing(lost & ((1u << lane) | (1u << leader)));
    if (lag.IsSetAside())
        DrawLaneText(PadBlanks(QStringLiteral("?"), 8), lane, 11);
    else
        DrawLaneNumber(gap, lane, 11, 7, 3);
}

void Race::StoreLapTimeAtStop()
{
    // Time run since each lane's last crossing: a stop at 65000 ms after a crossing at 61.2
    // seconds gives 3.8. StopClockMs must be set before the call.
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        st.LapTimeAtStop[lane] = st.StopClockMs / 1000.0 - LastCrossingTimes[lane];
}
