#include "platform/end_signals.h"

#include "platform/clock.h"
#include "platform/crash_report.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The signals whose default action ends the program, the crash signals (the crash
// report's), SIGXCPU (the owner's run-time warning) and SIGPIPE (ignored) aside; the
// real-time signals are added where they are taken.
constexpr std::array<int, 13> kEndSignals{SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,
                                          SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGXFSZ,
                                          SIGPWR,    SIGSTKFLT, SIGIO};

sigset_t EndSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

// The handler's note to the window thread: the first signal's number, one byte.
int notePipe[2] = {-1, -1};

// The first end signal's number; 0 before one came.
std::atomic<int> g_first{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The CLOCK_MONOTONIC time (nanoseconds) by which the program has ended: the end
// path's bound after the first signal; 0 before one came.
std::atomic<int64_t> g_deadline{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

// Whether the program said that the board did not answer (once is enough).
std::atomic<bool> g_toldNoAnswer{false};
constexpr char kNoAnswer[] = "the track's board did not answer: its lights may still be on\n";

// The lights at the program's end, a futex word that a second signal waits on.
constexpr uint32_t kLightsAsIs = 0;
constexpr uint32_t kLightsAsked = 1;
constexpr uint32_t kLightsOut = 2;
std::atomic<uint32_t> g_lights{kLightsAsIs};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// Bumped (and woken) at every change the end signals' thread waits for: the lights
// asked or out, an owner gone.
std::atomic<uint32_t> g_changes{0};

// The owners holding the lights-out duty now, and whether the end signals' thread is
// writing through the board's own path: each looks at the other's after setting its
// own (all sequentially consistent), so the two never write at the same time, and
// that thread never reaches an owner through the register functions.
// g_direct counts the writers through the board's own path (that thread, and a
// handler making the stores prepared for a crash); a futex word: an owner made
// meanwhile waits until it is 0.
std::atomic<int> g_owners{0};
std::atomic<uint32_t> g_direct{0};

// The owners' wakes for the handler, and the handlers that may be using one: an owner
// leaving waits for them before its wake goes.
constexpr int kOwnerSlots = 4;
std::array<std::atomic<ClockWake*>, kOwnerSlots> g_ownerWakes{};
std::atomic<int> g_waking{0};

std::atomic<void (*)()> g_lightsOutPath{nullptr};

int64_t MonotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

uint32_t* FutexWord(std::atomic<uint32_t>& word)
{
    return reinterpret_cast<uint32_t*>(&word);
}

void FutexWake(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps while the word holds `value`, until the CLOCK_MONOTONIC time `until`
// (nanoseconds; 0: no limit), or less (a signal, a spurious wake): the caller looks
// again. Async-signal-safe.
void FutexWait(std::atomic<uint32_t>& word, uint32_t value, int64_t until)
{
    timespec at{};
    at.tv_sec = time_t(until / 1'000'000'000);
    at.tv_nsec = long(until % 1'000'000'000);
    syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_BITSET_PRIVATE, value, until ? &at : nullptr,
            nullptr, FUTEX_BITSET_MATCH_ANY);
}

void Changed()
{
    g_changes.fetch_add(1);
    FutexWake(g_changes);
}

// The steps, oldest first; never destroyed, as exit() may run them after the
// destructors of other static objects began.
std::vector<const EndStep*>& Steps()
{
    static auto* steps = new std::vector<const EndStep*>;
    return *steps;
}
std::thread::id windowThread;
bool stepsRan = false;

// Each step once, newest first, on the window thread.
void RunSteps()
{
    if (stepsRan || std::this_thread::get_id() != windowThread)
        return;
    stepsRan = true;
    const std::vector<const EndStep*> steps = Steps();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)->Run();
}

// Waits until the lights are out or the CLOCK_MONOTONIC time `until`; false when they
// were not out by then. Async-signal-safe.
bool WaitLightsOutUntil(int64_t until)
{
    for (;;) {
        const uint32_t lights = g_lights.load();
        if (lights == kLightsOut)
            return true;
        if (MonotonicNanos() >= until)
            return false;
        FutexWait(g_lights, lights, until);
    }
}

// Ends the program with the signal's own default action (its core dump for SIGQUIT),
// from a handler or from any thread. Async-signal-safe.
[[noreturn]] void EndWith(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    // In a handler the signal is blocked until now: it is taken here.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::_Exit(128 + signal);
}

// Ends the program with the first signal's status once the lights are out, or at the
// end path's bound where they are not by then, saying so. Nothing here waits on a lock
// or on a thread that may be held by a board that does not answer. Async-signal-safe.
[[noreturn]] void EndOnceDark(int signal)
{
    if (!WaitLightsOutUntil(g_deadline.load()) && !g_toldNoAnswer.exchange(true)) {
        const ssize_t ignored = ::write(STDERR_FILENO, kNoAnswer, sizeof kNoAnswer - 1);
        (void)ignored;
    }
    EndWith(signal);
}

// Where no owner thread holds the board, the stores prepared for a crash put the
// lights and lamps out at once, on the handler's thread, which is awake: they are
// plain stores or a pwrite (async-signal-safe). False where there are none (the USB
// module, a board not found), or an owner holds the board (its next turn puts them out).
bool MakeStoresWhereNoOwner()
{
    g_direct.fetch_add(1);
    bool made = false;
    if (g_owners.load() == 0)
        made = MakeCrashStores();
    if (g_direct.fetch_sub(1) == 1)
        FutexWake(g_direct);
    return made;
}

// Only async-signal-safe calls. The first signal sets the end path's bound, asks for
// the lights out, wakes the board's owner (or the end signals' thread, and the thread
// that keeps the bound), notes itself for the window thread, and where no owner holds
// the board puts the lights out itself; a later one waits for the lights (until the
// bound) and ends the program with the first one's status. The first is the first a
// handler takes: two signals that are both pending before any thread took either (sent
// a fraction of a millisecond apart to a program whose threads were not ready) reach
// the handlers in the system's order, not theirs, and either one's status may end it.
void OnEndSignal(int signal)
{
    const int saved = errno;
    int64_t none = 0;
    g_deadline.compare_exchange_strong(none, MonotonicNanos() + kEndLightsWaitNanos);
    int first = 0;
    if (!g_first.compare_exchange_strong(first, signal))
        EndOnceDark(first);
    uint32_t asIs = kLightsAsIs;
    g_lights.compare_exchange_strong(asIs, kLightsAsked);
    g_waking.fetch_add(1);
    for (auto& slot : g_ownerWakes)
        if (ClockWake* wake = slot.load())
            wake->Wake();
    g_waking.fetch_sub(1);
    Changed();
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t ignored = ::write(notePipe[1], &number, 1);
    (void)ignored;
    // Last: a board that does not answer holds this thread here, and nothing else.
    if (MakeStoresWhereNoOwner())
        NoteEndLightsOut();
    errno = saved;
}

// A write to a pipe whose reader has gone fails (EPIPE) and ends nothing. A handler
// rather than SIG_IGN: a program this one starts gets SIGPIPE's default back.
void OnBrokenPipe(int) {}

// The end signals' thread, every signal blocked: it sleeps until the first signal asks
// for the lights out, and puts them out through the board's own path once no owner
// holds the duty.
void PutLightsOutWhereNoOwner()
{
    for (;;) {
        const uint32_t seen = g_changes.load();
        const uint32_t lights = g_lights.load();
        if (lights == kLightsOut)
            return;
        if (lights == kLightsAsked) {
            g_direct.fetch_add(1);
            const bool owned = g_owners.load() != 0;
            if (!owned) {
                if (void (*path)() = g_lightsOutPath.load())
                    path();
            }
            // An owner being made meanwhile waits for the path to be free.
            if (g_direct.fetch_sub(1) == 1)
                FutexWake(g_direct);
            if (!owned) {
                NoteEndLightsOut();
                return;
            }
        }
        FutexWait(g_changes, seen, 0);
    }
}

// The end path's bound, kept by a thread of its own that has every signal blocked and
// touches no board: whatever holds the other threads from the first signal on (a board
// that does not answer holds its owner, and the window thread waiting for it), the
// program ends by then with the first signal's status.
void EndWithinTheBound()
{
    for (;;) {
        const uint32_t seen = g_changes.load();
        if (g_first.load() != 0)
            break;
        FutexWait(g_changes, seen, 0);
    }
    const int64_t deadline = g_deadline.load();
    const timespec at{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    EndOnceDark(g_first.load());
}

void EndBySignal(int signal)
{
    RunSteps();
    // The lights go out off this thread: the program ends once they are out (or
    // once the board had its time to answer).
    EndOnceDark(signal);
}

}  // namespace

void InstallEndSignals()
{
    windowThread = std::this_thread::get_id();
    if (::pipe2(notePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals end the program as they always did
    auto* notifier = new QSocketNotifier(notePipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        if (::read(notePipe[0], &number, 1) == 1)
            EndBySignal(number);
    });
    // Started with every signal blocked (as the thread it is made on has them now), so
    // that none is ever taken on it: a second signal there would wait for itself.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread(PutLightsOutWhereNoOwner).detach();
    std::thread(EndWithinTheBound).detach();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    action.sa_mask = EndSignalSet();
    const auto take = [&action](int signal) {
        // A signal the program was started to ignore (nohup, a shell's background
        // job) stays ignored, as exec left it: whoever started it asked that the
        // signal not end it. One that a library took has its use there.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) != 0 || (inherited.sa_flags & SA_SIGINFO) ||
            inherited.sa_handler != SIG_DFL)
            return;
        ::sigaction(signal, &action, nullptr);
    };
    for (int signal : kEndSignals)
        take(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        take(signal);
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = OnBrokenPipe;
    brokenPipe.sa_flags = SA_RESTART;
    sigemptyset(&brokenPipe.sa_mask);
    struct sigaction inherited {};
    if (::sigaction(SIGPIPE, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO) &&
        inherited.sa_handler == SIG_DFL)
        ::sigaction(SIGPIPE, &brokenPipe, nullptr);
}

void SetEndLightsOutPath(void (*lightsOut)())
{
    g_lightsOutPath.store(lightsOut);
}

bool EndLightsOutAsked()
{
    return g_lights.load(std::memory_order_acquire) != kLightsAsIs;
}

bool EndLightsOut()
{
    return g_lights.load(std::memory_order_acquire) == kLightsOut;
}

void NoteEndLightsOut()
{
    if (g_lights.exchange(kLightsOut) == kLightsOut)
        return;
    FutexWake(g_lights);
    Changed();
}

bool WaitEndLightsOut(int64_t nanos)
{
    return WaitLightsOutUntil(MonotonicNanos() + nanos);
}

EndLightsOwner::EndLightsOwner(ClockWake& wake)
{
    g_owners.fetch_add(1);
    // The end signals' thread may be writing through the board's own path: the owner
    // takes the bus once that write is done (or the board had its time).
    const int64_t until = MonotonicNanos() + kEndLightsWaitNanos;
    for (uint32_t writers = g_direct.load(); writers != 0 && MonotonicNanos() < until;
         writers = g_direct.load())
        FutexWait(g_direct, writers, until);
    for (int k = 0; k < kOwnerSlots; ++k) {
        ClockWake* none = nullptr;
        if (g_ownerWakes[k].compare_exchange_strong(none, &wake)) {
            slot_ = k;
            break;
        }
    }
    // A signal that came before: the owner's first turn puts the lights out.
    if (EndLightsOutAsked())
        wake.Wake();
}

EndLightsOwner::~EndLightsOwner()
{
    if (slot_ >= 0) {
        g_ownerWakes[slot_].store(nullptr);
        // A handler that found the wake is done with it before it goes.
        while (g_waking.load() != 0)
            std::this_thread::yield();
    }
    g_owners.fetch_sub(1);
    Changed();
}

void BlockEndSignalsInThisThread()
{
    const sigset_t set = EndSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

EndSignalsHeld::EndSignalsHeld()
{
    const sigset_t set = EndSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

EndSignalsHeld::~EndSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

EndStep::EndStep(std::function<void()> step) : step_(std::move(step))
{
    // exit() runs the steps before the destructors of the static objects made before
    // this first step (such as the board's bus, made by the detection before any race
    // window), which the steps may still use.
    static const bool atExit = std::atexit(RunSteps) == 0;
    (void)atExit;
    windowThread = std::this_thread::get_id();
    Steps().push_back(this);
}

EndStep::~EndStep()
{
    auto& steps = Steps();
    steps.erase(std::remove(steps.begin(), steps.end(), this), steps.end());
}
