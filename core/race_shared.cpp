#include "core/race_shared.h"

std::array<double, kEntrantSlots> EntrantTotalLaps{};
std::array<int16_t, kEntrantSlots> EntrantTotalPoints{};
std::array<double, kEntrantSlots> EntrantTotalTimes{};
std::array<double, kEntrantSlots> FractionalLapTotals{};
Flag FractionalLapScoring = kFalse;
Flag ShowTotalPoints = kFalse;

Flag SequenceComplete = kFalse;

Flag BigScreenLayoutActive = kFalse;

std::vector<double> RowTimes;
std::vector<int32_t> RowPositions;
int32_t RowsFound = 0;

int16_t SessionType = 0;
int16_t LanesInUse = 0;
int16_t HeatNumber = 100;
