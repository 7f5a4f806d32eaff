// The process priority classes the run loop asks for: high while it polls the lane
// sensors, normal otherwise. On Linux high is nice -10 and normal is the nice value
// the process started with; a refusal (no permission) is ignored. The window thread
// never takes a real-time class; a board's owner thread may (SetThreadRealTime).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

inline constexpr int kHighPriorityClass = 128;
inline constexpr int kNormalPriorityClass = 32;

// Sets the class; true when the system accepted it.
bool SetProcessPriorityClass(int priorityClass);
// The nice value the process started with (read at the first call of this layer).
int StartNiceValue();

// The real-time priority a board's owner thread asks for: SCHED_FIFO, low among
// real-time threads (below the kernel's interrupt threads at 50), and within the
// rtprio limit that limits/95-kestrun.conf gives the group kestrun.
inline constexpr int kOwnerRealTimePriority = 20;

// Asks SCHED_FIFO at the priority for the calling thread only; true when the system
// granted it. Refused (no CAP_SYS_NICE and no rtprio limit that high), the thread
// keeps its policy and nice value. A thread that takes it must sleep between its
// pieces of work: one that spins at this class freezes a core. The kernel's warning
// is armed first (ArmRealTimeRunWarning).
bool SetThreadRealTime(int priority);

// The kernel's warning to a thread that runs at a real-time class too long without
// blocking: at the process's soft RLIMIT_RTTIME the kernel sends SIGXCPU (and raises
// the soft limit by a second), at the hard one SIGKILL, which ends the program and the
// race with it. The soft limit is set well below any hard one, so that the warning
// always comes first: the handler steps the thread it lands on down to SCHED_OTHER at
// nice -10 (the kernel sends it to the thread that ran too long, unless that thread
// blocks SIGXCPU) and arms the soft limit again. The process's threads that may run
// at a real-time class look now and then (RealTimeRunWarning) and note it.
inline constexpr int64_t kRealTimeRunWarnUsec = 50'000;
// Installs the handler (once; a SIGXCPU the program was started to ignore stays
// ignored, and then nothing is lowered) and lowers the soft RLIMIT_RTTIME to
// kRealTimeRunWarnUsec, the hard limit unchanged. Where the system's own real-time
// class is granted there is no hard limit (the kernel's default): the warning alone
// then steps a thread that runs away down instead of leaving it to hold its core.
// Called before a thread of the process takes a real-time class, and again after the
// hard limit is lowered; never undone.
void ArmRealTimeRunWarning();
// SIGXCPU warnings taken since the program started.
uint64_t RealTimeRunWarnings();

// What a thread that may run at a real-time class learns of the warning, made on that
// thread. SteppedDown is cheap (for every turn of a loop): true once after the
// handler stepped this thread down, or after a warning that landed on a thread not at
// a real-time class while this one still runs at one (then it steps itself down here).
class RealTimeRunWarning {
public:
    RealTimeRunWarning();
    bool SteppedDown();

private:
    uint64_t elsewhereSeen_;
};

// Where a thread's raised priority came from.
enum class PriorityGrant {
    None,         // the system and the desktop's service both refused (or had no say)
    Limits,       // the system itself: root, or the limits file's rtprio / nice
    RealtimeKit,  // the desktop's real-time service (platform/realtime_kit.h)
};

// SCHED_FIFO at the priority for the calling thread: of the system first, and where it
// refuses, RealtimeKit's real-time class, waiting for the service's answer however long
// it takes. Only for a thread of a benchmark's or a test's own that nothing waits on:
// an owner thread asks without waiting (track/board_owner.h).
PriorityGrant TakeThreadRealTime(int priority);

// Before a session's clock runs, on the thread that will call
// SetProcessPriorityClass(kHighPriorityClass) when it starts: where the system refuses
// that thread nice -10, RealtimeKit is asked for it now, without waiting: the service
// raises the thread when it answers, and the thread is left there (a thread may keep
// its nice value or raise it, never lower it again by itself), so the high class holds
// once the clock runs and the normal class drops back from it. Limits where the
// system grants it (nothing changes yet), else None.
PriorityGrant PrepareHighPriorityClass();
// Whether the calling thread holds nice -10 by the service's grant, or has asked the
// service for it and not been refused: once it drops back to its normal class
// (SetProcessPriorityClass(kNormalPriorityClass) ends the hold) it cannot take the high
// one again until the service is asked again. A grant that comes after the drop is
// undone as it comes.
bool HighPriorityClassHeldByService();
// Lets the service be asked again and gives its waiting budget back (tests: each
// starts as a program start does).
void ForgetRealtimeKitAnswers();
// Whether the calling thread runs at a real-time class.
bool ThreadRealTime();
// The scheduling class of a thread of this process, by its id, without the
// reset-on-fork flag the desktop's service sets (SCHED_OTHER where it cannot be read).
int ThreadPolicy(pid_t thread);
// "fifo", "rr" or "other", as the benchmarks' tables say it.
const char* PolicyName(int policy);

// Brings the calling thread's stack into memory that deep, so that a thread that keeps
// time takes no page fault on its own stack later (a first touch of a page can wait
// for the process's memory map, which any thread of the process may hold).
void TouchThreadStack(std::size_t bytes);
// The name the system shows for the calling thread (at most 15 characters kept):
// what a trace of the machine's threads calls it.
void NameThisThread(const char* name);
