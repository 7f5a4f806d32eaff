// The priority of the threads that own a board or the USB module while a session runs
// (track/board_owner.h, track/usb_owner.h), and what the director is told of it.
#pragma once

#include "platform/priority.h"
#include "platform/realtime_kit.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

// The owner thread's priority, taken as it starts: nice -10, as the run loop takes,
// and SCHED_FIFO at kOwnerRealTimePriority where the system grants it. Where the
// system refuses, the desktop's real-time service is asked without waiting: it raises
// the thread when it answers (and where it refuses, nice -10 is asked of it where the
// system refused that too). Real-time only on the machine's clock: on a clock a test
// moves by hand the owner cannot sleep between its reads, and a real-time thread that
// does not sleep freezes a core. Returns the ask made of the service (none: nothing
// asked), to be withdrawn as the thread ends; what it brings is noted for
// LastOwnerPriority. Before that it brings kOwnerStackTouched bytes of the thread's
// stack into memory. (A thread of a benchmark's own; the owners' threads are kept,
// StartOwnerThread.)
RealtimeKitTicket TakeOwnerPriority();
inline constexpr std::size_t kOwnerStackTouched = 128 * 1024;

// An owner's run on the lap-timing thread StartOwnerThread handed it to: join waits
// until the run has returned.
class OwnerThread {
public:
    OwnerThread() = default;
    explicit OwnerThread(std::function<void()> join) : join_(std::move(join)) {}
    bool joinable() const { return bool(join_); }
    void join();

private:
    std::function<void()> join_;
};

// Runs an owner under the name on a lap-timing thread, which has taken the owner's
// priority before the run begins. The thread is kept between sessions where the
// desktop's service raised it, or its answer is still out, so that the grant stays for
// every later session of the program start, from its start on, and the service is
// asked once: a kept thread waits asleep (under the name "lap timing") for the next
// owner. A kept thread the system stepped down from the service's grant stays at the
// normal class and is not raised again (under the service's hard limit a second run
// that long ends the program). Elsewhere (the system's own SCHED_FIFO, a refusal, no
// service) each owner's thread takes its priority afresh as it always did. Returns as
// soon as the thread has taken the system's part and made its ask, never waiting for
// the service's answer.
OwnerThread StartOwnerThread(const char* name, std::function<void()> run);

// What the lap timing has now: the owner that runs, or else the thread kept for the
// next session; where none is kept, what the last owner had. Limits or RealtimeKit
// once it runs at a real-time class, None while it does not (also while the service's
// answer is still out). Nothing before any owner or probe has asked, and on a clock
// that cannot sleep. Never waits.
std::optional<PriorityGrant> LastOwnerPriority();
// Why the lap timing has no real-time priority, where that is known: the service's
// answer is still out or never came (no reply), the service is not running (no bus, or
// nobody owns its name on the bus), the service said no, the owner was stepped down
// for the kernel's warning while it ran (NoteOwnerDemoted), or its class was set back
// to the normal one from outside the program while it had it (the system's, or the
// service's own watchdog).
enum class OwnerPriorityLack { Unknown, NotAnswered, Refused, SteppedDown, NotRunning, TakenBack };
OwnerPriorityLack LastOwnerPriorityLack();
// Real-time grants noted since the program (or the test) started, for the lap timing's
// threads and the probe: one more each time one is raised.
uint64_t OwnerGrants();
// Asks of the service made for the lap timing's threads since the program started.
uint64_t OwnerAsks();
// Whether an owner, or the probe of FindOwnerPriority, has run at a real-time class
// since the program (or the test) started.
bool OwnerHadRealTime();
// The scheduling class the last owner was given: SCHED_FIFO by the system,
// RealtimeKit's own (SCHED_RR) by the service, SCHED_OTHER where none.
int LastOwnerPolicy();
// Whether the service's answer to the last owner's (or the probe's) ask is still out.
bool OwnerPriorityAnswerOut();
// What the next session's owner will have, found before it runs: the thread kept for
// it (one that lacks the priority and may have it asks again), or before anything was
// asked a thread started here that asks as an owner does (kept where the service
// raises it or its answer is still out). Waits for the answer at most what is left of
// the service's budget (platform/realtime_kit.h); OwnerPriorityAnswerOut says when it
// did not come in time. LastOwnerPriority where no thread is kept, or an owner runs.
std::optional<PriorityGrant> FindOwnerPriority();
// An owner thread that ran at a real-time class and was stepped down to its normal
// class while it ran (the kernel's warning that it held the processor too long,
// SIGXCPU): noted from the owner thread itself, so LastOwnerPriority says None from
// then on. OwnerDemotions counts them since the program (or the test) started.
void NoteOwnerDemoted();
uint64_t OwnerDemotions();

// How an owner thread keeps its runs on the processor short, and hears the kernel's
// warning. However long the board's accesses take and however many asks wait, the
// owner gives up the processor at least once every few milliseconds: once a run has
// lasted kRunMostNanos of the clock it rests (a sleep no ask cuts short) before it
// serves more; an asker then waits a little longer. A thread at a real-time class that
// never blocks is stopped by the kernel, the whole program with it. On a clock that
// cannot sleep (a test's) no run is long and nothing rests: the owner behaves as it
// always did there. Begin, then the rest on the owner thread; Sleeps and
// LongestAwakeNanos for any thread.
class OwnerPacer {
public:
    // The most an owner runs without sleeping before it rests, and the least it rests.
    static constexpr int64_t kRunMostNanos = 1'000'000;
    static constexpr int64_t kRestNanos = 100'000;

    OwnerPacer();
    OwnerPacer(const OwnerPacer&) = delete;
    OwnerPacer& operator=(const OwnerPacer&) = delete;

    // On the owner thread, as its loop begins: its first run begins now.
    void Begin();
    bool ClockSleeps() const { return sleeps_; }
    // Whether the run since the thread last slept has lasted kRunMostNanos.
    bool Long(int64_t now) const { return sleeps_ && now - awake_ >= most_; }
    // The thread slept from `from` (its run's end) to `to`: a new run begins.
    void Slept(int64_t from, int64_t to);
    // Sleeps until the count (kRestNanos from now at the least), whatever is asked
    // meanwhile: the run ends.
    void Rest(int64_t until);
    // For a thread that may block unseen, in a device's system calls: whether it did
    // since the run began (a new run then begins now). A system call.
    bool BlockedUnseen(int64_t now);
    // Each turn: a step down to the normal class for the kernel's warning is noted
    // (NoteOwnerDemoted), and where the system refuses nice -10 the service is asked.
    void HeedWarning()
    {
        if (warning_.SteppedDown())
            SteppedDown();
    }

    // Sleeps (the processor given up) since the owner began, and the longest run
    // without one, on the clock (the machine may have held the thread meanwhile).
    uint64_t Sleeps() const { return count_.load(std::memory_order_relaxed); }
    int64_t LongestAwakeNanos() const;
    // Tests and benchmarks: owners begun from now on also measure their runs on the
    // thread's own processor clock, as the kernel counts a real-time thread's run (a
    // system call at each sleep, so the program does not); -1 where not measured.
    static void MeasureProcessorTime(bool on);
    int64_t LongestAwakeProcessorNanos() const { return longestCpu_.load(std::memory_order_relaxed); }

private:
    void SteppedDown();
    const bool sleeps_;
    const int64_t most_;
    const int64_t rest_;
    int64_t awake_ = 0;
    long switches_ = 0;
    bool cpu_ = false;
    int64_t cpuAwake_ = 0;
    RealTimeRunWarning warning_;
    std::atomic<uint64_t> count_{0};
    std::atomic<int64_t> longest_{0};
    std::atomic<int64_t> longestCpu_{-1};
};

// Tests: what LastOwnerPriority says from now on (nothing: found afresh, no owner has
// had real-time priority, and the kept threads end), whether the answer is still out,
// and why there is none.
void SetLastOwnerPriority(std::optional<PriorityGrant> grant, bool answerOut = false,
                          OwnerPriorityLack lack = OwnerPriorityLack::Unknown);
