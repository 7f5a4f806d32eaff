// The end signals themselves, each in a child process that the signal really ends: the
// lights go out off the window thread at the first signal (through the board's own
// path, by the writes prepared for a crash, or by the owner thread that holds the
// board), a second signal waits for them for a bounded time and ends the program with
// the first one's status, a single signal ends it at the bound too where the board
// never answers, saying so, and SIGPIPE ends nothing. The window thread of a child
// that never looks at its events is a window thread that is stuck.
#include "platform/clock.h"
#include "platform/crash_report.h"
#include "platform/end_signals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

constexpr char kNoAnswer[] = "the track's board did not answer: its lights may still be on\n";

void Say(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// The board's own path as a test sets it: it says so, after taking pathMs to answer
// (-1: a board that never answers).
int pathMs = 0;
void SlowPath()
{
    if (pathMs < 0)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(pathMs));
    Say("path put the lights out\n");
}

// A child as the program starts: the signals at their defaults (a test binary started
// as a shell's background job inherits SIGINT ignored), no core file, the path set.
void StartChild(int ms)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                       SIGPROF, SIGXFSZ, SIGPWR, SIGIO, SIGPIPE})
        std::signal(signal, SIG_DFL);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    pathMs = ms;
    SetEndLightsOutPath(SlowPath);
    InstallEndSignals();
}

// The window thread's event processing, for as long as a test may need.
void ProcessEvents()
{
    const QDeadlineTimer limit(30'000);
    while (!limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// A window thread that never looks at its events again.
[[noreturn]] void Stuck()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

struct Named {
    const char* name;
    int signal;
};
void PrintTo(const Named& s, std::ostream* out) { *out << s.name; }

// Every signal whose default ends the program: the lights go out, the steps run on
// the window thread, and the program ends by that signal.
class EveryEndSignal : public testing::TestWithParam<Named> {};

TEST_P(EveryEndSignal, PutsTheLightsOutAndEndsByItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int signal = GetParam().signal;
    EXPECT_EXIT(
        {
            StartChild(0);
            const EndStep step([] { Say("step ran\n"); });
            std::raise(signal);
            ProcessEvents();
        },
        testing::KilledBySignal(signal),
        AllOf(HasSubstr("path put the lights out\n"), HasSubstr("step ran\n")));
}

INSTANTIATE_TEST_SUITE_P(
    EndSignals, EveryEndSignal,
    testing::Values(Named{"SIGTERM", SIGTERM}, Named{"SIGHUP", SIGHUP}, Named{"SIGINT", SIGINT},
                    Named{"SIGQUIT", SIGQUIT}, Named{"SIGUSR1", SIGUSR1}, Named{"SIGUSR2", SIGUSR2},
                    Named{"SIGALRM", SIGALRM}, Named{"SIGVTALRM", SIGVTALRM},
                    Named{"SIGPROF", SIGPROF}, Named{"SIGXFSZ", SIGXFSZ}, Named{"SIGPWR", SIGPWR},
                    Named{"SIGIO", SIGIO}, Named{"SIGRTMAX", SIGRTMAX}),
    [](const testing::TestParamInfo<Named>& info) { return std::string(info.param.name); });

// Two signals, the second before the lights are out (the board takes pathMs to answer)
// or after; the window thread stuck, or not.
struct Pair {
    const char* name;
    int first;
    int second;
    int pathMs;       // -1: the board never answers
    bool waitForOut;  // the second comes once the lights are out
    bool stuck;       // the window thread never looks at its events
};
void PrintTo(const Pair& p, std::ostream* out) { *out << p.name; }

class SecondSignal : public testing::TestWithParam<Pair> {};

TEST_P(SecondSignal, EndsWithTheFirstOnesStatusOnceTheLightsAreOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Pair p = GetParam();
    const testing::Matcher<const std::string&> ends =
        p.pathMs < 0 ? testing::Matcher<const std::string&>(
                           AllOf(Not(HasSubstr("path put the lights out")), HasSubstr(kNoAnswer)))
                     : testing::Matcher<const std::string&>(AllOf(
                           HasSubstr("path put the lights out\n"), Not(HasSubstr(kNoAnswer))));
    EXPECT_EXIT(
        {
            StartChild(p.pathMs);
            const EndStep step([] { Say("step ran\n"); });
            std::raise(p.first);
            if (p.waitForOut && !WaitEndLightsOut(30'000'000'000))
                Say("the lights never went out\n");
            std::raise(p.second);  // the end, unless the window thread's steps came first
            if (p.stuck)
                Stuck();
            ProcessEvents();
        },
        testing::KilledBySignal(p.first), ends);
}

INSTANTIATE_TEST_SUITE_P(
    EndSignals, SecondSignal,
    testing::Values(Pair{"HupHup", SIGHUP, SIGHUP, 200, false, true},
                    Pair{"IntInt", SIGINT, SIGINT, 200, false, true},
                    Pair{"TermTerm", SIGTERM, SIGTERM, 200, false, false},
                    Pair{"TermHup", SIGTERM, SIGHUP, 200, false, true},
                    Pair{"QuitInt", SIGQUIT, SIGINT, 200, false, true},
                    Pair{"HupTermOnceOut", SIGHUP, SIGTERM, 0, true, true},
                    Pair{"IntIntBoardNeverAnswers", SIGINT, SIGINT, -1, false, true},
                    Pair{"HupHupBoardNeverAnswers", SIGHUP, SIGHUP, -1, false, false}),
    [](const testing::TestParamInfo<Pair>& info) { return std::string(info.param.name); });

// An owner thread as the board's owners keep their duty: it sleeps on its wake and
// looks at each turn.
class Owner {
public:
    Owner() : duty_(wake_), thread_([this] { Run(); }) {}
    ~Owner()
    {
        stop_.store(true);
        wake_.Wake();
        thread_.join();
    }
    std::atomic<bool> answers{true};

private:
    void Run()
    {
        BlockEndSignalsInThisThread();
        while (!stop_.load()) {
            if (answers.load() && EndLightsOutAsked() && !EndLightsOut()) {
                Say("owner put the lights out\n");
                NoteEndLightsOut();
            }
            wake_.SleepUntil(Clock().Counter() + Clock().Frequency() * 60);
        }
    }
    ClockWake wake_;
    EndLightsOwner duty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// While an owner lives it puts the lights out, woken by the signal, and the board's
// own path is not taken.
TEST(EndSignals, TheOwnerPutsTheLightsOutAndThePathIsNotTaken)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartChild(0);
            Owner owner;
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            Stuck();
        },
        testing::KilledBySignal(SIGTERM),
        AllOf(HasSubstr("owner put the lights out\n"), Not(HasSubstr("path"))));
}

// An owner that goes without having put them out leaves them to the path.
TEST(EndSignals, AnOwnerGoneLeavesTheLightsToThePath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartChild(0);
            {
                Owner owner;
                owner.answers.store(false);
                std::raise(SIGHUP);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (EndLightsOut())
                    Say("out while the owner lived\n");
            }
            std::raise(SIGHUP);
            Stuck();
        },
        testing::KilledBySignal(SIGHUP),
        AllOf(HasSubstr("path put the lights out\n"), Not(HasSubstr("owner")),
              Not(HasSubstr("out while the owner lived"))));
}

// One signal alone, the board never answering (its own path, or the owner that holds
// it), the window thread stuck waiting for it or not: the program still ends, by that
// signal, and says the lights may still be on.
struct Alone {
    const char* name;
    int signal;
    bool owner;  // an owner holds the board and never answers; else the path never does
    bool stuck;
};
void PrintTo(const Alone& a, std::ostream* out) { *out << a.name; }

class OneSignalBoardSilent : public testing::TestWithParam<Alone> {};

TEST_P(OneSignalBoardSilent, EndsAtTheBoundSayingTheLightsMayBeOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Alone a = GetParam();
    EXPECT_EXIT(
        {
            StartChild(-1);
            const EndStep step([] { Say("step ran\n"); });
            std::optional<Owner> owner;
            if (a.owner)
                owner.emplace().answers.store(false);
            std::raise(a.signal);
            if (a.stuck)
                Stuck();
            ProcessEvents();
        },
        testing::KilledBySignal(a.signal),
        AllOf(HasSubstr(kNoAnswer), Not(HasSubstr("put the lights out"))));
}

INSTANTIATE_TEST_SUITE_P(
    EndSignals, OneSignalBoardSilent,
    testing::Values(Alone{"TermPathSilentWindowStuck", SIGTERM, false, true},
                    Alone{"IntPathSilent", SIGINT, false, false},
                    Alone{"HupOwnerSilentWindowStuck", SIGHUP, true, true},
                    Alone{"TermOwnerSilent", SIGTERM, true, false}),
    [](const testing::TestParamInfo<Alone>& info) { return std::string(info.param.name); });

// Where no owner holds the board and writes were prepared for a crash, the signal's
// handler makes them itself, at once: the lights are out, and the program ends without
// waiting for the path (here one that never answers) or its bound.
TEST(EndSignals, TheHandlerMakesTheWritesPreparedForACrashWhereNoOwnerHoldsTheBoard)
{
    // A child made by fork alone writes this process's file.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryFile registers;
    ASSERT_TRUE(registers.open());
    ASSERT_EQ(registers.write(QByteArray("\0\0\2\7", 4)), 4);
    registers.close();
    const std::string path = QFile::encodeName(registers.fileName()).toStdString();
    EXPECT_EXIT(
        {
            StartChild(-1);
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            SetCrashFileStores(fd, 2, 2, {{0, 0}, {1, 0}});
            std::raise(SIGTERM);
            if (EndLightsOut())
                Say("out in the handler\n");
            Stuck();
        },
        testing::KilledBySignal(SIGTERM),
        AllOf(HasSubstr("out in the handler\n"), Not(HasSubstr(kNoAnswer))));
    ASSERT_TRUE(registers.open());
    EXPECT_EQ(registers.readAll(), QByteArray(4, '\0'));
}

// SIGPIPE ends nothing: a write to a pipe whose reader has gone fails.
TEST(EndSignals, ABrokenPipeEndsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartChild(0);
            std::raise(SIGPIPE);
            int ends[2];
            if (::pipe(ends) != 0)
                std::_Exit(2);
            ::close(ends[0]);
            const char byte = 0;
            if (::write(ends[1], &byte, 1) < 0 && errno == EPIPE)
                Say("EPIPE\n");
            if (EndLightsOutAsked())
                Say("lights asked\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), AllOf(HasSubstr("EPIPE\n"), Not(HasSubstr("lights"))));
}

}  // namespace
