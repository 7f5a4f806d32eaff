// Pause, continue and link loss: the next run of a paused session (or the start of a
// heat set up by Run), the lane power at a resume, and the end of the race window
// when the USB module stops answering.
#include "core/alert.h"
#include "core/rounding.h"
#include "core/session_clock.h"
#include "platform/grid.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void Race::ContinueSession()
{
    // The remote button and the countdown act only where the window's Continue (or
    // Start) would: shown and enabled. Anywhere else (the sequence controls after a
    // store was refused, a heat not yet set up) a press changes nothing.
    if (!Continue->isVisibleTo(this) || !Continue->isEnabled())
        return;
    if (Continue->text() == "&Start" && Timer4->isActive()) {
        Picture3->hide();
        QFont font = Picture3->font();
        SetFontPoints(font, 12);
        Picture3->setFont(font);
    }
    Timer3->stop();
    Timer4->stop();
    Frame_start->setText(RemoteStopEnabled
                             ? "Click Right Mouse  or P To Pause or Press External Button"
                             : "Click Right Mouse  or P To Pause");
    Homebox->hide();
    Picture3->hide();
    ResetHeadingsAfterRun();
    st.FirstCrossingRule = kTrue;
    if (st.FuelEnabled) {
        FuelRowsShown = kTrue;
        SetUnitCaptions();
    }
    dummy->hide();
    Marsh_box1->hide();
    st.ShownElapsedText = "AA:00:00";

    int64_t base = 0;
    if (st.FreshStartPending) {
        ResumingSession = kFalse;
        if (BigScreen)
            LayoutLanePanel();
        else if (BigElapsedTimeEnabled)
            PrepareClockPanel();
    } else {
        ResumingSession = kTrue;
        base = int64_t(st.StopClockMs) * 10;
        st.StartPending = kFalse;
    }
    st.FreshStartPending = kFalse;
    ClockRunning = kTrue;
    st.SessionPaused = kFalse;
    st.HeatStartedFromSequence = kFalse;

    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        st.FlashOn = kFalse;
        st.AwaitingFirstCrossing[i] = kTrue;
        st.PitStopCounted[i] = kFalse;
        st.PitStopArmed[i] = kFalse;
        const int16_t u = UncountedCrossings[i];
        const double previous = st.PreviousCrossingMs[i];
        UncountedCrossings[i] = 1;
        LapDeadlines[i] = static_cast<int32_t>(base + 10);
        if (SessionType == 0 && !ResyncAfterPause)
            st.ReactionTimingOn = kTrue;
        if (ResumingSession) {
            // Lap timing starts again from the stop time (the session clock leaves the
            // pause out); handicap and penalty crossings still owed are not forgiven.
            st.PreviousCrossingMs[i] = st.StopClockMs;
            if (u > 1)
                UncountedCrossings[i] = u;
        }
        if (SessionType == 0 && st.ReactionTimingOn) {
            // The lane goes on with the lap it was on: timed from its last crossing,
            // on the same pause-free clock.
            st.PreviousCrossingMs[i] = previous;
            st.FirstCrossingRule = kFalse;
            int64_t deadline = (!FirstLapHoldoff && StartAfterSensors) ? base + 10
                                                                        : base + MinLapTenthsMs;
            deadline = RoundToInt(double(deadline) - st.LapTimeAtStop[i] * 10000.0);
            LapDeadlines[i] = static_cast<int32_t>(deadline);
            UncountedCrossings[i] = u;
            st.CrossingStamped[i] = kTrue;
            SensorLatched[i] = kTrue;
        }
        if (st.LaneStartReleased[i])
            st.LaneStartSeconds[i] = 0;
    }

    // A race by time grows by the over-run of a delayed pause, during which the
    // clock ran on with the power cut.
    if (ResumingSession && SessionType == 0 && st.PausePending && RemovePowerAtPause &&
        OverrunAtPauseSeconds > 0)
        st.RaceTimeLimitSeconds += OverrunAtPauseSeconds;

    st.PowerBoxesUpdating = kTrue;
    if (SessionType != 0 || !st.DeadStartThisRun)
        RestoreLanePowerAfterPause();
    DrawInfoLine(SessionType == 0   ? "Start Lights    "
                 : SessionType == 1 ? "Timed Practice  "
                                    : "Free Practice   ",
                 9);
    DisablePowerControls();
    Continue->hide();
    Continue->setText("&Continue");
    Frame_Abort->hide();
    RaceFrame->setTitle("Session Running");
    Frame_start->show();
    st.RunStartSecond = st.StatusSeconds;
    if (SessionType != 0)
        WriteLaneLights();
    st.PausePending = kFalse;
    RunSession();
}

void Race::RestoreLanePowerAfterPause()
{
    for (int i = 0; i < LanesInUse && i < 8; ++i) {
        TickPowerBox(i, false);
        if (st.PausePending)
            st.SavedLanePower[i] = kFalse;
    }
    if (st.PausePending) {
        for (int i = 0; i < 8; ++i)
            st.SavedLanePower[i] =
                (!st.LanePowerCut[i] && !(LaneFinished[i] && RemovePowerAtFinish)) ? kTrue
                                                                                   : kFalse;
    }
    for (int i = 0; i < LanesInUse && i < 8; ++i)
        if (st.SavedLanePower[i])
            TickPowerBox(i, true);
    if (PowerControlAvailable)
        WriteLanePower();
}

bool Race::USB_Exit()
{
    if (!UsbTimedOut)
        return false;
    QApplication::restoreOverrideCursor();
    setCursor(Qt::ArrowCursor);
    PlayAlertSound();
    ShowMessage("Power Cycle USB Module", "USB Communication Lost", MsgButtons::Ok,
                MsgIcon::Information, this);
    // The heats already run stay in their files, so the sequence can be recovered;
    // the session in progress can no longer be stored, so closing asks nothing.
    st.UnstoredResults = kFalse;
    TempRaceFileExists = kTrue;
    SessionStored = kTrue;
    CurrentClassName = " ";
    MMControl1().Command("close");
    InterfaceBusy = kFalse;
    return true;
}

void Race::CloseAfterLinkLoss()
{
    ClockRunning = kFalse;
    SetSwallowInput(false);
    LetInputThrough(nullptr);
    close();
}

bool Race::RunInProgress() const
{
    return st.PowerBoxesUpdating == kTrue && ClockRunning == kTrue && InterfaceBusy;
}

void Race::closeEvent(QCloseEvent* event)
{
    if (RunInProgress() || !CloseRequested()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Race::reject()
{
    if (RunInProgress())
        return;
    QDialog::reject();
}

void Race::TickPowerBox(int lane, bool ticked)
{
    if (QCheckBox* box = PowerBoxOf(lane + 1))
        box->setChecked(ticked);
}
