#include "platform/priority.h"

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

bool SetProcessPriorityClass(int priorityClass)
{
    const int nice = priorityClass == kHighPriorityClass ? -10 : g_startNice;
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}

bool SetThreadRealTime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

bool ThreadRealTime()
{
    int policy = 0;
    sched_param param{};
    return pthread_getschedparam(pthread_self(), &policy, &param) == 0 &&
           (policy == SCHED_FIFO || policy == SCHED_RR);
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
