// The one time source of the program: a monotonic counter in place of the
// performance counter and the tick count. Tests install a clock they move by hand.
#pragma once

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
};

// The real clock: CLOCK_MONOTONIC in nanoseconds (frequency 1e9).
class MonotonicClock : public ClockSource {
public:
    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Counter() const override;
};

ClockSource& Clock();
// Installs a clock (tests); nullptr restores the real one. The caller keeps ownership.
void SetClock(ClockSource* clock);
