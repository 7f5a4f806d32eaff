// STAND-IN bodies and definitions: see screen_seams.h. Each forwarding function's body
// is replaced by the call of the real routine when its part lands.
#include "race/screen/screen_seams.h"

#include "race/race.h"

LaneTable<int16_t> HeatPoints{};
LaneTable<int16_t> LaneOverallPositions{};

namespace {
// Tests of the screen count the sensor reads here until the engine's read lands.
int sensorReads = 0;
}  // namespace

int ScreenSensorReadsForTest() { return sensorReads; }

void ScreenReadLaneSensors(Race& race)
{
    ++sensorReads;
    race.ReadLaneSensors();
}
void ScreenFinishLaneOnLapLimit(Race& race, int lapsBehind, int lane)
{
    race.FinishLaneOnLapLimit(lapsBehind, lane);
}
void ScreenWriteLaneLights(Race& race)
{
    race.WriteLaneLights();
}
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
