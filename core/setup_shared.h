// The shared state the setup windows own: the driver handicap list that the
// handicap editor keeps and the sequence editors, driver entry and the automatic
// handicap sort use; the handicaps the race applies on each lane; the offline setup
// window's working values that the track length conversions share; and the online
// setup's choices that its sub-windows see before its OK.
#pragma once

#include "core/shared.h"

#include <QSet>
#include <QString>
#include <array>
#include <cstdint>

inline constexpr int kHandicapSlots = 111;        // entries 0 to 110
inline constexpr int kHandicapEditorSlots = 110;  // the editor's grid shows slots 0 to 109

extern std::array<QString, kHandicapSlots> HandicapNames;   // used entries first
extern std::array<int32_t, kHandicapSlots> HandicapValues;  // laps or seconds
extern int16_t HandicapCount;      // entries in the list; the lookups recount it
extern int16_t HandicapListCount;  // names handed to the editor by its opener
extern Flag HandicapCheckFailed;   // -1 when a driver handicap lookup failed
extern QString HandicapFilePath;   // the handicap file of the open handicap window
extern QString NamesImportPath;    // the names import file ("names.csv")
// The drivers (upper case) the last automatic handicaps gave 0 for want of a sure time:
// their best (or average) lap was none, and a 0 is what no time gives. Named under the
// handicap list while the list still holds them at 0.
extern QSet<QString> HandicapsWithoutTime;
extern Flag HandicapsWithoutTimeFromBest;  // -1: from the best laps, 0: the average laps

// Per lane (slots 0 to 8): the driver handicap and the total handicap the race applies.
extern std::array<int32_t, 9> LaneDriverHandicaps;
extern std::array<int32_t, 9> LaneTotalHandicaps;

// The offline setup window's working values: the track length and scale handed to a
// track length conversion and back, the units choice, and its copies of the two
// stored paths ("FS", "FR").
extern int16_t SetupTrackLength;  // thousandths of a scale mile
extern int32_t SetupScaleFactor;  // 24, 32 or 64
extern Flag SetupMetricUnits;
extern QString SetupSetupFilePath;
extern QString SetupSortFilePath;

// Online setup's race-mode and finish-mode choices before its OK, so that the power
// control setup and "&Store Setup" see them.
extern int16_t PendingRaceByTime;
extern int16_t PendingFormulaOneFinish;

// -1 once the screen control setup changed the normal-screen colour mapping; the
// race window clears it after laying out its lane boxes again.
extern Flag LaneColoursChanged;

// Built-in state: an empty list, no failure, the default import file in the program folder.
void ResetHandicapList();
// Every variable above to its built-in value. Registered with the core's defaults, so
// SetBuiltInDefaults runs it.
void ResetSetupState();
