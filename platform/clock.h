// The one time source of the program: a monotonic counter in place of the
// performance counter and the tick count. Tests install a clock they move by hand.
#pragma once

#include <atomic>
#include <cstdint>

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // False when the machine offers no high-resolution counter.
    virtual bool HasCounter() const { return true; }
    virtual int64_t Frequency() const = 0;  // counts per second
    virtual int64_t Counter() const = 0;    // current count
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t TickCount() const
    {
        return static_cast<uint32_t>(Counter() / (Frequency() / 1000));
    }
    // Whether a thread can sleep until the counter reaches a value. A clock a test
    // moves by hand cannot: the sleeps below return at once on it and the caller
    // reads the clock again, as a loop that never slept would.
    virtual bool Sleeps() const { return false; }
    // How long the machine has been suspended so far, in counts: the counter stands
    // still while the system sleeps, so two readings across a suspend differ by less
    // than the time that passed, by this much. 0 where no suspend can be seen.
    virtual int64_t SuspendedCount() const { return 0; }
};

// The real clock: CLOCK_MONOTONIC in nanoseconds (frequency 1e9).
class MonotonicClock : public ClockSource {
public:
    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Counter() const override;
    bool Sleeps() const override { return true; }
    // CLOCK_BOOTTIME, which counts a suspend, less CLOCK_MONOTONIC, which does not.
    int64_t SuspendedCount() const override;
};

ClockSource& Clock();
// Installs a clock (tests); nullptr restores the real one. The caller keeps ownership.
void SetClock(ClockSource* clock);

// Sleeps the calling thread until Clock().Counter() reaches count (an absolute time,
// so a thread that sleeps to count, count + period, ... keeps its period however long
// its work took). Returns at once when the count has passed or the clock cannot sleep.
void SleepUntilCount(int64_t count);

// A sleep on the clock that another thread can cut short: one thread sleeps until a
// count or until another thread calls Wake, whichever comes first. A Wake made while
// nobody sleeps is kept, so the next sleep returns at once: nothing woken for is
// missed between a sleeper's last look and its sleep. Wake never blocks and costs one
// system call at most, so a real-time thread may call it.
class ClockWake {
public:
    void Wake();
    // True when woken, false when the count came (or the clock cannot sleep).
    // `slept`, where given, says whether the thread gave its processor up meanwhile
    // (false when a wake or the count was there at once).
    bool SleepUntil(int64_t count, bool* slept = nullptr);

private:
    std::atomic<uint32_t> woken_{0};
};
