// The session run: preparation of a fresh session, the start of a race, the run
// loop at high priority and the end state (paused, aborted or completed).
//
// The run loop runs on the GUI thread: one pass for each new millisecond of session
// clock, asleep between two passes until the next millisecond falls due or the
// board's owner queues a crossing, whichever comes first (a pass cut short by a
// crossing, or one that left a text for the window system, goes on at once). While it
// runs, the key-table filter swallows every user input event and only records held
// keys and buttons; at the end of a full pass, each 10 ms of session clock, pending
// events run so that the desktop sees the window alive. No handler of ours is reached
// by input during the loop.
//
// How the timing is kept while the screen changes: on the PCI card and the ISA board
// the loop does not read the sensor register itself. For as long as the loop runs, the
// board has one owner, a thread that alone reads and writes it (track/board_owner):
// it reads the sensor register over and over and notes, for each lane, the clock at
// the first read that saw the lane's present state. The loop takes the owner's latest
// reading wherever it read the register before (each pass, and after each text drawn),
// and a car it finds new is stamped with the owner's clock at that first read, however
// long the loop was away drawing or waiting for the window system. Every other access
// (channel resets, re-arm reads, lights, power, lamps, converter) is handed to the
// owner and made there in the loop's order, the loop waiting for each. The USB module
// has an owner thread of its own (track/usb_owner) that stamps each report as it
// arrives. A simulated board in a test has no owner unless the test gives it one, so
// a scripted race runs on one thread, the same every time.
//
// A text is only drawn into its panel's picture (a few hundredths of a millisecond);
// it reaches the screen later, through the event pump: the panels' updates are queued
// while the loop runs and each pass without a crossing hands one text to the window
// system and lets it paint, never a synchronous repaint that waits for an X server.
// For 10 ms after a stamp nothing is painted at all, so the loop turns a close
// finish's crossings into laps with nothing in the way (and on the USB module reads
// its reports). A lap's texts still reach the screen within a few milliseconds of that.
#include "core/menu_state.h"
#include "core/session_clock.h"
#include "platform/grid.h"
#include "platform/keystate.h"
#include "platform/picture_panel.h"
#include "platform/priority.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/board_owner.h"
#include "track/usb_owner.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Session clock between two event pumps of the run loop.
constexpr int32_t kPumpIntervalMs = 10;
// Session clock after a crossing stamp during which nothing is painted.
constexpr int32_t kQuietAfterStampMs = 10;

// Lifts the swallowing of input when a run returns, whichever way it returns.
struct SwallowInputWhileRunning {
    SwallowInputWhileRunning() { SetSwallowInput(true); }
    ~SwallowInputWhileRunning() { Lift(); }
    void Lift()
    {
        SetSwallowInput(false);
        LetInputThrough(nullptr);
    }
};
}  // namespace

bool Race::ChangePriority(int priorityClass)
{
    const bool accepted = SetProcessPriorityClass(priorityClass);
    st.HighPriorityOn = priorityClass == kHighPriorityClass ? kTrue : kFalse;
    return accepted;
}

bool Race::QuietAfterStamp() const
{
    return RaceClockMs - st.LastStampMs < kQuietAfterStampMs && RaceClockMs >= st.LastStampMs;
}

void Race::WaitForNextPass()
{
    // Without an owner (a simulated board in a test) the loop's own read of the board
    // is the stamp: it reads on every pass, as it always did.
    LapOwner* owner = LapOwnerOfSession();
    if (ClockRunning != kTrue || !InterfaceBusy || !owner || !owner->WatchingLaps())
        return;
    // A pass cut short by a crossing ends at once; each pass hands one queued text to
    // the window system, so they follow each other at once too.
    if (CrossingSeen || PassEndRequested || (PanelUpdatesQueued() && !QuietAfterStamp()))
        return;
    owner->SleepUntilEvent(CountAtNextSessionMs(RaceClockMs));
}

void Race::PumpRunLoopEvents()
{
    if (QuietAfterStamp())
        return;
    // One queued text per pass, painted by its own pump; else the pump every 10 ms.
    const bool released = ReleaseOnePanelUpdate();
    if (!released && RaceClockMs - st.LastPumpMs < kPumpIntervalMs && RaceClockMs >= st.LastPumpMs)
        return;
    st.LastPumpMs = RaceClockMs;
    PumpPendingEvents();
}

LapOwner* Race::LapOwnerOfSession() const
{
    if (boardOwner_)
        return boardOwner_.get();
    return usbOwner_.get();
}

void Race::TakeBoardOwner()
{
    if (!boardOwner_ && BoardOwnerWanted() && TriggerRegister >= 0)
        boardOwner_ = std::make_unique<BoardOwner>(std::size_t(TriggerRegister));
    if (!usbOwner_ && UsbOwnerWanted())
        usbOwner_ = std::make_unique<UsbModuleOwner>();
}

void Race::WatchLapsOnOwner(bool atGo)
{
    LapOwner* owner = LapOwnerOfSession();
    if (!owner || owner->WatchingLaps())
        return;
    LapWatch watch;
    watch.fromNextWrite = atGo;
    // The module's sensor bits, like the PCI card's, are set for a car.
    watch.pciMap = PciRegisterMap != kFalse || UsbInUse;
    watch.lanes = std::clamp<int>(LanesInUse, 0, 8);
    watch.zeroCount = ClockZeroCount;
    watch.frequency = PerfFrequency;
    watch.offsetMs = ClockOffsetMs;
    watch.lockoutTenths = MinLapTenthsMs;
    watch.extensionTenths = LockoutExtension;
    for (int lane = 0; lane < watch.lanes; ++lane) {
        // A latched lane stays latched until its deadline, as the loop would hold it
        // (a stamp not yet taken is dropped at the clock's zero).
        watch.latched[lane] = SensorLatched[lane] != kFalse;
        watch.deadlines[lane] = LapDeadlines[lane];
    }
    owner->SetLanesSeen(uint8_t(LanesInUseMask & 255));
    owner->WatchLaps(watch);
}

void Race::ReleaseBoardOwner()
{
    LapOwner* owner = LapOwnerOfSession();
    if (!owner)
        return;
    // Re-arms the owner made after the loop's last pass still free their lanes; a
    // crossing after the loop's end is not taken, as it never was.
    LaneEvent e;
    while (owner->TakeEvent(e))
        if (e.kind == LaneEvent::Kind::Rearmed && e.lane >= 0 && e.lane < 8) {
            SensorLatched[e.lane] = kFalse;
            st.CrossingStamped[e.lane] = kFalse;
        }
    boardOwner_.reset();
    usbOwner_.reset();
}

void Race::RunSession()
{
    SwallowInputWhileRunning swallowing;
    // The board has its owner from the start signal on, so the green light's moment
    // and every crossing after it are read on the owner's thread.
    struct OwnerWhileRunning {
        Race* race;
        ~OwnerWhileRunning()
        {
            race->ReleaseBoardOwner();
            // A run that ended before its clock ran (an aborted start) drops the nice
            // value the service gave the window for it too.
            if (race->st.HighPriorityOn != kTrue)
                SetProcessPriorityClass(kNormalPriorityClass);
            race->ShowDuePriorityNotice();
            // At the run's end, before anything is stored: where the timing stopped, and
            // on standard error the rest of the notice once.
            race->st.TimingStopNoticeDue = false;
            race->ShowTimingStopNotice();
            for (const QString& line : race->st.TimingStopsSeen.Summary())
                std::fprintf(stderr, "Kestrun: %s\n", qPrintable(line));
        }
    } owner{this};
    if (PriorityNotice)
        PriorityNotice->hide();
    NotePriorityAtRunStart();
    TakeBoardOwner();
    // The window's high priority is asked for now, before the lights: where the system
    // refuses it, the desktop's service is asked, without waiting for its answer.
    if (Clock().Sleeps())
        PrepareHighPriorityClass();
    st.PowerBoxesUpdating = kTrue;
    st.ClockZeroAtGo = false;

    // 2. Fresh session.
    if (!ResumingSession) {
        st.SessionPaused = kFalse;
        st.SessionAborted = kFalse;
        if (!BigScreen)
            ResetSessionHeadings();
        else
            ResetCompactHeadings();
        PrepareSessionScreen();
        // Before the lights and the clock: the first crossings' texts find their
        // glyphs loaded (loading them took the loop a millisecond away from its reads).
        PrepareLiveTextGlyphs();
        ResumingSession = kFalse;
        ClockRunning = kTrue;
        st.ManualLapMask = 255;
        if (SessionType == 1) {
            PlayPracticeStartCue();
            if (UsbInUse) {
                UsbOutReport[3] = static_cast<uint8_t>(RunningLightValue & 255);
                WriteUsbReport();
            } else {
                WriteRegister(LightRegister, RunningLightValue & 255);
            }
        }
    }
    const bool fresh = !ResumingSession;
    if (!fresh)
        PrepareLiveTextGlyphs();
    // 3.
    st.LastLapSoundPending = kTrue;
    st.LastLapSoundDelay = 0;

    // 4. The start of a race.
    if (SessionType == 0) {
        PumpPendingEvents();
        if (BigScreen && fresh)
            ShowRaceInfo();
        StartAborted = kFalse;
        if ((StartLightsAtStart && fresh) || (StartLightsAfterPause && !fresh)) {
            if (RunStartLights())
                return;
            if (st.DeadStartThisRun) {
                if (st.StartDelaysPending && fresh) {
                    PowerUnhandicappedLanes();
                } else {
                    for (int lane = 0; lane < 8; ++lane)
                        if (!st.LanePowerCut[lane] && !(LaneFinished[lane] && RemovePowerAtFinish))
                            TickPowerBox(lane, true);
                    if (PowerControlAvailable)
                        WriteLanePower();
                }
            } else if (st.StartDelaysPending) {
                HoldHandicappedLanes();
            }
        } else {
            PlainStart();
        }
        if (!InterfaceBusy)
            return;
        if (StartAborted) {
            if (SequenceComplete == 0)
                rerunbox->setEnabled(false);
            ClockRunning = kFalse;
            st.SessionAborted = kTrue;
            for (int lane = 0; lane < 8; ++lane)
                TickPowerBox(lane, true);
            if (PowerControlAvailable)
                AllLanesPowerOn();
        }
        DrawInfoLine(RaceTypeName(), 9);
    }

    // 5 to 8.
    st.SequenceMode = kFalse;
    SessionStored = kFalse;
    SetResultsGridRow(1);
    if (SessionType == 0)
        ElapsedMilliseconds();
    if ((st.FuelEnabled || ThrottleCaptureEnabled) && !UsbInUse) {
        // Makes the converter select its channel afresh before the sampler starts.
        LastAdcChannel = 7;
        ReadLaneVoltage(LanesInUse - 1, LanesInUse);
    }
    PumpPendingEvents();
    if (SessionType == 0)
        ElapsedMilliseconds();

    // 9 to 12.
    if (BigScreen || BigElapsedTimeEnabled) {
        if (!fresh)
            PrepareClockPanel();
        else if (BigScreen)
            ShowRaceInfo();
        DrawElapsedTimeCaption();
    }
    st.RecoveredSequence = kFalse;
    if (FalseStartPenaltyActive) {
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            if (st.PenaltyTextShown[lane])
                ShowLanePenaltyText(lane);
    }
    if (fresh) {
        if (SessionType == 0 && HeatNumber > 1) {
            LoadCarriedOverLaps();
            DrawStartingDistances();
        }
        if (st.HandicapLapsRace || st.StartDelaysPending) {
            for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
                if (st.PenaltyTextShown[lane] || st.LaneStartSeconds[lane] == 0)
                    continue;
                if (BigScreen)
                    DrawLaneText("H/CAP  ", lane % 3, lane / 3);
                else
                    DrawLaneText("Handicap", lane, 2);
            }
        }
    }

    // 13. Channel reset of the lanes in use (every lane, so none keeps a stale latch).
    if (st.DeadStartThisRun)
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            ResetLaneChannel(lane);

    // 14. Lamps on a resume.
    if (!fresh) {
        if (LeaderBoardMode == 2) {
            st.LeaderLightsPattern = LeaderLampMask;
            WriteLaneLights();
        } else if (LeaderBoardMode == 1) {
            WriteTrafficLight();
        }
    }

    // 15 and 16. The clock restarts.
    ResumingSession = kFalse;
    st.PollTickCounter = 0;
    PumpPendingEvents();
    ChangePriority(kHighPriorityClass);
    // A race's clock already runs from its go (StartClockAtGo); a practice session's,
    // or an aborted start's, starts here.
    if (!st.ClockZeroAtGo)
        BeginRunSegment();
    if (UsbInUse) {
        ClearUsbSensors();
        DrainUsbReports();
    }
    if (!st.ClockZeroAtGo) {
        MarkClockZero();
        JudgePriorityAtGreen(true);
        // A stamp taken by a draw before the zero belongs to an earlier clock: such a
        // lane waits for its car afresh.
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            if (st.CrossingStamped[lane] && !SensorLatched[lane])
                st.CrossingStamped[lane] = kFalse;
    }
    ElapsedMilliseconds();
    st.LastPumpMs = RaceClockMs;
    st.LastStampMs = RaceClockMs - kQuietAfterStampMs;
    st.RunLoopActive = true;
    st.RunEndedInQueue = false;
    QueuePanelUpdates(true);
    WatchLapsOnOwner(false);

    // 17. The loop.
    while (ClockRunning == kTrue) {
        PollOnce();
        if (!InterfaceBusy) {
            ReleaseBoardOwner();
            st.RunLoopActive = false;
            QueuePanelUpdates(false);
            ChangePriority(kNormalPriorityClass);
            return;
        }
        WaitForNextPass();
    }
    // The moment the owner's queue ended the run (the clock stands there), however
    // long after it the loop took the queue.
    const int32_t queueEndMs = RaceClockMs;
    ReleaseBoardOwner();
    st.RunLoopActive = false;
    QueuePanelUpdates(false);

    // 18 to 23.
    EndRunSegment();
    // A continued session's clock goes on from the run's end.
    if (st.RunEndedInQueue)
        RunEndMark = int32_t(uint32_t(RunStartTick) + uint32_t(queueEndMs));
    PumpPendingEvents();
    ChangePriority(kNormalPriorityClass);
    if (st.SessionPaused)
        st.StopClockMs = st.RunEndedInQueue ? queueEndMs : RaceClockMs;
    if (st.FuelEnabled)
        for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
            if (LaneFuelLevels[lane] == 0.0)
                RacePosition(lane);
    StoreLapTimeAtStop();
    ResetHeadingsAfterRun();
    if (!st.SessionAborted)
        RestoreLightsAfterRun();
    if (BigElapsedTimeEnabled) {
        st.ShownElapsedText = "AA:00:00";
        PrepareClockPanel();
        DrawElapsedTimeCaption();
        DrawClockLarge(st.ElapsedTimeText);
    }

    // 24. End state.
    swallowing.Lift();
    if (st.SessionPaused) {
        st.PowerBoxesUpdating = kFalse;
        DrawInfoLine("Paused        ", 9);
        RaceFrame->setTitle("Session Paused");
        Frame_Abort->show();
        Frame_Abort->setEnabled(true);
        Continue->show();
        Continue->setEnabled(true);
        Frame_start->hide();
        storebox->setEnabled(true);
        st.DeadStartThisRun = RemovePowerAfterPause;
        if (st.DeadStartThisRun)
            st.RandomDelayThisRun = kFalse;
        EnablePowerControls();
        if (!st.PausePending)
            for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
                st.SavedLanePower[lane] = LanePowerOn[lane];
        if (RemovePowerAtPause) {
            for (int lane = 0; lane < 8; ++lane)
                TickPowerBox(lane, false);
            allpower->setChecked(false);
        }
    } else if (st.SessionAborted) {
        st.PowerBoxesUpdating = kFalse;
        DrawInfoLine("Aborted      ", 9);
        SessionStored = kTrue;
        EndSession();
    } else {
        st.PowerBoxesUpdating = kFalse;
        RaceFrame->setTitle("Session Completed");
        Frame_start->hide();
        frame_exit->show();
        if (ChequeredFlagShown) {
            if (!BigScreen) {
                FillTotalsColumn();
                FillPositionsColumn(LanesInUse, 1);
                FillResultsGrid(0);
            }
            PlayEventSound(3);
        }
        storebox->setEnabled(true);
        if (ResultsWaitSeconds > 0 && SequencePending) {
            st.CountdownSeconds = ResultsWaitSeconds;
            DrawInfoLine(QString(13, u' ') + QString::number(st.CountdownSeconds), 9);
            WriteGridCell(Racegrid, 9, 0, "Time Interval");
            st.CountdownMode = 0;
            Timer4->start();
        }
    }

    // 25. The remote continue watch.
    if (RemoteContinueEnabled && RaceFrame->title() == "Session Paused") {
        st.ExternalButtonState = 0;
        Frame_start->setText("   Press External Button to Continue");
        Frame_start->show();
        Timer3->start();
    }
}

void Race::ResetHeadingsAfterRun()
{
    Label11->setText("Race Position");
    Label17->setText("Best Time");
    for (QLabel* label : {Label11, Label17}) {
        QFont font = label->font();
        font.setBold(false);
        label->setFont(font);
    }
}

void Race::PollOnce()
{
    ++st.RunLoopPasses;
    CrossingSeen = kFalse;
    ReadLaneSensors();
    if (!InterfaceBusy)
        return;
    ProcessLatchedLanes();
    if (!InterfaceBusy)
        return;
    // A session that the owner's queue ended (time up, a pause, every lane finished)
    // ends at that moment: nothing after it is read.
    if (st.RunEndedInQueue)
        return;
    if (SessionType == 0) {
        // A copy: SensorByte is rewritten by the sensor read inside every draw, and
        // a car on a sensor must not read as a manual lap request.
        const int16_t request =
            static_cast<int16_t>(((LanesInUseMask ^ 255) & 255) | st.ManualLapMask);
        st.SensorByte = request;
        if (request != 255)
            ProcessManualLaps(request);
        if (!InterfaceBusy)
            return;
    }
    if (CrossingSeen) {
        PassEndRequested = kTrue;
        return;
    }
    PollTick();
    if (st.FuelEnabled || ThrottleCaptureEnabled) {
        SampleThrottles();
        if (st.FuelEnabled)
            LightFlasher();
    }
    if (FalseStartPenaltyActive && PenaltyFlashEnabled)
        LightFlasher();
    if (st.SoundCueQueued)
        PlayQueuedCue();
    UpdateSessionStatus();
    if (PassEndRequested) {
        if (ChequeredFlagShown)
            CheckAllLanesFinished();
        PassEndRequested = kFalse;
    }
    PumpRunLoopEvents();
}
