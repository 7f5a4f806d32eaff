/*
 * Runs the race window against a simulated board and plays a script of actions timed on the
 * session clock. Each board access calls RunDue, which runs the actions that have come due on the
 * thread that made the access. Each clock reading by the window's thread passes through
 * WindowReadings to NoteWindowReading, which publishes the session time for the other threads and
 * queues the calls they left for the window. scriptLock_ guards the script, those calls and the
 * every-access action, and is free while an action runs. Both paths stop the session clock at the
 * safety limit.
 */
#include "support/race_harness.h"

#include "core/rounding.h"
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

SteppingClock::SteppingClock(int64_t stepNanos) : step_(stepNanos)
{
    SetClock(this);
}

SteppingClock::~SteppingClock()
{
    SetClock(nullptr);
}

// Installed over the clock the harness runs on (its stepping clock, or the one in
// place): passes every reading on, and tells the harness of each one the window's
// thread makes.
class RaceHarness::WindowReadings final : public ClockSource {
public:
    explicit WindowReadings(RaceHarness& harness) : harness_(harness), inner_(Clock())
    {
        // inner_ already refers to the clock that was in place. Installed any earlier, this object
        // would be its own inner clock and Counter() would call itself without end.
        SetClock(this);
    }
    ~WindowReadings() override { SetClock(&inner_); }
    WindowReadings(const WindowReadings&) = delete;
    WindowReadings& operator=(const WindowReadings&) = delete;

    bool HasCounter() const override { return inner_.HasCounter(); }
    int64_t Frequency() const override { return inner_.Frequency(); }
    int64_t Counter() const override
    {
        const int64_t count = inner_.Counter();
        // Readings by other threads are passed on without a note, because the note looks at the
        // window's state, which belongs to the window's thread.
        if (std::this_thread::get_id() == harness_.windowThread_)
            harness_.NoteWindowReading(count);
        return count;
    }
    bool Sleeps() const override { return inner_.Sleeps(); }
    int64_t SuspendedCount() const override { return inner_.SuspendedCount(); }

private:
    RaceHarness& harness_;
    ClockSource& inner_;
};

RaceHarness::RaceHarness(const RaceHarnessOptions& options)
{
    if (!options.realClock)
        clock_ = std::make_unique<SteppingClock>(options.clockStepNanos);
    // Must follow the stepping clock, which it wraps. Until race_ is made, its notes say that no
    // loop is running.
    windowReadings_ = std::make_unique<WindowReadings>(*this);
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
    // The hook can fire before the window exists; RunDue then returns without touching the script.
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
    // The window goes first, while the board and the clocks it runs on still exist. The board's
    // hook is cleared next, as it calls back into this harness.
    race_.reset();
    if (lanes_)
        lanes_->OnEveryAccess(nullptr);
    SetSwallowInput(false);
    ClearKeyState();
    ClearTrackInterfaceState();
    ResetRaceEngineState();
    // Puts the wrapped clock back while it is still alive: clock_ is a member, destroyed only
    // after this body, and then uninstalls itself.
    windowReadings_.reset();
}

void RaceHarness::OnEveryAccess(std::function<void()> action)
{
    std::lock_guard<std::mutex> hold(scriptLock_);
    // Shared, so that RunDue can copy the pointer under the lock and call the action without it;
    // an action replaced meanwhile lives until that call returns.
    everyAccess_ = action ? std::make_shared<const std::function<void()>>(std::move(action))
                          : nullptr;
}

int64_t RaceHarness::SessionMsNow() const
{
    // Takes the counter as nanoseconds: 1,500,000,000 counts past the zero count make 1500 ms, and
    // a ClockOffsetMs of 200 brings the result to 1700.
    const double ms = double(Clock().Counter() - ClockZeroCount) / 1e6;
    return RoundToInt(ms) + ClockOffsetMs;
}

// Only stores the action. One whose time has already passed runs at the next access that finds the
// run loop active.
void RaceHarness::At(int64_t sessionMs, std::function<void()> action)
{
    std::lock_guard<std::mutex> hold(scriptLock_);
    script_.emplace(sessionMs, std::move(action));
}

// A pass at 2000 with a dwell of 30 sets the sensor at 2000 and clears it at 2030. If no access
// falls between the two, both steps run in the same RunDue, one after the other.
void RaceHarness::CarPasses(int lane, int64_t sessionMs, int64_t dwellMs)
{
    At(sessionMs, [this, lane] { lanes_->SetCarOnSensor(lane, true); });
    At(sessionMs + dwellMs, [this, lane] { lanes_->SetCarOnSensor(lane, false); });
}

// Changes the key state alone and sends the window no event, unlike TapKey.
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

void RaceHarness::TapKey(int qtKey, KeyPlace place)
{
    // A scripted action may run on a board's owner thread, but sendEvent must be called on the
    // widget's own. The tap is then handed over and this returns before it has happened.
    if (std::this_thread::get_id() != windowThread_) {
        RunOnWindowThread([this, qtKey, place] { TapKey(qtKey, place); });
        return;
    }
    const Qt::KeyboardModifiers mods = place == KeyPlace::Keypad ? Qt::KeypadModifier : Qt::NoModifier;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, qtKey, mods);
        QApplication::sendEvent(race_.get(), &key);
    }
}

void RaceHarness::TapRightButton()
{
    if (std::this_thread::get_id() != windowThread_) {
        RunOnWindowThread([this] { TapRightButton(); });
        return;
    }
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, race_->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // A release reports the buttons still down after it, so none here, while the press includes
    // its own button.
    QMouseEvent release(QEvent::MouseButtonRelease, at, race_->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(race_.get(), &press);
    QApplication::sendEvent(race_.get(), &release);
}

void RaceHarness::RunDue()
{
    // The session clock as the program last read it: a crossing scripted at t is
    // seen by the first read whose clock reads t. An owner thread takes it as the
    // window's thread noted it.
    const bool onWindowThread = std::this_thread::get_id() == windowThread_;
    int64_t now = windowLoopMs_.load(std::memory_order_acquire);
    if (onWindowThread) {
        if (!race_ || !race_->st.RunLoopActive)
            return;
        now = RaceClockMs;
    } else if (now == kLoopNotRunning) {
        return;
    }
    // Each action runs with the script free: it may add to it.
    while (const std::function<void()> action = TakeDue(now))
        action();
    std::shared_ptr<const std::function<void()>> everyAccess;
    {
        std::lock_guard<std::mutex> hold(scriptLock_);
        everyAccess = everyAccess_;
    }
    if (everyAccess)
        (*everyAccess)();
    // An owner thread leaves the limit alone; the window's thread also checks it at its clock
    // readings.
    if (onWindowThread && now >= safetyLimitMs_ && ClockRunning == kTrue) {
        safetyLimitHit_ = true;
        ClockRunning = kFalse;
    }
}

// Hands out one action per call, earliest first, and an empty function once nothing is due, which
// ends RunDue's loop. With actions at 1000, 1500 and 2000 and `now` 1600, two calls give the first
// two and the third gives nothing. Scripted actions must therefore not be empty themselves.
std::function<void()> RaceHarness::TakeDue(int64_t now)
{
    std::lock_guard<std::mutex> hold(scriptLock_);
    if (script_.empty() || script_.begin()->first > now)
        return {};
    std::function<void()> action = std::move(script_.begin()->second);
    script_.erase(script_.begin());
    return action;
}

void RaceHarness::RunOnWindowThread(std::function<void()> call)
{
    std::lock_guard<std::mutex> hold(scriptLock_);
    windowCalls_.push_back(std::move(call));
    // The flag spares the window's thread the lock at each clock reading. Nothing wakes that
    // thread: the call waits for its next reading.
    windowCallsAsked_.store(true, std::memory_order_release);
}

void RaceHarness::QueueWindowCalls()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> hold(scriptLock_);
        calls.swap(windowCalls_);
        // Cleared under the same lock as the swap; otherwise a call added between the two would
        // lose its flag and wait for a later one.
        windowCallsAsked_.store(false, std::memory_order_relaxed);
    }
    // Queued by the thread that runs them: Qt's queue is not what hands them over.
    for (std::function<void()>& call : calls)
        QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

void RaceHarness::NoteWindowReading(int64_t count)
{
    // Comes before the loop check, so calls are handed over also while no session runs.
    if (windowCallsAsked_.load(std::memory_order_acquire))
        QueueWindowCalls();
    if (!race_ || !race_->st.RunLoopActive) {
        windowLoopMs_.store(kLoopNotRunning, std::memory_order_release);
        return;
    }
    // As ElapsedMilliseconds gives it for this reading.
    const int64_t now = SessionMsAt(count);
    windowLoopMs_.store(now, std::memory_order_release);
    // Checked here as well as in RunDue, so a loop that reads the clock but not the board still
    // ends.
    if (now >= safetyLimitMs_ && ClockRunning == kTrue) {
        safetyLimitHit_ = true;
        ClockRunning = kFalse;
    }
}

void RaceHarness::Start(int sessionType)
{
    SessionType = static_cast<int16_t>(sessionType);
    ResumingSession = kFalse;
    // The session frame shows, as the window's session buttons show it: its Continue
    // answers only while shown.
    race_->RaceFrame->show();
    race_->RunSession();
}

// click() does nothing on a disabled button, so the session then stays as it is.
void RaceHarness::Continue()
{
    // Through the button, so its connection is part of every resume a test runs.
    race_->Continue->click();
}
