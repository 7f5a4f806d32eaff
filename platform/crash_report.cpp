#include "platform/crash_report.h"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <sys/mman.h>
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

// The report's own stack, so that a stack overflow can still be reported: the main
// thread's, and one for each thread the program starts.
constexpr std::size_t kStackBytes = 64 * 1024;
alignas(16) char mainThreadStack[kStackBytes];

// A started thread's stack for the report, set as the thread's signal stack while the
// thread lives; the stack the thread had before (none, or a sanitizer's) comes back
// at its end, before the memory is given back.
class ThreadStack {
public:
    ThreadStack()
    {
        void* memory = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        // Touched now: a thread that times a race takes no new memory later.
        std::memset(memory, 0, kStackBytes);
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kStackBytes;
        if (::sigaltstack(&stack, &before_) != 0) {
            ::munmap(memory, kStackBytes);
            return;
        }
        memory_ = memory;
    }
    ~ThreadStack()
    {
        if (!memory_)
            return;
        if (!(before_.ss_flags & SS_ONSTACK)) {
            before_.ss_flags &= SS_DISABLE;
            ::sigaltstack(&before_, nullptr);
        }
        ::munmap(memory_, kStackBytes);
    }
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

private:
    void* memory_ = nullptr;
    stack_t before_{};
};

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
    stack.ss_sp = mainThreadStack;
    stack.ss_size = sizeof mainThreadStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = Report;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal& s : kFatalSignals)
        ::sigaction(s.number, &action, nullptr);
}

void PrepareCrashReportStack()
{
    // Made at the thread's first call, destroyed when the thread ends.
    thread_local ThreadStack stack;
}
