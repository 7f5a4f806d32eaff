// Stand-ins of the race screen: see screen_seams.h.
#include "race/screen/screen_seams.h"

#include "manual_sequences/manualseq.h"
#include "race/race.h"
#include "race/session/results_rules.h"

void ScreenComputeHeatPoints(Race& race)
{
    race.ComputeHeatPoints();
}

QString ScreenPositionWord(Race&, int lane)
{
    // A lane outside 0 to 8 is given position 0 instead of indexing RacePositions, so it gets
    // whatever text PositionWordText has for that.
    const int p = lane >= 0 && lane < 9 ? RacePositions[lane] : 0;
    return PositionWordText(SessionType, p);
}

void ScreenShowManualSequenceEditor(Race& race)
{
    Manualseq editor(&race);
    editor.exec();
}
