// STAND-INS until the race engine and the session part land their own declarations.
//
// The race screen reads variables and calls routines that the race engine
// (race/engine) and the session part (race/session) own. Until those parts declare
// them, this header declares each one here under its own name and type, and
// screen_seams.cpp holds stand-in bodies. When a part lands its declarations, delete
// the matching lines here (a member declared twice shows as an ambiguous name, a
// global as a duplicate definition) and let the forwarding functions call the real
// routine.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

class Race;

// ---- Program-wide race variables (race engine) ----
extern int16_t SessionType;         // 0 race, 1 timed practice, 2 free practice
extern Flag ClockRunning;           // the run loop runs while it holds -1
extern QString SessionStateText;
extern int16_t LanesInUse;
extern int16_t HeatNumber;          // 100 outside a sequence
extern Flag SessionStored;
extern int16_t LockoutExtension;
extern int16_t StoppedLightValue;
extern int16_t RunningLightValue;
extern Flag ChequeredFlagShown;
extern int32_t LeaderLapCount;
extern int16_t FlashingLightsMask;
extern Flag FuelRowsShown;
extern LaneTable<double> LapCounts;
extern LaneTable<double> BaseLaps;
extern LaneTable<Flag> LaneFinished;
extern LaneTable<double> LastLapTimes;
extern LaneTable<double> LastCrossingTimes;
extern LaneTable<double> BestLapTimes;
extern LaneTable<int16_t> RacePositions;
extern LaneTable<int16_t> LaneStateCodes;
extern LaneTable<double> LaneFuelLevels;
extern LaneTable<int16_t> LanePitStops;
extern LaneTable<double> RowAverageTimes;
extern LaneTable<double> RowDistances;
// ---- Program-wide race variables (positions and points, race engine II) ----
extern LaneTable<int16_t> HeatPoints;
extern LaneTable<int16_t> LaneOverallPositions;

// ---- Race window variables of the engine and the session part ----
struct RaceScreenSeams {
    // engine
    int16_t PowerBoxesUpdating = 0;
    std::array<int16_t, 8> FirstCrossingOrder{1, 2, 3, 4, 5, 6, 7, 8};
    QString ShownElapsedText = "AA:00:00";
    int16_t FuelEnabled = 0;
    int16_t SessionPaused = 0;
    int16_t ReactionRowShown = 0;
    int16_t PartialLapsApplied = 0;
    int16_t PartialLapDisplay = 0;
    int16_t FinishLightsPattern = 0;
    int16_t FlashEnableMask = 255;
    double FuelWarningLevel = 0;
    double FuelReserveLevel = 0;
    int16_t LeaderLane = 10;
    int16_t FewLanesLayout = 0;
    int16_t ShowRemainingRow = 0;
    int16_t ShowFastestRow = 0;
    LaneTable<int16_t> ManualLapFlag{};
    LaneTable<int16_t> LanePowerCut{};
    LaneTable<int16_t> LanePowerCutPending{};
    LaneTable<int16_t> LaneInPit{};
    LaneTable<int16_t> LaneRedrawPending{};
    LaneTable<int16_t> LaneResultMarked{};
    LaneTable<int32_t> LeadLaps{};
    LaneTable<double> FuelUsed{};
    LaneTable<double> LaneDistances{};
    LaneTable<double> LapsBehindLeader{};
    LaneTable<double> ShownLapsBehind{};
    LaneTable<double> SessionReactionTimes{};
    LaneTable<QString> LaneGapTexts{};
    // session part
    int16_t FreshStartPending = 0;
    QString TotalsFilePath;
    int16_t SequenceMode = 0;
    int16_t RecoveredSequence = 0;
    int16_t CountdownSeconds = 0;
};

// ---- Routines of the other parts the screen calls (forwarding functions) ----
// Lane sensing (race engine): one read of the lane sensors.
void ScreenReadLaneSensors(Race& race);
// Crash-and-burn lag rule (race engine): the lane falls lapsBehind laps behind.
void ScreenFinishLaneOnLapLimit(Race& race, int lapsBehind, int lane);
// Lane lights (race engine II).
void ScreenWriteLaneLights(Race& race);
// League points of the heat into HeatPoints (race engine II).
void ScreenComputeHeatPoints(Race& race);
// The position word of a lane for the results grid (session part).
QString ScreenPositionWord(Race& race, int lane);
// After a sequence editor closed (session part).
void ScreenResetAfterSequenceEdit(Race& race);
// The manual sequence editor, shown modally (manual sequences).
void ScreenShowManualSequenceEditor(Race& race);
