// Routines and variables of other parts that the race screen calls or reads, while
// those parts have not landed them: each forwarding function below calls the owning
// part's routine where it exists and holds a marked stand-in body where it does not
// yet (screen_seams.cpp); the owning part replaces the stand-in when it lands.
#pragma once

#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"  // HeatPoints, LaneOverallPositions

#include <QString>
#include <array>
#include <cstdint>

class Race;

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
