/*
 * Builds one fixed race record with all eight rows filled and long names, the same on every call.
 */
#include "support/viewed_records.h"

#include "core/shared.h"

ViewRecord ViewedRaceOfEightLanes()
{
    ViewRecord r;
    r.RecordDateText = QStringLiteral("17/12/2023 10:30");
    r.RecordSessionType = 0;
    r.RecordSessionName = QStringLiteral("Club Championship Handicap Race Night Rounds");
    r.RecordClassName = QStringLiteral("Championship Open Wheel Extra Long Class");
    r.RecordRaceLength = 40;
    r.RecordRaceByLaps = kTrue;
    r.RecordElapsedText = QStringLiteral("0:05:12");
    r.RecordLaneCount = 8;
    r.RecordHasLeadLaps = kTrue;
    r.RecordHasReactionTimes = kTrue;
    r.RecordHasFuel = kTrue;
    r.HeatNumber = 4;
    r.HeatCount = 12;
    r.RecordHasHeatCount = kTrue;
    // Row i gets place i + 1 and 40 - i laps: row 0 is first with 40, row 7 eighth with 33.
    for (int i = 0; i < 8; ++i) {
        r.RowPositions[size_t(i)] = i + 1;
        r.RowLaps[size_t(i)] = 40 - i;
        // Five for each of eight rows adds up to the 40 laps of the race.
        r.RecordLeadLaps[size_t(i)] = 5;
        r.RowReactionTimes[size_t(i)] = 0.25;
        r.RowAverageTimes[size_t(i)] = 7.5;
        r.RowBestTimes[size_t(i)] = 6.9;
        r.RowDistances[size_t(i)] = 1234.5;
        r.LaneFuelLevels[size_t(i)] = 35;
        // Together with the level of 35 this makes 100.
        r.RecordFuelUsed[size_t(i)] = 65;
        r.LanePitStops[size_t(i)] = 2;
    }
    return r;
}
