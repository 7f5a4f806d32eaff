// The USB module's owner stopped (the program stopped or starved) on the machine's
// clock: the module's reports of the stop wait in its queue, the latest lost where they
// were more than it holds, so a crossing latched meanwhile shows first in the report
// after the queue was drained. The stop is no lost link, it is queued as a stop, and
// that crossing's span reaches back to before the stop; a module that then stays
// silent is still lost. Stops of 0.8 s against the 600 ms read time-out: a slow or
// busy machine only makes the spans longer.
#include "core/shared.h"
#include "platform/clock.h"
#include "support/lap_watch.h"
#include "support/plain_usb_link.h"
#include "track/board_owner.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr int64_t kStopMs = 800;

// A module with a report every 4th read (each read waits its time-limit out), the
// sensors clear. StopAfterAnEmptyRead: the next read finds nothing, and the reader is
// stopped for kStopMs before it returns; then the reports of the stop come at once
// (the queue's 64, the sensors clear: the car came after them), a read finds the queue
// empty, and the next report shows lane 1's car, latched during the stop. Silent:
// from then on no report at all.
class QueueingLink final : public PlainUsbLink {
public:
    QueueingLink() : PlainUsbLink("queueing") {}
    int Read(uint8_t* data, std::size_t length, int timeoutMs) override
    {
        if (length < 2)
            return -1;
        if (stopAsked.exchange(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopMs));
            stale_ = 64;
            drained_ = false;
            return 0;
        }
        if (stale_ > 0) {
            --stale_;
            return Report(data, 0x00);
        }
        if (!drained_) {
            drained_ = true;
            carNext_ = true;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(timeoutMs, 0)));
        if (silent.load() || ++reads_ % 4 != 0)
            return 0;
        const bool car = std::exchange(carNext_, false);
        return Report(data, car ? 0x01 : 0x00);
    }
    int Write(const uint8_t*, std::size_t length) override { return int(length); }

    std::atomic<bool> stopAsked{false};
    std::atomic<bool> silent{false};

private:
    static int Report(uint8_t* data, uint8_t sensors)
    {
        data[0] = sensors;
        data[1] = 0x80;  // valid
        return 2;
    }
    int stale_ = 0;
    bool drained_ = true;
    bool carNext_ = false;
    int reads_ = 0;
};

// Waits (up to a generous limit) for cond; false when it never held.
template <class Cond>
bool WaitFor(Cond cond, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(UsbOwnerStop, TheOwnersOwnStopIsAStopNotALostLink)
{
    ASSERT_TRUE(Clock().Sleeps()) << "the machine's clock is not installed";
    QueueingLink link;
    InstalledUsbLink installed(link);
    const int64_t stopCounts = Clock().Frequency() * kStopMs / 1000;
    {
        UsbModuleOwner owner;
        owner.WatchLaps(WatchFromNow(2, 200));  // lock-out 20 ms
        // Some reports before the stop, so the watch has read the sensors clear.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        link.stopAsked = true;

        bool stopped = false;
        LaneEvent crossing;
        bool crossed = false;
        ASSERT_TRUE(WaitFor([&] {
            LaneEvent e;
            while (owner.TakeEvent(e)) {
                stopped = stopped || (e.kind == LaneEvent::Kind::Stopped && e.blind >= stopCounts * 9 / 10);
                if (e.kind == LaneEvent::Kind::Crossing && !crossed) {
                    crossing = e;
                    crossed = true;
                }
            }
            return crossed;
        })) << "the car latched in the stop was never queued";
        EXPECT_FALSE(owner.LinkLost()) << "the owner's own stop was taken for a silent module";
        EXPECT_TRUE(stopped) << "the stop was not queued";
        EXPECT_EQ(crossing.lane, 0);
        // Shown by the first report after the queue was drained, it may have come at
        // any moment of the stop.
        EXPECT_GE(crossing.blind, stopCounts * 9 / 10)
            << "the car's span begins after the stop: " << crossing.blind * 1000 / Clock().Frequency() << " ms";

        // A module silent from now on is still lost, within the read time-out.
        link.silent = true;
        EXPECT_TRUE(WaitFor([&] { return owner.LinkLost(); })) << "a silent module was never lost";
    }
}
