// What the manual sequence editor needs from parts of the program that are still
// being built elsewhere. Each item here is a stand-in with the owner's name and
// signature; when the owner's code lands, the stand-in goes and the owner's header
// is included in its place.
//
//  - SessionType, LanesInUse, HeatNumber: the race engine's program-wide variables
//    (their home is the race engine's state header).
//  - ShowTeams: core's flag of team names in name lists (its home is the result
//    rows header of the sorts).
//  - TidyDriverList, LookupDriverHandicaps: the sequence lookups of sequences/.
//    TEMPORARY: kept in namespace pending_lookups so that they can never clash with
//    the real ones; callers name them through the using-declarations below.
//  - OpenHandcap, OpenTrackHandicap: the driver handicap editor and the lane handicap
//    window of setup/.
#pragma once

#include "core/shared.h"

#include <cstdint>

class QWidget;

// ---- Race engine variables (stand-ins until the race engine's header lands) ----
extern int16_t SessionType;   // 0 race, 1 timed practice, 2 free practice
extern int16_t LanesInUse;    // lanes raced, 1 to 8
extern int16_t HeatNumber;    // 100 outside a sequence

// ---- Core's name-list choice (stand-in until the result sorts' header lands) ----
extern Flag ShowTeams;        // -1 name lists show teams (cars), 0 drivers

namespace pending_lookups {
// Entries 0 to n of the name tables: entry n emptied, later exact duplicates of a
// driver name blanked, gaps closed (cars move with their drivers), entries 0 to n - 1
// sorted by trimmed upper-case driver name, and "No_Driver" / "No_Car" at entry n.
void TidyDriverList(int n);
// Looks every first-heat entrant up in the driver handicap list (case ignored) and
// stores its handicap text in SequenceDriverHandicaps; a missing entrant or an empty
// list shows its message and sets HandicapCheckFailed to -1. manual: -1 for the heat
// table of a manual sequence, 0 for the start list of an automatic one.
void LookupDriverHandicaps(Flag manual);
}  // namespace pending_lookups

using pending_lookups::LookupDriverHandicaps;
using pending_lookups::TidyDriverList;

// ---- Windows of the setup part, opened modally ----
void OpenHandcap(QWidget* parent);
void OpenTrackHandicap(QWidget* parent);
