// Whole races on a latching PCI card with the board's owner thread, and on the USB
// module with its owner thread, while the window's thread is held for ten seconds (as
// a grabbed X server holds it): every crossing is counted, with the stamp of the
// owner's read that saw it, and the race ends by laps. A USB link lost during a hold
// still ends the session with the module's message. Races by time, held across their
// time limit, a lane's timeout or a delayed pause's deadline, end with the results of
// the same race never held: each crossing is judged by the time rules at its stamp.
//
// Only the owner thread moves the clock (each access of the card, each report of the
// module, costs 20 microseconds), so stamps depend on the board's reads alone; the
// hold ends when the owner's reads have brought the clock ten seconds on, however the
// machine schedules the two threads. Outside the hold the owner keeps within a short
// lead of the window's thread's last clock reading, as a real board's clock keeps pace
// with the window's, so the hold and what the window does begin where the plan says
// even when a busy machine leaves the window's thread waiting for its processor.
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "support/race_harness.h"
#include "track/board_owner.h"
#include "viewer/laps/lap_history.h"
#include "track/register_bus.h"
#include "track/registers.h"
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kLanes = 8;
constexpr int kLaps = 10;
constexpr int64_t kAccessNanos = 20'000;
constexpr int64_t kHoldMs = 10'000;
// How far the owner's reads may take the clock past the window's thread's last reading
// (outside a hold) before the owner waits for it.
constexpr int64_t kLeadNanos = 20'000'000;
// The longest real wait for the window's thread at one access: the window's thread may
// itself be waiting for the owner to make an access it asked for.
constexpr auto kLongestPaceWait = std::chrono::milliseconds(2);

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

// What a held race run saw.
struct HeldRun {
    bool goSeen = false;  // the green light was written
    bool held = false;    // the window's thread was held
    bool stopped = false; // the safety stop ended the run
    bool clockStood = false;  // the owner stopped reading during the hold
};

// The harness of these races: the board, eight lanes, and a clock moved only by the
// board's accesses.
RaceHarnessOptions BoardOptions(RaceBoard board = RaceBoard::Pci)
{
    RaceHarnessOptions options;
    options.board = board;
    options.lanes = kLanes;
    options.clockStepNanos = 0;  // the clock moves with the board's accesses only
    return options;
}

// The board's lanes and script, its lights, and the clock of its last write.
struct Board {
    SimulatedLanes* lanes;
    std::function<uint8_t()> lights;
    std::function<int64_t()> lastWriteNanos;
};

Board BoardOf(RaceHarness& h, RaceBoard board)
{
    if (board == RaceBoard::Usb) {
        SimulatedUsbModule* usb = h.usb();
        return {usb, [usb] { return usb->Lights(); }, [usb] { return usb->Writes().back().nanos; }};
    }
    SimulatedPciCard* card = h.pci();
    return {card, [card] { return card->Lights(); },
            [card] { return card->WritesTo(LightRegister).back().nanos; }};
}

// Starts a race on h's board with the owner thread: per lane the cars cross at the
// planned session ms from the go; from holdFromMs (none when negative) the window's
// thread, after atHold, is held until the owner's reads have moved the clock on by
// kHoldMs from where the hold began.
HeldRun RunHeldRace(RaceHarness& h, RaceBoard boardKind,
                    const std::array<std::vector<int64_t>, kLanes>& crossings, int64_t holdFromMs,
                    std::function<void()> atHold = {})
{
    SteppingClock& clock = *h.clock();
    const Board board = BoardOf(h, boardKind);
    SimulatedLanes& card = *board.lanes;
    HeldRun run;
    std::atomic<bool> held{false};
    std::atomic<bool> holding{false};
    // The window's thread waits inside its event processing until the owner's reads
    // have moved the clock on by the hold. A hold that comes after the run has ended
    // (the owner gone, the clock standing) is not made: the race was not held. Should
    // the clock stand still for seconds in a hold, the hold ends and says so.
    auto holdWindowThread = [&] {
        if (ClockRunning != kTrue)
            return;
        if (atHold)
            atHold();
        holding = true;
        held = true;
        const int64_t until = clock.NowNanos() + kHoldMs * 1'000'000;
        int64_t seen = clock.NowNanos();
        auto moved = std::chrono::steady_clock::now();
        while (clock.NowNanos() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const auto now = std::chrono::steady_clock::now();
            if (clock.NowNanos() != seen) {
                seen = clock.NowNanos();
                moved = now;
            } else if (now - moved > std::chrono::seconds(10)) {
                run.clockStood = true;
                break;
            }
        }
        holding = false;
    };
    // The owner waits while it is more than the lead ahead of the window's thread's
    // last reading, unless the window's thread is held (or is the one accessing).
    auto keepPace = [&] {
        if (holding.load() || clock.OnPacerThread())
            return;
        const auto giveUp = std::chrono::steady_clock::now() + kLongestPaceWait;
        while (clock.NowNanos() - clock.PacerSeenNanos() > kLeadNanos && !holding.load() &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    };
    // Runs on the owner thread at every access of the board: the clock moves on, and
    // at the green light's write the cars' plan and the hold are set from it.
    card.OnEveryAccess([&] {
        keepPace();
        clock.AdvanceNanos(kAccessNanos);
        if (run.goSeen || !(board.lights() & GreenLightBit))
            return;
        run.goSeen = true;
        // The session clock's zero: the green light's write as the board took it (the
        // last write so far), which the owner reads the clock just after.
        const int64_t zero = board.lastWriteNanos();
        const int64_t zeroMs = (zero + 999'999) / 1'000'000;
        for (int lane = 0; lane < kLanes; ++lane)
            for (int64_t t : crossings[lane])
                card.CarPassesAt(lane, zeroMs + t, 3);
        if (holdFromMs >= 0)
            card.At(zeroMs + holdFromMs, [&] { h.RunOnWindowThread(holdWindowThread); });
    });
    // A race that never ends is stopped on the window's thread (the test never hangs).
    h.SetSafetyLimitMs(3'600'000);
    clock.NoteReadingsOfThisThread();
    h.Start(0);
    card.OnEveryAccess(nullptr);
    run.held = held;
    run.stopped = h.SafetyLimitHit();
    EXPECT_FALSE(run.clockStood) << "the owner stopped moving the clock during the hold";
    return run;
}

// Simulated boards get an owner thread; the race settings the tests change are put
// back afterwards.
class HeldLoopFixture : public ::testing::Test {
protected:
    HeldLoopFixture()
    {
        SequencePending = kFalse;
        HoldoffTenths = 5;
        SetBoardOwnerForSimulatedBoards(true);
    }
    ~HeldLoopFixture() override
    {
        SetBoardOwnerForSimulatedBoards(false);
        RaceByTime = byTime_;
        RaceTimeMinutes = minutes_;
        FormulaOneFinish = finalLap_;
        LaneTimeoutMinutes = timeout_;
        OverrunAtFinishSeconds = finishOverrun_;
        CrashAndBurnLagLaps = crashAndBurn_;
        OverrunAtPauseSeconds = pauseOverrun_;
        RemovePowerAtPause = removePowerAtPause_;
    }

private:
    Flag byTime_ = RaceByTime;
    int32_t minutes_ = RaceTimeMinutes;
    Flag finalLap_ = FormulaOneFinish;
    int16_t timeout_ = LaneTimeoutMinutes;
    int16_t finishOverrun_ = OverrunAtFinishSeconds;
    int16_t crashAndBurn_ = CrashAndBurnLagLaps;
    int16_t pauseOverrun_ = OverrunAtPauseSeconds;
    Flag removePowerAtPause_ = RemovePowerAtPause;
};

class HeldLoopRaceTest : public HeldLoopFixture,
                         public ::testing::WithParamInterface<std::tuple<RaceBoard, Hold>> {};

TEST_P(HeldLoopRaceTest, EveryCrossingCountsAtItsReadAndTheRaceEndsByLaps)
{
    const auto [boardKind, hold] = GetParam();
    RaceHarness h(BoardOptions(boardKind));
    RaceLengthLaps = kLaps;
    LapTimeStorage = kTrue;
    const Plan plan = MakePlan();
    const int64_t firstFinish = plan.crossings[plan.finishOrder.front()].back();
    int64_t holdFrom = 3000;
    if (hold == Hold::FromTheGo)
        holdFrom = 0;
    else if (hold == Hold::AcrossTheFinish)
        holdFrom = firstFinish - 1500;  // the winner and the cars behind finish while held

    const HeldRun run = RunHeldRace(h, boardKind, plan.crossings, holdFrom);

    ASSERT_TRUE(run.goSeen);
    EXPECT_TRUE(run.held) << "the window's thread was never held";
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

// ---- The green light reaching the board late ----

// Between the owner thread taking up the green light's write and the board having it,
// the clock moves on by lateNanos: the board answers late (as a card behind a file
// system's daemon does on a busy machine), or the owner was held between the two.
// Only the first write with the green bit is late.
class LateGreenCard final : public RegisterBus {
public:
    LateGreenCard(RegisterBus& card, SteppingClock& clock, int64_t lateNanos)
        : card_(card), clock_(clock), lateNanos_(lateNanos)
    {
    }
    std::size_t RegionLength() const override { return card_.RegionLength(); }
    std::optional<uint8_t> ReadByte(std::size_t offset) override { return card_.ReadByte(offset); }
    void WriteByte(std::size_t offset, uint8_t value) override
    {
        if (!late_ && int(offset) == LightRegister && (value & GreenLightBit)) {
            late_ = true;
            clock_.AdvanceNanos(lateNanos_);
        }
        card_.WriteByte(offset, value);
    }

private:
    RegisterBus& card_;
    SteppingClock& clock_;
    int64_t lateNanos_;
    bool late_ = false;
};

// The same for the USB module's output report that carries the green light.
class LateGreenModule final : public UsbLink {
public:
    LateGreenModule(UsbLink& module, SteppingClock& clock, int64_t lateNanos)
        : module_(module), clock_(clock), lateNanos_(lateNanos)
    {
    }
    bool Open(uint16_t vendorId, uint16_t productId) override
    {
        return module_.Open(vendorId, productId);
    }
    bool IsOpen() const override { return module_.IsOpen(); }
    void Close() override { module_.Close(); }
    QString DevicePath() const override { return module_.DevicePath(); }
    UsbReportLengths ReportLengths() override { return module_.ReportLengths(); }
    int Read(uint8_t* data, std::size_t length, int timeoutMs) override
    {
        return module_.Read(data, length, timeoutMs);
    }
    int Write(const uint8_t* data, std::size_t length) override
    {
        if (!late_ && length > 3 && (data[3] & GreenLightBit)) {
            late_ = true;
            clock_.AdvanceNanos(lateNanos_);
        }
        return module_.Write(data, length);
    }

private:
    UsbLink& module_;
    SteppingClock& clock_;
    int64_t lateNanos_;
    bool late_ = false;
};

struct LateGreenCase {
    const char* name;
    RaceBoard board;
    int64_t lateMs;
    int64_t holdFromMs;  // the window's thread held from here too; -1: not held
};

void PrintTo(const LateGreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateGreenTest : public HeldLoopFixture,
                      public ::testing::WithParamInterface<LateGreenCase> {};

// The session clock starts when the board has the green light, however long after the
// owner took the write up: every lane's reaction time is its car's time from the green
// light on the board, and the laps are unchanged.
TEST_P(LateGreenTest, ReactionTimesCountFromTheGreenLightOnTheBoard)
{
    const LateGreenCase& c = GetParam();
    RaceHarness h(BoardOptions(c.board));
    RaceLengthLaps = kLaps;
    LapTimeStorage = kTrue;
    const Plan plan = MakePlan();
    const int64_t lateNanos = c.lateMs * 1'000'000;
    HeldRun run;
    if (c.board == RaceBoard::Usb) {
        LateGreenModule late(*h.usb(), *h.clock(), lateNanos);
        SetUsbLink(&late);
        run = RunHeldRace(h, c.board, plan.crossings, c.holdFromMs);
        SetUsbLink(h.usb());
    } else {
        LateGreenCard late(*h.pci(), *h.clock(), lateNanos);
        SetPciBus(&late);
        run = RunHeldRace(h, c.board, plan.crossings, c.holdFromMs);
        SetPciBus(h.pci());
    }

    ASSERT_TRUE(run.goSeen);
    EXPECT_EQ(run.held, c.holdFromMs >= 0);
    EXPECT_EQ(SessionStateText, "Completed");
    for (int lane = 0; lane < kLanes; ++lane) {
        // The plan counts from the green light's write as the board took it; a stamp
        // lies within the millisecond after its car's arrival.
        const std::vector<int64_t>& p = plan.crossings[lane];
        EXPECT_NEAR(h.st().SessionReactionTimes[lane], p[0] / 1000.0, 0.0011)
            << "lane " << lane + 1;
        EXPECT_EQ(LapCounts[lane], kLaps) << "lane " << lane + 1;
        for (int k = 1; k <= kLaps; ++k)
            EXPECT_NEAR(h.st().LapTimeTable[k][lane], (p[k] - p[k - 1]) / 1000.0, 0.0011)
                << "lane " << lane + 1 << " lap " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LateGreenTest,
    ::testing::Values(
        LateGreenCase{"PciGreen5MsLate", RaceBoard::Pci, 5, -1},
        LateGreenCase{"UsbGreen5MsLate", RaceBoard::Usb, 5, -1},
        // Late by much more, and the window's thread held from the go.
        LateGreenCase{"PciGreen400MsLateWindowHeldFromTheGo", RaceBoard::Pci, 400, 0},
        LateGreenCase{"UsbGreen400MsLateWindowHeldFromTheGo", RaceBoard::Usb, 400, 0}),
    [](const ::testing::TestParamInfo<LateGreenCase>& info) {
        return std::string(info.param.name);
    });

class HeldLoopUsbLossTest : public HeldLoopFixture {};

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
    // Should the module never be pulled out (the owner gone), the hold gives up after
    // a minute and the test fails on its messages rather than hanging.
    auto holdWindowThread = [&] {
        held = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!unplugged.load() && std::chrono::steady_clock::now() < giveUp)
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
        usb.At(zeroMs + 2000, [&] { h.RunOnWindowThread(holdWindowThread); });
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

// ---- Races by time: the time rules judge each queued crossing at its stamp ----

struct TimedCase {
    const char* name;
    bool finalLap;            // each lane finishes at its next crossing once time is up
    int raceMinutes;
    int timeoutMinutes;       // 0: none
    int64_t holdFromMs;       // the window's thread held from here for kHoldMs
    int stalledLane;          // -1: none; else this lane stops after 9 s until 75 s
};

void PrintTo(const TimedCase& c, std::ostream* os)
{
    *os << c.name;
}

struct TimedResult {
    std::array<double, kLanes> laps{};
    std::array<std::vector<double>, kLanes> lapTimes;
    std::array<double, kLanes> lastCrossing{};
    std::array<int, kLanes> positions{};
    std::array<bool, kLanes> finished{};
    bool chequered = false;
    bool held = false;
    bool safetyLimitHit = false;
};

// Per lane the crossings of a race by time, in session ms from the go, going on well
// past the limit. None falls within a few ms of a whole second, where a status pass
// and a crossing of the same millisecond could come in either order.
std::array<std::vector<int64_t>, kLanes> TimedPlan(const TimedCase& c)
{
    std::array<std::vector<int64_t>, kLanes> crossings;
    std::mt19937 random(4307);
    std::uniform_int_distribution<int> lap(700, 1500);
    const int64_t end = int64_t(c.raceMinutes) * 60'000 + 20'000;
    for (int lane = 0; lane < kLanes; ++lane) {
        for (int64_t t = 250 + 37 * lane; t < end; t += lap(random)) {
            if (lane == c.stalledLane && t > 9000 && t < 75'000)
                t = 75'000;
            const int64_t inSecond = t % 1000;
            crossings[lane].push_back(inSecond < 10 || inSecond > 990 ? t + 20 : t);
        }
    }
    return crossings;
}

// Runs the race on the latching card with the owner thread, the window's thread held
// from holdFromMs (none when negative) until the owner's reads have moved the clock
// on by kHoldMs.
TimedResult RunTimedRace(const TimedCase& c, const std::array<std::vector<int64_t>, kLanes>& plan,
                         int64_t holdFromMs)
{
    RaceHarness h(BoardOptions());
    RaceByTime = kTrue;
    RaceTimeMinutes = c.raceMinutes;
    FormulaOneFinish = c.finalLap ? kTrue : kFalse;
    LaneTimeoutMinutes = int16_t(c.timeoutMinutes);
    OverrunAtFinishSeconds = 0;
    CrashAndBurnLagLaps = 0;
    LapTimeStorage = kTrue;

    const HeldRun run = RunHeldRace(h, RaceBoard::Pci, plan, holdFromMs);

    TimedResult r;
    r.held = run.held;
    r.safetyLimitHit = run.stopped || !run.goSeen;
    r.chequered = ChequeredFlagShown != kFalse;
    for (int lane = 0; lane < kLanes; ++lane) {
        r.laps[lane] = LapCounts[lane];
        for (int k = 1; k <= int(LapCounts[lane]) && k < 5000; ++k)
            r.lapTimes[lane].push_back(h.st().LapTimeTable[k][lane]);
        r.lastCrossing[lane] = LastCrossingTimes[lane];
        r.positions[lane] = RacePositions[lane];
        r.finished[lane] = LaneFinished[lane] != kFalse;
    }
    return r;
}

class HeldLoopTimedRaceTest : public HeldLoopFixture,
                              public ::testing::WithParamInterface<TimedCase> {};

TEST_P(HeldLoopTimedRaceTest, AHoldAcrossTheTimeRulesChangesNoResult)
{
    const TimedCase& c = GetParam();
    const auto plan = TimedPlan(c);
    const TimedResult unheld = RunTimedRace(c, plan, -1);
    const TimedResult held = RunTimedRace(c, plan, c.holdFromMs);
    ASSERT_FALSE(unheld.safetyLimitHit);
    ASSERT_FALSE(held.safetyLimitHit);
    EXPECT_TRUE(held.held) << "the window's thread was never held";

    const int64_t limitMs = int64_t(c.raceMinutes) * 60'000;
    for (int lane = 0; lane < kLanes; ++lane) {
        // The laps the plan gives: the crossings after the start crossing stamped before
        // the time was up, and with the final-lap rule the next one too.
        const std::vector<int64_t>& p = plan[lane];
        int expected = int(std::count_if(p.begin() + 1, p.end(),
                                         [&](int64_t t) { return t < limitMs; }));
        if (c.finalLap)
            ++expected;
        if (lane != c.stalledLane)
            EXPECT_EQ(unheld.laps[lane], expected) << "lane " << lane + 1;
        else
            EXPECT_EQ(unheld.positions[lane], 9) << "the stalled lane timed out";

        EXPECT_EQ(held.laps[lane], unheld.laps[lane]) << "lane " << lane + 1;
        EXPECT_EQ(held.lapTimes[lane].size(), unheld.lapTimes[lane].size()) << lane + 1;
        for (std::size_t k = 0; k < held.lapTimes[lane].size() && k < unheld.lapTimes[lane].size(); ++k)
            EXPECT_NEAR(held.lapTimes[lane][k], unheld.lapTimes[lane][k], 0.0011)
                << "lane " << lane + 1 << " lap " << k + 1;
        EXPECT_NEAR(held.lastCrossing[lane], unheld.lastCrossing[lane], 0.0011) << lane + 1;
        EXPECT_EQ(held.positions[lane], unheld.positions[lane]) << "lane " << lane + 1;
        EXPECT_EQ(held.finished[lane], unheld.finished[lane]) << "lane " << lane + 1;
    }
    EXPECT_EQ(held.chequered, unheld.chequered);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldLoopTimedRaceTest,
    ::testing::Values(
        // Held from 3 s before the time is up to 7 s after it.
        TimedCase{"TimeUp", false, 1, 0, 57'000, -1},
        TimedCase{"TimeUpWithFinalLap", true, 1, 0, 57'000, -1},
        // Held from just before the limit until every lane has taken its final lap.
        TimedCase{"FinalLapHeldFromJustBeforeTheLimitToPastTheFinish", true, 1, 0, 59'500, -1},
        // Held across a lane's timeout (no crossing for a minute); the lane crosses
        // again during the hold, after its timeout.
        TimedCase{"TimeoutDuringTheHold", false, 2, 1, 66'000, 7},
        TimedCase{"TimeoutDuringTheHoldWithFinalLap", true, 2, 1, 66'000, 7}),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A delayed pause whose deadline falls inside a hold: the run ends at the deadline, the
// crossings stamped before it are counted and none after it, and the paused session's
// clock stands at the deadline, however long after it the loop took the queue.
class HeldLoopPauseTest : public HeldLoopFixture {};

TEST_F(HeldLoopPauseTest, ADelayedPauseEndsTheRunAtItsDeadlineThroughAHold)
{
    RaceHarness h(BoardOptions());
    RaceByTime = kFalse;
    RaceLengthLaps = 1000;
    OverrunAtPauseSeconds = 3;
    RemovePowerAtPause = kTrue;
    const TimedCase c{"Pause", false, 2, 0, 0, -1};
    const auto plan = TimedPlan(c);

    // The pause is asked for, then the window's thread is held past its deadline.
    Race& race = h.race();
    const HeldRun run = RunHeldRace(h, RaceBoard::Pci, plan, 30'000, [&] { race.RequestPause(); });

    ASSERT_TRUE(run.goSeen);
    ASSERT_TRUE(run.held) << "the window's thread was never held";
    ASSERT_TRUE(h.st().SessionPaused);
    const int32_t deadline = h.st().PauseDeadlineMs;
    // The hold outlasted the deadline by seconds.
    ASSERT_LT(deadline, 30'000 + kHoldMs - 2000);
    EXPECT_EQ(h.st().StopClockMs, deadline);
    EXPECT_NEAR(double(RunEndMark - RunStartTick), double(deadline), 2.0);
    for (int lane = 0; lane < kLanes; ++lane) {
        // A crossing is stamped within the millisecond after its car arrives.
        const std::vector<int64_t>& p = plan[lane];
        const auto before = [&](int64_t limit) {
            return double(std::count_if(p.begin() + 1, p.end(),
                                        [&](int64_t t) { return t < limit; }));
        };
        EXPECT_GE(LapCounts[lane], before(deadline - 1)) << "lane " << lane + 1;
        EXPECT_LE(LapCounts[lane], before(deadline + 1)) << "lane " << lane + 1;
    }
}

}  // namespace

namespace {

// A board read that stalls mid-race (the board's bus, or the owner thread stopped for
// as long): a four-lane race of 8 laps, laps of 2.0, 2.1, 2.2 and 2.3 s, on the board
// with its owner thread, its lock-out half a second. A crossing made during the stall
// stays in its latch, and the read after the stall sees it late: counted, its two laps
// in doubt by the stall's length. The car's next crossing, within the lock-out of the
// late stamp (lanes 1 and 2 after the 2.9 s stall), is counted too, in the same doubt.
// Where that doubt is over kFigureDoubtMicros those laps are marked and no figure
// (never the best, worst or fastest lap); a busy machine's hold of a few milliseconds
// leaves them figures, off by no more than the hold. The race knows how long its timing
// stopped, from when, which lanes it left with marked laps and which lanes could have
// lost a crossing in it (an armed lane only in a stop as long as its lock-out), and
// tells only a stop that did either. Without a stall nothing is marked and nothing is
// told. (A lane still latched when a stall begins loses a crossing that comes in it:
// the end-to-end races meet that.)
// The USB module's owner stopped just after a read that found no report is the same
// stop, and no lost link: the module's reports go on after it.
struct StallCase {
    const char* name;
    RaceBoard board;
    int64_t atMs;      // from the go; negative: no stall
    int64_t lengthMs;
    uint8_t marked;    // the lanes left with marked laps
    uint8_t lost;      // the lanes that could have lost a crossing
    bool afterEmptyRead = false;  // the owner stops after a read that found no report
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

// A stalled access of the board: from atMs (session ms from the go) for lengthMs.
struct BoardStall {
    int64_t atMs;
    int64_t lengthMs;
};

// Runs a race on h's board with its owner thread, the cars crossing at the planned
// session ms from the go; at each stall the board's access stalls, or (afterEmptyRead)
// the USB module's owner stops for as long just after a read that found no report.
// Each access costs kAccessNanos, and the owner keeps within a short lead of the
// window's thread, as in the races above. Whether the green light was seen.
bool RunStalledRace(RaceHarness& h, RaceBoard boardKind, const std::vector<std::vector<int64_t>>& crossings,
                    const std::vector<BoardStall>& stalls, bool afterEmptyRead = false)
{
    SteppingClock& clock = *h.clock();
    const Board board = BoardOf(h, boardKind);
    SimulatedLanes& card = *board.lanes;
    bool goSeen = false;
    card.OnEveryAccess([&] {
        const auto giveUp = std::chrono::steady_clock::now() + kLongestPaceWait;
        while (!clock.OnPacerThread() && clock.NowNanos() - clock.PacerSeenNanos() > kLeadNanos &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        clock.AdvanceNanos(kAccessNanos);
        if (goSeen || !(board.lights() & GreenLightBit))
            return;
        goSeen = true;
        const int64_t zeroMs = (board.lastWriteNanos() + 999'999) / 1'000'000;
        for (std::size_t lane = 0; lane < crossings.size(); ++lane)
            for (int64_t t : crossings[lane])
                card.CarPassesAt(int(lane), zeroMs + t, 3);
        const auto passTime = [&clock](int64_t nanos) { clock.AdvanceNanos(nanos); };
        for (const BoardStall& stall : stalls) {
            if (afterEmptyRead)
                h.usb()->StopAfterAnEmptyReadAt(zeroMs + stall.atMs, stall.lengthMs * 1'000'000, passTime);
            else
                card.HoldAccessAt(zeroMs + stall.atMs, stall.lengthMs * 1'000'000, passTime);
        }
    });
    h.SetSafetyLimitMs(3'600'000);
    clock.NoteReadingsOfThisThread();
    h.Start(0);
    card.OnEveryAccess(nullptr);
    return goSeen;
}

// One stall from atMs (none when negative).
bool RunStalledRace(RaceHarness& h, RaceBoard boardKind, const std::vector<std::vector<int64_t>>& crossings,
                    int64_t atMs, int64_t lengthMs, bool afterEmptyRead = false)
{
    return RunStalledRace(h, boardKind, crossings,
                          atMs >= 0 ? std::vector<BoardStall>{{atMs, lengthMs}} : std::vector<BoardStall>{},
                          afterEmptyRead);
}

class StalledReadRaceTest : public HeldLoopFixture, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledReadRaceTest, LapsInDoubtOverTheBoundAreNoFigureAndEveryCrossingCounts)
{
    constexpr int kStallLanes = 4;
    constexpr int kStallLaps = 8;
    const StallCase c = GetParam();
    RaceHarnessOptions options = BoardOptions(c.board);
    options.lanes = kStallLanes;
    RaceHarness h(options);
    RaceLengthLaps = kStallLaps;
    LapTimeStorage = kTrue;
    std::vector<std::vector<int64_t>> crossings(kStallLanes);
    for (int lane = 0; lane < kStallLanes; ++lane)
        for (int k = 0; k <= kStallLaps; ++k)
            crossings[lane].push_back(250 + 37 * lane + k * (2000 + 100 * lane));

    const bool goSeen = RunStalledRace(h, c.board, crossings, c.atMs, c.lengthMs, c.afterEmptyRead);

    ASSERT_TRUE(goSeen);
    EXPECT_TRUE(h.messages.boxes.empty()) << h.messages.boxes[0].text.toStdString();
    EXPECT_EQ(SessionStateText, "Completed");
    const bool stalled = c.atMs >= 0;
    double fastest = 1000;
    for (int lane = 0; lane < kStallLanes; ++lane) {
        const double lap = (2000 + 100 * lane) / 1000.0;
        // The crossing the stall hid, where one came in it: the first after its start.
        int hidden = 0;
        while (stalled && crossings[lane][hidden] <= c.atMs)
            ++hidden;
        const bool held = stalled && crossings[lane][hidden] <= c.atMs + c.lengthMs;
        const bool marked = c.marked & (1u << lane);
        // The car's next crossing within the lock-out of the late stamp may be that same
        // car still: the lap it ends is in the same doubt, but the lap it begins runs
        // between two sure stamps, and is a figure (lane 1 in the long stalls).
        // A lap in doubt is off by the hold at most (and the owner's read periods).
        const double doubt = held ? c.lengthMs / 1000.0 + 0.0011 : 0.0011;
        EXPECT_EQ(LapCounts[lane], kStallLaps) << "lane " << lane + 1 << ": a crossing was dropped";
        for (int k = 1; k <= kStallLaps; ++k) {
            const bool inDoubt = held && (k == hidden || k == hidden + 1);
            EXPECT_EQ(h.st().LapUnsureTable[k][lane], inDoubt && marked) << "lane " << lane + 1 << " lap " << k;
            if (!(inDoubt && marked)) {
                EXPECT_NEAR(h.st().LapTimeTable[k][lane], lap, inDoubt ? doubt : 0.0011)
                    << "lane " << lane + 1 << " lap " << k;
            }
        }
        const double figureDoubt = marked ? 0.0011 : doubt;
        EXPECT_NEAR(BestLapTimes[lane], lap, figureDoubt) << "lane " << lane + 1;
        EXPECT_NEAR(h.st().WorstLapTimes[lane], lap, figureDoubt) << "lane " << lane + 1;
        fastest = std::min(fastest, BestLapTimes[lane]);
        EXPECT_EQ(RacePositions[lane], lane + 1);
    }
    EXPECT_NEAR(FastestLapSeconds, fastest, 1e-9);
    EXPECT_NEAR(FastestLapSeconds, 2.0, c.marked ? 0.0011 : c.lengthMs / 1000.0 + 0.0011);

    const std::vector<TimingStop>& stops = h.st().TimingStopsSeen.Stops();
    const QString message = h.st().TimingStopsSeen.Message();
    if (!stalled) {
        EXPECT_TRUE(stops.empty());
        EXPECT_TRUE(message.isEmpty());
        return;
    }
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(double(stops[0].lengthMicros), c.lengthMs * 1000.0, 1000.0);
    EXPECT_NEAR(double(stops[0].atMs), double(c.atMs), 2.0);
    EXPECT_EQ(stops[0].marked, c.marked);
    EXPECT_EQ(stops[0].lost, c.lost);
    if (!c.marked && !c.lost) {
        EXPECT_FALSE(h.st().TimingStopsSeen.Told());
        EXPECT_FALSE(message.contains("stopped")) << message.toStdString();
        return;
    }
    EXPECT_TRUE(message.startsWith(QString("The lap timing stopped for %1 s at race time ")
                                       .arg(std::max<int64_t>(c.lengthMs, 100) / 1000.0, 0, 'f', 1)))
        << message.toStdString();
    EXPECT_EQ(message.contains("may have lost a crossing"), c.lost != 0) << message.toStdString();
    if (c.lost) {
        EXPECT_TRUE(message.contains(LaneListText(c.lost) + " may have lost a crossing")) << message.toStdString();
    }
    EXPECT_TRUE(message.contains("laps of " + LaneListText(c.marked) + " across it may be off by up to"))
        << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledReadRaceTest,
    ::testing::Values(StallCase{"PciLong", RaceBoard::Pci, 3200, 2900, 0x0F, 0x0F},
                      // Shorter than three quarters of any car's lap so far: each car
                      // crosses once in it, its latch holds that, and none is named.
                      StallCase{"PciOneSecond", RaceBoard::Pci, 4000, 1000, 0x0F, 0},
                      // Over lane 1's crossing at 4.25 s alone, shorter than the lock-out.
                      StallCase{"PciTenth", RaceBoard::Pci, 4200, 100, 0x01, 0},
                      // A busy machine's hold over that crossing: its laps stay figures.
                      StallCase{"PciBusyHold", RaceBoard::Pci, 4245, 12, 0, 0},
                      StallCase{"PciNone", RaceBoard::Pci, -1, 0, 0, 0},
                      StallCase{"UsbLong", RaceBoard::Usb, 3200, 2900, 0x0F, 0x0F},
                      StallCase{"UsbStopAfterAnEmptyRead", RaceBoard::Usb, 3200, 2900, 0x0F, 0x0F, true},
                      StallCase{"UsbNone", RaceBoard::Usb, -1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// A stop that begins 0.1 s after lane 4's crossing, its latch still set: a five-lap race
// of four lanes, lane 4's car lapping in 3.0 s (crossing at 7.5 s), the others in 3.5,
// 3.6 and 3.7 s, the board's read stalled from 7.6 s. In a 3.0 s stall the car's next
// crossing (10.5 s) comes on the set latch and is lost: its next lap, 7.5 to 13.5 s
// between two sure stamps, holds two. The owner names lane 4 (and lanes 1 to 3, whose
// cars could cross twice in it); that lap counts as one (lane 4 still needs five) but
// is marked, and is no best, worst or fastest lap, no best lap to capture, and the
// notice says why. A stall of 0.3 s costs no lane a crossing (lane 4's car cannot
// cross again in it, no other car crosses in it): every lap stays a figure, nothing is
// told.
struct LostLapCase {
    const char* name;
    RaceBoard board;
    int64_t lengthMs;
};

void PrintTo(const LostLapCase& c, std::ostream* os)
{
    *os << c.name;
}

class LostCrossingRaceTest : public HeldLoopFixture, public ::testing::WithParamInterface<LostLapCase> {};

TEST_P(LostCrossingRaceTest, ALapThatMayHoldALostCrossingIsNoFigure)
{
    const LostLapCase& c = GetParam();
    const bool loses = c.lengthMs >= 3000;
    RaceHarnessOptions options = BoardOptions(c.board);
    options.lanes = 4;
    RaceHarness h(options);
    RaceLengthLaps = 5;
    LapTimeStorage = kTrue;
    std::vector<std::vector<int64_t>> crossings(4);
    for (int lane = 0; lane < 4; ++lane) {
        const int64_t lap = lane == 3 ? 3000 : 3500 + 100 * lane;
        for (int64_t t = lane == 3 ? 1500 : 1000 + 100 * lane; crossings[lane].size() < 7; t += lap)
            crossings[lane].push_back(t);
    }

    ASSERT_TRUE(RunStalledRace(h, c.board, crossings, 7600, c.lengthMs));

    EXPECT_TRUE(h.messages.boxes.empty()) << h.messages.boxes[0].text.toStdString();
    EXPECT_EQ(SessionStateText, "Completed");
    // Lane 4's laps as counted: one lap of 6.0 s where the crossing was lost.
    const std::vector<double> laps = loses ? std::vector<double>{3.0, 3.0, 6.0, 3.0, 3.0}
                                           : std::vector<double>{3.0, 3.0, 3.0, 3.0, 3.0};
    EXPECT_EQ(LapCounts[3], 5);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(h.st().LapTimeTable[k][3], laps[k - 1], 0.0011) << "lap " << k;
        EXPECT_EQ(h.st().LapUnsureTable[k][3], loses && k == 3) << "lap " << k;
    }
    EXPECT_NEAR(BestLapTimes[3], 3.0, 0.0011);
    EXPECT_NE(BestLapNumbers[3], 3) << "the best lap captured";
    EXPECT_NEAR(h.st().WorstLapTimes[3], 3.0, 0.0011);
    EXPECT_NEAR(FastestLapSeconds, 3.0, 0.0011);
    for (int lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(LapCounts[lane], 5) << "lane " << lane + 1;
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(h.st().LapUnsureTable[k][lane], loses && (k == 2 || k == 3)) << "lane " << lane + 1 << " lap " << k;
    }

    const TimingStops& stops = h.st().TimingStopsSeen;
    const QStringList notice = stops.Notice();
    ASSERT_EQ(stops.Stops().size(), 1u);
    if (!loses) {
        EXPECT_FALSE(stops.Told());
        EXPECT_TRUE(notice.isEmpty()) << notice.join('\n').toStdString();
        return;
    }
    EXPECT_EQ(stops.Stops()[0].lost, 0x0F);
    EXPECT_EQ(stops.Stops()[0].lostMarked, 0x0F);
    ASSERT_EQ(notice.size(), 2) << notice.join('\n').toStdString();
    EXPECT_TRUE(notice[0].startsWith("The lap timing stopped for 3.0 s at race time 7.6 s: lanes 1, 2, 3 and 4 may "
                                     "have lost a crossing (marked ?); laps of lanes 1, 2 and 3 across it may be off "
                                     "by up to 3.0 s (marked ?)."))
        << notice[0].toStdString();
    EXPECT_TRUE(notice[1].startsWith("Laps marked ? are no best, worst or fastest lap and no record.")) << notice[1].toStdString();
}

// A race of a busy PC and a stop: four lanes, six laps; lanes 1 to 3 start 1.000,
// 1.010 and 1.020 s after the go and lap in 2.0, 2.1 and 2.2 s, lane 4 starts at
// 1.5 s and laps in 3.0 s. The card holds its reads 150 ms from 0.96 s, 250 ms from
// 2.95 s, 80 ms from 4.44 s and 120 ms from 5.15 s, then 3.0 s from 7.6 s, 0.1 s after
// lane 4's crossing: lanes 2, 3 and 4 lose a crossing on a set latch (lane 2's at
// 9.41 s, lane 3's at 9.82 s, lane 4's at 10.5 s), lane 1's crossing at 9.0 s is held
// in its latch and seen late. Each lap is marked where a stamp of its two is in doubt
// (a crossing in a hold of over 50 ms) or it may hold the lost crossing, and only
// there: lane 1's last lap, from 11.0 to 13.0 s between two sure stamps, is a figure,
// though its first stamp came within the lock-out of the late one at 10.6 s; lane 4's
// lap from 7.5 to 13.5 s holds two and stays marked.
class BusyPcStopRaceTest : public HeldLoopFixture, public ::testing::WithParamInterface<RaceBoard> {};

TEST_P(BusyPcStopRaceTest, TheMarkEndsWhereTheDoubtEnds)
{
    RaceHarnessOptions options = BoardOptions(GetParam());
    options.lanes = 4;
    RaceHarness h(options);
    RaceLengthLaps = 6;
    LapTimeStorage = kTrue;
    const int64_t starts[4] = {1000, 1010, 1020, 1500};
    const int64_t laps[4] = {2000, 2100, 2200, 3000};
    std::vector<std::vector<int64_t>> crossings(4);
    for (int lane = 0; lane < 4; ++lane)
        for (int k = 0; k <= 7; ++k)
            crossings[size_t(lane)].push_back(starts[lane] + k * laps[lane]);
    const std::vector<BoardStall> stalls{{960, 150}, {2950, 250}, {4440, 80}, {5150, 120}, {7600, 3000}};

    ASSERT_TRUE(RunStalledRace(h, GetParam(), crossings, stalls));

    EXPECT_TRUE(h.messages.boxes.empty()) << h.messages.boxes[0].text.toStdString();
    EXPECT_EQ(SessionStateText, "Completed");
    // Lap k of each lane as counted, and whether it is marked (1).
    const struct {
        double laps[6];
        int marked[6];
    } expected[4] = {
        // Lane 1: its start and its crossing at 3.0 s seen after the first two holds,
        // its crossing at 9.0 s after the stop; its next one at 11.0 s, 0.4 s after
        // that late stamp, is sure.
        {{2.09, 1.8, 2.0, 3.6, 0.4, 2.0}, {1, 1, 0, 1, 1, 0}},
        // Lane 2: its start, its crossings at 3.11 and 5.21 s in holds; the lap across
        // the stop holds two.
        {{2.09, 2.07, 2.04, 4.2, 2.1, 2.1}, {1, 1, 1, 1, 0, 0}},
        // Lane 3: its start in the first hold; its crossing at 7.62 s seen late, the
        // lap after it holds two.
        {{2.11, 2.2, 5.18, 1.42, 2.2, 2.2}, {1, 0, 1, 1, 0, 0}},
        // Lane 4: its crossing at 4.5 s in the third hold; the lap across the stop
        // holds two.
        {{3.02, 2.98, 6.0, 3.0, 3.0, 3.0}, {1, 1, 1, 0, 0, 0}},
    };
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(LapCounts[lane], 6) << "lane " << lane + 1;
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(h.st().LapTimeTable[size_t(k)][lane], expected[lane].laps[k - 1], 0.011)
                << "lane " << lane + 1 << " lap " << k;
            EXPECT_EQ(h.st().LapUnsureTable[size_t(k)][lane], expected[lane].marked[k - 1] != 0)
                << "lane " << lane + 1 << " lap " << k;
        }
    }
    // Lane 1's sure laps are its best and worst; lane 4's double lap is neither.
    EXPECT_NEAR(BestLapTimes[0], 2.0, 0.0011);
    EXPECT_EQ(BestLapNumbers[3] == 3, false);
    EXPECT_NEAR(h.st().WorstLapTimes[3], 3.0, 0.0011);

    // The lap-times file the race writes marks the same laps, and the lap history
    // reads them back so: lane 4's double lap "6.000?", lane 1's last lap a plain 2.000.
    QDir(h.folder().path()).mkpath("Lap_Times");
    h.race().WriteLapTimesFile();
    ASSERT_EQ(LapTimesFileWritten, kTrue);
    LapHistory history;
    ASSERT_TRUE(ReadLapTimesPath(LastLapTimesPath, history));
    ASSERT_EQ(history.LapFileLapTotal, 6);
    for (int lane = 0; lane < 4; ++lane)
        for (int k = 1; k <= 6; ++k) {
            const QString text = history.LapFileLapTexts[size_t(k - 1)][size_t(lane + 1)];
            EXPECT_EQ(LapTextInDoubt(text), expected[lane].marked[k - 1] != 0)
                << "lane " << lane + 1 << " lap " << k << ": " << text.toStdString();
            EXPECT_NEAR(ReadNumber(QString(text).remove('?')), expected[lane].laps[k - 1], 0.011)
                << "lane " << lane + 1 << " lap " << k << ": " << text.toStdString();
        }
    EXPECT_EQ(history.LapFileLapTexts[2][4], "6.000?");
    EXPECT_EQ(history.LapFileLapTexts[5][1], "2.000");
}

INSTANTIATE_TEST_SUITE_P(Stalls, BusyPcStopRaceTest, ::testing::Values(RaceBoard::Pci, RaceBoard::Usb),
                         [](const ::testing::TestParamInfo<RaceBoard>& info) {
                             return std::string(info.param == RaceBoard::Usb ? "Usb" : "Pci");
                         });

INSTANTIATE_TEST_SUITE_P(
    Stalls, LostCrossingRaceTest,
    ::testing::Values(LostLapCase{"PciDoubleLap", RaceBoard::Pci, 3000},
                      LostLapCase{"PciStopThatCostNothing", RaceBoard::Pci, 300},
                      LostLapCase{"UsbDoubleLap", RaceBoard::Usb, 3000}),
    [](const ::testing::TestParamInfo<LostLapCase>& info) { return std::string(info.param.name); });

}  // namespace
