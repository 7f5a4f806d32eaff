#include "platform/priority.h"

#include "platform/realtime_kit.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace {
int ReadNice()
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? value : 0;
}

// Taken once, before this layer ever changes it.
int g_startNice = ReadNice();
}  // namespace

int StartNiceValue()
{
    return g_startNice;
}

namespace {
constexpr int kHighNice = -10;

// The nice -10 a thread asked the desktop's service for (one thread at a time: the
// run loop's). Each ask and each drop back to the normal class starts a new turn, so a
// grant that answers an earlier turn is known for a late one.
enum class Hold { None, Asked, Held };
std::mutex g_holdMutex;
pid_t g_holdThread = 0;
uint64_t g_holdTurn = 0;
Hold g_hold = Hold::None;
}  // namespace

bool SetProcessPriorityClass(int priorityClass)
{
    const bool high = priorityClass == kHighPriorityClass;
    if (high)
        return setpriority(PRIO_PROCESS, 0, kHighNice) == 0;
    // The drop and the end of the hold together: a grant of the service that comes
    // after them finds the turn over and is undone.
    std::lock_guard lock(g_holdMutex);
    if (g_holdThread == ThisThreadId()) {
        ++g_holdTurn;
        g_hold = Hold::None;
    }
    return setpriority(PRIO_PROCESS, 0, g_startNice) == 0;
}

bool HighPriorityClassHeldByService()
{
    std::lock_guard lock(g_holdMutex);
    return g_holdThread == ThisThreadId() && g_hold != Hold::None;
}

namespace {
// SIGXCPU taken, and of them those that landed on a thread not at a real-time class.
std::atomic<uint64_t> g_runWarnings{0};
std::atomic<uint64_t> g_warningsElsewhere{0};
// Set by the handler on the thread it stepped down. Initial-exec: the handler reaches
// it without the dynamic loader (no allocation in a signal handler).
__thread volatile sig_atomic_t t_steppedDown __attribute__((tls_model("initial-exec"))) = 0;

// The soft RLIMIT_RTTIME back at the warning's figure (the kernel raised it by a second
// as it warned), never above the hard limit. System calls only: safe in the handler.
void ArmSoftLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return;
    rlim_t soft = rlim_t(kRealTimeRunWarnUsec);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < soft)
        soft = limit.rlim_max;
    if (limit.rlim_cur == soft)
        return;
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_RTTIME, &limit);
}

bool RealTimePolicy(int policy)
{
    policy &= ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

// The calling thread, at the scheduling class given, to SCHED_OTHER at nice -10 where
// the system allows it. The reset-on-fork flag stays as it was (the desktop's service
// sets it, and only a privileged thread may clear it). System calls only (glibc's
// plain wrappers; on Linux they act on the calling thread alone).
void StepThisThreadDown(int policy)
{
    const sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER | (policy & SCHED_RESET_ON_FORK), &normal);
    setpriority(PRIO_PROCESS, 0, kHighNice);
}

void OnRunWarning(int)
{
    const int saved = errno;
    g_runWarnings.fetch_add(1, std::memory_order_relaxed);
    const int policy = sched_getscheduler(0);
    if (RealTimePolicy(policy)) {
        StepThisThreadDown(policy);
        t_steppedDown = 1;
    } else {
        g_warningsElsewhere.fetch_add(1, std::memory_order_release);
    }
    ArmSoftLimit();
    errno = saved;
}

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the handler needs lock-free counters");

// Whether the handler is in place: only then is the soft limit lowered (SIGXCPU's
// default action ends the program, with a core dump).
bool InstallWarningHandler()
{
    struct sigaction before{};
    if (sigaction(SIGXCPU, nullptr, &before) != 0)
        return false;
    // Ignored as the program started (a parent's choice, kept across exec): it stays so.
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
        return false;
    struct sigaction action{};
    action.sa_handler = OnRunWarning;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGXCPU, &action, nullptr) == 0;
}
}  // namespace

void ArmRealTimeRunWarning()
{
    static const bool handled = InstallWarningHandler();
    if (handled)
        ArmSoftLimit();
}

uint64_t RealTimeRunWarnings()
{
    return g_runWarnings.load(std::memory_order_relaxed);
}

RealTimeRunWarning::RealTimeRunWarning()
    : elsewhereSeen_(g_warningsElsewhere.load(std::memory_order_acquire))
{
    t_steppedDown = 0;
}

bool RealTimeRunWarning::SteppedDown()
{
    if (t_steppedDown) {
        t_steppedDown = 0;
        return true;
    }
    const uint64_t elsewhere = g_warningsElsewhere.load(std::memory_order_relaxed);
    if (elsewhere == elsewhereSeen_)
        return false;
    elsewhereSeen_ = elsewhere;
    const int policy = sched_getscheduler(0);
    if (!RealTimePolicy(policy))
        return false;
    StepThisThreadDown(policy);
    return true;
}

bool SetThreadRealTime(int priority)
{
    ArmRealTimeRunWarning();
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

PriorityGrant TakeThreadRealTime(int priority)
{
    if (SetThreadRealTime(priority))
        return PriorityGrant::Limits;
    const RealtimeKitAnswer answer =
        AskRealtimeKit(RealtimeKitKind::RealTime, ThisThreadId(), priority)->WaitForAnswer();
    // What the thread runs at decides, whatever the answer said.
    return answer == RealtimeKitAnswer::Granted && ThreadRealTime() ? PriorityGrant::RealtimeKit
                                                                    : PriorityGrant::None;
}

PriorityGrant PrepareHighPriorityClass()
{
    const int now = ReadNice();
    if (now <= kHighNice)
        return PriorityGrant::Limits;
    // A probe the system can take back: raising the value again is always allowed.
    if (setpriority(PRIO_PROCESS, 0, kHighNice) == 0) {
        setpriority(PRIO_PROCESS, 0, now);
        return PriorityGrant::Limits;
    }
    const pid_t thread = ThisThreadId();
    uint64_t turn = 0;
    {
        std::lock_guard lock(g_holdMutex);
        g_holdThread = thread;
        turn = ++g_holdTurn;
        g_hold = Hold::Asked;
    }
    AskRealtimeKit(RealtimeKitKind::Nice, thread, kHighNice, [thread, turn](RealtimeKitAsk&, RealtimeKitAnswer answer) {
        std::lock_guard lock(g_holdMutex);
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(thread));
        const bool granted = answer == RealtimeKitAnswer::Granted && errno == 0 && nice <= kHighNice;
        if (g_holdThread == thread && g_holdTurn == turn) {
            g_hold = granted ? Hold::Held : Hold::None;
            return;
        }
        // The thread dropped back before the answer came: it runs at its normal class.
        if (granted)
            setpriority(PRIO_PROCESS, id_t(thread), g_startNice);
    });
    return PriorityGrant::None;
}

void ForgetRealtimeKitAnswers()
{
    ResetRealtimeKit();
    std::lock_guard lock(g_holdMutex);
    g_holdThread = 0;
    ++g_holdTurn;
    g_hold = Hold::None;
}

int ThreadPolicy(pid_t thread)
{
    const int policy = sched_getscheduler(thread);
    return policy < 0 ? SCHED_OTHER : policy & ~SCHED_RESET_ON_FORK;
}

const char* PolicyName(int policy)
{
    switch (policy) {
    case SCHED_FIFO:
        return "fifo";
    case SCHED_RR:
        return "rr";
    default:
        return "other";
    }
}

bool ThreadRealTime()
{
    const int policy = ThreadPolicy(0);
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

namespace {
// Writes one byte in each page of a frame of the size, below the caller's: the pages
// of the stack that deep are in memory afterwards.
[[gnu::noinline]] void WriteStackPages(std::size_t bytes)
{
    constexpr std::size_t kPage = 4096;
    volatile char* frame = static_cast<volatile char*>(__builtin_alloca(bytes));
    for (std::size_t at = 0; at < bytes; at += kPage)
        frame[at] = 0;
}
}  // namespace

void TouchThreadStack(std::size_t bytes)
{
    WriteStackPages(bytes);
}

void NameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}
