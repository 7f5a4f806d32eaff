// The driver handicap list that the handicap editor keeps and the sequence editors,
// driver entry and the automatic handicap sort use, and the handicaps the race applies
// on each lane.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int kHandicapSlots = 111;  // entries 0 to 110

extern std::array<QString, kHandicapSlots> HandicapNames;  // used entries first
extern std::array<int32_t, kHandicapSlots> HandicapValues;  // laps or seconds
extern int16_t HandicapCount;        // entries in the list; the lookups recount it
extern int16_t HandicapListCount;    // names handed to the editor by its opener
extern Flag HandicapCheckFailed;     // -1 when a driver handicap lookup failed
extern QString HandicapFilePath;     // the handicap file of the open handicap window
extern QString NamesImportPath;      // the names import file ("names.csv")

// Per lane (slots 0 to 8): the driver handicap and the total handicap the race applies.
extern std::array<int32_t, 9> LaneDriverHandicaps;
extern std::array<int32_t, 9> LaneTotalHandicaps;

// Built-in state: an empty list, no failure, the default import file in the program folder.
void ResetHandicapList();
