// The race window "Online Control": one dialog whose code is in three parts that share
// its state: race/engine (run loop and race rules), race/screen (layouts and drawing)
// and race/session (buttons, menus, timers and storing).
#pragma once

#include "race/race_state.h"

#include <QDialog>
#include <QString>
#include <optional>

class QCloseEvent;

class Race : public QDialog {
    Q_OBJECT

public:
    explicit Race(QWidget* parent = nullptr);
    ~Race() override;

    // The window's variables, shared by the three parts (public: tests reach them).
    RaceState st;

    // ======================================================================
    // Controls (laid out by race/screen)
    // ======================================================================

    // ======================================================================
    // Race engine (race/engine): run loop, lap recognition, race rules
    // ======================================================================
    // Session run and run loop.
    void RunSession();
    void PollOnce();
    // Sets the process priority class (128 high, 32 normal); HighPriorityOn follows
    // the class asked. True when the system accepted it.
    bool ChangePriority(int priorityClass);
    // Run preparation.
    void PrepareSessionScreen();
    // Lane sensing and lap recognition (lanes are slots, 0 for lane 1).
    int16_t ReadLaneSensors();
    void ProcessLatchedLanes();
    void CaptureLapTime(int lane);
    void SetLapDeadline(int lane);
    void SetShortLapDeadline(int lane);
    int16_t LapDeadlineAhead(int lane);
    void HandleFirstCrossing(int lane);
    void ClearUsbSensors();
    bool UsbSensorsClear();
    // Poll tick, pause requests, power keys and manual laps.
    void PollTick();
    void RequestPause();
    void ProcessManualLaps(int16_t requestByte);
    // Pause, continue and link loss.
    void ContinueSession();
    void RestoreLanePowerAfterPause();
    bool USB_Exit();
    // Session status and finish rules.
    void UpdateSessionStatus();
    void CheckAllLanesFinished();
    void FinishLane(int lane);
    void FinishLaneOnLapLimit(int lapsBehind, int lane);

    // ---- Seams: routines of the race engine II, the race screen and the session part
    // that the engine calls. Each has a stand-in body in race/engine/engine_seams.cpp,
    // marked there, until the routine's own part replaces it. ----
    void UpdateLaneDisplay(int lane, int code);
    void LiveRacePosition(int lane);
    void LiveRelativePosition(int lane);
    void RankPracticeByBestLap(int lane);
    void RacePosition(int lane);
    void SetLeaderLane(int lane);
    void StoreLapTimeAtStop();
    bool RunStartLights();
    void PlainStart();
    void PowerUnhandicappedLanes();
    void HoldHandicappedLanes();
    void CutLanePower(int lane);
    void ReleaseFinishedLane(int lane);
    void StopGoCutLane(int lane);
    void RestoreStopGoLane(int lane);
    bool RunFinishOverrun();
    bool LanePowerBoxOff(int lane);
    void EnablePowerControls();
    void DisablePowerControls();
    void WriteLaneLights();
    void WriteTrafficLight();
    void RestoreLightsAfterRun();
    void LightFlasher();
    void SampleThrottles();
    void PlayQueuedCue();
    void PlayPracticeStartCue();
    void PlayEventSound(int cue);
    void PrepareLastLapSound();
    void EndSession();
    void FillTotalsColumn();
    void FillPositionsColumn(int lanes, int mode);
    void LoadCarriedOverLaps();

protected:
    // A close is refused while a run is in progress (unless the link was lost).
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // One read of the lane sensor byte for re-arming (bit clear: car still there),
    // lanes outside the mask read as no car; empty when the USB link was lost.
    std::optional<int16_t> ReadRearmSensorByte();
    // Reads one USB report and tests the link; false when it was lost (the window
    // is then closed).
    bool ReadUsbReportAlive();
    // Resets a lane's sensor latch on the board in use.
    void ResetLaneChannel(int lane);
    // The lane finishes by the lap rules: completed, power cut at finish, released.
    void FinishLaneByLaps(int lane);
    // Lets pending events run at the end of a full pass, every 10 ms of session clock.
    void PumpRunLoopEvents();
    // Closes the window after a lost USB link, from inside the run loop.
    void CloseAfterLinkLoss();
    void TickPowerBox(int lane, bool ticked);
    bool RunInProgress() const;

public:

    // ======================================================================
    // Race screen (race/screen): layouts, lane fields, information panel
    // ======================================================================

    // ======================================================================
    // Race session (race/session): buttons, menus, timers, storing
    // ======================================================================
};
