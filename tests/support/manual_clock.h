// A clock that moves only when a test moves it; installed for the test's lifetime.
#pragma once

#include "platform/clock.h"

#include <atomic>

class ManualClock : public ClockSource {
public:
    explicit ManualClock(bool install = true) : installed_(install)
    {
        if (install)
            SetClock(this);
    }
    ~ManualClock() override
    {
        if (installed_)
            SetClock(nullptr);
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    bool HasCounter() const override { return hasCounter_; }
    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Counter() const override { return nanos_; }
    int64_t SuspendedCount() const override { return suspended_; }

    void SetHasCounter(bool has) { hasCounter_ = has; }
    void AdvanceNanos(int64_t n) { nanos_ += n; }
    void AdvanceMicros(int64_t us) { nanos_ += us * 1000; }
    void AdvanceMs(int64_t ms) { nanos_ += ms * 1'000'000; }
    void SetMs(int64_t ms) { nanos_ = ms * 1'000'000; }
    int64_t NowMs() const { return nanos_ / 1'000'000; }
    // The machine sleeps for this long: the counter stands still meanwhile.
    void SuspendNanos(int64_t n) { suspended_ += n; }

private:
    bool installed_;
    bool hasCounter_ = true;
    // Start away from zero, as a real counter does. Atomic: a board's owner thread may
    // move it (by the board's access cost) while the test reads it.
    std::atomic<int64_t> nanos_{1'000'000'000};
    std::atomic<int64_t> suspended_{0};
};
