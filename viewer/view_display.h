// What the records viewer shows for a record, worked out without widgets: the
// "Race Information" texts, the grid's cells by row and lane, the lag texts, the
// winner, the fastest lap and the league points; and the class lap record lookup.
#pragma once

#include "core/no_time.h"
#include "viewer/view_record.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The class lap record of a record (from the lap records file).
struct LapRecordEntry {
    bool LapRecordFound = false;
    QString LapRecordTimeText;
    QString LapRecordHolder;
};

// Reads the lap records file at LapRecordsPath and returns the entry of className
// (the last one when there are several). The class is compared with the entry's
// class as stored, trimmed. A missing or unreadable file finds nothing.
LapRecordEntry LookUpLapRecord(const QString& className);

// Lengths of the record in the unit settings.
struct ViewLengths {
    double SpeedLengthOfRecord = 0;   // thousandths of a mile or kilometre
    double ShownLengthOfRecord = 0;   // thousandths of the shown unit
    QString unitLabel;                // "Miles", "KMetres", "Yards", "Metres"
};
ViewLengths ViewLengthsOf(double trackLength);

// A speed in the grid: length / time x 3600 / 1000, 1000 for a time not above
// 0.000001 s; none for none.
std::optional<double> ViewSpeed(double speedLength, MaybeTime time);

// The smallest best time of the record's lanes and the lane that set it (the lowest
// lane of equal times); 100000 and lane 0 when the record has no lanes.
struct FastestLap {
    double time = 100000.0;
    int lane = 0;
};
FastestLap MarkFastestLap(const ViewRecord& record);

// League points of each lane of a race record (nullopt-like: -1 for a lane without
// laps, which gets no cell). fastest is the smallest best time.
std::array<int32_t, 9> LeagueLanePoints(const ViewRecord& record, double fastest);

// The position word of row 2.
QString PositionWord(int32_t position, bool timedPractice);

// The heat line: heatlable text and heatbox text (empty heatbox text = hidden).
struct HeatLine {
    QString label;
    QString box;
    bool shown = false;
};
HeatLine HeatLineOf(const ViewRecord& record);

// Every text the display writes for a record.
struct ViewDisplay {
    int GridLastRow = 14;
    std::array<std::array<QString, 8>, 18> cells;  // [row][lane]
    std::array<QString, 10> LagTexts;  // a free practice keeps those it was given
    int WinnerColumn = 8;
    QString WinnerDriverName;     // empty when there is no winner
    bool FractionalTimedRace = false;
    double fastestLap = 0;        // the smallest best time (fst_time)
    int fastestLane = 0;
    double fastestSpeed = 0;      // from the stored fastest lap
    // The texts of the fastest lap and speed: "-" where no lane has a best lap fit to be
    // a figure (the fastest lap then says why), never the no-time value as a time.
    bool fastestShown = false;
    QString fastestLapText;
    QString fastestSpeedText;
    ViewLengths lengths;
    QString trackLengthText;
    QString speedUnit;            // "KPH" or "MPH"
    HeatLine heat;
    std::array<bool, 8> lapRecordLanes{};  // lanes whose best time equals the lap record
    bool anyLapRecordLane = false;
    // Under the grid and the printed table: the lanes that drove laps and show blank
    // times, and why ("No time for Red, Blue: no sure lap" for lanes with no time at all,
    // "no best time for" those with an average lap only); empty when there are none.
    QString untimedNote;
};

// lagTexts are the lag texts shown before: a free-practice record has no lags of its
// own and leaves them as they were (the printout of a later record reads them).
ViewDisplay ComputeViewDisplay(const ViewRecord& record, const LapRecordEntry& lapRecord,
                               const std::array<QString, 10>& lagTexts = {});

// The grid rows of a session: GridLastRow by session type and fuel.
int ViewGridLastRow(const ViewRecord& record);

// The record grid laid out for a session (0 race, 1 timed practice, 2 free practice)
// on a normal or a large screen: its last row, its height and the height of every row
// in twips (rows lie one pixel of grid line apart beyond their heights, so the height
// holds them all without a scroll bar), and which row captions show.
struct ViewGridLayout {
    int GridLastRow = 14;
    int gridHeight = 4980;
    int rowHeight = 310;
    bool raceRowsShown = true;   // "Lead Laps", "Reaction Time", "League Points"
    bool fuelRowsShown = false;  // "Fuel Used", "Fuel Left", "Pit Stops"
    bool lagShown = true;        // "Lag Time"
};
ViewGridLayout ViewGridLayoutFor(int sessionType, bool hasFuel, bool largeScreen);
