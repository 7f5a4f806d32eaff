// The ranking table of a running sequence (lap totals, total times as tie-breakers)
// and the in-place sorts of the ranking table and of the result rows. All are
// selection sorts: for each position in turn the best remaining entry is found, the
// first one found when several are equally good, and swapped in.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int kRankSlots = 111;

extern std::array<double, kRankSlots> RankKeys;           // lap totals, sorted descending
extern std::array<QString, kRankSlots> RankNames;         // the entrant's driver name
extern std::array<double, kRankSlots> RankSecondaryKeys;  // total times, ascending within a tie
extern std::array<int16_t, kRankSlots> RankPoints;        // points, for standings shown by points
// -1 when some lap total has a fraction (totals are then shown with two decimals);
// set here, cleared by the displays that use it.
extern Flag FractionalTotalsShown;
// Names and primary keys in ranked order, read by the race window.
extern std::array<QString, kRankSlots> SortedResultNames;
extern std::array<double, kRankSlots> SortedResultValues;

// Driver name of the entrant at place i of heat 1 (the entrant's index in the
// sequence totals); empty for a place outside the heat table or a cell that names no
// entrant.
QString EntrantName(int place);

// Fills the ranking table from the sequence totals (entries 0 to PositionsPerHeat - 1
// in heat 1's place order), ranks it and copies it to the sorted copy. The keys are
// always the lap totals, also when the standings show points (then the points are
// filled as well), so no key of an earlier filling stays beside the new names.
void SortRaceResults();
// Orders the entries by RankKeys, largest first; names and secondary keys move along.
void SortValuesDescending();
// Orders every run of equal RankKeys by RankSecondaryKeys, smallest first.
void SortTies();
// The last position of the run of keys equal to the key at start.
int16_t FindTieRunEnd(int16_t start);
// Orders positions first..last by RankSecondaryKeys, smallest first.
void SortTieRunBySecondary(int16_t first, int16_t last);
void CopySortedResults();

// Puts the smallest RowTimes of all found rows (up to RowsFound) into rows start to
// RowCount - 1, each with its RowPositions.
void SortTimesAscending(int16_t start);
// Orders RowPositions of rows start to RowCount - 1, smallest first (record order in
// the results file); nothing else moves.
void SortIndexAscending(int16_t start);
