// A thread that does nothing but sleep to absolute times every 0.25 ms (the board
// owner's read period) and notes how late each wake-up comes: the machine's floor
// under the owner's read gaps, for bench/sleep_floor_bench alone and beside the race
// window in bench/crossing_stamp_bench.
//
// Its line: "<tag> <rt> <wakes> <late over 1 ms> <p99 ms> <p99.9 ms> <max ms>
// <stamp p99.9 ms> <longest gap ms> <gaps over 2 ms> <gaps over 5 ms> <seconds>".
//
// The stamp p99.9 is the floor in the measure of a stamp: a crossing comes at a moment
// of its own, not at a wake-up, and is stamped at the first wake after it, so a long
// gap between two wakes delays every crossing inside it. Counted over time (a crossing
// at a random moment), 0.1% of crossings wait longer than that for a thread that did
// nothing but wake here; the p99.9 of the wakes counts each long gap once however long
// it lasts. The longest gap between two wake-ups, and how many were over 2 and over
// 5 ms, compare with the owner's gaps between two reads of the board.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

class SleepFloor {
public:
    static constexpr int64_t kPeriodNanos = 250'000;

    static int64_t Now()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }

    // Room for the wake-ups of this many seconds, touched now: the sleeper then
    // allocates nothing while it measures.
    explicit SleepFloor(double seconds)
    {
        const std::size_t wakes = std::size_t(seconds * double(1'000'000'000 / kPeriodNanos)) + 16;
        late_.resize(wakes);
        late_.clear();
        gaps_.resize(wakes);
        gaps_.clear();
    }

    // Sleeps to each due time until keepGoing() is false at a wake-up (or the room
    // made is full), noting each wake-up; a wake-up later than a whole period goes
    // on from now, as the owner does.
    template <class KeepGoing>
    void Run(KeepGoing&& keepGoing)
    {
        int64_t due = Now();
        int64_t woke = due;
        start_ = due;
        while (late_.size() < late_.capacity()) {
            due += kPeriodNanos;
            const timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
            }
            const int64_t now = Now();
            late_.push_back(now - due);
            gaps_.push_back(now - woke);
            woke = now;
            end_ = now;
            if (now - due >= kPeriodNanos)
                due = now;
            if (!keepGoing())
                break;
        }
    }

    // The line of the figures, tagged; rt names the priority the sleeper had.
    std::string Line(const char* tag, const char* rt)
    {
        std::vector<int64_t>& late = late_;
        if (late.empty())
            late.push_back(0);
        // The wait v that crossings at random moments exceed 0.1% of the time: a gap g
        // holds max(0, g - v) of such time. That share falls as v grows, so halve the
        // range.
        int64_t total = 0;
        for (int64_t g : gaps_)
            total += g;
        int64_t low = 0;
        int64_t high = gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end());
        const int64_t longestGap = high;
        while (high - low > 1000) {
            const int64_t v = low + (high - low) / 2;
            int64_t beyond = 0;
            for (int64_t g : gaps_)
                beyond += std::max<int64_t>(0, g - v);
            if (double(beyond) > 0.001 * double(total))
                low = v;
            else
                high = v;
        }
        std::sort(late.begin(), late.end());
        const auto at = [&late](double q) {
            return late[std::min(late.size() - 1, std::size_t(q * double(late.size())))];
        };
        const auto over = std::count_if(late.begin(), late.end(), [](int64_t l) { return l > 1'000'000; });
        const auto gapsOver = [this](int64_t nanos) {
            return static_cast<long long>(
                std::count_if(gaps_.begin(), gaps_.end(), [nanos](int64_t g) { return g > nanos; }));
        };
        char line[256];
        std::snprintf(line, sizeof line, "%s %s %zu %lld %.3f %.3f %.3f %.3f %.3f %lld %lld %.1f", tag, rt,
                      gaps_.size(), static_cast<long long>(over), Ms(at(0.99)), Ms(at(0.999)), Ms(late.back()),
                      Ms(high), Ms(longestGap), gapsOver(2'000'000), gapsOver(5'000'000),
                      double(end_ - start_) / 1e9);
        return line;
    }

private:
    static double Ms(int64_t nanos) { return double(nanos) / 1e6; }

    std::vector<int64_t> late_;  // how late each wake-up came
    std::vector<int64_t> gaps_;  // between two wake-ups
    int64_t start_ = 0;
    int64_t end_ = 0;
};
