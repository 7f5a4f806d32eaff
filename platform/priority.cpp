#include "platform/priority.h"

#include <cerrno>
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
