#include "support/race_harness.h"

#include "core/rounding.h"
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QPushButton>

SteppingClock::SteppingClock(int64_t stepNanos) : step_(stepNanos)
{
    SetClock(this);
}

SteppingClock::~SteppingClock()
{
    SetClock(nullptr);
}

RaceHarness::RaceHarness(const RaceHarnessOptions& options)
{
    if (!options.realClock)
        clock_ = std::make_unique<SteppingClock>(options.clockStepNanos);
    ResetRaceEngineState();
    ClearTrackInterfaceState();
    ClearKeyState();
    InstallKeyStateFilter();
    ReadPerfFrequency();
    switch (options.board) {
    case RaceBoard::Pci:
        pci_ = std::make_unique<SimulatedPciCard>();
        pci_->SetPowerControlFitted(options.powerControl);
        pci_->SelectAsInterface();
        lanes_ = pci_.get();
        break;
    case RaceBoard::Isa:
        isa_ = std::make_unique<SimulatedIsaBoard>();
        isa_->SetPowerControlFitted(options.powerControl);
        isa_->SetFalseStartFitted(options.falseStart);
        isa_->SelectAsInterface();
        lanes_ = isa_.get();
        break;
    case RaceBoard::Usb:
        usb_ = std::make_unique<SimulatedUsbModule>();
        usb_->SetPowerControlFitted(options.powerControl);
        usb_->SetFalseStartFitted(options.falseStart);
        usb_->SelectAsInterface();
        lanes_ = usb_.get();
        break;
    }
    lanes_->OnEveryAccess([this] { RunDue(); });

    LanesFound = static_cast<int16_t>(options.lanes);
    PowerControlAvailable = options.powerControl ? kTrue : kFalse;
    FalseStartAvailable = options.falseStart ? kTrue : kFalse;
    VoltageSensingAvailable = options.voltageSensing ? kTrue : kFalse;

    // The window's load sets the engine's window-lifetime values (lanes in use, the
    // light values, the lock-out extension, the interface busy).
    race_ = std::make_unique<Race>();
}

RaceHarness::~RaceHarness()
{
    race_.reset();
    if (lanes_)
        lanes_->OnEveryAccess(nullptr);
    SetSwallowInput(false);
    ClearKeyState();
    ClearTrackInterfaceState();
    ResetRaceEngineState();
}

int64_t RaceHarness::SessionMsNow() const
{
    const double ms = double(Clock().Counter() - ClockZeroCount) / 1e6;
    return RoundToInt(ms) + ClockOffsetMs;
}

void RaceHarness::At(int64_t sessionMs, std::function<void()> action)
{
    script_.emplace(sessionMs, std::move(action));
}

void RaceHarness::CarPasses(int lane, int64_t sessionMs, int64_t dwellMs)
{
    At(sessionMs, [this, lane] { lanes_->SetCarOnSensor(lane, true); });
    At(sessionMs + dwellMs, [this, lane] { lanes_->SetCarOnSensor(lane, false); });
}

void RaceHarness::HoldKey(int qtKey, int64_t fromMs, int64_t toMs, KeyPlace place)
{
    At(fromMs, [=] { SetKeyDownForTest(qtKey, true, place); });
    At(toMs, [=] { SetKeyDownForTest(qtKey, false, place); });
}

void RaceHarness::HoldRightButton(int64_t fromMs, int64_t toMs)
{
    At(fromMs, [] { SetMouseButtonDownForTest(Qt::RightButton, true); });
    At(toMs, [] { SetMouseButtonDownForTest(Qt::RightButton, false); });
}

void RaceHarness::RunDue()
{
    if (!race_ || !race_->st.RunLoopActive)
        return;
    // The session clock as the program last read it: a crossing scripted at t is
    // seen by the first read whose clock reads t.
    const int64_t now = RaceClockMs;
    while (!script_.empty() && script_.begin()->first <= now) {
        auto action = std::move(script_.begin()->second);
        script_.erase(script_.begin());
        action();
    }
    if (everyAccess_)
        everyAccess_();
    if (now >= safetyLimitMs_ && ClockRunning == kTrue) {
        safetyLimitHit_ = true;
        ClockRunning = kFalse;
    }
}

void RaceHarness::Start(int sessionType)
{
    SessionType = static_cast<int16_t>(sessionType);
    ResumingSession = kFalse;
    race_->RunSession();
}

void RaceHarness::Continue()
{
    // Through the button, so its connection is part of every resume a test runs.
    race_->Continue->click();
}
