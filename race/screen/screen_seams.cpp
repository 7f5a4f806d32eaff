// Stand-ins of the race screen: see screen_seams.h.
#include "race/screen/screen_seams.h"

#include "manual_sequences/manualseq.h"
#include "race/race.h"

void ScreenReadLaneSensors(Race& race)
{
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
void ScreenComputeHeatPoints(Race& race)
{
    race.ComputeHeatPoints();
}

// STAND-IN until the session part lands WritePositionWord: the same words.
QString ScreenPositionWord(Race&, int lane)
{
    static const char* const kWords[] = {"", " FIRST", " Second", " Third", " Fourth",
                                         " Fifth", " Sixth", " Seventh", " Eighth", " Timeout"};
    const int p = lane >= 0 && lane < 9 ? RacePositions[lane] : 0;
    return p >= 0 && p <= 9 ? QString(kWords[p]) : QString();
}

// STAND-IN until the session part lands ResetAfterSequenceEdit.
void ScreenResetAfterSequenceEdit(Race&) {}

void ScreenShowManualSequenceEditor(Race& race)
{
    Manualseq editor(&race);
    editor.exec();
}
