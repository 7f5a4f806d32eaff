// The program ended from outside while it runs: by a signal (SIGTERM from a shut-down,
// a log-out or kill; SIGHUP when its terminal or session goes; SIGINT, Ctrl+C; SIGQUIT,
// Ctrl+\; or any other signal whose default action ends a program), or by a library's
// call of exit() (Qt's, when the connection to the X server is lost, as at a log-out).
//
// At the first signal the track's lights and leader lamps go out at once, off the
// window thread: the thread that owns the board (EndLightsOwner) puts them out at its
// next turn; where none owns it the signal's handler does, by the writes prepared for
// a crash (platform/crash_report.h), or, for a board without them (the USB module), the
// end signals' own thread does, through the board's path (SetEndLightsOutPath). Then
// the steps registered (EndStep) run on the window thread, and the program ends as it
// would have without them: killed by the same signal, or with exit()'s status. A
// second signal waits for the lights and then ends the program at once with the first
// one's status.
//
// Whatever holds the program's threads (a board that does not answer holds its owner
// and whoever waits for it), it ends kEndLightsWaitNanos after the first signal at the
// latest, with the first signal's status; where the lights were not out by then it
// says on standard error "the track's board did not answer: its lights may still be
// on", and the next start's detection puts them out, as after a kill.
//
// The first signal is the first one a handler takes. Two signals that are both pending
// before any thread has taken either (a fraction of a millisecond apart, to a program
// whose threads were not ready) reach the handlers in the system's order, which keeps
// no record of which came first: then either one's status may end the program.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>

class ClockWake;

// Takes every catchable signal whose default action ends the program (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and the rest, the real-time ones too),
// but not SIGXCPU (the owner's run-time warning) nor the crash signals: the handler
// only notes the signal and wakes whoever puts the lights out; the steps run at the
// window thread's next pass of its event processing, then the signal ends the program.
// SIGPIPE ends nothing: a write to a pipe whose reader has gone fails (EPIPE). A
// signal that was ignored when the program started (nohup, a shell's background job),
// or that another part of the program took before, stays as it was.
// Call once, from main(), after the QApplication is made.
void InstallEndSignals();

// The end path's bound: the longest from the first signal to the program's end. A
// second signal and the window thread wait for the lights until then at most, and a
// thread of the end path's own ends the program then: a board that does not answer
// holds nothing longer.
inline constexpr int64_t kEndLightsWaitNanos = 1'000'000'000;

// The board's own path to the lights and lamps, for the end signals' thread where no
// owner thread holds the board: it writes them 0 and nothing else, and must take no
// lock the window thread may hold. Set once, before any signal may come.
void SetEndLightsOutPath(void (*lightsOut)());

// Whether an end signal has asked for the lights out (true from then on, also once
// they are out). Any thread.
bool EndLightsOutAsked();
// Whether they are out.
bool EndLightsOut();
// The lights are out: whoever waits for them goes on. Any thread; once is enough.
void NoteEndLightsOut();
// Waits until the lights are out, at most `nanos`; false when they were not by then.
// Async-signal-safe.
bool WaitEndLightsOut(int64_t nanos);

// While it lives, the lights-out at an end signal is the duty of the thread that owns
// the board and makes every write to it: the first signal wakes it through `wake`, and
// at its next turn (and at its loop's end) it looks at EndLightsOutAsked, writes the
// lights and lamps 0 and says NoteEndLightsOut. Made before the owner takes the board's
// bus and destroyed after it gave the bus back (on the window thread), so the end
// signals' thread never writes through an owner: it writes through the board's own
// path only while none lives, and an owner made meanwhile waits for that write (at
// most kEndLightsWaitNanos).
class EndLightsOwner {
public:
    explicit EndLightsOwner(ClockWake& wake);
    ~EndLightsOwner();
    EndLightsOwner(const EndLightsOwner&) = delete;
    EndLightsOwner& operator=(const EndLightsOwner&) = delete;

private:
    int slot_ = -1;  // where the handler finds `wake`; -1 where none was free
};

// Blocks those signals in the calling thread, so that none of its waits is cut short
// by one (a thread that times a race); another thread takes them.
void BlockEndSignalsInThisThread();

// While it lives, those signals wait for the calling thread: a wait that one would
// cut short (a read of the USB module, which then counts as a link lost) never is.
// A signal that came meanwhile is taken once it ends (or by another thread).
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
