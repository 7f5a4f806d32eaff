// The complete record of a session on a print surface: the race information on a
// portrait page, every lane's results on a landscape page. Positions in twips.
#pragma once

#include "core/no_time.h"
#include "core/shared.h"

#include <QString>
#include <cstdint>
#include <optional>

class PrintSurface;

struct SessionPrintLane {
    QString laneName;
    int16_t position = 0;
    QString driver;
    QString car;
    double laps = 0;
    int32_t leadLaps = 0;
    // As stored (kNoTimeSeconds: none): every text of them goes through MaybeTime.
    double reaction = 0;
    double average = 0;
    double best = 0;
    // The session's elapsed time as stored, where it knows it (else laps x average).
    std::optional<double> elapsed;
    // A reaction time, average or elapsed time taken but set aside (its crossing in
    // doubt): printed "?".
    bool reactionAside = false;
    bool averageAside = false;
    bool elapsedAside = false;
    double distance = 0;
    QString gap;
    double totalLaps = 0;        // LaneDistances
    int16_t overallPosition = 0;
    int16_t pitStops = 0;
    double fuelLeft = 0;
    double fuelUsed = 0;
};

struct SessionPrintData {
    QString printedAt;           // "View Printed on " + this
    QString recordStamp;
    int16_t sessionType = 0;
    QString raceTypeName;        // the race's type text
    QString className;
    double lapLengthFactor = 0;
    bool scaleDistances = false;
    bool metric = false;
    bool raceByTime = false;
    int32_t raceTimeMinutes = 0;
    int32_t raceLengthLaps = 0;
    int32_t practiceTimeMinutes = 0;
    double fastestLap = kNoTimeSeconds;          // as stored: read through MaybeTime
    std::optional<double> fastestSpeed;           // none without a fastest lap
    QString speedUnitText;
    QString elapsedTimeText;
    int16_t heatNumber = 100;
    int16_t heatCount = 0;
    bool finalSequence = false;
    bool sequenceComplete = false;
    bool reactionTimesUsed = false;
    bool totalsShown = false;
    bool fuelEnabled = false;
    int lanes = 0;
    SessionPrintLane lane[8];
    // Speeds from lap times (the window's SpeedFromLapTime).
    double (*speedFromLapTime)(double) = nullptr;
};

// Both pages; the surface is already begun in portrait.
void PrintSessionRecord(PrintSurface& surface, const SessionPrintData& data);
