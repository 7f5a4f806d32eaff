// The lane handicaps: a class's lane handicap file (a reference lap time and, per
// lane, its advantage in milliseconds per lap over the slowest lane) converted into
// whole seconds of start delay or whole laps for the coming race, and the printouts
// of the lane handicaps and of the driver handicap list.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The lane handicap file of a class: the program folder, FirstSpaceToUnderscore of
// the class, ".txt". Empty for a class that names no plain file there (empty, "/",
// "\", ".", "..").
QString LaneHandicapFilePath(const QString& className);

struct LaneHandicapRace {
    bool byTime = false;        // RaceByTime
    int32_t laps = 0;           // RaceLengthLaps
    int32_t minutes = 0;        // RaceTimeMinutes
    bool asStartDelay = false;  // HandicapAsStartDelay: seconds, else laps
};

struct LaneHandicapLoad {
    enum Status { Loaded, NotFound, Invalid } status = NotFound;
    LaneTable<int32_t> values{};  // per lane slot
    int lanes = 0;                // the file's QTY
};

// Reads the file and converts each lane's advantage for the race. A value goes to the
// lane whose name its item begins with (the longest name when several match; a blank
// name matches nothing); lanes without an item and past QTY get 0. A reference time
// that is no number or not above 0, a QTY outside 1 to 8, or a result beyond 32 bits
// make the file Invalid.
LaneHandicapLoad ReadLaneHandicapFile(const QString& path, const LaneTable<QString>& laneNames,
                                      const LaneHandicapRace& race);

// One lane's advantage v (ms per lap) for the race, with reference lap r ms; nullopt
// beyond 32 bits.
std::optional<int32_t> ConvertLaneAdvantage(int64_t v, double r, const LaneHandicapRace& race);

// The printouts. False when printing could not start or finish (reported by the
// caller with ReportPrinterNotAvailable).
bool PrintLaneHandicaps();
bool PrintHandicapList();
