// Program-wide race and sequence variables that the core's lists and rankings read
// but that other subsystems own: the sequence model fills the heat table, the entrant
// names and the places per heat; the race engine keeps the sequence totals; the race
// window sets the standings mode and the big-screen flag; the sort windows fill the
// result rows. They are declared here, with their names and sizes, until their owners
// declare them; the owner then takes over the definitions in race_shared.cpp. The
// sequence model's part is declared here for good (core/ reads it and includes no
// feature folder) and defined by the model (sequences/sequence_model.cpp).
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// ---- The loaded sequence, as the rankings read it ----
inline constexpr int kNameEntries = 121;      // name tables 0 to 120
inline constexpr int kHeatTablePlaces = 102;  // places 0 to 101
inline constexpr int kHeatTableHeats = 102;   // heat indexes 0 to 101
using HeatGrid = std::array<std::array<int16_t, kHeatTableHeats>, kHeatTablePlaces>;
// HeatTable[place][heat index]: the 0-based name index of whoever holds that place.
extern HeatGrid HeatTable;
extern std::array<QString, kNameEntries> SequenceDriverNames;
extern int16_t PositionsPerHeat;  // the places of one heat (rows of the heat table used)

// ---- Sequence totals, by entrant position 0 to 110 (the place in heat 1) ----
// Kept and defined by the race engine (race/engine/race_rules.cpp).
inline constexpr int kEntrantSlots = 111;
extern std::array<double, kEntrantSlots> EntrantTotalLaps;
extern std::array<int16_t, kEntrantSlots> EntrantTotalPoints;
extern std::array<double, kEntrantSlots> EntrantTotalTimes;
extern std::array<double, kEntrantSlots> FractionalLapTotals;
// -1 when partial-lap estimates, races by time and segmented scoring are all on.
extern Flag FractionalLapScoring;
// The standings show total points (-1) or total laps (0).
extern Flag ShowTotalPoints;

// ---- Race window state that the sorts and standings also read ----
// -1 once the last heat of the running sequence has been run.
extern Flag SequenceComplete;

// ---- Race screen ----
// -1 while the race window shows its big-screen lane layout.
extern Flag BigScreenLayoutActive;
// -1 when the interface measures lane voltages (the fuel simulation can read throttles);
// set when the race window opens, read by the fuel setup.
extern Flag FuelHardwareAvailable;

// ---- Result rows handed from a sort window to its display (RowCount is in shared.h) ----
// Growable: a sort window sizes them to the entries it keeps.
extern std::vector<double> RowTimes;        // seconds
extern std::vector<int32_t> RowPositions;   // file position of each row's record line
extern int32_t RowsFound;                   // entries found before capping at RowCount

// ---- Race window values that the sequence editors' accept and driver entry set ----
// The race engine and the race session own these; they take over the definitions
// when they land.
extern int16_t SessionType;   // 0 race, 1 timed practice, 2 free practice
extern int16_t LanesInUse;    // lanes raced, 1 to 8
extern int16_t HeatNumber;    // the race window's heat pointer; 100 outside a sequence

// ---- Race window values that the records viewer shares ----
// Declared here for good: the records viewer reads and writes them and includes
// nothing of the race window. The race engine's reset (ResetRaceEngineState) and the
// race screen's (ResetRaceScreenShared) put them back to their start values.

// The session's date-and-time stamp taken when the headings are reset; the session is
// stored under it.
extern QString RecordStamp;

// ---- Throttle capture: lane 0 to 8 by sample 0 to CaptureSampleCount + 1 ----
extern int16_t CaptureSampleCount;
extern std::vector<std::vector<int16_t>> CaptureSamplesA;
extern std::vector<std::vector<int16_t>> CaptureSamplesB;
extern LaneTable<Flag> CaptureBufferSelect;
extern LaneTable<int32_t> CaptureSampleIndexes;

// Per lane, lane n at slot n-1.
extern LaneTable<double> BestLapTimes;        // seconds as stored (MaybeTime reads none)
extern LaneTable<double> BestLapNumbers;
extern LaneTable<double> LaneFuelLevels;
extern LaneTable<int16_t> LanePitStops;
extern LaneTable<double> RowAverageTimes;
extern LaneTable<double> RowDistances;
