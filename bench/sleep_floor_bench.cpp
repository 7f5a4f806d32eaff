// The machine's own floor under the board owner's read gaps: a thread that does
// nothing but sleep to absolute times every 0.25 ms (the owner's read period), at the
// priority the owner takes (SCHED_FIFO where granted, else nice -10), and measures how
// late each wake-up comes. A real-time thread preempts every ordinary thread on its
// core, so what is left is what the kernel, or a virtual machine's host, takes from
// it: a stamp of the owner cannot be closer than this.
//
//   sleep_floor_bench [seconds]    (default 30; taskset pins it like the program)
//
// Prints one line: "floor <rt> <wakes> <late over 1 ms> <p99 ms> <p99.9 ms> <max ms>".
#include "platform/priority.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int64_t kPeriodNanos = 250'000;

int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double Ms(int64_t nanos)
{
    return double(nanos) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    SetProcessPriorityClass(kHighPriorityClass);
    const bool realTime = SetThreadRealTime(kOwnerRealTimePriority);

    std::vector<int64_t> late;
    late.reserve(std::size_t(seconds) * (1'000'000'000 / kPeriodNanos) + 16);
    int64_t due = Now();
    const int64_t end = due + int64_t(seconds) * 1'000'000'000;
    while (due < end) {
        due += kPeriodNanos;
        const timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        const int64_t now = Now();
        late.push_back(now - due);
        // A wake-up later than a whole period goes on from now, as the owner does.
        if (now - due >= kPeriodNanos)
            due = now;
    }
    std::sort(late.begin(), late.end());
    const auto at = [&late](double q) { return late[std::min(late.size() - 1, std::size_t(q * double(late.size())))]; };
    const auto over = std::count_if(late.begin(), late.end(), [](int64_t l) { return l > 1'000'000; });
    std::printf("floor %s %zu %lld %.3f %.3f %.3f\n", realTime ? "fifo" : "nice", late.size(),
                static_cast<long long>(over), Ms(at(0.99)), Ms(at(0.999)), Ms(late.back()));
    return 0;
}
