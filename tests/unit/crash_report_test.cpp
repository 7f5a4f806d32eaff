// The report of a fatal signal: its name and the calls that led there on standard
// error, and the program still ended by that signal (its exit status and core file
// as without the report). Each case runs in a child process.
#include "platform/crash_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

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

}  // namespace
