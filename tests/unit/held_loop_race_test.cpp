// Whole races on a latching PCI card with the board's owner thread, and on the USB
// module with its owner thread, while the window's thread is held for ten seconds (as
// a grabbed X server holds it): every crossing is counted, with the stamp of the
// owner's read that saw it, and the race ends by laps. A USB link lost during a hold
// still ends the session with the module's message.
//
// Only the owner thread moves the clock (each access of the card, each report of the
// module, costs 20 microseconds), so stamps depend on the board's reads alone; the
// hold ends when the owner's reads have brought the clock ten seconds on, however the
// machine schedules the two threads.
#include "core/menu_state.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/board_owner.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kLanes = 8;
constexpr int kLaps = 10;
constexpr int64_t kAccessNanos = 20'000;
constexpr int64_t kHoldMs = 10'000;

// Where the window's thread is held, in session milliseconds from the go.
enum class Hold { MidRace, FromTheGo, AcrossTheFinish };

struct Plan {
    // Per lane: the start crossing, then the crossing of each lap, in session ms.
    std::array<std::vector<int64_t>, kLanes> crossings;
    std::array<int, kLanes> finishOrder{};  // lane slots, winner first
};

Plan MakePlan()
{
    Plan plan;
    std::mt19937 random(4301);
    std::uniform_int_distribution<int> lap(700, 1500);
    std::array<int64_t, kLanes> finish{};
    for (int lane = 0; lane < kLanes; ++lane) {
        int64_t t = 250 + 37 * lane;
        for (int k = 0; k <= kLaps; ++k) {
            plan.crossings[lane].push_back(t);
            t += lap(random);
        }
        finish[lane] = plan.crossings[lane].back();
    }
    std::array<int, kLanes> order{};
    for (int lane = 0; lane < kLanes; ++lane)
        order[lane] = lane;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return finish[a] < finish[b]; });
    plan.finishOrder = order;
    return plan;
}

class OwnedBoardTest {
protected:
    OwnedBoardTest()
    {
        SequencePending = kFalse;
        HoldoffTenths = 5;
        SetBoardOwnerForSimulatedBoards(true);
    }
    ~OwnedBoardTest() { SetBoardOwnerForSimulatedBoards(false); }

    // The board's lanes and script, its lights, and the clock of its last write.
    struct Board {
        SimulatedLanes* lanes;
        std::function<uint8_t()> lights;
        std::function<int64_t()> lastWriteNanos;
    };
    static Board BoardOf(RaceHarness& h, RaceBoard board)
    {
        if (board == RaceBoard::Usb) {
            SimulatedUsbModule* usb = h.usb();
            return {usb, [usb] { return usb->Lights(); },
                    [usb] { return usb->Writes().back().nanos; }};
        }
        SimulatedPciCard* card = h.pci();
        return {card, [card] { return card->Lights(); },
                [card] { return card->WritesTo(LightRegister).back().nanos; }};
    }
};

class HeldLoopRaceTest : public OwnedBoardTest,
                         public ::testing::TestWithParam<std::tuple<RaceBoard, Hold>> {};

TEST_P(HeldLoopRaceTest, EveryCrossingCountsAtItsReadAndTheRaceEndsByLaps)
{
    const auto [boardKind, hold] = GetParam();
    RaceHarnessOptions options;
    options.board = boardKind;
    options.lanes = kLanes;
    options.clockStepNanos = 0;  // the clock moves with the card's accesses only
    RaceHarness h(options);
    RaceLengthLaps = kLaps;
    LapTimeStorage = kTrue;
    const Plan plan = MakePlan();
    const int64_t firstFinish = plan.crossings[plan.finishOrder.front()].back();
    int64_t holdFrom = 3000;
    if (hold == Hold::FromTheGo)
        holdFrom = 0;
    else if (hold == Hold::AcrossTheFinish)
        holdFrom = firstFinish - 1500;  // the winner and the cars behind finish while held

    SteppingClock& clock = *h.clock();
    const Board board = BoardOf(h, boardKind);
    SimulatedLanes& card = *board.lanes;
    std::atomic<int64_t> holdUntilNanos{-1};
    std::atomic<bool> held{false};
    // The window's thread waits inside its event processing until the owner's reads
    // have moved the clock on by the hold.
    auto holdWindowThread = [&] {
        held = true;
        while (clock.NowNanos() < holdUntilNanos.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    // Runs on the owner thread at every access of the board: the clock moves on, and
    // at the green light's write the cars' plan and the hold are set from it.
    bool goSeen = false;
    card.OnEveryAccess([&] {
        clock.AdvanceNanos(kAccessNanos);
        if (goSeen || !(board.lights() & GreenLightBit))
            return;
        goSeen = true;
        // The session clock's zero: the owner's reading as it made the green write
        // (this access's cost came after it), the last write so far.
        const int64_t zero = board.lastWriteNanos() - kAccessNanos;
        const int64_t zeroMs = (zero + 999'999) / 1'000'000;
        for (int lane = 0; lane < kLanes; ++lane)
            for (int64_t t : plan.crossings[lane])
                card.CarPassesAt(lane, zeroMs + t, 3);
        card.At(zeroMs + holdFrom, [&, zero] {
            holdUntilNanos = zero + (holdFrom + kHoldMs) * 1'000'000;
            QMetaObject::invokeMethod(qApp, holdWindowThread, Qt::QueuedConnection);
        });
        // A race that never ends is stopped (the test never hangs). The owner's reads
        // move the clock on at some 60 times the real pace, so the window's thread,
        // slow on a busy machine, takes many seconds of this clock between its steps.
        card.At(zeroMs + 3'600'000, [] { ClockRunning = kFalse; });
    });
    h.Start(0);
    card.OnEveryAccess(nullptr);

    ASSERT_TRUE(goSeen);
    EXPECT_TRUE(held) << "the window's thread was never held";
    EXPECT_EQ(SessionStateText, "Completed");
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::vector<int64_t>& c = plan.crossings[lane];
        EXPECT_EQ(LapCounts[lane], kLaps) << "lane " << lane + 1;
        EXPECT_TRUE(LaneFinished[lane]) << "lane " << lane + 1;
        // Reaction and lap times from the stamps of the reads that saw the cars: each
        // stamp lies within the millisecond after the car's arrival.
        EXPECT_NEAR(h.st().SessionReactionTimes[lane], c[0] / 1000.0, 0.0011) << lane + 1;
        for (int k = 1; k <= kLaps; ++k)
            EXPECT_NEAR(h.st().LapTimeTable[k][lane], (c[k] - c[k - 1]) / 1000.0, 0.0011)
                << "lane " << lane + 1 << " lap " << k;
        EXPECT_NEAR(LastCrossingTimes[lane], c[kLaps] / 1000.0, 0.0011) << lane + 1;
    }
    for (int place = 0; place < kLanes; ++place)
        EXPECT_EQ(RacePositions[plan.finishOrder[place]], place + 1) << "place " << place + 1;
    if (boardKind == RaceBoard::Usb) {
        // A channel reset's report carries the lights, lamps and power the report
        // before it carried.
        const std::vector<UsbReportWrite>& writes = h.usb()->Writes();
        for (std::size_t k = 1; k < writes.size(); ++k) {
            if (writes[k].bytes[1] == 0)
                continue;
            EXPECT_TRUE(std::equal(writes[k].bytes.begin() + 2, writes[k].bytes.end(),
                                   writes[k - 1].bytes.begin() + 2))
                << "report " << k << " at " << writes[k].Ms() << " ms";
        }
    }
}

std::string HoldName(Hold hold)
{
    switch (hold) {
    case Hold::MidRace: return "MidRace";
    case Hold::FromTheGo: return "FromTheGo";
    case Hold::AcrossTheFinish: return "AcrossTheFinish";
    }
    return std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldLoopRaceTest,
    ::testing::Combine(::testing::Values(RaceBoard::Pci, RaceBoard::Usb),
                       ::testing::Values(Hold::MidRace, Hold::FromTheGo, Hold::AcrossTheFinish)),
    [](const ::testing::TestParamInfo<std::tuple<RaceBoard, Hold>>& info) {
        const bool usb = std::get<0>(info.param) == RaceBoard::Usb;
        return std::string(usb ? "Usb" : "Pci") + HoldName(std::get<1>(info.param));
    });

class HeldLoopUsbLossTest : public OwnedBoardTest, public ::testing::Test {};

TEST_F(HeldLoopUsbLossTest, AModuleUnpluggedWhileTheWindowIsHeldEndsTheSessionWithItsMessage)
{
    RaceHarnessOptions options;
    options.board = RaceBoard::Usb;
    options.lanes = 4;
    options.clockStepNanos = 0;
    RaceHarness h(options);
    h.race().show();
    RaceLengthLaps = kLaps;
    SimulatedUsbModule& usb = *h.usb();
    std::atomic<bool> unplugged{false};
    std::atomic<bool> held{false};
    // The window's thread is held from 2 s after the go until the module is gone.
    auto holdWindowThread = [&] {
        held = true;
        while (!unplugged.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    // Runs on the owner thread: the cars' plan from the go, the hold 2 s after it,
    // and the module pulled out 1 s into the hold.
    bool goSeen = false;
    bool unplugPlanned = false;
    usb.OnEveryAccess([&] {
        h.clock()->AdvanceNanos(kAccessNanos);
        if (goSeen) {
            if (held.load() && !unplugPlanned) {
                unplugPlanned = true;
                usb.At(h.clock()->NowNanos() / 1'000'000 + 1000, [&] {
                    usb.Unplug();
                    unplugged = true;
                });
            }
            return;
        }
        if (!(usb.Lights() & GreenLightBit))
            return;
        goSeen = true;
        const int64_t zeroMs = (usb.Writes().back().nanos - kAccessNanos + 999'999) / 1'000'000;
        for (int lane = 0; lane < 4; ++lane)
            for (int k = 0; k < 6; ++k)
                usb.CarPassesAt(lane, zeroMs + 300 + 40 * lane + 1000 * k, 3);
        usb.At(zeroMs + 2000, [&] {
            QMetaObject::invokeMethod(qApp, holdWindowThread, Qt::QueuedConnection);
        });
    });
    h.Start(0);
    usb.OnEveryAccess(nullptr);

    ASSERT_TRUE(goSeen);
    EXPECT_TRUE(held) << "the window's thread was never held";
    ASSERT_EQ(h.messages.boxes.size(), 1);
    EXPECT_EQ(h.messages.boxes[0].text, "Power Cycle USB Module");
    EXPECT_EQ(h.messages.boxes[0].title, "USB Communication Lost");
    EXPECT_FALSE(InterfaceBusy);
    EXPECT_FALSE(h.race().isVisible());
    EXPECT_EQ(UsbTimedOut, kTrue);
    EXPECT_EQ(UsbFound, kFalse);
    EXPECT_FALSE(usb.IsOpen());
}

}  // namespace
