// The poll tick of the run loop: pause requests, the marshals' lane power keys and
// the manual lap keys, read by polling once per new millisecond of session clock.
#include "core/session_clock.h"
#include "platform/keystate.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"

#include <QCheckBox>

namespace {
// Power letter keys of lanes 1 to 8 (the keypad digit is the other power key).
constexpr int kPowerLetters[8] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R,
                                  Qt::Key_T, Qt::Key_Y, Qt::Key_U, Qt::Key_I};
}  // namespace

void Race::PollTick()
{
    if (RaceClockMs == st.LastTickClockMs)
        return;
    st.LastTickClockMs = RaceClockMs;
    st.KeyDivisor = KeyDivisorFor(LanesInUse);
    st.PollTickCounter += 1;
    if (st.PollTickCounter > 1000)
        st.PollTickCounter = 0;

    if (st.PollTickCounter % 20 == 7) {
        if (MouseButtonDownOrPressed(Qt::RightButton))
            RequestPause();
        if (KeyDownOrPressed(Qt::Key_P))
            RequestPause();
        if (RemoteStopEnabled && ReadSwitchInput() == 0)
            RequestPause();
    }

    const int lanes = LanesInUse > 0 ? LanesInUse : 1;
    auto advanceScanLane = [&] {
        st.KeyScanLane += 1;
        if (st.KeyScanLane > lanes - 1)
            st.KeyScanLane = 0;
    };
    const int k = st.KeyScanLane;
    if (st.PollTickCounter % st.KeyDivisor == 2 && PowerControlAvailable && k < 8) {
        for (bool held : {KeyDownOrPressed(Qt::Key_1 + k, KeyPlace::Keypad),
                          KeyDownOrPressed(kPowerLetters[k])}) {
            if (!held || !(RaceClockMs > st.LanePowerChangeMs[k] + 1000))
                continue;
            QCheckBox* box = PowerBoxOf(k + 1);
            if (box && box->isChecked())
                StopGoCutLane(k);
            else
                RestoreStopGoLane(k);
        }
        advanceScanLane();
    }
    if (SessionType == 0 && st.PollTickCounter % st.KeyDivisor == 4 && k < 8) {
        if (KeyDownOrPressed(Qt::Key_1 + k, KeyPlace::Main))
            st.ManualLapMask = static_cast<int16_t>(255 - (1 << k));
        if (!PowerControlAvailable)
            advanceScanLane();
    }
}

void Race::RequestPause()
{
    // A delayed pause already running is not started again: a held "P" or a stuck
    // remote button would otherwise move the deadline on for ever.
    if (st.PausePending)
        return;
    if (SessionType != 0 || OverrunAtPauseSeconds == 0 || !RemovePowerAtPause) {
        ClockRunning = kFalse;
        st.SessionPaused = kTrue;
        return;
    }
    st.PausePending = kTrue;
    for (int i = 0; i < LanesInUse && i < 8; ++i)
        st.SavedLanePower[i] = LanePowerOn[i];
    for (int lane = 1; lane <= 8; ++lane)
        TickPowerBox(lane - 1, false);
    AllLanesPowerOff();
    st.PauseDeadlineMs =
        static_cast<int32_t>(int64_t(RaceClockMs) + int64_t(OverrunAtPauseSeconds) * 1000);
}

void Race::ProcessManualLaps(int16_t requestByte)
{
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        const int16_t bit = static_cast<int16_t>(1 << i);
        if (requestByte & bit)
            continue;
        if (!LanePowerBoxOff(i) && !SensorLatched[i]) {
            CrossingSeen = kTrue;
            SensorLatched[i] = kTrue;
            st.ManualLapMask = static_cast<int16_t>(st.ManualLapMask | bit);
            if (LaneFinished[i])
                continue;
            if (UncountedCrossings[i] != 0) {
                if (UncountedCrossings[i] > 0)
                    --UncountedCrossings[i];
                st.ManualLapFlag[i] = kTrue;
                HandleFirstCrossing(i);
                SetLapDeadline(i);
                continue;
            }
            st.ManualLapFlag[i] = kTrue;
            SetShortLapDeadline(i);
            LapCounts[i] += 1;
            st.LaneDistances[i] = BaseLaps[i] + LapCounts[i];
            st.AwaitingFirstCrossing[i] = kFalse;
            UpdatePositionsAfterLap(i);
            if (SessionType == 0 && ApplyRaceFinishRules(i)) {
                // The finishing lap gets a time and a crossing time.
                st.StopGoActive[i] = kFalse;
                st.CrossingStampMs[i] = RaceClockMs;
                CaptureLapTime(i);
                UpdateLaneDisplay(i, 3);
                UpdateLaneDisplay(i, 4);
            }
            ApplyPendingLaneRules(i);
            continue;
        }
        // Refused (no power) or latched: the request is dropped; a latched lane
        // whose lock-out has passed is re-armed when its sensor reads clear.
        st.ManualLapMask = static_cast<int16_t>(st.ManualLapMask | bit);
        if (LapDeadlineAhead(i))
            continue;
        const std::optional<int16_t> byte = ReadRearmSensorByte();
        if (!byte)
            return;
        if (*byte & bit)
            SensorLatched[i] = kFalse;
        else
            LapDeadlines[i] += LockoutExtension;
    }
}
