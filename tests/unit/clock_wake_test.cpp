// The clock's wake: a sleep another thread cuts short. A wake is never lost, whether
// it comes before the sleep, during it, or between the sleeper's last look and its
// sleep; a lost one would leave the sleeper asleep until its far count, which these
// tests take as failure. Only the outcomes are checked, never how long anything took.
#include "platform/clock.h"
#include "support/manual_clock.h"
#include "track/board_owner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Far enough that a sleep to it only ends by a wake in any run of the tests.
int64_t FarCount()
{
    return Clock().Counter() + int64_t(120) * Clock().Frequency();
}

TEST(ClockWake, AWakeBeforeTheSleepIsKeptForItOnce)
{
    ASSERT_TRUE(Clock().Sleeps()) << "the machine's clock is not installed";
    ClockWake wake;
    wake.Wake();
    wake.Wake();  // a second wake before the sleep is the same wake
    EXPECT_TRUE(wake.SleepUntil(FarCount()));
    // Taken: a sleep to a count already passed ends by the count.
    EXPECT_FALSE(wake.SleepUntil(Clock().Counter() - 1));
}

TEST(ClockWake, AWakeFromAnotherThreadEndsASleep)
{
    ClockWake wake;
    std::atomic<bool> woken{false};
    std::thread sleeper([&] { woken = wake.SleepUntil(FarCount()); });
    wake.Wake();
    sleeper.join();
    EXPECT_TRUE(woken);
}

TEST(ClockWake, OnAClockThatCannotSleepTheSleepEndsAtOnce)
{
    ManualClock clock;
    ClockWake wake;
    EXPECT_FALSE(wake.SleepUntil(clock.Counter() + 1'000'000'000));
    wake.Wake();
    EXPECT_TRUE(wake.SleepUntil(clock.Counter() + 1'000'000'000));
}

// A producer queues events and wakes the consumer at each, as an owner thread does;
// the consumer sleeps between takes until the next event, as the run loop does. Every
// event is taken in order, across the queue's blocks, and no sleep runs to its count.
TEST(ClockWake, EveryEventQueuedWakesTheThreadThatWaitsForIt)
{
    constexpr int kEvents = int(LaneEventQueue::kBlock) * 3 + 5;
    LaneEventQueue queue;
    ClockWake queued;
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i) {
            queue.Push({LaneEvent::Kind::Crossing, i % 8, i});
            queued.Wake();
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });
    int taken = 0;
    bool inOrder = true;
    bool sleptToTheCount = false;
    while (taken < kEvents && !sleptToTheCount) {
        LaneEvent e;
        while (queue.Pop(e)) {
            inOrder = inOrder && e.count == taken && e.lane == taken % 8;
            ++taken;
        }
        if (taken < kEvents)
            sleptToTheCount = !queued.SleepUntil(FarCount());
    }
    producer.join();
    EXPECT_FALSE(sleptToTheCount) << "a wake was lost after " << taken << " events";
    EXPECT_EQ(taken, kEvents);
    EXPECT_TRUE(inOrder);
}

}  // namespace
