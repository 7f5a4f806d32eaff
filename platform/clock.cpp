#include "platform/clock.h"

#include <ctime>

int64_t MonotonicClock::Counter() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

namespace {
MonotonicClock g_realClock;
ClockSource* g_clock = &g_realClock;
}  // namespace

ClockSource& Clock()
{
    return *g_clock;
}

void SetClock(ClockSource* clock)
{
    g_clock = clock ? clock : &g_realClock;
}
