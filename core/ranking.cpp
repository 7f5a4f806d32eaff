/*
 * Ranks the entrants of a sequence in shared parallel arrays: fill them from the totals, order by
 * key, settle equal keys by total time, then copy names and keys out. The tie step needs the
 * descending sort before it, since it looks for equal keys side by side. Two further sorts order
 * the result rows and leave the selection itself to SelectionOrderByKey.
 */
#include "core/ranking.h"

#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/selection_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::array<double, kRankSlots> RankKeys{};
std::array<QString, kRankSlots> RankNames{};
std::array<double, kRankSlots> RankSecondaryKeys{};
std::array<int16_t, kRankSlots> RankPoints{};
Flag FractionalTotalsShown = kFalse;
std::array<QString, kRankSlots> SortedResultNames{};
std::array<double, kRankSlots> SortedResultValues{};

namespace {

// Entries of the ranking: the places of one heat, kept within the table.
int EntryCount()
{
    // A negative count becomes 0 and the loops do nothing. The entrant totals also have 111 slots,
    // so this bound covers reading them too.
    return std::clamp<int>(PositionsPerHeat, 0, kRankSlots);
}

void SwapEntries(int a, int b)
{
    std::swap(RankKeys[a], RankKeys[b]);
    std::swap(RankNames[a], RankNames[b]);
    std::swap(RankSecondaryKeys[a], RankSecondaryKeys[b]);
}

}  // namespace

QString EntrantName(int place)
{
    // The ranking may run to place 110 but the heat table ends at 101, so higher places must be
    // stopped here.
    if (place < 0 || place >= kHeatTablePlaces)
        return QString();
    const int index = HeatTable[place][0];
    return index >= 0 && index < int(SequenceDriverNames.size()) ? SequenceDriverNames[index]
                                                                  : QString();
}

void SortRaceResults()
{
    const int n = EntryCount();
    for (int i = 0; i < n; ++i) {
        if (ShowTotalPoints) {
            RankPoints[i] = EntrantTotalPoints[i];
        } else if (RoundHalfEven(EntrantTotalLaps[i]) != EntrantTotalLaps[i]) {
            FractionalTotalsShown = kTrue;
        }
        // With fractional scoring the key loses its fraction: 12.75 and 12.25 both become 12, and
        // the tie is then decided by total time.
        RankKeys[i] = FractionalLapScoring ? std::trunc(FractionalLapTotals[i]) : EntrantTotalLaps[i];
        RankNames[i] = EntrantName(i);
        RankSecondaryKeys[i] = EntrantTotalTimes[i];
    }
    SortValuesDescending();
    SortTies();
    CopySortedResults();
}

void SortValuesDescending()
{
    const int n = EntryCount();
    for (int p = 0; p < n; ++p) {
        int best = p;
        for (int i = p + 1; i < n; ++i) {
            // Equal keys can still change order through a swap: A 5, B 5, C 9 becomes C, B, A.
            if (RankKeys[i] > RankKeys[best])
                best = i;
        }
        if (best != p)
            SwapEntries(best, p);
    }
}

int16_t FindTieRunEnd(int16_t start)
{
    const int last = EntryCount() - 1;
    int p = start;
    // The bound is tested first, so p + 1 stays within the entries. With keys 12, 10, 10, 8, start
    // 1 gives 2 and start 0 gives 0.
    while (p < last && RankKeys[p + 1] == RankKeys[p])
        ++p;
    return static_cast<int16_t>(p);
}

void SortTieRunBySecondary(int16_t first, int16_t last)
{
    const int end = std::min<int>(last, EntryCount() - 1);
    for (int p = std::max<int>(first, 0); p <= end; ++p) {
        int best = p;
        for (int i = p + 1; i <= end; ++i) {
            if (RankSecondaryKeys[i] < RankSecondaryKeys[best])
                best = i;
        }
        if (best != p)
            SwapEntries(best, p);
    }
}

void SortTies()
{
    const int n = EntryCount();
    int p = 0;
    while (p < n) {
        const int16_t end = FindTieRunEnd(static_cast<int16_t>(p));
        if (end > p)
            SortTieRunBySecondary(static_cast<int16_t>(p), end);
        p = end + 1;
    }
}

void CopySortedResults()
{
    const int n = EntryCount();
    for (int i = 0; i < n; ++i) {
        SortedResultNames[i] = RankNames[i];
        SortedResultValues[i] = RankKeys[i];
    }
}

void SortTimesAscending(int16_t start)
{
    const int rows = std::min<int>(RowTimes.size(), RowPositions.size());
    const int found = std::min<int>(RowsFound, rows);
    // Rows up to found compete, but the places up to shown are filled: with 50 found and a
    // RowCount of 14, the 14 smallest of the 50 come to the front.
    const int shown = std::min<int>(RowCount, found);
    const int first = std::max<int>(start, 0);
    SelectionOrderByKey(first, shown - first, found, RowTimes, [](int a, int b) {
        std::swap(RowTimes[a], RowTimes[b]);
        std::swap(RowPositions[a], RowPositions[b]);
    });
}

void SortIndexAscending(int16_t start)
{
    const int end = std::min<int>(RowCount, RowPositions.size());
    const int first = std::max<int>(start, 0);
    // The keys are a copy as doubles, which hold a 32-bit position exactly, so the order is that
    // of the integers.
    SelectionOrderByKey(first, end - first, end, std::vector<double>(RowPositions.begin(), RowPositions.end()),
                        [](int a, int b) { std::swap(RowPositions[a], RowPositions[b]); });
}
