// The race window's variables kept by the race rules: the start lights, the pit
// stops, the overall places of the sequence and the summary's best value.
#pragma once

#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/shared.h"

#include <array>
#include <cstdint>

struct RaceRulesWindowState {
    int32_t LightStepShown = 0;                     // light step last drawn
    LaneTable<int32_t> PitRefuelStartMs{};          // refuelling begins at this clock
    std::array<int16_t, kEntrantSlots> DriverOverallPositions{};  // 0: no laps
    std::array<double, kEntrantSlots> RankTotals{};               // totals ranked
    double SequenceBestLap = kNoTimeSeconds;                // best value while the summary is built
    Flag Timer2Fired = kFalse;
    int32_t FinishOverrunEndMs = 0;                 // clock at which the finish over-run ends                      // the one-shot wait has run out
};
