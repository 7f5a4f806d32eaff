#include "platform/crash_report.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdlib>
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

// The stores of SetCrashStores and SetCrashFileStores, read by the report on any
// thread: the base (or the descriptor) is published last and taken away first, so a
// report sees a whole set or none (but for a crash on another thread in the moment a
// set is replaced, as a card is taken).
std::atomic<volatile uint8_t*> storeBase{nullptr};
std::atomic<int> storeFd{-1};
std::atomic<int64_t> storeFileBase{0};
std::atomic<std::size_t> storeCount{0};
std::array<std::atomic<std::size_t>, kMaxCrashStores> storeOffsets{};
std::array<std::atomic<uint8_t>, kMaxCrashStores> storeValues{};
static_assert(std::atomic<volatile uint8_t*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<uint8_t>::is_always_lock_free,
              "read in a signal handler: lock-free only");

// The offsets and values of a set, those inside the block; the base or descriptor is
// published after.
void KeepStores(std::size_t length, std::initializer_list<CrashStore> stores)
{
    // The first set registers the forgetting at the program's end. Exit handlers run
    // in the reverse order of their registration, so this one runs before the
    // destructors of whatever was loaded before the block was mapped (the library that
    // mapped it unmaps it in its own).
    static const bool forgottenAtExit = std::atexit(ClearCrashStores) == 0;
    (void)forgottenAtExit;
    ClearCrashStores();
    std::size_t count = 0;
    for (const CrashStore& store : stores) {
        if (count == kMaxCrashStores)
            break;
        if (store.offset >= length)
            continue;
        storeOffsets[count].store(store.offset, std::memory_order_relaxed);
        storeValues[count].store(store.value, std::memory_order_relaxed);
        ++count;
    }
    storeCount.store(count, std::memory_order_relaxed);
}

void Write(const char* text)
{
    // Best effort: nothing is to be done about a failed write here.
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Only async-signal-safe calls: write, backtrace (loaded before any signal came, see
// InstallCrashReport) and backtrace_symbols_fd, which allocates nothing; then the
// stores into the registers, the last act before the signal ends the program.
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
    MakeCrashStores();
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

void SetCrashStores(volatile uint8_t* base, std::size_t length,
                    std::initializer_list<CrashStore> stores)
{
    KeepStores(length, stores);
    if (base)
        storeBase.store(base, std::memory_order_release);
}

void SetCrashFileStores(int fd, int64_t base, std::size_t length,
                        std::initializer_list<CrashStore> stores)
{
    KeepStores(length, stores);
    if (fd < 0 || base < 0)
        return;
    storeFileBase.store(base, std::memory_order_relaxed);
    storeFd.store(fd, std::memory_order_release);
}

void ClearCrashStores()
{
    storeBase.store(nullptr, std::memory_order_seq_cst);
    storeFd.store(-1, std::memory_order_seq_cst);
}

// Plain stores into mapped registers; a store that faults (a block unmapped behind
// our back) ends the program by that fault. Or one pwrite a byte into the registers'
// file: write-class calls are async-signal-safe, and the file's driver (the kernel's
// for an I/O region or /dev/port) makes the port access.
bool MakeCrashStores()
{
    volatile uint8_t* const base = storeBase.load(std::memory_order_acquire);
    const int fd = base ? -1 : storeFd.load(std::memory_order_acquire);
    if (!base && fd < 0)
        return false;
    const int64_t fileBase = storeFileBase.load(std::memory_order_relaxed);
    const std::size_t count = storeCount.load(std::memory_order_relaxed);
    const int saved = errno;
    for (std::size_t i = 0; i < count && i < kMaxCrashStores; ++i) {
        const std::size_t offset = storeOffsets[i].load(std::memory_order_relaxed);
        const uint8_t value = storeValues[i].load(std::memory_order_relaxed);
        if (base) {
            base[offset] = value;
            continue;
        }
        ssize_t written;
        do
            written = ::pwrite(fd, &value, 1, off_t(fileBase + int64_t(offset)));
        while (written < 0 && errno == EINTR);
    }
    errno = saved;
    return true;
}
