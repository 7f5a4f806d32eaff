// The desktop's real-time service, RealtimeKit (org.freedesktop.RealtimeKit1 on the
// system bus): on a desktop it raises a thread of an ordinary user's program to a
// real-time class (SCHED_RR) or a lower nice value where the system's limits refuse the
// program itself, as it does for audio servers. It decides by the D-Bus sender's
// process, so a thread can only be one of this process's own, and it raises the thread
// by its id, from outside the thread.
//
// No asker waits on the service. Every ask is handed to a thread of this layer's own,
// which connects to the bus and asks: the connection is a private one of that thread's
// (libdbus), so a bus that accepts and never answers holds that thread alone, never
// the window, an owner thread or another D-Bus user of the process. An asker that wants
// to know the answer before it goes on waits for it at most what is left of one budget
// for the whole program start (kRealtimeKitBudgetMs); a bus that never answers costs
// that budget once and nothing after it.
//
// What is remembered for the program start: a refusal (of that kind of ask), and a bus
// that refused the connection at once. A service that did not answer in time, or that
// was not on the bus, is asked again by the next ask.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QString;

enum class RealtimeKitAnswer {
    Pending,  // not answered yet
    Granted,
    Refused,  // the service answered no (its policy, its limits, or the request's)
    Absent,   // no answer within kRealtimeKitAnswerMs, or withdrawn
    NotRunning,  // no bus, or no owner of the service's name on it (the bus said so)
};

// What every asker together waits for answers, at most, in one program start.
inline constexpr int kRealtimeKitBudgetMs = 100;
// How long the asking thread waits for one answer of the bus or the service before it
// gives that ask up (nobody else waits for it).
inline constexpr int kRealtimeKitAnswerMs = 25'000;

enum class RealtimeKitKind {
    RealTime,  // a real-time class at the value (a priority)
    Nice,      // the value as the thread's nice value
};

// One ask, shared by its asker and the asking thread.
class RealtimeKitAsk {
public:
    using Answered = std::function<void(RealtimeKitAsk& ask, RealtimeKitAnswer answer)>;

    RealtimeKitAsk(RealtimeKitKind kind, pid_t thread, int value, Answered answered);

    RealtimeKitKind Kind() const { return kind_; }
    pid_t Thread() const { return thread_; }
    int Value() const { return value_; }

    RealtimeKitAnswer Answer() const;
    // Waits for the answer at most what is left of the program start's budget, and
    // takes the time waited from it; the answer then (Pending: still out).
    RealtimeKitAnswer WaitWithinBudget();
    // Waits for the answer however long it takes (a thread of the asker's own that
    // nothing waits on: benchmarks, tests).
    RealtimeKitAnswer WaitForAnswer();

    // The asker no longer wants it (its thread is ending): an ask still waiting its
    // turn is not sent, and what answers later is for nobody.
    void Withdraw();
    bool Withdrawn() const;

    // The asking thread: the answer is in. The answered function runs first, so a
    // waiter that wakes sees what it did.
    void Settle(RealtimeKitAnswer answer);

private:
    const RealtimeKitKind kind_;
    const pid_t thread_;
    const int value_;
    Answered answered_;
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    RealtimeKitAnswer answer_ = RealtimeKitAnswer::Pending;
    bool withdrawn_ = false;
};
using RealtimeKitTicket = std::shared_ptr<RealtimeKitAsk>;

// Hands the ask to the asking thread and returns at once. For RealTime, a priority
// above the service's highest is asked at its highest, and the process's hard
// RLIMIT_RTTIME is lowered to the service's figure first, as it requires (a thread
// that runs that long on the processor without sleeping is stopped by the kernel, as
// on any such desktop), the soft one well below it for the kernel's warning
// (ArmRealTimeRunWarning, platform/priority.h). For Nice, a value below the service's
// lowest is asked at its lowest. `answered` runs on the asking thread as the answer comes (never for an ask
// answered at once from what is remembered: then it runs before this returns).
RealtimeKitTicket AskRealtimeKit(RealtimeKitKind kind, pid_t thread, int value,
                                 RealtimeKitAsk::Answered answered = {});

// The calling thread's id, as the service names threads.
pid_t ThisThreadId();

// Tests: the bus the asks go to, by its address (empty: the system bus again). The
// asking thread of the old bus is left to end by itself; what it had not sent yet is
// answered Absent.
void SetRealtimeKitBus(const QString& address);
// Tests: forgets what the service said and gives the budget back (each test starts as
// a program start does).
void ResetRealtimeKit();
// What the budget has given out so far, in milliseconds.
int RealtimeKitBudgetSpentMs();
