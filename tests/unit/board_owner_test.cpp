// The board's owner thread: the stamps it keeps, the order of the accesses it makes
// for others, and when the run loop gives a board one. The outcomes checked here
// are the same however the threads are scheduled.
#include "core/shared.h"
#include "platform/clock.h"
#include "support/manual_clock.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/registers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// A card whose clock counts its reads: after the n-th read of the board the clock
// reads n microseconds. Every access is logged in order.
class CountingCard final : public RegisterBus, public ClockSource {
public:
    CountingCard() { SetClock(this); }
    ~CountingCard() override { SetClock(nullptr); }

    std::size_t RegionLength() const override { return 32; }
    std::optional<uint8_t> ReadByte(std::size_t offset) override
    {
        const int64_t n = ++reads_;
        std::lock_guard<std::mutex> hold(lock_);
        const uint8_t value = offset == 0 ? sensor_.load() : registers_[offset];
        if (offset == 0 && value != lastSensor_) {
            lastSensor_ = value;
            firstReadOfLast_ = n;
        }
        log_.push_back("r" + std::to_string(offset));
        return value;
    }
    void WriteByte(std::size_t offset, uint8_t value) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        registers_[offset] = value;
        log_.push_back("w" + std::to_string(offset) + "=" + std::to_string(value));
    }
    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Counter() const override { return reads_.load() * 1000; }

    void SetSensor(uint8_t value) { sensor_.store(value); }
    // The read that first gave the sensor byte its present value.
    int64_t FirstReadOfLast()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return firstReadOfLast_;
    }
    std::vector<std::string> AccessesOtherThanSensorReads()
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::string> out;
        for (const std::string& a : log_)
            if (a != "r0")
                out.push_back(a);
        return out;
    }

private:
    std::atomic<int64_t> reads_{0};
    std::atomic<uint8_t> sensor_{0xFF};
    std::mutex lock_;
    std::array<uint8_t, 32> registers_{};
    int lastSensor_ = -1;
    int64_t firstReadOfLast_ = 0;
    std::vector<std::string> log_;
};

class BoardOwnerTest : public ::testing::Test {
protected:
    BoardOwnerTest()
    {
        ClearTrackInterfaceState();
        PciOpen = kTrue;
        UsbInUse = kFalse;
        SetPciBus(&card);
    }
    ~BoardOwnerTest() override
    {
        SetPciBus(nullptr);
        PciOpen = kFalse;
        ClearTrackInterfaceState();
    }
    // Waits (at most 20 s) until the owner has read the sensor byte as given.
    static bool OwnerHasRead(const BoardOwner& owner, uint8_t value)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            const SensorReading r = owner.Latest();
            if (r.byte == value)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    CountingCard card;
};

TEST_F(BoardOwnerTest, EachBitIsStampedAtTheFirstReadThatSawItsValue)
{
    BoardOwner owner(0);
    // The owner's first read is its own, before it starts.
    EXPECT_EQ(owner.Latest().since[3], 1000);

    card.SetSensor(0xFE);  // lane 1's bit clears
    ASSERT_TRUE(OwnerHasRead(owner, 0xFE)) << "the owner never read the new byte";
    const SensorReading first = owner.Latest();
    EXPECT_EQ(first.since[0], card.FirstReadOfLast() * 1000);
    EXPECT_EQ(first.since[1], 1000);  // unchanged bits keep their first read

    card.SetSensor(0xFC);  // then lane 2's
    ASSERT_TRUE(OwnerHasRead(owner, 0xFC)) << "the owner never read the second byte";
    const SensorReading second = owner.Latest();
    EXPECT_EQ(second.since[0], first.since[0]);
    EXPECT_EQ(second.since[1], card.FirstReadOfLast() * 1000);
    EXPECT_GE(second.readCount, second.since[1]);
}

TEST_F(BoardOwnerTest, AccessesOfTheProgramReachTheBoardInOrderThroughTheOwner)
{
    {
        BoardOwner owner(0);
        EXPECT_EQ(&PciBus(), &owner);
        for (int i = 0; i < 50; ++i) {
            WriteRegister(9, i);
            EXPECT_EQ(ReadRegister(9).Number(), i);
        }
        // The program's own read of the sensor register counts as the owner's.
        card.SetSensor(0x7F);
        EXPECT_EQ(ReadRegister(0).Number(), 0x7F);
        EXPECT_EQ(owner.Latest().byte, 0x7F);
    }
    EXPECT_EQ(&PciBus(), &card);
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back("w9=" + std::to_string(i));
        expected.push_back("r9");
    }
    EXPECT_EQ(card.AccessesOtherThanSensorReads(), expected);
}

TEST(BoardOwnerWanted, OnlyForTheMachinesOwnRegisterBoardsUnlessABenchmarkAsks)
{
    struct Case {
        bool pci, usb, simulated, forSimulated, wanted;
    } cases[] = {
        {true, false, false, false, true},   // the card through its library
        {false, false, false, false, true},  // the ISA board's ports
        {true, false, true, false, false},   // a simulated card in a test
        {false, false, true, false, false},  // a simulated ISA board
        {true, false, true, true, true},     // a benchmark lets it have one
        {false, true, false, false, false},  // the USB module never
    };
    NoBoardBus simulated;
    for (const Case& c : cases) {
        ClearTrackInterfaceState();
        PciOpen = c.pci ? kTrue : kFalse;
        UsbInUse = c.usb ? kTrue : kFalse;
        SetPciBus(c.simulated ? &simulated : nullptr);
        SetIsaBus(c.simulated ? &simulated : nullptr);
        SetBoardOwnerForSimulatedBoards(c.forSimulated);
        EXPECT_EQ(BoardOwnerWanted(), c.wanted) << c.pci << c.usb << c.simulated << c.forSimulated;
    }
    SetBoardOwnerForSimulatedBoards(false);
    SetPciBus(nullptr);
    SetIsaBus(nullptr);
    PciOpen = kFalse;
    UsbInUse = kFalse;
    ClearTrackInterfaceState();
}

TEST(LaneEventQueue, KeepsEveryEventInOrderAcrossItsBlocks)
{
    LaneEventQueue queue;
    const int total = int(LaneEventQueue::kBlock) * 3 + 17;
    int taken = 0;
    LaneEvent e;
    for (int i = 0; i < total; ++i) {
        queue.Push({LaneEvent::Kind::Crossing, i % 8, i});
        // The consumer takes some now and then, so it meets every block's end.
        if (i % 700 == 699) {
            while (queue.Pop(e))
                ASSERT_EQ(e.count, taken++);
        }
    }
    while (queue.Pop(e)) {
        ASSERT_EQ(e.count, taken++);
        ASSERT_EQ(e.lane, int(e.count % 8));
    }
    EXPECT_EQ(taken, total);
    EXPECT_FALSE(queue.Pop(e));
}

// A consumer that keeps up hands each emptied block back: however many blocks' worth
// of events pass, the producer fills the blocks made with the queue and allocates no
// other. One that takes nothing still gets every event, in order, from the blocks the
// producer had to add.
TEST(LaneEventQueue, RefillsTheBlocksItsConsumerEmptiedAndGrowsOnlyForOneThatTakesNothing)
{
    struct Case {
        const char* name;
        int total;
        int takeEvery;  // 0: the consumer takes nothing until the end
        bool onlyReadyBlocks;
    };
    const std::size_t ready = LaneEventQueue::kReadyBlocks;
    const int block = int(LaneEventQueue::kBlock);
    const Case cases[] = {
        {"consumer keeps up", block * int(ready) * 4 + 5, 300, true},
        {"consumer lags a block behind", block * int(ready) * 4 + 5, block + 1, true},
        {"consumer takes nothing", block * int(ready + 2) + 5, 0, false},
    };
    for (const Case& c : cases) {
        LaneEventQueue queue;
        int taken = 0;
        bool inOrder = true;
        LaneEvent e;
        for (int i = 0; i < c.total; ++i) {
            queue.Push({LaneEvent::Kind::Rearmed, i % 8, i});
            if (c.takeEvery && i % c.takeEvery == c.takeEvery - 1)
                while (queue.Pop(e))
                    inOrder = inOrder && e.count == taken++;
        }
        while (queue.Pop(e))
            inOrder = inOrder && e.count == taken++;
        EXPECT_TRUE(inOrder) << c.name;
        EXPECT_EQ(taken, c.total) << c.name;
        if (c.onlyReadyBlocks)
            EXPECT_EQ(queue.BlocksMade(), ready) << c.name;
        else
            EXPECT_GT(queue.BlocksMade(), ready) << c.name;
    }
}

// The owner keeping the latches of a latching card. Only the owner thread moves the
// clock (each access of the card costs 10 microseconds), and only once the watch has
// begun, so every stamp depends on the card's reads alone, never on when the test's
// thread runs.
class LapWatchTest : public ::testing::Test {
protected:
    static constexpr int64_t kAccessNanos = 10'000;
    LapWatchTest()
    {
        ClearTrackInterfaceState();
        card.SelectAsInterface();
        card.OnEveryAccess([this] {
            if (moving_)
                clock.AdvanceNanos(kAccessNanos);
        });
        zeroNanos = clock.Counter();
    }
    ~LapWatchTest() override
    {
        card.OnEveryAccess(nullptr);
        card.SetAccessCost(nullptr, 0);
        PciOpen = kFalse;
        ClearTrackInterfaceState();
    }
    void Watch(BoardOwner& owner, const LapWatch& watch)
    {
        owner.WatchLaps(watch);
        moving_ = true;
    }
    LapWatch Watch(int lanes) const
    {
        LapWatch w;
        w.pciMap = true;
        w.lanes = lanes;
        w.zeroCount = zeroNanos;
        w.frequency = 1'000'000'000;
        w.lockoutTenths = 5000;  // half a second
        w.extensionTenths = 50;
        return w;
    }
    int64_t ClockMs(int64_t sessionMs) const { return zeroNanos / 1'000'000 + sessionMs; }
    // The card's script says when the test has seen enough (set before the owner
    // starts: the script is the owner thread's once it runs).
    void EndAt(int64_t sessionMs)
    {
        card.At(ClockMs(sessionMs), [this] { reached_ = true; });
    }
    // Lets the owner run until the card's script has reached its end, then takes
    // every event it queued meanwhile.
    std::vector<LaneEvent> EventsAtTheEnd(BoardOwner& owner)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!reached_ && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(reached_) << "the owner's reads never brought the clock to the script's end";
        std::vector<LaneEvent> events;
        LaneEvent e;
        while (owner.TakeEvent(e))
            events.push_back(e);
        return events;
    }
    std::atomic<bool> reached_{false};
    std::atomic<bool> moving_{false};
    ManualClock clock;
    SimulatedPciCard card;
    int64_t zeroNanos = 0;
};

TEST_F(LapWatchTest, EveryCrossingIsQueuedAtTheReadThatSawItWhileNobodyTakesThem)
{
    // Eight lanes cross every 0.7 to 1.5 s for 12 s; nobody takes an event until the end.
    std::mt19937 random(43);
    std::uniform_int_distribution<int> lap(700, 1500);
    std::map<int, std::vector<int64_t>> planned;
    for (int lane = 0; lane < 8; ++lane)
        for (int64_t t = 50 + 31 * lane; t < 12'000; t += lap(random)) {
            planned[lane].push_back(t);
            card.CarPassesAt(lane, ClockMs(t), 3);
        }
    EndAt(13'000);
    BoardOwner owner(0);
    Watch(owner, Watch(8));
    const std::vector<LaneEvent> events = EventsAtTheEnd(owner);

    std::map<int, std::vector<LaneEvent>> byLane;
    int64_t previous = 0;
    for (const LaneEvent& e : events) {
        EXPECT_GE(e.count, previous) << "events out of order";
        previous = e.count;
        byLane[e.lane].push_back(e);
    }
    for (int lane = 0; lane < 8; ++lane) {
        const std::vector<LaneEvent>& seen = byLane[lane];
        const std::vector<int64_t>& plan = planned[lane];
        // Crossing, re-arm, crossing, re-arm ...
        ASSERT_EQ(seen.size(), plan.size() * 2) << "lane " << lane;
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const LaneEvent& crossing = seen[2 * k];
            const LaneEvent& rearm = seen[2 * k + 1];
            ASSERT_EQ(crossing.kind, LaneEvent::Kind::Crossing) << lane << " " << k;
            ASSERT_EQ(rearm.kind, LaneEvent::Kind::Rearmed) << lane << " " << k;
            // The first read at or after the car's arrival: at most the owner's
            // re-arm accesses of the other lanes lie between.
            const int64_t arrival = zeroNanos + plan[k] * 1'000'000;
            EXPECT_GE(crossing.count, arrival) << lane << " " << k;
            EXPECT_LE(crossing.count, arrival + 20 * kAccessNanos) << lane << " " << k;
            // Re-armed once the half-second lock-out has passed, before the next car.
            EXPECT_GT(rearm.count, crossing.count + 500'000'000) << lane << " " << k;
            EXPECT_LT(rearm.count, crossing.count + 502'000'000) << lane << " " << k;
        }
    }
}

TEST_F(LapWatchTest, TheLockOutHoldsABouncingOrParkedCarToOneCrossingAndReleasedLanesAreNotSeen)
{
    card.CarPassesAt(0, ClockMs(100), 3);
    card.CarPassesAt(0, ClockMs(300), 3);   // within the lock-out: the same crossing
    card.CarPassesAt(1, ClockMs(100), 2000);  // parked on the sensor for 2 s
    card.CarPassesAt(2, ClockMs(100), 3);
    card.CarPassesAt(2, ClockMs(900), 3);   // after the lock-out: a new crossing
    card.CarPassesAt(3, ClockMs(100), 3);   // lane 4 released from the race: not seen
    EndAt(3000);
    BoardOwner owner(0);
    owner.SetLanesSeen(0xF7);
    LapWatch watch = Watch(4);
    // A lane that starts latched stays so until its deadline.
    watch.latched[2] = true;
    watch.deadlines[2] = 20;
    Watch(owner, watch);
    const std::vector<LaneEvent> events = EventsAtTheEnd(owner);

    std::map<int, std::vector<LaneEvent>> byLane;
    for (const LaneEvent& e : events)
        byLane[e.lane].push_back(e);
    auto ms = [&](const LaneEvent& e) { return (e.count - zeroNanos) / 1'000'000; };
    ASSERT_EQ(byLane[0].size(), 2u);
    EXPECT_EQ(ms(byLane[0][0]), 100);
    EXPECT_GE(ms(byLane[0][1]), 600);  // re-armed at the end of the lock-out
    EXPECT_LE(ms(byLane[0][1]), 601);
    ASSERT_EQ(byLane[1].size(), 2u);
    EXPECT_EQ(byLane[1][1].kind, LaneEvent::Kind::Rearmed);
    EXPECT_GE(ms(byLane[1][1]), 2100);  // once the car has left
    EXPECT_LE(ms(byLane[1][1]), 2106);
    ASSERT_EQ(byLane[2].size(), 5u);  // the start latch's re-arm, then two crossings
    EXPECT_EQ(byLane[2][0].kind, LaneEvent::Kind::Rearmed);
    EXPECT_EQ(ms(byLane[2][1]), 100);
    EXPECT_EQ(ms(byLane[2][3]), 900);
    EXPECT_TRUE(byLane[3].empty());

    // The parked car's channel is reset every 5 ms of the session clock (whole ms:
    // half a ms either way) from the end of its lock-out until it has left.
    const std::vector<BoardWrite> resets = card.WritesTo(1);
    ASSERT_GE(resets.size(), 295u);
    ASSERT_LE(resets.size(), 302u);
    EXPECT_GE(resets.front().nanos, byLane[1][0].count + 499'000'000);
    for (std::size_t k = 1; k < resets.size(); ++k)
        EXPECT_GE(resets[k].nanos - resets[k - 1].nanos, 4'400'000) << k;
}

TEST_F(LapWatchTest, TheGreenLightsWriteCountIsTheOwnersClockJustAfterTheCardTookTheWrite)
{
    card.OnEveryAccess(nullptr);
    card.SetAccessCost(&clock, kAccessNanos);
    BoardOwner owner(0);
    const int64_t count = WriteRegisterTimed(9, 2);
    const std::vector<BoardWrite> lights = card.WritesTo(9);
    ASSERT_EQ(lights.size(), 1u);
    // The card logs the write as it starts; the owner reads the clock once the write
    // has cost its time, so the race's zero is never before the light is on the card.
    EXPECT_EQ(count, lights[0].nanos + kAccessNanos);
}

}  // namespace
