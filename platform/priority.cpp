#include "platform/priority.h"

#include "platform/realtime_kit.h"

#include <cerrno>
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

bool SetThreadRealTime(int priority)
{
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
