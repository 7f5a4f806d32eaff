// The program ended from outside while it runs: by a signal (SIGTERM from a shut-down,
// a log-out or kill; SIGHUP when its terminal or session goes; SIGINT, Ctrl+C), or by
// a library's call of exit() (Qt's, when the connection to the X server is lost, as
// at a log-out). The steps registered (EndStep) run first, on the window thread, and
// the program then ends as it would have without them: killed by the same signal, or
// with exit()'s status.
#pragma once

#include <csignal>
#include <functional>

// Takes SIGTERM, SIGHUP and SIGINT into the window thread's event processing (the
// handler only notes the signal): the steps run at its next pass, then the signal
// ends the program. A second signal ends it at once, steps or not. A signal that was
// ignored when the program started (nohup, a shell's background job) stays ignored.
// Call once, from main(), after the QApplication is made.
void InstallEndSignals();

// Blocks those signals in the calling thread, so that none of its waits is cut short
// by one (a thread that times a race); another thread takes them.
void BlockEndSignalsInThisThread();

// While it lives, those signals wait for the calling thread: a wait that one would
// cut short (a read of the USB module, which then counts as a link lost) never is.
// A signal that came meanwhile is taken once it ends.
class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// A step that the program's end from outside runs while this object lives, newest
// first. Made and destroyed on the window thread, where it runs.
class EndStep {
public:
    explicit EndStep(std::function<void()> step);
    ~EndStep();
    EndStep(const EndStep&) = delete;
    EndStep& operator=(const EndStep&) = delete;

    void Run() const { step_(); }

private:
    std::function<void()> step_;
};
