#include "core/race_shared.h"

Flag ShowTotalPoints = kFalse;

Flag SequenceComplete = kFalse;

Flag BigScreenLayoutActive = kFalse;
Flag FuelHardwareAvailable = kFalse;

std::vector<double> RowTimes;
std::vector<int32_t> RowPositions;
int32_t RowsFound = 0;

// Read by the sequences and the sorts as well as the race window; the race engine's
// reset puts them back to their start values.
int16_t SessionType = 0;
int16_t LanesInUse = 0;
int16_t HeatNumber = 100;

QString RecordStamp;

int16_t CaptureSampleCount = 0;
std::vector<std::vector<int16_t>> CaptureSamplesA;
std::vector<std::vector<int16_t>> CaptureSamplesB;
LaneTable<Flag> CaptureBufferSelect{};
LaneTable<int32_t> CaptureSampleIndexes{};

LaneTable<double> BestLapTimes{};
LaneTable<double> BestLapNumbers{};
LaneTable<double> LaneFuelLevels{};
LaneTable<int16_t> LanePitStops{};
LaneTable<double> RowAverageTimes{};
LaneTable<double> RowDistances{};
