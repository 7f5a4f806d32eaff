// Program-wide race and sequence variables that the core's lists and rankings read
// but that other subsystems own: the sequence model fills the heat table, the entrant
// names and the places per heat; the race engine keeps the sequence totals; the race
// window sets the standings mode and the big-screen flag; the sort windows fill the
// result rows. They are declared here, with their names and sizes, until their owners
// declare them; the owner then takes over the definitions in race_shared.cpp.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

// ---- Sequence model ----
inline constexpr int kHeatTablePlaces = 102;
inline constexpr int kHeatTableHeats = 102;
inline constexpr int16_t kEmptyHeatCell = 105;
// HeatTable[p][h]: index into SequenceDriverNames of whoever holds place p in heat h+1.
extern std::array<std::array<int16_t, kHeatTableHeats>, kHeatTablePlaces> HeatTable;
extern std::array<QString, 121> SequenceDriverNames;  // by name index
extern int16_t PositionsPerHeat;                      // lanes plus marshal places of one heat

// ---- Sequence totals, by entrant position 0 to 110 (the place in heat 1) ----
inline constexpr int kEntrantSlots = 111;
extern std::array<double, kEntrantSlots> EntrantTotalLaps;
extern std::array<int16_t, kEntrantSlots> EntrantTotalPoints;
extern std::array<double, kEntrantSlots> EntrantTotalTimes;
extern std::array<double, kEntrantSlots> FractionalLapTotals;
// -1 when partial-lap estimates, races by time and segmented scoring are all on.
extern Flag FractionalLapScoring;
// The standings show total points (-1) or total laps (0).
extern Flag ShowTotalPoints;

// ---- Race screen ----
// -1 while the race window shows its big-screen lane layout.
extern Flag BigScreenLayoutActive;

// ---- Result rows handed from a sort window to its display (RowCount is in shared.h) ----
extern std::array<double, kRowSlots> RowTimes;       // seconds
extern std::array<int32_t, kRowSlots> RowPositions;  // file position of each row's record line
extern int32_t RowsFound;                            // entries found before capping at RowCount
