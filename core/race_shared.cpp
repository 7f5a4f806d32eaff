#include "core/race_shared.h"

std::array<std::array<int16_t, kHeatTableHeats>, kHeatTablePlaces> HeatTable{};
std::array<QString, 121> SequenceDriverNames{};
int16_t PositionsPerHeat = 0;

std::array<double, kEntrantSlots> EntrantTotalLaps{};
std::array<int16_t, kEntrantSlots> EntrantTotalPoints{};
std::array<double, kEntrantSlots> EntrantTotalTimes{};
std::array<double, kEntrantSlots> FractionalLapTotals{};
Flag FractionalLapScoring = kFalse;
Flag ShowTotalPoints = kFalse;

Flag BigScreenLayoutActive = kFalse;

std::array<double, kRowSlots> RowTimes{};
std::array<int32_t, kRowSlots> RowPositions{};
int32_t RowsFound = 0;
