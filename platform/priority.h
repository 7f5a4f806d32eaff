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
// Whether the calling thread runs at a real-time class.
bool ThreadRealTime();

// Brings the calling thread's stack into memory that deep, so that a thread that keeps
// time takes no page fault on its own stack later (a first touch of a page can wait
// for the process's memory map, which any thread of the process may hold).
void TouchThreadStack(std::size_t bytes);
// The name the system shows for the calling thread (at most 15 characters kept):
// what a trace of the machine's threads calls it.
void NameThisThread(const char* name);
