// STAND-INS: routines and variables of other parts that the race screen calls or
// reads and those parts have not landed yet. Each has a marked stand-in here and in
// screen_seams.cpp; the owning part deletes it when it lands its own and the screen's
// call is pointed at the real routine.
#pragma once

#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"  // HeatPoints, LaneOverallPositions

#include <QString>
#include <array>
#include <cstdint>

class Race;

// ---- Routines of the other parts the screen calls ----
// League points of the heat into HeatPoints (race engine II).
void ScreenComputeHeatPoints(Race& race);
// The position word of a lane for the results grid (session part).
QString ScreenPositionWord(Race& race, int lane);
// The manual sequence editor, shown modally (manual sequences).
void ScreenShowManualSequenceEditor(Race& race);
