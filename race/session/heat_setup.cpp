// Setting up a heat of a sequence: the lanes' drivers, cars and handicaps from the heat
// table, the heat's marshals, the move-ups of an eliminating sequence and the laps each
// lane carries into a race heat from the earlier heats.
#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/ranking.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/session/heat_setup_rules.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>

namespace {

// High must not be below 0, since std::clamp requires ordered limits.
int Bounded(int value, int high)
{
    return std::clamp(value, 0, high);
}

// The name-table entry a heat-table cell names, bounded to the tables.
int CellEntry(int place, int heatIndex)
{
    // Places and heats outside the table read as the empty cell, which lets callers index the name
    // tables with the result directly.
    if (place < 0 || place >= kHeatTablePlaces || heatIndex < 0 || heatIndex >= kHeatTableHeats)
        return kEmptyCell;
    return Bounded(HeatTable[place][heatIndex], kNameEntries - 1);
}

int32_t HandicapOf(int entry)
{
    if (entry < 0 || entry >= kHandicapEntries)
        return 0;
    return static_cast<int32_t>(RoundToInt(ParseNumber(SequenceDriverHandicaps[entry])));
}

}  // namespace

QString HeatCaptionText(int heat, int heats, bool final)
{
    return " " + QString::number(heat) + " out of " + QString::number(heats) +
           (final ? " Final" : "");
}

// Takes the entrants from the first heat's column, in its order, and keeps those whose name is on
// no lane of the given heat, stopping at marshalsShown. With 6 entrants and 4 lanes, up to 2 names
// come back.
QStringList MarshalsOfHeat(int heat, int marshalsShown)
{
    QStringList names;
    const int positions = Bounded(PositionsPerHeat, kHeatTablePlaces);
    const int lanes = Bounded(ManualTrackCount, kHeatTablePlaces);
    const int heatIndex = heat - 1;
    if (marshalsShown <= 0)
        return names;
    for (int j = 0; j < positions; ++j) {
        const QString n = SequenceDriverNames[CellEntry(j, 0)];
        bool races = false;
        for (int i = 0; i < lanes && !races; ++i)
            races = SequenceDriverNames[CellEntry(i, heatIndex)] == n;
        // Racing is judged by name, not by table entry. Unfilled move-up places and the filler
        // driver cannot marshal, so they are passed over.
        if (races || n.left(6) == "Moveup" || n == kFillerDriverName)
            continue;
        names.append(n);
        if (names.size() >= marshalsShown)
            break;
    }
    return names;
}

// Puts drivers from the order into the heat's "Moveup" places by changing HeatTable. The result
// tells whether such a place was met, not whether it was filled, so it can be true with the table
// unchanged.
bool ReplaceMoveUps(int heat, const std::array<QString, 11>& order)
{
    const int heatIndex = heat - 1;
    if (heatIndex < 0 || heatIndex >= kHeatTableHeats)
        return false;
    const int lanes = Bounded(ManualTrackCount, kHeatTablePlaces);
    const auto isPlaceholder = [](const QString& name) { return name.left(6) == "Moveup"; };
    const auto onLanes = [&](const QString& name) {
        for (int i = 0; i < lanes; ++i)
            if (SequenceDriverNames[CellEntry(i, heatIndex)] == name)
                return true;
        return false;
    };
    size_t k = 0;
    bool met = false;
    for (int i = 0; i < lanes; ++i) {
        if (!isPlaceholder(SequenceDriverNames[CellEntry(i, heatIndex)]))
            continue;
        met = true;
        // With lanes Moveup, B, Moveup and the order A, B, C, the first place takes A; at the
        // second, B is skipped because he is already on a lane, and C moves up.
        while (k < order.size() && !order[k].isEmpty() && onLanes(order[k]))
            ++k;  // already racing in this heat
        const QString name = k < order.size() ? order[k] : QString();
        // The name is used up even if it fills nothing, so the next place goes on with the
        // following one.
        ++k;
        if (name.isEmpty() || isPlaceholder(name))
            continue;
        int found = -1;
        for (int e = 0; e <= 100; ++e) {
            if (SequenceDriverNames[e] == name)
                found = e;  // the highest matching entry wins
        }
        if (found >= 0)
            HeatTable[i][heatIndex] = static_cast<int16_t>(found);
    }
    return met;
}

void Race::CollectHeatMarshals()
{
    const int used = Bounded(MarshalPositionsUsed, 110);
    // Emptied first, so that a heat with fewer marshals leaves blanks instead of the last heat's
    // names. MarshalsOfHeat returns at most used names, so they fit.
    st.HeatMarshalNames.assign(used + 3, QString());
    const QStringList names = MarshalsOfHeat(HeatNumber, used);
    for (int c = 0; c < names.size(); ++c)
        st.HeatMarshalNames[c] = names[c];
}

void Race::ShowHeatMarshals(bool layout)
{
    if (DisplayMarshals != kTrue)
        return;
    // With a lane for every entrant nobody is left over to marshal, so neither grid is shown.
    if (LanesInUse >= PositionsPerHeat) {
        Marsh_box1->hide();
        Marsh_box2->hide();
        return;
    }
    CollectHeatMarshals();
    Grid* g = LanesFound < 8 ? Marsh_box2 : Marsh_box1;
    if (LanesFound < 8) {
        if (layout)
            Baseimage->raise();
        Marsh_box2->show();
        if (layout)
            Marsh_box2->lower();
    } else {
        Marsh_box1->show();
    }
    if (layout)
        LayoutMarshalsGrid();
    const int used = Bounded(MarshalPositionsUsed, 110);
    const int rows = std::min(used, g->Rows() - 1);
    // Row 0 is not touched; the rows below are all cleared because the heat before may have filled
    // more of them.
    for (int row = 1; row <= rows; ++row)
        g->SetTextMatrix(row, 0, QString());
    // The smallest limit wins: with 9 marshal positions, 9 rows, 12 entrants and 8 lanes, 4 names
    // are written.
    const int m = std::min({used, PositionsPerHeat - LanesInUse, rows});
    for (int row = 1; row <= m; ++row)
        g->SetTextMatrix(row, 0, st.HeatMarshalNames[row - 1]);
    if (layout)
        QApplication::processEvents();
}

// Lays out the screen before writing any cells, then fills it for the session type. It shows
// RowDrivers and RowCars as they stand and does not read the heat table; LoadNextHeat does that.
void Race::ShowHeatSetup()
{
    // 1
    LayoutLaneGrid(SessionType);
    ResetSessionHeadings();
    PrepareSessionScreen();
    // As long as this is set, EndSession does not move the sequence to another heat.
    SessionStored = kTrue;
    dummy->hide();
    // 2
    WriteGridCell(Racegrid, 8, 1, " " + CurrentClassName);
    WriteGridCell(Racegrid, 7, 1, HeatCaptionText(HeatNumber, HeatCount, FinalSequence == kTrue));
    // 3
    if (SessionType == 0) {
        if (PowerControlAvailable == 0)
            FalseStartPenaltyLaps = FalseStartPenalty;
        WriteGridCell(Racegrid, 2, 0, "Laps Completed ");
        WriteGridCell(Racegrid, 2, 1, " 0");
        if (RaceByTime == kTrue) {
            WriteGridCell(Racegrid, 1, 0, "Race Time (Mins)");
            WriteGridCell(Racegrid, 1, 1, " " + QString::number(RaceTimeMinutes));
            WriteGridCell(Racegrid, 3, 0, "Time Left ");
            DrawInfoLine(QString::number(RaceTimeMinutes), 3);
            MinutesLeft = RaceTimeMinutes;
        } else {
            WriteGridCell(Racegrid, 1, 0, "Race Length (Laps)");
            WriteGridCell(Racegrid, 1, 1, " " + QString::number(RaceLengthLaps));
            WriteGridCell(Racegrid, 3, 0, "Laps To Finish");
            DrawInfoLine(QString::number(RaceLengthLaps), 3);
        }
        DrawInfoLine(RaceTypeName(), 9);
    } else if (SessionType == 1) {
        WriteGridCell(Racegrid, 1, 0, "Practice Time (Mins)");
        WriteGridCell(Racegrid, 1, 1, " " + QString::number(PracticeTimeMinutes));
        WriteGridCell(Racegrid, 2, 0, " ");
        WriteGridCell(Racegrid, 2, 1, " ");
        WriteGridCell(Racegrid, 3, 0, "Time Left ");
        DrawInfoLine(QString::number(PracticeTimeMinutes), 3);
        MinutesLeft = PracticeTimeMinutes;
        DrawInfoLine("Timed Practice  ", 9);
    } else {
        for (int r = 1; r <= 3; ++r) {
            WriteGridCell(Racegrid, r, 0, " ");
            WriteGridCell(Racegrid, r, 1, " ");
            DrawInfoLine("      ", r);
        }
        DrawInfoLine("Free Practice   ", 9);
    }
    // 4
    const int found = Bounded(LanesFound, 8);
    // Blanks every lane found before the lanes in use are written, so a lane left out of this heat
    // shows no earlier driver or car.
    for (int c = 0; c < found; ++c) {
        WriteGridCell(disp_box, 1, c, " ");
        WriteGridCell(disp_box, 3, c, " ");
    }
    const int lanes = Bounded(LanesInUse, 8);
    for (int i = 0; i < lanes; ++i) {
        WriteGridCell(disp_box, 1, i, RowDrivers[i]);
        WriteGridCell(disp_box, 3, i, RowCars[i]);
    }
    // 5
    ShowHeatMarshals(true);
}

// HeatNumber must already name the heat to load. The move-ups come before the names are read,
// because they change the very cells that CellEntry looks up; read earlier, the lanes would show
// placeholders.
void Race::LoadNextHeat()
{
    const int heatIndex = HeatNumber - 1;
    // The last heat's notice of its timing stops is not this heat's.
    HideTimingStopNotice();
    // 1
    ApplyMoveUps();
    // 2
    const int places = Bounded(ManualTrackCount, 8);
    for (int i = 0; i < places; ++i) {
        const int e = CellEntry(i, heatIndex);
        RowDrivers[i] = SequenceDriverNames[e];
        RowCars[i] = SequenceCarNames[e];
        if (DriverHandicapRace == kTrue)
            LaneDriverHandicaps[i] = RowDrivers[i] == kFillerDriverName ? 0 : HandicapOf(e);
    }
    // 3
    const int lanes = Bounded(LanesInUse, 8);
    for (int i = 0; i < lanes; ++i) {
        if (DriverHandicapRace == kTrue)
            LaneTotalHandicaps[i] = LaneDriverHandicaps[i];
        // Overrides the line above when both kinds are on: a lane handicap of 3 and a driver
        // handicap of 2 give 5, while driver handicaps alone give 2. With neither on, the total is
        // left as it was.
        if (LaneHandicapsEnabled == kTrue)
            LaneTotalHandicaps[i] = LaneHandicaps[i] + LaneDriverHandicaps[i];
        WriteGridCell(disp_box, 1, i, RowDrivers[i]);
        WriteGridCell(disp_box, 3, i, RowCars[i]);
    }
    // 4
    ShowHeatMarshals(false);
}

void Race::ApplyMoveUps()
{
    if (EliminationSequence != kTrue)
        return;
    const int h = HeatNumber;
    // Move-ups are looked for only in heats numbered above the count of lanes in use, and the
    // sequence is saved only if a place for one was met.
    if (h > LanesInUse && ReplaceMoveUps(h, st.EliminationOrder))
        SaveMovedUpSequence();
    // A heat marked in EliminationHeats starts its totals and overall positions afresh.
    if (h >= 1 && h <= kHeatTableHeats && EliminationHeats[h - 1] == kTrue) {
        ClearSequenceTotals();
        const int positions = Bounded(PositionsPerHeat, kEntrantSlots);
        for (int e = 0; e < positions; ++e)
            st.DriverOverallPositions[e] = 0;
    }
}

void Race::SaveMovedUpSequence()
{
    if (EliminationSequence != kTrue)
        return;
    // A failed write is reported and nothing more: the move-ups stay in HeatTable in memory, and
    // loading the heat goes on.
    if (!WriteSequenceWithHeats(LastManualSequencePath)) {
        PlayAlertSound();
        ShowMessage("Unable to Create File", "Error Detected", MsgButtons::Ok,
                    MsgIcon::Information, this);
    }
}

// Applies only to a race within a sequence. Drivers are matched by name, and the index of the
// match serves SortedResultValues and EntrantPositions alike, so these lists must stay in the same
// order. The search does not stop at a match, so the last of several equal names counts.
void Race::LoadCarriedOverLaps()
{
    if (SequencePending == 0 || SessionType != 0)
        return;
    const int lanes = Bounded(LanesInUse, 8);
    const int positions = Bounded(PositionsPerHeat, kEntrantSlots);
    for (int c = 0; c < lanes; ++c) {
        for (int i = 0; i < positions && i < static_cast<int>(SortedResultNames.size()); ++i) {
            if (RowDrivers[c] == SortedResultNames[i]) {
                BaseLaps[c] = SortedResultValues[i];
                st.ShownPositions[c] = EntrantPositions[i];
            }
        }
    }
    for (int c = 0; c < lanes; ++c) {
        // The heat starts from the carried laps alone; EstimatePartialLaps later sets the same
        // field to BaseLaps plus LapCounts.
        st.LaneDistances[c] = BaseLaps[c];
        if (PartialLapEstimate == kTrue && RaceByTime == kTrue)
            PositionByValue(c);
    }
}
