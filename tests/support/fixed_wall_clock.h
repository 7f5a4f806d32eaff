// Fixes the wall clock at a moment for the test's lifetime, then restores the real one.
#pragma once

#include "platform/wall_clock.h"

class FixedWallClock {
public:
    explicit FixedWallClock(const QDateTime& now) { SetWallClock(now); }
    FixedWallClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
        : FixedWallClock(QDateTime(QDate(year, month, day), QTime(hour, minute, second)))
    {
    }
    ~FixedWallClock() { SetWallClock({}); }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    // Moves the fixed clock to another moment.
    void Set(const QDateTime& now) { SetWallClock(now); }
};
