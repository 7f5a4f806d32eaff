#include "core/race_shared.h"

Flag ShowTotalPoints = kFalse;

Flag SequenceComplete = kFalse;

Flag BigScreenLayoutActive = kFalse;

std::vector<double> RowTimes;
std::vector<int32_t> RowPositions;
int32_t RowsFound = 0;

int16_t SessionType = 0;
int16_t LanesInUse = 0;
int16_t HeatNumber = 100;
