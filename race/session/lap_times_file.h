// The lap-times file of a session (every lap of every lane, with a header of session
// facts and per-lane summaries) and the race window's throttle report, built whole in
// memory as comma-separated rows.
#pragma once

#include "core/shared.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// " " for 0 and for none (the stored no-time value, MaybeTime), else the value with
// that many decimals.
QString TimeCellText(double value, int16_t decimals);
// " " for 0, else the plain number with a leading blank when not negative (" 12").
QString LapNumberText(double value);
// A first-lap-marked value (above 6000): the value less 6000 and "*    "; else the
// value with that many decimals.
QString MarkedValueText(double value, int16_t decimals);

// A lap row's cell: the lap's time (TimeCellText, MarkedValueText for a first-lap-
// marked value), or with speed its speed in tenths (" " for none). A lap in doubt (no
// figure: the lap timing stopped across it, or it may hold a lost crossing) is marked
// "?": its time as counted followed by "?" ("5.999?"), or with speed "?" alone, as it
// has no speed; a first-lap mark "*    " follows either. A spreadsheet reads the cell
// as text, never as the plain lap.
QString LapCellText(double value, bool unsure, bool speed);

// The lap rows the file holds: the whole part of the most laps, at most 5000.
int LapTableRowsFor(const LaneTable<double>& laps, int lanes);

struct LapTimesInput {
    QString recordStamp;
    int lanes = 0;
    QString heatNumber;            // "N/A", or the heat just run
    int16_t sessionType = 0;
    QString className;
    int rows = 0;                  // LapTableRows
    std::vector<QString> laneNames;
    std::vector<QString> drivers;
    bool reactionTimesUsed = false;
    LaneTable<double> reactions{};
    LaneTable<double> best{};
    LaneTable<double> bestLapNumbers{};
    LaneTable<double> worst{};
    LaneTable<double> averages{};
    bool lapSpeeds = false;        // speed rows instead of time rows
    bool metric = false;
    const std::vector<LaneTable<double>>* table = nullptr;  // lap rows by lane, s
    // Per lap row as table: the lap is in doubt, marked (none: no lap is).
    const std::vector<LaneTable<bool>>* unsure = nullptr;
};
QByteArray BuildLapTimesFile(const LapTimesInput& in);

// "ltimes_<date>_<time>.csv" for that moment: the date day or month first, with the
// regional date and time separators, "/" and ":" turned into "_".
QString LapTimesFileName(const QDateTime& when, int16_t dateOrder);
// Places a new lap-times file in the folder (made when missing) under the name, or
// under the name with "_2", "_3"... before ".csv" where something already stands at
// it: an earlier file is never replaced. The path written, or the one that could not
// be written (a full disk, no folder to write into).
struct PlacedLapTimes {
    bool written = false;
    QString path;
};
PlacedLapTimes PlaceNewLapTimesFile(const QString& folder, const QString& name,
                                    const QByteArray& bytes);

// The throttle report.
struct ThrottleInput {
    QString recordStamp;
    int lanes = 0;
    std::vector<QString> laneNames;
    std::vector<QString> drivers;
    int16_t scanRate = 0;          // 2: 100 a second, 1: 20, else 10
    std::vector<int16_t> counts;   // per lane: one more than the samples kept, or 0
    std::vector<std::vector<int16_t>> samples;  // per lane: the buffer read
};
// Empty when no lane kept a lap (MaxRecords 0).
QByteArray BuildThrottleReport(const ThrottleInput& in);
