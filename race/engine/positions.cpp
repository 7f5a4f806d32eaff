// Positions of the running heat (race places by laps, relative places by distance,
// practice places by best lap), league points, the sequence totals per entrant with
// the overall places, and the session's fastest lap against the class record.
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/ranking.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/win_colour.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "sequences/sequence_model.h"

#include <QLabel>

namespace {
// Bound for the lane loops of these methods: a setting above 8 stops at lane 8, and one below zero
// gives no pass at all.
int Lanes()
{
    return std::clamp<int>(LanesInUse, 0, 8);
}

int Entrants()
{
    return std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
}
}  // namespace

// Looks an entrant up by the name shown on the lane's row. If two entrants share a name the lower
// index wins; -1 means nobody matches, and callers have to skip such a lane before indexing the
// totals.
int Race::EntrantOfLane(int lane) const
{
    for (int j = 0; j < Entrants(); ++j)
        if (EntrantName(j) == RowDrivers[lane])
            return j;
    return -1;
}

// Refreshes the position figure where the big screen layout shows it. The field number stays at -1
// when neither view shows positions, and then nothing is marked or drawn. The secondary view
// counts only in the layout for few lanes.
void Race::RedrawPositionViews(int lane)
{
    int multiplex = -1;
    if (PrimaryViewField == 4)
        multiplex = PrimaryMultiplexField;
    else if (st.FewLanesLayout && SecondaryViewField == 3)
        multiplex = SecondaryMultiplexField;
    if (multiplex < 0)
        return;
    st.LaneRedrawPending[lane] = kTrue;
    if (multiplex > 0)
        UpdateLaneDisplay(lane, 5);
    if (ColourSwitchEnabled)
        UpdateLaneDisplay(lane, 5);
}

// ---------------------------------------------------------------------------
// Race places
// ---------------------------------------------------------------------------

void Race::RacePosition(int lane)
{
    // Sets the place of this one lane and leaves the others as they are, unlike LiveRacePosition,
    // so a full ranking needs a call for each lane. A lane without a lap has place 0, which the
    // shifting loops read as "not ranked".
    if (LapCounts[lane] == 0) {
        RacePositions[lane] = 0;
        return;
    }
    const int place = RacePlace(lane, LanesInUse, LapCounts, LastCrossingTimes);
    RacePositions[lane] = static_cast<int16_t>(place);
    if (place == 1)
        st.LeaderLane = static_cast<int16_t>(lane);
}

// Ranks the lane that has just crossed, then makes room by moving the lanes it overtook down one
// place, instead of ranking every lane again. The old place must be read before it is overwritten,
// since it marks the lower end of the range to shift.
void Race::LiveRacePosition(int lane)
{
    const int16_t previous = RacePositions[lane];
    st.PreviousPositions[lane] = previous;
    const int place = RacePlace(lane, LanesInUse, LapCounts, LastCrossingTimes,
                                st.ManualLapFlag[lane] != 0);
    if (place == 1) {
        if (previous != 1)
            SetLeaderLane(lane);
        RacePositions[lane] = 1;
        st.LeaderLane = static_cast<int16_t>(lane);
    } else {
        RacePositions[lane] = static_cast<int16_t>(place);
    }
    // The big screen is refreshed even when the place has not changed; the return below skips just
    // the shifting and the ordinary redraw.
    if (BigScreen) {
        ShowLaneField(lane);
        RedrawPositionViews(lane);
    }
    if (RacePositions[lane] == previous)
        return;
    UpdateLaneDisplay(lane, 5);
    // Lanes from the new place to the old one move down by one. Going from 3 to 1 turns the other
    // lanes' 1 and 2 into 2 and 3. A lane that had no place (0) or drops back shifts nobody,
    // because the range is then empty.
    for (int d = 0; d < Lanes(); ++d) {
        if (d == lane || RacePositions[d] == 0)
            continue;
        if (RacePositions[d] < RacePositions[lane] || RacePositions[d] > previous)
            continue;
        RacePositions[d] += 1;
        if (BigScreen) {
            ShowLaneField(d);
            // A lane not yet marked is only marked here; it is drawn at once when a mark was
            // already waiting.
            if (st.LaneRedrawPending[d] == 0)
                st.LaneRedrawPending[d] = kTrue;
            else
                UpdateLaneDisplay(d, 5);
        } else {
            UpdateLaneDisplay(d, 5);
        }
    }
}

// ---------------------------------------------------------------------------
// Relative places
// ---------------------------------------------------------------------------

void Race::LiveRelativePosition(int lane)
{
    // With the big screen on, relative places are not kept up to date during the run by this
    // method.
    if (BigScreen)
        return;
    const int16_t shown = RelativePositions[lane];
    st.ShownPositions[lane] = shown;
    const LiveRelativeInputs inputs{&st.LaneDistances, &LastCrossingTimes, &LastLapTimes,
                                    st.PartialLapDisplay != 0, st.ManualLapFlag[lane] != 0};
    const int place = LiveRelativePlace(lane, LanesInUse, inputs);
    RelativePositions[lane] = static_cast<int16_t>(place);
    if (place != shown) {
        if (LaneStateCodes[lane] == 0)
            DrawLaneInteger(place, lane, 8);
        // The same shift as for race places: going from 4 to 2 moves the other lanes at 2 and 3 to
        // 3 and 4.
        for (int d = 0; d < Lanes(); ++d) {
            if (d == lane || RelativePositions[d] == 0)
                continue;
            if (RelativePositions[d] < place || RelativePositions[d] > shown)
                continue;
            // Tied lanes can share the last place, so the shift stops at the number of lanes; with
            // four lanes a 4 stays 4.
            if (RelativePositions[d] < LanesInUse)
                RelativePositions[d] += 1;
            if (LaneStateCodes[d] == 0)
                DrawLaneInteger(RelativePositions[d], d, 8);
        }
        return;
    }
    if (HeatNumber > 1 && PartialLapEstimate == kTrue && RaceByTime == kTrue &&
        StartAfterSensors == kTrue && LapCounts[lane] == 1)
        DrawLaneInteger(place, lane, 8);
}

// Ranks one lane by distance without shifting the others. The old place is kept in ShownPositions
// first, because PositionByValue may put it back. A lane with no distance gets 0 and leaves its
// ShownPositions entry untouched.
void Race::RelativePosition(int lane)
{
    if (st.LaneDistances[lane] == 0) {
        RelativePositions[lane] = 0;
        return;
    }
    st.ShownPositions[lane] = RelativePositions[lane];
    RelativePositions[lane] =
        static_cast<int16_t>(RelativePlace(lane, LanesInUse, st.LaneDistances, LastCrossingTimes));
}

// Ranks a lane by the laps it brought into the heat. When CarriedLapsPlace gives no place, this
// lane keeps the one it has and the other lanes with the same carried laps get back their places
// from ShownPositions.
void Race::PositionByValue(int lane)
{
    if (BaseLaps[lane] == 0) {
        RelativePositions[lane] = 0;
        return;
    }
    if (const std::optional<int> place = CarriedLapsPlace(lane, LanesInUse, BaseLaps)) {
        RelativePositions[lane] = static_cast<int16_t>(*place);
        return;
    }
    for (int i = 0; i < Lanes(); ++i)
        if (i != lane && BaseLaps[i] == BaseLaps[lane])
            RelativePositions[i] = st.ShownPositions[i];
}

// ---------------------------------------------------------------------------
// Timed practice
// ---------------------------------------------------------------------------

void Race::RankPracticeByBestLap(int lane)
{
    if (BigScreen)
        RedrawPositionViews(lane);
    // Only a changed best lap can alter the order, so other calls end here.
    if (RankedBestLapTimes[lane] == BestLapTimes[lane])
        return;
    RankedBestLapTimes[lane] = BestLapTimes[lane];
    // PrepareSessionScreen sets 9 for a lane not ranked yet. That value is kept for now, so that
    // the shift below reaches every ranked lane at or behind the new place.
    if (st.PreviousPositions[lane] != 9)
        st.PreviousPositions[lane] = RacePositions[lane];
    const int place = PracticePlace(lane, LanesInUse, BestLapTimes);
    if (place == 1) {
        SetLeaderLane(lane);
        st.LeaderLane = static_cast<int16_t>(lane);
    } else {
        RacePositions[lane] = static_cast<int16_t>(place);
    }
    UpdateLaneDisplay(lane, 5);
    const int16_t previous = st.PreviousPositions[lane];
    if (previous != 9 && previous == RacePositions[lane])
        return;
    // A newcomer taking place 2 while the others hold 1, 2 and 3 leaves them at 1, 3 and 4. A lane
    // that was ranked before shifts only those between its new and old places.
    for (int j = 0; j < Lanes(); ++j) {
        if (j == lane || RacePositions[j] == 0)
            continue;
        if (RacePositions[j] > previous || RacePositions[j] < RacePositions[lane])
            continue;
        RacePositions[j] += 1;
        if (BigScreen) {
            ShowLaneField(j);
            if (st.LaneRedrawPending[j])
                UpdateLaneDisplay(j, 5);
            else
                st.LaneRedrawPending[j] = kTrue;
        } else {
            UpdateLaneDisplay(j, 5);
        }
    }
    // The first ranking is done, so the real place replaces the 9; from the next call on the lane
    // counts as ranked.
    if (previous == 9)
        st.PreviousPositions[lane] = RacePositions[lane];
}

// ---------------------------------------------------------------------------
// Overall places of the sequence
// ---------------------------------------------------------------------------

void Race::CopySequenceTotals()
{
    // Has to run before OverallPosition, which reads both the totals and the names copied here.
    // The totals are fractional or whole laps, depending on the scoring of this session.
    for (int i = 0; i < Entrants(); ++i) {
        st.RankTotals[i] = FractionalLapScoring == kTrue ? FractionalLapTotals[i] : EntrantTotalLaps[i];
        OverallRankNames[i] = EntrantName(i);
    }
}

void Race::OverallPosition(int entrant)
{
    if (entrant < 0 || entrant >= kEntrantSlots)
        return;
    const int place = OverallPlace(entrant, Entrants(), st.RankTotals, EntrantTotalTimes,
                                   EntrantTotalLaps[entrant]);
    st.DriverOverallPositions[entrant] = static_cast<int16_t>(place);
    // A place of 0 is stored for the entrant, but the lane keeps the overall place it had.
    if (place == 0)
        return;
    // Lanes are matched by name, so the place reaches each lane whose row carries this entrant's
    // name.
    for (int lane = 0; lane < Lanes(); ++lane)
        if (RowDrivers[lane] == OverallRankNames[entrant])
            LaneOverallPositions[lane] = static_cast<int16_t>(place);
}

void Race::ShowOverallPositions()
{
    timebest->setText("Overall Position");
    // A lane without an overall place or without a lap in this heat is passed over; its cell is
    // not cleared.
    for (int lane = 0; lane < Lanes(); ++lane)
        if (LaneOverallPositions[lane] > 0 && LapCounts[lane] > 0)
            WriteGridCell(disp_box, 8, lane, FormatPattern(LaneOverallPositions[lane], u"0"));
    WriteEliminationBackup();
}

// ---------------------------------------------------------------------------
// League points and sequence totals
// ---------------------------------------------------------------------------

void Race::ComputeHeatPoints()
{
    // Reactions are timed only in a start ahead of the sensors, so no reaction bonus is possible
    // otherwise.
    const bool reactionsCount = StartAfterSensors == 0;
    for (int lane = 0; lane < Lanes(); ++lane) {
        HeatPointInputs in;
        in.laps = LapCounts[lane];
        in.position = RacePositions[lane];
        // A session without a lap (or a reaction) fit to be a figure has no fastest one:
        // lanes that share the no-time get no bonus for it.
        const MaybeTime fastest = MaybeTime::FromStored(FastestLapSeconds);
        const MaybeTime bestReaction = MaybeTime::FromStored(st.SessionBestReaction);
        // Lanes that tie exactly on the fastest lap are all flagged.
        in.fastestLap = fastest.IsTime() && MaybeTime::FromStored(BestLapTimes[lane]) == fastest;
        in.bestReaction = reactionsCount && bestReaction.IsTime() &&
                          MaybeTime::FromStored(st.SessionReactionTimes[lane]) == bestReaction;
        in.leadLaps = st.LeadLaps[lane];
        in.mostLeadLaps = st.LeadLaps[lane] == st.MostLeadLaps;
        HeatPoints[lane] = HeatPointsFor(in);
    }
}

// Adds the heat to each entrant's totals, or takes it off again when undo is not zero. The points
// are worked out afresh on each call, so an undo matches the earlier addition only while the laps,
// places and average times of the lanes are unchanged.
void Race::AccumulateSequenceTotals(int undo)
{
    ComputeHeatPoints();
    for (int lane = 0; lane < Lanes(); ++lane) {
        const int j = EntrantOfLane(lane);
        if (j < 0)
            continue;
        EntrantOverallPositions[j] = RelativePositions[lane];
        AddHeatToTotals(j, LapCounts[lane], HeatPoints[lane], RowAverageTimes[lane], undo != 0);
    }
}

void Race::StoreRelativePositions()
{
    // The label's caption doubles as the state flag here: while a sequence is being recovered the
    // stored positions are kept. Changing that caption text elsewhere would defeat the test.
    if (Label25->text() == "Recover Sequence")
        return;
    for (int lane = 0; lane < Lanes(); ++lane) {
        const int j = EntrantOfLane(lane);
        if (j >= 0)
            EntrantPositions[j] = RelativePositions[lane];
    }
}

void Race::ClearSequenceTotals()
{
    // Every entrant: a sequence with more than 61 entrants kept the previous one's
    // totals otherwise.
    EntrantTotalLaps.fill(0.0);
    FractionalLapTotals.fill(0.0);
    EntrantTotalTimes.fill(0.0);
    EntrantTotalPoints.fill(0);
}

// ---------------------------------------------------------------------------
// Fastest lap against the class record
// ---------------------------------------------------------------------------

void Race::ShowFastestLap()
{
    // Finds the lane holding the fastest lap and compares it with the class record. The outcome is
    // left in SavedRecordTime and SavedRecordDriver, which PrepareSessionScreen takes over as the
    // class record of the next session when no sequence is pending.
    st.SavedRecordDriver = " ";
    int holder = 0;
    for (int lane = 0; lane < Lanes(); ++lane) {
        // Because of the "or equal", the highest lane wins when several share the fastest lap.
        if (BestLapTimes[lane] <= FastestLapSeconds) {
            holder = lane;
            st.SavedRecordDriver = RowDrivers[lane];
        }
    }
    const double record = ParseNumber(st.ClassRecordTime);
    const QColor holderColour = WinColourToQColor(LaneColour(holder, 1));
    const std::optional<double> fastest = MaybeTime::FromStored(FastestLapSeconds).Seconds();
    // No fastest lap fit to be a figure is no new record.
    if (!fastest || !(record > *fastest)) {
        DrawInfoCaption("Fastest Lap  ", 4);
        Picture2->SetForeColor(holderColour);
        DrawFastestLapFigures();
        Picture2->SetForeColor(Qt::black);
        // The record was not beaten, so the saved pair goes back to the existing one, replacing
        // the driver set in the loop. Equalling the record also ends up here: 5.200 against 5.200
        // is no new record.
        st.SavedRecordTime = st.ClassRecordTime;
        st.SavedRecordDriver = st.ClassRecordDriver;
        return;
    }
    st.SavedRecordTime = FormatPattern(*fastest, u"0.000");
    Picture2->SetForeColor(holderColour);
    WriteGridCell(Racegrid, 5, 1, QString());
    DrawInfoCaption("  New Record", 4);
    DrawInfoNumber(*fastest, 4, 8, 3);
    DrawInfoLine(FormatPattern(SpeedFromLapTime(*fastest), u"0.0") + "  " + RowDrivers[holder].left(9), 5);
    Picture2->SetForeColor(Qt::black);
}
