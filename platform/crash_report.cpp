#include "platform/crash_report.h"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

struct FatalSignal {
    int number;
    const char* name;
};

constexpr std::array<FatalSignal, 5> kFatalSignals{{
    {SIGSEGV, "SIGSEGV"},
    {SIGABRT, "SIGABRT"},
    {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},
}};

// The report's own stack, so that a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

void Write(const char* text)
{
    // Best effort: nothing is to be done about a failed write here.
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Only async-signal-safe calls: write, backtrace (loaded before any signal came, see
// InstallCrashReport) and backtrace_symbols_fd, which allocates nothing.
void Report(int signal)
{
    const char* name = "a fatal signal";
    for (const FatalSignal& s : kFatalSignals)
        if (s.number == signal)
            name = s.name;
    Write("Kestrun: ended by ");
    Write(name);
    Write("; the calls that led there:\n");
    void* frames[64];
    const int count = ::backtrace(frames, int(std::size(frames)));
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler was reset on entry: the signal, raised again, ends the program as it
    // would have (delivered once this handler returns).
    ::raise(signal);
}

}  // namespace

void InstallCrashReport()
{
    // backtrace() loads the unwinder at its first call; done here, a report never
    // loads a library (which allocates) from inside a signal handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = Report;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal& s : kFatalSignals)
        ::sigaction(s.number, &action, nullptr);
}
