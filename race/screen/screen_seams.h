// STAND-INS until the race engine and the session part land their own declarations.
//
// The race screen reads variables and calls routines that the race engine
// (race/engine) and the session part (race/session) own. Until those parts declare
// them, this header declares each one here under its own name and type, and
// screen_seams.cpp holds stand-in bodies. When a part lands its declarations, delete
// the matching lines here (a member declared twice shows as an ambiguous name, a
// global as a duplicate definition) and let the forwarding functions call the real
// routine.
#pragma once

#include "core/shared.h"
#include "race/engine/race_engine_state.h"

#include <QString>
#include <array>
#include <cstdint>

class Race;

// ---- Program-wide race variables (positions and points, race engine II) ----
extern LaneTable<int16_t> HeatPoints;
extern LaneTable<int16_t> LaneOverallPositions;

// ---- Race window variables of the engine and the session part ----
struct RaceScreenSeams {};

// ---- Routines of the other parts the screen calls (forwarding functions) ----
// Lane sensing (race engine): one read of the lane sensors.
void ScreenReadLaneSensors(Race& race);
// Crash-and-burn lag rule (race engine): the lane falls lapsBehind laps behind.
void ScreenFinishLaneOnLapLimit(Race& race, int lapsBehind, int lane);
// Lane lights (race engine II).
void ScreenWriteLaneLights(Race& race);
// League points of the heat into HeatPoints (race engine II).
void ScreenComputeHeatPoints(Race& race);
// The position word of a lane for the results grid (session part).
QString ScreenPositionWord(Race& race, int lane);
// After a sequence editor closed (session part).
void ScreenResetAfterSequenceEdit(Race& race);
// The manual sequence editor, shown modally (manual sequences).
void ScreenShowManualSequenceEditor(Race& race);
