// The results grid after a session: the leader's column shown again in the
// light-yellow overlay grid, the position and league-points rows, and the gap row.
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/ranking.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "platform/grid.h"
#include "platform/twips.h"
#include "platform/twips_rect.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/screen_rules.h"
#include "race/session/results_rules.h"

#include <QLabel>

#include <algorithm>

namespace {
QString Fixed(double value, int decimals)
{
    return FormatDecimals(value, decimals);
}
}  // namespace

void Race::FillResultsGrid(int16_t whichTimes)
{
    // 1
    const int leader = st.LeaderLane;
    if (leader < 0 || leader > 7 || SessionType == 2)
        return;
    // 2: the overlay moves over the leader's column.
    disp_box->SetCol(leader);
    // The overlay lies cell on cell over the column below its header, as the grid lays
    // it out: its rows as high as the grid's rows and its lines on the grid's lines, so
    // no line of the grid is covered and none is drawn beside it.
    const QRect below = disp_box->CellRect(1, leader);
    if (!below.isEmpty()) {
        for (int row = 0; row + 1 < disp_box->Rows() && row < dummy->Rows(); ++row)
            dummy->SetRowHeight(row, disp_box->RowHeight(row + 1));
        dummy->SetColWidth(0, disp_box->ColWidth(leader));
        // The grid has no frame and no scroll bars: its cells start at its own corner.
        // The overlay ends with the grid's last row (its own spare row would cover the
        // grid's edge below it).
        const QPoint at = disp_box->pos() + below.topLeft();
        const QRect last = disp_box->CellRect(disp_box->Rows() - 1, leader);
        const int bottom =
            last.isEmpty() ? disp_box->height() : std::min(disp_box->height(), last.bottom() + 1);
        dummy->setGeometry(at.x(), at.y(), below.width(), bottom - below.top());
    }
    dummy->show();
    dummy->raise();
    const auto cell = [this](int row, const QString& text) { WriteGridCell(dummy, row, 0, text); };
    // 3
    cell(0, RowDrivers[leader]);
    cell(2, RowCars[leader]);
    // 4
    if (st.PartialLapsApplied)
        cell(3, Fixed(LapCounts[leader], 2) + (st.LaneResultMarked[leader] ? " G" : ""));
    else
        cell(3, ShortestNumber(LapCounts[leader]));
    // 5
    if (st.TotalLapsView == -1) {
        const double total = BaseLaps[leader] + LapCounts[leader];
        if (PartialLapEstimate == -1 && RaceByTime == -1) {
            cell(8, Fixed(total, 2));
        } else {
            FractionalTotalsShown = kFalse;
            QString text = Fixed(total, 0);
            if (ParseNumber(text) != total) {
                FractionalTotalsShown = kTrue;
                text = Fixed(total, 2);
            }
            cell(8, text);
        }
    } else {
        cell(8, Fixed(RowDistances[leader], 1));
    }
    // 6
    if (whichTimes == 0) {
        cell(4, Fixed(LastLapTimes[leader], 3) + LastLapMark(leader));
        cell(5, FigureText(LastLapSpeed(leader, LastLapTimes[leader]), u"0.0", "-"));
    } else if (LapCounts[leader] != 0) {
        const MaybeTime average = MaybeTime::FromStored(RowAverageTimes[leader]);
        cell(4, StoredTimeText(RowAverageTimes[leader], st.AverageFigures[leader], u"0.000", "-"));
        cell(5, FigureText(LapSpeed(average), u"0.0", "-"));
    }
    // 7-10: a lane with no lap fit to be a figure has no best lap (the timing notice
    // says why).
    const MaybeTime best = MaybeTime::FromStored(BestLapTimes[leader]);
    cell(6, TimeText(best, u"0.000", "-"));
    if (SessionType == 0)
        cell(12, st.ReactionRowShown == -1
                     ? StoredTimeText(st.SessionReactionTimes[leader], st.ReactionFigures[leader], u"0.000")
                     : QString());
    if (st.TotalLapsView == -1) {
        // The overlay repeats the place the row beneath it shows: the relative place
        // on the live screen, the overall place once the end of the heat has ranked
        // the sequence (the overall places are the last heat's until then).
        const bool overallShown = timebest->text() == "Overall Position";
        cell(7, Fixed(overallShown ? LaneOverallPositions[leader] : RelativePositions[leader], 0));
    } else
        cell(7, FigureText(LapSpeed(best), u"0.0", "-"));
    // The elapsed time "?" where it was set aside.
    const StampedTime elapsed = LaneElapsed(leader);
    cell(9, elapsed.IsSetAside() ? StampedTimeText(elapsed, u"0.000") : Fixed(LastCrossingTimes[leader], 3));
    // 11
    if (CrashAndBurnLagLaps > 0)
        st.LapLimitRowFlag = -1;
    if (LaneStateCodes[leader] != 0 && st.LapLimitRowFlag != -1) {
        cell(1, "Timeout");
    } else {
        cell(1, SessionType == 1 ? "  Pole" : "  First");
        st.LapLimitRowFlag = 0;
    }
    // 12-14
    cell(11, SessionType == 1 ? QString() : ShortestNumber(st.LeadLaps[leader]));
    if (SessionType == 0) {
        cell(13, ShortestNumber(HeatPoints[leader]));
        if (FuelRowsShown == -1) {
            cell(14, Fixed(st.FuelUsed[leader], 0));
            cell(15, LaneFuelLevels[leader] == 0 ? QString("Fuel Out")
                                                 : Fixed(LaneFuelLevels[leader], 0));
            cell(16, Fixed(LanePitStops[leader], 0));
        }
    }
    // 15
    dummy->viewport()->update();
}

void Race::ShowGridPositions()
{
    if (SessionType != 0)
        return;
    bool winner = false;
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
        QString text;
        if (LapCounts[lane] != 0)
            text = st.SessionPaused ? ShortestNumber(RacePositions[lane])
                                    : PositionWordText(SessionType, RacePositions[lane]);
        WriteGridCell(disp_box, 2, lane, text);
        winner = winner || RacePositions[lane] == 1;
    }
    if (winner)
        WriteGridCell(dummy, 1, 0, "  First");
}

void Race::ShowGridPoints()
{
    ComputeHeatPoints();
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        if (LapCounts[lane] != 0)
            WriteGridCell(disp_box, 14, lane, ShortestNumber(HeatPoints[lane]));
}

void Race::ShowGridGaps()
{
    if (SessionType != 0 && SessionType != 1)
        return;
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        WriteGridCell(disp_box, 11, lane, st.LaneGapTexts[lane]);
    disp_box->viewport()->update();
}
