// Program-wide variables of the race engine: the session being run, its clock flags,
// the lanes in use and the per-lane lap tables that the race window, the session
// part, the sorts and the result displays read. Flags hold -1 for true and 0 for
// false; per-lane tables have nine slots (lane n at slot n-1).
#pragma once

// SessionType, LanesInUse, HeatNumber; the throttle capture tables and the lanes'
// best laps, fuel, pit stops, average times and distances
#include "core/race_shared.h"

#include "core/shared.h"

#include <QString>
#include <cstdint>
#include <vector>

// ---- The session ----
extern Flag ResumingSession;        // the next run goes on with a paused session
extern Flag ClockRunning;           // the run loop runs while it holds -1
extern Flag CrossingSeen;           // a crossing was accepted in this pass
extern Flag PassEndRequested;       // a pass ended early after a crossing
extern Flag StartAborted;           // the operator aborted the start procedure
extern QString SessionStateText;    // "Stopped", "Running" or "Completed"
extern int16_t LanesInUseMask;      // bit n-1 set for each lane in use and not released
extern Flag SessionStored;          // -1: nothing unstored
extern int16_t LockoutExtension;    // tenths of a ms added while a car stays on the sensor
extern int32_t MinLapTenthsMs;      // lock-out after a crossing, tenths of a ms
extern int16_t StoppedLightValue;   // traffic light values by register map
extern int16_t RunningLightValue;

// ---- Time rules ----
extern int32_t ElapsedSeconds;
extern int32_t ElapsedHours;
extern int32_t ElapsedMinutesPart;
extern int32_t ElapsedSecondsPart;
extern int32_t MinutesLeft;
extern Flag ChequeredFlagShown;
extern Flag FalseStartPenaltyActive;
extern double FastestLapSeconds;     // kNoTimeSeconds: none yet
extern int32_t LeaderLapCount;
extern int16_t LeaderLampMask;
extern int16_t FlashingLightsMask;
extern int16_t PenaltyFlashMask;
extern Flag FuelRowsShown;
extern double FuelBurnPerSample;
extern int16_t FalseStartPenaltyLaps;
extern int32_t ColourSwitchDelaySeconds;

// ---- Per lane ----
extern LaneTable<double> LapCounts;
extern LaneTable<double> BaseLaps;
extern LaneTable<int32_t> LapDeadlines;       // tenths of a ms
extern LaneTable<int16_t> UncountedCrossings;
extern LaneTable<Flag> SensorLatched;
extern LaneTable<Flag> LaneFinished;
extern LaneTable<Flag> LaneCompleted;
extern LaneTable<Flag> FalseStartPending;
extern LaneTable<double> LastLapTimes;        // seconds
extern LaneTable<double> LastCrossingTimes;   // seconds
extern LaneTable<double> RankedBestLapTimes;
extern LaneTable<int16_t> RacePositions;      // 0 no laps, 9 timed out
extern LaneTable<int16_t> RelativePositions;
extern LaneTable<int16_t> LanePositionCodes;
extern LaneTable<int16_t> LaneStateCodes;     // 3 timed out

// Puts every variable of this header back to its program-start value.
void ResetRaceEngineState();
