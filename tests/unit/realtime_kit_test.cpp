// The asks of the desktop's real-time service, made where the system refuses the
// program real-time priority (an ordinary user without the limits file): against a
// stand-in service (tests/fake_realtime_kit) on a bus of the test's own. The test
// takes the system's right away from itself as such a user lacks it (no CAP_SYS_NICE,
// rtprio and nice limits 0), for the threads it starts meanwhile.
#include "core/shared.h"
#include "platform/clock.h"
#include "platform/priority.h"
#include "platform/realtime_kit.h"
#include "support/realtime_kit_stand_in.h"
#include "support/desktop_isolation.h"
#include "support/dies_with_test.h"
#include "support/real_time_state.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/owner_priority.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <linux/capability.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

int CountOf(const QString& log, const QString& what)
{
    return log.count(what);
}

// The scheduling class of a thread of this process.
int PolicyOf(pid_t thread)
{
    return sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
}

class RealtimeKitTest : public ::testing::Test {
protected:
    // Given back last: after the rights are back and the helpers have ended.
    RealTimeStateKept realTimeKept_;
    void SetUp() override
    {
        if (StandInPath().isEmpty())
            GTEST_SKIP() << "KESTRUN_BUILD_DIR not set (run through ctest)";
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "no dbus-daemon for the test's own bus";
        ASSERT_TRUE(Clock().Sleeps()) << "the machine's clock is not installed";
        ASSERT_TRUE(bus_.Up()) << "the test's own bus did not start";
        SetRealtimeKitBus(bus_.Address());
        ForgetRealtimeKitAnswers();
        SetLastOwnerPriority(std::nullopt);
    }
    void TearDown() override
    {
        ForgetRealtimeKitAnswers();
        SetLastOwnerPriority(std::nullopt);
        ClearTrackInterfaceState();
    }
    // Declared first, given back last: the hard limit the service's asks lowered.
    RealTimeRunLimitKept limit_;
    ServiceBus bus_;
};

// The owner threads of both kinds of board, each made as a session makes it: the
// call makes the owner, runs `meanwhile` while it lives (from the moment a session
// would go on to its lights) and ends it.
struct OwnerKind {
    const char* name;
    std::function<void(const std::function<void()>& meanwhile)> withOwner;
};

const OwnerKind kOwnerKinds[] = {
    {"the PCI card's owner",
     [](const std::function<void()>& meanwhile) {
         SimulatedPciCard card;
         card.SelectAsInterface();
         {
             BoardOwner owner(0);
             meanwhile();
         }
         PciOpen = kFalse;
     }},
    {"the USB module's owner",
     [](const std::function<void()>& meanwhile) {
         SimulatedUsbModule module;
         module.SelectAsInterface();
         {
             UsbModuleOwner owner;
             meanwhile();
         }
         SetUsbLink(nullptr);
     }},
};

// The thread the service was last asked to raise, from its log (0: none).
pid_t LastThreadAsked(const QString& log)
{
    const int at = log.lastIndexOf("MakeThreadRealtime thread ");
    if (at < 0)
        return 0;
    return pid_t(log.mid(at + 26).section(' ', 0, 0).toInt());
}

// The stand-in service grants, and the system refuses, as to an ordinary user.
class RealtimeKitGrantTest : public RealtimeKitTest {
protected:
    void SetUp() override
    {
        RealtimeKitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (geteuid() != 0)
            GTEST_SKIP() << "the stand-in service grants only as root, as the real one runs";
        QString why;
        ASSERT_TRUE(bus_.Serve("grant", why)) << qPrintable(why);
        ordinary_.emplace();
        ASSERT_TRUE(OrdinaryUserRights::SystemRefuses()) << "the system still grants real-time priority";
    }
    void TearDown() override
    {
        ordinary_.reset();
        RealtimeKitTest::TearDown();
    }
    std::optional<OrdinaryUserRights> ordinary_;
};

TEST_F(RealtimeKitGrantTest, AnOwnerStartsAtOnceAndTheServiceRaisesItWhenItAnswers)
{
    InAProcessOfItsOwn([&] {
        for (const OwnerKind& kind : kOwnerKinds) {
            SCOPED_TRACE(kind.name);
            const int asksBefore = CountOf(bus_.Log(), "MakeThreadRealtime");
            SetLastOwnerPriority(std::nullopt);
            // The owner runs while the service is asked; the service raises it from outside.
            int policyWhileOwned = -1;
            kind.withOwner([&] {
                WaitUntil([&] { return !OwnerPriorityAnswerOut(); });
                policyWhileOwned = PolicyOf(LastThreadAsked(bus_.Log()));
            });
            const QString log = bus_.Log();
            EXPECT_EQ(policyWhileOwned, SCHED_RR) << qPrintable(log);
            EXPECT_EQ(CountOf(log, "MakeThreadRealtime"), asksBefore + 1) << qPrintable(log);
            EXPECT_TRUE(log.contains(QString("priority %1 pid %2 rttime 200000")
                                         .arg(kOwnerRealTimePriority)
                                         .arg(getpid())))
                << "the ask names the owner's priority and the process has the service's "
                   "RLIMIT_RTTIME: "
                << qPrintable(log);
            EXPECT_EQ(LastOwnerPriority(), PriorityGrant::RealtimeKit);
            EXPECT_EQ(LastOwnerPolicy(), SCHED_RR);
        }
    });
}

TEST_F(RealtimeKitGrantTest, TheGrantedThreadRunsRealTimeAndTheWindowKeepsTheNiceValueItWasGiven)
{
    InAProcessOfItsOwn([&] {
        PriorityGrant realTime = PriorityGrant::None;
        bool realTimeThread = false;
        PriorityGrant high = PriorityGrant::Limits;
        bool given = false, heldWhileAsked = false;
        int niceKeptHigh = 0, niceDropped = 0;
        bool heldWhileHigh = false, heldAfterDrop = true, highHolds = false;
        std::thread([&] {
            realTime = TakeThreadRealTime(kOwnerRealTimePriority);
            realTimeThread = PolicyOf(0) == SCHED_RR;
        }).join();
        std::thread([&] {
            // The window thread: asked before the lights, not waiting; the service raises
            // it; then the run loop's own classes.
            high = PrepareHighPriorityClass();
            heldWhileAsked = HighPriorityClassHeldByService();
            given = WaitUntil([] { return getpriority(PRIO_PROCESS, 0) == -10; });
            highHolds = SetProcessPriorityClass(kHighPriorityClass);
            niceKeptHigh = getpriority(PRIO_PROCESS, 0);
            heldWhileHigh = HighPriorityClassHeldByService();
            SetProcessPriorityClass(kNormalPriorityClass);
            niceDropped = getpriority(PRIO_PROCESS, 0);
            heldAfterDrop = HighPriorityClassHeldByService();
        }).join();

        EXPECT_EQ(realTime, PriorityGrant::RealtimeKit);
        EXPECT_TRUE(realTimeThread);
        EXPECT_EQ(high, PriorityGrant::None) << "the service's answer comes later";
        EXPECT_TRUE(heldWhileAsked) << "the cues would drop a class the service is about to give";
        EXPECT_TRUE(given) << "the service never gave the window nice -10";
        EXPECT_TRUE(highHolds) << "the high class is refused where the service gave it";
        EXPECT_EQ(niceKeptHigh, -10);
        EXPECT_TRUE(heldWhileHigh);
        EXPECT_EQ(niceDropped, StartNiceValue());
        EXPECT_FALSE(heldAfterDrop);
        const QString log = bus_.Log();
        EXPECT_TRUE(log.contains("MakeThreadHighPriority")) << qPrintable(log);
        EXPECT_TRUE(log.contains("priority -10")) << qPrintable(log);
    });
}

// A window that dropped back to its normal class before the service answered runs at
// its normal class: the late grant is undone, not left for the rest of the program.
TEST_F(RealtimeKitTest, AGrantThatComesAfterTheWindowDroppedBackIsUndone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the stand-in service grants only as root, as the real one runs";
    QString why;
    ASSERT_TRUE(bus_.Serve("slow", why)) << qPrintable(why);
    OrdinaryUserRights ordinary;
    ASSERT_TRUE(OrdinaryUserRights::SystemRefuses()) << "the system still grants real-time priority";
    bool granted = false, undone = false, held = true;
    std::thread([&] {
        PrepareHighPriorityClass();
        SetProcessPriorityClass(kNormalPriorityClass);
        // The service gives nice -10 as it answers; the answer is then handled.
        granted = WaitUntil([&] { return bus_.Log().contains("answer granted"); });
        undone = WaitUntil([] { return getpriority(PRIO_PROCESS, 0) == StartNiceValue(); });
        held = HighPriorityClassHeldByService();
    }).join();
    EXPECT_TRUE(granted) << qPrintable(bus_.Log());
    EXPECT_TRUE(undone) << "the window kept the late nice -10";
    EXPECT_FALSE(held);
}

// A grant that came late, during the first race: every later owner of the program
// start, of either kind of board, runs on the thread that has it, real-time from its
// start; the service is asked once, for that thread.
TEST_F(RealtimeKitGrantTest, AGrantThatCameLateStaysForEveryLaterOwner)
{
    InAProcessOfItsOwn([&] {
        const uint64_t demotionsBefore = OwnerDemotions();
        // The window's look: the bus held, so that its answer comes only during race 1.
        bus_.Stop();
        EXPECT_EQ(FindOwnerPriority(), PriorityGrant::None);
        EXPECT_TRUE(OwnerPriorityAnswerOut());
        struct Race {
            const OwnerKind& kind;
            const char* thread;
        };
        const Race races[] = {{kOwnerKinds[0], "board owner"}, {kOwnerKinds[1], "usb owner"},
                              {kOwnerKinds[0], "board owner"}};
        std::vector<pid_t> owners;
        std::vector<int> atStart;
        int raised = -1;
        for (const Race& race : races) {
            race.kind.withOwner([&] {
                const pid_t owner = ThreadNamed(race.thread);
                owners.push_back(owner);
                atStart.push_back(PolicyOf(owner));
                if (owners.size() == 1) {
                    // The answer comes while race 1 runs.
                    bus_.Resume();
                    WaitUntil([&] { return PolicyOf(owner) == SCHED_RR; });
                    raised = PolicyOf(owner);
                }
            });
        }
        const QString log = bus_.Log();
        ASSERT_EQ(owners.size(), 3u);
        EXPECT_NE(owners[0], 0);
        EXPECT_EQ(atStart[0], SCHED_OTHER);
        EXPECT_EQ(raised, SCHED_RR) << qPrintable(log);
        EXPECT_EQ(atStart[1], SCHED_RR) << "race 2 started without the grant";
        EXPECT_EQ(atStart[2], SCHED_RR) << "race 3 started without the grant";
        EXPECT_EQ(owners[1], owners[0]);
        EXPECT_EQ(owners[2], owners[0]);
        EXPECT_EQ(CountOf(log, "MakeThreadRealtime"), 1) << qPrintable(log);
        EXPECT_EQ(LastThreadAsked(log), owners[0]);
        // The next race has it, unless the kernel's warning stepped the thread down
        // meanwhile: a virtual machine whose host holds it counts the hold as the
        // thread's run (some 100 ms on a busy machine, past the warning's 50 ms), and
        // then the program rightly says the next race has none, and why.
        const std::optional<PriorityGrant> next = FindOwnerPriority();
        if (OwnerDemotions() > demotionsBefore) {
            EXPECT_EQ(next, PriorityGrant::None);
            EXPECT_EQ(LastOwnerPriorityLack(), OwnerPriorityLack::SteppedDown);
            std::printf("the kernel's warning stepped the owner thread down during the races\n");
        } else {
            EXPECT_EQ(next, PriorityGrant::RealtimeKit)
                << "the next race has it (why not: " << int(LastOwnerPriorityLack()) << ")";
        }
    });
}

// Why the lap timing has none, told apart: a bus with nobody on the service's name
// says so at once (not running); a bus that holds the ask has not answered; a service
// that says no refused.
TEST_F(RealtimeKitTest, NotRunningIsToldApartFromNoAnswerAndARefusal)
{
    InAProcessOfItsOwn([&] {
        OrdinaryUserRights ordinary;
        ASSERT_TRUE(OrdinaryUserRights::SystemRefuses()) << "the system still grants real-time priority";
        auto lackAfterOwner = [&] {
            SetLastOwnerPriority(std::nullopt);
            OwnerPriorityLack lack = OwnerPriorityLack::Unknown;
            kOwnerKinds[0].withOwner([&] {
                WaitUntil([] { return !OwnerPriorityAnswerOut(); });
                lack = LastOwnerPriorityLack();
            });
            return lack;
        };
        // No service on the bus.
        EXPECT_EQ(lackAfterOwner(), OwnerPriorityLack::NotRunning);
        // No bus at all.
        SetRealtimeKitBus("unix:path=" + QDir::tempPath() + "/no-such-bus");
        ForgetRealtimeKitAnswers();
        EXPECT_EQ(lackAfterOwner(), OwnerPriorityLack::NotRunning);
        // The bus holds the ask.
        SetRealtimeKitBus(bus_.Address());
        ForgetRealtimeKitAnswers();
        bus_.Stop();
        SetLastOwnerPriority(std::nullopt);
        EXPECT_EQ(FindOwnerPriority(), PriorityGrant::None);
        EXPECT_TRUE(OwnerPriorityAnswerOut());
        EXPECT_EQ(LastOwnerPriorityLack(), OwnerPriorityLack::NotAnswered);
        bus_.Resume();
        // The service refuses.
        QString why;
        ASSERT_TRUE(bus_.Serve("refuse", why)) << qPrintable(why);
        ForgetRealtimeKitAnswers();
        EXPECT_EQ(lackAfterOwner(), OwnerPriorityLack::Refused);
    });
}

// Asks that waited their turn while the service was asked (a race's owner and the
// window, each for nice -10) take the service's refusal of the first: it is asked once.
TEST_F(RealtimeKitTest, AnAskQueuedBeforeARefusalTakesItWithoutAskingAgain)
{
    QString why;
    ASSERT_TRUE(bus_.Serve("refuse", why)) << qPrintable(why);
    // The bus held while both are handed over, so that the second waits behind the first.
    bus_.Stop();
    const RealtimeKitTicket first = AskRealtimeKit(RealtimeKitKind::Nice, ThisThreadId(), -10);
    const RealtimeKitTicket second = AskRealtimeKit(RealtimeKitKind::Nice, ThisThreadId(), -10);
    EXPECT_EQ(second->Answer(), RealtimeKitAnswer::Pending);
    bus_.Resume();
    EXPECT_EQ(first->WaitForAnswer(), RealtimeKitAnswer::Refused);
    EXPECT_EQ(second->WaitForAnswer(), RealtimeKitAnswer::Refused);
    EXPECT_EQ(CountOf(bus_.Log(), "MakeThreadHighPriority"), 1) << qPrintable(bus_.Log());
}

// A program start on each kind of bus and service: the race window opens, two races
// run, each with an owner. Nothing waits on the service beyond the budget; the notice
// is judged as the window opens, or at the green light where the answer is still out
// then; the service is asked again before the second race after a late answer, once a
// race; only a refusal, or a bus that refuses the connection, is remembered.
TEST_F(RealtimeKitTest, AProgramStartOnEachKindOfBusWaitsOnlyTheBudgetAndAsksAgainForTheNextRace)
{
    InAProcessOfItsOwn([&] {
        enum class Stop { None, Forever, FiveSeconds };
        struct Case {
            const char* name;
            bool bus;             // false: no bus at all
            const char* service;  // the stand-in's answer; empty: no service on the bus
            Stop stop;            // the bus stopped once the service is ready
            bool answersBeforeGreen;  // the race's ask is answered before its green light
            bool notice;
            int race1;  // each race's owner's class
            int race2;
        };
        const Case cases[] = {
            {"no bus", false, "", Stop::None, true, true, SCHED_OTHER, SCHED_OTHER},
            {"a bus with no service", true, "", Stop::None, true, true, SCHED_OTHER, SCHED_OTHER},
            {"a bus stopped and never resumed", true, "grant", Stop::Forever, false, true, SCHED_OTHER, SCHED_OTHER},
            {"a bus stopped 5 s, then resumed", true, "grant", Stop::FiveSeconds, false, true, SCHED_OTHER, SCHED_RR},
            {"a service silent for 3 s, then granting", true, "silent", Stop::None, false, true, SCHED_OTHER,
             SCHED_RR},
            {"a slow service", true, "slow", Stop::None, true, false, SCHED_RR, SCHED_RR},
            {"a refusing service", true, "refuse", Stop::None, true, true, SCHED_OTHER, SCHED_OTHER},
            {"a granting service", true, "grant", Stop::None, true, false, SCHED_RR, SCHED_RR},
        };
        const bool root = geteuid() == 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!root && (c.race1 == SCHED_RR || c.race2 == SCHED_RR))
                continue;  // the stand-in grants only as root
            ServiceBus bus;
            ASSERT_TRUE(bus.Up());
            QString why;
            if (*c.service) {
                ASSERT_TRUE(bus.Serve(c.service, why)) << qPrintable(why);
            }
            SetRealtimeKitBus(c.bus ? bus.Address() : "unix:path=" + QDir::tempPath() + "/no-such-bus");
            ForgetRealtimeKitAnswers();
            SetLastOwnerPriority(std::nullopt);
            OrdinaryUserRights ordinary;
            ASSERT_TRUE(OrdinaryUserRights::SystemRefuses()) << "the system still grants real-time priority";
            const auto stopped = std::chrono::steady_clock::now();
            if (c.stop != Stop::None)
                bus.Stop();

            // The race window opens: it looks at the owner's priority as it does.
            const auto opening = std::chrono::steady_clock::now();
            const std::optional<PriorityGrant> found = FindOwnerPriority();
            const double openMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening).count();
            ASSERT_TRUE(found.has_value());
            EXPECT_LE(RealtimeKitBudgetSpentMs(), kRealtimeKitBudgetMs);
            const bool judgedAtGreen = OwnerPriorityAnswerOut();
            bool notice = !judgedAtGreen && *found == PriorityGrant::None;

            // A race: its owner starts at once; its green light judges where the opening
            // could not.
            auto race = [&](bool answerBeforeGreen, bool judgeAtGreen) {
                int policy = -1;
                SimulatedPciCard card;
                card.SelectAsInterface();
                {
                    BoardOwner owner(0);
                    if (answerBeforeGreen) {
                        EXPECT_TRUE(WaitUntil([] { return !OwnerPriorityAnswerOut(); }))
                            << "the race's ask was not answered: " << qPrintable(bus.Log());
                    }
                    const std::optional<PriorityGrant> atGreen = LastOwnerPriority();
                    if (judgeAtGreen)
                        notice = notice || !atGreen || *atGreen == PriorityGrant::None;
                    policy = LastOwnerPolicy();
                }
                PciOpen = kFalse;
                return policy;
            };
            const int race1 = race(c.answersBeforeGreen, judgedAtGreen);
            if (c.stop == Stop::FiveSeconds) {
                std::this_thread::sleep_until(stopped + std::chrono::seconds(5));
                bus.Resume();
            }
            // Where the service answers by the second race, that race is asked again.
            const bool answersBy2 = c.race2 == SCHED_RR;
            if (answersBy2) {
                EXPECT_TRUE(WaitUntil([&] { return bus.Log().contains("answer granted"); })) << qPrintable(bus.Log());
            }
            const int race2 = race(answersBy2 || c.answersBeforeGreen, false);
            const QString log = bus.Log();
            std::printf("[ %-40s ] window open %6.1f ms, budget spent %3d ms, notice %s, races %s %s, asks %d\n",
                        c.name, openMs, RealtimeKitBudgetSpentMs(), notice ? "shown" : "none", PolicyName(race1),
                        PolicyName(race2), int(CountOf(log, "MakeThreadRealtime")));
            EXPECT_EQ(notice, c.notice);
            EXPECT_EQ(race1, c.race1) << qPrintable(log);
            EXPECT_EQ(race2, c.race2) << qPrintable(log);
            // Once for the window's look and once a race at most; a refusal once for good.
            EXPECT_LE(CountOf(log, "MakeThreadRealtime"), std::string(c.service) == "refuse" ? 1 : 3)
                << qPrintable(log);
            if (c.stop == Stop::Forever)
                bus.Resume();
        }
    });
}

}  // namespace
