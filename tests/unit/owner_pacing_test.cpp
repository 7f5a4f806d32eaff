// On the machine's clock no loop of a race runs without sleeping: the register board's
// owner reads at its period, the USB module's owner sleeps out a read that comes back
// empty at once, and the run loop makes about one pass a millisecond. Each is counted
// over a second or more of real time and bounded from above only, a few times over
// what a paced loop makes: a loop that spins makes hundreds of thousands. A slow or
// busy machine only makes fewer. The crossings of the race are still queued and taken.
#include "core/menu_state.h"
#include "core/shared.h"
#include "platform/clock.h"
#include "race/engine/race_engine_state.h"
#include "support/lap_watch.h"
#include "support/plain_usb_link.h"
#include "support/race_harness.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using std::chrono::steady_clock;

int64_t ElapsedMs(steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - since).count();
}

int64_t NowMs()
{
    return Clock().Counter() / 1'000'000;
}

TEST(OwnerPacing, TheBoardsOwnerReadsAtItsPeriodAndSleepsBetween)
{
    ASSERT_TRUE(Clock().Sleeps()) << "the machine's clock is not installed";
    ClearTrackInterfaceState();
    SimulatedPciCard card;
    card.SelectAsInterface();
    // Each lane's car passes every 100 ms for the second the owner is watched.
    const int64_t startMs = NowMs() + 50;
    for (int lane = 0; lane < 8; ++lane)
        for (int k = 0; k < 10; ++k)
            card.CarPassesAt(lane, startMs + 100 * k + 7 * lane, 3);
    {
        BoardOwner owner(0);
        owner.WatchLaps(WatchFromNow(8, 200));  // lock-out 20 ms
        const uint64_t readsBefore = owner.Latest().reads;
        const auto since = steady_clock::now();
        // The window's side sleeps until an event or the next millisecond, as the run
        // loop does.
        int events = 0;
        while (ElapsedMs(since) < 1000) {
            owner.SleepUntilEvent(Clock().Counter() + 1'000'000);
            LaneEvent e;
            while (owner.TakeEvent(e))
                events += e.kind == LaneEvent::Kind::Crossing;
        }
        const uint64_t reads = owner.Latest().reads - readsBefore;
        const int64_t ms = ElapsedMs(since);
        const int64_t paced = ms * 1'000'000 / BoardOwner::kReadPeriodNanos;
        EXPECT_LE(reads, uint64_t(4 * paced + 1000))
            << "the owner read " << reads << " times in " << ms << " ms: it does not sleep";
        EXPECT_GT(events, 0) << "no crossing was queued";
    }
    PciOpen = kFalse;
    ClearTrackInterfaceState();
}

// A link that has a report every 50 ms and answers every other read at once with
// nothing, whatever its time-limit: a loop of reads that does not sleep spins on it.
class EmptyAtOnceLink final : public PlainUsbLink {
public:
    EmptyAtOnceLink() : PlainUsbLink("empty") {}
    int Read(uint8_t* data, std::size_t length, int) override
    {
        reads.fetch_add(1);
        const int64_t now = Clock().Counter();
        if (now - last_ < 50'000'000 || length < 2)
            return 0;
        last_ = now;
        data[0] = 0x00;  // no car
        data[1] = 0x80;  // valid
        return 2;
    }
    int Write(const uint8_t*, std::size_t length) override { return int(length); }
    std::atomic<int64_t> reads{0};

private:
    int64_t last_ = 0;
};

TEST(OwnerPacing, TheUsbOwnerSleepsOutAReadThatComesBackEmptyAtOnce)
{
    EmptyAtOnceLink link;
    InstalledUsbLink installed(link);
    {
        UsbModuleOwner owner;
        const int64_t before = link.reads.load();
        const auto since = steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int64_t reads = link.reads.load() - before;
        const int64_t ms = ElapsedMs(since);
        // One read a millisecond (its time-limit) when paced.
        EXPECT_LE(reads, 4 * ms / UsbModuleOwner::kPollMs + 1000)
            << "the owner read " << reads << " times in " << ms << " ms: it does not sleep";
        EXPECT_FALSE(owner.LinkLost());
    }
}

TEST(OwnerPacing, TheRunLoopMakesAboutOnePassAMillisecond)
{
    SetBoardOwnerForSimulatedBoards(true);
    const Flag sequencePending = SequencePending;
    const int32_t raceLaps = RaceLengthLaps;
    SequencePending = kFalse;
    RaceHarnessOptions options;
    options.board = RaceBoard::Pci;
    options.lanes = 8;
    options.realClock = true;
    RaceHarness h(options);
    RaceLengthLaps = 1000;
    // Each lane's car passes every 100 ms; the race is stopped after 1.5 s of its
    // clock, as a pause would stop it.
    for (int lane = 0; lane < 8; ++lane)
        for (int k = 0; k < 15; ++k)
            h.CarPasses(lane, 100 + 100 * k + 7 * lane, 3);
    QTimer watcher;
    steady_clock::time_point loopSince{};
    bool loopRan = false;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!h.st().RunLoopActive)
            return;
        if (!loopRan) {
            loopRan = true;
            loopSince = steady_clock::now();
        }
        if (h.SessionMsNow() >= 1600)
            ClockRunning = kFalse;
    });
    watcher.start(5);
    h.Start(0);
    const int64_t ms = ElapsedMs(loopSince);
    SetBoardOwnerForSimulatedBoards(false);
    SequencePending = sequencePending;
    RaceLengthLaps = raceLaps;

    ASSERT_TRUE(loopRan) << "the run loop never ran";
    // One pass a millisecond, one more after each crossing and one for each text
    // handed to the window system: a few thousand at most.
    const int64_t passes = int64_t(h.st().RunLoopPasses);
    EXPECT_LE(passes, 4 * ms + 5000) << passes << " passes in " << ms << " ms: the loop does not wait";
    EXPECT_GT(LapCounts[0], 0) << "no lap was counted";
}

}  // namespace
