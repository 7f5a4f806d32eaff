// An owner thread at a real-time class on a board whose every access holds the
// processor for 0.3 to 1 ms (a card that stalls the bus), under both kinds of grant:
// the system's SCHED_FIFO (as root) and the desktop's service (the stand-in on a bus
// of the test's own, the system refusing as it does an ordinary user). The kernel
// stops a process whose real-time thread runs without blocking for its hard
// RLIMIT_RTTIME (the service's 200 ms), and warns it at the soft one.
//
// With one ask a millisecond (as the start lights' false-start check makes) the owner
// still gives its processor up every few milliseconds: every crossing is stored, the
// owner has slept, and the kernel never warned. An access that holds the processor
// past the warning steps the owner down to its normal class, and the race goes on.
//
// Each run lasts KESTRUN_SLOW_BOARD_SECONDS (4 by default: an owner that does not
// sleep is warned within the first tenth of a second).
#include "core/shared.h"
#include "platform/clock.h"
#include "platform/priority.h"
#include "platform/realtime_kit.h"
#include "support/realtime_kit_stand_in.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/owner_priority.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/resource.h>

namespace {

int64_t NowMs()
{
    return Clock().Counter() / 1'000'000;
}

double RunSeconds()
{
    const char* value = std::getenv("KESTRUN_SLOW_BOARD_SECONDS");
    const double seconds = value ? std::atof(value) : 0.0;
    return seconds > 0 ? seconds : 4.0;
}

enum class Grant { System, Service };

void PrintTo(Grant grant, std::ostream* out)
{
    *out << (grant == Grant::System ? "the system's SCHED_FIFO" : "the service's SCHED_RR");
}

// What a race on the slow board showed.
struct RaceFigures {
    double seconds = 0;
    int scheduled = 0;  // car passes
    int stored = 0;     // crossings queued by the owner
    uint64_t sleeps = 0;
    int64_t longestAwakeNanos = 0;     // on the clock
    int64_t longestAwakeCpuNanos = 0;  // on the owner thread's processor clock
    int ownerPolicy = -1;  // the owner thread's class at the race's end
    int ownerNice = 99;
    double boardWorkSeconds = 0;  // the board's accesses on the processor
    int onSetLatch = 0;           // cars that came while their lane's latch was still set
    uint8_t lanesOnSetLatch = 0;  // bit n-1: lane n had such a car
    int stops = 0;                // spans between two reads long enough to be queued as stops
    int64_t longestStopMicros = 0;
    uint8_t lanesTold = 0;  // bit n-1: a stop named lane n as one that may have lost a crossing
};

// One kind of owner on its simulated board. `race` makes the board, lets `script` set
// it up, makes the owner, lets it watch four lanes and calls `meanwhile` with the
// program's one ask while the owner lives; the figures are the owner's and its queue's.
using Script = std::function<void(SimulatedLanes& board)>;
using Meanwhile = std::function<void(const std::function<void()>& ask)>;
struct OwnerKind {
    const char* name;
    const char* thread;
    std::function<RaceFigures(const Script& script, const Meanwhile& meanwhile)> race;
};

LapWatch FourLanes()
{
    LapWatch watch;
    watch.lanes = 4;
    watch.zeroCount = Clock().Counter();
    watch.frequency = Clock().Frequency();
    watch.lockoutTenths = 1000;  // 100 ms
    return watch;
}

template <class Owner>
void TakeFigures(Owner& owner, RaceFigures& figures)
{
    LaneEvent event;
    while (owner.TakeEvent(event)) {
        figures.stored += event.kind == LaneEvent::Kind::Crossing;
        if (event.kind == LaneEvent::Kind::Stopped) {
            ++figures.stops;
            figures.longestStopMicros = std::max(figures.longestStopMicros, event.doubtMicros);
            figures.lanesTold |= event.mayHaveLost;
        }
    }
    figures.sleeps = owner.Sleeps();
    figures.longestAwakeNanos = owner.LongestAwakeNanos();
    figures.longestAwakeCpuNanos = owner.LongestAwakeProcessorNanos();
}

template <class Board>
void CountSetLatches(const Board& board, RaceFigures& figures)
{
    for (int lane = 0; lane < 4; ++lane) {
        const int cars = board.CrossingsOnASetLatch(lane);
        figures.onSetLatch += cars;
        if (cars > 0)
            figures.lanesOnSetLatch |= uint8_t(1u << lane);
    }
}

void OwnerClass(const char* thread, RaceFigures& figures)
{
    const pid_t id = ThreadNamed(thread);
    figures.ownerPolicy = id ? ThreadPolicy(id) : -1;
    errno = 0;
    const int nice = id ? getpriority(PRIO_PROCESS, id_t(id)) : 99;
    figures.ownerNice = errno == 0 ? nice : 99;
}

const OwnerKind kOwnerKinds[] = {
    {"the PCI card's owner", "board owner",
     [](const Script& script, const Meanwhile& meanwhile) {
         SimulatedPciCard card;
         script(card);
         card.SelectAsInterface();
         RaceFigures figures;
         {
             BoardOwner owner(0);
             owner.WatchLaps(FourLanes());
             // The program's ask: a read of the card's options register.
             meanwhile([&] { owner.ReadByte(8); });
             OwnerClass("board owner", figures);
             TakeFigures(owner, figures);
         }
         PciOpen = kFalse;
         CountSetLatches(card, figures);
         figures.boardWorkSeconds = double(card.AccessWorkNanos()) / 1e9;
         return figures;
     }},
    {"the USB module's owner", "usb owner",
     [](const Script& script, const Meanwhile& meanwhile) {
         SimulatedUsbModule module;
         script(module);
         module.SelectAsInterface();
         RaceFigures figures;
         {
             UsbModuleOwner owner;
             owner.WatchLaps(FourLanes());
             // The program's look: the newest report (the owner reads the module).
             std::array<uint8_t, 64> report{};
             meanwhile([&] { owner.Read(report.data(), report.size(), 0); });
             OwnerClass("usb owner", figures);
             TakeFigures(owner, figures);
         }
         SetUsbLink(nullptr);
         CountSetLatches(module, figures);
         figures.boardWorkSeconds = double(module.AccessWorkNanos()) / 1e9;
         return figures;
     }},
};

class SlowBoardTest : public ::testing::TestWithParam<Grant> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Clock().Sleeps()) << "the machine's clock is not installed";
        // The module's ids among them.
        SetBuiltInDefaults();
        ClearTrackInterfaceState();
        SetBoardOwnerForSimulatedBoards(true);
        OwnerPacer::MeasureProcessorTime(true);
        ForgetRealtimeKitAnswers();
        SetLastOwnerPriority(std::nullopt);
        if (GetParam() == Grant::System) {
            if (!OrdinaryUserRights::SystemRefuses())
                return;
            GTEST_SKIP() << "the system grants no real-time priority here (not root)";
        }
        if (geteuid() != 0)
            GTEST_SKIP() << "the stand-in service grants only as root, as the real one runs";
        if (StandInPath().isEmpty())
            GTEST_SKIP() << "KESTRUN_BUILD_DIR not set (run through ctest)";
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "no dbus-daemon for the test's own bus";
        bus_.emplace();
        ASSERT_TRUE(bus_->Up()) << "the test's own bus did not start";
        SetRealtimeKitBus(bus_->Address());
        ForgetRealtimeKitAnswers();
        QString why;
        ASSERT_TRUE(bus_->Serve("grant", why)) << qPrintable(why);
        ordinary_.emplace();
        ASSERT_TRUE(OrdinaryUserRights::SystemRefuses()) << "the system still grants real-time priority";
    }
    void TearDown() override
    {
        ordinary_.reset();
        bus_.reset();
        ForgetRealtimeKitAnswers();
        SetLastOwnerPriority(std::nullopt);
        SetBoardOwnerForSimulatedBoards(false);
        OwnerPacer::MeasureProcessorTime(false);
        ClearTrackInterfaceState();
    }

    // Waits until the owner runs at its real-time class (the service answers later).
    void ExpectRealTime()
    {
        const PriorityGrant expected = GetParam() == Grant::System ? PriorityGrant::Limits : PriorityGrant::RealtimeKit;
        EXPECT_TRUE(WaitUntil([&] { return LastOwnerPriority() == expected; }))
            << "the owner was not granted its real-time class" << (bus_ ? qPrintable(bus_->Log()) : "");
    }

    // The service's grant has the process's hard RLIMIT_RTTIME lowered for good (only
    // CAP_SYS_RESOURCE raises it again): under it the race runs in a copy of the test
    // program of its own.
    void InItsOwnProcess(const std::function<void()>& body)
    {
        if (GetParam() == Grant::Service)
            InAProcessOfItsOwn(body);
        else
            body();
    }

    // Declared first, given back last: after the service's bus and the rights.
    RealTimeRunLimitKept limit_;
    std::optional<ServiceBus> bus_;
    std::optional<OrdinaryUserRights> ordinary_;
};

const char* GrantName(Grant grant)
{
    return grant == Grant::System ? "system SCHED_FIFO" : "the service's SCHED_RR";
}

TEST_P(SlowBoardTest, UnderOneAskAMillisecondTheOwnerSleepsAndEveryCrossingIsStored)
{
    InItsOwnProcess([&] {
        const double seconds = RunSeconds();
        for (const OwnerKind& kind : kOwnerKinds) {
            SCOPED_TRACE(kind.name);
            SetLastOwnerPriority(std::nullopt);
            // Each lane's car passes every 500 ms, the lanes 50 ms apart, from 300 ms after
            // the go until 300 ms before the asks end. The go is given once the owner
            // watches the laps at its real-time class: counted from before the owner was
            // made, the first cars of a slow start (a sanitizer's, on a busy core) came
            // before the watch began, and a latch the watch found set held the lane's next
            // car too. The owner's thread, which alone runs the board's script once it
            // lives, lays the cars out at its first access after the go.
            //
            // A car is lost only where the owner's reads stop for longer than the gap
            // between two cars less the lock-out (400 ms). A virtual machine whose
            // processors are busy is held by its host now and then, a thread for some
            // 100 ms and up to 150 (a real-time sleeper alone on a core of its own, the
            // other cores busy, was held 100 ms a few times in 10 s): with a car every
            // 250 ms such a hold cost a crossing that no owner could have kept, one run in
            // several of the whole suite. The cars now come far enough apart that no such hold costs
            // one, so a lost crossing is the owner's; and whatever held it, a crossing it
            // lost must be one it told.
            constexpr int64_t kCarEveryMs = 500;
            const int64_t startMs = NowMs();
            std::atomic<int64_t> goMs{0};
            const auto passes = [&](int64_t fromMs, const std::function<void(int lane, int64_t atMs)>& pass) {
                const int64_t lastMs = fromMs + int64_t(seconds * 1000) - 300;
                for (int lane = 0; lane < 4; ++lane)
                    for (int64_t at = fromMs + 300 + 50 * lane; at <= lastMs; at += kCarEveryMs)
                        pass(lane, at);
            };
            const Script script = [&](SimulatedLanes& board) {
                board.SetAccessWork(300'000, 1'000'000);
                board.OnEveryAccess([&board, &goMs, &passes, laidOut = false]() mutable {
                    const int64_t fromMs = goMs.load(std::memory_order_acquire);
                    if (laidOut || fromMs == 0)
                        return;
                    laidOut = true;
                    passes(fromMs, [&](int lane, int64_t atMs) { board.CarPassesAt(lane, atMs, 3); });
                });
            };
            const uint64_t demotionsBefore = OwnerDemotions();
            const uint64_t warningsBefore = RealTimeRunWarnings();
            const RaceFigures figures = kind.race(script, [&](const std::function<void()>& ask) {
                ExpectRealTime();
                const int64_t fromMs = NowMs();
                goMs.store(fromMs, std::memory_order_release);
                // One ask at each millisecond of the clock, as the lights' check makes.
                const int64_t endMs = fromMs + int64_t(seconds * 1000);
                for (int64_t ms = NowMs(); ms < endMs; ms = std::max(ms + 1, NowMs())) {
                    ask();
                    SleepUntilCount((ms + 1) * 1'000'000);
                }
                // The last car's crossing is read within a few reads.
                SleepUntilCount(Clock().Counter() + 100'000'000);
            });
            int scheduled = 0;
            passes(goMs.load(), [&](int, int64_t) { ++scheduled; });
            const double alive = double(NowMs() - startMs) / 1000.0;
            const double go = double(goMs.load() - startMs) / 1000.0;
            std::printf("slow board, %s, %s: alive %.1f s, the go at %.2f s, crossings stored %d of %d (%d cars "
                        "on a set latch), owner sleeps %llu, longest run without one %.2f ms of processor "
                        "(%.2f ms of clock), stops of its reads %d (longest %.1f ms, lanes named %#x), board work "
                        "%.1f s\n",
                        kind.name, GrantName(GetParam()), alive, go, figures.stored, scheduled, figures.onSetLatch,
                        (unsigned long long)figures.sleeps, double(figures.longestAwakeCpuNanos) / 1e6,
                        double(figures.longestAwakeNanos) / 1e6, figures.stops,
                        double(figures.longestStopMicros) / 1e3, unsigned(figures.lanesTold),
                        figures.boardWorkSeconds);
            EXPECT_EQ(figures.stored, scheduled) << "crossings were lost";
            // Whatever held it, the owner lost no crossing it did not tell: a car that
            // came on its lane's set latch came in a stop that named the lane.
            EXPECT_EQ(figures.stored + figures.onSetLatch, scheduled) << "crossings were lost off a set latch";
            EXPECT_EQ(figures.lanesOnSetLatch & ~figures.lanesTold, 0)
                << "a lane lost a crossing that no stop named (lanes told " << int(figures.lanesTold)
                << ", lanes with a car on a set latch " << int(figures.lanesOnSetLatch) << ")";
            EXPECT_EQ(RealTimeRunWarnings(), warningsBefore) << "the kernel warned the owner: it held the processor";
            EXPECT_EQ(OwnerDemotions(), demotionsBefore);
            EXPECT_TRUE(figures.ownerPolicy == SCHED_FIFO || figures.ownerPolicy == SCHED_RR)
                << "the owner ran at class " << figures.ownerPolicy << " at the end";
            // A sleep at least every few milliseconds. The longest run is shown, not
            // judged: both clocks count what a busy machine (or its host) holds the thread
            // meanwhile. The kernel's own count judges it: it never warned.
            EXPECT_GT(figures.sleeps, uint64_t(seconds * 100));
        }
    });
}

TEST_P(SlowBoardTest, AnAccessThatHoldsTheProcessorPastTheWarningStepsTheOwnerDownAndTheRaceGoesOn)
{
    InItsOwnProcess([&] {
        for (const OwnerKind& kind : kOwnerKinds) {
            SCOPED_TRACE(kind.name);
            SetLastOwnerPriority(std::nullopt);
            // One access holds the processor 300 ms, past the warning and past the
            // service's hard limit (200 ms); a car passes before it and one after.
            const int64_t startMs = NowMs();
            const Script script = [&](SimulatedLanes& board) {
                board.CarPassesAt(0, startMs + 200, 3);
                board.At(startMs + 400, [] { HoldProcessor(300'000'000); });
                board.CarPassesAt(1, startMs + 1000, 3);
            };
            const uint64_t demotionsBefore = OwnerDemotions();
            std::optional<PriorityGrant> grantAfter;
            int policyAfter = -1;
            const RaceFigures figures = kind.race(script, [&](const std::function<void()>& ask) {
                ExpectRealTime();
                EXPECT_TRUE(WaitUntil([&] { return OwnerDemotions() > demotionsBefore; }))
                    << "the owner was never stepped down";
                grantAfter = LastOwnerPriority();
                policyAfter = LastOwnerPolicy();
                ask();
                // The nice value comes from the service where the system refuses it.
                EXPECT_TRUE(WaitUntil([&] {
                    errno = 0;
                    return getpriority(PRIO_PROCESS, id_t(ThreadNamed(kind.thread))) == -10;
                })) << "the owner did not get nice -10";
                SleepUntilCount(std::max<int64_t>(Clock().Counter(), (startMs + 1200) * 1'000'000));
            });
            EXPECT_EQ(OwnerDemotions(), demotionsBefore + 1);
            EXPECT_EQ(grantAfter, PriorityGrant::None);
            EXPECT_EQ(policyAfter, SCHED_OTHER);
            EXPECT_EQ(figures.ownerPolicy, SCHED_OTHER);
            EXPECT_EQ(figures.ownerNice, -10);
            EXPECT_EQ(figures.stored, 2) << "the race did not go on";

            // The next race: under the service's grant the lap timing stays at the normal
            // class (the service's hard limit would end a program that ran so long again),
            // and the service is not asked again; the system's class is taken again.
            const int asksBefore = bus_ ? int(bus_->Log().count("MakeThreadRealtime")) : 0;
            const RaceFigures next = kind.race([](SimulatedLanes&) {}, [](const std::function<void()>&) {});
            if (GetParam() == Grant::Service) {
                EXPECT_EQ(next.ownerPolicy, SCHED_OTHER);
                EXPECT_EQ(int(bus_->Log().count("MakeThreadRealtime")), asksBefore) << qPrintable(bus_->Log());
                EXPECT_EQ(LastOwnerPriorityLack(), OwnerPriorityLack::SteppedDown);
            } else {
                EXPECT_EQ(next.ownerPolicy, SCHED_FIFO);
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Grants, SlowBoardTest, ::testing::Values(Grant::System, Grant::Service),
                         [](const ::testing::TestParamInfo<Grant>& info) {
                             return std::string(info.param == Grant::System ? "System" : "Service");
                         });

}  // namespace
