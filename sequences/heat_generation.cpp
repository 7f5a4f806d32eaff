/*
 * Builds the heat table column by column from the start slots. BuildSequencePositions seeds the
 * start list, the ranks and the first column of place codes; RotateHeat then derives the codes of
 * the next heat, and AssignHeatLanes turns them into who stands at each place, so the two must run
 * in that order. Scheme 6 takes its places straight from the start list instead of the codes.
 * Scheme 5 moves both groups by one set of codes, merges them as names and looks the names up
 * again. Name indexes are 1-based in the working tables and 0-based in the heat table.
 */
#include "sequences/heat_generation.h"

#include "core/names_numbers.h"
#include "core/rounding.h"

#include <algorithm>
#include <limits>

std::array<int16_t, kNameEntries> SecondGroupStartList{};
PlaceCodeGrid HeatPlaceCodes{};
std::array<int16_t, kWorkEntries> RotationRanks{};
std::array<int16_t, kWorkEntries> RotationKeys{};
std::array<int16_t, kWorkEntries> HeatPlaces{};
std::array<int16_t, kWorkEntries> SecondGroupHeatPlaces{};
std::array<int16_t, kWorkEntries> FullStartOrder{};

namespace {

// Scheme 3 ranks of StartList entries 0, 1, 2, ... for 2 to 15 entrants.
const std::array<std::array<int16_t, 15>, 14> kScheme3Ranks = {{
    {1, 2},
    {1, 3, 2},
    {1, 2, 4, 3},
    {1, 3, 4, 5, 2},
    {1, 3, 4, 5, 2, 6},
    {1, 3, 5, 7, 2, 4, 6},
    {1, 3, 5, 7, 2, 6, 8, 4},
    {1, 4, 6, 8, 2, 3, 9, 7, 5},
    {1, 4, 6, 9, 2, 3, 10, 8, 7, 5},
    {1, 4, 6, 9, 2, 10, 11, 8, 3, 7, 5},
    {1, 4, 7, 10, 2, 11, 12, 9, 8, 3, 6, 5},
    {1, 4, 7, 10, 2, 11, 12, 9, 8, 3, 6, 13, 5},
    {1, 4, 7, 11, 2, 12, 8, 5, 3, 13, 9, 14, 6, 10},
    {1, 4, 7, 11, 2, 12, 8, 5, 3, 13, 9, 14, 6, 10, 15},
}};

bool SplitScheme() { return SequenceScheme == 5; }
bool BlockScheme() { return SequenceScheme == 6; }

// The counts that size every loop of the generator. A checked sequence always fits
// the tables; counts that do not (a file that was never checked) generate nothing,
// so no table is written past its end.
bool CountsFit()
{
    const int lanes = StartDriverCount;
    const int lanes2 = SplitScheme() ? SecondGroupLanes : 0;
    if (lanes < 0 || lanes2 < 0 || lanes + lanes2 > kLaneSlots)
        return false;
    if (HeatCount < 0 || HeatCount > kHeatTableHeats)
        return false;
    if (PositionsPerHeat < 0 || PositionsPerHeat > kHeatTablePlaces)
        return false;
    if (SplitScheme()) {
        if (SecondGroupSize < 0 || SecondGroupSize > kHeatTablePlaces)
            return false;
        // Entrants beyond a group's lanes each need a marshal slot, and both groups draw on the
        // same slots. A group smaller than its lanes counts as 0, so it cannot offset the other
        // group's need.
        if (std::max(0, HeatCount - lanes) + std::max(0, SecondGroupSize - lanes2) >
            kMarshalSlots)
            return false;
    }
    return true;
}

// A heat table cell for a 1-based name index; 0 (nobody) is an empty place. In the
// block scheme the empty place is held as 105, which becomes the "No Driver" cell 104.
int16_t CellFor(int oneBased)
{
    if (oneBased == 0)
        return kEmptyCell;
    return static_cast<int16_t>(oneBased - 1);
}

bool HoldsEntrant(int oneBased) { return oneBased >= 1 && oneBased <= kNameEntries; }

QString DriverOf(int oneBased)
{
    return HoldsEntrant(oneBased) ? SequenceDriverNames[oneBased - 1] : QString(kNoDriverName);
}

QString CarOf(int oneBased)
{
    return HoldsEntrant(oneBased) ? SequenceCarNames[oneBased - 1] : QString();
}

int16_t HandicapOf(int oneBased)
{
    if (!HoldsEntrant(oneBased) || oneBased > kHandicapEntries)
        return 0;
    const double value = RoundHalfEven(ParseNumber(SequenceDriverHandicaps[oneBased - 1]));
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0
    // instead of reaching the cast.
    if (!(value >= std::numeric_limits<int16_t>::min() &&
          value <= std::numeric_limits<int16_t>::max()))
        return 0;
    return static_cast<int16_t>(value);
}

// Driver, car and (in a handicap race) handicap of an entrant at place q of the heat.
void SetHeatPlace(int q, int oneBased, bool withHandicap)
{
    HeatDriverNames[q] = DriverOf(oneBased);
    HeatCarNames[q] = CarOf(oneBased);
    if (withHandicap && DriverHandicapRace != 0)
        HeatDriverHandicaps[q] = HandicapOf(oneBased);
}

}  // namespace

// Lane code 3 gives place 2 and marshal code 15 gives place 4. Code 0 gives -1, which
// AssignHeatLanes skips.
int DecodePlaceCode(int code)
{
    return code > 9 ? code - 11 : code - 1;
}

void OrderScheme3()
{
    const int n = HeatCount;
    if (n < 2 || n > kWorkEntries)
        return;
    // Up to 15 entrants use the fixed table, whose first row is for 2 entrants, hence n - 2.
    if (n <= 15) {
        for (int c = 0; c < n; ++c)
            RotationRanks[c] = kScheme3Ranks[n - 2][c];
        return;
    }
    const int lanes = StartDriverCount;
    int stride;
    if (lanes > 4 && n < 20)
        stride = 3;
    else
        stride = lanes > 0 ? (n + 2) / lanes : 1;
    // More than n + 2 lanes would make the stride 0, and the loop below would then write no rank
    // at all.
    if (stride < 1)
        stride = 1;
    // Deals the ranks out in strides, each rank from 1 to n once. For 16 entrants on 4 lanes the
    // stride is 18 / 4 = 4, giving 1, 5, 9, 13, then 2, 6, 10, 14 and so on.
    int c = 0;
    for (int first = 1; first <= stride && c < n; ++first)
        for (int rank = first; rank <= n && c < n; rank += stride)
            RotationRanks[c++] = static_cast<int16_t>(rank);
}

// Reversed ranks turn the rotation round: for 4 entrants they are 3, 2, 1, 0, so entry 2 takes the
// place of entry 1, and entry 0 takes that of entry 3. Only the order of the ranks matters, so
// starting at 0 does no harm.
void OrderScheme4()
{
    const int n = std::min<int>(HeatCount, kWorkEntries);
    for (int c = 0; c < n; ++c)
        RotationRanks[c] = static_cast<int16_t>(n - 1 - c);
}

void BuildSequencePositions()
{
    if (!CountsFit())
        return;
    HeatPlaces.fill(0);
    SecondGroupHeatPlaces.fill(0);
    const int p = PositionsPerHeat;

    if (!SplitScheme()) {
        const int lanes = StartDriverCount;
        for (int i = 0; i < lanes; ++i) {
            HeatPlaceCodes[i][0] = static_cast<int16_t>(i + 1);
            StartList[i] = LaneStartSlots[i];
            RotationRanks[i] = static_cast<int16_t>(i + 1);
            HeatPlaces[i] = StartList[i];
        }
        int j = lanes;
        // Empty marshal slots are skipped and the rest close up. After 4 lanes, slots holding 7,
        // 0, 9 put 7 at place 4 with code 15 and 9 at place 5 with code 16.
        for (int k = 0; k < 50; ++k) {
            if (MarshalStartSlots[k] == 0)
                continue;
            HeatPlaceCodes[j][0] = static_cast<int16_t>(j + 11);
            StartList[j] = MarshalStartSlots[k];
            RotationRanks[j] = static_cast<int16_t>(j + 1);
            ++j;
        }
        // These replace the plain ascending ranks set above, so they must come after both loops;
        // the other schemes keep the plain ranks.
        if (SequenceScheme == 3)
            OrderScheme3();
        else if (SequenceScheme == 4)
            OrderScheme4();
        for (int k = 0; k < p; ++k)
            FullStartOrder[k] = StartList[k];
        return;
    }

    const int l1 = StartDriverCount;
    const int l2 = SecondGroupLanes;
    const int g1 = HeatCount;
    const int g2 = SecondGroupSize;
    for (int i = 0; i < l1; ++i) {
        HeatPlaceCodes[i][0] = static_cast<int16_t>(i + 1);
        StartList[i] = LaneStartSlots[i];
        HeatPlaces[i] = StartList[i];
    }
    for (int b = 0; b < l2; ++b) {
        SecondGroupStartList[b] = LaneStartSlots[l1 + b];
        SecondGroupHeatPlaces[b] = SecondGroupStartList[b];
    }
    // Group 1 takes the first marshal slots and group 2 those after them. With 6 entrants on 4
    // lanes in group 1 and 5 on 2 lanes in group 2, slots 0 and 1 go to group 1 and slots 2 to 4
    // to group 2.
    for (int s = 0; s < g1 - l1; ++s) {
        HeatPlaceCodes[l1 + s][0] = static_cast<int16_t>(l1 + s + 11);
        StartList[l1 + s] = MarshalStartSlots[s];
    }
    for (int d = 0; d < g2 - l2; ++d)
        SecondGroupStartList[l2 + d] = MarshalStartSlots[g1 - l1 + d];
    int k = 0;
    for (int i = 0; i < l1 + l2 && k < p; ++i)
        FullStartOrder[k++] = LaneStartSlots[i];
    for (int m = 0; k < p; ++m)
        FullStartOrder[k++] = MarshalStartSlots[m];
}

// Derives column h + 1 of the place codes from column h, which must already be filled. The last
// heat has no successor, so nothing is done for it.
void RotateHeat(int h)
{
    const int n = HeatCount;
    if (h == n - 1 || h < 0 || h + 1 >= kHeatTableHeats || n < 1 || n > kHeatTablePlaces)
        return;
    const bool byName = SequenceScheme == 1 || SequenceScheme >= 5;
    std::array<int16_t, kWorkEntries> order{};
    for (int c = 0; c < n; ++c) {
        RotationKeys[c] = byName ? StartList[c] : RotationRanks[c];
        order[c] = static_cast<int16_t>(c);
    }
    // After the sort, order[k] is the entry with the k-th smallest key. The keys stay the same
    // from heat to heat, and the stable sort keeps equal keys in list order, so the cycle does not
    // change.
    std::stable_sort(order.begin(), order.begin() + n,
                     [](int16_t a, int16_t b) { return RotationKeys[a] < RotationKeys[b]; });
    // Each entry takes the place held by the next one in key order, and the last takes that of the
    // first. With keys 3, 1, 2, entry 1 takes the place of entry 2, entry 2 that of entry 0 and
    // entry 0 that of entry 1. Over n heats each entry thus holds each starting place once.
    for (int k = 0; k + 1 < n; ++k)
        HeatPlaceCodes[order[k]][h + 1] = HeatPlaceCodes[order[k + 1]][h];
    HeatPlaceCodes[order[n - 1]][h + 1] = HeatPlaceCodes[order[0]][h];
}

void AssignHeatLanes(int h)
{
    if (h < 0 || h >= kHeatTableHeats)
        return;
    if (BlockScheme()) {
        const int lanes = std::clamp<int>(StartDriverCount, 0, kLaneSlots);
        const int places = std::min<int>(PositionsPerHeat, kWorkEntries);
        const int left = places - h * lanes;
        // With 12 places and 4 lanes, h = 1 puts entries 4 to 7 on the lanes. A last block shorter
        // than the lanes leaves the remaining lanes empty.
        for (int b = 0; b < lanes; ++b) {
            const int source = h * lanes + b;
            if (b >= left || source >= kNameEntries || StartList[source] == 0)
                HeatPlaces[b] = kEmptyCell;
            else
                HeatPlaces[b] = StartList[source];
        }
        // Marshals start with the entry after the block and wrap to the front: in the same example
        // entries 8 to 11, then 0 to 3.
        int s = h * lanes + lanes;
        for (int d = lanes; d < places; ++d) {
            if (s >= places)
                s = 0;
            HeatPlaces[d] = StartList[s] == 0 ? kEmptyCell : StartList[s];
            ++s;
        }
        return;
    }
    for (int c = 0; c < HeatCount && c < kHeatTablePlaces; ++c) {
        const int place = DecodePlaceCode(HeatPlaceCodes[c][h]);
        if (place < 0 || place >= kWorkEntries)
            continue;
        HeatPlaces[place] = StartList[c];
        // Entry c of either group uses the same code, so both stand at the same place number
        // within their own group.
        if (SplitScheme())
            SecondGroupHeatPlaces[place] = SecondGroupStartList[c];
    }
}

void FillGroupNames()
{
    const int l1 = StartDriverCount;
    const int l2 = SecondGroupLanes;
    const int g1 = HeatCount;
    const int g2 = SecondGroupSize;
    int q = 0;
    // Appends one entrant at the next free place and drops any beyond the name tables; the four
    // loops below fix the order as lanes of both groups, then marshals of both.
    auto put = [&q](int x) {
        if (q >= kNameEntries)
            return;
        HeatDriverNames[q] = DriverOf(x);
        StartListNames[q] = HeatDriverNames[q];
        HeatCarNames[q] = CarOf(x);
        ++q;
    };
    for (int i = 0; i < l1; ++i) put(StartList[i]);
    for (int i = 0; i < l2; ++i) put(SecondGroupStartList[i]);
    for (int i = l1; i < g1 && i < kNameEntries; ++i) put(StartList[i]);
    for (int i = l2; i < g2 && i < kNameEntries; ++i) put(SecondGroupStartList[i]);
}

void FillSplitHeatNames()
{
    const int l1 = StartDriverCount;
    const int l2 = SecondGroupLanes;
    const int g1 = HeatCount;
    const int g2 = SecondGroupSize;
    // The limit for g2 is one tighter than for g1 because the entry at index g2 itself is read at
    // the end.
    if (l1 < 0 || l2 < 0 || g1 > kWorkEntries || g2 >= kWorkEntries || l1 + l2 > kLaneSlots)
        return;
    int q = 0;
    for (int i = 0; i < l1; ++i)
        SetHeatPlace(q++, HeatPlaces[i], true);
    for (int i = 0; i < l2; ++i) {
        SetHeatPlace(q++, SecondGroupHeatPlaces[i], true);
    }
    // Four lanes and no marshals in group 1: the two pairs change halves.
    if (l1 + l2 == 4 && g1 == l1) {
        // Read from the index tables, not from the names already filled in, so places 0 to 3 can
        // be overwritten in turn.
        const int lanes[4] = {SecondGroupHeatPlaces[1], SecondGroupHeatPlaces[0], HeatPlaces[1],
                              HeatPlaces[0]};
        for (int i = 0; i < 4; ++i)
            SetHeatPlace(i, lanes[i], true);
    }
    for (int i = l1; i < g1 && q < kNameEntries; ++i)
        SetHeatPlace(q++, HeatPlaces[i], false);
    // Remembers the first empty marshal place of group 2; -1 means there is none.
    int emptyMarshal = -1;
    for (int i = l2; i < g2 && q < kNameEntries; ++i) {
        const int x = SecondGroupHeatPlaces[i];
        SetHeatPlace(q, x, false);
        if (x == 0 && emptyMarshal < 0)
            emptyMarshal = q;
        ++q;
    }
    // With an odd entrant count one member of group 2 stands at place number G2,
    // beyond the group's places: an empty marshal place of the group takes it.
    if (emptyMarshal >= 0 && g2 >= 0 && SecondGroupHeatPlaces[g2] != 0)
        SetHeatPlace(emptyMarshal, SecondGroupHeatPlaces[g2], false);
}

void GenerateHeats()
{
    // Cleared before the check, so counts that do not fit leave no heats of an earlier sequence
    // behind.
    ClearHeatTable();
    if (!CountsFit())
        return;
    BuildSequencePositions();
    if (SplitScheme())
        FillGroupNames();
    const int p = PositionsPerHeat;

    if (!SplitScheme()) {
        // The rotating schemes have as many places as heats, while in scheme 6 a heat covers all
        // positions, however few blocks there are.
        const int n = SequenceScheme > 5 ? p : HeatCount;
        for (int q = 0; q < n; ++q)
            HeatTable[q][0] = CellFor(StartList[q]);
        for (int h = 0; h + 1 < HeatCount; ++h) {
            RotateHeat(h);
            AssignHeatLanes(h + 1);
            for (int q = 0; q < n; ++q)
                HeatTable[q][h + 1] = CellFor(HeatPlaces[q]);
        }
    } else {
        for (int q = 0; q < p; ++q)
            HeatTable[q][0] = CellFor(FullStartOrder[q]);
        for (int h = 0; h + 1 < HeatCount; ++h) {
            RotateHeat(h);
            AssignHeatLanes(h + 1);
            FillSplitHeatNames();
            // A place whose name matches no entrant (nobody holds it) stays empty.
            for (int i = 0; i < p; ++i) {
                // The merged heat exists only as names, so each one is matched against the
                // entrants of heat 1 to get its index back.
                for (int q = 0; q < p; ++q) {
                    const int x = FullStartOrder[q];
                    if (HoldsEntrant(x) && HeatDriverNames[i] == SequenceDriverNames[x - 1])
                        HeatTable[i][h + 1] = static_cast<int16_t>(x - 1);
                }
            }
        }
    }
    ManualTrackCount = SequenceLanes;
    ManualMarshalCount = static_cast<int16_t>(p - SequenceLanes);
}
