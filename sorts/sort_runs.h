// The scans and totals of each sort window, as plain functions over the shared
// filter: the window reads its boxes into the shared filter variables, calls its run,
// and shows the message of a failed run or opens its display. Each run rebuilds the
// shared result rows it hands to its display.
#pragma once

#include <QString>
#include <cstdint>

// What a run ended with: rows for the display, or the message to show (after the
// alert sound, with the information icon).
struct SortOutcome {
    bool rows = false;
    QString message;
    QString title;

    static SortOutcome Rows() { return {true, {}, {}}; }
    static SortOutcome Fail(const QString& message, const QString& title)
    {
        return {false, message, title};
    }
};

// The common messages.
SortOutcome FileNotFound();      // "Results File not found" / "Error Detected"
SortOutcome NoDriversFound();    // "No Driver's Found" / "Sort Error"

// League points per driver (RowDrivers, RowCars, RowPoints, RowCount): every accepted
// race entry when SelectExcludeCount is 0, else the best N or all but the worst N of
// each driver.
SortOutcome RunLeagueSort();

// Times per entry (RowTimes, RowPositions, RowsFound, RowCount capped by ViewCount;
// RowDrivers holds the key per kept entry in the per-key modes).
SortOutcome RunTimeSort();

// League points of DriverFilter per class (RowClasses, RowPoints, ClassRowCount).
SortOutcome RunClassLeagueSort();

// League points per car or team (RowCars, RowPoints, TeamRowCount).
SortOutcome RunConstructorsSort();

// The statistics of DriverFilter; StatsPeriodMinutes is the period of the laps figures.
SortOutcome RunDriverStatistics();

// Race entries of the ticked places, place by place (RowPositions, RowTimes, RowLaps,
// PlaceEntryCounts, RowCount = rows + 1).
SortOutcome RunPositionSort();

// Laps per driver or team (RowDrivers, RowCars, RowLaps, RowClasses(0),
// SelectedRecordStamp). timedOnly: only races run by time count, and at least one
// qualifying timed race must be met.
SortOutcome RunLapSort(bool timedOnly);

// Laps and total race time per driver or team (RowDrivers, RowCars, RowLaps,
// RowTotalTimes, RowClasses(0), SelectedRecordStamp, ViewCount = RowCount).
// raceForTime: races run by time, else races run for laps; carTest with carFilter is
// the window's own car test.
SortOutcome RunTotalTimeSort(bool raceForTime, bool carTest, const QString& carFilter);

// Automatic handicaps: counts the handicap list, scans the lowest best (UseBestTimes
// -1) or average lap time per driver and writes HandicapValues 0 to 87. raceLaps is
// the race length box's whole number (minutes when RaceByTime is -1); namedOnly keeps
// only the drivers of the handicap list; carTest with CarFilter.
SortOutcome RunAutoHandicapSort(int32_t raceLaps, bool namedOnly);

// The mid time of the rows' times (above 0 and not none), and MaximumFound the slowest
// of them; 500 without any time.
double FindMidTime();
// The handicap of a row time over raceLaps laps against the slowest time
// (MaximumFound): seconds with HandicapAsStartDelay, else laps through midTime.
double HandicapFromTime(double time, int32_t raceLaps, double midTime);
// HandicapValues 0 to 87 := 0, then every list name matching a row gets its handicap;
// the names matching a row without a time are kept in HandicapsWithoutTime.
void SetAutoHandicaps(int32_t raceLaps, double midTime);
// MaximumFound and MinimumFound of RowTimes 0 to RowCount - 1 (times above 0 and not
// none); without one, 0 and the no-time value.
void GetAverageTimeRange();
