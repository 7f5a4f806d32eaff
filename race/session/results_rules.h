// Rules of the results grid and of partial laps that need no window: the position
// words, the lag-time texts and the estimate of the lap a car was on when a race by
// time stopped.
#pragma once

#include "core/shared.h"
#include "core/stamped_time.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The word of a race position (" FIRST", " Second" ... " Eighth", " Timeout"); empty
// for any other position and outside a race.
QString PositionWordText(int16_t sessionType, int position);

// A gap of d laps to the leader: a blank, d with a point, " Laps" when d is above 1,
// else " Lap".
QString ResultLapGapText(double lapsBehind);

// What the lag-time row shows for each lane at the end of a session (an empty
// optional: the cell is not written). gapTexts receives every lane's gap text (" "
// when it has none). Free practice writes nothing and leaves gapTexts alone.
struct LagInputs {
    int16_t sessionType = 0;
    int lanes = 0;
    const LaneTable<int16_t>* positions = nullptr;
    const LaneTable<double>* laps = nullptr;
    const LaneTable<double>* crossings = nullptr;    // last counted crossing, s
    const LaneTable<double>* bestLaps = nullptr;
    const LaneTable<double>* averages = nullptr;     // for the total times of a refresh
    // The last counted crossings with their doubt (none: crossings taken as sure), and
    // the lanes a stop may have cost a crossing: a gap from them is a figure only
    // within the bound, and not where either lane's laps may be one short.
    const LaneTable<StampedTime>* elapsed = nullptr;
    uint8_t mayHaveLost = 0;
};
using LagColumn = std::array<std::optional<QString>, 8>;
// The leader: the last lane in position 1, or -1.
int LeaderByPosition(const LaneTable<int16_t>& positions, int lanes);
// End of a session: gaps by the last crossing on the leader's lap.
LagColumn TotalsColumnTexts(const LagInputs& in, LaneTable<QString>& gapTexts);
// After results were changed: gaps by total time (average lap x laps) on the
// leader's lap.
LagColumn RefreshedLagTexts(const LagInputs& in, LaneTable<QString>& gapTexts);
// The partial-lap gaps: "" for the leader and for lanes of 0.99 laps or fewer, else
// the leader's laps minus the lane's with two decimals and " Laps".
LagColumn PartialLapGapTexts(int leader, int lanes, const LaneTable<double>& laps);

// x rounded to three decimals through its "0.000" text.
double Round3(double x);

// One lane's partial-lap estimate.
struct PartialLapLane {
    double laps = 0;
    double lastLap = 0;        // s
    double average = 0;        // s
    double lastCrossing = 0;   // s into the session
    double atStop = 0;         // s since the last crossing when the clock stopped
    double atFinish = 0;       // s since the last crossing when the lag limit stopped it
    bool finished = false;     // crossed the finish line
    bool marked = false;       // taken as half a lap or cut back to whole laps (" G")
};
struct PartialLapRules {
    bool formulaOneFinish = false;
    double overrun = 0;          // the over-run at finish or at pause, s
    double skid = 0;             // skid allowance, s
    bool flagSkidOverrun = false;
    bool anyOverrunSet = false;  // either over-run setting is above 0
    double timeLimit = 0;        // length of the race, s
};
// The pace of the lane: its last lap, or its average when the last lap was more than
// 5 % slower.
double PartialLapPace(const PartialLapLane& lane);
// Estimates the lane's unfinished lap and applies the over-run and skid allowance.
void EstimateLanePartialLap(PartialLapLane& lane, const PartialLapRules& rules);
