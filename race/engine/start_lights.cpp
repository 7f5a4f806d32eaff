// How a race gets its start signal: the start lights (five lights 750 ms apart, a
// fixed or random hold, the go) with the false-start watch, or the plain start; and
// the power of handicapped lanes at the go.
//
// The light loop is a busy loop like the run loop: input stays swallowed, except
// clicks on the abort button; pending events run every 10 ms of the lights' clock and
// once after each light step is drawn.
#include "core/alert.h"
#include "core/rounding.h"
#include "core/session_clock.h"
#include "core/setup_shared.h"
#include "platform/clock.h"
#include "platform/keystate.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int32_t kLightPumpMs = 10;

// Lets clicks reach the abort button while the lights run, and no other input.
struct AbortButtonTakesClicks {
    explicit AbortButtonTakesClicks(QPushButton* button) { LetInputThrough(button); }
    ~AbortButtonTakesClicks() { LetInputThrough(nullptr); }
};
}  // namespace

void Race::abort_lights_Click()
{
    StartAborted = kTrue;
}

bool Race::RunStartLights()
{
    const bool resumed = ResumingSession != 0;
    // 1 and 2.
    DrawElapsedTimeCaption();
    if (UsbInUse) {
        if (!ReadUsbReportAlive())
            return false;
        for (int lane = 0; lane < 8; ++lane)
            LaneSensorValues[lane] = 0;
        if (UsbInReport.size() > 3)
            UsbInReport[3] = 0;
    }
    // 3 and 4. The light panel: over the clock panel on a resume, large on a fresh start.
    Picture3->SetFontSizePoints(12);
    if (resumed) {
        const QPoint corner = Picture3->mapTo(this, QPoint(0, 0));
        const int left = PixelsToTwips(corner.x());
        const int top = PixelsToTwips(corner.y());
        PlaceTwips(t_light, left, top, 3135, 1665);
        PlaceTwips(Baseimage, 0, 0, 3135, 1665);
        PlaceTwips(abort_lights, left + 1200, top + 1150, PixelsToTwips(abort_lights->width()),
                   PixelsToTwips(abort_lights->height()));
        abort_lights->setText("Pause");
    } else {
        PlaceTwips(t_light, 3000, 1700, 7035, 3675);
        PlaceTwips(Baseimage, 0, 0, 7035, 3675);
        PlaceTwips(abort_lights, 6000, 4700, PixelsToTwips(abort_lights->width()),
                   PixelsToTwips(abort_lights->height()));
        abort_lights->setText("Abort");
    }
    t_light->show();
    t_light->raise();
    Baseimage->setPixmap(Image0->pixmap());
    abort_lights->show();
    abort_lights->raise();
    AbortButtonTakesClicks clicks(abort_lights);
    // 5 and 6.
    StartAborted = kFalse;
    st.LightStepShown = 0;
    const double hold = st.RandomDelayThisRun ? RandomStartHold() : 0.7;
    // 7. Lane power before the lights.
    if (st.DeadStartThisRun) {
        TickAllPowerBoxes(false);
        if (PowerControlAvailable)
            AllLanesPowerOff();
    } else if (!resumed) {
        AllLanesPowerOn();
    }
    if (PowerControlAvailable)
        Pause(250);
    // 8. The lights' clock from zero.
    PumpPendingEvents();
    ZeroClockForStart();
    ElapsedMilliseconds();
    int32_t lastPumpMs = RaceClockMs;
    const auto stopAsked = [] {
        return (RemoteStopEnabled && ReadSwitchInput() == 0) || MouseButtonDownOrPressed(Qt::RightButton) ||
               KeyDownOrPressed(Qt::Key_P);
    };
    // 9. The light loop. The steps are shown one at a time and in order. A loop held
    // past a step's moment (a busy PC) shows that step late instead of skipping it, and
    // the lights' time then runs from that step, so every light is on for its full
    // spacing and the red light always comes before the go.
    int32_t lightsLagMs = 0;
    bool go = false;
    while (true) {
        ElapsedMilliseconds();
        CheckFalseStart();
        if (!InterfaceBusy)
            return true;
        int32_t lightsMs = RaceClockMs - lightsLagMs;
        st.StatusSeconds = static_cast<int32_t>(RoundToInt(lightsMs / 750.0));
        if (stopAsked())
            StartAborted = kTrue;
        if (StartAborted)
            break;
        if (st.LightStepShown < 5 && st.StatusSeconds > st.LightStepShown) {
            const int32_t step = st.LightStepShown + 1;
            // The step's moment on the lights' time; a whole step late or more, the
            // rest of the lights keep their spacing from now.
            const int32_t dueMs = step * 750 - 375;
            if (lightsMs - dueMs >= 750) {
                lightsLagMs += lightsMs - dueMs;
                lightsMs = dueMs;
            }
            st.StatusSeconds = step;
            ShowStartLightStep();
            PumpPendingEvents();
            lastPumpMs = RaceClockMs;
            st.LightStepShown = step;
        }
        if (st.LightStepShown == 5 && lightsMs / 750.0 > hold + 5) {
            // Input that came while the loop waited is taken before the go: on a busy
            // machine a tap of "P" or a click made during the lights may still be
            // waiting for the loop's next pump.
            PumpPendingEvents();
            if (stopAsked())
                StartAborted = kTrue;
            go = !StartAborted;
            break;
        }
        if (RaceClockMs - lastPumpMs >= kLightPumpMs || RaceClockMs < lastPumpMs) {
            lastPumpMs = RaceClockMs;
            PumpPendingEvents();
            if (StartAborted)
                break;
        }
        // Nothing changes before the lights' clock moves on: asleep until then.
        SleepUntilCount(CountAtNextSessionMs(RaceClockMs));
    }
    t_light->hide();
    abort_lights->hide();

    if (!go) {
        // 10. Abort (fresh run) or pause (resumed run) during the lights.
        AllLightsOff();
        if (SoundMode == 2) {
            MMControl1().Command("stop");
            MMControl1().Command("close");
        }
        if (!resumed) {
            if (PowerControlAvailable)
                AllLanesPowerOn();
            return false;
        }
        DrawInfoLine("Paused        ", 9);
        RaceFrame->setTitle("Session Paused");
        RaceFrame->show();
        Frame_Abort->show();
        Frame_Abort->setEnabled(true);
        Continue->show();
        Continue->setEnabled(true);
        Frame_start->hide();
        storebox->setEnabled(true);
        if (RemovePowerAtPause) {
            TickAllPowerBoxes(false);
            allpower->setChecked(false);
            if (PowerControlAvailable)
                AllLanesPowerOff();
        }
        if (RemoteContinueEnabled) {
            st.ExternalButtonState = 0;
            Frame_start->setText("   Press External Button to Continue");
            Frame_start->show();
            Timer3->start();
        }
        return true;
    }

    // 11. The go.
    if (!FalseStartPenaltyActive) {
        if (st.RandomDelayThisRun && SoundMode == 2)
            PlayLightsSound(2);
        if (SoundMode == 1)
            PlayLightsSound(5);
    }
    const LightOutput green = GoOutput(BoardInUse(), LeaderBoardMode,
                                       {LeaderLampMask, st.FinishLightsPattern}, GreenLightBit);
    SendGo(green);
    // Every lane in use starts with a clear latch.
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        ResetLaneChannel(lane);
    return false;
}

void Race::SendGo(const LightOutput& green)
{
    // The run segment's offset first: the board's owner takes it into the clock it
    // watches the laps on from the green light's write.
    BeginRunSegment();
    WatchLapsOnOwner(true);
    int64_t goCount = 0;
    SendLightOutput(green.light, green.lamps, green.withLamps, &goCount);
    StartClockAtGo(goCount);
}

void Race::StartClockAtGo(int64_t goCount)
{
    // The session clock runs from the moment the board took the green light (read by
    // the thread that wrote it, just after the write): every crossing, lap and
    // reaction time of the race counts from the go. What the run draws and sends
    // before its loop comes after this zero, so it cannot shorten them. (The run
    // segment began just before the write.)
    if (goCount != 0)
        MarkClockZeroAt(goCount);
    else
        MarkClockZero();
    ElapsedMilliseconds();
    st.ClockZeroAtGo = true;
    JudgePriorityAtGreen();
    // A stamp taken during the lights belongs to the lights' clock: such a lane waits
    // for its car afresh.
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        if (st.CrossingStamped[lane] && !SensorLatched[lane])
            st.CrossingStamped[lane] = kFalse;
}

void Race::ShowStartLightStep()
{
    const int step = st.StatusSeconds;
    if (step < 1 || step > 5)
        return;
    Baseimage->setPixmap(LightImageOf(step)->pixmap());
    if (!FalseStartPenaltyActive) {
        if (step == 1 && SoundMode == 2)
            PlayLightsSound(st.RandomDelayThisRun ? 1 : 3);
        if (SoundMode == 1)
            PlayLightsSound(4);
    }
    const InterfaceBoard board = BoardInUse();
    const auto out = StartStepOutput(board, step, LeaderBoardMode,
                                     {LeaderLampMask, st.FinishLightsPattern}, RedLightBit);
    if (!out)
        return;
    if (step == 1 || board == InterfaceBoard::IsaBoard)
        SendLightOutput(out->light, out->lamps, out->withLamps);
    else
        SendLampsOnly(out->lamps, out->light);
}

void Race::CheckFalseStart()
{
    if (!FalseStartAvailable || FalseStartPenalty == 0 || st.DeadStartThisRun)
        return;
    int v = 0;
    if (UsbInUse) {
        if (!ReadUsbReportAlive())
            return;
        const int n = UsbInReport.size() > 3 ? UsbInReport[2] & 15 : 0;
        if (n >= 1 && n <= 8)
            LaneSensorValues[n - 1] = UsbInReport[3];
    } else if (VoltageSensingAvailable) {
        ReadLaneVoltage(LanesInUse - 1, LanesInUse);
    } else {
        v = ReadRegister(FalseStartRegister);
        if ((LanesInUseMask & v & 63) == 0)
            return;
    }
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        const int bit = 1 << i;
        const bool moved =
            VoltageSensingAvailable ? ReadLaneVoltage(i, LanesInUse) > 25 : (v & bit) != 0;
        if (!moved || FalseStartPending[i])
            continue;
        FalseStartPending[i] = kTrue;
        if (PowerControlAvailable) {
            PowerOutputByte = static_cast<int16_t>((PowerOutputByte | bit) & 255);
            SendPowerByte();
        } else {
            UncountedCrossings[i] = static_cast<int16_t>(
                std::clamp(int(UncountedCrossings[i]) + FalseStartPenaltyLaps, -32768, 32767));
        }
        if (!FalseStartPenaltyActive)
            PlayEventSound(0);
        FalseStartPenaltyActive = kTrue;
        st.PenaltyTextShown[i] = kTrue;
        ShowLanePenaltyText(i);
        TickPowerBox(i, false);
        if (PenaltyFlashEnabled) {
            FlashingLightsMask = static_cast<int16_t>(FlashingLightsMask | bit);
            PenaltyFlashMask = FlashingLightsMask;
            st.FlashPeriodMs =
                static_cast<int32_t>(RoundToInt(1000.0 / std::max<int>(PenaltyFlashRate, 1)));
        }
        if (PowerControlAvailable)
            WriteLanePower();
    }
}

void Race::PlainStart()
{
    StartAborted = kFalse;
    const LightOutput green = PlainStartOutput(
        BoardInUse(), LeaderBoardMode, {LeaderLampMask, st.FinishLightsPattern}, GreenLightBit);
    SendGo(green);
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        ResetLaneChannel(lane);
    if (ResumingSession) {
        TickAllPowerBoxes(false);
        for (int lane = 0; lane < 8; ++lane)
            if (!st.LanePowerCut[lane] && !(LaneFinished[lane] && RemovePowerAtFinish))
                TickPowerBox(lane, true);
        if (PowerControlAvailable)
            WriteLanePower();
        return;
    }
    TickAllPowerBoxes(true);
    if (PowerControlAvailable)
        AllLanesPowerOn();
    if (st.StartDelaysPending)
        HoldHandicappedLanes();
}

void Race::PowerUnhandicappedLanes()
{
    for (int lane = 0; lane < 8; ++lane)
        if (LaneTotalHandicaps[lane] == 0 && !(LaneFinished[lane] && RemovePowerAtFinish))
            TickPowerBox(lane, true);
    if (PowerControlAvailable)
        WriteLanePower();
}

void Race::HoldHandicappedLanes()
{
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        if (LaneTotalHandicaps[lane] != 0)
            TickPowerBox(lane, false);
    if (PowerControlAvailable)
        WriteLanePower();
}
