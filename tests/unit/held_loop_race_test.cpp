// Whole races on a latching PCI card with the board's owner thread, while the window's
// thread is held for ten seconds (as a grabbed X server holds it): every crossing is
// counted, with the stamp of the owner's read that saw it, and the race ends by laps.
//
// Only the owner thread moves the clock (each access of the card costs 20
// microseconds), so stamps depend on the card's reads alone; the hold ends when the
// owner's reads have brought the clock ten seconds on, however the machine schedules
// the two threads.
#include "core/menu_state.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/board_owner.h"
#include "track/registers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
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

class HeldLoopRaceTest : public ::testing::TestWithParam<Hold> {
protected:
    HeldLoopRaceTest()
    {
        SequencePending = kFalse;
        HoldoffTenths = 5;
        SetBoardOwnerForSimulatedBoards(true);
    }
    ~HeldLoopRaceTest() override { SetBoardOwnerForSimulatedBoards(false); }
};

TEST_P(HeldLoopRaceTest, EveryCrossingCountsAtItsReadAndTheRaceEndsByLaps)
{
    RaceHarnessOptions options;
    options.board = RaceBoard::Pci;
    options.lanes = kLanes;
    options.clockStepNanos = 0;  // the clock moves with the card's accesses only
    RaceHarness h(options);
    RaceLengthLaps = kLaps;
    LapTimeStorage = kTrue;
    const Plan plan = MakePlan();
    const int64_t firstFinish = plan.crossings[plan.finishOrder.front()].back();
    int64_t holdFrom = 3000;
    if (GetParam() == Hold::FromTheGo)
        holdFrom = 0;
    else if (GetParam() == Hold::AcrossTheFinish)
        holdFrom = firstFinish - 1500;  // the winner and the cars behind finish while held

    SteppingClock& clock = *h.clock();
    SimulatedPciCard& card = *h.pci();
    std::atomic<int64_t> holdUntilNanos{-1};
    std::atomic<bool> held{false};
    // The window's thread waits inside its event processing until the owner's reads
    // have moved the clock on by the hold.
    auto holdWindowThread = [&] {
        held = true;
        while (clock.NowNanos() < holdUntilNanos.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    // Runs on the owner thread at every access of the card: the clock moves on, and
    // at the green light's write the cars' plan and the hold are set from it.
    bool goSeen = false;
    card.OnEveryAccess([&] {
        clock.AdvanceNanos(kAccessNanos);
        if (goSeen || !(card.Lights() & GreenLightBit))
            return;
        goSeen = true;
        // The session clock's zero: the owner's reading as it made the green write
        // (this access's cost came after it).
        const int64_t zero = card.WritesTo(LightRegister).back().nanos - kAccessNanos;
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
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldLoopRaceTest,
                         ::testing::Values(Hold::MidRace, Hold::FromTheGo, Hold::AcrossTheFinish),
                         [](const ::testing::TestParamInfo<Hold>& info) {
                             switch (info.param) {
                             case Hold::MidRace: return std::string("MidRace");
                             case Hold::FromTheGo: return std::string("FromTheGo");
                             case Hold::AcrossTheFinish: return std::string("AcrossTheFinish");
                             }
                             return std::string();
                         });

}  // namespace
