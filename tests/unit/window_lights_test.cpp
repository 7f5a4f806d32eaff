// The track's lights when the race window goes, on each board: every way out of the
// window (its close box or Alt+F4, Exit, a sequence left or given up) and the
// program's end from outside while the window is open (a signal, exit()) leave no
// start light or lamp lit; the lane power follows its rule: every lane powered by
// each way out, as it was at the program's end; an end signal the program was
// started to ignore ends nothing. The ends of the program run in child processes.
#include "core/shared.h"
#include "platform/end_signals.h"
#include "race/engine/race_engine_state.h"
#include "sequences/sequence_model.h"
#include "support/race_harness.h"
#include "support/sequence_fixture.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the board shows: the start lights, the lamps and the lane power byte (bit
// n-1 set: lane n off).
struct Outputs {
    int lights = 0;
    int lamps = 0;
    int power = 0;
};

Outputs Shown(RaceHarness& h, RaceBoard board)
{
    switch (board) {
    case RaceBoard::Pci: return {h.pci()->Lights(), h.pci()->Lamps(), h.pci()->PowerByte()};
    case RaceBoard::Usb: return {h.usb()->Lights(), h.usb()->Lamps(), h.usb()->PowerByte()};
    case RaceBoard::Isa: break;
    }
    // The ISA board's one register: the lights in bits 6 and 7, the lamps below.
    const int both = h.isa()->LightsAndLamps();
    return {both & 192, both & 63, h.isa()->PowerByte()};
}

// The red light and every lamp lit, as a board keeps whatever it was given last.
void LightEverything(RaceBoard board)
{
    switch (board) {
    case RaceBoard::Pci:
        WriteRegister(LightRegister, RedLightBit);
        WriteRegister(LeaderRegister, 31);
        break;
    case RaceBoard::Usb:
        UsbOutReport[3] = uint8_t(RedLightBit);
        UsbOutReport[2] = 31;
        WriteUsbReport();
        break;
    case RaceBoard::Isa: WriteRegister(LightRegister, RedLightBit | 31); break;
    }
}

RaceHarnessOptions OnBoard(RaceBoard board)
{
    RaceHarnessOptions o;
    o.board = board;
    o.lanes = 3;
    return o;
}

// Three laps on every lane, the lamps of the light bar lit at the end: the race ends
// on its own with the red light and the lamps on. With pauseAtMs, the director pauses
// it then (the red light on).
void RunRace(RaceHarness& h, int64_t pauseAtMs = 0)
{
    LeaderBoardMode = 1;
    RaceLengthLaps = 3;
    for (int lane = 0; lane < 3; ++lane)
        for (int k = 0; k < 4; ++k)
            h.CarPasses(lane, 1000 + k * 4000 + lane * 300);
    if (pauseAtMs > 0)
        h.At(pauseAtMs, [&h] { h.race().RequestPause(); });
    h.SetSafetyLimitMs(60'000);
    h.Start(0);
}

// A three-heat race sequence of three entrants, heat 1 run from Run to its end.
void RunFirstHeat(RaceHarness& h)
{
    ASSERT_TRUE(ReadySequenceInRaceWindow(h.race(), 3, 3));
    LeaderBoardMode = 1;
    RaceLengthLaps = 2;
    for (int lane = 0; lane < 3; ++lane)
        for (int k = 0; k < 3; ++k)
            h.CarPasses(lane, 1000 + k * 4000 + lane * 300);
    h.SetSafetyLimitMs(60'000);
    h.race().runbox_Click();
}

// Heat 1 ended by the session frame's Exit (the lights go off there), then lit.
void HeatEndedAndLit(RaceHarness& h, RaceBoard board)
{
    RunFirstHeat(h);
    h.race().frame_exit_Click();
    LightEverything(board);
}

// A way out of the race window: the state it starts from (lit), the director's
// steps, and whether the window goes.
struct WayOut {
    const char* name;
    std::function<void(RaceHarness&, RaceBoard)> before;
    std::function<void(Race&)> leave;
    bool windowGoes;
};

const WayOut kWaysOut[] = {
    // The close box and Alt+F4 reach the window as the same close request.
    {"CloseBoxAfterARace", [](RaceHarness& h, RaceBoard) { RunRace(h); },
     [](Race& r) { r.close(); }, true},
    {"CloseBoxDuringAPause", [](RaceHarness& h, RaceBoard) { RunRace(h, 6000); },
     [](Race& r) { r.close(); }, true},
    {"ExitAfterTheSessionFrameExit",
     [](RaceHarness& h, RaceBoard board) {
         RunRace(h);
         h.race().frame_exit_Click();
         LightEverything(board);
     },
     [](Race& r) { r.Exitbox_Click(); }, true},
    // A sequence with a heat raced and not stored, given up by closing the window.
    {"CloseBoxGivingUpASequence", [](RaceHarness& h, RaceBoard) { RunFirstHeat(h); },
     [](Race& r) { r.close(); }, true},
    {"LeaveTheSequence",
     HeatEndedAndLit,
     [](Race& r) { r.leavebox_Click(); }, false},
    {"AbortTheSequence",
     HeatEndedAndLit,
     [](Race& r) { r.abortbox_Click(); }, false},
};

class WindowLights : public testing::TestWithParam<std::tuple<RaceBoard, int>> {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SequencePending = kFalse;
        TempRaceFileExists = kFalse;
        HeatCount = 0;
        IdleBetweenHeatsSeconds = 0;
        ResultsWaitSeconds = 0;
        StoreWarnings = kTrue;
    }
};

TEST_P(WindowLights, NoLightOrLampStaysLitAndEveryLaneIsPowered)
{
    const auto [board, index] = GetParam();
    const WayOut& way = kWaysOut[index];
    RaceHarness h(OnBoard(board));
    Race& r = h.race();
    r.show();
    way.before(h, board);
    ASSERT_FALSE(h.SafetyLimitHit());
    // Lane 2 cut by hand: the lane power the way out leaves shows.
    r.Power2->setChecked(false);
    const Outputs lit = Shown(h, board);
    ASSERT_TRUE(lit.lights != 0 || lit.lamps != 0) << "nothing lit before the way out";
    ASSERT_EQ(lit.power & 2, 2);

    // No: the window and the lights stay as they were.
    h.messages.defaultAnswer = MsgResult::No;
    way.leave(r);
    if (!h.messages.boxes.empty()) {
        EXPECT_TRUE(r.isVisible());
        EXPECT_EQ(Shown(h, board).lights, lit.lights);
        EXPECT_EQ(Shown(h, board).lamps, lit.lamps);
        h.messages.boxes.clear();
    }
    h.messages.defaultAnswer = MsgResult::Yes;
    way.leave(r);
    EXPECT_EQ(r.isVisible(), !way.windowGoes);
    const Outputs out = Shown(h, board);
    EXPECT_EQ(out.lights, 0);
    EXPECT_EQ(out.lamps, 0);
    EXPECT_EQ(out.power, 0);
}

// By RaceBoard's order.
const char* const kBoardNames[] = {"Pci", "Isa", "Usb"};

std::string WayName(const testing::TestParamInfo<std::tuple<RaceBoard, int>>& info)
{
    return std::string(kBoardNames[int(std::get<0>(info.param))]) + "_" +
           kWaysOut[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(WaysOut, WindowLights,
                         testing::Combine(testing::Values(RaceBoard::Pci, RaceBoard::Isa,
                                                          RaceBoard::Usb),
                                          testing::Range(0, int(std::size(kWaysOut)))),
                         WayName);

// ---------------------------------------------------------------------------
// The program ended from outside with the race window open
// ---------------------------------------------------------------------------

struct ProgramEnd {
    const char* name;
    int signal;  // 0: exit(3)
};

void PrintTo(const ProgramEnd& end, std::ostream* out) { *out << end.name; }

class ProgramEndLights : public testing::TestWithParam<std::tuple<RaceBoard, ProgramEnd>> {};

// In a child process: a race ended (red light and lamps on), lane 2 cut by hand;
// then the end. The child tells what the board showed once the end's steps ran.
TEST_P(ProgramEndLights, PutsOutTheLightsAndEndsAsItWouldHave)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto [board, end] = GetParam();
    std::function<void()> report;
    // Made before the window's step: run after it.
    const EndStep reportStep([&report] {
        if (report)
            report();
    });
    RaceHarness h(OnBoard(board));
    RunRace(h);
    h.race().Power2->setChecked(false);
    // A copy of the binding (clang before 16 cannot capture a structured binding).
    report = [&h, onBoard = board] {
        const Outputs o = Shown(h, onBoard);
        std::fprintf(stderr, "lights %d lamps %d power %d\n", o.lights, o.lamps, o.power);
        std::fflush(stderr);
    };
    const Outputs lit = Shown(h, board);
    ASSERT_TRUE(lit.lights != 0 || lit.lamps != 0);
    // The lane power as it was.
    const std::string shown = "lights 0 lamps 0 power " + std::to_string(lit.power) + "\n";
    if (end.signal == 0) {
        EXPECT_EXIT(std::exit(3), testing::ExitedWithCode(3), shown);
        return;
    }
    EXPECT_EXIT(
        {
            // Not ignored, as in a program started from the desktop's menu (a test
            // binary started as a shell's background job inherits SIGINT ignored).
            std::signal(end.signal, SIG_DFL);
            InstallEndSignals();
            std::raise(end.signal);
            // Taken at the event processing's next pass.
            const QDeadlineTimer limit(30'000);
            while (!limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        },
        testing::KilledBySignal(end.signal), shown);
}

std::string EndName(const testing::TestParamInfo<std::tuple<RaceBoard, ProgramEnd>>& info)
{
    return std::string(kBoardNames[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEndLights,
    testing::Combine(testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb),
                     testing::Values(ProgramEnd{"SIGTERM", SIGTERM}, ProgramEnd{"SIGHUP", SIGHUP},
                                     ProgramEnd{"SIGINT", SIGINT}, ProgramEnd{"exit", 0})),
    EndName);

// The window thread stuck (it never looks at its events again) with a race ended and
// the race window open, no session running: the end signals' own thread puts the
// lights and lamps out through the board's own path, and a second signal ends the
// program with the first one's status once they are out. The child tells what the
// board showed once the path had run; the lane power as it was.
std::function<void()> shownAfterPath;
void PathThenShown()
{
    PutTrackLightsOutAtEnd();
    if (shownAfterPath)
        shownAfterPath();
}

class StuckWindowLights : public testing::TestWithParam<RaceBoard> {};

TEST_P(StuckWindowLights, GoOutOffTheWindowThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RaceBoard board = GetParam();
    RaceHarness h(OnBoard(board));
    RunRace(h);
    h.race().Power2->setChecked(false);
    const Outputs lit = Shown(h, board);
    ASSERT_TRUE(lit.lights != 0 || lit.lamps != 0);
    shownAfterPath = [&h, board] {
        const Outputs o = Shown(h, board);
        std::fprintf(stderr, "lights %d lamps %d power %d\n", o.lights, o.lamps, o.power);
        std::fflush(stderr);
    };
    const std::string shown = "lights 0 lamps 0 power " + std::to_string(lit.power) + "\n";
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_DFL);
            SetEndLightsOutPath(PathThenShown);
            InstallEndSignals();
            std::raise(SIGHUP);
            std::raise(SIGHUP);
            for (;;)
                pause();
        },
        testing::KilledBySignal(SIGHUP), shown);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, StuckWindowLights,
                         testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb),
                         [](const testing::TestParamInfo<RaceBoard>& info) {
                             return std::string(kBoardNames[int(info.param)]);
                         });

// A signal that comes while a wait holds the end signals (a read of the USB module)
// waits for the hold's end, and is then taken as any other.
TEST(EndSignals, ASignalDuringAHoldIsTakenAfterIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const EndStep step([] { std::fprintf(stderr, "step ran\n"); });
            InstallEndSignals();
            {
                const EndSignalsHeld held;
                std::raise(SIGTERM);
                sigset_t pending;
                sigpending(&pending);
                if (sigismember(&pending, SIGTERM) == 1)
                    std::fprintf(stderr, "waiting\n");
            }
            const QDeadlineTimer limit(30'000);
            while (!limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        },
        testing::KilledBySignal(SIGTERM), "waiting\nstep ran\n");
}

// A signal the program was started to ignore (nohup, a shell's background job) stays
// ignored: it neither runs the steps nor ends the program. Another end signal, not
// ignored, then ends it as ever; that the program ends by that one shows that the
// ignored one was never noted (the window thread takes the notes in their order).
// Not ignored, the signal runs the steps and ends the program.
class InheritedDisposition : public testing::TestWithParam<std::tuple<ProgramEnd, bool>> {};

TEST_P(InheritedDisposition, AnIgnoredEndSignalStaysIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto [end, ignored] = GetParam();
    const int other = end.signal == SIGTERM ? SIGHUP : SIGTERM;
    const std::string shown =
        std::string("disposition ") + (ignored ? "ignored" : "handled") + "\nstep ran\n";
    EXPECT_EXIT(
        {
            const EndStep step([] { std::fprintf(stderr, "step ran\n"); });
            for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1})
                std::signal(signal, SIG_DFL);
            rlimit noCore{};  // no core file of SIGQUIT's
            setrlimit(RLIMIT_CORE, &noCore);
            if (ignored)
                std::signal(end.signal, SIG_IGN);
            InstallEndSignals();
            struct sigaction now {};
            sigaction(end.signal, nullptr, &now);
            std::fprintf(stderr, "disposition %s\n",
                         now.sa_handler == SIG_IGN   ? "ignored"
                         : now.sa_handler == SIG_DFL ? "default"
                                                     : "handled");
            std::raise(end.signal);  // delivered before raise() returns
            if (ignored)
                std::raise(other);
            const QDeadlineTimer limit(30'000);
            while (!limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        },
        testing::KilledBySignal(ignored ? other : end.signal), shown);
}

std::string DispositionName(const testing::TestParamInfo<std::tuple<ProgramEnd, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "_ignored" : "_not_ignored");
}

INSTANTIATE_TEST_SUITE_P(
    EndSignals, InheritedDisposition,
    testing::Combine(testing::Values(ProgramEnd{"SIGTERM", SIGTERM}, ProgramEnd{"SIGHUP", SIGHUP},
                                     ProgramEnd{"SIGINT", SIGINT}, ProgramEnd{"SIGQUIT", SIGQUIT},
                                     ProgramEnd{"SIGUSR1", SIGUSR1}),
                     testing::Bool()),
    DispositionName);

// A second signal ends the program at once, where the first one's steps are still
// waiting for the window thread.
TEST(EndSignals, ASecondSignalEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const EndStep step([] { std::fprintf(stderr, "step ran\n"); });
            InstallEndSignals();
            std::raise(SIGTERM);  // noted; the window thread never looks
            std::raise(SIGTERM);
            std::fprintf(stderr, "still running\n");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
