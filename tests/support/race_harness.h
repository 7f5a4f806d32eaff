// A whole race run headless: a temporary program folder with the built-in defaults,
// one simulated board selected (PCI card, ISA board or USB module) with its lanes and
// capabilities, the race window offscreen, a clock that steps at every reading (so
// the light and run loops advance without board access), and a script of car
// passages, held keys and actions in session milliseconds, counted from the session
// clock's zero (a race's go, else the start of the run loop); they run from the start
// of the run loop.
//
// The script runs at the program's accesses to the board. A board with an owner
// thread (SetBoardOwnerForSimulatedBoards) is accessed on that thread: there the script
// follows the session clock as the window's thread read it last, which the harness
// notes at each of that thread's clock readings, so the owner never reads the window
// thread's variables. An action then runs on the owner thread, so it may touch the
// board only (car passages) and ask the window's thread for the rest
// (RunOnWindowThread); the safety limit is kept on the window's thread.
#pragma once

#include "platform/clock.h"
#include "platform/keystate.h"
#include "race/race.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/simulated_boards.h"
#include "support/temp_program_folder.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum class RaceBoard { Pci, Isa, Usb };

// A clock whose every reading moves it on by a fixed step.
class SteppingClock : public ClockSource {
public:
    explicit SteppingClock(int64_t stepNanos);
    ~SteppingClock() override;
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Counter() const override
    {
        const int64_t now = nanos_.fetch_add(step_) + step_;
        if (pacing_ && std::this_thread::get_id() == pacer_)
            pacerSeen_.store(now, std::memory_order_relaxed);
        return now;
    }
    void AdvanceMs(int64_t ms) { nanos_ += ms * 1'000'000; }
    void AdvanceNanos(int64_t nanos) { nanos_ += nanos; }
    void SetStepNanos(int64_t step) { step_ = step; }
    int64_t NowNanos() const { return nanos_; }

    // Notes each reading the calling thread (the window's) makes from now on, so that a
    // thread that moves the clock (a board's owner) can keep within a lead of it.
    // Call before any other thread reads the clock.
    void NoteReadingsOfThisThread()
    {
        pacer_ = std::this_thread::get_id();
        pacerSeen_ = nanos_.load();
        pacing_ = true;
    }
    // The clock at the noted thread's last reading.
    int64_t PacerSeenNanos() const { return pacerSeen_.load(std::memory_order_relaxed); }
    bool OnPacerThread() const { return pacing_ && std::this_thread::get_id() == pacer_; }

private:
    // Atomic: a board's owner thread reads and moves it too.
    mutable std::atomic<int64_t> nanos_{1'000'000'000};
    std::atomic<int64_t> step_;
    bool pacing_ = false;
    std::thread::id pacer_;
    mutable std::atomic<int64_t> pacerSeen_{0};
};

struct RaceHarnessOptions {
    RaceBoard board = RaceBoard::Pci;
    int lanes = 4;                   // lanes found and raced
    bool powerControl = true;
    bool falseStart = true;
    bool voltageSensing = false;
    int64_t clockStepNanos = 50'000;  // clock movement per reading
    bool realClock = false;           // the machine's clock instead (benchmarks)
};

class RaceHarness {
public:
    explicit RaceHarness(const RaceHarnessOptions& options = {});
    ~RaceHarness();
    RaceHarness(const RaceHarness&) = delete;
    RaceHarness& operator=(const RaceHarness&) = delete;

    // ---- Script, in session milliseconds ----
    void At(int64_t sessionMs, std::function<void()> action);
    // The car arrives on the lane's sensor (lane slot 0 = lane 1) and stays dwellMs.
    void CarPasses(int lane, int64_t sessionMs, int64_t dwellMs = 3);
    // The key (or mouse button) is held from one time to the other.
    void HoldKey(int qtKey, int64_t fromMs, int64_t toMs, KeyPlace place = KeyPlace::Main);
    void HoldRightButton(int64_t fromMs, int64_t toMs);
    // A tap of the key (or the right button) now: its press and release through the
    // application's event filter at once, as one event pump takes them when both came
    // while the loop was busy, so the loop never finds it down. Asked on an owner's
    // thread, it runs on the window's.
    void TapKey(int qtKey, KeyPlace place = KeyPlace::Main);
    void TapRightButton();
    // Runs at every access of the program to the board while the run loop runs.
    void OnEveryAccess(std::function<void()> action);
    // Has the window's thread run the call, asked from any thread (an owner thread's
    // script): the window's thread takes it at its next clock reading and runs it in
    // its event processing after that, as a call queued with Qt would run. The call is
    // handed over under a lock, never through Qt's event queue alone, whose lock
    // ThreadSanitizer cannot see.
    void RunOnWindowThread(std::function<void()> call);
    // A run still going at this session time is stopped (a test never hangs).
    void SetSafetyLimitMs(int64_t sessionMs) { safetyLimitMs_ = sessionMs; }
    bool SafetyLimitHit() const { return safetyLimitHit_; }
    // Session milliseconds now (meaningful while the run loop runs).
    int64_t SessionMsNow() const;

    // ---- Sessions, as the window's buttons start them ----
    // Race (0), timed practice (1) or free practice (2), fresh.
    void Start(int sessionType);
    // The Continue button.
    void Continue();

    // The stepping clock (nullptr with the machine's clock).
    SteppingClock* clock() { return clock_.get(); }
    Race& race() { return *race_; }
    RaceState& st() { return race_->st; }
    SimulatedLanes& lanes() { return *lanes_; }
    SimulatedPciCard* pci() { return pci_.get(); }
    SimulatedIsaBoard* isa() { return isa_.get(); }
    SimulatedUsbModule* usb() { return usb_.get(); }
    TempProgramFolder& folder() { return folder_; }
    MessageRecorder messages;
    RecordingWavePlayer sounds;

private:
    class WindowReadings;
    void RunDue();
    // The next scripted action due at the session time, taken off the script.
    std::function<void()> TakeDue(int64_t now);
    // A clock reading of the window's thread: the session clock and whether the run
    // loop runs, for an owner thread's accesses, and the safety limit.
    void NoteWindowReading(int64_t count);
    // Queues the calls asked for the window's thread with Qt, on that thread.
    void QueueWindowCalls();

    TempProgramFolder folder_;
    std::unique_ptr<SteppingClock> clock_;
    std::unique_ptr<WindowReadings> windowReadings_;
    const std::thread::id windowThread_ = std::this_thread::get_id();
    // The session ms of the window thread's last clock reading while the run loop
    // runs; kLoopNotRunning otherwise.
    static constexpr int64_t kLoopNotRunning = INT64_MIN;
    std::atomic<int64_t> windowLoopMs_{kLoopNotRunning};
    std::unique_ptr<SimulatedPciCard> pci_;
    std::unique_ptr<SimulatedIsaBoard> isa_;
    std::unique_ptr<SimulatedUsbModule> usb_;
    SimulatedLanes* lanes_ = nullptr;
    std::unique_ptr<Race> race_;
    // The script and the action at every access, shared with an owner thread.
    std::mutex scriptLock_;
    std::multimap<int64_t, std::function<void()>> script_;
    std::shared_ptr<const std::function<void()>> everyAccess_;
    // The calls asked for the window's thread, not yet queued there.
    std::vector<std::function<void()>> windowCalls_;
    std::atomic<bool> windowCallsAsked_{false};
    int64_t safetyLimitMs_ = 3'600'000;
    bool safetyLimitHit_ = false;
};
