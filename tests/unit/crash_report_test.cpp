// The report of a fatal signal: its name and the calls that led there on standard
// error, and the program still ended by that signal (its exit status and core file
// as without the report), also for a stack overflow on the main thread or on a thread
// the program started. Each case runs in a child process.
#include "core/shared.h"
#include "platform/crash_report.h"
#include "track/board_owner.h"
#include "track/register_bus.h"
#include "track/registers.h"
#include "track/usb_link.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct FatalCase {
    const char* name;
    int signal;
    void (*end)();
};

void Abort() { std::abort(); }  // as glibc ends on a damaged heap
// Raised rather than caused: under the undefined-behaviour sanitizer a store through
// a null pointer is stopped before it faults.
void RaiseSegv() { std::raise(SIGSEGV); }
void RaiseBus() { std::raise(SIGBUS); }
void RaiseFpe() { std::raise(SIGFPE); }
void RaiseIll() { std::raise(SIGILL); }

class CrashReport : public testing::TestWithParam<FatalCase> {};

TEST_P(CrashReport, NamesTheSignalListsTheCallsAndEndsByIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase c = GetParam();
    // One line per call, each with its address in brackets.
    const std::string report =
        std::string("Kestrun: ended by ") + c.name + "; the calls that led there:\n.*\\[0x[0-9a-f]+\\]";
    EXPECT_EXIT(
        {
            InstallCrashReport();
            c.end();
        },
        testing::KilledBySignal(c.signal), report);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashReport,
                         testing::Values(FatalCase{"SIGABRT", SIGABRT, Abort},
                                         FatalCase{"SIGSEGV", SIGSEGV, RaiseSegv},
                                         FatalCase{"SIGBUS", SIGBUS, RaiseBus},
                                         FatalCase{"SIGFPE", SIGFPE, RaiseFpe},
                                         FatalCase{"SIGILL", SIGILL, RaiseIll}),
                         [](const testing::TestParamInfo<FatalCase>& info) {
                             return std::string(info.param.name).substr(3);
                         });

// Each call keeps a page of the stack to itself and adds to what the next call
// returns, so the calls soon run past the end of any thread's stack.
volatile int deepest = -1;
int Deeper(int depth)
{
    volatile char page[4096];
    page[depth % sizeof page] = char(depth);
    if (depth == deepest)
        return page[0];
    return Deeper(depth + 1) + page[depth % sizeof page];
}

// The thread that set up the case: an access made there (an owner's first reading,
// taken before its thread starts) is answered plainly.
std::thread::id setUpThread;

bool OnAStartedThread()
{
    return std::this_thread::get_id() != setUpThread;
}

// A board whose every access on a started thread overflows that thread's stack.
class OverflowingBus final : public RegisterBus {
public:
    std::size_t RegionLength() const override { return 32; }
    std::optional<uint8_t> ReadByte(std::size_t) override
    {
        if (OnAStartedThread())
            Deeper(0);
        return 0xFF;
    }
    void WriteByte(std::size_t, uint8_t) override {}
};

// A USB module whose every read on a started thread overflows that thread's stack.
class OverflowingLink final : public UsbLink {
public:
    bool Open(uint16_t, uint16_t) override { return true; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    QString DevicePath() const override { return "overflowing"; }
    UsbReportLengths ReportLengths() override { return {9, 9}; }
    int Read(uint8_t*, std::size_t, int) override
    {
        if (OnAStartedThread())
            Deeper(0);
        return 0;
    }
    int Write(const uint8_t*, std::size_t length) override { return int(length); }
};

// Waits for the started thread to end the program.
void AwaitTheEnd()
{
    std::this_thread::sleep_for(std::chrono::minutes(1));
}

void OverflowOnTheMainThread()
{
    Deeper(0);
}

void OverflowOnTheBoardsOwner()
{
    ClearTrackInterfaceState();
    static OverflowingBus bus;
    PciOpen = kTrue;
    SetPciBus(&bus);
    BoardOwner owner(0);
    AwaitTheEnd();
}

void OverflowOnTheUsbModulesOwner()
{
    ClearTrackInterfaceState();
    static OverflowingLink link;
    SetUsbLink(&link);
    UsbInUse = kTrue;
    UsbInputReportLength = 9;
    UsbOutputReportLength = 9;
    UsbModuleOwner owner;
    AwaitTheEnd();
}

struct OverflowCase {
    const char* name;
    void (*overflow)();
};

class CrashReportOfAStackOverflow : public testing::TestWithParam<OverflowCase> {};

// The report needs a stack of its own on the thread whose stack is used up: without
// one the kernel cannot run it there and ends the program with nothing said.
TEST_P(CrashReportOfAStackOverflow, IsWrittenOnTheThreadWhoseStackRanOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OverflowCase c = GetParam();
    EXPECT_EXIT(
        {
            InstallCrashReport();
            setUpThread = std::this_thread::get_id();
            c.overflow();
        },
        testing::KilledBySignal(SIGSEGV),
        "Kestrun: ended by SIGSEGV; the calls that led there:\n.*\\[0x[0-9a-f]+\\]");
}

INSTANTIATE_TEST_SUITE_P(Threads, CrashReportOfAStackOverflow,
                         testing::Values(OverflowCase{"MainThread", OverflowOnTheMainThread},
                                         OverflowCase{"BoardsOwner", OverflowOnTheBoardsOwner},
                                         OverflowCase{"UsbModulesOwner",
                                                      OverflowOnTheUsbModulesOwner}),
                         [](const testing::TestParamInfo<OverflowCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
