// Stand-ins of the race screen: see screen_seams.h.
#include "race/screen/screen_seams.h"

#include "race/race.h"
#include "race/session/results_rules.h"

void ScreenComputeHeatPoints(Race& race)
{
    race.ComputeHeatPoints();
}

QString ScreenPositionWord(Race&, int lane)
{
    const int p = lane >= 0 && lane < 9 ? RacePositions[lane] : 0;
    return PositionWordText(SessionType, p);
}

// STAND-INS until the session part lands ResetAfterSequenceEdit and the manual
// sequence editor lands Manualseq.
void ScreenResetAfterSequenceEdit(Race&) {}
void ScreenShowManualSequenceEditor(Race&) {}
