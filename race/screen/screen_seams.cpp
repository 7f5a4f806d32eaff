// STAND-IN bodies and definitions: see screen_seams.h. Each forwarding function's body
// is replaced by the call of the real routine when its part lands.
#include "race/screen/screen_seams.h"

#include "race/race.h"

int16_t SessionType = 0;
Flag ClockRunning = kFalse;
QString SessionStateText;
int16_t LanesInUse = 0;
int16_t HeatNumber = 100;
Flag SessionStored = kTrue;
int16_t LockoutExtension = 0;
int16_t StoppedLightValue = 0;
int16_t RunningLightValue = 0;
Flag ChequeredFlagShown = kFalse;
int32_t LeaderLapCount = 0;
int16_t FlashingLightsMask = 0;
Flag FuelRowsShown = kFalse;
LaneTable<double> LapCounts{};
LaneTable<double> BaseLaps{};
LaneTable<Flag> LaneFinished{};
LaneTable<double> LastLapTimes{};
LaneTable<double> LastCrossingTimes{};
LaneTable<double> BestLapTimes{};
LaneTable<int16_t> RacePositions{};
LaneTable<int16_t> LaneStateCodes{};
LaneTable<double> LaneFuelLevels{};
LaneTable<int16_t> LanePitStops{};
LaneTable<double> RowAverageTimes{};
LaneTable<double> RowDistances{};
LaneTable<int16_t> HeatPoints{};
LaneTable<int16_t> LaneOverallPositions{};

namespace {
// Tests of the screen count the sensor reads here until the engine's read lands.
int sensorReads = 0;
}  // namespace

int ScreenSensorReadsForTest() { return sensorReads; }

void ScreenReadLaneSensors(Race&) { ++sensorReads; }
void ScreenFinishLaneOnLapLimit(Race&, int, int) {}
void ScreenWriteLaneLights(Race&) {}
void ScreenComputeHeatPoints(Race&) {}

QString ScreenPositionWord(Race&, int lane)
{
    static const char* const kWords[] = {"", " FIRST", " Second", " Third", " Fourth",
                                         " Fifth", " Sixth", " Seventh", " Eighth", " Timeout"};
    const int p = lane >= 0 && lane < 9 ? RacePositions[lane] : 0;
    return p >= 0 && p <= 9 ? QString(kWords[p]) : QString();
}

void ScreenResetAfterSequenceEdit(Race&) {}
void ScreenShowManualSequenceEditor(Race&) {}
