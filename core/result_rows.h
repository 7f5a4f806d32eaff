// Shared variables of the result sorts and their display windows: the filter a sort
// window reads at "&Sort", the scan state it leaves behind, the result rows it hands
// to its display, the options of each sort and the driver statistics. Every sort
// writes them, every display reads them, and the next sort window opened starts from
// the values the last one left.
//
// Declared elsewhere and used with these: RowDrivers, RowCars, RowCount, the date
// range, DriverFilter, CarFilter, CurrentClassName, FinalHeatOffset (core/shared.h);
// RowTimes, RowPositions, RowsFound, HeatNumber (core/race_shared.h); DateCompareResult
// (core/names_numbers.h); SequenceFound (sequences/sequence_model.h); the ranking table
// (core/ranking.h: RankPoints holds the points totals, FractionalTotalsShown the flag
// of fractional lap totals).
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// ---- Filter ----
extern int16_t HeatSelect;            // 0 all heats and finals, 1 finals only, 2 no finals
extern int16_t HandicapSelection;     // 0 Select All .. 6 Only Handicaps
extern Flag AllTrackLengths;          // -1 any track length, 0 the current one only
extern Flag SelectBestMode;           // -1 select the best N, 0 remove the worst N
extern int16_t SelectExcludeCount;    // N; 0 = off
extern int16_t LaneFilter;            // lane code 0..14 of the lane list
extern int16_t SelectedSequenceNumber;  // 0 = every sequence
extern int16_t LastHeatsFilter;       // only the last N heats of a sequence; 0 = off
extern int16_t ViewCount;             // most rows a display lists
extern Flag ClassFilterSet;
extern Flag CarFilterSet;
extern Flag StartDateFilterSet;
extern Flag EndDateFilterSet;

// ---- Scan state left by the last scan ----
extern Flag RecordInSequence;         // the last record read was a sequence heat
extern double MaximumFound;
extern double MinimumFound;
// Entries the last time sort left out that drove laps with no time fit to rank (the
// timing stopped across every lap of theirs); counted by the sort's key.
extern int32_t TimesLeftOut;

// ---- Result rows (RowDrivers, RowCars, RowTimes, RowPositions are declared with the
// race state); each sort says which it fills. ----
extern std::vector<QString> RowClasses;
extern std::vector<QString> RowDates;
extern std::vector<QString> RowSessionTypes;
extern std::vector<QString> ClassRecordTimes;
extern std::vector<int32_t> RowPoints;
extern std::vector<double> RowLaps;
// Total race times: NaN where laps of the row had no average time (no total to show).
extern std::vector<double> RowTotalTimes;
extern int32_t ClassRowCount;
extern int32_t TeamRowCount;

// ---- Sort options ----
extern int16_t TimeSortKind;          // 0 best lap, 1 average lap, 2 reaction time
extern int16_t TimeSortMode;          // 0 every entry, 1 per driver, 2 per lane, 3 per car, 4 per class
extern int16_t PositionSortOrder;     // 0 by average time, 1 by best time, 2 by laps
extern int16_t RaceLengthFilter;      // laps or minutes; 0 = any length
extern int16_t SequencesOnly;         // -1 the summary lists one row per sequence
extern int16_t UseBestTimes;          // -1 best laps, 0 average laps (handicap sort)
extern Flag IncludeRaces;
extern Flag IncludeTimedPractice;
extern Flag IncludeFreePractice;
extern Flag SegmentedScores;
extern Flag ShowTeams;
extern Flag LapSortBestPerRace;
// Places 1 to 8 ticked in the race position sort; Place1Selected .. Place8Selected
// name the eight consecutive flags.
extern std::array<Flag, 8> PlacesSelected;
inline Flag& Place1Selected = PlacesSelected[0];
inline Flag& Place2Selected = PlacesSelected[1];
inline Flag& Place3Selected = PlacesSelected[2];
inline Flag& Place4Selected = PlacesSelected[3];
inline Flag& Place5Selected = PlacesSelected[4];
inline Flag& Place6Selected = PlacesSelected[5];
inline Flag& Place7Selected = PlacesSelected[6];
inline Flag& Place8Selected = PlacesSelected[7];
// Rows collected per place (index place - 1; slot 8 is never used).
extern std::array<int32_t, 9> PlaceEntryCounts;
extern QString SelectedRecordStamp;
extern QString SequenceBoxText;

// ---- Driver statistics ----
// Stored times (1000: none), read through MaybeTime.
extern double BestTime;
extern double BestAverageTime;
extern double BestReactionTime;
extern QString BestTimeClass;
extern QString BestTimeCar;
extern QString BestTimeLane;
extern int32_t TotalWins;
extern int32_t SecondPlaces;
extern int32_t ThirdPlaces;
extern int32_t FourthPlaces;
extern int32_t FifthPlaces;
extern int32_t SixthPlaces;
extern int32_t SeventhPlaces;
extern int32_t EighthPlaces;
extern int32_t NonFinishes;
extern int32_t FinalWins;
extern int16_t StatsPeriodMinutes;
extern int32_t StatsMaxLeadLaps;
// The driver's entries the statistics took in that drove laps: with no best or
// average time among them, their laps had none sure enough to be a figure.
extern int32_t StatsLapEntries;
extern double StatsMaxPeriodLaps;
extern double TrackLengthOfRecord;

// ---- Export hand-over ----
extern QString ExportFileName;
extern Flag ExportCancelled;

// ---- Records viewer hand-over ----
extern int64_t RecordPosition;        // byte position, from 1, where the viewer starts
extern Flag ViewRecordFound;

// Resizes a row array to at least n slots, keeping its contents; RowDrivers and
// RowCars never go below kRowSlots.
template <typename T>
void GrowRows(std::vector<T>& rows, size_t n)
{
    if (rows.size() < n)
        rows.resize(n);
}

// Empties every row array (RowDrivers and RowCars back to kRowSlots empty slots) and
// zeroes the row counts.
void ClearResultRows();

// The built-in values of everything declared here; SetBuiltInDefaults calls it.
void SetResultRowDefaults();
