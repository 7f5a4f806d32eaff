// STAND-INS for routines that other parts of the race window own. The run loop calls
// them at the moments their Parts name; each body here does the least that keeps a
// session consistent (lane flags and the outputs the engine's own rules rely on).
// Each is marked with the part that replaces it: delete the body here when that part
// lands its own.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

// ---- Race engine II (per-lane update, positions, lights, power, fuel, sounds) ----

// STAND-IN (race engine II): the lane fields are drawn by the per-lane update.
void Race::UpdateLaneDisplay(int, int) {}

// STAND-IN (race engine II): positions by laps, then by the earlier last crossing.
void Race::RacePosition(int lane)
{
    if (LapCounts[lane] <= 0) {
        RacePositions[lane] = 0;
        return;
    }
    int position = 1;
    for (int other = 0; other < LanesInUse && other < 8; ++other) {
        if (other == lane || LapCounts[other] <= 0)
            continue;
        const bool beaten = LapCounts[lane] > LapCounts[other] ||
                            (LapCounts[lane] == LapCounts[other] &&
                             LastCrossingTimes[lane] < LastCrossingTimes[other]);
        if (!beaten)
            ++position;
    }
    RacePositions[lane] = static_cast<int16_t>(std::min(position, 8));
    if (position == 1)
        st.LeaderLane = static_cast<int16_t>(lane);
}

// STAND-IN (race engine II).
void Race::LiveRacePosition(int)
{
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        RacePosition(lane);
}

// STAND-IN (race engine II).
void Race::LiveRelativePosition(int) {}

// STAND-IN (race engine II): practice positions, here by laps.
void Race::RankPracticeByBestLap(int lane)
{
    LiveRacePosition(lane);
}

// STAND-IN (race engine II).
void Race::SetLeaderLane(int lane)
{
    st.LeaderLane = static_cast<int16_t>(lane);
}

// STAND-IN (race engine II): each lane's time since its last crossing at the stop.
void Race::StoreLapTimeAtStop()
{
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        st.LapTimeAtStop[lane] = st.StopClockMs / 1000.0 - LastCrossingTimes[lane];
}

// STAND-IN (race engine II): no lights; the go at once, as a plain start gives it.
bool Race::RunStartLights()
{
    PlainStart();
    return false;
}

// STAND-IN (race engine II): the running light.
void Race::PlainStart()
{
    if (UsbInUse) {
        UsbOutReport[3] = static_cast<uint8_t>(RunningLightValue & 255);
        WriteUsbReport();
    } else {
        WriteRegister(LightRegister, RunningLightValue & 255);
    }
}

// STAND-IN (race engine II).
void Race::PowerUnhandicappedLanes() {}

// STAND-IN (race engine II).
void Race::HoldHandicappedLanes() {}

// STAND-IN (race engine II).
void Race::CutLanePower(int lane)
{
    LanePowerOn[lane] = kFalse;
    if (PowerControlAvailable)
        WriteLanePower();
}

// STAND-IN (race engine II): a finished lane leaves the mask and is no longer seen.
void Race::ReleaseFinishedLane(int lane)
{
    LanesInUseMask = static_cast<int16_t>(LanesInUseMask & ~(1 << lane));
}

// STAND-IN (race engine II): the lane's power cut at once.
void Race::StopGoCutLane(int lane)
{
    st.LanePowerCut[lane] = kTrue;
    st.LanePowerCutPending[lane] = kFalse;
    st.LanePowerChangeMs[lane] = RaceClockMs;
    TickPowerBox(lane, false);
    LanePowerOn[lane] = kFalse;
    if (PowerControlAvailable)
        WriteLanePower();
}

// STAND-IN (race engine II).
void Race::RestoreStopGoLane(int lane)
{
    st.LanePowerCut[lane] = kFalse;
    st.StopGoActive[lane] = kFalse;
    st.LanePowerChangeMs[lane] = RaceClockMs;
    TickPowerBox(lane, true);
    LanePowerOn[lane] = kTrue;
    if (PowerControlAvailable)
        WriteLanePower();
}

// STAND-IN (race engine II): no finish over-run.
bool Race::RunFinishOverrun()
{
    return false;
}

// STAND-IN (race engine II).
bool Race::LanePowerBoxOff(int lane)
{
    QCheckBox* box = PowerBoxOf(lane + 1);
    return box && !box->isChecked();
}

// STAND-IN (race engine II).
void Race::EnablePowerControls()
{
    Power_display->setEnabled(true);
}

// STAND-IN (race engine II).
void Race::DisablePowerControls()
{
    for (int lane = 1; lane <= 8; ++lane)
        if (QCheckBox* box = PowerBoxOf(lane))
            box->setEnabled(false);
    allpower->setEnabled(false);
}

// STAND-IN (race engine II).
void Race::WriteLaneLights() {}

// STAND-IN (race engine II).
void Race::WriteTrafficLight() {}

// STAND-IN (race engine II): the stopped light.
void Race::RestoreLightsAfterRun()
{
    if (UsbInUse) {
        UsbOutReport[3] = static_cast<uint8_t>(StoppedLightValue & 255);
        WriteUsbReport();
    } else {
        WriteRegister(LightRegister, StoppedLightValue & 255);
    }
}

// STAND-IN (race engine II).
void Race::LightFlasher() {}

// STAND-IN (race engine II).
void Race::SampleThrottles() {}

// STAND-IN (race engine II).
void Race::PlayQueuedCue()
{
    st.SoundCueQueued = kFalse;
}

// STAND-IN (race engine II).
void Race::PlayPracticeStartCue() {}

// STAND-IN (race engine II).
void Race::PlayEventSound(int) {}

// STAND-IN (race engine II).
void Race::PrepareLastLapSound()
{
    st.LastLapSoundPending = kFalse;
}

// ---- Session part (end of a session, results, carried-over laps, menus) ----

// STAND-IN (session part).
void Race::EndSession() {}

// STAND-IN (session part).
void Race::FillTotalsColumn() {}

// STAND-IN (session part).
void Race::FillPositionsColumn(int, int) {}

// STAND-IN (session part).
void Race::LoadCarriedOverLaps() {}

// STAND-IN (session part): the menus are the session part's.
void Race::HideForcePartial() {}

// STAND-IN (session part): the menu item "View Performance Data".
void Race::ShowPerformanceExport(bool) {}
