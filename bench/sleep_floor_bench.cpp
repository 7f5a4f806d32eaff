// The machine's own floor under the board owner's read gaps: a thread that does
// nothing but sleep to absolute times every 0.25 ms (the owner's read period), at the
// priority the owner takes (SCHED_FIFO where granted, else nice -10), and measures how
// late each wake-up comes. A real-time thread preempts every ordinary thread on its
// core, so what is left is what the kernel, or a virtual machine's host, takes from
// it: a stamp of the owner cannot be closer than this.
//
//   sleep_floor_bench [seconds]    (default 30; taskset pins it like the program)
//
// Prints one line: "floor <rt> <wakes> <late over 1 ms> <p99 ms> <p99.9 ms> <max ms>
// <stamp p99.9 ms> <longest gap ms> <gaps over 2 ms> <gaps over 5 ms>".
//
// The stamp p99.9 is the floor in the measure of a stamp: a crossing comes at a moment
// of its own, not at a wake-up, and is stamped at the first wake after it, so a long
// gap between two wakes delays every crossing inside it. Counted over time (a crossing
// at a random moment), 0.1% of crossings wait longer than that for a thread that did
// nothing but wake here; the p99.9 of the wakes counts each long gap once however long
// it lasts. The longest gap between two wake-ups, and how many were over 2 and over
// 5 ms, compare with the owner's gaps between two reads of the board.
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
    std::vector<int64_t> gaps;  // between two wake-ups
    late.reserve(std::size_t(seconds) * (1'000'000'000 / kPeriodNanos) + 16);
    gaps.reserve(late.capacity());
    int64_t due = Now();
    int64_t woke = due;
    const int64_t end = due + int64_t(seconds) * 1'000'000'000;
    while (due < end) {
        due += kPeriodNanos;
        const timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        const int64_t now = Now();
        late.push_back(now - due);
        gaps.push_back(now - woke);
        woke = now;
        // A wake-up later than a whole period goes on from now, as the owner does.
        if (now - due >= kPeriodNanos)
            due = now;
    }
    // The wait v that crossings at random moments exceed 0.1% of the time: a gap g holds
    // max(0, g - v) of such time. That share falls as v grows, so halve the range.
    int64_t total = 0;
    for (int64_t g : gaps)
        total += g;
    int64_t low = 0;
    int64_t high = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    while (high - low > 1000) {
        const int64_t v = low + (high - low) / 2;
        int64_t beyond = 0;
        for (int64_t g : gaps)
            beyond += std::max<int64_t>(0, g - v);
        if (double(beyond) > 0.001 * double(total))
            low = v;
        else
            high = v;
    }
    std::sort(late.begin(), late.end());
    const auto at = [&late](double q) { return late[std::min(late.size() - 1, std::size_t(q * double(late.size())))]; };
    const auto over = std::count_if(late.begin(), late.end(), [](int64_t l) { return l > 1'000'000; });
    const int64_t longestGap = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    const auto gapsOver = [&gaps](int64_t nanos) {
        return static_cast<long long>(std::count_if(gaps.begin(), gaps.end(), [nanos](int64_t g) { return g > nanos; }));
    };
    std::printf("floor %s %zu %lld %.3f %.3f %.3f %.3f %.3f %lld %lld\n", realTime ? "fifo" : "nice", late.size(),
                static_cast<long long>(over), Ms(at(0.99)), Ms(at(0.999)), Ms(late.back()), Ms(high),
                Ms(longestGap), gapsOver(2'000'000), gapsOver(5'000'000));
    return 0;
}
