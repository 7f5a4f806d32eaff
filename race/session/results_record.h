// The session record of the results files and the two working files of a running
// sequence (the totals and the elimination back-up), built whole in memory so that a
// record reaches its file in one safe write or not at all.
#pragma once

#include "core/no_time.h"
#include "core/shared.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One lane's values as the record holds them (fuel already in litres, the distance
// already in scale miles).
struct RecordLane {
    QString driver;
    int16_t position = 0;        // 1 to 8, 0 no laps, 9 timed out
    QString car;
    double laps = 0;
    int32_t leadLaps = 0;
    double reactionTime = 0;     // seconds
    double averageLap = kNoTimeSeconds;  // seconds
    double bestLap = kNoTimeSeconds;     // seconds
    double distanceMiles = 0;    // scale miles
    double fuelLeftLitres = 0;
    double fuelUsedLitres = 0;
    int16_t pitStops = 0;
};

// Everything one record is made of.
struct RecordInput {
    QString recordStamp;          // trimmed into the REC line
    int16_t heatNumber = 100;     // the heat pointer (already advanced for a heat)
    int16_t heatCount = 0;
    Flag finalSequence = kFalse;
    int16_t sequenceScheme = 0;
    Flag driverHandicaps = kFalse;
    Flag laneHandicaps = kFalse;
    Flag fuelEnabled = kFalse;
    int16_t sessionType = 0;      // 0 race, 1 timed practice, 2 free practice
    QString className;
    int16_t trackLength = 0;
    Flag raceByTime = kFalse;
    int32_t raceTimeMinutes = 0;
    int32_t raceLengthLaps = 0;
    int32_t mostLeadLaps = 0;
    double fastestLap = kNoTimeSeconds;
    bool reactionTimesUsed = false;
    double bestReaction = kNoTimeSeconds;
    QString elapsedTimeText;
    std::vector<RecordLane> lanes;  // lanes 1 to LanesInUse in order
};

struct BuiltRecord {
    QByteArray bytes;
    int16_t finalHeatOffset = 50;  // 100 when the record carries "SIZE 1"
    bool singleFinal = false;      // "HT 50" was written for a single-heat final
};

// Reaction times count only in races whose cars start before the sensors.
bool ReactionTimesUsedFor(Flag startAfterSensors, int16_t sessionType);

// The record's lines in their order, each ended by CR LF.
BuiltRecord BuildResultsRecord(const RecordInput& in);

// A lane's displayed distance (unit from the display settings) in scale miles.
double RecordDistanceMiles(double rowDistance, Flag scaleDistances, Flag metricUnits,
                           int16_t scaleFactor);
// A fuel quantity in litres (gallons converted when fuel is shown in gallons).
double RecordFuelLitres(double quantity, Flag fuelInGallons, double litresPerGallon);

// The totals file of a running sequence: five lines for each entrant 0 to
// entrants - 1 (at most 111), then, for an eliminating sequence, "ELIM 1" and one
// EFLG line per heat index 0 to flagCount - 1 (at most the heat table's heats).
struct TotalsInput {
    int entrants = 0;
    const double* totalLaps = nullptr;
    const double* fractionalLaps = nullptr;
    const int16_t* totalPoints = nullptr;
    const double* totalTimes = nullptr;
    const int16_t* overallPositions = nullptr;
    bool elimination = false;
    int flagCount = 0;
    const Flag* eliminationHeats = nullptr;
};
QByteArray BuildTotalsFile(const TotalsInput& in);
// The totals file a sequence writes before each heat's record: "HEATS " + the heats
// its totals cover, those totals, then "BEFORE" and the totals of the heats before the
// last one when they are known. Whichever of the totals file and the record a kill
// lets through, a recovery finds the totals of the heats the results file holds.
QByteArray BuildSequenceTotalsFile(int heats, const QByteArray& totals,
                                   const std::optional<QByteArray>& before);

// The elimination back-up: "REC " + the trimmed stamp, then "DRV " + each of the
// first `lanes` names of the elimination order.
QByteArray BuildEliminationBackup(const QString& recordStamp,
                                  const std::array<QString, 11>& order, int lanes);

// One step of an eliminating sequence: the heat whose end set the order of the
// drivers (0: none yet, the order of the sequence's start), that heat's record stamp,
// and the drivers by overall position (entry k-1 holds position k).
struct EliminationStep {
    int heat = 0;
    QString stamp;
    std::array<QString, 11> order{};
};

// The elimination back-up as the race window writes it: the latest step's lines
// (BuildEliminationBackup) and "HEAT " + its heat, then "BEFORE" and the same lines
// of the step before it. A recovery stopped before the latest step's heat was stored
// takes the step before; either is checked against the stored heats.
QByteArray BuildEliminationBackupFile(const EliminationStep& latest, const EliminationStep& before,
                                      int lanes);

// Store All's copy of a sequence results file: every whole line from the first line
// beginning "REC" on (a line holding a comma is copied whole), each ended by CR LF.
// Empty when no line begins "REC".
QByteArray SequenceRecordsFrom(const QByteArray& sequenceFile);
