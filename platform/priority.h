// The process priority classes the run loop asks for: high while it polls the lane
// sensors, normal otherwise. On Linux high is nice -10 and normal is the nice value
// the process started with; a refusal (no permission) is ignored. The window thread
// never takes a real-time class; a board's owner thread may (SetThreadRealTime).
#pragma once

#include <cstddef>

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
// pieces of work: one that spins at this class freezes a core.
bool SetThreadRealTime(int priority);

// Where a thread's raised priority came from.
enum class PriorityGrant {
    None,         // the system and the desktop's service both refused (or had no say)
    Limits,       // the system itself: root, or the limits file's rtprio / nice
    RealtimeKit,  // the desktop's real-time service (platform/realtime_kit.h)
};

// SCHED_FIFO at the priority for the calling thread: of the system first, and where it
// refuses, of RealtimeKit. Call it before a race, never while one runs: the service's
// answer can take up to kRealtimeKitWaitMs. A service found absent or refusing is not
// asked again while the program runs, so that costs one short wait at most.
PriorityGrant TakeThreadRealTime(int priority);

// Before a session's clock runs, on the thread that will call
// SetProcessPriorityClass(kHighPriorityClass) when it starts: where the system refuses
// that thread nice -10, RealtimeKit is asked for it now, and the thread is left there
// (a thread may keep its nice value or raise it, never lower it again by itself), so
// the high class holds once the clock runs and the normal class drops back from it.
// Where the system grants it, nothing changes yet.
PriorityGrant PrepareHighPriorityClass();
// Whether the calling thread holds nice -10 by the service's grant: once it drops back
// to its normal class it cannot take the high one again until the service is asked
// again (SetProcessPriorityClass(kNormalPriorityClass) ends the hold).
bool HighPriorityClassHeldByService();
// Lets the service be asked again (tests: each starts without the program's memory).
void ForgetRealtimeKitAnswers();
// Whether the calling thread runs at a real-time class.
bool ThreadRealTime();

// Brings the calling thread's stack into memory that deep, so that a thread that keeps
// time takes no page fault on its own stack later (a first touch of a page can wait
// for the process's memory map, which any thread of the process may hold).
void TouchThreadStack(std::size_t bytes);
// The name the system shows for the calling thread (at most 15 characters kept):
// what a trace of the machine's threads calls it.
void NameThisThread(const char* name);
