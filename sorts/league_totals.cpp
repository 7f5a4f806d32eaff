/*
 * Adds up one entry's place, lap, lead-lap and bonus points from the shared league settings, each
 * part counting only when the entry has the value it needs.
 */
#include "sorts/league_totals.h"

#include "core/names_numbers.h"
#include "core/shared.h"

#include <cmath>

int32_t EntryLeaguePoints(const ScanRecord& record, const ScanEntry& entry)
{
    int64_t points = 0;
    if (entry.hasPlace && entry.place >= 1 && entry.place <= 8)
        points = PositionPoints[entry.place - 1];
    // Whole laps divided by the divisor (remainder dropped), times the lap points.
    if (LapPoints > 0 && entry.hasLaps && LapPointsDivisor >= 1)
        points += static_cast<int64_t>(std::trunc(entry.laps)) / LapPointsDivisor * LapPoints;
    if (entry.hasLeadLaps) {
        points += int64_t(entry.leadLaps) * LeadLapPoints;
        // A maximum of -1 rules the bonus out; entries level on the maximum each get it.
        if (record.maxLeadLaps != -1 && entry.leadLaps == record.maxLeadLaps)
            points += MostLeadLapsBonus;
    }
    if (entry.hasReaction && entry.reactionIsBest)
        points += BestReactionBonus;
    if (entry.hasBest && entry.bestIsFastest)
        points += BestLapBonus;
    // Summed in 64 bits, then held to the int32_t range rather than wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
}
