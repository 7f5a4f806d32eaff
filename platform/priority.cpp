#include "platform/priority.h"

#include "platform/realtime_kit.h"

#include <atomic>
#include <cerrno>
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
// Set on a thread that the service gave nice -10 until it drops back.
thread_local bool t_highByService = false;
}  // namespace

bool SetProcessPriorityClass(int priorityClass)
{
    const bool high = priorityClass == kHighPriorityClass;
    if (!high)
        t_highByService = false;
    return setpriority(PRIO_PROCESS, 0, high ? kHighNice : g_startNice) == 0;
}

bool HighPriorityClassHeldByService()
{
    return t_highByService;
}

bool SetThreadRealTime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

namespace {
// What the service said before: once absent, or once it refused a kind of ask, it is
// not asked again while the program runs (each ask can cost a wait).
std::atomic<bool> g_serviceAbsent{false};
std::atomic<bool> g_realTimeRefused{false};
std::atomic<bool> g_highRefused{false};

// Asks the service unless it said before that it will not answer; notes what it says.
template <class Ask>
PriorityGrant AskService(std::atomic<bool>& refusedBefore, Ask ask)
{
    if (g_serviceAbsent.load() || refusedBefore.load())
        return PriorityGrant::None;
    switch (ask()) {
    case RealtimeKitAnswer::Granted:
        return PriorityGrant::RealtimeKit;
    case RealtimeKitAnswer::Refused:
        refusedBefore.store(true);
        return PriorityGrant::None;
    case RealtimeKitAnswer::Absent:
        g_serviceAbsent.store(true);
        return PriorityGrant::None;
    }
    return PriorityGrant::None;
}
}  // namespace

PriorityGrant TakeThreadRealTime(int priority)
{
    if (SetThreadRealTime(priority))
        return PriorityGrant::Limits;
    const PriorityGrant grant = AskService(g_realTimeRefused, [&] {
        return AskRealtimeKitRealTime(ThisThreadId(), priority);
    });
    // What the thread runs at decides, whatever the answer said.
    return grant == PriorityGrant::RealtimeKit && ThreadRealTime() ? grant : PriorityGrant::None;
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
    const PriorityGrant grant = AskService(g_highRefused, [] {
        return AskRealtimeKitHighPriority(ThisThreadId(), kHighNice);
    });
    if (grant != PriorityGrant::RealtimeKit || ReadNice() >= now)
        return PriorityGrant::None;
    t_highByService = true;
    return grant;
}

void ForgetRealtimeKitAnswers()
{
    g_serviceAbsent.store(false);
    g_realTimeRefused.store(false);
    g_highRefused.store(false);
}

bool ThreadRealTime()
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return false;
    // A class the desktop's service set carries its reset-on-fork flag.
    policy &= ~SCHED_RESET_ON_FORK;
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
