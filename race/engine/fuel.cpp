// The throttle sampler of the run loop and the fuel and pit simulation it drives:
// each lane's throttle read once per sampling period in one of three windows, the
// reading stored for the throttle capture and turned into fuel burnt, a pit entry,
// refuelling and the pit stop count.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "track/registers.h"

#include <algorithm>

// Samples the lanes in three groups, one per window of the sampling period, so that one pass reads
// at most one group. SamplerPhaseMs holds the phase of the last handled pass and tells whether the
// current window was already served. Each lane's reading then goes first to the capture buffer,
// then to the fuel level, which drives pit entry, refuelling and the stop count. The crossing
// stamp, the power cut flag and the lap count steer those steps.
void Race::SampleThrottles()
{
    static const std::vector<int> kWindowLanes[3] = {{0, 3}, {1, 4, 6}, {2, 5, 7}};
    const int period = SamplingPeriodMs(ThrottleScanRate);
    const int phase = RaceClockMs % period;
    const int window = SamplerWindow(phase, period);
    if (window == 0) {
        // A phase outside the windows is stored as well, which lets the next window count as new.
        st.SamplerPhaseMs = phase;
        return;
    }
    // The stored phase lies in this same window, so its lanes have had their reading.
    if (SamplerWindow(st.SamplerPhaseMs, period) == window)
        return;
    for (int lane : kWindowLanes[window - 1])
        FuelAndPitStep(lane);
    st.SamplerPhaseMs = phase;
}

void Race::FuelAndPitStep(int lane)
{
    if (lane < 0 || lane >= LanesInUse || lane > 7 || LaneFinished[lane])
        return;
    int reading = 0;
    const auto readThrottle = [&] {
        reading = ReadLaneVoltage(lane, LanesInUse);
        ReadLaneSensors();
    };
    if (ThrottleCaptureEnabled) {
        readThrottle();
        int32_t& index = CaptureSampleIndexes[lane];
        auto& table = CaptureBufferSelect[lane] ? CaptureSamplesB : CaptureSamplesA;
        // Samples start at slot 1, as UpdateLaneCount restarts the index there; slot 0 takes the
        // sample count in UpdateLaneLastLap.
        if (index >= 0 && index < CaptureSampleCount && lane < int(table.size()) &&
            index < int(table[lane].size())) {
            table[lane][index] = static_cast<int16_t>(reading);
            ++index;
        }
    }
    if (!st.FuelEnabled || SessionType != 0 || LaneFuelLevels[lane] == 0)
        return;
    // With capture on, the reading was already taken above; a second read would cost another
    // conversion.
    if (!ThrottleCaptureEnabled)
        readThrottle();
    const auto redraw = [&] {
        if (BigScreen)
            RedrawLaneColumn(lane, lane % 3, lane / 3);
        else
            RedrawLaneColumn(lane, 0, 0);
    };
    if (!st.LaneInPit[lane]) {
        if (reading > 5) {
            const double burn = FuelBurnPerReading(reading, FuelBurnPerSample, VoltageExponent,
                                                   st.BurnLoadOn != 0, st.BurnLoadFactor,
                                                   LaneFuelLevels[lane]);
            LaneFuelLevels[lane] = std::max(LaneFuelLevels[lane] - burn, 0.0);
            st.FuelUsed[lane] += burn;
        } else if (RaceClockMs - st.CrossingStampMs[lane] < PitSampleMs &&
                   !st.LanePowerCut[lane]) {
            st.LaneInPit[lane] = kTrue;
            // A reading of 5 or less soon after the crossing stamp puts the car in the pit, unless
            // its lane was cut. Refuelling waits PitHoldoffMs more.
            st.PitRefuelStartMs[lane] = RaceClockMs + PitHoldoffMs;
            redraw();
            st.PitStopCounted[lane] = kFalse;
            st.PitStopArmed[lane] = ThrottleScanRate == 2 ? kFalse : kTrue;
        }
        return;
    }
    // Entry needs 5 or less but leaving needs more than 25, so a reading of 6 to 25 keeps the car
    // in the pit.
    if (reading > 25) {
        st.LaneInPit[lane] = kFalse;
        redraw();
        return;
    }
    if (LaneFuelLevels[lane] >= FuelTankSize || LapCounts[lane] <= 0 ||
        RaceClockMs < st.PitRefuelStartMs[lane])
        return;
    LaneFuelLevels[lane] = std::min(LaneFuelLevels[lane] + st.RefuelPerSample, double(FuelTankSize));
    redraw();
    if (st.PitStopCounted[lane])
        return;
    // With ThrottleScanRate 2 the first refuelling sample only arms the count and the second one
    // counts the stop; otherwise the first one counts.
    if (!st.PitStopArmed[lane]) {
        st.PitStopArmed[lane] = kTrue;
        return;
    }
    st.PitStopArmed[lane] = kFalse;
    st.PitStopCounted[lane] = kTrue;
    LanePitStops[lane] += 1;
    if (!BigScreen)
        DrawLaneInteger(LanePitStops[lane], lane, 17);
}
