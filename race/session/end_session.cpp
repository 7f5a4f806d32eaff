// The end of a session: the results screen, the idle controls, the heat pointer of a
// running sequence, the totals, the lap-times file and the countdown to the next heat;
// and the writers of the results grid's columns.
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/session/results_rules.h"
#include "sequences/sequence_model.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr const char* kNineBlanks = "         ";

// Bounded to 8 because the loops index the per-lane tables with it.
int LanesShown()
{
    return std::clamp<int>(LanesInUse, 0, 8);
}

}  // namespace

// Moves the grid's current cell and leaves it there, so code that writes at the current cell, such
// as WritePositionWord, needs row and column set again first.
void Race::SetResultCell(int row, int column, const QString& text)
{
    disp_box->SetRow(row);
    disp_box->SetCol(column);
    WriteGridCell(disp_box, row, column, text);
}

// The order matters: the columns are first filled from the figures as the session left them, then
// averages are retaken, partial laps may change LapCounts, and only after that are the sequence
// totals, the places, the whole grid and the lap-times file done. Calling it for a heat that never
// started ends early, after the controls are back.
void Race::EndSession()
{
    // 1
    ResetHeadingsAfterRun();
    speedav->setText(MetricUnits == kTrue ? "Av Speed (KPH)" : "Av Speed (MPH)");
    Lap_Lable->setText("Av Lap Time");
    Lap_Lable->repaint();
    // 2, 3
    if (SessionType == 0)
        Scores->setEnabled(true);
    Editcom->setEnabled(true);
    if (HeatNumber == 100)
        Exitbox->setEnabled(true);
    Printbox->setEnabled(true);
    // 4
    if (BigScreen == kTrue)
        LayoutResultsGrid();
    if (BigElapsedTimeEnabled == kTrue)
        Picture3->hide();
    // 5, 6
    ShowPoleMark();
    RaceFrame->hide();
    // 7
    if (SequencePending == kTrue) {
        seqcontrols->show();
        // Only a session not yet stored moves the sequence on; for a stored one HeatNumber and the
        // button texts stay as they are.
        if (SessionStored == 0) {
            st.HeatResultsStored = kFalse;
            rerunbox->setEnabled(st.HeatStartedFromSequence == 0);
            abortbox->setEnabled(true);
            runbox->setText("Continue");
            // With HeatStartedFromSequence at 0 and 6 heats, the end of heat 6 completes the
            // sequence and leaves HeatNumber at 6, while the end of heat 5 moves it to 6 if
            // SequenceMode is 0.
            if (HeatNumber == HeatCount && st.HeatStartedFromSequence == 0) {
                SequenceComplete = kTrue;
                runbox->setEnabled(false);
                runbox->setText("Complete");
                storeallbox->setEnabled(true);
                repaint();
            } else if (st.SequenceMode == 0) {
                HeatNumber = static_cast<int16_t>(HeatNumber + 1);
            }
        }
    } else {
        racecontrol->show();
        st.KeyPreview = true;
    }
    // 8
    Exitbox->show();
    Printbox->show();
    Editcom->show();
    // 9
    if (PowerControlAvailable == kTrue) {
        EnablePowerControls();
        if (LeavePowerOffAtCompletion == 0 && RemovePowerAtFinish == kTrue) {
            for (int lane = 1; lane <= 8; ++lane)
                PowerBoxOf(lane)->setChecked(true);
            allpower->setChecked(true);
        }
    }
    // 10: a loaded heat abandoned before its start has no results.
    if (RaceFrame->title() == "Next Heat") {
        Homebox->show();
        // Leaving here also skips the sequence totals, the lap-times file and the countdown.
        return;
    }
    // 11
    FillTotalsColumn();
    FillPositionsColumn(LanesInUse, 0);
    // 12
    for (int i = 0; i < LanesShown(); ++i) {
        st.LanePowerCut[i] = kFalse;
        if (BigScreen == kTrue) {
            SetResultCell(1, i, RowDrivers[i]);
            SetResultCell(3, i, RowCars[i]);
        }
        if (LapCounts[i] != 0) {
            // The go to the last counted crossing, over the laps.
            TakeAverageLap(i);
            // Replaces the average that FillPositionsColumn wrote before TakeAverageLap took it
            // anew.
            SetResultCell(5, i, StampedTimeText(st.AverageFigures[i], u"0.000", "-"));
            if (const std::optional<double> average = st.AverageFigures[i].ToMaybeTime().Seconds()) {
                // An average of 0.5 seconds or less gives no new speed; row 6 then keeps what
                // FillPositionsColumn wrote.
                if (*average > 0.5)
                    SetResultCell(6, i, FormatPattern(SpeedFromLapTime(*average), u"0.0"));
            } else {
                SetResultCell(6, i, "-");
            }
        } else {
            // No lap: no average either (the no-value, not the last session's).
            RowAverageTimes[i] = kNoTimeSeconds;
            st.AverageFigures[i] = StampedTime();
            // FillPositionsColumn skips lanes without laps, so without these blanks the cells
            // could keep values of an earlier session.
            for (int row : {9, 2, 4, 5, 6})
                SetResultCell(row, i, kNineBlanks);
            RacePositions[i] = 0;
            st.LaneGapTexts[i] = " ";
            SetResultCell(11, i, kNineBlanks);
            if (SessionType == 0)
                for (int row : {12, 13, 14})
                    SetResultCell(row, i, kNineBlanks);
        }
    }
    // The figures set aside at the end, on the notice's lines of their stops.
    if (st.TimingStopNoticeDue) {
        // TakeAverageLap raises the flag lane by lane; testing it after the loop gives one notice
        // for all of them.
        st.TimingStopNoticeDue = false;
        ShowTimingStopNotice();
    }
    // 13
    st.ConvertPartialLaps = kFalse;
    EstimatePartialLaps();
    AccumulateSequenceTotals(0);
    // Every lane's league points of this heat, just computed: the big screen has no
    // points row while it runs, so the row still held the last session's points.
    if (SessionType == 0)
        ShowGridPoints();
    // 14
    UpdateSequencePlaces();
    // 15
    FillResultsGrid(1);
    // 16
    if (LapTimeStorage == kTrue)
        WriteLapTimesFile();
    // 17, 18, 19
    if (st.ClassRecordKnown == -1)
        ShowFastestLap();
    if (SequencePending == kTrue)
        ShowSequenceSummary(0);
    Homebox->show();
    // 20
    if (st.PartialLapsOffered == kTrue) {
        ForcePartial->setVisible(true);
        SetEditCaption(true);
    } else {
        ForcePartial->setVisible(false);
    }
    // 21
    if (runbox->text() == "Continue" && IdleBetweenHeatsSeconds > 0 &&
        SequencePending == kTrue) {
        st.CountdownSeconds = IdleBetweenHeatsSeconds;
        // The trailing blanks cover a longer text drawn on this line before.
        DrawInfoLine(QString::number(st.CountdownSeconds) + QString(13, ' '), 9);
        WriteGridCell(Racegrid, 9, 0, "Time Interval");
        st.CountdownMode = 1;
        Timer4->start(1000);
    }
}

// Does nothing outside a race of a running sequence. EndSession and ConvertToPartialLaps call it
// after accumulating the totals and before filling the grid, so that the places follow the new
// totals and the grid shows the new places.
void Race::UpdateSequencePlaces()
{
    if (SessionType != 0 || SequencePending != kTrue)
        return;
    for (int i = 0; i < LanesShown(); ++i)
        RelativePosition(i);
    CopySequenceTotals();
    // Only the places of this heat's drivers: a lane whose driver has no place keeps
    // none from an earlier heat's driver.
    LaneOverallPositions.fill(0);
    for (int e = 0; e < std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots); ++e)
        OverallPosition(e);
    if (st.TotalLapsView == -1)
        ShowOverallPositions();  // which writes the elimination back-up
    else
        WriteEliminationBackup();  // a move-up needs it with the overall places off too
}

// Writes at the grid's current cell, so the caller sets row and column first. Practice sessions
// write nothing, and a position without a word leaves the cell's old text standing.
void Race::WritePositionWord(int position)
{
    if (SessionType != 0)
        return;
    const QString word = PositionWordText(SessionType, position);
    if (!word.isEmpty())
        WriteGridCell(disp_box, disp_box->Row(), disp_box->Col(), word);
}

// Fills one grid column per lane that has laps; the cells of other lanes are left alone. Mode 0
// puts the average lap and its speed in rows 5 and 6, any other mode the last lap and its speed,
// and the remaining rows are the same for both.
void Race::FillPositionsColumn(int lanes, int mode)
{
    const bool race = SessionType == 0;
    const bool fuel = race && st.FuelEnabled == kTrue;
    for (int i = 0; i < std::clamp(lanes, 0, 8); ++i) {
        if (LapCounts[i] == 0)
            continue;
        const double t = mode != 0 ? LastLapTimes[i] : RowAverageTimes[i];
        SetResultCell(1, i, RowDrivers[i]);
        if (race) {
            disp_box->SetRow(2);
            disp_box->SetCol(i);
            WritePositionWord(RacePositions[i]);
        } else if (SessionType == 1) {
            SetResultCell(2, i, ShortestNumber(RacePositions[i]));
        }
        SetResultCell(3, i, RowCars[i]);
        SetResultCell(4, i, ShortestNumber(LapCounts[i]));
        // The last lap (mode 1) marked "?" where it is no figure, with no speed then; or
        // the average lap.
        const MaybeTime lap = MaybeTime::FromStored(t);
        SetResultCell(5, i, mode != 0 ? TimeText(lap, u"0.000", "-") + LastLapMark(i)
                                       : StoredTimeText(t, st.AverageFigures[i], u"0.000", "-"));
        SetResultCell(6, i, FigureText(mode != 0 ? LastLapSpeed(i, t) : LapSpeed(lap), u"0.0", "-"));
        // A lane with no lap fit to be a figure has no best lap (the timing notice
        // says why).
        const MaybeTime best = MaybeTime::FromStored(BestLapTimes[i]);
        SetResultCell(7, i, TimeText(best, u"0.000", "-"));
        if (st.TotalLapsView == -1)
            SetResultCell(8, i, FormatPattern(RelativePositions[i], u"0"));
        else
            SetResultCell(8, i, FigureText(LapSpeed(best), u"0.0", "-"));
        if (st.TotalLapsView == -1) {
            // Laps carried in plus this heat's: 40 and 12.5 make 52.5, shown with two decimals
            // when PartialLapDisplay is on and as a whole number otherwise. LaneDistances takes
            // the sum, not the rounded text.
            const double total = BaseLaps[i] + LapCounts[i];
            SetResultCell(9, i, FormatPattern(total, st.PartialLapDisplay == kTrue ? u"0.00" : u"0"));
            st.LaneDistances[i] = total;
        } else {
            SetResultCell(9, i, FormatPattern(RowDistances[i], u"0.0"));
        }
        SetResultCell(10, i, StampedTimeText(LaneElapsed(i), u"0.000", "-"));
        if (SessionType == 0 || SessionType == 1)
            SetResultCell(11, i, st.LaneGapTexts[i]);
        if (st.ReactionRowShown == kTrue)
            SetResultCell(13, i, StoredTimeText(st.SessionReactionTimes[i], st.ReactionFigures[i], u"0.000", "-"));
        if (race) {
            SetResultCell(12, i, ShortestNumber(st.LeadLaps[i]));
            SetResultCell(14, i, ShortestNumber(HeatPoints[i]));
        }
        if (fuel) {
            SetResultCell(17, i, FormatPattern(LanePitStops[i], u"0"));
            SetResultCell(16, i, LaneFuelLevels[i] == 0 ? QString("Fuel Out")
                                                         : FormatPattern(LaneFuelLevels[i], u"0"));
            SetResultCell(15, i, FormatPattern(st.FuelUsed[i], u"0"));
        }
    }
}

// An entry without a value leaves its cell untouched, whereas an empty text would overwrite it, so
// a caller can renew some lanes only.
void Race::WriteLagColumn(const std::array<std::optional<QString>, 8>& column)
{
    for (int i = 0; i < 8; ++i)
        if (column[i])
            SetResultCell(11, i, *column[i]);
}

// Prefers the lane's own elapsed figure. When that is no time although laps were counted, the last
// crossing stands in for it; with no laps the figure is returned as it is, and a lane outside 0 to
// 7 gives an empty one.
StampedTime Race::LaneElapsed(int lane) const
{
    // A lane's laps taken before its elapsed time was (a recovered race) have a sure one.
    if (lane < 0 || lane > 7)
        return {};
    if (st.ElapsedFigures[lane].IsTime() || LapCounts[lane] == 0)
        return st.ElapsedFigures[lane];
    return StampedTime::Stamp(LastCrossingTimes[lane]);
}

// Keeps one average in two forms, the figure in st.AverageFigures and its stored value in
// RowAverageTimes, which must change together. The elapsed time is divided by LapCounts, 120
// seconds over 10 laps giving 12, so callers pass only lanes that have laps.
void Race::TakeAverageLap(int lane)
{
    // Over the laps as counted: where a stop may have cost the lane a crossing, the
    // count may be one short, so the average is a whole lap off.
    const bool lost = st.TimingStopsSeen.LostLanes() & (1u << lane);
    const StampedTime elapsed = LaneElapsed(lane);
    const StampedTime average = elapsed.Over(LapCounts[lane]).WithLostCrossing(lost);
    st.AverageFigures[lane] = average;
    RowAverageTimes[lane] = average.Stored();
    bool told = false;
    if (elapsed.IsSetAside())
        told = st.TimingStopsSeen.SetAside(FigureKind::Elapsed, lane, true, false);
    if (average.IsSetAside() &&
        st.TimingStopsSeen.SetAside(FigureKind::Average, lane, average.DoubtMicros() > kFigureDoubtMicros, lost))
        told = true;
    // Raised but not lowered here, so a lane with nothing new to tell cannot cancel another lane's
    // notice.
    if (told)
        st.TimingStopNoticeDue = true;
}

void Race::FillTotalsColumn()
{
    LagInputs in{SessionType, LanesShown(), &RacePositions, &LapCounts, &LastCrossingTimes,
                 &BestLapTimes, &RowAverageTimes};
    // The inputs hold a pointer to this table, so it has to live until TotalsColumnTexts has
    // returned.
    LaneTable<StampedTime> elapsed{};
    for (int i = 0; i < LanesShown(); ++i)
        elapsed[i] = LaneElapsed(i);
    in.elapsed = &elapsed;
    in.mayHaveLost = st.TimingStopsSeen.LostLanes();
    WriteLagColumn(TotalsColumnTexts(in, st.LaneGapTexts));
}

// With partialOnly 1 just the partial-lap gaps are redone, measured from st.LeaderLane as it
// stands. Any other value finds the leader again and refreshes all the lag texts first, then goes
// on to the partial gaps only in a race where some lane's count has a fraction.
void Race::RefreshLagTimes(int partialOnly)
{
    if (partialOnly != 1) {
        LagInputs in{SessionType, LanesShown(), &RacePositions, &LapCounts,
                     &LastCrossingTimes, &BestLapTimes, &RowAverageTimes};
        const int leader = SessionType == 2 ? -1 : LeaderByPosition(RacePositions, LanesShown());
        // 10 lies outside the lanes 0 to 7 and stands for no leader, which is also the case
        // throughout free practice.
        st.LeaderLane = static_cast<int16_t>(leader < 0 ? 10 : leader);
        WriteLagColumn(RefreshedLagTexts(in, st.LaneGapTexts));
        if (SessionType != 0)
            return;
        bool fraction = false;
        // Compares each count with its own text in whole laps: 12 comes back as 12, while 12.5
        // comes back as a whole number and so shows a fraction.
        for (int i = 0; i < LanesShown(); ++i)
            fraction = fraction || ParseNumber(FormatPattern(LapCounts[i], u"0")) != LapCounts[i];
        if (!fraction)
            return;
    }
    // The partial-lap gaps (leaders on every lane get them).
    const LagColumn column = PartialLapGapTexts(st.LeaderLane, LanesShown(), LapCounts);
    // The stored texts change along with the cells, or the next FillPositionsColumn would bring
    // the old gaps back.
    for (int i = 0; i < 8; ++i)
        if (column[i])
            st.LaneGapTexts[i] = *column[i];
    WriteLagColumn(column);
}

// Adds the part of a lap each lane had run at the stop, then renews positions, points, gaps and
// grid cells from the new counts. It applies only to races by time, and changes counts only if
// PartialLapEstimate is on or ConvertToPartialLaps asked for it.
void Race::EstimatePartialLaps()
{
    // 1-4
    const double overrun =
        SessionStateText == "Completed" ? OverrunAtFinishSeconds : OverrunAtPauseSeconds;
    st.PartialLapsOffered = kFalse;
    if (SessionType != 0 || RaceByTime != kTrue)
        return;
    if (FormulaOneFinish == 0)
        st.PartialLapsOffered = kTrue;
    // Returning here leaves the offer standing, and EndSession then shows ForcePartial. Going on
    // withdraws it, as the laps are being converted anyway.
    if (PartialLapEstimate != kTrue && st.ConvertPartialLaps != kTrue)
        return;
    // 5
    st.PartialLapsApplied = kTrue;
    st.ConvertPartialLaps = kFalse;
    st.PartialLapsOffered = kFalse;
    // 6, 7
    PartialLapRules rules;
    rules.formulaOneFinish = FormulaOneFinish == kTrue;
    rules.overrun = overrun;
    rules.skid = SkidSeconds;
    rules.flagSkidOverrun = FlagSkidOverrun == kTrue;
    rules.anyOverrunSet = OverrunAtFinishSeconds > 0 || OverrunAtPauseSeconds > 0;
    rules.timeLimit = st.RaceTimeLimitSeconds;
    for (int i = 0; i < LanesShown(); ++i) {
        PartialLapLane lane;
        lane.laps = LapCounts[i];
        lane.lastLap = LastLapTimes[i];
        lane.average = RowAverageTimes[i];
        lane.lastCrossing = LastCrossingTimes[i];
        lane.atStop = st.LapTimeAtStop[i];
        lane.atFinish = st.LapTimeAtFinish[i];
        lane.finished = st.LaneFinishedMarks[i] == kTrue;
        lane.marked = st.LaneResultMarked[i] == kTrue;
        EstimateLanePartialLap(lane, rules);
        // The estimate works on a copy of the lane, so its count and mark take effect only when
        // written back.
        LapCounts[i] = lane.laps;
        st.LaneResultMarked[i] = lane.marked ? kTrue : kFalse;
    }
    // 8, 9
    for (int i = 0; i < LanesShown(); ++i)
        st.LaneDistances[i] = BaseLaps[i] + LapCounts[i];
    // A separate loop, so that every lane's count and distance is new before the first position is
    // taken.
    for (int i = 0; i < LanesShown(); ++i)
        RacePosition(i);
    ShowGridPoints();
    RefreshLagTimes(1);
    // 10
    const double stopSeconds = st.StopClockMs / 1000.0;
    for (int i = 0; i < LanesShown(); ++i) {
        // A lane with 0.99 laps or fewer keeps its cells and elapsed time. Dividing the whole race
        // by a small part of a lap would mislead: 300 seconds over 0.4 laps is an average of 750.
        if (LapCounts[i] <= 0.99)
            continue;
        SetResultCell(4, i, FormatPattern(LapCounts[i], u"0.00") +
                                (st.LaneResultMarked[i] == kTrue ? " G" : ""));
        // The stop is the clock's own moment: a sure elapsed time.
        LastCrossingTimes[i] = stopSeconds;
        st.ElapsedFigures[i] = StampedTime::Stamp(stopSeconds);
        SetResultCell(10, i, FormatPattern(stopSeconds, u"0.000"));
        TakeAverageLap(i);
        SetResultCell(5, i, StampedTimeText(st.AverageFigures[i], u"0.000", "-"));
        SetResultCell(6, i, FigureText(LapSpeed(st.AverageFigures[i].ToMaybeTime()), u"0.0", "-"));
        RowDistances[i] = LapCounts[i] * st.LapLengthFactor / 1000.0;
        if (st.TotalLapsView == -1) {
            st.LaneDistances[i] = BaseLaps[i] + LapCounts[i];
            SetResultCell(9, i, FormatPattern(st.LaneDistances[i], u"0.00"));
        } else {
            SetResultCell(9, i, FormatPattern(RowDistances[i], u"0.0"));
        }
        disp_box->SetRow(2);
        disp_box->SetCol(i);
        WritePositionWord(RacePositions[i]);
    }
}

// Converts a finished heat on request. The two AccumulateSequenceTotals calls must stay on either
// side of the estimate: the one with 1 sees the counts EndSession accumulated, the one with 0 the
// converted counts. Places and grid follow from those totals.
void Race::ConvertToPartialLaps()
{
    st.ConvertPartialLaps = kTrue;
    dummy->hide();
    AccumulateSequenceTotals(1);
    EstimatePartialLaps();
    AccumulateSequenceTotals(0);
    // Every lane's league points of this heat, just computed: the big screen has no
    // points row while it runs, so the row still held the last session's points.
    if (SessionType == 0)
        ShowGridPoints();
    UpdateSequencePlaces();
    FillResultsGrid(1);
    // EstimatePartialLaps can return before clearing this flag, as in a race by laps, so it is
    // cleared here as well and cannot carry over into a later call.
    st.ConvertPartialLaps = kFalse;
    st.PartialLapsOffered = kFalse;
    ForcePartial->setVisible(false);
    if (ThrottleCaptureEnabled != kTrue)
        SetEditCaption(false);
}
