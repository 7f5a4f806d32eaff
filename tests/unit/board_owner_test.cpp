// The board's owner thread: the stamps it keeps, the order of the accesses it makes
// for others, and when the run loop gives a board one. The outcomes checked here
// are the same however the threads are scheduled.
#include "core/shared.h"
#include "platform/clock.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/registers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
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

}  // namespace
