#include "core/race_shared.h"

std::array<double, kEntrantSlots> EntrantTotalLaps{};
std::array<int16_t, kEntrantSlots> EntrantTotalPoints{};
std::array<double, kEntrantSlots> EntrantTotalTimes{};
std::array<double, kEntrantSlots> FractionalLapTotals{};
Flag FractionalLapScoring = kFalse;
Flag ShowTotalPoints = kFalse;

Flag BigScreenLayoutActive = kFalse;

std::vector<double> RowTimes;
std::vector<int32_t> RowPositions;
int32_t RowsFound = 0;

// SessionType, LanesInUse and HeatNumber are defined by the race engine, which owns
// them (race/engine/race_engine_state.cpp).
