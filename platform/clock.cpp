#include "platform/clock.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

int64_t MonotonicClock::Counter() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t MonotonicClock::SuspendedCount() const
{
    timespec boot{};
    timespec mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (int64_t(boot.tv_sec) - int64_t(mono.tv_sec)) * 1'000'000'000 + (boot.tv_nsec - mono.tv_nsec);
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

namespace {
timespec MonotonicAt(int64_t count)
{
    timespec ts{};
    ts.tv_sec = time_t(count / 1'000'000'000);
    ts.tv_nsec = long(count % 1'000'000'000);
    return ts;
}
}  // namespace

void SleepUntilCount(int64_t count)
{
    ClockSource& clock = Clock();
    if (!clock.Sleeps())
        return;
    // The machine's clock counts CLOCK_MONOTONIC nanoseconds: sleep to that time.
    const timespec at = MonotonicAt(count);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void ClockWake::Wake()
{
    // Only the first wake after a sleep reaches the kernel.
    if (woken_.exchange(1, std::memory_order_release) == 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&woken_), FUTEX_WAKE_PRIVATE, INT_MAX,
                nullptr, nullptr, 0);
}

bool ClockWake::SleepUntil(int64_t count, bool* slept)
{
    ClockSource& clock = Clock();
    if (slept)
        *slept = false;
    for (;;) {
        if (woken_.exchange(0, std::memory_order_acquire) != 0)
            return true;
        if (!clock.Sleeps() || clock.Counter() >= count)
            return false;
        // Sleeps while woken_ is still 0, to the absolute time on CLOCK_MONOTONIC; a
        // Wake between the look above and this call makes it return at once.
        const timespec at = MonotonicAt(count);
        const long result = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&woken_),
                                    FUTEX_WAIT_BITSET_PRIVATE, 0u, &at, nullptr, FUTEX_BITSET_MATCH_ANY);
        if (slept && (result == 0 || errno != EAGAIN))
            *slept = true;
    }
}
