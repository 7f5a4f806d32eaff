#include "sorts/league_totals.h"

#include "core/names_numbers.h"
#include "core/shared.h"

int32_t EntryLeaguePoints(const ScanRecord& record, const ScanEntry& entry)
{
    int64_t points = 0;
    if (entry.hasPlace && entry.place >= 1 && entry.place <= 8)
        points = PositionPoints[entry.place - 1];
    if (LapPoints > 0 && entry.hasLaps)
        points += PointsFromValue(entry.lapsText);
    if (entry.hasLeadLaps) {
        points += int64_t(entry.leadLaps) * LeadLapPoints;
        if (record.maxLeadLaps != -1 && entry.leadLaps == record.maxLeadLaps)
            points += MostLeadLapsBonus;
    }
    if (entry.hasReaction && record.hasBestReaction && entry.reactionText == record.bestReaction)
        points += BestReactionBonus;
    if (entry.hasBest && record.hasFastestLap && entry.bestText == record.fastestLap)
        points += BestLapBonus;
    return static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
}
