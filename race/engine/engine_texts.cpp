// The texts the engine itself draws while a session runs: the count of an uncounted
// crossing and the lane's first position, fuel out, the minutes left, the penalty
// text and the timed refresh of the lane fields after a crossing.
#include "core/session_clock.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/win_colour.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/screen_rules.h"

namespace {
// The low byte is red and the next one green: 65280 is 255 x 256.
constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 65280;
constexpr int32_t kBlack = 0;
}  // namespace

// Works in three steps: in a race it times the crossing, for a lane without counted laps it shows
// the crossing count or distance, and at count zero in a race it gives the lane its first place.
// The early returns part these steps, so their order matters.
void Race::HandleFirstCrossing(int lane)
{
    const int r = UncountedCrossings[lane];
    // The count is shown with its sign turned: -2 appears as 2.
    const QString t = " " + QString::number(-r);
    // The big screen sets lanes three to a row, so lane 4 stands in column 1, row 1. The other
    // layout uses the lane itself as the column.
    const int column = lane % 3;
    const int row = lane / 3;
    const bool alertStyle = LaneStateCodes[lane] == 0 && RacePositions[lane] == 1;
    auto bigStyle = [&] {
        if (alertStyle)
            SetAlertStyle(lane);
        else
            SetNormalStyle(lane);
    };
    if (ThrottleCaptureEnabled && SessionType == 0)
        CaptureSampleIndexes[lane] = 1;
    if (BigScreen && r == 0) {
        bigStyle();
        // Blanks wipe the penalty or handicap text from the lane's field before new text goes
        // there.
        if (st.PenaltyTextShown[lane] || st.HandicapLapsRace)
            DrawLaneText("       ", column, row);
    }
    if (SessionType == 0 && !st.ManualLapFlag[lane]) {
        // Must come before the next line overwrites the previous stamp: stamps of 10000 and 12500
        // ms give 2.5 s. TakeReactionTime then reads this value as the reaction.
        LastLapTimes[lane] = (st.CrossingStampMs[lane] - st.PreviousCrossingMs[lane]) / 1000.0;
        st.PreviousCrossingMs[lane] = st.CrossingStampMs[lane];
        if (r == 0 && st.StartPending)
            TakeReactionTime(lane);
    }
    // A lane with counted laps needs just the timing above; its distance, texts and place are not
    // touched here.
    if (LapCounts[lane] > 0)
        return;
    st.LaneDistances[lane] = BaseLaps[lane];
    if (!BigScreen) {
        if (st.ManualLapFlag[lane]) {
            DrawLaneText("Manual", lane, 5);
            DrawLaneText("Overide", lane, 6);
        } else {
            DrawLaneText(t, lane, 4);
            if (st.TotalLapsView)
                DrawLaneNumber(st.LaneDistances[lane], lane, 9, 7, st.PartialLapDisplay ? 2 : 0);
        }
    } else {
        bigStyle();
        if (r == 0) {
            if (PrimaryViewField == 2)
                DrawLaneText(t, column, row);
            else if (PrimaryViewField == 6)
                DrawLaneNumber(st.LaneDistances[lane], column, row, 7, 2);
        }
        // The alert style covers the primary field alone; the secondary line below is drawn after
        // the return to the normal style.
        if (alertStyle)
            SetNormalStyle(lane);
        if (st.FewLanesLayout && SecondaryViewField == 2)
            DrawLaneText(t, lane, 1);
    }
    if (SessionType != 0)
        return;
    if (!BigScreen && st.TotalLapsView && HeatNumber > 1 && PartialLapEstimate && RaceByTime)
        DrawLaneInteger(RelativePositions[lane], lane, 8);
    if (r != 0)
        return;
    // Each lane takes one entry of the order: the third lane to get here takes entry 2. The flag
    // set below keeps a repeated call from using up another entry, and the clamp keeps the index
    // within 0 to 7.
    if (!st.FirstCrossingSeen[lane]) {
        const int count = std::clamp<int>(st.FirstCrossingCount, 0, 7);
        RacePositions[lane] = st.FirstCrossingOrder[count];
        if (st.FirstCrossingCount == 0)
            SetLeaderLane(lane);
        st.FirstCrossingCount += 1;
    }
    st.FirstCrossingSeen[lane] = kTrue;
    if (BigScreen) {
        ShowLaneField(lane);
        if (PrimaryViewField == 4)
            DrawLaneInteger(RacePositions[lane], column, row);
        if (st.FewLanesLayout && SecondaryViewField == 3)
            DrawLaneInteger(RacePositions[lane], lane, 1);
        return;
    }
    // Row 2 holds both the place and the penalty text, so for these lanes it is blanked instead of
    // showing the place, and with reaction timing on the place itself goes back to 0.
    if ((st.HandicapLapsRace && st.LaneStartSeconds[lane] != 0) || st.PenaltyTextShown[lane]) {
        DrawLaneText("        ", lane, 2);
        if (st.ReactionTimingOn)
            RacePositions[lane] = 0;
        return;
    }
    Picture1->SetForeColor(WinColourToQColor(RacePositions[lane] == 1 ? kRed : kBlack));
    DrawLaneInteger(RacePositions[lane], lane, 2);
    // The colour stays on the picture after a draw, so black is put back for whatever is drawn
    // next.
    Picture1->SetForeColor(WinColourToQColor(kBlack));
}

// Relies on HandleFirstCrossing having just put the time since the go into LastLapTimes. The
// result is kept twice: as a stamped figure, from which the session's best is worked out again,
// and as a stored number for display.
void Race::TakeReactionTime(int lane)
{
    // From the go, a sure moment, to the start crossing: as late as that crossing's
    // stamp may be. Where a stop may have cost the lane a crossing before it, the
    // crossing taken may be the car's second: the time is a whole lap off.
    const bool lost = st.TimingStopsSeen.LostOpenLanes() & (1u << lane);
    const StampedTime reaction =
        StampedTime::Stamp(LastLapTimes[lane], st.CrossingDoubtMicros[lane]).WithLostCrossing(lost);
    st.ReactionFigures[lane] = reaction;
    st.SessionReactionTimes[lane] = reaction.Stored();
    // The best reaction is the least figure, and none where a time set aside may be less.
    st.SessionBestReaction = LeastFigure(st.ReactionFigures).Stored();
    // SetAside is called just for a time that was set aside, and the notice becomes due when it
    // returns true. It is told separately whether the doubt passed the limit and whether a
    // crossing may have been lost.
    if (reaction.IsSetAside() &&
        st.TimingStopsSeen.SetAside(FigureKind::Reaction, lane, reaction.DoubtMicros() > kFigureDoubtMicros, lost))
        st.TimingStopNoticeDue = true;
    if (!BigScreen) {
        // A time that is no figure shows a padded "?" in the row where the number would stand.
        if (reaction.IsFigure())
            DrawLaneNumber(st.SessionReactionTimes[lane], lane, 13, 7, 3);
        else
            DrawLaneText(PadBlanks(QStringLiteral("?"), 8), lane, 13);
        return;
    }
    // The big screen shows it as the last lap: marked as a lap in doubt is.
    st.LastLapUnsure[lane] = reaction.IsSetAside();
    if (LaneStateCodes[lane] == 0 && RacePositions[lane] == 1)
        SetAlertStyle(lane);
    else
        SetNormalStyle(lane);
    // Field 0 is the last lap, so nothing is redrawn here when neither view in use shows it.
    if (PrimaryViewField == 0 || (st.FewLanesLayout && SecondaryViewField == 0))
        DrawLaneLastLapLarge(lane);
}

void Race::ShowFuelOut(int lane)
{
    if (!BigScreen) {
        Picture1->SetForeColor(WinColourToQColor(kRed));
        DrawLaneText("Fuel Out", lane, 2);
        RedrawLaneColumn(lane, 0, 0);
    } else {
        SetPenaltyStyle(lane);
        QFont font = Picture1->font();
        // The first-placed lane's text is in italics, set after SetPenaltyStyle so that the style
        // cannot override it.
        font.setItalic(RacePositions[lane] == 1);
        Picture1->setFont(font);
        DrawLaneText("FuelOut ", lane % 3, lane / 3);
        if (SecondaryViewField == 4 && st.FewLanesLayout == kTrue)
            DrawLaneText("FuelOut ", lane, 1);
        RedrawLaneColumn(lane, lane % 3, lane / 3);
        Picture1->SetFontSizePoints(st.LaneSecondaryFontSize);
    }
    Picture1->SetForeColor(WinColourToQColor(kBlack));
}

void Race::ShowMinutesLeft(int bigScreenColumn)
{
    const QString text = MinutesLeftText(MinutesLeft);
    DrawInfoLine(text, 3);
    // A negative column means the information line alone; otherwise the text is repeated in row 2
    // of the lane picture.
    if (BigScreen && bigScreenColumn >= 0) {
        Picture1->SetForeColor(WinColourToQColor(kBlack));
        QFont font = Picture1->font();
        // ShowFuelOut may have left italics on for a leader.
        font.setItalic(false);
        Picture1->setFont(font);
        DrawLaneText(text, bigScreenColumn, 2);
    }
}

void Race::ShowLanePenaltyText(int lane)
{
    if (BigScreen) {
        SetPenaltyStyle(lane);
        DrawLaneText("PENALTY", lane % 3, lane / 3);
        // Size and colour outlast the penalty text, so both are put back here for the next lane
        // text.
        Picture1->SetFontSizePoints(st.LaneFontSize);
    } else {
        Picture1->SetForeColor(WinColourToQColor(kRed));
        DrawLaneText("PENALTY", lane, 2);
    }
    Picture1->SetForeColor(WinColourToQColor(kBlack));
}

// Runs up to two delayed steps per lane after a crossing: the multiplex redraw, then in a race the
// colour switch. Pending flags make each step happen once per crossing, and finished lanes are
// passed over.
void Race::RefreshLaneFieldsAfterCrossing()
{
    const bool race = SessionType == 0;
    if (BigScreen) {
        const bool multiplexed =
            PrimaryMultiplexField > 0 || (st.FewLanesLayout && SecondaryMultiplexField > 0);
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
            if (LaneFinished[lane])
                continue;
            const int column = lane % 3;
            const int row = lane / 3;
            // This is the session time of the last crossing, not the time elapsed since it. A
            // crossing at 40 s with a delay of 3 s is acted on once StatusSeconds passes 43.
            const double sinceCrossing = LastCrossingTimes[lane];
            if (multiplexed && st.LaneRedrawPending[lane] &&
                MultiplexSeconds + sinceCrossing < st.StatusSeconds) {
                st.LaneRedrawPending[lane] = kFalse;
                // The redraw uses up its own flag, so it arms a second one for the colour switch.
                if (ColourSwitchEnabled)
                    st.ColourSwitchPending[lane] = kTrue;
                if (RacePositions[lane] == 1)
                    SetAlertStyle(lane);
                else
                    SetNormalStyle(lane);
                ShowPrimaryField(lane, row, column);
                ShowSecondaryField(lane, row, column);
            }
            if (!ColourSwitchEnabled || !race)
                continue;
            // Without multiplexing no redraw step clears LaneRedrawPending, so that flag serves
            // the colour switch directly. With it, a colour delay shorter than the multiplex time
            // lets both steps happen in the same call, the finished style last.
            Flag& pending = multiplexed ? st.ColourSwitchPending[lane] : st.LaneRedrawPending[lane];
            if (pending && ColourSwitchDelaySeconds + sinceCrossing < st.StatusSeconds) {
                pending = kFalse;
                SetFinishedStyle(lane);
                ShowPrimaryField(lane, row, column);
                ShowSecondaryField(lane, row, column);
                ClearStrikeStyle();
            }
        }
        return;
    }
    if (!ColourSwitchEnabled || !race)
        return;
    // Outside the big screen the switch is just the lap count in row 4, drawn again in green.
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
        if (LaneFinished[lane] || !st.LaneRedrawPending[lane])
            continue;
        if (ColourSwitchDelaySeconds + LastCrossingTimes[lane] < st.StatusSeconds) {
            st.LaneRedrawPending[lane] = kFalse;
            Picture1->SetForeColor(WinColourToQColor(kGreen));
            DrawLaneNumber(LapCounts[lane], lane, 4, 4, 0);
            Picture1->SetForeColor(WinColourToQColor(kBlack));
        }
    }
}

void Race::SetResultsGridRow(int row)
{
    disp_box->SetRow(row);
}
