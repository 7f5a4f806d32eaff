// The desktop's real-time service, RealtimeKit (org.freedesktop.RealtimeKit1 on the
// system bus): on a desktop it raises a thread of an ordinary user's program to a
// real-time class or a lower nice value where the system's limits refuse the program
// itself, as it does for audio servers. It decides by the D-Bus sender's process, so a
// thread can only be one of this process's own.
//
// Every ask waits at most kRealtimeKitWaitMs for all its answers together: a bus or a
// service that is absent answers at once, a slow one is given up. The asks are made
// before a race, never while one runs.
#pragma once

#include <sys/types.h>

enum class RealtimeKitAnswer {
    Granted,
    Refused,  // the service answered no (its policy, its limits, or the request's)
    Absent,   // no bus, no service on it, or no answer in time
};

// The longest an ask waits for the service's answers.
inline constexpr int kRealtimeKitWaitMs = 150;

// SCHED_FIFO at the priority for the thread (a thread id of this process). The
// service requires the process to have a hard RLIMIT_RTTIME no larger than its own
// figure: the ask lowers it to that first (a thread that runs that long on the
// processor without sleeping is stopped by the kernel, as on any such desktop). A
// priority above the service's highest is asked at its highest.
RealtimeKitAnswer AskRealtimeKitRealTime(pid_t thread, int priority);

// The nice value for the thread; one below the service's lowest is asked at its
// lowest.
RealtimeKitAnswer AskRealtimeKitHighPriority(pid_t thread, int nice);

// The calling thread's id, as the service names threads.
pid_t ThisThreadId();

class QString;
// Tests: the bus the asks go to, by its address (empty: the system bus again).
void SetRealtimeKitBus(const QString& address);
