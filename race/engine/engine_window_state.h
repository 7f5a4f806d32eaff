// The race window's variables kept by the run loop and the race rules. Per-lane
// tables have nine slots (lane n at slot n-1); flags hold -1 for true and 0 for false.
#pragma once

#include "core/no_time.h"
#include "core/shared.h"
#include "race/engine/timing_stops.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct RaceEngineWindowState {
    // ---- Run and pause ----
    Flag PowerBoxesUpdating = kFalse;  // the run writes the outputs, not the box handlers
    Flag SessionPaused = kFalse;
    Flag SessionAborted = kFalse;
    Flag PausePending = kFalse;        // a delayed pause is running
    int32_t PauseDeadlineMs = 0;
    int32_t StopClockMs = 0;
    Flag HighPriorityOn = kFalse;
    Flag DeadStartThisRun = kFalse;
    Flag RandomDelayThisRun = kFalse;
    Flag StartPending = kTrue;         // the first run of the session (reaction times)
    Flag ReactionTimingOn = kFalse;
    Flag FirstCrossingRule = kTrue;
    Flag ReactionRowShown = kFalse;
    Flag LastLapSoundPending = kFalse;
    int16_t LastLapSoundDelay = 0;
    Flag SoundCueQueued = kFalse;
    // True from the start of the run loop until the loop ends.
    bool RunLoopActive = false;
    // This run's session clock was zeroed at the go of its start (a race).
    bool ClockZeroAtGo = false;
    // The session clock stands still at the moment the loop judges (a queued crossing's
    // stamp, or a status pass's moment): sensor reads made while drawing leave it there.
    bool ClockStanding = false;
    // The run ended at a moment judged from the owner's queue (the session clock
    // then holds that moment, not the time the loop took the queue).
    bool RunEndedInQueue = false;
    // Session clock of the last event pump of the run loop.
    int32_t LastPumpMs = 0;
    // Session clock of the last crossing stamp: the pump waits a little after it, so
    // the other cars of a close finish are read while nothing is painted.
    int32_t LastStampMs = 0;
    // Passes of the run loop since the window opened (for measurements).
    uint64_t RunLoopPasses = 0;

    // ---- Poll tick ----
    int32_t LastTickClockMs = 0;
    int32_t PollTickCounter = 0;
    int16_t KeyDivisor = 5;
    int16_t KeyScanLane = 0;
    int16_t ManualLapMask = 255;
    int16_t SensorByte = 255;

    // ---- Status pass ----
    int32_t NextStatusMs = 999;
    int32_t StatusSeconds = 0;
    int32_t RunStartSecond = 0;
    Flag FinalMinuteShown = kFalse;
    Flag FinalLapPhase = kFalse;
    int32_t RaceTimeLimitSeconds = 0;
    int16_t PenaltyWarningWindow = 2;
    QString ElapsedTimeText;
    QString ShownElapsedText = "AA:00:00";
    Flag FinishOverrunRunning = kFalse;
    Flag PartialLapsApplied = kFalse;
    Flag ConvertPartialLaps = kFalse;
    Flag PartialLapDisplay = kFalse;
    Flag EditRowLock = kFalse;
    Flag GridEditStarted = kFalse;
    Flag StartDelaysPending = kFalse;
    Flag HandicapLapsRace = kFalse;

    // ---- Lights, flashing, fuel ----
    int16_t LeaderLightsPattern = 0;
    int16_t FinishLightsPattern = 0;
    int16_t FlashEnableMask = 255;
    int32_t FlashPeriodMs = 0;
    int32_t FlashPhaseMs = 0;
    Flag FlashOn = kFalse;
    int32_t SamplerPhaseMs = 0;
    Flag FuelEnabled = kFalse;
    double RefuelPerSample = 0.0;
    double BurnLoadFactor = 0.0;
    Flag BurnLoadOn = kFalse;
    double FuelWarningLevel = 0.0;
    double FuelReserveLevel = 0.0;

    // ---- Positions and layout flags ----
    int16_t LeaderLane = 10;           // 10: no leader
    int32_t MostLeadLaps = 0;
    double SessionBestReaction = kNoTimeSeconds;
    int16_t FirstCrossingCount = 0;
    std::array<int16_t, 8> FirstCrossingOrder{1, 2, 3, 4, 5, 6, 7, 8};
    Flag FewLanesLayout = kFalse;
    Flag ShowRemainingRow = kFalse;
    Flag ShowFastestRow = kFalse;

    // ---- Per lane ----
    LaneTable<Flag> CrossingStamped{};
    LaneTable<double> CrossingStampMs{};
    LaneTable<double> PreviousCrossingMs{};
    LaneTable<Flag> ManualLapFlag{};
    LaneTable<Flag> AwaitingFirstCrossing{};
    LaneTable<Flag> FirstCrossingSeen{};
    LaneTable<Flag> SavedLanePower{};
    LaneTable<Flag> PenaltyTextShown{};
    LaneTable<Flag> LanePowerCut{};
    LaneTable<Flag> LanePowerCutPending{};
    LaneTable<Flag> CutAtCrossing{};
    LaneTable<Flag> StopGoActive{};
    LaneTable<double> StopGoRestoreMs{};
    LaneTable<double> LanePowerChangeMs{};
    LaneTable<Flag> LaneFinishedMarks{};
    LaneTable<Flag> CrashStopPending{};
    LaneTable<Flag> LaneInPit{};
    LaneTable<Flag> PitStopCounted{};
    LaneTable<Flag> PitStopArmed{};
    LaneTable<Flag> LaneStartReleased{};
    LaneTable<int32_t> LaneStartSeconds{};
    LaneTable<Flag> LaneRedrawPending{};
    LaneTable<Flag> ColourSwitchPending{};
    LaneTable<Flag> LaneResultMarked{};
    LaneTable<int32_t> LeadLaps{};
    LaneTable<double> LapTimeAtFinish{};
    LaneTable<double> LapTimeAtStop{};
    LaneTable<double> FuelUsed{};
    LaneTable<double> LaneDistances{};
    LaneTable<double> WorstLapTimes{};
    LaneTable<double> LapsBehindLeader{};
    LaneTable<double> ShownLapsBehind{};
    LaneTable<double> SessionReactionTimes{};
    LaneTable<int16_t> PreviousPositions{};
    LaneTable<int16_t> ShownPositions{};
    LaneTable<QString> LaneGapTexts{};
    // Lap rows 0 to 5001 by lane columns 0 to 8, seconds.
    std::vector<LaneTable<double>> LapTimeTable = std::vector<LaneTable<double>>(5002);

    // ---- Where the timing could not see ----
    // The stops of the lap timing in this session, and the lanes they touched.
    TimingStops TimingStopsSeen;
    // The director has not been shown the stops as they stand now.
    bool TimingStopNoticeDue = false;
    // The crossing being taken: how late its stamp may be, and the session clock at
    // the earliest moment it can have happened (its lock-out counts from there).
    LaneTable<int64_t> CrossingDoubtMicros{};
    LaneTable<double> CrossingEarliestMs{};
    // How late its own stamp may be: the doubt of the lap it begins. Below
    // CrossingDoubtMicros only for a crossing that holds a late stamp's doubt as it
    // came within that stamp's lock-out: the lap it ends has that doubt, the next one
    // has its own stamps'.
    LaneTable<int64_t> CrossingOwnDoubtMicros{};
    // The lane's crossing before: how late its own stamp may have been.
    LaneTable<int64_t> PreviousCrossingDoubtMicros{};
    // The lane's last lap: how far off it may be, and whether that is over
    // kFigureDoubtMicros: then it is never a figure (best, worst, fastest, a record, a
    // captured lap), and shown marked.
    LaneTable<int64_t> LastLapDoubtMicros{};
    LaneTable<bool> LastLapUnsure{};
    // Per lap row as LapTimeTable: the lap is marked, no figure.
    std::vector<LaneTable<bool>> LapUnsureTable = std::vector<LaneTable<bool>>(5002);
    // The lane's figures built from its stamps, with their doubt (a figure only within
    // kFigureDoubtMicros): its reaction time (the go to its start crossing), its elapsed
    // time (the go to its last counted crossing, LastCrossingTimes) and its average lap
    // (the elapsed time over its laps, set at the session's end). None until taken.
    LaneTable<StampedTime> ReactionFigures{};
    LaneTable<StampedTime> ElapsedFigures{};
    LaneTable<StampedTime> AverageFigures{};
};
