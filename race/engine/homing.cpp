// Car homing between sessions: every lane powered, each lane cut the moment its car
// reaches the sensor; ends when every car is home or on the right mouse button or
// the "A" key. Input is swallowed while homing runs; pending events run every 10 ms.
#include "core/names_numbers.h"
#include "core/session_clock.h"
#include "platform/keystate.h"
#include "race/engine/lap_rules.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Drives each car to the sensor by powering all lanes and cutting a lane when its sensor bit
// appears. The button handler suspends a running countdown, swaps the visible controls, and calls
// the polling loop, which returns only when homing has ended. The loop holds the thread, so it
// pumps events itself at this interval. CountdownSuspended links the two methods: the handler sets
// it, and the loop's method restarts the timer from it. InterfaceBusy is tested after the loop in
// both, and when it is off neither touches the controls again.
constexpr int64_t kHomingPumpNanos = 10'000'000;
}  // namespace

void Race::ResetHomingChannels()
{
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane)
        ResetLaneChannel(lane);
}

void Race::Homebox_Click()
{
    // 1. A running countdown is suspended.
    if (Timer4->isActive()) {
        Timer4->stop();
        st.CountdownSuspended = kTrue;
        DrawInfoLine("Paused", 9);
    } else {
        // Cleared explicitly, so that a flag left from an earlier homing cannot start the
        // countdown afterwards.
        st.CountdownSuspended = kFalse;
    }
    // 2. What to show again afterwards.
    enum class Shown { NextHeat, Sequence, RaceControls } shown;
    // The title must be read here, before it is overwritten below, because it alone tells the next
    // heat view from other uses of the frame.
    if (!RaceFrame->isHidden() && RaceFrame->title() == "Next Heat") {
        shown = Shown::NextHeat;
    } else if (!seqcontrols->isHidden()) {
        seqcontrols->hide();
        shown = Shown::Sequence;
    } else {
        racecontrol->hide();
        shown = Shown::RaceControls;
    }
    // 3.
    Homebox->setEnabled(false);
    Frame_start->setText("Click Right Mouse  or A To Abort");
    RaceFrame->show();
    RaceFrame->setTitle("Home All Cars");
    Frame_start->show();
    for (QWidget* w : {static_cast<QWidget*>(frame_exit), static_cast<QWidget*>(Exitbox),
                       static_cast<QWidget*>(Printbox), static_cast<QWidget*>(Editcom),
                       static_cast<QWidget*>(Frame_Abort), static_cast<QWidget*>(Continue)})
        w->hide();
    // 4.
    HomeAllCars();
    if (!InterfaceBusy)
        return;  // the USB link was lost: the window is closing
    // 5.
    RaceFrame->hide();
    Frame_start->hide();
    Frame_start->setText(RemoteStopEnabled
                             ? "Click Right Mouse  or P To Pause or Press External Button"
                             : "Click Right Mouse  or P To Pause");
    switch (shown) {
    case Shown::NextHeat:
        RaceFrame->setTitle("Next Heat");
        RaceFrame->show();
        break;
    case Shown::Sequence: seqcontrols->show(); break;
    case Shown::RaceControls: racecontrol->show(); break;
    }
    for (QWidget* w : {static_cast<QWidget*>(Exitbox), static_cast<QWidget*>(Printbox),
                       static_cast<QWidget*>(Editcom), static_cast<QWidget*>(Frame_Abort),
                       static_cast<QWidget*>(Continue)})
        w->show();
    Homebox->setEnabled(true);
    EnablePowerControls();
}

void Race::HomeAllCars()
{
    // 1 to 3.
    DisablePowerControls();
    TickAllPowerBoxes(true);
    AllLanesPowerOn();
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    std::array<bool, 8> home{};
    ResetHomingChannels();
    PumpPendingEvents();
    // 4. Input is swallowed while the loop polls, as in the run loop.
    const bool swallowing = SwallowingInput();
    SetSwallowInput(true);
    int64_t lastPump = PerfCounterNow();
    int homed = 0;
    while (homed < lanes) {
        int seen = 0;
        if (UsbInUse) {
            if (!ReadUsbReportAlive())
                break;
            // A report without valid sensor bits counts as no car seen, and the loop polls on.
            seen = UsbValidSensorBits(UsbInReport).value_or(0);
        } else {
            const int raw = ReadRegister(TriggerRegister);
            // Without the PCI register map a car pulls its bit low, so the six bits are inverted:
            // raw 62 gives 1, which is lane 0.
            seen = PciRegisterMap ? raw : (~raw & 63);
        }
        for (int i = 0; i < lanes; ++i) {
            // The home mark makes the cut happen once, even while the car stays on the sensor or
            // its bit drops again.
            if ((seen & (1 << i)) && !home[i]) {
                home[i] = true;
                CutLanePower(i);
            }
        }
        homed = int(std::count(home.begin(), home.end(), true));
        // An abort counts as all lanes home, which ends the loop without cutting the lanes still
        // running.
        if (MouseButtonDownOrPressed(Qt::RightButton) || KeyDownOrPressed(Qt::Key_A))
            homed = lanes;
        const int64_t now = PerfCounterNow();
        // The interval is converted to counter ticks: at 10,000,000 ticks a second it is 100,000
        // ticks. A counter that went backwards also pumps, or the wait could last very long.
        if (now - lastPump >= kHomingPumpNanos * PerfFrequency / 1'000'000'000 || now < lastPump) {
            lastPump = now;
            PumpPendingEvents();
        }
    }
    // Puts back the state found on entry rather than switching it off, since the caller may have
    // been swallowing input already.
    SetSwallowInput(swallowing);
    if (!InterfaceBusy)
        return;
    // 5 to 7.
    ResetHomingChannels();
    allpower->setChecked(false);
    if (st.CountdownSuspended) {
        Timer4->start();
        DrawInfoLine(QString(13, u' ') + FormatPattern(st.CountdownSeconds, u"0"), 9);
    }
}
