#include "core/race_shared.h"

Flag ShowTotalPoints = kFalse;

Flag BigScreenLayoutActive = kFalse;

std::vector<double> RowTimes;
std::vector<int32_t> RowPositions;
int32_t RowsFound = 0;

// SessionType, LanesInUse and HeatNumber: defined by the race engine, their owner
// (race/engine/race_engine_state.cpp).
