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
