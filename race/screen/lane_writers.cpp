// Lane field writers: one field of one lane on the lane panel, in the normal layout
// (a column per lane, a row per field) or the big-screen one (three by three large
// cells), with the text styles that mark alerts, finished lanes and penalties.
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "platform/win_colour.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/screen_rules.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 192, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

// A big-screen cell's caption line: "Pos", the lane's position, then the laps or
// the best lap after these ten characters.
const QString kPositionCaption = QStringLiteral("Pos       ");

// In colour mode a lane's text has the lane's own colour, so the styles below show their meaning
// by italic, strike-out and underline. Otherwise the text colour shows it.
bool ColourMode() { return LaneColourBigFont != 0; }
bool Big() { return BigScreen != 0; }
// True for each session type except 0, so type 2 takes the practice branches as well unless it is
// tested separately.
bool Practice() { return SessionType != 0; }
int Round(double v) { return int(RoundToInt(v)); }

// The largest size up to `points` at which the widest primary field (a lap time of
// 100 seconds and more, a finish word) fits `room` pixels in the panel's font.
int16_t PointsThatFit(QFont font, int points, int room)
{
    // Steps down one point at a time and stops at the first size that fits. If none does, the
    // result is 1. The font is a copy, so the caller's font keeps its size.
    for (; points > 1; --points) {
        SetFontPoints(font, points);
        if (QFontMetrics(font).horizontalAdvance(QStringLiteral("100.000")) <= room)
            break;
    }
    return int16_t(points);
}
}  // namespace

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

void Race::SetPicture1Style(bool italic, bool strikeOut, bool underline)
{
    // The font is changed as a copy and set back, which keeps its family, size and weight. All
    // three styles are set together, so a caller that wants to keep one passes its present value.
    QFont f = Picture1->font();
    f.setItalic(italic);
    f.setStrikeOut(strikeOut);
    f.setUnderline(underline);
    Picture1->setFont(f);
}

void Race::SetLaneColour(const QString& laneName)
{
    const int16_t mode = GreyBackground == -1 ? 0 : 1;
    Picture1->SetForeColor(WinColourToQColor(ColourFromName(laneName, mode)));
}

// Marks the lane by italic in colour mode and by red otherwise. The style stays on the panel until
// SetNormalStyle or ClearItalicStyle takes it off.
void Race::SetAlertStyle(int lane)
{
    if (ColourMode()) {
        QFont f = Picture1->font();
        f.setItalic(true);
        Picture1->setFont(f);
        Picture1->SetFontSizePoints(st.LaneFontSize);
        SetLaneColour(LaneName(lane));
    } else {
        Picture1->SetForeColor(kRed);
    }
}

// Strikes the text out in colour mode, with italic added for the lane in position 1.
// SetNormalStyle does not remove the strike-out; ClearStrikeStyle does, but leaves the italic.
void Race::SetFinishedStyle(int lane)
{
    if (ColourMode()) {
        QFont f = Picture1->font();
        f.setStrikeOut(true);
        // The bounds are tested first, so a lane outside 0 to 8 never indexes the positions and is
        // simply not italic.
        f.setItalic(lane >= 0 && lane < 9 && RacePositions[lane] == 1);
        Picture1->setFont(f);
        SetLaneColour(LaneName(lane));
    } else {
        Picture1->SetForeColor(kGreen);
    }
}

// Changes only the colour. RedrawLaneColumn relies on this for a lane in the pit, where the font
// style must stay as it is.
void Race::SetFinishedColour(int lane)
{
    if (ColourMode())
        SetLaneColour(LaneName(lane));
    else
        Picture1->SetForeColor(kGreen);
}

void Race::SetNormalStyle(int lane)
{
    if (ColourMode()) {
        QFont f = Picture1->font();
        f.setItalic(false);
        Picture1->setFont(f);
        Picture1->SetFontSizePoints(st.LaneFontSize);
        SetLaneColour(LaneName(lane));
    } else {
        Picture1->SetForeColor(kBlack);
    }
}

// Leaves the panel at the smaller secondary size, so a caller that goes on to draw a primary field
// has to set the size again.
void Race::SetPenaltyStyle(int lane)
{
    Picture1->SetFontSizePoints(st.LaneSecondaryFontSize);
    if (ColourMode())
        SetLaneColour(LaneName(lane));
    else
        Picture1->SetForeColor(kRed);
}

void Race::ClearStrikeStyle()
{
    QFont f = Picture1->font();
    f.setStrikeOut(false);
    Picture1->setFont(f);
    Picture1->SetForeColor(kBlack);
}

void Race::ClearItalicStyle()
{
    QFont f = Picture1->font();
    f.setItalic(false);
    Picture1->setFont(f);
    Picture1->SetForeColor(kBlack);
}

// Ends at the primary size whatever size was set before. A caller working in another size must set
// it again after this call.
void Race::DrawOveride(int column, int row)
{
    Picture1->SetFontSizePoints(st.LaneSecondaryFontSize);
    DrawLaneText("Overide", column, row);
    Picture1->SetFontSizePoints(st.LaneFontSize);
}

// ---------------------------------------------------------------------------
// Big-screen headings and small fields
// ---------------------------------------------------------------------------

void Race::ShowRaceInfo()
{
    // 1
    const int rowHeight = disp_box->RowHeight(0);
    if (ScreenAtLeast1024 || ScreenAtLeast1280) {
        st.PrimaryLineOffset = 30;
        st.BigHeadingFontSize = 20;
        // Row heights are in twips. A row of 2700 gives 60 points and one of 3000 gives 95; the
        // width test below may then lower the size.
        st.LaneFontSize =
            int16_t(rowHeight <= 2700 ? Round(rowHeight / 45.0) : Round(rowHeight / 30.0 - 5));
        // A cell narrow for its height (a screen of 5 by 4) takes the size its
        // width holds.
        const int room = TwipsToPixels(disp_box->ColWidth(0)) - st.LaneOriginX - 1;
        st.LaneFontSize = PointsThatFit(Picture1->font(), st.LaneFontSize, room);
        st.PositionFieldOffsetX = 60;
        st.LapFieldOffsetX = 240;
        // Derived after the width test, so the secondary text stays ten points below the size
        // really used.
        st.LaneSecondaryFontSize = int16_t(st.LaneFontSize - 10);
        st.DistanceLineY = 0;
        st.LastLapFieldOffsetX = 100;
        st.DistanceFieldOffsetX = 200;
        st.SmallFieldFontSize = 20;
        // For a row of 2700 this gives 180 - 35 = 145, the distance from a cell's heading down to
        // its caption line.
        st.HeadingLineStep = int16_t(Round(rowHeight / 15.0 - 35));
    } else {
        st.PrimaryLineOffset = 22;
        st.BigHeadingFontSize = 16;
        st.LaneFontSize = 42;
        st.PositionFieldOffsetX = 40;
        st.LapFieldOffsetX = 160;
        st.LaneSecondaryFontSize = 32;
        st.DistanceLineY = 0;
        st.LastLapFieldOffsetX = 60;
        st.DistanceFieldOffsetX = 160;
        st.SmallFieldFontSize = 12;
        st.HeadingLineStep = 95;
    }
    Picture1->SetFontSizePoints(st.BigHeadingFontSize);
    // 2
    Picture1->show();
    // The drawn text is forgotten, the grid is repainted at once and waiting events run before any
    // heading is drawn, so the headings go onto a fresh grid.
    Picture1->ForgetAll();
    disp_box->viewport()->repaint();
    QCoreApplication::processEvents();
    // Everything below is measured from this origin. It is moved for each line and must be put
    // back before the next cell is drawn.
    st.LaneOriginY = int16_t(disp_box->y() + 1);
    Picture1->SetFontBold(true);
    // 3: each lane's heading and caption line.
    const QString captions = SessionType == 0   ? kPositionCaption + "Laps"
                             : SessionType == 1 ? kPositionCaption + "Best"
                                                : "     Best Time";
    // Lanes fill the cells row by row: lane 4 goes to column 4 % 3 = 1, row 4 / 3 = 1. Eight lanes
    // at most leave the cell at column 2, row 2 for session information.
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        SetLaneColour(LaneName(i));
        DrawLaneText(RowDrivers[i] + " on " + LaneName(i), i % 3, i / 3);
        Picture1->SetFontSizePoints(st.SmallFieldFontSize);
        // The caption line is reached by moving the shared origin down; the same step is taken
        // back below, or each further lane would start lower.
        st.LaneOriginY = int16_t(st.LaneOriginY + st.HeadingLineStep);
        DrawLaneText(captions, i % 3, i / 3);
        Picture1->SetFontSizePoints(st.BigHeadingFontSize);
        st.LaneOriginY = int16_t(st.LaneOriginY - st.HeadingLineStep);
    }
    // 4
    Picture1->SetFontBold(BoldTextEnabled != 0);
    Picture1->SetForeColor(kBlack);
    // 5: with 1 to 3 lanes, row 1 holds each lane's secondary fields.
    const int16_t cellTop = st.LaneOriginY;
    // With three lanes or fewer all headings stand in row 0, so row 1 is free and the lane number
    // serves directly as the column.
    if (st.FewLanesLayout == -1) {
        Picture1->SetFontSizePoints(st.SmallFieldFontSize);
        for (int i = 0; i < LanesInUse && i < 3; ++i) {
            SetLaneColour(LaneName(i));
            // Each caption's field ends where its value's field starts.
            st.LaneOriginY = int16_t(cellTop + st.HeadingLineStep);
            st.SmallFieldWidth = st.LastLapFieldOffsetX;
            DrawLaneText("Time", i, 1);
            // The total is captioned only in a race with a sequence pending, the same condition
            // under which DrawLaneSequenceDistance draws its value.
            if (SessionType == 0 && SequencePending != 0) {
                st.LaneOriginY = int16_t(cellTop + st.DistanceLineY);
                st.SmallFieldWidth = st.DistanceFieldOffsetX;
                DrawLaneText("Total Laps", i, 1);
            }
            st.SmallFieldWidth = 0;
        }
        // Back to the cell top, because the information cells and the line positions in step 7 are
        // measured from there.
        st.LaneOriginY = cellTop;
        Picture1->SetForeColor(kBlack);
    }
    // 6: information cells of row 2.
    Picture1->SetForeColor(kBlack);
    // Cell 8 is never a lane's, so this caption needs no layout flag. The cells to its left belong
    // to lanes 7 and 6 when those are in use, hence the flags below.
    if (SessionType == 0)
        DrawLaneText(" Laps Completed", 2, 2);
    else if (SessionType == 1)
        DrawLaneText(" Time Left", 2, 2);
    if (st.ShowRemainingRow == -1) {
        if (SessionType == 0)
            DrawLaneText(RaceByTime ? " Time Left" : " Laps to Finish", 1, 2);
        else if (SessionType == 1)
            DrawLaneText(" Fastest Time", 1, 2);
    }
    if (st.ShowFastestRow == -1) {
        if (SessionType == 0)
            DrawLaneText(" Fastest Time", 0, 2);
        else if (SessionType == 1)
            DrawLaneText(" Fastest Speed", 0, 2);
    }
    // 7
    st.SmallFieldLineY = int16_t(st.LaneOriginY + st.HeadingLineStep);
    // The small line was taken from the cell top just before this move. With a row of 2700 the
    // small fields lie 145 below the top and the primary field 30 below it; the other order would
    // push the small line down by 30 more.
    st.LaneOriginY = int16_t(st.LaneOriginY + st.PrimaryLineOffset);
    Picture1->SetFontSizePoints(st.LaneFontSize);
    // EndSmallField returns the origin to this line after each small field.
    st.PrimaryFieldLineY = st.LaneOriginY;
    // Measured only now that the primary font size is set; earlier it would give the height of the
    // smaller heading text.
    st.PrimaryFieldHeight = int16_t(QFontMetrics(Picture1->font()).height());
    QCoreApplication::processEvents();
}

// Moves the shared origin to a small field and sets its size and lane colour. Each call needs an
// EndSmallField with the same offsetX, or the horizontal origin drifts for all later drawing.
void Race::BeginSmallField(int lane, int offsetX, int lineY, int width)
{
    Picture1->SetFontSizePoints(st.SmallFieldFontSize);
    st.LaneOriginX = int16_t(st.LaneOriginX + offsetX);
    // The line replaces the vertical origin, while the offset is added to the horizontal one. This
    // is why EndSmallField subtracts in one direction and restores a stored line in the other.
    st.LaneOriginY = int16_t(lineY);
    st.SmallFieldOffsetX = int16_t(offsetX);
    // A caption narrower than the field's offset would give a negative width, which becomes 0.
    st.SmallFieldWidth = int16_t(std::max(width, 0));
    SetLaneColour(LaneName(lane));
}

// Restores size, origin and width, but not the text colour, which stays the lane's. Calls can't be
// nested, since the vertical origin goes straight back to the primary line.
void Race::EndSmallField(int offsetX)
{
    Picture1->SetFontSizePoints(st.LaneFontSize);
    st.LaneOriginX = int16_t(st.LaneOriginX - offsetX);
    st.LaneOriginY = st.PrimaryFieldLineY;
    st.SmallFieldOffsetX = 0;
    st.SmallFieldWidth = 0;
}

void Race::ShowLaneField(int lane)
{
    // The position stands between the caption's two words: its field ends where the
    // second word starts.
    Picture1->SetFontSizePoints(st.SmallFieldFontSize);
    // Measured after the small font size is set, as the caption was drawn at that size. If the
    // caption is 100 pixels wide and the offset is 60, the position gets 40 pixels.
    const int captionEnd = QFontMetrics(Picture1->font()).horizontalAdvance(kPositionCaption);
    BeginSmallField(lane, st.PositionFieldOffsetX, st.SmallFieldLineY,
                    captionEnd - st.PositionFieldOffsetX);
    DrawLaneInteger(RacePositions[lane], lane % 3, lane / 3);
    EndSmallField(st.PositionFieldOffsetX);
}

void Race::DrawLaneLapCount(int lane)
{
    BeginSmallField(lane, st.LapFieldOffsetX, st.SmallFieldLineY);
    // A count that includes part of a lap is rounded here to whole laps, so 12.6 shows as 13.
    DrawLaneInteger(int32_t(RoundToInt(LapCounts[lane])), lane % 3, lane / 3);
    EndSmallField(st.LapFieldOffsetX);
}

// Uses the same place as the lap count, under the caption word that a practice session has there.
void Race::DrawLaneBestLap(int lane)
{
    BeginSmallField(lane, st.LapFieldOffsetX, st.SmallFieldLineY);
    DrawLaneNumber(BestLapTimes[lane], lane % 3, lane / 3, 6, 3);
    EndSmallField(st.LapFieldOffsetX);
}

void Race::DrawLaneLastLapLarge(int lane)
{
    // Without the layout for few lanes, row 1 holds the cells of lanes 3 to 5, and this text would
    // land in one of them.
    if (st.FewLanesLayout == 0)
        return;
    BeginSmallField(lane, st.LastLapFieldOffsetX, st.SmallFieldLineY);
    DrawLaneText(LastLapFieldText(lane, LastLapTimes[lane], 3), lane, 1);
    EndSmallField(st.LastLapFieldOffsetX);
}

void Race::DrawLaneSequenceDistance(int lane)
{
    if (st.FewLanesLayout == 0 || SequencePending == 0 || SessionType != 0)
        return;
    BeginSmallField(lane, st.DistanceFieldOffsetX, st.DistanceLineY);
    // Two decimals when part laps are displayed, otherwise whole laps.
    DrawLaneNumber(st.LaneDistances[lane], lane, 1, 6, st.PartialLapDisplay == -1 ? 2 : 0);
    EndSmallField(st.DistanceFieldOffsetX);
}

// ---------------------------------------------------------------------------
// Multiplexed views
// ---------------------------------------------------------------------------

void Race::ShowPrimaryField(int lane, int row, int column)
{
    // A lane whose power is cut, or about to be, keeps what its cell shows now; the rotating
    // fields don't replace it.
    if (st.LanePowerCut[lane] || st.LanePowerCutPending[lane])
        return;
    // A manual lap has no measured time, so the last and best lap give way to the override word.
    // Laps, position and distance are drawn as usual.
    const bool manual = st.ManualLapFlag[lane] == -1;
    switch (PrimaryMultiplexField) {
    case 1:
        if (manual)
            DrawOveride(column, row);
        else
            DrawLaneText(LastLapFieldText(lane, LastLapTimes[lane], 3), column, row);
        break;
    case 2:
        // A best lap of 500 or more is not drawn, and the cell then keeps its previous text.
        if (BestLapTimes[lane] < 500) {
            if (manual)
                DrawOveride(column, row);
            else
                DrawLaneNumber(BestLapTimes[lane], column, row, 6, 3);
        }
        break;
    case 3: DrawLaneNumber(LapCounts[lane], column, row, 6, 0); break;
    case 4:
        // Session type 2 has no position drawn, so the cell is left alone.
        if (SessionType != 2)
            DrawLaneInteger(RacePositions[lane], column, row);
        break;
    case 5: DrawLaneNumber(st.LaneDistances[lane], column, row, 6, 2); break;
    default: break;
    }
}

// Draws in row 1 whatever row is passed, which is right only in the layout for few lanes; in the
// other layout it returns at once.
void Race::ShowSecondaryField(int lane, int /*row*/, int column)
{
    if (st.FewLanesLayout == 0)
        return;
    // Takes off a red left by an earlier alert or penalty. Other colours stand, so a lane's own
    // colour survives.
    if (Picture1->ForeColor() == kRed)
        Picture1->SetForeColor(kBlack);
    const bool manual = st.ManualLapFlag[lane] == -1;
    // The fields in one numbering: 0 last lap, 1 best lap, 2 laps, 3 position, 4 speed.
    int field = -1;
    // A multiplex value of 1 to 4 maps to field 0 to 3. At 0 or less the chosen view decides,
    // which is the only way to reach the speed. Above 4 the field stays -1 and nothing is drawn.
    if (SecondaryMultiplexField > 0 && SecondaryMultiplexField <= 4)
        field = SecondaryMultiplexField - 1;
    else if (SecondaryMultiplexField <= 0)
        field = SecondaryViewField;
    switch (field) {
    case 0:
        if (manual)
            DrawOveride(column, 1);
        else
            DrawLaneText(LastLapFieldText(lane, LastLapTimes[lane], 3), column, 1);
        break;
    case 1:
        if (BestLapTimes[lane] < 500) {
            if (manual)
                DrawOveride(column, 1);
            else
                DrawLaneNumber(BestLapTimes[lane], column, 1, 6, 3);
        }
        break;
    case 2: DrawLaneNumber(LapCounts[lane], column, 1, 6, 0); break;
    case 3:
        if (SessionType != 2)
            DrawLaneInteger(RacePositions[lane], column, 1);
        break;
    case 4:
        // The speed comes from the last lap time, so a manual lap hides it just as it hides the
        // time.
        if (manual) {
            DrawOveride(column, 1);
        } else {
            DrawLaneFigure(LastLapSpeed(lane, LastLapTimes[lane]), column, 1, 1);
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Gaps to the leader
// ---------------------------------------------------------------------------

void Race::DrawLaneGapsToLeader(int lane)
{
    const int leader = st.LeaderLane;
    // A gap of 1 gives "1 Lap" and 3 gives "3 Laps"; a part lap such as 0.5 also takes the
    // singular.
    const auto lapGapText = [](double gap) {
        return ShortestNumber(gap) + (gap > 1 ? " Laps" : " Lap");
    };
    // The text is padded and cut to seven characters, so "1 Lap" also overwrites the end of a
    // longer "12 Laps". A finished lane keeps its cell.
    const auto drawLapGap = [this](int b, const QString& text) {
        if (LaneFinished[b] != 0)
            return;
        if (st.ManualLapFlag[b] == -1)
            DrawOveride(b % 3, b / 3);
        else
            DrawLaneText((text + "   ").left(7), b % 3, b / 3);
    };

    if (leader < 0 || leader > 7) {
        // No leader to measure against: nothing to draw.
        ClearItalicStyle();
        return;
    }
    if (lane == leader) {
        st.LaneGapTexts[leader] = "0";
        for (int b = 0; b < LanesInUse && b < 8; ++b) {
            SetNormalStyle(b);
            // Lanes without a position and timed-out lanes keep their cells.
            if (RacePositions[b] == 0 || b == leader || RacePositions[b] == 9)
                continue;
            // In this view the lane is also marked as waiting for a redraw.
            if (PrimaryViewField == 3)
                st.LaneRedrawPending[b] = -1;
            if (Practice()) {
                const std::optional<double> gap = BestLapGap(b, leader);
                st.LapsBehindLeader[b] = gap.value_or(kNoGapShown);
                st.LaneGapTexts[b] = FigureText(gap, u"0.000", QStringLiteral("-"));
                // Drawn only if the gap differs from the one last shown, which spares the repaint
                // when the leader's new lap changes nothing for this lane.
                if (st.LapsBehindLeader[b] != st.ShownLapsBehind[b]) {
                    DrawLaneFigure(gap, b % 3, b / 3, 3);
                    st.ShownLapsBehind[b] = st.LapsBehindLeader[b];
                }
            } else if (LapCounts[leader] != LapCounts[b]) {
                // A leader with 20 laps and a lane with 18 give 2 and the text "2 Laps".
                const double gap = LapCounts[leader] - LapCounts[b];
                st.LapsBehindLeader[b] = gap;
                st.LaneGapTexts[b] = lapGapText(gap);
                // Runs before the gap is drawn. If the call marks the lane as finished, drawLapGap
                // sees that and leaves the cell alone.
                if (gap > 1)
                    FinishLaneOnLapLimit(int(RoundToInt(gap)), b);
                drawLapGap(b, st.LaneGapTexts[b]);
            } else {
                // On equal laps the gap is the time between the two last crossings: 105.2 and
                // 103.9 give 1.3, drawn with three decimals. The absolute value makes the order of
                // the crossings irrelevant.
                const double gap = std::fabs(LastCrossingTimes[leader] - LastCrossingTimes[b]);
                st.LapsBehindLeader[b] = gap;
                if (st.ManualLapFlag[b] == -1) {
                    DrawOveride(b % 3, b / 3);
                } else {
                    DrawLaneNumber(gap, b % 3, b / 3, 6, 3);
                    st.LaneGapTexts[b] = FormatDecimals(gap, 3);
                }
            }
        }
        Picture1->SetForeColor(kBlack);
        // The leader comes last, because SetNormalStyle in the loop would undo the alert style.
        SetAlertStyle(leader);
        if (st.ManualLapFlag[leader] == -1)
            DrawOveride(leader % 3, leader / 3);
        else
            DrawLaneText(Practice() ? " Best  " : "Leader ", leader % 3, leader / 3);
    } else if (lane >= 0 && lane < 8) {
        SetNormalStyle(lane);
        if (Practice()) {
            const std::optional<double> gap = BestLapGap(lane, leader);
            st.LapsBehindLeader[lane] = gap.value_or(kNoGapShown);
            if (st.LapsBehindLeader[lane] != st.ShownLapsBehind[lane]) {
                DrawLaneFigure(gap, lane % 3, lane / 3, 3);
                st.LaneGapTexts[lane] = FigureText(gap, u"0.000", QStringLiteral("-"));
                // Remembered only after drawing, so that the comparison above is with what the
                // cell really got.
                st.ShownLapsBehind[lane] = st.LapsBehindLeader[lane];
            } else if (PrimaryMultiplexField > 0) {
                // While fields rotate, the cell may hold another field by now, so even an
                // unchanged gap has to be drawn again.
                DrawLaneFigure(gap, lane % 3, lane / 3, 3);
            }
        } else if (LapCounts[leader] != LapCounts[lane]) {
            const double gap = LapCounts[leader] - LapCounts[lane];
            st.LapsBehindLeader[lane] = gap;
            st.LaneGapTexts[lane] = lapGapText(gap);
            drawLapGap(lane, st.LaneGapTexts[lane]);
        } else if (st.ManualLapFlag[lane] == -1) {
            // No time gap is measured for a manual lap; the stored gap becomes 0 and the stored
            // text stays as it was.
            st.LapsBehindLeader[lane] = 0;
            DrawOveride(lane % 3, lane / 3);
        } else {
            // Unlike the branch for the leader, the sign is kept here: a lane that crossed before
            // the leader gets a negative gap.
            const double gap = LastCrossingTimes[lane] - LastCrossingTimes[leader];
            st.LapsBehindLeader[lane] = gap;
            DrawLaneNumber(gap, lane % 3, lane / 3, 6, 3);
            st.LaneGapTexts[lane] = FormatDecimals(gap, 3);
        }
    }
    ClearItalicStyle();
}

// ---------------------------------------------------------------------------
// Starting distances, fuel, finish words
// ---------------------------------------------------------------------------

void Race::DrawStartingDistances()
{
    // Starting distances exist for display only in a race with a sequence pending.
    if (SequencePending == 0 || SessionType != 0)
        return;
    const int decimals = st.PartialLapDisplay == -1 ? 2 : 0;
    // The distance can appear in up to two places on the big screen: in the small field of row 1,
    // and in the large cell when that view is chosen. The two tests are therefore independent.
    if (Big() && st.FewLanesLayout == -1) {
        for (int lane = 0; lane < LanesInUse && lane < 3; ++lane) {
            BeginSmallField(lane, st.DistanceFieldOffsetX, st.DistanceLineY);
            DrawLaneNumber(BaseLaps[lane], lane, 1, 6, decimals);
            EndSmallField(st.DistanceFieldOffsetX);
        }
        Picture1->SetForeColor(kBlack);
    }
    if (Big() && PrimaryViewField == 6) {
        Picture1->SetFontSizePoints(st.LaneFontSize);
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            DrawLaneNumber(BaseLaps[lane], lane % 3, lane / 3, 6, decimals);
    }
    // In the normal layout each lane has its own column, and the total stands in row 9.
    if (!Big() && st.TotalLapsView == -1)
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            DrawLaneNumber(BaseLaps[lane], lane, 9, 6, decimals);
}

// Draws the lane's fuel and sets its flashing light by the level. In the big layout column and row
// name the target cell; the normal layout uses the lane as the column with fixed rows.
void Race::RedrawLaneColumn(int lane, int column, int row)
{
    if (lane < 0 || lane > 7)
        return;
    // One bit per lane: lane 3 has the value 8.
    const int bit = 1 << lane;
    // 1
    if (LaneFinished[lane] != 0) {
        // A finished lane leaves the enable mask first, and the lights are then limited to that
        // mask. With lanes 0 to 3 enabled (15), finishing lane 2 leaves 11, so its light can't
        // stay on.
        st.FlashEnableMask = int16_t(st.FlashEnableMask & ~bit);
        FlashingLightsMask = int16_t(FlashingLightsMask & st.FlashEnableMask);
        Picture1->SetForeColor(kBlack);
        if (!Big()) {
            DrawLaneNumber(LaneFuelLevels[lane], lane, 16, 6, 0);
            DrawLaneNumber(st.FuelUsed[lane], lane, 15, 6, 0);
        }
        return;
    }
    // 2
    if (Big())
        SetNormalStyle(lane);
    const double left = LaneFuelLevels[lane];
    const bool inPit = st.LaneInPit[lane] != 0;
    const bool bigColour = Big() && ColourMode();
    const auto flash = [&](bool on) {
        FlashingLightsMask = int16_t(on ? (FlashingLightsMask | bit) : (FlashingLightsMask & ~bit));
    };
    // With a warning level of 25 and a reserve of 10, a level of 25 is normal, 24 is a warning and
    // exactly 10 already counts as reserve.
    if (left >= st.FuelWarningLevel) {
        flash(false);
    } else if (left > st.FuelReserveLevel) {
        // In the pit the warning style is left out, but the light still follows the level.
        if (!inPit) {
            // The text must keep the lane's colour here, so underline and a smaller size stand for
            // the blue of the other modes.
            if (bigColour) {
                SetPicture1Style(Picture1->font().italic(), Picture1->font().strikeOut(), true);
                Picture1->SetFontSizePoints(st.LaneSecondaryFontSize);
            } else {
                Picture1->SetForeColor(kBlue);
            }
        }
        flash(FlashAtYellowLevel != 0);
    } else {
        if (!inPit) {
            if (bigColour)
                SetPicture1Style(Picture1->font().italic(), true, false);
            else
                Picture1->SetForeColor(kRed);
        }
        flash(FlashAtRedLevel != 0);
    }
    if (!Big()) {
        // 3
        if (inPit)
            Picture1->SetForeColor(kGreen);
        DrawLaneNumber(left, lane, 16, 6, 0);
        DrawLaneNumber(st.FuelUsed[lane], lane, 15, 6, 0);
    } else {
        // 4
        if (inPit)
            SetFinishedColour(lane);
        // Puts the leader in italic and passes the present strike-out and underline through, so
        // the fuel warning set above is still there when the figure is drawn.
        if (ColourMode())
            SetPicture1Style(RacePositions[lane] == 1, Picture1->font().strikeOut(),
                             Picture1->font().underline());
        if (PrimaryViewField == 5)
            DrawLaneNumber(left, column, row, 6, 0);
        if (SecondaryViewField == 4 && st.FewLanesLayout == -1)
            DrawLaneNumber(left, column, 1, 6, 0);
        // The warning styles come off after drawing, and the size goes back because the warning
        // branch may have reduced it. Left on, they would mark the next text drawn.
        SetPicture1Style(Picture1->font().italic(), false, false);
        Picture1->SetFontSizePoints(st.LaneFontSize);
    }
    // 5
    Picture1->SetForeColor(kBlack);
}

// A position for which the word function gives an empty text draws nothing, so the cell keeps its
// text.
void Race::ShowFinishPosition(int lane)
{
    if (lane < 0 || lane > 7)
        return;
    const int position = RacePositions[lane];
    if (Big()) {
        SetNormalStyle(lane);
        if (position == 1)
            SetAlertStyle(lane);
        const QString word = BigFinishWord(position);
        if (!word.isEmpty())
            DrawLaneText(word, lane % 3, lane / 3);
        // Takes the winner's italic or red off again before the next lane is drawn.
        SetNormalStyle(lane);
        return;
    }
    const QString word = GridFinishWord(position);
    if (word.isEmpty())
        return;
    // Only the winner's word changes the colour; the others use the colour set at the time.
    if (position == 1)
        Picture1->SetForeColor(kRed);
    DrawLaneText(word, lane, 2);
    if (position == 1)
        Picture1->SetForeColor(kBlack);
}

void Race::ShowFinishMark(int lane)
{
    if (lane < 0 || lane > 7)
        return;
    ChequeredFlagShown = kTrue;
    // The flag and the light pattern are set before WriteLaneLights, which takes no arguments and
    // so can only work from stored state.
    st.FinishLightsPattern = 0;
    WriteLaneLights();
    Picture1->SetForeColor(kRed);
    // Both words have the same length within a layout, seven characters on the big screen and six
    // in the grid, so either one covers the other.
    const bool race = SessionType == 0;
    if (Big())
        DrawLaneText(race ? " FIRST " : " POLE  ", lane % 3, lane / 3);
    else
        DrawLaneText(race ? " FIRST" : " POLE ", lane, 2);
    Picture1->SetForeColor(kBlack);
    if (race)
        DrawInfoLine("Chequered Flag", 9);
}

// Practice only. The search stops at the first lane in position 1, and without such a lane nothing
// is drawn.
void Race::ShowPoleMark()
{
    if (SessionType != 1)
        return;
    int pole = -1;
    for (int lane = 0; lane < LanesInUse && lane < 8 && pole < 0; ++lane)
        if (RacePositions[lane] == 1)
            pole = lane;
    if (pole < 0)
        return;
    if (Big()) {
        SetAlertStyle(pole);
        DrawLaneText(" POLE", pole % 3, pole / 3);
        SetNormalStyle(pole);
    } else {
        // Written into the grid cell itself, while the big screen draws its word on the picture
        // panel.
        WriteGridCell(disp_box, 2, pole, "  POLE");
    }
}
