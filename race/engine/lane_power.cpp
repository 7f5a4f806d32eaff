// Lane power and lights outside the start sequence: the lane boxes and " All", cuts
// for stop-go, finishing and the finish over-run, the power controls, the leader
// lamp, the traffic light, the lights after a run and the lamp flasher.
#include "core/rounding.h"
#include "core/session_clock.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace {
// Turns lane, lamp and light states into bytes for whichever interface board is in use. The power
// boxes feed LanePowerOn, and the lane power is written from there unless PowerBoxesUpdating says
// that the run does the writing. Cuts and restores go through the same boxes, so screen and
// outputs stay in step, and they leave times on the session clock for later passes to compare. The
// lamp methods combine LeaderLampMask with FinishLightsPattern and hand the result to one sender
// per board. The over-run and the flasher are stepwise: they keep their state between calls and
// need calling repeatedly.
int LightNow()
{
    return ClockRunning == kTrue ? RunningLightValue : StoppedLightValue;
}
}  // namespace

void Race::ConnectRaceRulesHandlers()
{
    void (Race::*handlers[8])(bool) = {&Race::power1_Click, &Race::Power2_Click,
                                       &Race::Power3_Click, &Race::Power4_Click,
                                       &Race::Power5_Click, &Race::Power6_Click,
                                       &Race::Power7_Click, &Race::Power8_Click};
    // PowerBoxOf counts lanes from 1, while the handlers pass on lanes counted from 0.
    for (int lane = 1; lane <= 8; ++lane)
        connect(PowerBoxOf(lane), &QCheckBox::toggled, this, handlers[lane - 1]);
    // The toggled signal also comes when code changes the tick, so clearing this box at the end of
    // homing runs the handler and cuts all lanes.
    connect(allpower, &QCheckBox::toggled, this, &Race::allpower_Click);
    connect(abort_lights, &QPushButton::clicked, this, &Race::abort_lights_Click);
    ConnectClick(Homebox, &Race::Homebox_Click);
    connect(Timer2, &QTimer::timeout, this, [this] {
        // Stopping the timer here makes it fire once per start; the flag stays set as the record
        // of it.
        Timer2->stop();
        st.Timer2Fired = kTrue;
    });
}

// ---------------------------------------------------------------------------
// Outputs
// ---------------------------------------------------------------------------

void Race::SendLightOutput(int light, int lamps, bool withLamps, int64_t* lightWrittenAt)
{
    switch (BoardInUse()) {
    case InterfaceBoard::UsbModule:
        // The module takes its outputs as one report: byte 2 holds the lamps, byte 3 the light and
        // byte 7 the power. Bytes not changed here are sent again with their last values.
        UsbOutReport[3] = static_cast<uint8_t>(light & 255);
        if (withLamps)
            UsbOutReport[2] = static_cast<uint8_t>(lamps & 255);
        WriteUsbReport();
        // The module's owner's clock just after it sent the report; else ours.
        if (lightWrittenAt)
            *lightWrittenAt = usbOwner_ ? usbOwner_->LastWriteCount() : PerfCounterNow();
        break;
    case InterfaceBoard::PciCard:
        // The light goes out before the lamps and is timed by itself, so the lamp write does not
        // delay the stamp.
        if (lightWrittenAt)
            *lightWrittenAt = WriteRegisterTimed(LightRegister, light & 255);
        else
            WriteRegister(LightRegister, light & 255);
        if (withLamps)
            WriteRegister(LeaderRegister, lamps & 255);
        break;
    case InterfaceBoard::IsaBoard:
        // No lamp write follows here: on this board the lamps share the light register, as
        // SendLampsOnly shows.
        if (lightWrittenAt)
            *lightWrittenAt = WriteRegisterTimed(LightRegister, light & 255);
        else
            WriteRegister(LightRegister, light & 255);
        break;
    }
}

void Race::SendLampsOnly(int lamps, int isaValue)
{
    switch (BoardInUse()) {
    case InterfaceBoard::UsbModule:
        UsbOutReport[2] = static_cast<uint8_t>(lamps & 255);
        WriteUsbReport();
        break;
    case InterfaceBoard::PciCard: WriteRegister(LeaderRegister, lamps & 255); break;
    // The lamps share this register with the light, so the caller passes a value with the light's
    // bits already merged in; the bare lamp byte would overwrite them.
    case InterfaceBoard::IsaBoard: WriteRegister(LightRegister, isaValue & 255); break;
    }
}

void Race::SendPowerByte()
{
    if (UsbInUse) {
        UsbOutReport[7] = static_cast<uint8_t>(PowerOutputByte & 255);
        WriteUsbReport();
    } else {
        WriteRegister(RelayRegister, PowerOutputByte & 255);
    }
}

void Race::TickAllPowerBoxes(bool ticked)
{
    for (int lane = 0; lane < 8; ++lane)
        TickPowerBox(lane, ticked);
}

void Race::DrawLaneAlertText(int lane, const QString& bigText, const QString& normalText,
                             int row)
{
    if (BigScreen) {
        SetPenaltyStyle(lane);
        DrawLaneText(bigText, lane % 3, lane / 3);
        // The penalty style is left again at once, so that the next text drawn has the normal lane
        // size and black.
        Picture1->SetFontSizePoints(st.LaneFontSize);
    } else {
        Picture1->SetForeColor(QColor(255, 0, 0));
        DrawLaneText(normalText, lane, row);
    }
    Picture1->SetForeColor(Qt::black);
}

// ---------------------------------------------------------------------------
// The boxes
// ---------------------------------------------------------------------------

void Race::LanePowerBoxChanged(int lane, bool ticked)
{
    // The flag follows the box's new state, so a flag and a box that disagree never
    // leave the lane inverted.
    if (!ticked) {
        LanePowerOn[lane] = kFalse;
    } else {
        LanePowerOn[lane] = kTrue;
        // Ticking the box of a lane under a stop-go cut lifts the cut. The blanks cover the alert
        // exactly: 7 for "PWR OFF" on the big screen, 9 for "POWER OFF" in row 9.
        if (st.LanePowerCut[lane]) {
            st.LanePowerCut[lane] = kFalse;
            st.SavedLanePower[lane] = kTrue;
            if (BigScreen)
                DrawLaneText(QString(7, u' '), lane % 3, lane / 3);
            else
                DrawLaneText(QString(9, u' '), lane, 9);
        }
    }
    // During a run's own box changes this write is left out, as the run writes the outputs itself.
    if (!st.PowerBoxesUpdating)
        WriteLanePower();
}

void Race::power1_Click(bool ticked) { LanePowerBoxChanged(0, ticked); }
void Race::Power2_Click(bool ticked) { LanePowerBoxChanged(1, ticked); }
void Race::Power3_Click(bool ticked) { LanePowerBoxChanged(2, ticked); }
void Race::Power4_Click(bool ticked) { LanePowerBoxChanged(3, ticked); }
void Race::Power5_Click(bool ticked) { LanePowerBoxChanged(4, ticked); }
void Race::Power6_Click(bool ticked) { LanePowerBoxChanged(5, ticked); }
void Race::Power7_Click(bool ticked) { LanePowerBoxChanged(6, ticked); }
void Race::Power8_Click(bool ticked) { LanePowerBoxChanged(7, ticked); }

void Race::allpower_Click()
{
    if (!allpower->isChecked()) {
        st.AllPowerOn = kFalse;
        TickAllPowerBoxes(false);
        AllLanesPowerOff();
    } else {
        st.AllPowerOn = kTrue;
        TickAllPowerBoxes(true);
        AllLanesPowerOn();
    }
}

// ---------------------------------------------------------------------------
// Cuts
// ---------------------------------------------------------------------------

void Race::CutLanePower(int lane)
{
    TickPowerBox(lane, false);
    if (QCheckBox* box = PowerBoxOf(lane + 1))
        box->update();
    // The box is unticked and repainted even without power control; only the output is skipped.
    if (PowerControlAvailable)
        WriteLanePower();
}

void Race::StopGoCutLane(int lane)
{
    // In this mode the cut takes two stages. The first call only marks the lane as pending, later
    // calls return until CutAtCrossing is set, and the call after that clears both marks and goes
    // on to the cut.
    if (StopOnNextTrigger) {
        if (!st.LanePowerCutPending[lane]) {
            // A finished lane gets no new pending cut.
            if (LaneFinished[lane])
                return;
            st.LanePowerCutPending[lane] = kTrue;
            DrawLaneAlertText(lane, "PENDING", "PENDING", 9);
            return;
        }
        if (!st.CutAtCrossing[lane])
            return;
        st.LanePowerCutPending[lane] = kFalse;
        st.CutAtCrossing[lane] = kFalse;
    }
    TickPowerBox(lane, false);
    st.LanePowerCut[lane] = kTrue;
    st.LanePowerChangeMs[lane] = RaceClockMs;
    // The restore time is one second short of the setting: 5 seconds at clock 20000 gives 24000.
    // With 0 no restore time is set and StopGoActive stays as it was, so the cut has no timed end.
    if (StopGoSeconds != 0) {
        // In 32 bits (and real arithmetic): stop-go times beyond 32 s work as set.
        st.StopGoRestoreMs[lane] = RaceClockMs + (double(StopGoSeconds) - 1) * 1000.0;
        st.StopGoActive[lane] = kTrue;
    }
    WriteLanePower();
    DrawLaneAlertText(lane, "PWR OFF", "POWER OFF", 9);
}

void Race::RestoreStopGoLane(int lane)
{
    // LanePowerCut and the alert text are not cleared here; LanePowerBoxChanged does both when it
    // sees the box ticked.
    TickPowerBox(lane, true);
    st.StopGoActive[lane] = kFalse;
    st.LanePowerChangeMs[lane] = RaceClockMs;
    WriteLanePower();
}

void Race::ReleaseFinishedLane(int lane)
{
    // For lane 2 the bit is 4: a mask of 63 becomes 59, and a power byte of 0 becomes 4. Other
    // lanes keep their bits.
    LanesInUseMask = static_cast<int16_t>(LanesInUseMask & ~(1 << lane));
    PowerOutputByte = static_cast<int16_t>((PowerOutputByte | (1 << lane)) & 255);
    if (RemovePowerAtFinish)
        SendPowerByte();
}

bool Race::RunFinishOverrun()
{
    if (OverrunAtFinishSeconds == 0 || !RemovePowerAtFinish)
        return false;
    // Later calls only compare the clock. The running flag is not cleared here, so once the time
    // is up every further call returns false instead of starting a second over-run.
    if (st.FinishOverrunRunning)
        return RaceClockMs < st.FinishOverrunEndMs;
    TickAllPowerBoxes(false);
    AllLanesPowerOff();
    st.FinishOverrunRunning = kTrue;
    // The first call cuts the power and fixes the end: 3 seconds at clock 60000 gives 63000. True
    // means the over-run is still going on.
    st.FinishOverrunEndMs = RaceClockMs + int32_t(OverrunAtFinishSeconds) * 1000;
    return true;
}

bool Race::LanePowerBoxOff(int lane)
{
    // An invalid lane or a missing box gives false, so "not off" is no proof that the lane has
    // power.
    if (lane < 0 || lane > 7)
        return false;
    QCheckBox* box = PowerBoxOf(lane + 1);
    return box && !box->isChecked();
}

void Race::EnablePowerControls()
{
    if (!PowerControlAvailable)
        return;
    Power_display->setEnabled(true);
    allpower->show();
    allpower->setEnabled(true);
    for (int lane = 1; lane <= 8; ++lane)
        PowerBoxOf(lane)->setEnabled(true);
}

void Race::DisablePowerControls()
{
    // The frame stays enabled: Homebox inside it stays usable.
    Power_display->setEnabled(true);
    allpower->setEnabled(false);
    allpower->hide();
    for (int lane = 1; lane <= 8; ++lane)
        PowerBoxOf(lane)->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Lights and lamps
// ---------------------------------------------------------------------------

void Race::SetLeaderLane(int lane)
{
    // Only this lane's position is set; the former leader's is left to the caller. Slot 8 is
    // accepted here, but has no lamp.
    if (lane >= 0 && lane < 9)
        RacePositions[lane] = 1;
    // Lane 3 gives mask 8. A lane outside 0 to 7, such as the 10 for no leader, gives 0 and so
    // clears the lamp.
    LeaderLampMask = static_cast<int16_t>(lane >= 0 && lane <= 7 ? 1 << lane : 0);
    WriteLaneLights();
}

void Race::WriteLaneLights()
{
    const LampState lamps{LeaderLampMask, st.FinishLightsPattern};
    // An empty result means this board and leader board mode have nothing to send, and the outputs
    // stay as they are.
    if (const auto out = LaneLightsOutput(BoardInUse(), LeaderBoardMode, lamps, LightNow()))
        SendLightOutput(out->light, out->lamps, out->withLamps);
}

void Race::WriteTrafficLight()
{
    const LightOutput out = TrafficLightOutput(BoardInUse(), LightNow());
    SendLightOutput(out.light, out.lamps, out.withLamps);
}

void Race::RestoreLightsAfterRun()
{
    const LampState lamps{LeaderLampMask, st.FinishLightsPattern};
    const LightOutput out = AfterRunOutput(BoardInUse(), LeaderBoardMode, lamps, LightNow());
    SendLightOutput(out.light, out.lamps, out.withLamps);
}

void Race::LightFlasher()
{
    // At least 1, because the period is a divisor below and may still be 0.
    const int32_t period = std::max<int32_t>(st.FlashPeriodMs, 1);
    const FlashEdge edge = FlashEdgeAt(RaceClockMs, period, st.FlashPhaseMs);
    if (edge == FlashEdge::None)
        return;
    // The phase is stored only at an edge, so passes between edges keep comparing with the last
    // edge.
    st.FlashPhaseMs = RaceClockMs % period;
    // Exclusive or turns the leader's lamp against the pattern: finish pattern 63 with leader mask
    // 4 gives 59, all six lit but the leader's.
    const int plain = (st.FinishLightsPattern ^ LeaderLampMask) & 255;
    if (edge == FlashEdge::Invert) {
        if (FlashingLightsMask == 0)
            return;
        st.FlashOn = kTrue;
        // The flashing lanes are turned over on top of that: plain 59 with flashing mask 2 gives
        // 57.
        const int inverted = (FlashingLightsMask ^ plain) & 255;
        SendLampsOnly(inverted, inverted | RunningLightValue);
        return;
    }
    // Tests FlashOn and not the mask, so lamps left inverted are still restored when the mask has
    // become 0 in the meantime.
    if (!st.FlashOn)
        return;
    st.FlashOn = kFalse;
    SendLampsOnly(plain, plain | RunningLightValue);
}
