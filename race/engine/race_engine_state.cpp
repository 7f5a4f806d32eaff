/*
 * Holds the race engine's program-wide session values as plain globals, together with the one
 * function that puts them back to their starting state. There is no locking or change notice: a
 * write is simply what the next reader finds. Each starting value stands twice, in the definition
 * and in the reset, and the two must stay equal, or the state after a reset would differ from the
 * state at program start.
 */
#include "race/engine/race_engine_state.h"

#include "core/no_time.h"

Flag ResumingSession = kFalse;
Flag ClockRunning = kFalse;
Flag CrossingSeen = kFalse;
Flag PassEndRequested = kFalse;
Flag StartAborted = kFalse;
QString SessionStateText;
int16_t LanesInUseMask = 0;
// True means nothing is waiting to be stored, so an engine that has run no session has to start
// true.
Flag SessionStored = kTrue;
int16_t LockoutExtension = 0;
int32_t MinLapTenthsMs = 0;
int16_t StoppedLightValue = 0;
int16_t RunningLightValue = 0;

int32_t ElapsedSeconds = 0;
int32_t ElapsedHours = 0;
int32_t ElapsedMinutesPart = 0;
int32_t ElapsedSecondsPart = 0;
int32_t MinutesLeft = 0;
Flag ChequeredFlagShown = kFalse;
Flag FalseStartPenaltyActive = kFalse;
// Holds the no-time marker until a lap sets it, because 0.0 would be smaller than any real lap
// time.
double FastestLapSeconds = kNoTimeSeconds;
int32_t LeaderLapCount = 0;
int16_t LeaderLampMask = 0;
int16_t FlashingLightsMask = 0;
int16_t PenaltyFlashMask = 0;
Flag FuelRowsShown = kFalse;
double FuelBurnPerSample = 0.0;
int16_t FalseStartPenaltyLaps = 0;
int32_t ColourSwitchDelaySeconds = 0;

LaneTable<double> LapCounts{};
LaneTable<double> BaseLaps{};
LaneTable<int32_t> LapDeadlines{};
LaneTable<int16_t> UncountedCrossings{};
LaneTable<Flag> SensorLatched{};
LaneTable<Flag> LaneFinished{};
LaneTable<Flag> LaneCompleted{};
LaneTable<Flag> FalseStartPending{};
LaneTable<double> LastLapTimes{};
LaneTable<double> LastCrossingTimes{};
LaneTable<double> RankedBestLapTimes{};
LaneTable<int16_t> RacePositions{};
LaneTable<int16_t> RelativePositions{};
LaneTable<int16_t> LanePositionCodes{};
LaneTable<int16_t> LaneStateCodes{};

// Also resets values declared in the core's header, such as the session type, heat number, capture
// tables and best laps. A new engine variable needs a line here as well as its definition.
void ResetRaceEngineState()
{
    SessionType = 0;
    ResumingSession = kFalse;
    ClockRunning = kFalse;
    CrossingSeen = kFalse;
    PassEndRequested = kFalse;
    StartAborted = kFalse;
    SessionStateText.clear();
    // The lane count and the lane mask are cleared in the same call so that they agree on no
    // lanes.
    LanesInUse = 0;
    LanesInUseMask = 0;
    HeatNumber = 0;
    SessionStored = kTrue;
    LockoutExtension = 0;
    MinLapTenthsMs = 0;
    StoppedLightValue = 0;
    RunningLightValue = 0;

    ElapsedSeconds = 0;
    ElapsedHours = 0;
    ElapsedMinutesPart = 0;
    ElapsedSecondsPart = 0;
    MinutesLeft = 0;
    ChequeredFlagShown = kFalse;
    FalseStartPenaltyActive = kFalse;
    FastestLapSeconds = kNoTimeSeconds;
    LeaderLapCount = 0;
    LeaderLampMask = 0;
    FlashingLightsMask = 0;
    PenaltyFlashMask = 0;
    FuelRowsShown = kFalse;
    FuelBurnPerSample = 0.0;
    FalseStartPenaltyLaps = 0;
    ColourSwitchDelaySeconds = 0;
    CaptureSampleCount = 0;
    CaptureSamplesA.clear();
    CaptureSamplesB.clear();
    CaptureBufferSelect.fill(kFalse);
    CaptureSampleIndexes.fill(0);

    // fill writes every slot, not just those of lanes in use, so a lane added later starts without
    // old figures.
    LapCounts.fill(0.0);
    BaseLaps.fill(0.0);
    LapDeadlines.fill(0);
    UncountedCrossings.fill(0);
    SensorLatched.fill(kFalse);
    LaneFinished.fill(kFalse);
    LaneCompleted.fill(kFalse);
    FalseStartPending.fill(kFalse);
    LastLapTimes.fill(0.0);
    LastCrossingTimes.fill(0.0);
    BestLapTimes.fill(0.0);
    RankedBestLapTimes.fill(0.0);
    BestLapNumbers.fill(0.0);
    RacePositions.fill(0);
    RelativePositions.fill(0);
    LanePositionCodes.fill(0);
    LaneStateCodes.fill(0);
    LaneFuelLevels.fill(0.0);
    LanePitStops.fill(0);
    RowAverageTimes.fill(0.0);
    RowDistances.fill(0.0);
}
