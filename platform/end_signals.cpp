#include "platform/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};

sigset_t EndSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals)
        sigaddset(&set, signal);
    return set;
}

// The handler's note to the window thread: the signal's number, one byte.
int notePipe[2] = {-1, -1};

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

// Only async-signal-safe calls. The handler was reset on entry (SA_RESETHAND), so a
// second signal ends the program at once.
void NoteEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t ignored = ::write(notePipe[1], &number, 1);
    (void)ignored;
    errno = saved;
}

void EndBySignal(int signal)
{
    RunSteps();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Not reached unless the signal is blocked on this thread.
    std::_Exit(128 + signal);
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
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    action.sa_mask = EndSignalSet();
    for (int signal : kEndSignals) {
        // A signal the program was started to ignore (nohup, a shell's background
        // job) stays ignored, as exec left it: whoever started it asked that the
        // signal not end it.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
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
