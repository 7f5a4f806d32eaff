// A watch of the lanes' latches on the installed clock, its session clock at zero now.
#pragma once

#include "platform/clock.h"
#include "track/board_owner.h"

#include <cstdint>

inline LapWatch WatchFromNow(int lanes, int32_t lockoutTenths)
{
    LapWatch watch;
    watch.lanes = lanes;
    watch.zeroCount = Clock().Counter();
    watch.frequency = Clock().Frequency();
    watch.lockoutTenths = lockoutTenths;
    return watch;
}
